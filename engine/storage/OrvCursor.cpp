/*
 * Implements the behaviour that cursors share and raises EAbstractError for the operations an
 * implementing class must override. Field access turns a visible field number into a table field
 * number, then uses the table definition's offset and null flag to reach the bytes in a record
 * buffer. ApplyProjection builds that visible-to-table mapping, so it decides what later field
 * reads and writes touch. Range and SQL filter changes store the caller's pointers and clear the
 * record bitmap, because its contents depend on the restrictions in force.
 */
#include "engine/storage/OrvCursor.h"

#include <cstring>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

// A limit in bytes, since it is applied with substr on a std::string.
constexpr int32_t MaxFieldNameLength = 255;
// Two flag bytes followed by six for the stored record id; SavePosition and RestorePosition must
// agree on this layout.
constexpr int32_t SavedPositionSize = 8;

// The bytes of a string field from its terminating zero (character) to the field's end.
void ClearAfterTerminator(uint8_t* data, int32_t size, bool wide) {
  // Single-byte text: with size 6 and the bytes 'a' 'b' 0 'x' 'y' 'z', memchr finds index 2 and
  // bytes 2 to 5 become zero. Without a terminator the text fills the whole field and nothing is
  // changed.
  if (!wide) {
    const auto* end = static_cast<uint8_t*>(std::memchr(data, 0, size));
    if (end) std::memset(data + (end - data), 0, size - (end - data));
    return;
  }
  // Steps by whole two-byte characters, so that zero bytes of two neighbours are not taken for a
  // terminator. In 41 00 00 01 00 00 the bytes at 1 and 2 are both zero but belong to different
  // characters; the match comes at offset 4.
  for (int32_t at = 0; at + 1 < size; at += 2) {
    if (data[at] == 0 && data[at + 1] == 0) {
      std::memset(data + at, 0, size - at);
      return;
    }
  }
}

}  // namespace

// Constructor and destructor are defined here rather than in the header, which only
// forward-declares TOrvIndexPosition: destroying the unique_ptr member needs the complete type.
TOrvCursor::TOrvCursor() = default;
TOrvCursor::~TOrvCursor() = default;

// Both lookups come before the change, so a refused rename leaves the definitions as they were.
// Only the table's definitions are renamed here; the entries in FVisibleFieldDefs are not touched.
void TOrvCursor::RenameField(const std::string& fieldName, const std::string& newFieldName) {
  TOrvFieldDef* field = FFieldDefs.GetFieldDefByName(fieldName);
  if (!field) throw EOrvException(30345, "Field '%s' not found", {fieldName});
  if (FFieldDefs.GetFieldDefByName(newFieldName)) {
    throw EOrvException(30346, "Cannot rename field '%s'. Field '%s' already exists",
                        {fieldName, newFieldName});
  }
  field->SetName(newFieldName.substr(0, MaxFieldNameLength));
}

