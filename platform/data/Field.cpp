/*
 * Implements the field's value path: the typed setters of each kind end in SetData, which hands
 * native bytes to the dataset, and reads come back through GetData, so no value is kept here. The
 * exception is validation, when GetData answers from the buffer handed to Validate instead of the
 * dataset. Conversions a kind does not override end in AccessError. Changes to a field's name,
 * kind, size or dataset first ask the dataset whether it is closed.
 */
#include "platform/data/Field.h"

#include <cstring>
#include <utility>

#include "platform/data/DataSet.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"

namespace orv {

TField::TField(TComponent* owner, TFieldType dataType, int size)
    : TComponent(owner), FDataType(dataType), FSize(size) {}

// Leaving the list here keeps the dataset from holding a pointer to a destroyed field.
TField::~TField() {
  if (FDataSet) FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  // Both datasets are checked before either list changes, so a refusal leaves the field in the
  // list it was in.
  if (FDataSet) FDataSet->CheckInactive();
  if (dataSet) dataSet->CheckInactive();
  if (FDataSet) FDataSet->RemoveField(this);
  if (dataSet) dataSet->AddField(this);
}

void TField::SetFieldName(const std::string& name) {
  // Definitions are matched to fields by name, so a rename under an open dataset would contradict
  // the binding already made.
  if (FDataSet) FDataSet->CheckInactive();
  FFieldName = name;
}

void TField::SetFieldKind(TFieldKind kind) {
  if (FDataSet) FDataSet->CheckInactive();
  FFieldKind = kind;
}

void TField::SetSize(int size) {
  if (FDataSet) FDataSet->CheckInactive();
  FSize = size;
}

void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (dataSet == FLookupDataSet) return;
  // The free notification moves with the pointer: the old dataset is released first, and the new
  // one is asked to announce its destruction, which Notification below turns into a null pointer.
  if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
  FLookupDataSet = dataSet;
  if (dataSet) FreeNotification(dataSet);
}

void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FLookupDataSet) FLookupDataSet = nullptr;
}

bool TField::IsNull() const { return !GetData(nullptr); }

bool TField::GetData(void* buffer) const {
  // Comes before the dataset check, so an OnValidate handler using the ordinary accessors sees the
  // pending value. A null pending buffer reads as NULL.
  if (FValidating) {
    if (!FValidateBuffer) return false;
    if (buffer) std::memcpy(buffer, FValidateBuffer, static_cast<size_t>(DataSize()));
    return true;
  }
  if (!FDataSet) DatabaseErrorFmt(DataTexts::SDataSetMissing, {DisplayName()});
  return FDataSet->GetFieldData(this, buffer);
}

void TField::SetData(const void* buffer) {
  if (!FDataSet) DatabaseErrorFmt(DataTexts::SDataSetMissing, {DisplayName()});
  // Read-only stops a write only outside the five states listed; in those the value goes on to the
  // dataset as for a writable field.
  if (FReadOnly) {
    switch (FDataSet->State()) {
      case dsSetKey:
      case dsCalcFields:
      case dsFilter:
      case dsNewValue:
      case dsInternalCalc:
        break;
      default:
        DatabaseErrorFmt(DataTexts::SFieldReadOnly, {DisplayName()});
    }
  }
  FDataSet->SetFieldData(this, buffer);
}

void TField::Validate(const void* buffer) {
  if (!FOnValidate) return;
  // The destructor resets both members even when the handler raises to refuse the value. Otherwise
  // the field would go on reading a buffer that belongs to the caller and may be gone.
  struct Restore {
    TField& field;
    ~Restore() {
      field.FValidating = false;
      field.FValidateBuffer = nullptr;
    }
  } restore{*this};
  FValidating = true;
  FValidateBuffer = buffer;
  FOnValidate(*this);
}

void TField::Assign(const TField& source) {
  // NULL is tested first because the value otherwise travels as a variant, which lets kinds
  // differ: a float 7.25 can be assigned to a text field.
  if (source.IsNull())
    Clear();
  else
    SetVarValue(source.GetAsVariant());
}

std::string TField::FieldText(bool displayText) const {
  return IsNull() ? std::string() : GetText(displayText);
}

void TField::SetFieldText(const std::string& text) {
  // The handler is asked before the empty test. Without one, a kind whose KeepsEmptyText is true
  // receives "" through SetNonEmptyText too.
  if (FOnSetText)
    FOnSetText(*this, text);
  else if (text.empty() && !KeepsEmptyText())
    Clear();
  else
    SetNonEmptyText(text);
}

std::string TField::GetText(bool) const { return GetAsString(); }
void TField::SetNonEmptyText(const std::string& text) { SetAsStringValue(text); }

// These defaults need no return statement because AccessError is declared noreturn.
TVariant TField::GetAsVariant() const { AccessError("Variant"); }
void TField::SetVarValue(const TVariant&) { AccessError("Variant"); }
std::string TField::GetAsString() const { AccessError("String"); }
void TField::SetAsStringValue(const std::string&) { AccessError("String"); }
// The wide and ANSI forms convert from and to UTF-8, so a kind that overrides only the String pair
// gets all three; one that does not raises the String error here.
std::u16string TField::GetAsWideString() const { return Utf8ToWide(GetAsString()); }
void TField::SetAsWideStringValue(const std::u16string& value) {
  SetAsStringValue(WideToUtf8(value));
}
AnsiString TField::GetAsAnsiString() const { return Utf8ToAnsi(GetAsString()); }
void TField::SetAsAnsiStringValue(const AnsiString& value) { SetAsStringValue(AnsiToUtf8(value)); }
int32_t TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(int32_t) { AccessError("Integer"); }
int64_t TField::GetAsLargeInt() const { AccessError("LargeInt"); }
void TField::SetAsLargeIntValue(int64_t) { AccessError("LargeInt"); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
Currency TField::GetAsCurrency() const { AccessError("Currency"); }
void TField::SetAsCurrencyValue(Currency) { AccessError("Currency"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }

// Null and Empty both count as no value. True tells the caller that the field is already cleared
// and nothing is left to convert.
bool TField::ClearedBy(const TVariant& value) {
  if (!value.IsNull() && !value.IsEmpty()) return false;
  Clear();
  return true;
}

void TField::AccessError(const char* typeName) const {
  DatabaseErrorFmt(DataTexts::SFieldAccessError, {DisplayName(), typeName});
}

void TField::RangeError(const std::string& value, const std::string& min,
                        const std::string& max) const {
  DatabaseErrorFmt(DataTexts::SFieldRangeError, {value, DisplayName(), min, max});
}

void TField::InvalidValue(const std::string& text) const {
  DatabaseErrorFmt(DataTexts::SInvalidFieldValue, {text, DisplayName()});
}

}  // namespace orv
