/*
 * Attaches a cursor to the table data of a database, carries out table-level work and schema
 * changes through it, and passes record positioning on to it. Create, delete, empty and rename go
 * through RunClosed, which closes the cursor before and after the work under the database's lock.
 * Both ways of opening meet in OpenTableData, and CloseTable undoes what it set up, also for a
 * failed open and from the destructor. FTableData marks an attached table. The definition lists
 * are the cursor's own copies, so each schema change has to refresh them.
 */
#include "engine/components/OrvLocalCursor.h"

#include <exception>
#include <vector>

#include "engine/components/OrvLocalSession.h"
#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvEngineCursor.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Collation.h"
#include "platform/os/Exception.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

constexpr int32_t RecordIDSize = TOrvPageItemID::StoredSize;
constexpr int32_t BookmarkFlagSize = 1;

// Signed overflow is undefined in C++, so the sum is tested as it is made: 2147483647 + 1 raises
// EIntOverflow instead of giving a negative offset.
int32_t CheckedAdd(int32_t a, int32_t b) {
  int32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw EIntOverflow();
  return sum;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return AnsiUpperCase(AnsiString(a)) == AnsiUpperCase(AnsiString(b));
}

// Each call makes a separate cursor, not yet open, and hands its ownership to the caller.
std::unique_ptr<TOrvCursor> MakeLocalCursor() { return std::make_unique<TOrvLocalCursor>(); }

}  // namespace

void InstallLocalEngineCursors() { InstallEngineCursorFactory(&MakeLocalCursor); }

TOrvLocalCursor::TOrvLocalCursor() = default;

// CloseTable rethrows a failed lock release or table close, and an exception that leaves a
// destructor would end the program.
TOrvLocalCursor::~TOrvLocalCursor() {
  try {
    CloseTable();
  } catch (...) {
    // A destructor frees quietly.
  }
}

// The cast gives null for no session and for a session of another kind, so both raise the same
// error as a local session without database data. FDatabaseData is set again at each call, because
// the session's database can have changed since the last one.
TOrvDatabaseData& TOrvLocalCursor::SessionDatabaseData() {
  auto* session = dynamic_cast<TOrvLocalSession*>(FSession);
  if (!session || !session->GetDatabaseData()) {
    throw EOrvException(20367, "Database is not connected. Cannot perform operation");
  }
  FDatabaseData = session->GetDatabaseData();
  return *FDatabaseData;
}

TOrvBaseSession& TOrvLocalCursor::SessionOf() const {
  if (!FSession) {
    throw EOrvException(20367, "Database is not connected. Cannot perform operation");
  }
  return *FSession;
}

TOrvTableData& TOrvLocalCursor::Table() const {
  if (!FTableData) throw EOrvException(20366, "Cursor is not open");
  return *FTableData;
}

// The lock is declared before the guard, so the closing CloseTable still runs with the database
// locked. The lock has to be re-entrant: CreateTable calls DeleteTable inside its own work, which
// takes it a second time on the same thread.
template <typename Work>
void TOrvLocalCursor::RunClosed(Work&& work) {
  TOrvDatabaseData& databaseData = SessionDatabaseData();
  TOrvDatabaseDataLock lock(databaseData);
  CloseTable();
  TScopeGuard close([this] { CloseTable(); });
  work(databaseData);
}

TOrvTableData& TOrvLocalCursor::ExistingTableData(TOrvDatabaseData& databaseData,
                                                  int32_t notFoundCode, int32_t noTableDataCode) {
  if (!databaseData.TableExists(FTableName)) {
    throw EOrvException(notFoundCode, "Table '%s' not found", {FTableName});
  }
  TOrvTableData* tableData = databaseData.FindOrCreateTableData(*this);
  if (!tableData) {
    throw EOrvException(noTableDataCode, "Table not found, table name = %s", {FTableName});
  }
  KeepForClose(*tableData);
  return *tableData;
}

// A table in memory is not recorded: it has to outlive the operation, and the closing CloseTable
// would otherwise close it or, in design mode, delete it.
void TOrvLocalCursor::KeepForClose(TOrvTableData& tableData) {
  // A database file's table data is made for the work when no cursor has the table open; the
  // close that ends every table-level operation lets it go again.
  if (dynamic_cast<TOrvDiskTableData*>(&tableData)) FTableData = &tableData;
}

