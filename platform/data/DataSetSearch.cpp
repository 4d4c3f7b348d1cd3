// TDataSet's calculated fields, record filter and searches (Locate, Lookup, the default
// LocateRecord) and the field-list helpers they share.
#include <cstring>

#include "platform/data/DataSet.h"
#include "platform/data/DataTexts.h"
#include "platform/data/FieldList.h"
#include "platform/data/VariantConvert.h"
#include "platform/os/Collation.h"

namespace orv {

namespace {

// Restores a temporary state and the buffer it read, also when the work in between raises.
class TTempState {
public:
  // `slot` is the dataset's pointer to the buffer that the state reads.
  TTempState(TDataSet& dataSet, TRecordBuffer& slot, TRecordBuffer buffer, TDataSetState state)
      : FDataSet(dataSet), FSlot(slot), FOldBuffer(slot) {
    // The initialiser list has already saved the old pointer. Redirecting the slot first means the
    // state never takes effect with the wrong buffer.
    FSlot = buffer;
    FOldState = dataSet.SetTempState(state);
  }
  ~TTempState() {
    // The temporary state ends before its buffer is taken away.
    FDataSet.RestoreState(FOldState);
    FSlot = FOldBuffer;
  }
  TTempState(const TTempState&) = delete;
  TTempState& operator=(const TTempState&) = delete;

private:
  TDataSet& FDataSet;
  TRecordBuffer& FSlot;
  TRecordBuffer FOldBuffer;
  TDataSetState FOldState;
};

bool IsTextType(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
      return true;
    default:
      return false;
  }
}

// Whether the field's value matches one key (converted to the field's type).
bool KeyMatches(const TField& field, const TVariant& key, TLocateOptions options) {
  // A null or empty key finds only null fields, and a null field matches no other key.
  if (key.IsNull() || key.IsEmpty()) return field.IsNull();
  if (field.IsNull()) return false;
  if (IsTextType(field.DataType())) {
    std::u16string wanted = VarToWide(key);
    std::u16string text = field.AsWideString();
    bool ignoreCase = (options & loCaseInsensitive) != 0;
    if (options & loPartialKey) {
      // A text shorter than the key cannot begin with it: "Ros" fails against "Rossi", while
      // "Rossini" goes on to compare its first five characters.
      if (text.size() < wanted.size()) return false;
      return LocaleCompareN(text, wanted, wanted.size(), ignoreCase) == 0;
    }
    return LocaleCompare(text, wanted, ignoreCase) == 0;
  }
  // The search options have no effect from here on. Both sides are compared in a type chosen by
  // the field, by plain equality, so floats get no tolerance.
  switch (field.DataType()) {
    case ftFloat:
      return field.AsFloat() == VarToDouble(key);
    case ftCurrency:
      return field.AsCurrency() == VarToCurrency(key);
    case ftBoolean:
      return field.AsBoolean() == VarToBoolean(key);
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return field.AsDateTime() == VarToDateTime(key);
    case ftBytes:
    case ftVarBytes:
      return field.AsAnsiString() == VarToAnsi(key);
    default:
      return field.AsLargeInt() == VarToInt64(key);
  }
}

}  // namespace

// ---- Field lists ----

std::vector<TField*> TDataSet::GetFieldList(const std::string& fieldNames) const {
  std::vector<TField*> fields;
  for (const std::string& name : SplitFieldList(fieldNames)) fields.push_back(FieldByName(name));
  return fields;
}

TVariant TDataSet::FieldValues(const std::string& fieldNames) const {
  std::vector<TField*> fields = GetFieldList(fieldNames);
  if (fields.size() == 1) return fields[0]->Value();
  std::vector<TVariant> values;
  for (TField* field : fields) values.push_back(field->Value());
  return TVariant::FromArray(std::move(values));
}

void TDataSet::SetFieldValues(const std::string& fieldNames, const TVariant& value) {
  std::vector<TField*> fields = GetFieldList(fieldNames);
  if (fields.size() == 1 && !value.IsArray()) {
    fields[0]->SetValue(value);
    return;
  }
  // Checked before the first write, so a wrong count changes no field. A value that fails to
  // convert in the loop leaves the earlier fields already set.
  if (!value.IsArray() || value.Items().size() != fields.size())
    DatabaseError(DataTexts::SKeyFieldsMismatch, this);
  for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(value.Items()[i]);
}

// ---- Calculated fields ----

bool TDataSet::GetCalcFieldData(const TField* field, const uint8_t* area, void* buffer) const {
  // A slot is one flag byte, zero for null, followed by the value: with offset 10 and size 4 the
  // flag is at 10 and the value at 11 to 14.
  const uint8_t* slot = area + field->Offset();
  if (slot[0] == 0) return false;
  if (buffer) std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
  return true;
}

