/*
 * Drives a disk table through its table data, which is found or created on demand and released
 * once no cursor is connected to it. Schema work borrows the table data for one call, while Open
 * keeps it until Close. Insert, Update and Delete go through Locked, which adds the table lock in
 * multi-user mode. Reads and FindInt take no lock here.
 */
#include "testing/DiskTableCursor.h"

#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvFieldManager.h"
#include "platform/os/SystemServices.h"
#include "testing/RecordFields.h"

namespace orv::testing {

namespace {

// The local cursor's post: 2250 single tries 40 ms apart.
constexpr int32_t kWriteLockTries = 2250;
// The last failed try throws without sleeping, so the longest wait is 2249 x 40 ms = 89,960 ms on
// the installed clock.
constexpr int32_t kWriteLockSleepMS = 40;

// The table data of the cursor's table for work without an open cursor; freed afterwards.
template <class Work>
void WithTableData(TOrvDatabaseData& database, TOrvCursor& cursor, Work work) {
  auto* tableData = static_cast<TOrvDiskTableData*>(database.FindOrCreateTableData(cursor));
  try {
    work(*tableData);
  } catch (...) {
    // Released on failure as well, or table data with no cursor would stay behind in the database.
    tableData->FreeIfNoCursorsConnected();
    throw;
  }
  tableData->FreeIfNoCursorsConnected();
}

}  // namespace

TDiskTableCursor::TDiskTableCursor(TOrvDatabaseData& database, TOrvBaseSession& session,
                                   const std::string& tableName)
    : TTableCursor(&session, tableName), FDatabase(database) {}

TDiskTableCursor::~TDiskTableCursor() {
  if (!GetIsOpen()) return;
  // An exception leaving a destructor would end the program, so a failed close is dropped here;
  // call Close directly to see its error.
  try {
    Close();
  } catch (...) {
  }
}

bool TDiskTableCursor::FindInt(const std::string& indexName, const std::string& field,
                               int32_t value) {
  UseIndex(indexName);
  if (!FKey) {
    SetKeyBufferSize(GetRecordBufferSize());
    FKey = AllocateRecordBuffer();
  }
  InternalInitKeyBuffer(FKey);
  // The key buffer is reused between searches, so every field is flagged null again before the one
  // searched field is set.
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) SetNullFlag(true, i, FKey);
  SetIntField(FFieldDefs, FKey, field, value);
  // Only the first key field counts: on an index over two fields, value 5 matches a record with 5
  // in the first, whatever the second holds.
  SetKeyBuffer(FKey, 1);
  return Table().FindKey(*this, scEqual) && Move(grmCurrent) == grrOK;
}

void TDiskTableCursor::CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                                   TOrvConstraintDefs& constraintDefs) {
  WithTableData(FDatabase, *this, [&](TOrvDiskTableData& table) {
    table.CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
  });
}

void TDiskTableCursor::EmptyTable() {
  WithTableData(FDatabase, *this, [&](TOrvDiskTableData& table) { table.EmptyTable(this); });
}

void TDiskTableCursor::DeleteTable() {
  WithTableData(FDatabase, *this,
                [&](TOrvDiskTableData& table) { table.DeleteTable(this, false); });
}

void TDiskTableCursor::RenameTable(const std::string& newTableName) {
  WithTableData(FDatabase, *this,
                [&](TOrvDiskTableData& table) { table.RenameTable(newTableName, this); });
}

void TDiskTableCursor::Open(bool exclusive) {
  FExclusive = exclusive;
  auto* tableData = static_cast<TOrvDiskTableData*>(FDatabase.FindOrCreateTableData(*this));
  try {
    TTableCursor::Open(*tableData);
  } catch (...) {
    // Table data that another cursor is connected to survives this failed open.
    tableData->FreeIfNoCursorsConnected();
    throw;
  }
}

void TDiskTableCursor::Close() {
  if (FKey) {
    // The cursor lets go of the key buffer before it is freed, so it never points at freed memory.
    SetKeyBuffer(nullptr, 0);
    FreeRecordBuffer(FKey);
  }
  // Taken while the table is open, because the table data is still needed after the base class has
  // closed the cursor.
  TOrvDiskTableData& tableData = DiskTable();
  tableData.ClearModifiedBLOBFieldsInRecordBuffer(GetCurrentRecordBuffer());
  try {
    TTableCursor::Close();
  } catch (...) {
    tableData.FreeIfNoCursorsConnected();
    throw;
  }
  tableData.FreeIfNoCursorsConnected();
}

int64_t TDiskTableCursor::RecordCount() { return Table().GetRecordCount(*this); }

void TDiskTableCursor::NewRecord() {
  DiskTable().ClearModifiedBLOBFieldsInRecordBuffer(GetCurrentRecordBuffer());
  TTableCursor::NewRecord();
}

void TDiskTableCursor::SetBlob(const std::string& field, const std::vector<uint8_t>& value) {
  WriteBlob(field, std::string(value.begin(), value.end()));
}

std::vector<uint8_t> TDiskTableCursor::GetBlob(const std::string& field) {
  const std::string bytes = ReadBlob(field);
  // The bytes are already copied out, so dropping the cached value does not affect the result.
  Table().ClearBLOBFieldInRecordBuffer(GetCurrentRecordBuffer(), FieldNo(field));
  return {bytes.begin(), bytes.end()};
}

template <class Write>
bool TDiskTableCursor::Locked(Write write) {
  // Mode and transaction state are read once, so the release below matches the lock that was
  // taken. A lock timeout throws before the try block, and nothing is unlocked that was not held.
  const int32_t sessionID = GetSessionID();
  const bool multiUser = FSession->GetMultiUser();
  const bool inTransaction = FSession->GetInTransaction();
  const TOrvLockType lockType = inTransaction ? ltXIRW : ltRW;
  TOrvDiskTableData& table = DiskTable();
  if (multiUser) {
    int32_t tries = 0;
    while (!table.LockTable(sessionID, lockType, 1, 0, true)) {
      if (++tries >= kWriteLockTries) throw EOrvException(20214, "Table is locked");
      Clock().Sleep(kWriteLockSleepMS);
    }
  }
  bool result = false;
  try {
    result = write();
  } catch (...) {
    if (multiUser && !inTransaction) table.UnlockTable(sessionID, lockType, false);
    throw;
  }
  if (multiUser && !inTransaction) table.UnlockTable(sessionID, lockType, false);
  return result;
}

bool TDiskTableCursor::Insert() {
  return Locked([this] {
    // The order matters: under the lock the shared state is reloaded, then the autoinc values are
    // drawn from it, then the record is written. Without the reload, a number that another program
    // had just used could be given out again.
    DiskTable().LoadMostUpdated(GetSessionID());
    Table().GetFieldManager()->ApplyAutoincsToRecordBuffer(*FSession, GetCurrentRecordBuffer());
    return TTableCursor::Insert();
  });
}

bool TDiskTableCursor::Update() {
  return Locked([this] { return Post(); });
}

bool TDiskTableCursor::Delete() {
  // The base class must be named, as a plain Delete() would call this method again without end.
  return Locked([this] { return TTableCursor::Delete(); });
}

}  // namespace orv::testing
