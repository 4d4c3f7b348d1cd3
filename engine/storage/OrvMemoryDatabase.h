// The MEMORY database: whole tables kept in process memory, never written to a file.
//
// TOrvMemoryDatabaseData is the one process-wide database named "MEMORY". It has no database-wide
// page manager, numbers every session 0 (as the base does) and hands out object ids 1, 2, 3, ...
// for the life of the process. Destroying it frees every table; cursors must have been closed
// first.
//
// TOrvMemoryTableData keeps one table: its records in a TOrvMemoryRecordManager (fixed-size slots,
// record id (slot, 0)), its index pages in a memory page manager of its own (4096-byte pages
// changed in place) and its BLOB values in a TOrvMemoryBLOBStore. A BLOB field of a record buffer
// holds its value's handle where the stored value's id goes (PageNo = handle, PageItemNo 0; the
// cache handle bytes stay 0); the field is NULL when there is no value.
//
// BLOB ownership: a stored record owns the values its BLOB fields name; a cursor's buffer only
// borrows them. Writing a BLOB field always makes a new (pending) value and never frees one that a
// stored record owns. Storing a record takes its pending values over; a stored value of another
// record named by the record is copied, so that no two records share one; a handle that names no
// value any more is refused (20361). A successful update frees the old record's values the new
// record no longer names; a delete frees the stored record's values once the record is gone.
// Clearing a field frees a pending value and lets go of a borrowed one. A failed write leaves the
// pending values with the buffer, for a retry or for the cancel that clears them; whatever is
// left goes with the table. Reads take the value of the stored record, re-read by id, unless the
// cursor's buffer holds a pending one.
//
// Writes are not transactional: pages change in place, so after every write (also a failed one)
// the session's page changes are applied (outside a transaction), never cancelled. A write that
// fails leaves records and indexes as they were: the record is re-read before any index is
// touched, index steps are all or nothing, and a refusal or failure after one step undoes the
// steps made. A failed allocation in the middle of a B-tree split cannot be undone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvMemoryBLOBStore.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

class TOrvMemoryPageManager;
class TOrvMemoryRecordManager;

class TOrvMemoryDatabaseData : public TOrvDatabaseData {
public:
  // Named "MEMORY", no page manager, no object id handed out yet.
  TOrvMemoryDatabaseData();
  // Frees every table (the base destructor).
  ~TOrvMemoryDatabaseData() override = default;

  // A new memory table data (records grown 1000 at a time) named after the cursor's table.
  TOrvTableData* CreateTableData(TOrvCursor& cursor) override;
  // The next object id, under the database lock.
  int32_t GetNewObjectId() override;

  int32_t GetLastObjectID() const { return FLastObjectID; }

private:
  int32_t FLastObjectID = 0;
};

class TOrvMemoryTableData : public TOrvTableData {
public:
  // Registers nothing: the caller appends the table data to its database data's list. Creates the
  // table's own memory page manager; temporary files are never used for a memory table.
  TOrvMemoryTableData(TOrvDatabaseData* databaseData, int32_t allocRecordsBy);
  // Frees records, BLOB values, indexes and pages, every session's pending pages with them,
  // without error.
  ~TOrvMemoryTableData() override;

  // --- Managers ---
  void CreateRecordManager() override;
  // Unsupported constraint types raise 30040 "Not implemented yet".
  void CreateConstraintManager(TOrvConstraintDefs& constraintDefs) override;

