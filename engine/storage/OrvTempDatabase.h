// The TEMP database: tables that live only while the program runs (temporary tables of the data
// sets, the results and intermediate tables of the SQL engine).
//
// TOrvTemporaryDatabaseData is the one process-wide database named "TEMP"; it hands out object
// ids 1, 2, 3, ... and, when destroyed, frees every table still in its list.
//
// TOrvTemporaryTableData keeps one append-only table: records are added, read in insertion order
// and counted, never updated or deleted one by one. Its records live in a
// TOrvTemporaryRecordManager and its index pages in a TOrvTemporaryPageManager of its own (both
// in memory up to a budget, then in unnamed temporary files, unless the creating cursor disabled
// temporary files); its BLOB values in a TOrvTempBLOBStore. A record id is the record's 48-bit
// position in insertion order.
//
// The managers come with CreateTable; a table whose creation failed or never ran is still
// destroyed cleanly. Destruction discards every session's pending pages without error, since
// nothing of a TEMP table outlives it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

class TOrvTempBLOBStore;
class TOrvTemporaryPageManager;

class TOrvTemporaryDatabaseData : public TOrvDatabaseData {
public:
  // Named "TEMP", no object id handed out yet.
  TOrvTemporaryDatabaseData();
  ~TOrvTemporaryDatabaseData() override;

  // A new TEMP table data (10 records to a page buffer, the cache grown 1000 records at a time)
  // named after the cursor's table, appended to the table list.
  TOrvTableData* CreateTableData(TOrvCursor& cursor) override;
  // The next object id, under the database lock.
  int32_t GetNewObjectId() override;

  int32_t GetLastObjectID() const { return FLastObjectID; }

private:
  int32_t FLastObjectID = 0;
};

class TOrvTemporaryTableData : public TOrvTableData {
public:
  static constexpr int32_t DefaultRecordsPerPage = 10;
  static constexpr int32_t DefaultAllocRecordsBy = 1000;

  // No managers, no pages, no BLOB store. The caller appends it to its database data's list.
  TOrvTemporaryTableData(TOrvDatabaseData* databaseData, int32_t recordsPerPage,
                         int32_t allocRecordsBy);
  // Frees the managers, the pages (every session's pending ones too) and the BLOB store quietly.
  ~TOrvTemporaryTableData() override;

  // --- Managers (each replaces the one held) ---
  // A TEMP record manager over the checked record size, with the table's DisableTempFiles.
  void CreateRecordManager() override;

