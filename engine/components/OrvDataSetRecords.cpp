// TOrvDataSet: field data in the framework's native forms, the record operations, and the checks
// that keep changes away from a dataset that cannot take them.
#include <cmath>
#include <cstring>

#include "engine/components/OrvDataSet.h"
#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvEngineError.h"
#include "engine/foundations/OrvDateConvert.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DateTimeFields.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Shared by the throws for a missing record buffer; the code passed beside it (10051, 10067 or
// 10071) tells which operation met it.
constexpr const char* NilPointer = "Nil pointer occured";
constexpr double DateDelta = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30
constexpr double MSecsPerDay = 86400000;

bool IsCalculated(const TField& field) {
  return field.FieldKind() == fkCalculated || field.FieldKind() == fkLookup;
}

// The engine's stored date-time pair as the native forms of the date-time field kinds. A DATE and
// a TIME keep one form in both (a day number with 0001-01-01 as 1, milliseconds of the day).
void DateTimeToNative(TFieldType type, const TOrvDateTime& stored, void* native) {
  const TDateTime value = PackedDateTimeToDateTime(stored);
  if (type == ftTimeStamp) {
    EncodeSQLTimeStamp(value, native);
    return;
  }
  // Milliseconds counted with 0001-01-01 as day 1. The value 0 becomes 693594 * 86400000 =
  // 59926521600000, and 0.5, noon of the same day, adds 43200000. NativeToDateTime undoes this, so
  // both must use the same DateDelta.
  const double msecs = (value + DateDelta) * MSecsPerDay;
  std::memcpy(native, &msecs, sizeof msecs);
}

TOrvDateTime NativeToDateTime(TFieldType type, const void* native) {
  TDateTime value = 0;
  if (type == ftTimeStamp) {
    // The throw comes before SetFieldData hands anything to the cursor, so an invalid stamp leaves
    // the record's field as it was.
    if (!DecodeSQLTimeStamp(native, value)) throw EConvertError("Invalid time stamp");
  } else {
    double msecs;
    std::memcpy(&msecs, native, sizeof msecs);
    value = msecs / MSecsPerDay - DateDelta;
  }
  return DateTimeToPackedDateTime(value);
}

bool IsPackedDateTime(TFieldType type) { return type == ftDateTime || type == ftTimeStamp; }

// A text field's native value holding no character.
bool IsEmptyText(const TField& field, const void* buffer) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  switch (field.DataType()) {
    case ftString: case ftFixedChar: return bytes[0] == 0;
    // Both bytes of the first UTF-16 unit count: U+0100 has a zero low byte and is still a
    // character.
    case ftWideString: return bytes[0] == 0 && bytes[1] == 0;
    default: return false;
  }
}

}  // namespace

// ---- Field data ----

bool TOrvDataSet::GetFieldData(const TField* field, void* buffer) const {
  // Which buffer is read depends on the dataset's state. An inactive dataset, or a state with no
  // record, answers false before the cursor is asked for.
  TRecordBuffer record = ActiveRecordBufferForState();
  if (!Active() || !record) return false;
  TOrvCursor& cursor = CheckedHandle(10050);
  if (IsCalculated(*field)) {
    // Calculated and lookup values are not the cursor's fields; they lie in the same record buffer
    // from the calculated-fields offset on.
    return GetCalcFieldData(field, record + cursor.GetCalculatedFieldsOffset(), buffer);
  }
  // Date-times need a detour through the engine's pair. With a null buffer there is nothing to
  // convert into, so the cursor's answer is returned directly. FieldNo counts from 1 and the
  // cursor from 0, hence the - 1.
  if (!buffer || !IsPackedDateTime(field->DataType()))
    return cursor.GetFieldData(field->FieldNo() - 1, buffer, record);
  TOrvDateTime stored{};
  if (!cursor.GetFieldData(field->FieldNo() - 1, &stored, record)) return false;
  DateTimeToNative(field->DataType(), stored, buffer);
  return true;
}