// From here to CancelBatchUpdate the bodies only throw. The methods are not pure virtual, so a
// derived class that leaves one out still compiles and fails when that method is called.
void TOrvCursor::CreateTable(TOrvFieldDefs&, TOrvIndexDefs&, TOrvConstraintDefs&) {
  throw EAbstractError();
}
void TOrvCursor::DeleteTable() { throw EAbstractError(); }
void TOrvCursor::EmptyTable() { throw EAbstractError(); }
void TOrvCursor::RenameTable(const std::string&) { throw EAbstractError(); }
void TOrvCursor::InternalInitFieldDefs() { throw EAbstractError(); }
void TOrvCursor::OpenTableByFieldDefs(TOrvFieldDefs&, TOrvIndexDefs&, TOrvConstraintDefs&) {
  throw EAbstractError();
}
void TOrvCursor::OpenTable(TOrvTableData&) { throw EAbstractError(); }
void TOrvCursor::CloseTable() { throw EAbstractError(); }
void TOrvCursor::LockTableData() { throw EAbstractError(); }
void TOrvCursor::UnlockTableData() { throw EAbstractError(); }
bool TOrvCursor::LockTable(TOrvLockType, int32_t, int32_t, bool) { throw EAbstractError(); }
bool TOrvCursor::UnlockTable(TOrvLockType, bool) { throw EAbstractError(); }
void TOrvCursor::AddIndex(TOrvIndexDef&) { throw EAbstractError(); }
void TOrvCursor::DeleteIndex(const std::string&) { throw EAbstractError(); }
void TOrvCursor::DeleteAllIndexes() { throw EAbstractError(); }
std::string TOrvCursor::FindOrCreateIndex(const TNames&, const TNames&, const TNames&, bool&) {
  throw EAbstractError();
}
bool TOrvCursor::IndexExists(const TNames&, const TNames&, const TNames&) {
  throw EAbstractError();
}
void TOrvCursor::CopyFieldValue(int32_t, bool, int32_t, TOrvCursor&) { throw EAbstractError(); }
void TOrvCursor::InternalInitRecord(void*, bool) { throw EAbstractError(); }
int64_t TOrvCursor::GetRecordCount() { throw EAbstractError(); }
TOrvGetRecordResult TOrvCursor::GetRecordBuffer(TOrvGetRecordMode) { throw EAbstractError(); }
void TOrvCursor::SetRecNo(int64_t) { throw EAbstractError(); }
int64_t TOrvCursor::GetRecNo() { throw EAbstractError(); }
int32_t TOrvCursor::CompareRecordsOrder(const TOrvPageItemID&, const TOrvPageItemID&) {
  throw EAbstractError();
}
void TOrvCursor::InternalFirst() { throw EAbstractError(); }
void TOrvCursor::InternalLast() { throw EAbstractError(); }
void TOrvCursor::InternalInsert() { throw EAbstractError(); }
void TOrvCursor::InternalEdit() { throw EAbstractError(); }
void TOrvCursor::InternalCancel(bool) { throw EAbstractError(); }
void TOrvCursor::InternalPost(bool) { throw EAbstractError(); }
void TOrvCursor::InternalDelete() { throw EAbstractError(); }
bool TOrvCursor::IsRecordLocked() { throw EAbstractError(); }
TOrvStream* TOrvCursor::InternalCreateBlobStream(bool, bool, int32_t, TOrvBLOBOpenMode, bool) {
  throw EAbstractError();
}
void TOrvCursor::InternalCloseBLOB(int32_t) { throw EAbstractError(); }
void TOrvCursor::ClearBLOBStreams(bool) { throw EAbstractError(); }
int64_t TOrvCursor::LastAutoincValue(int32_t) { throw EAbstractError(); }
int64_t TOrvCursor::GetAutoincCounter(int32_t) { throw EAbstractError(); }
void TOrvCursor::ContinueAutoincCounter(int32_t, int64_t) { throw EAbstractError(); }
bool TOrvCursor::CheckConstraints(bool) { throw EAbstractError(); }
void TOrvCursor::ApplyDistinct(const TNames&, const TNames&, const TNames&) {
  throw EAbstractError();
}
void TOrvCursor::ActivateFilters(const std::string&, bool, bool) { throw EAbstractError(); }
void TOrvCursor::DeactivateFilters() { throw EAbstractError(); }
bool TOrvCursor::Locate(const std::string&, const std::vector<TVariant>&, bool, bool, bool) {
  throw EAbstractError();
}
bool TOrvCursor::IsAnyRecordMatchCondition(const std::string&, TOrvDataOperator,
                                           const TOrvVariant&) {
  throw EAbstractError();
}
bool TOrvCursor::FindKey(TOrvSearchCondition) { throw EAbstractError(); }
void TOrvCursor::BeginBatchUpdate() { throw EAbstractError(); }
void TOrvCursor::EndBatchUpdate() { throw EAbstractError(); }
void TOrvCursor::CancelBatchUpdate() { throw EAbstractError(); }

// The caller's pointer is set to nil before the block is released, so it does not keep the address
// of freed memory. A nil buffer is accepted and does nothing.
void TOrvCursor::FreeRecordBuffer(uint8_t*& buffer) {
  uint8_t* block = buffer;
  buffer = nullptr;
  if (block) MemoryManager().FreeMem(block);
}

