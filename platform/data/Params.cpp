/*
 * Keeps parameter values as variants beside a declared field type, and keeps a list of parameters
 * in step with an SQL text. The typed setters go through Set, which replaces type and value
 * together and marks the parameter bound; the typed getters test for NULL first and then convert
 * whatever variant is held, so a value may be read as another type than it was written. The list
 * owns its parameters through unique pointers, so a TParam keeps its address while the list grows.
 * ParseSQL at most appends to the list, whereas Rebuild makes it match the given names exactly,
 * reusing the objects already there.
 */
#include "platform/data/Params.h"

#include <algorithm>

#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/ParamScanner.h"
#include "platform/data/SameName.h"
#include "platform/data/VariantConvert.h"

namespace orv {

namespace {

// The field type a value of a variant type declares.
TFieldType FieldTypeOfVariant(TVarType varType) {
  switch (varType) {
    case varSmallint: return ftSmallint;
    case varShortInt: return ftShortint;
    case varByte: return ftByte;
    case varWord: return ftWord;
    case varInteger: return ftInteger;
    case varLongWord: return ftLongWord;
    case varInt64: return ftLargeint;
    case varSingle: return ftSingle;
    case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    // A variant date does not tell a date from a time, so it declares ftDateTime; ftDate or ftTime
    // has to be declared otherwise, as SetAsDate and SetAsTime do.
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    // UTF-16 text declares ftWideString here, although SetAsString stores the same kind of variant
    // under ftString.
    case varOleStr:
    case varUString: return ftWideString;
    case varString: return ftString;
    // Null and Empty end here, which leaves the type open for a later value to decide.
    default: return ftUnknown;
  }
}

}  // namespace

// ---- TParam ----

void TParam::SetValue(const TVariant& value) {
  // Only an undeclared type gives way: the text "12" set on an ftInteger parameter stays text and
  // is converted when it is read.
  if (FDataType == ftUnknown) FDataType = FieldTypeOfVariant(value.VarType());
  FValue = value.IsEmpty() ? TVariant::Null() : value;
  FBound = true;
}

void TParam::Set(TFieldType dataType, TVariant value) {
  FDataType = dataType;
  FValue = std::move(value);
  FBound = true;
}

void TParam::Assign(const TParam& source) {
  FName = source.FName;
  FDataType = source.FDataType;
  FValue = source.FValue;
  FBound = source.FBound;
}

int32_t TParam::AsInteger() const {
  if (IsNull()) return 0;
  // Converting to 64 bits first lets the range be checked before narrowing: 1099511627776 raises
  // the cast error instead of losing its high bits.
  int64_t value = VarToInt64(FValue);
  if (value < INT32_MIN || value > INT32_MAX)
    throw EVariantTypeCastError(Format(DataTexts::SVarTypeCastError,
                                       {VarTypeName(FValue.VarType()), VarTypeName(varInteger)}));
  return static_cast<int32_t>(value);
}

int64_t TParam::AsLargeInt() const { return IsNull() ? 0 : VarToInt64(FValue); }
double TParam::AsFloat() const { return IsNull() ? 0 : VarToDouble(FValue); }
Currency TParam::AsCurrency() const { return IsNull() ? Currency() : VarToCurrency(FValue); }
bool TParam::AsBoolean() const { return !IsNull() && VarToBoolean(FValue); }
std::string TParam::AsString() const { return IsNull() ? std::string() : VarToUtf8(FValue); }
std::u16string TParam::AsWideString() const {
  return IsNull() ? std::u16string() : VarToWide(FValue);
}
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : VarToDateTime(FValue); }
AnsiString TParam::AsMemo() const { return IsNull() ? AnsiString() : VarToAnsi(FValue); }

