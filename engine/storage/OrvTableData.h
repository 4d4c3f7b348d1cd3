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
#include <span>
#include <string>
#include <vector>

#include "engine/foundations/OrvEnums.h"
#include "engine/storage/OrvBLOBOpenMode.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvRecordManager.h"
#include "engine/storage/OrvRecordTest.h"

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
class TOrvBaseExpression;
class TOrvRecordBitmap;
class TOrvScanSearchCondition;
class TOrvScanSearchConditionArray;
class TOrvStream;
struct TOrvScanRequest;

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
  // A fresh field manager holding the definitions with new object ids; offsets recalculated,
  // autoinc counters reset. Every engine keeps its fields this way.
  virtual void CreateFieldManager(TOrvFieldDefs& fieldDefs);
  // A fresh index manager on the table's pages, which also keep its temporary indexes, then
  // FillIndexManager. Engines whose temporary indexes live elsewhere make their own.
  virtual void CreateIndexManager(TOrvIndexDefs& indexDefs);
  // FillConstraintManager with 30058 for an unsupported constraint type.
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
  // the index columns and the constraint columns are renamed too.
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
  // The read for a cursor without a view's distinct key kept; called under the table's lock.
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
  // The field's autoinc counter (a database file's as last committed), and its continuation from
  // a value given out elsewhere (a table this one replaces), kept as a write keeps it.
  virtual int64_t GetAutoincCounter(TOrvCursor& cursor, int32_t fieldNo);
  virtual void ContinueAutoincCounter(TOrvCursor& cursor, int32_t fieldNo, int64_t value);
  // After a rollback of the session: rebuilds its cursors' outdated temporary indexes.
  virtual void Rollback(int32_t sessionID);
  void RebuildTemporaryIndexes(int32_t sessionID);

  // --- Record bitmaps ---
  // Abstract: the initial number of bits of a record bitmap.
  virtual int64_t GetRecordBitmapSize(int32_t sessionID);
  // Abstract: the bit number of a record in a record bitmap, and back.
  virtual int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID);
  virtual TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo);

  // --- Search, scans and restricted views (OrvTableSearch.cpp, OrvConditionScan.cpp,
  // OrvTableBitmap.cpp) ---
  // The one search of the table data: the next (forward) or prior record of the cursor's view
  // that also satisfies expression and keyCondition (either may be nil), from the cursor's current
  // record or, with restart, from the start (forward) or end of the view. The found id goes to
  // recordID when given. With a bitmap (the cursor's) an active one answers without a scan; with
  // fillBitmap every matching record is marked in it, which then becomes active, and the answer is
  // false. Contradictory conditions answer false without reading a record. Every expression
  // keeps its nodes where they stood, also when the search fails. 20258 "No active index is set
  // for Key search. Set Table.IndexName to the index on search fields." for a key condition
  // without an index.
  bool SearchRecords(TOrvCursor& cursor, TOrvBaseExpression* expression,
                     TOrvScanSearchCondition* keyCondition, bool restart, bool forward,
                     TOrvPageItemID* recordID, TOrvRecordBitmap* bitmap, bool fillBitmap);
  // The first record of the cursor's view, in its order, that satisfies the expression; the
  // cursor moves there and reads it. Not found (or an error): the cursor's position is as it was.
  // 10272 "Nil pointer occured" without an expression.
  virtual bool Locate(TOrvCursor& cursor, TOrvBaseExpression* searchExpression);
  // The first record of the cursor's view whose leading key columns compare with the cursor's key
  // buffer as searchCondition says; the cursor moves there without reading it. Not found (or an
  // error): the position is as it was. 20258 without an active index.
  virtual bool FindKey(TOrvCursor& cursor, TOrvSearchCondition searchCondition);

  // The row test of the cursor's current record: in range, then the filter expressions, then the
  // record filter of the data set (called with the current record buffer).
  bool IsRecordAccepted(TOrvCursor& cursor);
  // The current record between the range bounds by the cursor's index (true without a bound).
  bool IsRecordInRange(TOrvCursor& cursor);

  // Record bitmaps: ResetRecordBitmap empties the bitmap, stamps it with the table state and makes
  // it index-based when indexID is not -1 (answered). RefreshRecordBitmap rebuilds the cursor's
  // bitmap when it is active but outdated, or inactive while the cursor's view is restricted;
  // RebuildRecordBitmap fills it by a search over the whole view, the cursor's position kept.
  bool ResetRecordBitmap(TOrvRecordBitmap& bitmap, int32_t indexID);
  // The upkeep of the engines' writes through a cursor (an index-based bitmap is dropped instead,
  // its positions shift). After an insert or update an active bitmap of the cursor shows its
  // current record when it passes the row test and hides it otherwise. After a delete it hides
  // the record, and a bitmap that was current before (stamped tableStateBefore) stays current
  // unless DISTINCT applies (the next record of a run may now be the first).
  void KeepRecordBitmapAfterWrite(TOrvCursor& cursor);
  void KeepRecordBitmapAfterDelete(TOrvCursor& cursor, const TOrvPageItemID& recordID,
                                   int32_t tableStateBefore);
  void RefreshRecordBitmap(TOrvCursor& cursor);
  // The cursor's remembered index position across an update of its current record:
  // UpdateKeepsIndexPosition answers, before the write, whether the position is current (the
  // table state is tableState) and the update leaves the record's entry where it is;
  // KeepIndexPositionAfterUpdate then stamps the position with the table state after the write,
  // provided the record kept its id (recordID), so the next step starts from it again.
  bool UpdateKeepsIndexPosition(TOrvCursor& cursor, int32_t tableState) const;
  void KeepIndexPositionAfterUpdate(TOrvCursor& cursor, const TOrvPageItemID& recordID) const;
  void RebuildRecordBitmap(TOrvCursor& cursor);
  // The bit number of a position in index indexID (its key path, in base GetMaxEntriesPerPage +
  // 1), and back.
  int64_t GetBitmapRecNoByIndexPosition(int32_t indexID, const TOrvIndexPosition& indexPosition);
  void SetIndexPositionByBitmapRecNo(int32_t indexID, TOrvIndexPosition& indexPosition,
                                     int64_t bitmapRecNo);
  // The record's position in the index (read from the table); false when the record cannot be
  // read or the index does not hold it.
  bool GetRecordIndexPosition(int32_t sessionID, int32_t indexID,
                              TOrvIndexPosition& indexPosition, const TOrvPageItemID& recordID);
  void GetRecordIDByIndexPosition(int32_t sessionID, int32_t indexID, TOrvPageItemID& recordID,
                                  const TOrvIndexPosition& indexPosition);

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
  // GetRecordBuffer's work, for an engine that holds the table's lock already.
  TOrvGetRecordResult ReadCursorRecord(TOrvCursor& cursor, TOrvGetRecordMode mode);

  // --- Search planning and condition scans ---
  // Marks the chosen conditions made from expressions over a text their index keeps in part
  // (WidenedAtCut) and leaves their nodes in the expressions, which then test every record.
  void WidenConditionsAtCutTexts(TOrvScanSearchConditionArray& conditions, int32_t scanCondition,
                                 int32_t scanEndCondition);
  void BuildScanConditions(TOrvCursor& cursor, TOrvScanSearchConditionArray& conditions,
                           bool forward, TOrvBaseExpression* expression,
                           TOrvScanSearchCondition* keyCondition);
  // Merges the index conditions of each index; false when they contradict each other.
  bool MergeIndexConditions(TOrvScanSearchConditionArray& conditions);
  // Chooses the start and end conditions of the scan (-1: a full scan, or no end).
  void ChooseScan(const TOrvScanRequest& request, int32_t& scanCondition,
                  int32_t& scanEndCondition);
  bool ChooseObviousScan(const TOrvScanRequest& request, int32_t& scanCondition);
  void ChooseCheapestScan(const TOrvScanRequest& request, int32_t& scanCondition,
                          int32_t& scanEndCondition);
  double IndexScanCost(const TOrvScanRequest& request, int32_t scanCondition,
                       int32_t scanEndCondition);
  double FullScanCost(const TOrvScanRequest& request);
  // The scans (a record found goes to request.RecordID when given).
  bool ScanByConditions(const TOrvScanRequest& request);
  bool FullScan(const TOrvScanRequest& request, uint8_t* workBuffer);
  bool ScanByCursorIndex(const TOrvScanRequest& request, uint8_t* workBuffer);
  bool ScanInPhysicalOrder(const TOrvScanRequest& request, uint8_t* workBuffer);
  bool ScanByOtherIndex(const TOrvScanRequest& request, uint8_t* workBuffer);
  // Every condition but the chosen pair, then the data set's record filter. compiled[k], when
  // given and not empty, is condition k's expression compiled against recordBuffer
  // (CompileRecordTest) and tested first; the expression is evaluated only where it is undecided.
  bool TestRecordByConditions(const TOrvScanRequest& request, const TOrvPageItemID& recordID,
                              uint8_t* recordBuffer,
                              std::span<const TOrvRecordTest> compiled = {});
  bool IsKeyConditionMet(const TOrvScanSearchCondition& condition, const void* recordBuffer);
  // Whether a record found by the chosen index conditions must still be read and tested.
  bool NeedsRecordTest(const TOrvScanRequest& request, int32_t scanCondition,
                       int32_t scanEndCondition) const;
  bool FindInRecordBitmap(int32_t sessionID, bool restart, int32_t indexID,
                          TOrvRecordBitmap& bitmap, TOrvPageItemID& recordID,
                          const TOrvPageItemID& currentRecordID, bool forward);
  // Reads the stored record into recordBuffer; false when there is none.
  bool ReadStoredRecord(int32_t sessionID, const TOrvPageItemID& recordID, void* recordBuffer);

  // Each definition gets a new object id from the database data, in collection order.
  void AssignObjectIds(TOrvMetaObjectDefs& defs);
  // What creating the constraint manager does once the engine has made it: new object ids, only
  // New object ids for the index definitions, handed to the index manager.
  void FillIndexManager(TOrvIndexDefs& indexDefs);
  // A fresh constraint manager with the definitions under new object ids: PRIMARY KEY, UNIQUE,
  // NOT NULL and CHECK (others raise unsupportedTypeCode "Not implemented yet"), the table's name
  // set, copied in, linked and auto-named.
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
