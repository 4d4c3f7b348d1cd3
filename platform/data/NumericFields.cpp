/*
 * Converts between the native bytes of integral, float, currency and boolean fields and the
 * numbers, text and variants that callers use. Numeric and boolean getters give zero or false when
 * GetData fails, while text and variant getters test IsNull and give an empty string or Null. The
 * setters of each kind funnel into one that calls SetData, so the range check in
 * SetAsLargeIntValue covers every integral route. Empty text clears a field instead of storing
 * zero.
 */
#include "platform/data/NumericFields.h"

#include <cmath>
#include <cstring>

#include "platform/data/VariantConvert.h"
#include "platform/os/Format.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

// Dates count as real, so an integral field rounds their fraction like that of any double.
bool IsRealVariant(TVarType t) { return t == varSingle || t == varDouble || t == varDate; }

// The real parser of the settings in force.
bool TryFloat(std::string_view text, double& value) { return TryStrToFloat(text, value); }

}  // namespace

// ---- TIntegralField ----

TIntegralField::TIntegralField(TComponent* owner, TFieldType dataType, int dataSize,
                               int64_t minValue, int64_t maxValue, TVarType varType)
    : TField(owner, dataType, 0), FDataSize(dataSize), FMinValue(minValue), FMaxValue(maxValue),
      FVarType(varType) {}

int64_t TIntegralField::GetAsLargeInt() const {
  uint8_t buffer[8];
  if (!GetData(buffer)) return 0;
  switch (FDataSize) {
    case 2: {
      // Two-byte fields may be signed or unsigned, and the lower bound tells which: the bytes FF
      // FF read as -1 when FMinValue is negative, else as 65535.
      if (FMinValue < 0) {
        int16_t v;
        std::memcpy(&v, buffer, 2);
        return v;
      }
      uint16_t v;
      std::memcpy(&v, buffer, 2);
      return v;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, buffer, 4);
      return v;
    }
    default: {
      int64_t v;
      std::memcpy(&v, buffer, 8);
      return v;
    }
  }
}

void TIntegralField::SetAsLargeIntValue(int64_t value) {
  // Must come before the narrowing casts below, which would otherwise silently drop the high bits.
  if (value < FMinValue || value > FMaxValue)
    RangeError(IntToStr(value), IntToStr(FMinValue), IntToStr(FMaxValue));
  uint8_t buffer[8];
  switch (FDataSize) {
    case 2: {
      // The cast keeps the low 16 bits, so -1 is stored as FF FF and the signed branch of
      // GetAsLargeInt gets -1 back.
      uint16_t v = static_cast<uint16_t>(value);
      std::memcpy(buffer, &v, 2);
      break;
    }
    case 4: {
      int32_t v = static_cast<int32_t>(value);
      std::memcpy(buffer, &v, 4);
      break;
    }
    default:
      std::memcpy(buffer, &value, 8);
  }
  SetData(buffer);
}

int32_t TIntegralField::GetAsInteger() const {
  int64_t value = GetAsLargeInt();
  if (value < INT32_MIN || value > INT32_MAX)
    RangeError(IntToStr(value), IntToStr(INT32_MIN), IntToStr(INT32_MAX));
  return static_cast<int32_t>(value);
}

void TIntegralField::SetAsFloatValue(double value) {
  // NaN is refused first, so it is reported as an invalid value and not as one out of range.
  if (std::isnan(value)) InvalidValue(FloatToStr(value));
  int64_t rounded = 0;
  bool fits = true;
  // Round raises EInvalidOp when the result does not fit; catching it lets huge values end in the
  // same range error as others, with the field's own bounds and the unrounded number in the text.
  try {
    rounded = Round(value);
  } catch (const EInvalidOp&) {
    fits = false;
  }
  if (!fits || rounded < FMinValue || rounded > FMaxValue)
    RangeError(FloatToStr(value), IntToStr(FMinValue), IntToStr(FMaxValue));
  SetAsLargeIntValue(rounded);
}

Currency TIntegralField::GetAsCurrency() const {
  return Currency::FromDouble(static_cast<double>(GetAsLargeInt()));
}

void TIntegralField::SetAsCurrencyValue(Currency value) {
  // Whole units, the remainder rounded halves to even, without a binary step.
  int64_t units = value.Value / 10000;
  int64_t rest = value.Value % 10000;
  int64_t half = rest < 0 ? -rest : rest;
  // Value counts ten-thousandths. 2.5 is 25000: units 2, rest 5000, and 2 is even, so it stays 2;
  // 3.5 gives units 3, which is odd, and becomes 4. Division truncates toward zero, so -3.5 gives
  // -3 and -5000, and the step goes down to -4.
  if (half > 5000 || (half == 5000 && units % 2 != 0)) units += rest < 0 ? -1 : 1;
  SetAsLargeIntValue(units);
}

std::string TIntegralField::GetAsString() const {
  return IsNull() ? std::string() : IntToStr(GetAsLargeInt());
}

