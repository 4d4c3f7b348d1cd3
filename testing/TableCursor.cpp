/*
 * Opening a table gives the cursor its field and index definitions and two record buffers; field
 * access then works on the current buffer by name, and the table data does the actual reading and
 * writing with the cursor as its argument. Changes to fields and BLOBs stay in the buffer until
 * Insert or Post. A table must be open before records are touched.
 */
#include "testing/TableCursor.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvTableData.h"
#include "testing/RecordFields.h"

namespace orv::testing {

TTableCursor::TTableCursor(TOrvBaseSession* session, const std::string& tableName) {
  SetSession(session);
  SetTableName(tableName);
}

TTableCursor::~TTableCursor() { Close(); }

void TTableCursor::InternalInitRecord(void* recordBuffer, bool) {
  // The clearing comes first because the null flags live in the same buffer and would be wiped by
  // it.
  std::memset(recordBuffer, 0, FRecordBufferSize);
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) SetNullFlag(true, i, recordBuffer);
}

TOrvTableData& TTableCursor::Create(TOrvDatabaseData& databaseData, TOrvFieldDefs& fieldDefs,
                                    TOrvIndexDefs& indexDefs,
                                    TOrvConstraintDefs& constraintDefs) {
  TOrvTableData& tableData = *databaseData.FindOrCreateTableData(*this);
  tableData.CreateTable(*this, fieldDefs, indexDefs, constraintDefs);
  Open(tableData);
  return tableData;
}

void TTableCursor::Open(TOrvTableData& tableData) {
  tableData.OpenTable(*this);
  // Set once OpenTable has returned, so if that call throws, Close finds nothing to close.
  FTableData = &tableData;
  FFieldDefs.Assign(tableData.GetFieldManager()->GetFieldDefs());
  FIndexDefs.Assign(tableData.GetIndexManager()->GetIndexDefs());
  tableData.InitCursorRecordSizes(*this);
  // The size must be known before the buffers are made: InternalInitRecord and Edit later fill
  // exactly this many bytes.
  SetRecordBufferSize(tableData.GetCheckedRecordBufferSize());
  FCurrentRecordBuffer = AllocateRecordBuffer();
  FEditRecordBuffer = AllocateRecordBuffer();
  FIsOpen = true;
  First();
}

void TTableCursor::Close() {
  if (!FTableData) return;
  // The cursor is closed whatever the table data answers: after a failed close its owner may
  // free the table data, which this cursor must not reach again.
  TOrvTableData* tableData = std::exchange(FTableData, nullptr);
  FIsOpen = false;
  try {
    // The buffers are freed after this call whether it returns or throws. As the table pointer is
    // already null, a second Close returns at once and cannot free them twice.
    tableData->CloseTable(*this);
  } catch (...) {
    FreeRecordBuffer(FCurrentRecordBuffer);
    FreeRecordBuffer(FEditRecordBuffer);
    throw;
  }
  FreeRecordBuffer(FCurrentRecordBuffer);
  FreeRecordBuffer(FEditRecordBuffer);
}

int32_t TTableCursor::FieldNo(const std::string& field) const {
  return FFieldDefs.GetDefNumberByName(field);
}

void TTableCursor::SetInt(const std::string& field, int32_t value) {
  SetIntField(FFieldDefs, FCurrentRecordBuffer, field, value);
}

void TTableCursor::SetText(const std::string& field, const std::string& value) {
  SetTextField(FFieldDefs, FCurrentRecordBuffer, field, value);
}

void TTableCursor::SetNull(const std::string& field) {
  // Changes the flag alone; the field's old bytes stay in the buffer.
  SetNullFlag(true, FieldNo(field), FCurrentRecordBuffer);
}

int32_t TTableCursor::GetInt(const std::string& field) const {
  return GetIntField(FFieldDefs, FCurrentRecordBuffer, field);
}

std::string TTableCursor::GetText(const std::string& field) const {
  // Reads up to the first zero byte, so a field of a fresh, zeroed record gives an empty string.
  return reinterpret_cast<const char*>(FCurrentRecordBuffer +
                                       FFieldDefs.GetFieldDefByName(field)->GetMemoryOffset());
}

bool TTableCursor::IsNull(const std::string& field) const {
  return GetNullFlag(FieldNo(field), FCurrentRecordBuffer);
}

bool TTableCursor::Insert() { return FTableData->InsertRecord(*this); }

// Call it before the setters: if AGE is 30 and is set to 31 first, the saved copy holds 31 and the
// old value is lost.
void TTableCursor::Edit() { std::memcpy(FEditRecordBuffer, FCurrentRecordBuffer, FRecordBufferSize); }

bool TTableCursor::Post() { return FTableData->UpdateRecord(*this); }

bool TTableCursor::Delete() { return FTableData->DeleteRecord(*this); }

// Field values are not put back from the edit buffer; read the record again to get them.
void TTableCursor::Cancel() { FTableData->ClearBLOBFieldsInRecordBuffer(FCurrentRecordBuffer); }

TOrvGetRecordResult TTableCursor::Move(TOrvGetRecordMode mode) {
  return FTableData->GetRecordBuffer(*this, mode);
}

void TTableCursor::First() {
  // No record is read here; the flags tell the next Move where to start.
  FirstPosition = true;
  LastPosition = false;
}

void TTableCursor::Last() {
  FirstPosition = false;
  LastPosition = true;
}

void TTableCursor::UseIndex(const std::string& indexName) {
  // The definitions taken at Open would lack an index added since, so they are refreshed before
  // the name is set.
  FIndexDefs.Assign(FTableData->GetIndexManager()->GetIndexDefs());
  SetIndexName(indexName);
}

std::vector<int32_t> TTableCursor::ReadInts(const std::string& field) {
  std::vector<int32_t> values;
  // Rewinding makes the result independent of where the cursor stood. The reads reuse the current
  // record buffer, so unsaved values in it are lost, and the cursor does not return to its earlier
  // place.
  First();
  while (Move(grmNext) == grrOK) values.push_back(GetInt(field));
  return values;
}

void TTableCursor::WriteBlob(const std::string& field, const std::string& bytes) {
  std::unique_ptr<TOrvStream> stream =
      FTableData->InternalCreateBlobStream(*this, false, FieldNo(field), bomWrite);
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Marked even when there were no bytes to write, so an empty value is also handed over as a
  // change. This has to precede the store into the record buffer below.
  stream->SetModified(true);
  FTableData->WriteBLOBFieldToRecordBuffer(*this, FieldNo(field), *stream);
}

std::string TTableCursor::ReadBlob(const std::string& field) {
  std::unique_ptr<TOrvStream> stream =
      FTableData->InternalCreateBlobStream(*this, false, FieldNo(field), bomRead);
  // Sized from the stream first, so the single read below fills the string exactly, zero bytes
  // included; an empty BLOB skips the read.
  std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

}  // namespace orv::testing
