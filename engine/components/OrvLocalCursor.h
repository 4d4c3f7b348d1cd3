// TOrvLocalCursor: the engine cursor behind every data set and behind the storage engine's own
// cursors: one open view of one table data object (MEMORY, TEMP or a database file's table),
// positioned before the first record, after the last, or on CurrentRecordID.
//
// Its record buffer is the table's memory record (null bitmap, then the fields at their memory
// offsets), then the record's 6-byte id at BookmarkOffset and a 1-byte bookmark flag (0 current,
// 1 before the first, 2 after the last, 3 inserted); the data set's calculated fields start at
// CalculatedFieldsOffset, right behind.
//
// Record operations (InternalEdit, InternalPost, InternalCancel, InternalDelete) leave their
// outcome in ErrorCode and ErrorMessage and raise only for failures that are not a record's
// outcome; a failed one leaves the current record buffer as the caller left it. Everything else
// raises EOrvException. Table-level operations (create, delete, empty, rename) run under the
// database's lock and always leave the cursor closed. A cursor that is not open raises 20366
// "Cursor is not open" for work that needs its table.
//
// A table of a database file shared by several programs (a multi-user session) is worked on
// under its table and record locks: an edit holds the record lock and a table lock (ltSIRW, ltXIRW
// in a transaction) until the post or cancel; a post and a delete take the write lock (ltRW,
// ltXIRW in a transaction) for the write, or until the transaction ends, waiting for it outside
// the database's lock; every wait goes through the engine's clock. Edit, post and delete read the
// stored record again under those locks before they go on. The cursor releases exactly the locks
// its edit took, once: at the post (unless it gives -8), the cancel, or the table's close.
//
// The cursor never owns the record buffers it is given: after each post and cancel it forgets
// EditRecordBuffer, which the data set sets again before the next post of an edit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/OrvCursor.h"

namespace orv {

class TOrvDatabaseData;
class TOrvDiskTableData;
class TOrvLocalBLOBStream;
class TOrvRecordBitmap;
class TOrvTableData;

class TOrvLocalCursor : public TOrvCursor {
public:
  // Not open: no table, no definitions, no BLOB stream list, IndexID -1.
  TOrvLocalCursor();
  // Closes the table quietly.
  ~TOrvLocalCursor() override;

  // --- Table-level work on the table named by TableName, in the session's database ---
  // Creates the table, replacing one of that name; 20151 "Pointer is nil" when no table data is
  // had. A table that cannot be created is not left behind.
  void CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs) override;
  // 20132 "Table '%s' not found"; 10027 "Table not found, table name = %s". The session forgets
  // what it kept for the table's fields (last autoinc values).
  void DeleteTable() override;
  // 20133 "Table '%s' not found"; 10073 "Table not found, table name = %s".
  void EmptyTable() override;
  // 20134 "Table '%s' not found"; 30451 "Table %s already exists" for another table's name;
  // 30452 "Cannot rename table '%s' into itself" for the very same name (a change of letter case
  // only is allowed); 10151 "Table not found, table name = %s". The cursor takes the new name.
  void RenameTable(const std::string& newTableName) override;

  // --- Opening and closing ---
  // Opens the table named by TableName (nothing when already open); 10028 "Table not found,
  // table name = %s" for a table the database does not hold, unless the cursor is in design
  // mode, which creates it from the definitions; a database file answers 30396 "Table '%s' does
  // not exist." from its table list. The data set calls InternalInitFieldDefs next.
  void OpenTableByFieldDefs(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                            TOrvConstraintDefs& constraintDefs) override;
  // Opens a table data the caller holds, with the field definitions laid out.
  void OpenTable(TOrvTableData& tableData) override;
  // Leaves the table and frees the cursor's copies and BLOB streams, releasing the locks of an
  // unfinished edit; in design mode an in-memory or temporary table goes with it.
  void CloseTable() override;
  // Copies the table's field and constraint definitions (the visible fields too, unless a
  // projection is being set up) and lays out the record buffer; a size beyond 32 bits raises
  // EIntOverflow.
  void InternalInitFieldDefs() override;
  // 10260 / 10261 "Nil pointer occured" without a table.
  void LockTableData() override;
  void UnlockTableData() override;
  // Through the table of a database file (single-user: True at once); True for other tables.
  // 20221 / 20222 "Pointer is nil" without a table.
  bool LockTable(TOrvLockType lockType, int32_t tryCount, int32_t delay,
                 bool allowXIRWAfterSIRW) override;
  bool UnlockTable(TOrvLockType lockType, bool ignoreIfNoLock) override;