  // --- Schema operations ---
  // 10025 "Error creating table - no fields were specified" without fields (outside design-time
  // mode).
  void CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs) override;
  // The base check, then the database data frees this table data (unless designMode keeps it for
  // cursors still open). The caller must not touch it afterwards when it was freed.
  void DeleteTable(TOrvCursor* cursor, bool designMode) override;
  // Frees every record and its BLOB blocks; keeps definitions and (emptied) indexes.
  void EmptyTable(TOrvCursor* cursor) override;
  // Takes the cursor's spelling of the table name.
  void OpenTable(TOrvCursor& cursor) override;
  void AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) override;
  void DeleteIndex(int32_t indexID, TOrvCursor* cursor) override;

  // --- Record bitmaps: one bit per record slot ---
  int64_t GetRecordBitmapSize(int32_t sessionID) override;
  int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) override;
  TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) override;

  // --- Record numbers in physical order ---
  // 10074 without a record manager; a number without a record changes nothing.
  void InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) override;
  // 10033 without a record manager.
  int64_t InternalGetRecNo(TOrvCursor& cursor) override;
  // 10009 without a record manager.
  int64_t InternalGetRecordCount(TOrvCursor& cursor) override;
  int64_t LastAutoincValue(int32_t fieldNo, TOrvBaseSession& session) override;

  // --- Record writes ---
  // 10010 without a record manager, 10018 without a current record buffer.
  bool InsertRecord(TOrvCursor& cursor) override;
  // 10013 without a record manager. The cursor then stands on the next record, else the prior
  // one, else before the first.
  bool DeleteRecord(TOrvCursor& cursor) override;
  // 10014 without a record manager, 10017 without a current record buffer.
  bool UpdateRecord(TOrvCursor& cursor) override;

  // --- BLOBs ---
  // Stores a modified stream (a TOrvLocalBLOBStream) as a new value in the cursor's current record
  // buffer (an empty one as NULL); 10117 when the compressed form cannot be read whole.
  void WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                    TOrvStream& blobStream) override;
  // Lets go of the field's value (freed when pending) and makes it NULL; 10118 for a non-NULL
  // field without a handle.
  void ClearBLOBFieldInRecordBuffer(void* recordBuffer, int32_t fieldNo) override;
  // 10420 for a field whose BLOB block size is 0; 10112 for a non-NULL field whose value cannot
  // be found.
  std::unique_ptr<TOrvStream> InternalCreateBlobStream(TOrvCursor& cursor, bool toInsert,
                                                       int32_t fieldNo,
                                                       TOrvBLOBOpenMode openMode) override;
  // A copy of the value named by recordBuffer (from the engine memory manager); 10511 for a
  // non-NULL field whose value cannot be found.
  void GetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                         void*& pBlobData) override;
  void SetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                         void*& pBlobData) override;
  void FreeDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                          TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                          void*& pBlobData) override;

  int32_t GetAllocRecordsBy() const { return FAllocRecordsBy; }
  const TOrvMemoryBLOBStore& GetBLOBStore() const { return FBLOBStore; }

protected:
  // For tables whose pages need another memory page manager (tests that make page reads fail).
  TOrvMemoryTableData(TOrvDatabaseData* databaseData, int32_t allocRecordsBy,
                      std::unique_ptr<TOrvMemoryPageManager> pageManager);

private:
  TOrvMemoryRecordManager& Records() const;
  // Reads the stored record of recordID into recordBuffer; false when there is none.
  bool ReadStoredRecord(int32_t sessionID, const TOrvPageItemID& recordID, void* recordBuffer);
  // The handle a BLOB field of a record buffer holds (0 for NULL or none).
  uint32_t BLOBHandle(const void* recordBuffer, int32_t fieldNo) const;
  void SetBLOBHandle(void* recordBuffer, int32_t fieldNo, uint32_t handle) const;
  // Makes the BLOB values of a record about to be stored its own: copies a value another record
  // owns, refuses a handle that names nothing (20361); oldRecordBuffer is the record as stored
  // before an update (nil for an insert). Answers the pending handles the record takes over once
  // it is stored.
  std::vector<uint32_t> TakeBLOBValues(void* recordBuffer, const void* oldRecordBuffer);
  // The values of a stored record that newRecordBuffer (nil: none) no longer names are freed.
  void FreeBLOBValues(const void* storedRecordBuffer, const void* newRecordBuffer);
  void ApplyAfterWrite(TOrvCursor& cursor);

  int32_t FAllocRecordsBy;
  std::unique_ptr<TOrvMemoryPageManager> FMemoryPageManager;
  TOrvMemoryBLOBStore FBLOBStore;
};

}  // namespace orv
