#include "testing/DiskTableCursor.h"

#include <cstring>
#include <memory>

#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvFieldManager.h"
#include "platform/os/SystemServices.h"

namespace orv::testing {

namespace {

// The local cursor's post: 2250 single tries 40 ms apart.
constexpr int32_t kWriteLockTries = 2250;
constexpr int32_t kWriteLockSleepMS = 40;

// The table data of the cursor's table for work without an open cursor; freed afterwards.
template <class Work>
void WithTableData(TOrvDatabaseData& database, TOrvCursor& cursor, Work work) {
  auto* tableData = static_cast<TOrvDiskTableData*>(database.FindOrCreateTableData(cursor));
  try {
    work(*tableData);
  } catch (...) {
    tableData->FreeIfNoCursorsConnected();
    throw;
  }
  tableData->FreeIfNoCursorsConnected();
}

}  // namespace

TDiskTableCursor::TDiskTableCursor(TOrvDatabaseData& database, TOrvBaseSession& session,
                                   const std::string& tableName)
    : FDatabase(database) {
  SetSession(&session);
  SetTableName(tableName);
}

TDiskTableCursor::~TDiskTableCursor() {
  if (!FTableData) return;
  try {
    Close();
  } catch (...) {
    FreeBuffers();
  }
}

void TDiskTableCursor::InternalInitRecord(void* recordBuffer, bool insertMode) {
  std::memset(recordBuffer, 0, FRecordBufferSize);
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) SetNullFlag(true, i, recordBuffer);
  if (insertMode) FTableData->GetFieldManager()->ApplyDefaultValuesToRecordBuffer(*FSession,
                                                                                 recordBuffer);
}

void TDiskTableCursor::CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                                   TOrvConstraintDefs& constraintDefs) {
  WithTableData(FDatabase, *this, [&](TOrvDiskTableData& table) {
    table.CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
  });
}

void TDiskTableCursor::Open(bool exclusive) {
  FExclusive = exclusive;
  auto* tableData = static_cast<TOrvDiskTableData*>(FDatabase.FindOrCreateTableData(*this));
  try {
    tableData->OpenTable(*this);
  } catch (...) {
    tableData->FreeIfNoCursorsConnected();
    throw;
  }
  FTableData = tableData;
  FFieldDefs.Assign(FTableData->GetFieldManager()->GetFieldDefs());
  FIndexDefs.Assign(FTableData->GetIndexManager()->GetIndexDefs());
  FRecordBufferSize = FTableData->GetCheckedRecordBufferSize();
  FTableData->InitCursorRecordSizes(*this);
  FCurrentRecordBuffer = AllocateRecordBuffer();
  FEditRecordBuffer = AllocateRecordBuffer();
  First();
  FIsOpen = true;
}

void TDiskTableCursor::FreeBuffers() {
  if (FTableData) {
    FTableData->ClearModifiedBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
    FTableData->ClearModifiedBLOBFieldsInRecordBuffer(FEditRecordBuffer);
  }
  FreeRecordBuffer(FCurrentRecordBuffer);
  FreeRecordBuffer(FEditRecordBuffer);
}