void TOrvDataSet::SetFieldData(TField* field, const void* buffer) {
  // Kept from the start, so that the checks and the closing event judge by the same state even if
  // validation runs other code in between.
  const TDataSetState state = State();
  switch (state) {
    case dsEdit: case dsInsert: case dsSetKey: case dsCalcFields: case dsFilter:
    case dsNewValue: case dsInternalCalc:
      break;
    default:
      throw EOrvException(10007, DataTexts::SNotEditing);
  }
  // While a search key is being filled, a field must belong to the current index. With
  // FIndexFieldCount at 0 there is no list to check against, and just a negative field number is
  // refused.
  if (state == dsSetKey &&
      (field->FieldNo() < 0 || (FIndexFieldCount > 0 && !GetIsIndexField(*field)))) {
    throw EOrvException(20019, "Field %s is not in the current index", {field->DisplayName()});
  }
  TRecordBuffer record = ActiveRecordBufferForState();
  TOrvCursor& cursor = CheckedHandle(10051);
  if (!record) throw EOrvException(10051, NilPointer);
  if (IsCalculated(*field)) {
    SetCalcFieldData(field, record + cursor.GetCalculatedFieldsOffset(), buffer);
  } else {
    // Validation comes before the first write, so an exception from it leaves the record
    // unchanged.
    field->Validate(buffer);
    if (buffer && IsPackedDateTime(field->DataType())) {
      const TOrvDateTime stored = NativeToDateTime(field->DataType(), buffer);
      cursor.SetFieldData(field->FieldNo() - 1, &stored, record);
    } else if (buffer && IsEmptyText(*field, buffer)) {
      // The cursor's field access takes an empty text for NULL; a text the user emptied stays
      // a value: the field's bytes are zero and its null flag clear.
      const int32_t tableFieldNo =
          cursor.GetVisibleFieldDefs().GetDef(field->FieldNo() - 1)->GetFieldNoReference();
      const TOrvFieldDef& def = *cursor.GetFieldDefs().GetDef(tableFieldNo);
      // The whole width is cleared, not just the first byte, so nothing of a longer earlier text
      // stays in the record.
      std::memset(record + def.GetMemoryOffset(), 0, static_cast<size_t>(def.GetMemoryDataSize()));
      // A field that was NULL would go on reading as NULL if the flag were left set.
      SetNullFlag(false, tableFieldNo, record);
    } else {
      cursor.SetFieldData(field->FieldNo() - 1, buffer, record);
    }
  }
  // Writes made while calculating, filtering or supplying a new value are not announced as changes
  // of the field; the other accepted states, dsSetKey among them, do announce them.
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

bool TOrvDataSet::GetIsIndexField(const TField& field) const {
  if (field.FieldNo() <= 0) return false;
  // Both limits matter: the map may hold more entries than are in use, or fewer than the count.
  // With the map {3, 1} and a count of 1, field 3 is an index field and field 1 is not.
  for (int32_t i = 0; i < FIndexFieldCount && i < static_cast<int32_t>(FIndexFieldMap.size()); ++i)
    if (FIndexFieldMap[i] == field.FieldNo()) return true;
  return false;
}

// ---- Record operations ----

void TOrvDataSet::SetActive(bool value) {
  // A pending edit or insert is cancelled first, while the cursor and the active buffer are still
  // there; the base class then does the closing.
  if (!value && (State() == dsEdit || State() == dsInsert)) InternalCancel();
  TDataSet::SetActive(value);
}

bool TOrvDataSet::GetCanModify() const {
  // A query's read-only result is a cursor marked read-only.
  if (FReadOnly || (FHandle && FHandle->GetReadOnly())) return false;
  // A dataset not yet bound to a database is not held back by this test.
  return !(FDatabase && FDatabase->GetReadOnly());
}

void TOrvDataSet::FreeEditBuffer() noexcept {
  if (!FEditRecordBuffer) return;
  try {
    // The buffer goes back to the cursor that allocated it, or straight to the memory manager once
    // there is no cursor.
    if (FHandle) {
      FHandle->FreeRecordBuffer(FEditRecordBuffer);
    } else {
      MemoryManager().FreeMem(FEditRecordBuffer);
    }
  } catch (...) {
    // Freeing a buffer reports nothing.
  }
  // Cleared even when freeing threw, so a second call finds null and returns at once.
  // InternalEdit, InternalPost and InternalCancel rely on being able to call this at any time.
  FEditRecordBuffer = nullptr;
}

void TOrvDataSet::InternalInsert() {
  // Without a cursor, or when read only, nothing happens here; InternalPost is where FReadOnly
  // raises an error.
  if (!FReadOnly && FHandle) FHandle->InternalInsert();
}

void TOrvDataSet::InternalEdit() {
  if (FReadOnly) return;
  TOrvCursor& cursor = CheckedHandle(10065);
  TRecordBuffer active = ActiveBuffer();
  if (!active) throw EOrvException(10067, NilPointer);
  // A copy left from an earlier edit is released first, since the next line overwrites the
  // pointer.
  FreeEditBuffer();
  FEditRecordBuffer = cursor.AllocateRecordBuffer();
  // The copy is taken before the edit begins, so it holds the record as it was before the user's
  // changes. InternalPost hands it to the cursor beside the changed one.
  std::memcpy(FEditRecordBuffer, active, static_cast<size_t>(cursor.GetRecordSize()));
  cursor.SetCurrentRecordBuffer(active);
  // Covers both a throw from the cursor and an error code raised by the check below; after Dismiss
  // the copy lives on until the post or the cancel.
  TScopeGuard freeEditBuffer([this] { FreeEditBuffer(); });
  cursor.InternalEdit();
  CheckEngineResult(cursor.GetErrorCode(), cursor.GetErrorMessage());
  freeEditBuffer.Dismiss();
}

void TOrvDataSet::InternalPost() {
  if (!Active()) throw EOrvException(10029, "Dataset is not opened");
  if (State() != dsEdit && State() != dsInsert)
    throw EOrvException(10030, "Dataset is not in insert or edit mode");
  if (FReadOnly) throw EOrvException(10032, "Dataset is in read only mode");
  TOrvCursor& cursor = CheckedHandle(10048);
  cursor.SetCurrentRecordBuffer(ActiveBuffer());
  const bool editing = State() == dsEdit;
  if (editing) cursor.SetEditRecordBuffer(FEditRecordBuffer);
  // The argument tells an insert from an edit: true for dsInsert.
  cursor.InternalPost(!editing);
  // Freed before the check, which may throw. After a failed post the copy is kept, so the edit can
  // be corrected and posted again against the same original.
  if (editing && cursor.GetErrorCode() == 0) FreeEditBuffer();
  CheckEngineResult(cursor.GetErrorCode(), cursor.GetErrorMessage());
}

void TOrvDataSet::InternalCancel() {
  TOrvCursor& cursor = CheckedHandle(10066);
  // After an insert there is usually no copy to free, and the call then does nothing.
  FreeEditBuffer();
  cursor.SetCurrentRecordBuffer(ActiveBuffer());
  cursor.InternalCancel(State() == dsInsert);
  CheckEngineResult(cursor.GetErrorCode(), cursor.GetErrorMessage());
}

void TOrvDataSet::InternalDelete() {
  if (!Active()) throw EOrvException(10068, "Dataset is not opened");
  if (FReadOnly) throw EOrvException(10069, "Dataset is in read only mode");
  TOrvCursor& cursor = CheckedHandle(10070);
  TRecordBuffer active = ActiveBuffer();
  if (!active) throw EOrvException(10071, NilPointer);
  // The cursor deletes the record of the buffer it was last given, so the active one is set right
  // before the call.
  cursor.SetCurrentRecordBuffer(active);
  cursor.InternalDelete();
  CheckEngineResult(cursor.GetErrorCode(), cursor.GetErrorMessage());
}

}  // namespace orv