void TIntegralField::SetAsStringValue(const std::string& value) {
  if (value.empty()) return Clear();
  SetAsLargeIntValue(ParseOrRefuse<int64_t>(value, TryStrToInt64));
}

TVariant TIntegralField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  int64_t value = GetAsLargeInt();
  // The variant takes the field's own type, so a small field does not hand out a 64-bit value.
  switch (FVarType) {
    case varSmallint: return TVariant::FromSmallint(static_cast<int16_t>(value));
    case varWord: return TVariant::FromWord(static_cast<uint16_t>(value));
    case varInteger: return TVariant::FromInteger(static_cast<int32_t>(value));
    default: return TVariant::FromInt64(value);
  }
}

void TIntegralField::SetVarValue(const TVariant& value) {
  TVarType t = value.VarType();
  if (ClearedBy(value))
    return;
  // Reals and currency go through their own setters to be rounded by the rules there; the rest
  // convert straight to int64.
  if (IsRealVariant(t))
    SetAsFloatValue(value.AsDouble());
  else if (t == varCurrency)
    SetAsCurrencyValue(value.AsCurrency());
  else
    SetAsLargeIntValue(VarToInt64(value));
}

// ---- TFloatField ----

double TFloatField::GetAsFloat() const {
  double value;
  return GetData(&value) ? value : 0;
}

void TFloatField::SetAsFloatValue(double value) { SetData(&value); }

int64_t TFloatField::GetAsLargeInt() const {
  double value = GetAsFloat();
  try {
    return Round(value);
  } catch (const EInvalidOp&) {
    RangeError(FloatToStr(value), IntToStr(INT64_MIN), IntToStr(INT64_MAX));
  }
}

void TFloatField::SetAsLargeIntValue(int64_t value) {
  SetAsFloatValue(static_cast<double>(value));
}

int32_t TFloatField::GetAsInteger() const {
  double value = GetAsFloat();
  // A value too large even for int64 already raises in GetAsLargeInt, with the 64-bit bounds in
  // its message; the check below handles those that only exceed 32 bits.
  int64_t rounded = GetAsLargeInt();
  if (rounded < INT32_MIN || rounded > INT32_MAX)
    RangeError(FloatToStr(value), IntToStr(INT32_MIN), IntToStr(INT32_MAX));
  return static_cast<int32_t>(rounded);
}

Currency TFloatField::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }

std::string TFloatField::GetAsString() const {
  return IsNull() ? std::string() : FloatToStr(GetAsFloat());
}

void TFloatField::SetAsStringValue(const std::string& value) {
  if (value.empty()) return Clear();
  SetAsFloatValue(ParseOrRefuse<double>(value, TryFloat));
}

TVariant TFloatField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  return TVariant::FromDouble(GetAsFloat());
}

void TFloatField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsFloatValue(VarToDouble(value));
}

// ---- TCurrencyField ----

TVariant TCurrencyField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  return TVariant::FromCurrency(GetAsCurrency());
}

void TCurrencyField::SetAsStringValue(const std::string& value) {
  if (value.empty()) return Clear();
  // Text is parsed by the currency rules, yet the amount is stored as a double like in any float
  // field.
  SetAsFloatValue(ParseOrRefuse<double>(value, TryStrToCurr));
}

std::string TCurrencyField::GetText(bool displayText) const {
  // Going through Currency limits both forms to four decimals; only the display form uses the
  // money format.
  double amount = GetAsCurrency().ToDouble();
  return displayText ? Format("%m", {amount}) : CurrToStr(amount);
}

// ---- TBooleanField ----

bool TBooleanField::GetAsBoolean() const {
  int16_t value;
  return GetData(&value) && value != 0;
}

void TBooleanField::SetAsBooleanValue(bool value) {
  // True is written as -1, all 16 bits set, but GetAsBoolean accepts any non-zero value.
  int16_t native = value ? -1 : 0;
  SetData(&native);
}

std::string TBooleanField::GetAsString() const {
  if (IsNull()) return std::string();
  return GetAsBoolean() ? "True" : "False";
}

void TBooleanField::SetAsStringValue(const std::string& value) {
  if (value.empty()) return Clear();
  // Accepts any beginning of the word, ignoring case: "t", "TR" and "true" all set true, while
  // "truex" is longer than the word and fails. Setting bit 0x20 folds ASCII letters to lower case.
  // Empty text would fit "True", which is why it is handled before.
  auto leads = [&value](std::string_view word) {
    if (value.size() > word.size()) return false;
    for (size_t i = 0; i < value.size(); ++i)
      if ((value[i] | 0x20) != (word[i] | 0x20)) return false;
    return true;
  };
  if (leads("True"))
    SetAsBooleanValue(true);
  else if (leads("False"))
    SetAsBooleanValue(false);
  else
    InvalidValue(value);
}

TVariant TBooleanField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  return TVariant::FromBoolean(GetAsBoolean());
}

void TBooleanField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsBooleanValue(VarToBoolean(value));
}

}  // namespace orv
