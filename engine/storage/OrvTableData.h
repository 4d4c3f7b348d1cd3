// TOrvTableData: one open table, shared by every cursor of every session on it, through which
// everything above the storage engine reaches the table's records, indexes and BLOBs. It owns the
// table's field, index, constraint and record managers (nil until the engine creates or loads
// the table) and keeps the list of cursors that have it open (not owned). The MEMORY, TEMP and
// disk engines derive from it.
//
// Locking: every table of a database shares the database data's re-entrant lock; Lock/Unlock
// (and TOrvTableDataLock) enter and leave it. Every public operation that reads or changes
// records or indexes holds it for its whole run.
//
// Session ids: a cursor's session id, or -2 for the engine's own work without a cursor.
//
// The operations marked abstract raise EAbstractError when called on the base: each engine gives
// them. The others have a base behaviour that engines may extend.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/storage/OrvBLOBOpenMode.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvBaseConstraintManager;
class TOrvBaseIndexManager;
class TOrvConstraintDefs;
class TOrvCursor;
class TOrvDatabaseData;
class TOrvIndexDef;
class TOrvIndexDefs;
class TOrvIndexPosition;
class TOrvIndexPositionCache;
class TOrvMetaObjectDefs;
class TOrvPageManager;
class TOrvStream;

// A stored compressed BLOB handed out or taken as it is: its block count, its uncompressed size and
// the size of its compressed form (block headers and blocks).
struct TOrvPartialTemporaryBLOBDescriptor {
  int32_t NumBlocks = 0;
  int64_t UncompressedSize = 0;
  int64_t CompressedSize = 0;
};

class TOrvTableData {
public:
  using TNames = std::vector<std::string>;

  // No managers, an empty cursor list.
  explicit TOrvTableData(TOrvDatabaseData* databaseData);
  // Frees the field, index, constraint and record managers in this order, then removes itself
  // from its database data's table-data list.
  virtual ~TOrvTableData();
  TOrvTableData(const TOrvTableData&) = delete;
  TOrvTableData& operator=(const TOrvTableData&) = delete;

  // The database data's lock (re-entrant, shared by every table of the database).
  void Lock();
  void Unlock();

  // --- Creating the managers (called by the engines' CreateTable and open code) ---
  // Abstract: creates the record manager of the table.
  virtual void CreateRecordManager();
  // New object ids for the definitions, copied into the (engine-made) field manager; offsets
  // recalculated, autoinc counters reset.
  virtual void CreateFieldManager(TOrvFieldDefs& fieldDefs);
  // New object ids, then the (engine-made) index manager's CreateIndexDefs.
  virtual void CreateIndexManager(TOrvIndexDefs& indexDefs);
  // New object ids; PK, UNIQUE, NOT NULL and CHECK only (others raise 30058 "Not implemented
  // yet"); table names set; copied into the constraint manager, linked and auto-named.
  virtual void CreateConstraintManager(TOrvConstraintDefs& constraintDefs);
  // The cursor's field-values offset (memory offset of field 0) and record size (the checked
  // record size).
  virtual void InitCursorRecordSizes(TOrvCursor& cursor);
  // The memory record size of the table; 10131 "Error creating table - no fields were specified"
  // without fields outside design-time mode. Storage code uses this, never a cursor's record size.
  int32_t GetCheckedRecordBufferSize() const;

  // --- Page changes ---
  // Apply / cancel the session's page changes unless it is in a transaction.
  virtual void ApplyChanges(int32_t sessionID, bool inTransaction);
  virtual void CancelChanges(int32_t sessionID, bool inTransaction);