void TDataSet::SetCalcFieldData(const TField* field, uint8_t* area, const void* buffer) const {
  uint8_t* slot = area + field->Offset();
  slot[0] = buffer ? 1 : 0;
  if (buffer)
    std::memcpy(slot + 1, buffer, static_cast<size_t>(field->DataSize()));
  else
    std::memset(slot + 1, 0, static_cast<size_t>(field->DataSize()));
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (FCalcFieldsSize == 0 || !buffer) return;
  TTempState state(*this, FCalcBuffer, buffer, dsCalcFields);
  // Without this, a field that neither a lookup nor the handler sets could keep an old value from
  // a reused buffer.
  ClearCalcFields(buffer);
  for (TField* field : FFields.FList)
    if (field->FieldKind() == fkLookup) CalculateLookupField(field);
  // Runs after the lookup fields, so the handler can read their results.
  DoEvent(FOnCalcFields);
}

void TDataSet::CalculateLookupField(TField* field) {
  TDataSet* lookup = field->LookupDataSet();
  if (!lookup || !lookup->Active()) return;
  // The keys are read from the record being calculated, since GetCalcFields has switched the
  // state. When no row matches, Null is stored in the field.
  TVariant value = lookup->Lookup(field->LookupKeyFields(), FieldValues(field->KeyFields()),
                                  field->LookupResultField());
  field->SetValue(value);
}

// ---- Filters ----

bool TDataSet::InternalFilterRecord(TRecordBuffer buffer) {
  if (!FOnFilterRecord) return true;
  // Stays true if the handler raises before changing it, so the row is kept; the exception goes to
  // InternalHandleException and does not stop the scan.
  bool accept = true;
  TTempState state(*this, FFilterBuffer, buffer, dsFilter);
  try {
    FOnFilterRecord(*this, accept);
  } catch (...) {
    InternalHandleException();
  }
  return accept;
}

// ---- Search ----

TRecordBuffer TDataSet::TempBuffer() {
  // Allocated on first use and then shared by the searches, so a found record lasts only until the
  // next one.
  if (!FTempBuffer) FTempBuffer = AllocRecordBuffer();
  return FTempBuffer;
}

bool TDataSet::Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options) {
  DoBeforeScroll();
  if (!LocateRecord(keyFields, keyValues, options, true)) return false;
  // LocateRecord has moved only the cursor; the ring is brought to the found record here. A failed
  // search returns before this and leaves the ring alone.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
  return true;
}

TVariant TDataSet::Lookup(const std::string& keyFields, const TVariant& keyValues,
                          const std::string& resultFields) {
  // LocateRecord must leave the found record in FTempBuffer, because the result is read from
  // there. There are no scroll events and no Resync, so the active record stays.
  if (!LocateRecord(keyFields, keyValues, 0, false)) return TVariant::Null();
  GetCalcFields(FTempBuffer);
  // GetCalcFields restored the state when it returned, so it is set again to read the results; the
  // value is built before the destructor puts it back.
  TTempState state(*this, FCalcBuffer, FTempBuffer, dsCalcFields);
  return FieldValues(resultFields);
}

bool TDataSet::LocateRecord(const std::string& keyFields, const TVariant& keyValues,
                            TLocateOptions options, bool) {
  CheckBrowseMode();
  std::vector<TField*> fields = GetFieldList(keyFields);
  std::vector<TVariant> keys;
  if (keyValues.IsArray())
    keys = keyValues.Items();
  else
    keys.push_back(keyValues);
  if (fields.size() != keys.size() || fields.empty())
    DatabaseError(DataTexts::SKeyFieldsMismatch, this);
  TRecordBuffer buffer = TempBuffer();
  CursorPosChanged();
  InternalFirst();
  // Scans from the first record and stops at the first match, so among duplicates the earliest
  // wins. Any result but grOK ends the scan as not found.
  while (GetRecord(buffer, gmNext, true) == grOK)
    if (RecordMatches(buffer, fields, keys, options)) return true;
  return false;
}

bool TDataSet::RecordMatches(TRecordBuffer buffer, const std::vector<TField*>& fields,
                             const std::vector<TVariant>& keys, TLocateOptions options) {
  TTempState state(*this, FFilterBuffer, buffer, dsFilter);
  for (size_t i = 0; i < fields.size(); ++i)
    if (!KeyMatches(*fields[i], keys.at(i), options)) return false;
  return true;
}

// ---- BLOB fields ----

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode) {
  DatabaseErrorFmt(DataTexts::SFieldAccessError, {field->DisplayName(), "Stream"}, this);
}

}  // namespace orv