void TParam::SetAsInteger(int32_t value) { Set(ftInteger, TVariant::FromInteger(value)); }
void TParam::SetAsLargeInt(int64_t value) { Set(ftLargeint, TVariant::FromInt64(value)); }
void TParam::SetAsFloat(double value) { Set(ftFloat, TVariant::FromDouble(value)); }
void TParam::SetAsCurrency(Currency value) { Set(ftCurrency, TVariant::FromCurrency(value)); }
void TParam::SetAsBoolean(bool value) { Set(ftBoolean, TVariant::FromBoolean(value)); }
void TParam::SetAsString(const std::string& value) {
  Set(ftString, TVariant::FromUString(Utf8ToWide(value)));
}
void TParam::SetAsWideString(const std::u16string& value) {
  Set(ftWideString, TVariant::FromUString(value));
}
// The value is handed on as it is, so a date set with a fraction, such as 46000.25, is not cut to
// the day here.
void TParam::SetAsDate(TDateTime value) { Set(ftDate, TVariant::FromDate(value)); }
void TParam::SetAsTime(TDateTime value) { Set(ftTime, TVariant::FromDate(value)); }
void TParam::SetAsDateTime(TDateTime value) { Set(ftDateTime, TVariant::FromDate(value)); }
void TParam::SetAsMemo(const AnsiString& value) { Set(ftMemo, TVariant::FromString(value)); }
void TParam::SetAsWideMemo(const std::u16string& value) {
  Set(ftWideMemo, TVariant::FromUString(value));
}
void TParam::SetAsBlob(const AnsiString& value) { Set(ftBlob, TVariant::FromString(value)); }

// ---- TParams ----

TParam* TParams::FindParam(const std::string& name) const {
  for (const auto& param : FItems)
    if (SameAsciiText(param->Name(), name)) return param.get();
  return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) const {
  TParam* param = FindParam(name);
  // This call has to raise, because the pointer is dereferenced right after it.
  if (!param) DatabaseErrorFmt(DataTexts::SParameterNotFound, {name}, FOwner);
  return *param;
}

TParam& TParams::CreateParam(TFieldType dataType, const std::string& name) {
  // A name already present is not refused; FindParam stops at the first match, so a second
  // parameter of that name is reached only by index.
  FItems.push_back(std::make_unique<TParam>(name, dataType));
  return *FItems.back();
}

void TParams::Assign(const TParams& source) {
  // Copying the list onto itself would replace each TParam by a new object and leave pointers held
  // by callers dangling.
  if (&source == this) return;
  // The copy is built aside, so the present list stays whole if an allocation throws. The owner is
  // not taken over.
  std::vector<std::unique_ptr<TParam>> items;
  for (const auto& param : source.FItems) {
    items.push_back(std::make_unique<TParam>());
    items.back()->Assign(*param);
  }
  FItems = std::move(items);
}

void TParams::AssignValues(const TParams& source) {
  for (const auto& param : FItems) {
    const TParam* from = source.FindParam(param->Name());
    if (!from || from == param.get()) continue;
    // Assign copies the name as well, so this list's own spelling is saved and put back: "a" stays
    // "a" when the source calls it "A".
    std::string name = param->Name();
    param->Assign(*from);
    param->SetName(name);
  }
}

std::vector<std::string> TParams::ParseSQL(const std::string& sql, bool doCreate) {
  std::vector<std::string> names;
  for (std::string& name : ScanParamNames(sql)) {
    bool seen = std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return SameAsciiText(n, name); });
    if (seen) continue;
    // The name is still needed here, so it may be moved into the result only afterwards.
    if (doCreate && !FindParam(name)) CreateParam(ftUnknown, name);
    names.push_back(std::move(name));
  }
  return names;
}

void TParams::Rebuild(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<TParam>> items;
  items.reserve(names.size());
  for (const std::string& name : names) {
    // A parameter already taken leaves a null pointer behind, which the test of p skips. With one
    // parameter "A", the names "a" and "A" give that same object first and a new ftUnknown
    // parameter second.
    auto kept = std::find_if(FItems.begin(), FItems.end(), [&](const std::unique_ptr<TParam>& p) {
      return p && SameAsciiText(p->Name(), name);
    });
    items.push_back(kept != FItems.end() ? std::move(*kept)
                                         : std::make_unique<TParam>(name, ftUnknown));
  }
  // Parameters that no name claimed are destroyed here, so pointers to them end with this line.
  FItems = std::move(items);
}

}  // namespace orv