  // --- Schema changes of the open table; the cursor's copies follow ---
  void RenameField(const std::string& fieldName, const std::string& newFieldName) override;
  TOrvIndexDefs& GetIndexDefs() override;
  // 20022 "Cannot create index '%s'. Index already exists".
  void AddIndex(TOrvIndexDef& indexDef) override;
  // 20021 "Cannot delete index '%s'. Index not found".
  void DeleteIndex(const std::string& name) override;
  void DeleteAllIndexes() override;
  // Both take visible field names: a projection alias stands for its table field.
  std::string FindOrCreateIndex(const TNames& fieldNamesList, const TNames& ascDescList,
                                const TNames& caseSensitivityList, bool& isCreated) override;
  bool IndexExists(const TNames& fieldNamesList, const TNames& ascDescList,
                   const TNames& caseSensitivityList) override;

  // --- Records ---
  // The source field is a table field with directAccess, else a visible one (10501); the
  // destination a visible field of destCursor (10502), both "Invalid field number - FieldNo =
  // %d, FieldCount = %d". A BLOB goes across still compressed into a field of the same BLOB kind
  // (BLOB, CLOB, wide CLOB), compression and block size; other values convert, a BLOB's read whole as its text (UTF-16 for a
  // wide CLOB, ANSI otherwise) and a value for a BLOB field written whole as its text.
  void CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                      TOrvCursor& destCursor) override;
  // Every field NULL, the rest of the record zero; with insertMode the column defaults, except on
  // a temporary table.
  void InternalInitRecord(void* recordBuffer, bool insertMode) override;
  // Lets the table drop the BLOB data cached for the buffer, then frees it.
  void FreeRecordBuffer(uint8_t*& buffer) override;

  int64_t GetRecordCount() override;
  TOrvGetRecordResult GetRecordBuffer(TOrvGetRecordMode getRecordMode) override;
  void SetRecNo(int64_t value) override;
  int64_t GetRecNo() override;
  // By the active index over all its columns, then by record id; an unreadable first record
  // orders first (-1), an unreadable second one last (1).
  int32_t CompareRecordsOrder(const TOrvPageItemID& recordID1,
                              const TOrvPageItemID& recordID2) override;
  void InternalFirst() override;
  void InternalLast() override;

  // Record operations (see above). Edit: -9 on a TEMP table. Post: -8 with the message when the
  // autoinc values or the constraints fail (the autoinc counters, the session's last values and
  // the record buffer are then as they were), -1 / -2 when the table refuses the record (an
  // insert the table cannot store raises its engine error, counters and buffer as they were), -6
  // when the edited record is gone, -4 when it changed since the edit began (by field values
  // against EditRecordBuffer). Delete: -10 on a TEMP table, -7 when the record is gone, -5 when its stored
  // bytes differ from the current record's (BLOB cache references aside), -3 when the table
  // refuses. Posting an update without an edit buffer raises 20365 "No record is being edited".
  // On a table of a database file in a multi-user session: -13 when the table lock is not had
  // (edit: 900 tries 100 ms apart; post: 2250 tries 40 ms apart; delete: 900 tries 100 ms apart),
  // -12 when the record lock is not had (15 tries 100 ms apart); edit gives -6 / -4 when the
  // stored record is gone or differs from the current one, and then holds no lock. A post that
  // gives -8 keeps the edit's record lock, so the record can be corrected and posted again.
  void InternalInsert() override;
  void InternalEdit() override;
  void InternalCancel(bool toInsert) override;
  void InternalPost(bool toInsert) override;
  void InternalDelete() override;
  // Whether another session holds the current record's lock: for a table of a database file in a
  // multi-user session its answer; False for other tables and single-user files.
  bool IsRecordLocked() override;

  // --- BLOB streams of the current record ---
  // A stream over visible field fieldNo (10110 beyond the fields; 10113 "Nil pointer occured"
  // without a stream list); a second stream open for writing on one field raises 10115 "BLOB
  // field already opened. FieldNo = %d, FieldName = %s". The cursor keeps the stream. On a table of
  // a database file in a multi-user session the stream is made under the shared table lock (nil
  // when it is not had in 2250 tries 40 ms apart), after reading the stored record again into the
  // current buffer when the record is browsed and no stream is open (nil when it is gone).
  TOrvStream* InternalCreateBlobStream(bool toInsert, bool toEdit, int32_t fieldNo,
                                       TOrvBLOBOpenMode openMode,
                                       bool canDoGetRecordBuffer) override;
  // Closes the field's streams (10118 beyond the fields; 10119 without a list): one open for
  // writing first stores its data into the current record buffer; a database file's table drops
  // the value an unmodified stream cached in the buffer. A data-set stream still wrapped around
  // one is left empty, not freed.
  void InternalCloseBLOB(int32_t fieldNo) override;
  // Closes every stream, or only those open for writing. A stream the data set wrapped for its
  // caller stores what was written into the current record, and the caller's stream is left
  // empty (DetachBLOBStream), never freed; a stream nobody wraps is dropped.
  void ClearBLOBStreams(bool writeOnly) override;

  int64_t LastAutoincValue(int32_t fieldNo) override;
  int64_t GetAutoincCounter(int32_t fieldNo) override;
  // "Table is locked" (engine error -13) when the write lock is not had in time.
  void ContinueAutoincCounter(int32_t fieldNo, int64_t value) override;
  bool CheckConstraints(bool toInsert) override;

  // --- Restricted views and searches (OrvLocalCursorSearch.cpp) ---
  // Switches to an index over the fields (made as a temporary index when none fits) and shows the
  // first record of each run of equal keys.
  void ApplyDistinct(const TNames& fieldNamesList, const TNames& ascDescList,
                     const TNames& caseSensitivityList) override;
  // The cursor owns its filter; a text that does not parse leaves no filter.
  void ActivateFilters(const std::string& filterText, bool caseInsensitive,
                       bool partialKey) override;
  void DeactivateFilters() override;
  bool Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
              bool keyValuesIsArray, bool caseInsensitive, bool partialKey) override;
  // Moves to the first matching record as Locate does.
  bool IsAnyRecordMatchCondition(const std::string& fieldName, TOrvDataOperator op,
                                 const TOrvVariant& value) override;
  bool FindKey(TOrvSearchCondition searchCondition) override;
  // A batch is taken only outside a transaction; a table in a database file applies or cancels
  // its page changes at the end (tables in memory apply each write at once).
  void BeginBatchUpdate() override;
  void EndBatchUpdate() override;
  void CancelBatchUpdate() override;

  TOrvTableData* GetTableData() const { return FTableData; }
  TOrvDatabaseData* GetDatabaseData() const { return FDatabaseData; }

