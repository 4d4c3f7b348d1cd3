/*
 * Wraps a TOrvLocalCursor so that a test can work on a table record by record. Open gives the
 * cursor two record buffers owned by this class, and the field setters and getters then pass
 * values through a TOrvVariant, looking up each field's number by name. First and Next move
 * through the table, and Find and the column readers are loops over those two. The verbs that
 * change records return the cursor's error code, except Cancel. Open has to come before any record
 * work, and Edit before Post.
 */
#include "testing/MemoryTableCursor.h"

#include <cstring>
#include <stdexcept>

#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv::testing {

TMemoryTableCursor::TMemoryTableCursor(TOrvLocalSession& session, const std::string& tableName) {
  FCursor.SetSession(&session);
  FCursor.SetTableName(tableName);
}

TMemoryTableCursor::~TMemoryTableCursor() {
  // Destructors are noexcept, so an exception leaving Close here would end the test process.
  try {
    Close();
  } catch (...) {
  }
}

void TMemoryTableCursor::Open() {
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  FCursor.OpenTableByFieldDefs(fields, indexes, constraints);
  FCursor.InternalInitFieldDefs();
  FCurrent = FCursor.AllocateRecordBuffer();
  FEdit = FCursor.AllocateRecordBuffer();
  FCursor.SetCurrentRecordBuffer(FCurrent);
  FCursor.SetEditRecordBuffer(FEdit);
  FCursor.InternalFirst();
}

void TMemoryTableCursor::Close() {
  // The cursor lets go of both buffers before they are freed, so it is not left pointing at
  // released memory. The null checks cover a cursor whose Open never ran or threw before
  // allocating.
  FCursor.SetCurrentRecordBuffer(nullptr);
  FCursor.SetEditRecordBuffer(nullptr);
  if (FCurrent) FCursor.FreeRecordBuffer(FCurrent);
  if (FEdit) FCursor.FreeRecordBuffer(FEdit);
  FCursor.CloseTable();
}

int32_t TMemoryTableCursor::FieldNo(const std::string& field) const {
  TOrvLocalCursor& cursor = const_cast<TOrvLocalCursor&>(FCursor);
  const int32_t fieldNo = cursor.GetVisibleFieldDefs().GetDefNumberByName(field);
  // A misspelt field name stops the test here instead of passing a negative number on to the
  // cursor.
  if (fieldNo < 0) throw std::invalid_argument("no field " + field);
  return fieldNo;
}

void TMemoryTableCursor::NewRecord() {
  // Clears what the previous record left in the buffer, since the defaults are applied on top of
  // it.
  std::memset(FCurrent, 0, FCursor.GetRecordBufferSize());
  FCursor.InternalInitRecord(FCurrent, true);
}

void TMemoryTableCursor::SetInt(const std::string& field, int32_t value) {
  TOrvVariant v(bftSignedInt32);
  v.SetAsInteger(value);
  FCursor.SetFieldValue(v, FieldNo(field), false);
}

void TMemoryTableCursor::SetText(const std::string& field, const std::string& value) {
  TOrvVariant v(bftVarchar);
  v.SetAsAnsiString(AnsiString(value));
  FCursor.SetFieldValue(v, FieldNo(field), false);
}

void TMemoryTableCursor::SetNull(const std::string& field) {
  // The variant gets a type but no value, which is what makes it NULL; the integer type is used
  // whatever the field's own type is.
  TOrvVariant v(bftSignedInt32);
  FCursor.SetFieldValue(v, FieldNo(field), false);
}

std::optional<int32_t> TMemoryTableCursor::GetInt(const std::string& field) {
  TOrvVariant v;
  FCursor.GetFieldValue(v, FieldNo(field), false);
  if (v.IsNull()) return std::nullopt;
  return v.GetAsInteger();
}

std::optional<std::string> TMemoryTableCursor::GetText(const std::string& field) {
  TOrvVariant v;
  FCursor.GetFieldValue(v, FieldNo(field), false);
  if (v.IsNull()) return std::nullopt;
  // Building the string from c_str() ends it at the first zero byte.
  return std::string(v.GetAsAnsiString().c_str());
}