void TDiskTableCursor::Close() {
  FreeBuffers();
  TOrvDiskTableData* tableData = FTableData;
  FTableData = nullptr;
  FIsOpen = false;
  try {
    tableData->CloseTable(*this);
  } catch (...) {
    tableData->FreeIfNoCursorsConnected();
    throw;
  }
  tableData->FreeIfNoCursorsConnected();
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

TOrvGetRecordResult TDiskTableCursor::Move(TOrvGetRecordMode mode) {
  FTableData->ClearBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
  return FTableData->GetRecordBuffer(*this, mode);
}

int64_t TDiskTableCursor::RecordCount() { return FTableData->GetRecordCount(*this); }

void TDiskTableCursor::NewRecord() {
  FTableData->ClearModifiedBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
  InternalInitRecord(FCurrentRecordBuffer, true);
}

int32_t TDiskTableCursor::FieldNo(const std::string& field) const {
  return FFieldDefs.GetDefNumberByName(field);
}

uint8_t* TDiskTableCursor::FieldData(const std::string& field) {
  const int32_t fieldNo = FieldNo(field);
  SetNullFlag(false, fieldNo, FCurrentRecordBuffer);
  uint8_t* data = FCurrentRecordBuffer + FFieldDefs.GetDef(fieldNo)->GetMemoryOffset();
  std::memset(data, 0, FFieldDefs.GetDef(fieldNo)->GetMemoryDataSize());
  return data;
}

void TDiskTableCursor::SetInt(const std::string& field, int32_t value) {
  std::memcpy(FieldData(field), &value, sizeof value);
}

void TDiskTableCursor::SetText(const std::string& field, const std::string& value) {
  std::memcpy(FieldData(field), value.data(), value.size());
}

void TDiskTableCursor::SetBlob(const std::string& field, const std::vector<uint8_t>& value) {
  const int32_t fieldNo = FieldNo(field);
  std::unique_ptr<TOrvStream> stream =
      FTableData->InternalCreateBlobStream(*this, true, fieldNo, bomWrite);
  if (!value.empty()) stream->WriteBuffer(value.data(), static_cast<int32_t>(value.size()));
  stream->SetModified(true);  // as the data set's BLOB stream does when written
  FTableData->WriteBLOBFieldToRecordBuffer(*this, fieldNo, *stream);
}

void TDiskTableCursor::SetNull(const std::string& field) {
  SetNullFlag(true, FieldNo(field), FCurrentRecordBuffer);
}

bool TDiskTableCursor::IsNull(const std::string& field) const {
  return GetNullFlag(FieldNo(field), FCurrentRecordBuffer);
}

int32_t TDiskTableCursor::GetInt(const std::string& field) const {
  int32_t value = 0;
  std::memcpy(&value, FCurrentRecordBuffer + FFieldDefs.GetDef(FieldNo(field))->GetMemoryOffset(),
              sizeof value);
  return value;
}

std::string TDiskTableCursor::GetText(const std::string& field) const {
  if (IsNull(field)) return {};
  const TOrvFieldDef& def = *FFieldDefs.GetDef(FieldNo(field));
  const char* data =
      reinterpret_cast<const char*>(FCurrentRecordBuffer + def.GetMemoryOffset());
  return std::string(data, strnlen(data, def.GetMemoryDataSize()));
}

std::vector<uint8_t> TDiskTableCursor::GetBlob(const std::string& field) {
  if (IsNull(field)) return {};
  const int32_t fieldNo = FieldNo(field);
  std::vector<uint8_t> value;
  {
    std::unique_ptr<TOrvStream> stream =
        FTableData->InternalCreateBlobStream(*this, false, fieldNo, bomRead);
    value.resize(static_cast<size_t>(stream->GetSize()));
    if (!value.empty()) stream->ReadBuffer(value.data(), static_cast<int32_t>(value.size()));
  }
  FTableData->ClearBLOBFieldInRecordBuffer(FCurrentRecordBuffer, fieldNo);
  return value;
}

template <class Write>
bool TDiskTableCursor::Locked(Write write) {
  const int32_t sessionID = GetSessionID();
  const bool multiUser = FSession->GetMultiUser();
  const bool inTransaction = FSession->GetInTransaction();
  const TOrvLockType lockType = inTransaction ? ltXIRW : ltRW;
  if (multiUser) {
    int32_t tries = 0;
    while (!FTableData->LockTable(sessionID, lockType, 1, 0, true)) {
      if (++tries >= kWriteLockTries) throw EOrvException(20214, "Table is locked");
      Clock().Sleep(kWriteLockSleepMS);
    }
  }
  bool result = false;
  try {
    result = write();
  } catch (...) {
    if (multiUser && !inTransaction) FTableData->UnlockTable(sessionID, lockType, false);
    throw;
  }
  if (multiUser && !inTransaction) FTableData->UnlockTable(sessionID, lockType, false);
  return result;
}

bool TDiskTableCursor::Insert() {
  return Locked([this] {
    FTableData->LoadMostUpdated(GetSessionID());
    FTableData->GetFieldManager()->ApplyAutoincsToRecordBuffer(*FSession, FCurrentRecordBuffer);
    return FTableData->InsertRecord(*this);
  });
}

void TDiskTableCursor::Edit() {
  std::memcpy(FEditRecordBuffer, FCurrentRecordBuffer, FRecordBufferSize);
}

bool TDiskTableCursor::Update() {
  return Locked([this] { return FTableData->UpdateRecord(*this); });
}

bool TDiskTableCursor::Delete() {
  return Locked([this] { return FTableData->DeleteRecord(*this); });
}

}  // namespace orv::testing