private:
  using TBLOBStreamList = std::vector<std::unique_ptr<TOrvLocalBLOBStream>>;

  // The database data of the cursor's session (a connected local session), taken afresh.
  TOrvDatabaseData& SessionDatabaseData();
  // Runs a table-level operation under the database's lock with the cursor closed before and
  // after, also when it fails.
  template <typename Work>
  void RunClosed(Work&& work);
  // The table data of the cursor's table: notFoundCode "Table '%s' not found" when the database
  // has no such table, noTableDataCode "Table not found, table name = %s" when none is had.
  TOrvTableData& ExistingTableData(TOrvDatabaseData& databaseData, int32_t notFoundCode,
                                   int32_t noTableDataCode);
  // Holds a database file's table data as the cursor's table until the close that ends the work.
  void KeepForClose(TOrvTableData& tableData);
  // The cursor's session; 20367 without one.
  TOrvBaseSession& SessionOf() const;
  // The open table data; 20366 otherwise.
  TOrvTableData& Table() const;
  void OpenTableData(TOrvTableData& tableData, bool initFieldDefs);
  void RefreshIndexDefs();
  void RefreshConstraintDefs();
  // The table of a database file, when the session is multi-user; nil otherwise.
  TOrvDiskTableData* MultiUserDiskTable() const;
  // Outside the database's lock between attempts: the write lock of a post or a delete, tried
  // attempts times sleepMS apart.
  bool WaitForWriteLock(TOrvDiskTableData& table, TOrvLockType lockType, int32_t attempts,
                        uint32_t sleepMS);
  // The stored record read again as ReadStoredRecord, under the shared table lock.
  bool ReadStoredRecordShared(TOrvDiskTableData& table, const TOrvPageItemID& recordID,
                              void* recordBuffer);
  bool IsTempTable() const;
  // The record read by id, physically, into a buffer of the cursor's; false when it is gone.
  bool ReadStoredRecord(const TOrvPageItemID& recordID, void* recordBuffer);
  // Equal records byte for byte over RecordSize, BLOB cache references aside.
  bool SameRecordBytes(const uint8_t* record1, const uint8_t* record2) const;
  void StoreRecord(bool toInsert);
  // The stream itself, without locks.
  TOrvStream* MakeBlobStream(bool toInsert, int32_t fieldNo, TOrvBLOBOpenMode openMode);
  // The first listed stream of a table field (any field for -1), only one open for writing with
  // writeOnly, taken out of the list; nil when none.
  std::unique_ptr<TOrvLocalBLOBStream> TakeBlobStream(int32_t physicalFieldNo, bool writeOnly);
  // The whole value of a BLOB field of the current record, read through a stream of its own.
  std::string ReadBlobBytes(int32_t physicalFieldNo);
  // Replaces the value of a BLOB field of the current record, written through a stream.
  void WriteBlobBytes(int32_t physicalFieldNo, const std::string& bytes);
  // Detaches the data set's stream wrapped around the stream; with store, a stream open for
  // writing stores its data into the current record; then frees it.
  void CloseBlobStream(std::unique_ptr<TOrvLocalBLOBStream> stream, bool store);
  void DeleteStoredRecord();
  // The table field a visible field shows (invalidCode "Invalid field number - FieldNo = %d,
  // FieldCount = %d" beyond the visible fields), once the stream list exists (noListCode "Nil
  // pointer occured").
  int32_t BLOBFieldNo(int32_t visibleFieldNo, int32_t invalidCode, int32_t noListCode) const;

  // Releases the record and table locks the current edit holds, each once; nothing when it holds
  // none. A table lock taken in a transaction stays with the transaction.
  void ReleaseEditLocks();

  bool InTransaction() const;
  // Ends a batch by applying or cancelling the page changes of a database file's table.
  void EndBatch(bool apply);

  TOrvTableData* FTableData = nullptr;        // nil while closed
  TOrvDatabaseData* FDatabaseData = nullptr;  // of the session, read at each table-level step
  std::unique_ptr<TOrvRecordBitmap> FOwnedRecordBitmap;
  std::unique_ptr<TBLOBStreamList> FBLOBStreams;  // nil until the table is open
  std::unique_ptr<TOrvBaseExpression> FOwnedFilterExpression;  // the filter FFilterExpression shows

  // The locks an edit took on a table of a database file, held until its post or cancel, or the
  // table's close.
  struct TEditLocks {
    bool RecordLocked = false;
    TOrvPageItemID RecordID;
    bool TableLocked = false;  // the edit's ltSIRW, outside a transaction
  };
  TEditLocks FEditLocks;
};

// Installs the local cursor as the storage engine's own cursor (idempotent).
void InstallLocalEngineCursors();

}  // namespace orv