  // --- Schema operations ---
  // Abstract: creates the table (engines: name, field, index, constraint, record managers, cursor
  // sizes, indexes built, changes applied unless in a transaction).
  virtual void CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                           TOrvConstraintDefs& constraintDefs);
  // Unless designMode, 20017 "Cannot delete table '%s'. Table is open by another dataset" while
  // cursors have the table open. The engines then remove the storage.
  virtual void DeleteTable(TOrvCursor* cursor, bool designMode);
  // Resets the autoinc counters and empties every index (for session -2 without a cursor). The
  // engines then remove the records.
  virtual void EmptyTable(TOrvCursor* cursor);
  // 10150 "Cannot rename table '%s'. Table is open by another dataset" while cursors have it open.
  virtual void RenameTable(const std::string& newTableName, TOrvCursor* cursor);
  virtual void OpenTable(TOrvCursor& cursor);
  virtual void CloseTable(TOrvCursor& cursor);
  // 30343 "Field '%s' not found"; 30344 "Cannot rename field '%s'. Field '%s' already exists";
  // the index columns are renamed too.
  virtual void RenameField(const std::string& fieldName, const std::string& newFieldName);
  // Builds the index (and its PK / UNIQUE constraint unless the index or the cursor is
  // temporary); the cursor's position is restored whatever happens.
  virtual void AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor);
  // Drops the index and, with a cursor and a permanent index, its constraint.
  virtual void DeleteIndex(int32_t indexID, TOrvCursor* cursor);
  void EmptyIndex(int32_t indexID, int32_t sessionID);
  void DeleteAllIndexes(TOrvCursor* cursor);
  void EmptyAllIndexes(int32_t sessionID);
  // An existing index over the columns, or a new temporary one (isCreated); answers its name
  // (10324 "Cannot find index by ID = %d"). On failure the session's page changes are cancelled
  // unless in a transaction; the cursor's position is restored in every case.
  std::string FindOrCreateIndex(TOrvCursor& cursor, const TNames& fieldNamesList,
                                const TNames& ascDescList, const TNames& caseSensitivityList,
                                bool& isCreated);
  bool IndexExists(TOrvCursor& cursor, const TNames& fieldNamesList, const TNames& ascDescList,
                   const TNames& caseSensitivityList);

  // --- Reading ---
  // The one place a record is read for navigation: by index unless IndexID is -1 or the mode is
  // grmCurrent, else physically. 10015 / 10380 / 10016 "Nil pointer occured" without a record
  // manager, an index manager, a record buffer.
  void ReadNavigationRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                            int32_t tableState, TOrvIndexPositionCache* indexPositionCache);
  // Reads for a cursor in its order (grrEOF on an empty table).
  virtual TOrvGetRecordResult GetRecordBuffer(TOrvCursor& cursor, TOrvGetRecordMode mode);
  TOrvGetRecordResult GetCursorRecord(TOrvCursor& cursor, TOrvGetRecordMode mode,
                                      bool fillBitmap);
  int64_t GetRecordCount(TOrvCursor& cursor);
  // 1-based record numbers in the cursor's view; -1 for none. SetRecNo does not read the record.
  virtual void SetRecNo(TOrvCursor& cursor, int64_t recNo);
  virtual int64_t GetRecNo(TOrvCursor& cursor);

  // --- Record writes (abstract; the engines follow one order, checked by the cursor first) ---
  virtual bool InsertRecord(TOrvCursor& cursor);
  virtual bool DeleteRecord(TOrvCursor& cursor);
  virtual bool UpdateRecord(TOrvCursor& cursor);
  // Abstract: 1-based record numbers in physical order over the unrestricted view, and the
  // number of records.
  virtual void InternalSetRecNo(TOrvCursor& cursor, int64_t recNo);
  virtual int64_t InternalGetRecNo(TOrvCursor& cursor);
  virtual int64_t InternalGetRecordCount(TOrvCursor& cursor);
  // The last autoinc value given to the session; 0 at base level.
  virtual int64_t LastAutoincValue(int32_t fieldNo, TOrvBaseSession& session);
  // After a rollback of the session: rebuilds its cursors' outdated temporary indexes.
  virtual void Rollback(int32_t sessionID);
  void RebuildTemporaryIndexes(int32_t sessionID);

  // --- Record bitmaps ---
  // Abstract: the initial number of bits of a record bitmap.
  virtual int64_t GetRecordBitmapSize(int32_t sessionID);
  // Abstract: the bit number of a record in a record bitmap, and back.
  virtual int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID);
  virtual TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo);

  // --- BLOBs ---
  // Releases BLOB data cached in a record buffer; nothing at base level.
  virtual void ClearBlobsCacheInRecordBuffer(void* recordBuffer);
  // Abstract: stores a changed BLOB stream into the cursor's current record buffer.
  virtual void WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                            TOrvStream& blobStream);
  // Releases one BLOB value held by a record buffer; nothing at base level.
  virtual void ClearBLOBFieldInRecordBuffer(void* recordBuffer, int32_t fieldNo);
  // ClearBLOBFieldInRecordBuffer for every field of a BLOB type.
  virtual void ClearBLOBFieldsInRecordBuffer(void* recordBuffer);
  // Abstract: a stream over a BLOB field of the cursor's current record.
  virtual std::unique_ptr<TOrvStream> InternalCreateBlobStream(TOrvCursor& cursor, bool toInsert,
                                                               int32_t fieldNo,
                                                               TOrvBLOBOpenMode openMode);
  // Abstract: a copy of the stored compressed BLOB (pBlobData, from the engine memory manager)
  // with its descriptor; storing compressed data as it is; freeing what GetDirectBlobData gave.
  virtual void GetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                                 TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                 void*& pBlobData);
  virtual void SetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                                 TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                 void*& pBlobData);
  virtual void FreeDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                                  TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                  void*& pBlobData);

  // The duplicate test of a UNIQUE or PRIMARY KEY constraint: true when the index indexID already
  // holds another record with the new record's key (for an update only when the key changes);
  // false while the table has no records. currentRecordID is not needed by the index's test.
  bool IsUniqueConstraintFailed(int32_t sessionID, int32_t indexID, const void* newRecordBuffer,
                                const void* oldRecordBuffer, bool toInsert,
                                const TOrvPageItemID& currentRecordID);

  // Whether two memory records of this table hold the same values: the same null bitmap and the
  // same stored bytes of every field, a BLOB field by its stored value's id only (the cache handle
  // that reading a BLOB may leave in a buffer is skipped). A cursor compares the record it holds
  // with the one re-read before an update or a delete by it.
  bool SameRecordValues(const void* recordBuffer1, const void* recordBuffer2) const;

  TOrvDatabaseData* GetDatabaseData() const { return FDatabaseData; }
  TOrvPageManager* GetPageManager() const { return FPageManager; }
  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& value) { FTableName = value; }
  TOrvBaseFieldManager* GetFieldManager() const { return FFieldManager.get(); }
  TOrvBaseRecordManager* GetRecordManager() const { return FRecordManager.get(); }
  TOrvBaseIndexManager* GetIndexManager() const { return FIndexManager.get(); }
  TOrvBaseConstraintManager* GetConstraintManager() const { return FConstraintManager.get(); }
  const std::vector<TOrvCursor*>& GetCursorList() const { return FCursorList; }
  bool GetIsRepairing() const { return FIsRepairing; }
  void SetIsRepairing(bool value) { FIsRepairing = value; }
  bool GetDisableTempFiles() const { return FDisableTempFiles; }