// The result is an entry of FFieldDefs in both modes, because memory offsets are taken from the
// table's definitions. With table fields A, B, C and a projection of C, A, visible number 0 has
// reference 2 and gives C, while direct number 0 gives A.
const TOrvFieldDef& TOrvCursor::FieldOf(int32_t fieldNo, bool directAccess, int32_t directCode,
                                        int32_t visibleCode) const {
  const TOrvFieldDefs& defs = directAccess ? FFieldDefs : FVisibleFieldDefs;
  if (fieldNo < 0 || fieldNo >= defs.GetCount()) {
    throw EOrvException(directAccess ? directCode : visibleCode,
                        "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {fieldNo, defs.GetCount()});
  }
  if (directAccess) return *FFieldDefs.GetDef(fieldNo);
  return *FFieldDefs.GetDef(FVisibleFieldDefs.GetDef(fieldNo)->GetFieldNoReference());
}

// Takes visible numbers only. The record is laid out by table fields, so the mapped number is
// passed on together with FFieldDefs, not the visible definitions.
bool TOrvCursor::GetFieldData(int32_t fieldNo, void* buffer, const void* recordBuffer) const {
  if (fieldNo < 0 || fieldNo >= FVisibleFieldDefs.GetCount()) {
    throw EOrvException(10005, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {fieldNo, FVisibleFieldDefs.GetCount()});
  }
  return GetFieldDataFromBuffer(FVisibleFieldDefs.GetDef(fieldNo)->GetFieldNoReference(),
                                FFieldDefs, buffer, recordBuffer);
}

void TOrvCursor::SetFieldData(int32_t fieldNo, const void* buffer, void* recordBuffer) const {
  if (fieldNo < 0 || fieldNo >= FVisibleFieldDefs.GetCount()) {
    throw EOrvException(10006, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {fieldNo, FVisibleFieldDefs.GetCount()});
  }
  SetFieldDataToBuffer(FVisibleFieldDefs.GetDef(fieldNo)->GetFieldNoReference(), FFieldDefs,
                       buffer, recordBuffer);
}

// Walks the table's fields rather than the visible ones, so strings hidden by a projection are
// cleaned too.
void TOrvCursor::ClearStringFieldsGarbage(void* recordBuffer) const {
  auto* record = static_cast<uint8_t*>(recordBuffer);
  for (int32_t fieldNo = 0; fieldNo < FFieldDefs.GetCount(); ++fieldNo) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
    if (!IsStringBaseType(field.GetBaseFieldType())) continue;
    uint8_t* data = record + field.GetMemoryOffset();
    // A NULL field can still hold the bytes of its former value, since SetFieldValue only sets the
    // flag for NULL; the whole field is therefore wiped.
    if (GetNullFlag(fieldNo, record)) {
      std::memset(data, 0, field.GetMemoryDataSize());
    } else {
      ClearAfterTerminator(data, field.GetMemoryDataSize(),
                           IsWideStringBaseType(field.GetBaseFieldType()));
    }
  }
}

// Reads from FCurrentRecordBuffer, which must already be set and hold a record.
void TOrvCursor::GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) const {
  const TOrvFieldDef& field = FieldOf(fieldNo, directAccess, 20191, 10317);
  const int32_t tableFieldNo =
      directAccess ? fieldNo : FVisibleFieldDefs.GetDef(fieldNo)->GetFieldNoReference();
  // Null flags are indexed by table field number, so the visible number must be mapped before the
  // test.
  if (GetNullFlag(tableFieldNo, FCurrentRecordBuffer)) {
    value.Clear(field.GetBaseFieldType());
    return;
  }
  const uint8_t* data = FCurrentRecordBuffer + field.GetMemoryOffset();
  const TOrvBaseFieldType type = field.GetBaseFieldType();
  // Strings get their size from the data through FieldTextBlockSize; other types take the field's
  // full memory size.
  const int32_t size = IsStringBaseType(type)
                           ? FieldTextBlockSize(data, field.GetMemoryDataSize(),
                                                IsWideStringBaseType(type))
                           : field.GetMemoryDataSize();
  value.SetData(data, size, type, true);
}

