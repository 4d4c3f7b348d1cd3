/*
 * Stores text in a fixed-size, zero-terminated buffer of the record, as 8-bit characters in one
 * field class and as UTF-16 in the other. Each class has one getter and one setter that touch the
 * buffer; its other accessors convert and pass through these two, so cutting to length and
 * stopping at a zero happen in one place. TStringField also takes numbers, booleans and dates,
 * written as text and parsed again on each read. NULL reads as empty text, zero or False, and only
 * the variant getters tell it from an empty text.
 */
#include "platform/data/StringFields.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/data/VariantConvert.h"
#include "platform/os/NumberText.h"

namespace orv {

// ---- TStringField ----

AnsiString TStringField::GetAsAnsiString() const {
  std::vector<char> buffer(static_cast<size_t>(DataSize()));
  if (!GetData(buffer.data())) return AnsiString();
  // The bounded length keeps the read inside the buffer even if no zero ends the text.
  return AnsiString(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void TStringField::SetAsAnsiStringValue(const AnsiString& value) {
  std::vector<char> buffer(static_cast<size_t>(DataSize()), '\0');
  // One byte stays for the closing zero, so DataSize() must be at least 1. With a DataSize() of
  // 11, a text of 15 bytes is cut to 10 without an error.
  size_t length = std::min(value.size(), buffer.size() - 1);
  // A zero inside the text would end it early when read back; the text stops there.
  length = strnlen(value.data(), length);
  std::memcpy(buffer.data(), value.data(), length);
  SetData(buffer.data());
}

std::string TStringField::GetAsString() const { return AnsiToUtf8(GetAsAnsiString()); }
void TStringField::SetAsStringValue(const std::string& value) {
  // Conversion comes before the cut, so the limit counts ANSI bytes and not UTF-8 bytes.
  SetAsAnsiStringValue(Utf8ToAnsi(value));
}
std::u16string TStringField::GetAsWideString() const { return AnsiToWide(GetAsAnsiString()); }
void TStringField::SetAsWideStringValue(const std::u16string& value) {
  SetAsAnsiStringValue(WideToAnsi(value));
}

TVariant TStringField::GetAsVariant() const {
  // Without this test NULL would come out as an empty string, since the text getter returns the
  // same for both.
  if (IsNull()) return TVariant::Null();
  return TVariant::FromString(GetAsAnsiString());
}

void TStringField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsAnsiStringValue(VarToAnsi(value));
}

int64_t TStringField::GetAsLargeInt() const {
  return IsNull() ? 0 : ParseOrRefuse<int64_t>(GetAsString(), TryStrToInt64);
}

int32_t TStringField::GetAsInteger() const {
  int64_t value = GetAsLargeInt();
  // The text "3000000000" parses as 64 bits but exceeds 2147483647, so it raises the range error
  // instead of wrapping.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    RangeError(IntToStr(value), IntToStr(std::numeric_limits<int32_t>::min()),
               IntToStr(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(value);
}

void TStringField::SetAsIntegerValue(int32_t value) { SetAsStringValue(IntToStr(value)); }
void TStringField::SetAsLargeIntValue(int64_t value) { SetAsStringValue(IntToStr(value)); }

double TStringField::GetAsFloat() const {
  auto tryFloat = [](std::string_view text, double& value) { return TryStrToFloat(text, value); };
  return IsNull() ? 0 : ParseOrRefuse<double>(GetAsString(), tryFloat);
}

void TStringField::SetAsFloatValue(double value) { SetAsStringValue(FloatToStr(value)); }

bool TStringField::GetAsBoolean() const {
  if (IsNull()) return false;
  try {
    return VarToBoolean(TVariant::FromString(GetAsAnsiString()));
  } catch (const EVariantTypeCastError&) {
    // The variant's cast error is replaced by the field's own, which carries the offending text.
    // InvalidValue must not return, as no value follows it.
    InvalidValue(GetAsString());
  }
}

void TStringField::SetAsBooleanValue(bool value) { SetAsStringValue(value ? "True" : "False"); }

TDateTime TStringField::GetAsDateTime() const {
  return IsNull() ? 0 : ParseOrRefuse<TDateTime>(GetAsString(), TryStrToDateTime);
}

void TStringField::SetAsDateTimeValue(TDateTime value) { SetAsStringValue(DateTimeToStr(value)); }

// ---- TWideStringField ----

std::u16string TWideStringField::GetAsWideString() const {
  // Size() counts UTF-16 units, not bytes; the extra unit is for the closing zero.
  std::vector<char16_t> buffer(static_cast<size_t>(Size()) + 1);
  if (!GetData(buffer.data())) return std::u16string();
  // The loop stops one short of the buffer's end, so at most Size() units are returned even when
  // no zero is found.
  size_t length = 0;
  while (length + 1 < buffer.size() && buffer[length] != 0) ++length;
  return std::u16string(buffer.data(), length);
}

void TWideStringField::SetAsWideStringValue(const std::u16string& value) {
  std::vector<char16_t> buffer(static_cast<size_t>(Size()) + 1, 0);
  // With Size() 3, "ab" followed by a surrogate pair has 4 units and is cut to 3; the last one
  // kept would be the first half of the pair, so only "ab" remains. Text that fits whole is not
  // shortened.
  size_t length = std::min(value.size(), buffer.size() - 1);
  // Never keep half of a surrogate pair.
  if (length > 0 && length < value.size() && value[length - 1] >= 0xD800 &&
      value[length - 1] <= 0xDBFF)
    --length;
  // Copying ends at the first zero, where a reader would stop too; the rest of the buffer is zero
  // already.
  for (size_t i = 0; i < length && value[i] != 0; ++i) buffer[i] = value[i];
  SetData(buffer.data());
}

std::string TWideStringField::GetAsString() const { return WideToUtf8(GetAsWideString()); }
void TWideStringField::SetAsStringValue(const std::string& value) {
  SetAsWideStringValue(Utf8ToWide(value));
}
AnsiString TWideStringField::GetAsAnsiString() const { return WideToAnsi(GetAsWideString()); }
void TWideStringField::SetAsAnsiStringValue(const AnsiString& value) {
  SetAsWideStringValue(AnsiToWide(value));
}

TVariant TWideStringField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  return TVariant::FromUString(GetAsWideString());
}

void TWideStringField::SetVarValue(const TVariant& value) {
  // A value for which ClearedBy answers true is neither converted nor stored as text.
  if (!ClearedBy(value)) SetAsWideStringValue(VarToWide(value));
}

}  // namespace orv
