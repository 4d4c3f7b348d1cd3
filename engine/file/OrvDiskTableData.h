// TOrvDiskTableData: the table data of one table of a database file, shared by every cursor of
// every session of its database object. It ties the table's entry in the table list to its three
// internal files (metadata, most-updated state, table locks), the disk record manager, the disk
// BLOB manager, the field, index and constraint managers, and a page manager of its own for the
// session's temporary indexes.
//
// Where the table lives: the table list keeps, under its name, the table id and the first pages
// of its files. The metadata file (zlib level 1) holds the field, index and constraint definitions,
// then the roots of the record page index and of the BLOB page index (-1 without BLOB fields). The
// most-updated file (uncompressed) holds the autoinc counters, then the table state and the record
// count; every session reloads it before it reads or writes in multi-user mode, so that the count,
// the state and the counters are those of the last commit of any program.
//
// Changes. A record write, an emptying or an index change is applied at once unless the session
// is in a transaction (or the cursor in a batch update); schema changes are made and applied by the
// engine's own session (-2). A write that fails outside a transaction and outside a batch update
// cancels the session's page changes; every failed write reloads the table's shared state, so the
// next commit writes nothing half-done.
//
// Multi-user locks: an open cursor holds ltIS (ltX when exclusive) on the table; every read holds
// ltS for its run; creation, opening, deletion and renaming hold the database's tables lock. In
// single-user mode every lock operation answers True at once and takes nothing; a connection that
// reads only there (another program holds the file) looks at the file's commit mark at the start
// of every read instead, and reloads the shared state after another program's commit.
//
// A database object that reads only refuses every record write, BLOB write, schema change and
// index change with 20557 before anything changes (its page manager refuses page work and commits
// the same way). Once a read of the table found it damaged (OrvKnownDamage.h), the same writes
// are refused with the error that told the damage, until the file is closed.
//
// Every operation runs under the database lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/file/OrvLockTypes.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

class TOrvDiskBlobManager;
class TOrvDiskDatabaseData;
class TOrvDiskPageManager;
class TOrvDiskRecordManager;
class TOrvInternalDBTransactedAccessFile;
class TOrvTableLocksFile;
class TOrvTemporaryPageManager;

class TOrvDiskTableData : public TOrvTableData {
public:
  // Uses the database's page manager; no table files until the table is created or opened.
  explicit TOrvDiskTableData(TOrvDiskDatabaseData* databaseData);
  ~TOrvDiskTableData() override;

  // --- Managers ---
  // A disk record manager for the table's fields; 20142 "Error creating table - no fields were
  // specified" when the disk record has no bytes.
  void CreateRecordManager() override;
  // Temporary indexes keep their pages in a TEMP page manager of the table's own: in memory up to
  // its budget, beyond it in a temporary file (none when the cursor disables temporary files).
  void CreateIndexManager(TOrvIndexDefs& indexDefs) override;
  // PK, UNIQUE, NOT NULL and CHECK only: 30040 "Not implemented yet" for others.
  void CreateConstraintManager(TOrvConstraintDefs& constraintDefs) override;
  // Also the temporary indexes' pages of the session (always).
  void ApplyChanges(int32_t sessionID, bool inTransaction) override;
  void CancelChanges(int32_t sessionID, bool inTransaction) override;