void TMemoryTableCursor::WriteBlob(int32_t fieldNo, const std::string& data, bool toInsert) {
  TOrvStream* stream = FCursor.InternalCreateBlobStream(toInsert, !toInsert, fieldNo, bomWrite,
                                                        false);
  if (!stream) throw std::runtime_error("no stream to write");
  // Emptying the stream first drops the old value; otherwise 3 bytes written over 10 would leave
  // the last 7 in place.
  stream->SetSize(int64_t{0});
  if (!data.empty()) stream->Write(data.data(), static_cast<int32_t>(data.size()));
  // Set by hand so that an empty value, for which Write is not called, is marked as well.
  stream->SetModified(true);
  FCursor.InternalCloseBLOB(fieldNo);
}

std::string TMemoryTableCursor::ReadBlob(int32_t fieldNo) {
  TOrvStream* stream = FCursor.InternalCreateBlobStream(false, false, fieldNo, bomRead, true);
  if (!stream) return "<none>";
  std::string data(static_cast<size_t>(stream->GetSize()), '\0');
  stream->Seek(int64_t{0}, TSeekOrigin::soBeginning);
  if (!data.empty()) stream->Read(data.data(), static_cast<int32_t>(data.size()));
  FCursor.InternalCloseBLOB(fieldNo);
  return data;
}

int32_t TMemoryTableCursor::Insert() {
  FCursor.InternalPost(true);
  return FCursor.GetErrorCode();
}

int32_t TMemoryTableCursor::Edit() {
  // Copied before the edit starts. Post hands FEdit back to the cursor as the old record, so
  // without this step it would hand over whatever an earlier edit left there.
  std::memcpy(FEdit, FCurrent, FCursor.GetRecordBufferSize());
  FCursor.InternalEdit();
  return FCursor.GetErrorCode();
}

int32_t TMemoryTableCursor::Post() {
  // As a data set, which gives the record as it was read before each post of an edit.
  FCursor.SetEditRecordBuffer(FEdit);
  FCursor.InternalPost(false);
  return FCursor.GetErrorCode();
}

int32_t TMemoryTableCursor::Delete() {
  FCursor.InternalDelete();
  return FCursor.GetErrorCode();
}

void TMemoryTableCursor::Cancel(bool toInsert) { FCursor.InternalCancel(toInsert); }

void TMemoryTableCursor::First(const std::string& indexName) {
  FCursor.SetIndexName(indexName);
  FCursor.InternalFirst();
}

bool TMemoryTableCursor::Next() {
  // Any result other than grrOK counts as the end of the walk.
  if (FCursor.GetRecordBuffer(grmNext) != grrOK) return false;
  // A data set keeps the record's id in its buffer behind the fields.
  FCursor.CurrentRecordID.Store(FCurrent + FCursor.GetBookmarkOffset());
  return true;
}

bool TMemoryTableCursor::Find(const std::string& field, int32_t value) {
  // Restarts under the index already set, so the first match in that order wins. A NULL field
  // gives nullopt, which equals no integer and is passed over.
  First(FCursor.GetIndexName());
  while (Next()) {
    if (GetInt(field) == value) return true;
  }
  return false;
}

// NULL is returned as -1, so 3, NULL, 5 reads as 3, -1, 5 and a stored -1 looks the same.
std::vector<int32_t> TMemoryTableCursor::Column(const std::string& field,
                                                const std::string& indexName) {
  std::vector<int32_t> values;
  First(indexName);
  while (Next()) values.push_back(GetInt(field).value_or(-1));
  return values;
}

std::vector<std::string> TMemoryTableCursor::TextColumn(const std::string& field,
                                                        const std::string& indexName) {
  std::vector<std::string> values;
  First(indexName);
  while (Next()) values.push_back(GetText(field).value_or("<null>"));
  return values;
}

}  // namespace orv::testing