protected:
  // Each definition gets a new object id from the database data, in collection order.
  void AssignObjectIds(TOrvMetaObjectDefs& defs);
  // What creating the constraint manager does once the engine has made it: new object ids, only
  // PRIMARY KEY, UNIQUE, NOT NULL and CHECK (others raise unsupportedTypeCode "Not implemented
  // yet"), the table's name set, copied in, linked and auto-named.
  void FillConstraintManager(TOrvConstraintDefs& constraintDefs, int32_t unsupportedTypeCode);
  // Whether the cursor's session is in a transaction (no session: not).
  static bool InTransaction(const TOrvCursor& cursor);

  // Kept for the engines; the table's own operations lock the database data instead.
  std::recursive_mutex FCSect;
  bool FIsRepairing = false;
  // The pages of this table: the memory engine makes one per table, the disk engine lends the
  // database file's.
  TOrvPageManager* FPageManager = nullptr;
  TOrvDatabaseData* FDatabaseData;  // the owner
  std::string FTableName;           // compared case-insensitively by the database data
  std::unique_ptr<TOrvBaseFieldManager> FFieldManager;
  std::unique_ptr<TOrvBaseConstraintManager> FConstraintManager;
  // Engines that keep index pages of their own release the index manager before those pages.
  std::unique_ptr<TOrvBaseIndexManager> FIndexManager;
  std::unique_ptr<TOrvBaseRecordManager> FRecordManager;
  std::vector<TOrvCursor*> FCursorList;  // cursors that have the table open
  bool FDisableTempFiles = false;        // no temporary files for this table's work
};

// Holds a table data's lock for a scope.
class TOrvTableDataLock {
public:
  explicit TOrvTableDataLock(TOrvTableData& tableData) : FTableData(tableData) {
    FTableData.Lock();
  }
  ~TOrvTableDataLock() { FTableData.Unlock(); }
  TOrvTableDataLock(const TOrvTableDataLock&) = delete;
  TOrvTableDataLock& operator=(const TOrvTableDataLock&) = delete;

private:
  TOrvTableData& FTableData;
};

}  // namespace orv