  // --- Schema operations ---
  // 10132 "Error creating table - no fields were specified" without fields. Takes the cursor's
  // table name and DisableTempFiles, makes new pages and managers (the memory budgets are read
  // now), a new BLOB store when the table has BLOB fields, builds the indexes and applies the
  // cursor's session's pages unless it is in a transaction.
  void CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs) override;
  // The base check (20017 while cursors have it open), then the table data deletes itself, unless
  // designMode keeps it for the cursors still open. The caller must not touch it after a delete.
  void DeleteTable(TOrvCursor* cursor, bool designMode) override;
  // Frees every record and BLOB value: the records, the temporary files and the indexes' entries
  // go, a table with BLOB fields gets a new, empty BLOB store, definitions and indexes stay.
  void EmptyTable(TOrvCursor* cursor) override;
  // Takes the cursor's spelling of the table name.
  void OpenTable(TOrvCursor& cursor) override;
  // The base under the lock, then the session's pages applied unless in a transaction (a delete
  // without a cursor applies those of session -2). The indexes of a TEMP table (a query's result
  // in the order asked for) keep their texts whole where the keys fit (KeepWholeTexts), so they
  // order texts by their whole values.
  void AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) override;
  void DeleteIndex(int32_t indexID, TOrvCursor* cursor) override;

  // --- Record writes ---
  // Appends the cursor's current record, gives the cursor its id, keeps the indexes and an active
  // record bitmap up to date and clears the cursor's position flags. False when the record
  // manager refuses the record (nothing else changes then); when the indexes cannot take it, the
  // record is taken back and their error goes on. 10134 "Nil pointer occured" when the table was
  // never created (no record or index manager), 10135 without a current record buffer.
  bool InsertRecord(TOrvCursor& cursor) override;
  // Records are never changed one by one: false.
  bool DeleteRecord(TOrvCursor& cursor) override;
  bool UpdateRecord(TOrvCursor& cursor) override;

  // --- Record numbers in insertion order ---
  // The cursor's CurrentRecordID becomes record recNo (recNo 1 and below: the first); 10136.
  void InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) override;
  // The current record's number + 1; 10137.
  int64_t InternalGetRecNo(TOrvCursor& cursor) override;
  // 10133.
  int64_t InternalGetRecordCount(TOrvCursor& cursor) override;

  // --- Record bitmaps: one bit per record, numbered as the records ---
  int64_t GetRecordBitmapSize(int32_t sessionID) override;
  int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) override;
  TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) override;

  // --- BLOBs: a field holds the 8-byte position of its entry in the BLOB store ---
  // Stores a modified local BLOB stream as a new entry (an empty one as NULL) in the cursor's
  // current record buffer. 10144 "Nil pointer occured" without a BLOB store or a current record
  // buffer; 20380 "Invalid BLOB stream for field %d" for a stream this engine did not hand out;
  // 10422 / 10145 when the entry cannot be appended.
  void WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                    TOrvStream& blobStream) override;
  // A local BLOB stream over the field of the cursor's current record: a new value (toInsert,
  // bomWrite or a NULL field) or a copy of the stored one. 10140 "Nil pointer occured" without a
  // BLOB store; 10141 / 10142 / 20381 when the entry cannot be read.
  std::unique_ptr<TOrvStream> InternalCreateBlobStream(TOrvCursor& cursor, bool toInsert,
                                                       int32_t fieldNo,
                                                       TOrvBLOBOpenMode openMode) override;
  // The stored compressed value of the field in recordBuffer as a new block of the engine memory
  // manager; a NULL field gives a zero descriptor and nil. 20382 "Nil pointer occured" without a
  // BLOB store; 10509 / 10510 / 20381 when the entry cannot be read.
  void GetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                         void*& pBlobData) override;
  // Stores compressed data as it is, as a new entry named by the field in recordBuffer (an empty
  // value as NULL). 10506 "Nil pointer occured" without a BLOB store; 20383 "Invalid BLOB data.
  // CompressedSize = %d, Data size = %d" when the descriptor asks for more bytes than pBlobData
  // holds; 10507 / 10508 when the entry cannot be appended.
  void SetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                         void*& pBlobData) override;
  // Frees what GetDirectBlobData gave (nil stays nil).
  void FreeDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                          TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                          void*& pBlobData) override;

  int32_t GetRecordsPerPage() const { return FRecordsPerPage; }
  int32_t GetAllocRecordsBy() const { return FAllocRecordsBy; }
  // Nil while the table has no BLOB field.
  TOrvTempBLOBStore* GetBLOBStore() const { return FBLOBFile.get(); }
  TOrvTemporaryPageManager* GetTempPageManager() const { return FTempPageManager.get(); }

private:
  // Applies the session's page changes unless it is in a transaction.
  void ApplyCursorChanges(TOrvCursor& cursor);
  // The position of the field's entry, kept in its first 8 bytes.
  int64_t EntryPosition(const void* recordBuffer, int32_t fieldNo) const;
  void SetEntryPosition(void* recordBuffer, int32_t fieldNo, int64_t position) const;

  int32_t FRecordsPerPage;
  int32_t FAllocRecordsBy;
  std::unique_ptr<TOrvTemporaryPageManager> FTempPageManager;  // FPageManager
  std::unique_ptr<TOrvTempBLOBStore> FBLOBFile;
};

}  // namespace orv
