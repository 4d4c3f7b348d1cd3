// TOrvTableData: one open table, shared by every cursor of every session on it, through which
// everything above the storage engine reaches the table's records, indexes and BLOBs. It owns the
// table's field and record managers. The MEMORY, TEMP and disk engines derive from it.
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

class TOrvBaseIndexManager;
class TOrvConstraintDefs;
class TOrvCursor;
class TOrvDatabaseData;
class TOrvIndexDefs;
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
  explicit TOrvTableData(TOrvDatabaseData* databaseData);
  virtual ~TOrvTableData();
  TOrvTableData(const TOrvTableData&) = delete;
  TOrvTableData& operator=(const TOrvTableData&) = delete;

  // Abstract: creates the record manager of the table.
  virtual void CreateRecordManager();
  // Abstract: creates the table.
  virtual void CreateTable(TOrvCursor& cursor, const TOrvFieldDefs& fieldDefs,
                           const TOrvIndexDefs& indexDefs,
                           const TOrvConstraintDefs& constraintDefs);
  // Abstract: the initial number of bits of a record bitmap.
  virtual int64_t GetRecordBitmapSize(int32_t sessionID);
  // Abstract: the bit number of a record in a record bitmap, and back.
  virtual int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID);
  virtual TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo);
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
  // Abstract: the record writes of a cursor.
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

  // The duplicate test of a UNIQUE or PRIMARY KEY constraint: true when the index indexID already
  // holds another record with the new record's key (for an update only when the key changes);
  // false while the table has no records. currentRecordID is not needed by the index's test.
  bool IsUniqueConstraintFailed(int32_t sessionID, int32_t indexID, const void* newRecordBuffer,
                                const void* oldRecordBuffer, bool toInsert,
                                const TOrvPageItemID& currentRecordID);

  TOrvDatabaseData* GetDatabaseData() const { return FDatabaseData; }
  TOrvPageManager* GetPageManager() const { return FPageManager; }
  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& value) { FTableName = value; }
  TOrvBaseFieldManager* GetFieldManager() const { return FFieldManager.get(); }
  TOrvBaseRecordManager* GetRecordManager() const { return FRecordManager.get(); }
  TOrvBaseIndexManager* GetIndexManager() const { return FIndexManager.get(); }
  const std::vector<TOrvCursor*>& GetCursorList() const { return FCursorList; }
  bool GetIsRepairing() const { return FIsRepairing; }
  void SetIsRepairing(bool value) { FIsRepairing = value; }
  bool GetDisableTempFiles() const { return FDisableTempFiles; }

protected:
  // The table's own operations lock the database data instead; kept for the engines.
  std::recursive_mutex FCSect;
  bool FIsRepairing = false;
  // The pages of this table: the memory engine makes one per table, the disk engine lends the
  // database file's.
  TOrvPageManager* FPageManager = nullptr;
  TOrvDatabaseData* FDatabaseData;  // the owner
  std::string FTableName;           // compared case-insensitively by the database data
  std::unique_ptr<TOrvBaseFieldManager> FFieldManager;
  std::unique_ptr<TOrvBaseRecordManager> FRecordManager;
  // Engines that keep index pages of their own release the index manager before those pages.
  std::unique_ptr<TOrvBaseIndexManager> FIndexManager;
  std::vector<TOrvCursor*> FCursorList;  // cursors that have the table open
  bool FDisableTempFiles = false;        // no temporary files for this table's work
};

}  // namespace orv