void TOrvLocalCursor::CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                                  TOrvConstraintDefs& constraintDefs) {
  RunClosed([&](TOrvDatabaseData& databaseData) {
    // This runs a second RunClosed inside the first. The nested close leaves FTableData null, so
    // the table data for the new table is fetched only afterwards.
    if (databaseData.TableExists(FTableName)) DeleteTable();
    TOrvTableData* tableData = databaseData.FindOrCreateTableData(*this);
    if (!tableData) throw EOrvException(20151, "Pointer is nil");
    KeepForClose(*tableData);
    // The table data was made for this table alone; the database forgets it again when the table
    // cannot be made (the close does it for a database file's table).
    TScopeGuard forget([&] {
      // The two pointers are equal just for a database file's table, which KeepForClose recorded;
      // deleting it here as well would free it twice.
      if (FTableData != tableData) delete tableData;
    });
    tableData->CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
    forget.Dismiss();
  });
}

void TOrvLocalCursor::DeleteTable() {
  RunClosed([&](TOrvDatabaseData& databaseData) {
    TOrvTableData& tableData = ExistingTableData(databaseData, 20132, 10027);
    // The session forgets what it kept for the table's fields once the table is gone (the table
    // data may go with it).
    std::vector<int32_t> fieldObjectIDs;
    // Without a field manager the list stays empty and the session is asked to forget nothing.
    if (tableData.GetFieldManager()) {
      const TOrvFieldDefs& fields = tableData.GetFieldManager()->GetFieldDefs();
      for (int32_t fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
        fieldObjectIDs.push_back(fields.GetDef(fieldNo)->GetObjectID());
      }
    }
    tableData.DeleteTable(this, false);
    if (FSession) {
      for (int32_t objectID : fieldObjectIDs) FSession->DeleteObject(objectID);
    }
  });
}

void TOrvLocalCursor::EmptyTable() {
  RunClosed([&](TOrvDatabaseData& databaseData) {
    ExistingTableData(databaseData, 20133, 10073).EmptyTable(this);
  });
}

void TOrvLocalCursor::RenameTable(const std::string& newTableName) {
  RunClosed([&](TOrvDatabaseData& databaseData) {
    // Tested before the new name, so a missing table is reported as such even when the new name is
    // taken as well.
    if (!databaseData.TableExists(FTableName)) {
      throw EOrvException(20134, "Table '%s' not found", {FTableName});
    }
    // A change of letter case alone skips the lookup, which could find this very table. 'Staff' to
    // 'STAFF' passes here and passes the exact comparison below, while 'STAFF' to 'STAFF' ends in
    // 30452.
    if (!SameNameIgnoringCase(newTableName, FTableName) && databaseData.TableExists(newTableName)) {
      throw EOrvException(30451, "Table %s already exists", {newTableName});
    }
    if (newTableName == FTableName) {
      throw EOrvException(30452, "Cannot rename table '%s' into itself", {FTableName});
    }
    ExistingTableData(databaseData, 20134, 10151).RenameTable(newTableName, this);
    // Taken only once the table data has accepted the rename, so a failure leaves the cursor on
    // the old name.
    FTableName = newTableName;
  });
}

void TOrvLocalCursor::OpenTableByFieldDefs(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                                           TOrvConstraintDefs& constraintDefs) {
  if (FIsOpen) return;
  TOrvDatabaseData& databaseData = SessionDatabaseData();
  TOrvDatabaseDataLock lock(databaseData);
  TOrvTableData* tableData = databaseData.FindTableData(*this);
  // A table of a database file gets its table data when it is first opened; the file's table
  // list answers for a table it does not hold.
  if (!tableData && dynamic_cast<TOrvDiskDatabaseData*>(&databaseData))
    tableData = databaseData.CreateTableData(*this);
  // Outside design mode a table not had by now is an error. In design mode it is made from the
  // caller's definitions, and the guard deletes the new table data if that fails.
  if (!tableData) {
    if (!FIsDesignMode) {
      throw EOrvException(10028, "Table not found, table name = %s", {FTableName});
    }
    tableData = databaseData.CreateTableData(*this);
    TScopeGuard forget([&] { delete tableData; });
    tableData->CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
    forget.Dismiss();
  }
  // With false the record layout is not set yet: InternalInitFieldDefs has to run before the
  // record offsets are used.
  OpenTableData(*tableData, false);
}

void TOrvLocalCursor::OpenTable(TOrvTableData& tableData) {
  // The database comes from the table data the caller holds, so the session is not asked for it
  // here.
  FDatabaseData = tableData.GetDatabaseData();
  TOrvDatabaseDataLock lock(*FDatabaseData);
  OpenTableData(tableData, true);
}