  // --- Schema ---
  // 20128 "Error creating table - no fields were specified". A failure cancels every page change
  // of the engine's session and reads the table list again.
  void CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs) override;
  // Removes the table's storage and its table-list entry; the entry goes even when removing the
  // storage fails.
  void DeleteTable(TOrvCursor* cursor, bool designMode) override;
  void EmptyTable(TOrvCursor* cursor) override;
  // Rebuilds every permanent index holding a text key (TOrvIndex::RebuildIndex), through the
  // cursor, which has the table open, and applies the session's pages; a failure cancels them.
  // Answers how many indexes were rebuilt.
  int32_t RebuildTextIndexes(TOrvCursor& cursor);
  // Proves that nobody has the table open (an exclusive open), then renames the entry.
  void RenameTable(const std::string& newTableName, TOrvCursor* cursor) override;
  // Opened for repair (GetIsRepairing), the table's record page index is not trusted: it is
  // built again from the record pages of the table found in the file, so that a listed page
  // that is zeroed or another table's loses only its own records, and the table's state is
  // written afresh with the count of the records found (a table whose records are too large for
  // that keeps an index that passes its check, else 10512).
  // 20242 when the cursor asks for exclusive access while other cursors of this object have the
  // table open; 20208 / 20209 when another session refuses the cursor's ltX / ltIS lock (the
  // cursor then leaves again, the last one tearing the table down).
  void OpenTable(TOrvCursor& cursor) override;
  // The last cursor tears down every manager and file object; FreeIfNoCursorsConnected must then
  // free the object.
  void CloseTable(TOrvCursor& cursor) override;
  void RenameField(const std::string& fieldName, const std::string& newFieldName) override;
  void AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) override;
  void DeleteIndex(int32_t indexID, TOrvCursor* cursor) override;

  // --- Reading (multi-user: under ltS, after the shared state is reloaded) ---
  // grrError when the ltS lock is refused. A walk from one end of the table to the other in one
  // order (TOrvCountedWalk) that gives more records than the table holds, or ends with fewer,
  // raises 20555 in storage order and 20554 by a stored index: the record page index or the index
  // does not match the table.
  TOrvGetRecordResult GetRecordBuffer(TOrvCursor& cursor, TOrvGetRecordMode mode) override;
  // 20214 / 20215 "Table is locked".
  bool Locate(TOrvCursor& cursor, TOrvBaseExpression* searchExpression) override;
  bool FindKey(TOrvCursor& cursor, TOrvSearchCondition searchCondition) override;
  // 20216 / 20217 "Table is locked".
  void SetRecNo(TOrvCursor& cursor, int64_t recNo) override;
  int64_t GetRecNo(TOrvCursor& cursor) override;
  // Physical order: 20219 / 20220 / 20218 "Table is locked".
  void InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) override;
  int64_t InternalGetRecNo(TOrvCursor& cursor) override;
  int64_t InternalGetRecordCount(TOrvCursor& cursor) override;
  int64_t LastAutoincValue(int32_t fieldNo, TOrvBaseSession& session) override;
  int64_t GetAutoincCounter(TOrvCursor& cursor, int32_t fieldNo) override;
  // Saved with the most-updated state and applied as a record write is (20557 when the file is read only).
  void ContinueAutoincCounter(TOrvCursor& cursor, int32_t fieldNo, int64_t value) override;
  // Reloads the shared state and rebuilds the session's temporary indexes.
  void Rollback(int32_t sessionID) override;

  // --- Writing ---
  // 20135 / 20136 "Nil pointer occured" (no record manager, no current record buffer).
  bool InsertRecord(TOrvCursor& cursor) override;
  // 20137 "Nil pointer occured". The cursor then stands on the next record, else the prior one,
  // else before the first.
  bool DeleteRecord(TOrvCursor& cursor) override;
  // 20138 / 20139 "Nil pointer occured".
  bool UpdateRecord(TOrvCursor& cursor) override;

  // --- Record bitmaps: bit = PageNo x slots per page + PageItemNo ---
  int64_t GetRecordBitmapSize(int32_t sessionID) override;
  int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) override;
  TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) override;

  // --- BLOBs ---
  void ClearBlobsCacheInRecordBuffer(void* recordBuffer) override;
  void WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                    TOrvStream& blobStream) override;
  void ClearBLOBFieldInRecordBuffer(void* recordBuffer, int32_t fieldNo) override;
  // 20149 "Stream block size = 0 is not allowed"; 20248 "Invalid blob field size".
  std::unique_ptr<TOrvStream> InternalCreateBlobStream(TOrvCursor& cursor, bool toInsert,
                                                       int32_t fieldNo,
                                                       TOrvBLOBOpenMode openMode) override;
  // pBlobData is the cache's own block, valid until FreeDirectBlobData.
  void GetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                         void*& pBlobData) override;
  void SetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                         void*& pBlobData) override;
  void FreeDirectBlobData(TOrvCursor& cursor, int32_t fieldNo, void* recordBuffer,
                          TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                          void*& pBlobData) override;
  // Drops every BLOB cache of the buffer, modified ones too.
  void ClearModifiedBLOBFieldsInRecordBuffer(void* recordBuffer);

  // --- Shared state and locks ---
  // Deletes this object when no cursor has the table open; answers whether it did.
  bool FreeIfNoCursorsConnected();
  // Reads the most-updated file (checking it against the file only when the session has not
  // loaded it under its current locks): 20176 "Pointer is nil" without the file. Single-user, on
  // a file this program writes, every cached page is current, so the read is left out when the
  // state held is already the session's: the session loaded or saved it last and the page cache
  // has applied, cancelled and dropped nothing since (StateHeldFor). A counter read below the
  // highest key of its field is raised to it (OrvAutoincKeys.h).
  void LoadMostUpdated(int32_t sessionID);
  // Reads the most-updated file whatever state is held: after a failed write or a rollback, the
  // counters, table state and record count in memory may be none of the file's.
  void ReloadMostUpdated(int32_t sessionID);
  bool LockTable(int32_t sessionID, TOrvLockType lockType, int32_t tryCount, int32_t delay,
                 bool allowXIRWAfterSIRW);
  bool UnlockTable(int32_t sessionID, TOrvLockType lockType, bool ignoreIfNoLock);
  bool LockRecord(int32_t sessionID, const TOrvPageItemID& recordID, int32_t tryCount,
                  int32_t delay);
  bool UnlockRecord(int32_t sessionID, const TOrvPageItemID& recordID);
  // Multi-user: whether another session holds the record. Single-user: True.
  bool IsRecordLocked(int32_t sessionID, const TOrvPageItemID& recordID);

  int32_t GetTableID() const { return FTableID; }
  bool GetExclusive() const { return FExclusive; }
  int32_t GetLastUsedTableState() const { return FLastUsedTableState; }
  // The record count the table's state held when it was last opened for repair, before the
  // repair counted the records again; -1 when that state could not be read.
  int64_t GetRecordCountBeforeRepair() const { return FRecordCountBeforeRepair; }
  TOrvDiskBlobManager* GetBlobManager() const { return FBlobManager.get(); }
  // The pages of the session's temporary indexes (nil while the table is not open).
  TOrvTemporaryPageManager* GetTemporaryPageManager() const { return FTemporaryPageManager.get(); }