void TOrvCursor::SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess,
                               void* recordBuffer) {
  const TOrvFieldDef& field = FieldOf(fieldNo, directAccess, 20192, 20193);
  const int32_t tableFieldNo =
      directAccess ? fieldNo : FVisibleFieldDefs.GetDef(fieldNo)->GetFieldNoReference();
  auto* record = static_cast<uint8_t*>(recordBuffer ? recordBuffer : FCurrentRecordBuffer);
  // Returns before the cast and the copy, so the field's old bytes stay in the record behind the
  // null flag.
  if (value.IsNull()) {
    SetNullFlag(true, tableFieldNo, record);
    return;
  }
  SetNullFlag(false, tableFieldNo, record);
  // The cast comes before the copy so that the bytes written have the type the field stores; the
  // field's memory size is passed along as the limit.
  value.Cast(field.GetBaseFieldType());
  value.CopyDataToAddress(record + field.GetMemoryOffset(), field.GetMemoryDataSize());
}

// FRecordBufferSize starts at 0, so the record layout must be set before the first allocation. The
// caller holds the block until it is given back through FreeRecordBuffer.
uint8_t* TOrvCursor::AllocateRecordBuffer() const {
  return static_cast<uint8_t*>(MemoryManager().AllocMem(FRecordBufferSize));
}

uint8_t* TOrvCursor::AllocateKeyRecordBuffer() const {
  return static_cast<uint8_t*>(MemoryManager().GetMem(FKeyBufferSize));
}

// The buffer must have at least FKeyBufferSize bytes. Zero-filling comes first because
// AllocateKeyRecordBuffer leaves the block's contents undefined; the record is then initialised
// with insertMode false, that is, without asking for defaults.
void TOrvCursor::InternalInitKeyBuffer(void* recordBuffer) {
  std::memset(recordBuffer, 0, FKeyBufferSize);
  InternalInitRecord(recordBuffer, false);
}

// Byte 0 holds FirstPosition, byte 1 LastPosition, and the record id starts at byte 2. The caller
// must release the block with FreePosition.
void* TOrvCursor::SavePosition() const {
  auto* pos = static_cast<uint8_t*>(MemoryManager().GetMem(SavedPositionSize));
  pos[0] = FirstPosition ? 1 : 0;
  pos[1] = LastPosition ? 1 : 0;
  CurrentRecordID.Store(pos + 2);
  return pos;
}

// Does not free the block, so one saved position can be restored repeatedly. The record buffer is
// not reloaded and may still hold the record reached by the search.
void TOrvCursor::RestorePosition(const void* pos) {
  const auto* saved = static_cast<const uint8_t*>(pos);
  FirstPosition = saved[0] != 0;
  LastPosition = saved[1] != 0;
  CurrentRecordID = TOrvPageItemID::Load(saved + 2);
}

void TOrvCursor::FreePosition(void* pos) const { MemoryManager().FreeMem(pos); }

// The bitmap belongs to the implementing class, so it is emptied but neither deleted nor detached.
void TOrvCursor::DisableRecordBitmap() {
  if (FRecordBitmap) FRecordBitmap->Clear();
}