// Until tableData.OpenTable has succeeded, FTableData stays as it was and there is nothing for
// CloseTable to undo. From its assignment on, the guard calls CloseTable for any failure, so a
// cursor is never left half open.
void TOrvLocalCursor::OpenTableData(TOrvTableData& tableData, bool initFieldDefs) {
  // Set ahead of the open, so the table data already has the flag while it opens.
  tableData.SetIsRepairing(FIsRepairing);
  try {
    tableData.OpenTable(*this);
  } catch (...) {
    // A database file's table that refused the cursor is let go when no cursor has it open.
    if (auto* disk = dynamic_cast<TOrvDiskTableData*>(&tableData)) disk->FreeIfNoCursorsConnected();
    throw;
  }
  FTableData = &tableData;
  TScopeGuard close([this] { CloseTable(); });
  FirstPosition = true;
  LastPosition = false;
  FIndexDefs.AssignChecked(tableData.GetIndexManager()->GetIndexDefs());
  FBLOBStreams = std::make_unique<TBLOBStreamList>();
  if (initFieldDefs) InternalInitFieldDefs();
  FOwnedRecordBitmap = std::make_unique<TOrvRecordBitmap>(&tableData);
  FRecordBitmap = FOwnedRecordBitmap.get();
  // Set last: a cursor counts as open only when its definitions, stream list and bitmap are all in
  // place.
  FIsOpen = true;
  close.Dismiss();
}

// Carries a failed lock release or table close to the end and rethrows it there, so the remaining
// steps still run; when both fail, the later failure is the one raised. On a cursor without a
// table it only clears the copies, so RunClosed and the guards may call it at any time.
void TOrvLocalCursor::CloseTable() {
  std::exception_ptr failure;
  if (FTableData) {
    TOrvTableData* tableData = FTableData;
    TOrvDatabaseDataLock lock(*tableData->GetDatabaseData());
    // An edit left unfinished must not keep its record locked against every program.
    try {
      ReleaseEditLocks();
    } catch (...) {
      failure = std::current_exception();
    }
    // False closes the streams open for reading too, while the table they were made on is still
    // attached.
    ClearBLOBStreams(false);
    // The plain pointer is cleared before its owner frees the bitmap. The bitmap was built on the
    // table data, so it goes before that can be freed.
    FRecordBitmap = nullptr;
    FOwnedRecordBitmap.reset();
    try {
      tableData->CloseTable(*this);
    } catch (...) {
      // The cursor has left the table all the same; what is left of the close still runs.
      failure = std::current_exception();
    }
    // Cleared before the branches below, since either may free the object it points to.
    FTableData = nullptr;
    if (auto* disk = dynamic_cast<TOrvDiskTableData*>(tableData)) {
      // A database file's table data lives while cursors have the table open.
      disk->FreeIfNoCursorsConnected();
    } else if (FIsDesignMode && (FInMemory || FTemporary)) {
      // A design-time table in memory lives only while it is open.
      tableData->DeleteTable(this, true);
    }
  }
  FRecordBitmap = nullptr;
  FOwnedRecordBitmap.reset();
  FFilterExpression = nullptr;
  FOwnedFilterExpression.reset();
  FFieldDefs.Clear();
  // During a projection the visible fields are already chosen for the coming reopen, so they must
  // survive this close.
  if (!FSettingProjection) FVisibleFieldDefs.Clear();
  FIndexDefs.Clear();
  FBLOBStreams.reset();
  FConstraintDefs.Clear();
  FIsOpen = false;
  if (failure) std::rethrow_exception(failure);
}

void TOrvLocalCursor::InternalInitFieldDefs() {
  TOrvTableData& tableData = Table();
  // The dataset's reopen for a projection finds the table still open here, its definitions
  // already copied, and the visible ones chosen.
  if (!FSettingProjection || FFieldDefs.GetCount() == 0) {
    // A full close in between empties FFieldDefs, and then they are copied again even for a
    // projection.
    FFieldDefs.AssignChecked(tableData.GetFieldManager()->GetFieldDefs());
    FFieldDefs.RecalcFieldOffsets();
  }
  if (!FSettingProjection) {
    // Without a projection, visible field 0 shows table field 0, and so on. The reference number
    // is what still leads to the table field when a projection gives a visible field another name.
    FVisibleFieldDefs.AssignChecked(FFieldDefs);
    for (int32_t fieldNo = 0; fieldNo < FVisibleFieldDefs.GetCount(); ++fieldNo) {
      FVisibleFieldDefs.GetDef(fieldNo)->SetFieldNoReference(fieldNo);
    }
  }
  const int32_t fieldCount = FFieldDefs.GetCount();
  FFieldValuesOffset = fieldCount == 0 ? 0 : FFieldDefs.GetDef(0)->GetMemoryOffset();
  if (fieldCount == 0) {
    FBookmarkOffset = 0;
  } else {
    // The layout relies on the last definition having the highest offset. A last field at offset
    // 20 with 4 bytes puts the bookmark at 24; the 6-byte id then ends at 30, and the flag byte
    // makes a record size of 31, where the calculated fields start. With no fields the same sums
    // give 0, 6 and 7.
    const TOrvFieldDef& last = *FFieldDefs.GetDef(fieldCount - 1);
    FBookmarkOffset = CheckedAdd(last.GetMemoryOffset(), last.GetMemoryDataSize());
  }
  FKeyOffset = FBookmarkOffset;
  FKeyBufferSize = CheckedAdd(FBookmarkOffset, RecordIDSize);
  FRecordSize = CheckedAdd(FKeyBufferSize, BookmarkFlagSize);
  FRecordBufferSize = FRecordSize;
  FCalculatedFieldsOffset = FRecordSize;
  RefreshConstraintDefs();
}

