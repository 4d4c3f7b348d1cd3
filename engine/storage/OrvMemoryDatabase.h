// The MEMORY database: whole tables kept in process memory, never written to a file.
//
// TOrvMemoryDatabaseData is the one process-wide database named "MEMORY". It has no database-wide
// page manager, numbers every session 0 and hands out object ids 1, 2, 3, ... for the life of the
// process. Destroying it drops every table (all cursors must have been closed).
//
// TOrvMemoryTableData keeps one table: its records in a TOrvMemoryRecordManager (fixed-size slots,
// record id (slot, 0)), its index pages in a page manager of its own (4096-byte pages changed in
// place) and its BLOB values in blocks of the engine memory manager that the record buffers point
// to. A BLOB block is a 12-byte header (block count Integer, uncompressed size Int64) followed by
// the compressed BLOB form; its compressed size is the block's size minus 12.
//
// BLOB ownership: a stored record owns the blocks its BLOB fields point to; a cursor's buffer only
// borrows them. Writing a BLOB field always allocates a new block and never frees one a stored
// record still references; a successful update frees the old record's blocks the new record no
// longer references; cancelling or failing a write frees only the new blocks; a delete frees the
// stored record's blocks once the record is gone.
//
// Writes are not transactional: pages change in place, so after every write (also a failed one)
// the session's page changes are applied, never cancelled. A write that fails leaves records and
// indexes as they were, except that a failed allocation in the middle of a B-tree split cannot be
// undone.
#pragma once

#include <cstdint>

#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

class TOrvMemoryPageManager;

class TOrvMemoryDatabaseData : public TOrvDatabaseData {
public:
  // Named "MEMORY", no page manager, no object id handed out yet.
  TOrvMemoryDatabaseData();
  // Drops every table (10258 "Nil pointer occured" for a nil entry); 20017 while a cursor still
  // has one open.
  ~TOrvMemoryDatabaseData() override;

  // Session id 0, then the base.
  void ConnectSession(TOrvBaseSession& session) override;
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
  // Empties the table (records and BLOB blocks freed), drops every index, takes over every
  // session's pending pages without error, frees the page manager.
  ~TOrvMemoryTableData() override;

  // --- Managers ---
  void CreateRecordManager() override;
  void CreateFieldManager(TOrvFieldDefs& fieldDefs) override;
  void CreateIndexManager(TOrvIndexDefs& indexDefs) override;
  // Unsupported constraint types raise 30040 "Not implemented yet".
  void CreateConstraintManager(TOrvConstraintDefs& constraintDefs) override;

  // --- Schema operations ---
  // 10025 "Error creating table - no fields were specified" without fields (outside design-time
  // mode).
  void CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs) override;
  // The base check, then the table data deletes itself (unless designMode keeps it for cursors
  // still open). The caller must not touch it afterwards when it was deleted.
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
  // Stores a modified stream as a new block in the cursor's current record buffer (an empty one
  // as null); 10117 when the compressed form cannot be read whole.
  void WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                    TOrvStream& blobStream) override;
  // Frees the field's block and sets it null; 10118 for a non-null field without a block.
  void ClearBLOBFieldInRecordBuffer(void* recordBuffer, int32_t fieldNo) override;
  // 10420 for a field whose BLOB block size is 0; 10112 for a non-null field without a block.
  std::unique_ptr<TOrvStream> InternalCreateBlobStream(TOrvCursor& cursor, bool toInsert,
                                                       int32_t fieldNo,
                                                       TOrvBLOBOpenMode openMode) override;
  // 10511 for a non-null field without a block.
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

private:
  int32_t FAllocRecordsBy;
  TOrvMemoryPageManager* MemoryPageManager() const;
};

}  // namespace orv