private:
  class TReadLock;

  TOrvDiskDatabaseData& DiskDatabase() const;
  TOrvDiskPageManager& DiskPages() const;
  TOrvDiskRecordManager& DiskRecords() const;
  bool MultiUser() const;
  // A read of a connection that only reads a file another program writes, outside multi-user
  // mode: the table's shared state is read again when the file shows a commit since the last read.
  void FollowCommits(TOrvCursor& cursor, bool synchronizeTemporaryIndexes);
  // Runs read (given the granted TReadLock) as one read of the table and answers its result. For
  // a connection following another program's commits, a read during which a commit landed after
  // pages were read from the file (so that pages of two states may have met: an index entry and
  // a record page, or a page the commit freed) is made again from the cursor's position, holding
  // the header lock so that no commit lands; a failure of the first run passes on only when no
  // commit landed in it.
  template <typename Read>
  auto ReadOneState(TOrvCursor& cursor, bool synchronizeTemporaryIndexes, int32_t refusedCode,
                    Read read, bool followCommits = true);
  // For such a connection, whether a step of mode in storage order finds its record on the
  // cursor's record page, cached: that page was current at the last check, as every cached page
  // is (a check that finds a commit drops them all), so the step reads nothing another program
  // may have changed since and belongs to the read that last checked. The records of one page
  // are so read with one check, and a step that leaves its page checks again.
  bool StepStaysOnCheckedPage(const TOrvCursor& cursor, TOrvGetRecordMode mode) const;
  // The cursor's counted walk contradicted the record count: raises, unless the table is being
  // repaired or the walk went by a temporary index.
  void RaiseWalkMismatch(TOrvCursor& cursor);
  // Runs body; an engine error it raises that tells this table's damage is kept for the file
  // (none while the table is repaired, which reads a damaged table on purpose).
  template <typename Body>
  auto NotingDamage(const TOrvCursor& cursor, Body body);
  // Raises 20557 when the database object reads only, and the error that told this table's
  // damage once a read found it: a write never goes through structures found wrong.
  void CheckWritable() const;

  void CreateTableFiles();
  void OpenTableFiles(int32_t metadataPageNo, int32_t mostUpdatedPageNo, int32_t locksPageNo);
  void DeleteTableFiles();
  void FreeTableFiles();
  void LoadMetadata(int32_t sessionID);
  void SaveMetadata(int32_t sessionID);
  void InitMostUpdated(int32_t sessionID);
  void SaveMostUpdated(int32_t sessionID);
  // Whether the counters, table state and record count held in memory are what a read of the
  // most-updated file would give the session: single-user on a writable file, the session's
  // load or save was the last, and the page cache's settled changes have not moved since.
  bool StateHeldFor(int32_t sessionID) const;
  void HoldState(int32_t sessionID);
  // The state in memory may differ from every session's file (new managers, a repair): the next
  // load reads the file.
  void ForgetState() { FStateHeld = false; }
  int32_t GetCheckedDiskRecordBufferSize() const;
  void RepairRecordPageIndex(int32_t sessionID);
  void LoadMostUpdatedOrRepair(TOrvCursor& cursor);
  void CreateBlobManager();
  // An empty index manager whose temporary indexes keep their pages in a new TEMP page manager.
  void MakeIndexManager();
  // Frees every manager and file object of an open table.
  void TearDown();
  // After a failed write: the session's page changes go (outside a transaction) and the shared
  // state is read again, so that nothing half-written reaches a later commit.
  void UndoFailedWrite(TOrvCursor& cursor);
  // The cursor's current record buffer for a write: "Nil pointer occured" with noRecordsCode
  // without a record manager, with noBufferCode without a buffer.
  uint8_t* RecordToWrite(TOrvCursor& cursor, int32_t noRecordsCode, int32_t noBufferCode) const;
  // Runs a record write; an error or a False answer undoes it (UndoFailedWrite).
  template <class Write>
  bool WriteOrUndo(TOrvCursor& cursor, Write write);
  // Where the cursor will stand once its record is deleted: the next record, else the prior one;
  // False when there is neither. The cursor's position and buffer are left as they were.
  bool FindNeighbour(TOrvCursor& cursor, TOrvPageItemID& neighbour);
  // Saves the table's shared state, then applies the write unless the session is in a transaction
  // or the cursor in a batch update.
  void FinishWrite(TOrvCursor& cursor);
  void SynchronizeTemporaryIndexes(TOrvCursor& cursor);

  int32_t FTableID = 0;  // owner id of the table's record pages
  std::unique_ptr<TOrvTableLocksFile> FTableLocksFile;
  std::unique_ptr<TOrvInternalDBTransactedAccessFile> FTableMetadataFile;
  std::unique_ptr<TOrvInternalDBTransactedAccessFile> FTableMostUpdatedFile;
  std::unique_ptr<TOrvDiskBlobManager> FBlobManager;
  std::unique_ptr<TOrvTemporaryPageManager> FTemporaryPageManager;  // temporary indexes' pages
  bool FExclusive = false;             // the first cursor opened the table exclusively
  bool FIsChangingTableList = false;   // DeleteTable / RenameTable hold the tables lock already
  int32_t FLastUsedTableState = -1;    // table state last saved or loaded
  int32_t FChangesFollowed = 0;        // the page manager's GetChangesSeen at the last reload
  int32_t FLoadedGeneration = 0;       // the generation of the table state last loaded
  bool FStateHeld = false;             // see StateHeldFor
  int32_t FStateSession = 0;           // the session whose state is held
  int64_t FStateSettled = 0;           // the page manager's GetSettledChanges then
  int64_t FRecordCountBeforeRepair = -1;  // see GetRecordCountBeforeRepair
};

}  // namespace orv