void TOrvLocalCursor::LockTableData() {
  if (!FTableData) throw EOrvException(10260, "Nil pointer occured");
  FTableData->Lock();
}

void TOrvLocalCursor::UnlockTableData() {
  if (!FTableData) throw EOrvException(10261, "Nil pointer occured");
  FTableData->Unlock();
}

bool TOrvLocalCursor::LockTable(TOrvLockType lockType, int32_t tryCount, int32_t delay,
                                bool allowXIRWAfterSIRW) {
  if (!FTableData) throw EOrvException(20221, "Pointer is nil");
  auto* disk = dynamic_cast<TOrvDiskTableData*>(FTableData);
  // A table that is not in a database file has no such lock and answers True. Otherwise the lock
  // is taken under the session's id, and UnlockTable has to be called with the same session to
  // release it.
  return !disk || disk->LockTable(GetSessionID(), lockType, tryCount, delay, allowXIRWAfterSIRW);
}

bool TOrvLocalCursor::UnlockTable(TOrvLockType lockType, bool ignoreIfNoLock) {
  if (!FTableData) throw EOrvException(20222, "Pointer is nil");
  auto* disk = dynamic_cast<TOrvDiskTableData*>(FTableData);
  return !disk || disk->UnlockTable(GetSessionID(), lockType, ignoreIfNoLock);
}

void TOrvLocalCursor::RefreshIndexDefs() {
  FIndexDefs.AssignChecked(Table().GetIndexManager()->GetIndexDefs());
}

void TOrvLocalCursor::RefreshConstraintDefs() {
  const TOrvBaseConstraintManager* constraints = Table().GetConstraintManager();
  if (constraints) {
    FConstraintDefs.AssignChecked(constraints->GetConstraintDefs());
  } else {
    // Constraints copied earlier must not stay behind when the table has no constraint manager.
    FConstraintDefs.Clear();
  }
}

void TOrvLocalCursor::RenameField(const std::string& fieldName, const std::string& newFieldName) {
  TOrvTableData& tableData = Table();
  tableData.RenameField(fieldName, newFieldName);
  // The visible fields that show the renamed field under its own name take the new one; an
  // alias stays.
  const int32_t tableFieldNo = FFieldDefs.GetDefNumberByName(fieldName);
  for (int32_t fieldNo = 0; fieldNo < FVisibleFieldDefs.GetCount(); ++fieldNo) {
    TOrvFieldDef& visible = *FVisibleFieldDefs.GetDef(fieldNo);
    if (visible.GetFieldNoReference() == tableFieldNo &&
        SameNameIgnoringCase(visible.GetName(), fieldName)) {
      // Read back from the table data, so the visible field gets the name exactly as the table
      // holds it.
      visible.SetName(tableData.GetFieldManager()->GetFieldDefs().GetDef(tableFieldNo)->GetName());
    }
  }
  FFieldDefs.AssignChecked(tableData.GetFieldManager()->GetFieldDefs());
  FFieldDefs.RecalcFieldOffsets();
  RefreshIndexDefs();
  RefreshConstraintDefs();
}

// Reads the definitions again at each call while a table is attached; a closed cursor answers its
// own list as it stands. The reference is to that list, so a later refresh replaces what the
// caller sees through it.
TOrvIndexDefs& TOrvLocalCursor::GetIndexDefs() {
  if (FTableData) RefreshIndexDefs();
  return FIndexDefs;
}