void TOrvCursor::ApplyProjection(const std::vector<std::string>& fieldNamesList,
                                 const std::vector<std::string>& aliasList) {
  // This check and the next run before the visible fields are cleared, so either failure keeps the
  // previous projection.
  if (fieldNamesList.size() != aliasList.size()) {
    throw EOrvException(10321, "Error - different list lengths. L1 = %d, L2 = %d",
                        {static_cast<int32_t>(fieldNamesList.size()),
                         static_cast<int32_t>(aliasList.size())});
  }
  if (fieldNamesList.empty()) {
    throw EOrvException(10322, "No fields were specified while setting projection");
  }
  FVisibleFieldDefs.Clear();
  // One flag per table field, to notice a field that is listed twice.
  std::vector<bool> shown(static_cast<size_t>(FFieldDefs.GetCount()));
  bool fieldShownTwice = false;
  bool aliased = false;
  for (size_t i = 0; i < fieldNamesList.size(); ++i) {
    const int32_t tableFieldNo = FFieldDefs.GetDefNumberByName(fieldNamesList[i]);
    if (tableFieldNo < 0) throw EOrvException(10323, "Cannot find field %s", {fieldNamesList[i]});
    TOrvFieldDef* visible = FVisibleFieldDefs.AddCreated();
    visible->Assign(*FFieldDefs.GetDef(tableFieldNo));
    // This reference is what field access later follows; the position in the visible list alone
    // says nothing about the table field.
    visible->SetFieldNoReference(tableFieldNo);
    fieldShownTwice = fieldShownTwice || shown[static_cast<size_t>(tableFieldNo)];
    shown[static_cast<size_t>(tableFieldNo)] = true;
    // Without an alias the field keeps the name copied from the table definition.
    if (aliasList[i].empty()) continue;
    aliased = true;
    // The visible field itself already carries its table name, which an alias may repeat.
    std::string candidate = aliasList[i];
    // The field being named is the last in the list, so a match at that position is the field
    // itself and does not count as taken.
    const auto taken = [&](const std::string& name) {
      const int32_t at = FVisibleFieldDefs.GetDefNumberByName(name);
      return at >= 0 && at != FVisibleFieldDefs.GetCount() - 1;
    };
    // The number is added to the original alias, not to the last candidate: three fields all
    // aliased X become X, X_1 and X_2. The bound on tries guarantees that the loop ends.
    for (size_t tries = 1; taken(candidate) && tries <= fieldNamesList.size() + 1; ++tries) {
      candidate = aliasList[i] + "_" + std::to_string(tries);
    }
    visible->SetName(candidate);
  }
  // Names repeat only where an alias was given (a field shown under a name an alias took before
  // it) or a field is shown twice; the table's own names are unique.
  if (aliased || fieldShownTwice) FVisibleFieldDefs.CheckNamesUnique();
}

// The bounds are kept as pointers, not copied, so the caller must keep both buffers alive until
// the range is reset or replaced.
void TOrvCursor::ApplyRange(uint8_t* startBuffer, uint8_t* endBuffer, int32_t startKeyFieldCount,
                            int32_t endKeyFieldCount, bool startExclusive, bool endExclusive) {
  FRangeStartBuffer = startBuffer;
  FRangeEndBuffer = endBuffer;
  FRangeStartKeyFieldCount = startKeyFieldCount;
  FRangeEndKeyFieldCount = endKeyFieldCount;
  FRangeStartExclusive = startExclusive;
  FRangeEndExclusive = endExclusive;
  DisableRecordBitmap();
}

// Key counts and exclusive flags keep their old values. IsRangeApplied looks only at the two
// buffers, and the next ApplyRange overwrites the rest.
void TOrvCursor::ResetRange() {
  FRangeStartBuffer = nullptr;
  FRangeEndBuffer = nullptr;
  DisableRecordBitmap();
}

// The expression must outlive its use here. Nil removes the filter and skips the binding; passing
// the same expression again binds it anew and still clears the bitmap.
void TOrvCursor::SetSQLFilter(TOrvBaseExpression* filterExpr, void* parentQueryAO,
                              TOrvCursor* parentCursor) {
  FSQLFilterExpression = filterExpr;
  if (filterExpr) filterExpr->AssignCursor(this, parentQueryAO, parentCursor);
  // The records the filter accepted before may not be the ones it accepts now (its outer
  // columns read another row).
  DisableRecordBitmap();
}

// The id is looked up once, at this call, so the index definitions must be loaded first and later
// changes to them are not followed. An unknown name is still stored, but with id -1 IsIndexApplied
// answers false.
void TOrvCursor::SetIndexName(const std::string& value) {
  FIndexName = value;
  const TOrvIndexDef* def = FIndexDefs.GetIndexDefByName(value);
  FIndexID = def ? def->GetObjectID() : -1;
}

int32_t TOrvCursor::GetSessionID() const { return FSession ? FSession->GetSessionID() : -2; }

// Takes ownership; the position held before is destroyed, and passing nil just drops it.
void TOrvCursor::SetCurrentRecordPositionInIndex(std::unique_ptr<TOrvIndexPosition> value) {
  FCurrentRecordPositionInIndex = std::move(value);
}

}  // namespace orv