void TOrvLocalCursor::AddIndex(TOrvIndexDef& indexDef) {
  // The name is tested against the cursor's copy, as it stood at its last refresh. The copies are
  // read again only after the table has accepted the index.
  if (FIndexDefs.GetIndexDefByName(indexDef.GetName())) {
    throw EOrvException(20022, "Cannot create index '%s'. Index already exists",
                        {indexDef.GetName()});
  }
  Table().AddIndex(indexDef, *this);
  RefreshIndexDefs();
  RefreshConstraintDefs();
}

void TOrvLocalCursor::DeleteIndex(const std::string& name) {
  const TOrvIndexDef* indexDef = FIndexDefs.GetIndexDefByName(name);
  if (!indexDef) throw EOrvException(20021, "Cannot delete index '%s'. Index not found", {name});
  // The table deletes by object id; the name only serves to find the definition. indexDef points
  // into FIndexDefs, so it must not be used after the refresh below.
  Table().DeleteIndex(indexDef->GetObjectID(), this);
  RefreshIndexDefs();
  RefreshConstraintDefs();
}

void TOrvLocalCursor::DeleteAllIndexes() {
  Table().DeleteAllIndexes(this);
  RefreshIndexDefs();
  RefreshConstraintDefs();
}

namespace {

// Visible names become table field names where they are aliases of the cursor's projection.
TOrvCursor::TNames TableFieldNames(const TOrvCursor::TNames& names, const TOrvFieldDefs& fields,
                                   const TOrvFieldDefs& visibleFields) {
  TOrvCursor::TNames tableNames = names;
  for (std::string& name : tableNames) {
    // A table field's own name wins over an alias: with table fields A and B and a projection that
    // shows B as A, the name A still means table field A. A name found in neither list is passed
    // on unchanged.
    if (fields.GetDefNumberByName(name) >= 0) continue;
    if (const TOrvFieldDef* visible = visibleFields.GetFieldDefByName(name)) {
      name = fields.GetDef(visible->GetFieldNoReference())->GetName();
    }
  }
  return tableNames;
}

}  // namespace

std::string TOrvLocalCursor::FindOrCreateIndex(const TNames& fieldNamesList,
                                               const TNames& ascDescList,
                                               const TNames& caseSensitivityList,
                                               bool& isCreated) {
  const std::string name =
      Table().FindOrCreateIndex(*this, TableFieldNames(fieldNamesList, FFieldDefs, FVisibleFieldDefs),
                                ascDescList, caseSensitivityList, isCreated);
  // Done whether or not an index was made, so the returned name can be looked up in the cursor's
  // own definitions.
  RefreshIndexDefs();
  return name;
}

bool TOrvLocalCursor::IndexExists(const TNames& fieldNamesList, const TNames& ascDescList,
                                  const TNames& caseSensitivityList) {
  return Table().IndexExists(*this, TableFieldNames(fieldNamesList, FFieldDefs, FVisibleFieldDefs),
                             ascDescList, caseSensitivityList);
}

int64_t TOrvLocalCursor::GetRecordCount() { return Table().GetRecordCount(*this); }

TOrvGetRecordResult TOrvLocalCursor::GetRecordBuffer(TOrvGetRecordMode getRecordMode) {
  // The table data's read holds the database's lock for its whole length itself.
  return Table().GetRecordBuffer(*this, getRecordMode);
}

void TOrvLocalCursor::SetRecNo(int64_t value) { Table().SetRecNo(*this, value); }

int64_t TOrvLocalCursor::GetRecNo() { return Table().GetRecNo(*this); }

// Reads no record and only marks the position. InternalFirst and InternalLast set both flags each
// time, so neither leaves the two set together.
void TOrvLocalCursor::InternalFirst() {
  FirstPosition = true;
  LastPosition = false;
}

void TOrvLocalCursor::InternalLast() {
  FirstPosition = false;
  LastPosition = true;
}

int64_t TOrvLocalCursor::LastAutoincValue(int32_t fieldNo) {
  // The last value belongs to one session, so the session goes along with the field number; a
  // cursor without one raises 20367.
  return Table().LastAutoincValue(fieldNo, SessionOf());
}

bool TOrvLocalCursor::CheckConstraints(bool toInsert) {
  TOrvTableData& tableData = Table();
  // Held until the method returns, so the table data stays locked for the whole check, and is
  // released also when the check throws.
  TOrvTableDataLock lock(tableData);
  return tableData.GetConstraintManager()->CheckConstraints(
      GetSessionID(), FCurrentRecordBuffer, FEditRecordBuffer, toInsert, CurrentRecordID, false,
      true);
}

}  // namespace orv
