#include "engine/foundations/OrvConverts.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvDateConvert.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/NumberText.h"

namespace orv {

static_assert(std::endian::native == std::endian::little,
              "the in-memory forms of values are little-endian");

namespace {

constexpr int64_t MSecsInDay = 86400000;

// ---- Groups of base types -----------------------------------------------------------------------

// The families the conversion rules are written for. A type outside every family (bftUnknown,
// the byte types, bftBFile, an ordinal beyond the enumeration) is None.
enum class TGroup { None, Ansi, Wide, Blob, WideClob, Integer, Real, Date, Time, DateTime, Logical,
                    Currency };

TGroup SourceGroup(TOrvBaseFieldType type) {
  switch (type) {
    case bftChar: case bftVarchar: return TGroup::Ansi;
    case bftWideChar: case bftWideVarchar: return TGroup::Wide;
    case bftBlob: case bftClob: return TGroup::Blob;
    case bftWideClob: return TGroup::WideClob;
    case bftSignedInt8: case bftSignedInt16: case bftSignedInt32: case bftSignedInt64:
    case bftUnsignedInt8: case bftUnsignedInt16: case bftUnsignedInt32: return TGroup::Integer;
    case bftSingle: case bftDouble: case bftExtended: return TGroup::Real;
    case bftDate: return TGroup::Date;
    case bftTime: return TGroup::Time;
    case bftDateTime: return TGroup::DateTime;
    case bftLogical: return TGroup::Logical;
    case bftCurrency: return TGroup::Currency;
    default: return TGroup::None;
  }
}

// Targets are the source families less the CLOB types, which no conversion produces.
TGroup TargetGroup(TOrvBaseFieldType type) {
  if (type == bftClob || type == bftWideClob) return TGroup::None;
  return SourceGroup(type);
}

bool HasRule(TGroup source, TGroup target) {
  if (source == TGroup::None || target == TGroup::None) return false;
  const bool textSource = source == TGroup::Ansi || source == TGroup::Wide ||
                          source == TGroup::Blob || source == TGroup::WideClob;
  if (target == TGroup::Blob) return textSource;
  const bool temporalTarget =
      target == TGroup::Date || target == TGroup::Time || target == TGroup::DateTime;
  if (source == TGroup::Logical) return !temporalTarget && target != TGroup::Currency;
  if (source == TGroup::Currency) return !temporalTarget;
  return true;
}

[[noreturn]] void RaiseCast(int32_t code, TOrvBaseFieldType source, TOrvBaseFieldType target) {
  throw EOrvException(code, "Cannot cast from '%s' to '%s'",
                      {BaseFieldTypeName(source), BaseFieldTypeName(target)});
}

// ---- Reading sources ----------------------------------------------------------------------------

// The bytes of ANSI text up to its first zero byte; when maxBytes is 0 or above, at most maxBytes
// bytes.
std::string_view AnsiTextBytes(const void* p, int32_t maxBytes) {
  const char* text = static_cast<const char*>(p);
  if (maxBytes >= 0) {
    const void* zero = std::memchr(text, 0, static_cast<size_t>(maxBytes));
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                               : static_cast<size_t>(maxBytes);
    return std::string_view(text, length);
  }
  return std::string_view(text);
}

AnsiString ReadAnsiText(const void* p, int32_t maxBytes) {
  const std::string_view text = AnsiTextBytes(p, maxBytes);
  return AnsiString(text.data(), text.size());
}

// UTF-16 text up to its first zero character; when maxBytes is 0 or above, at most maxBytes / 2
// characters. Read a unit at a time: the buffer need not be aligned.
std::u16string ReadWideText(const void* p, int32_t maxBytes) {
  const char* bytes = static_cast<const char*>(p);
  const size_t limit = maxBytes >= 0 ? static_cast<size_t>(maxBytes) / 2 : SIZE_MAX;
  std::u16string text;
  for (size_t i = 0; i < limit; ++i) {
    const char16_t unit = LoadValue<char16_t>(bytes + i * 2);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

int64_t LoadInteger(const void* p, TOrvBaseFieldType type) {
  switch (type) {
    case bftSignedInt8: return LoadValue<int8_t>(p);
    case bftSignedInt16: return LoadValue<int16_t>(p);
    case bftSignedInt32: return LoadValue<int32_t>(p);
    case bftSignedInt64: return LoadValue<int64_t>(p);
    case bftUnsignedInt8: return LoadValue<uint8_t>(p);
    case bftUnsignedInt16: return LoadValue<uint16_t>(p);
    default: return LoadValue<uint32_t>(p);
  }
}

// The fields of a 10-byte extended real.
struct TExtendedParts {
  bool Negative;
  int Exponent;  // biased by 16383; 0x7FFF for infinities and NaNs
  uint64_t Significand;
};

uint64_t LoadLE64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

TExtendedParts LoadExtended(const void* extended) {
  const uint8_t* p = static_cast<const uint8_t*>(extended);
  const uint16_t signExponent = static_cast<uint16_t>(p[8] | (p[9] << 8));
  return {(signExponent & 0x8000) != 0, signExponent & 0x7FFF, LoadLE64(p)};
}

// The fields of an extended that stands for a finite number: an infinity, a NaN or an encoding
// the x87 refuses (integer bit clear with a non-zero exponent) raises EInvalidOp.
TExtendedParts LoadFiniteExtended(const void* extended) {
  const TExtendedParts parts = LoadExtended(extended);
  if (parts.Exponent == 0x7FFF) throw EInvalidOp();
  if (parts.Exponent != 0 && (parts.Significand >> 63) == 0) throw EInvalidOp();
  return parts;
}

void StoreExtended(const TExtendedParts& parts, void* extended) {
  const uint16_t signExponent =
      static_cast<uint16_t>((parts.Negative ? 0x8000 : 0) | parts.Exponent);
  uint8_t* p = static_cast<uint8_t*>(extended);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(parts.Significand >> (8 * i));
  p[8] = static_cast<uint8_t>(signExponent);
  p[9] = static_cast<uint8_t>(signExponent >> 8);
}

// Every 64-bit integer has an exact extended form: the 64-bit significand holds all its bits.
std::string IntegerToExtended(int64_t value) {
  std::string bytes(ExtendedSize, '\0');
  const uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude != 0) {
    const int shift = std::countl_zero(magnitude);
    StoreExtended({value < 0, 16383 + 63 - shift, magnitude << shift}, bytes.data());
  }
  return bytes;
}

// An extended truncated toward zero, exactly; beyond 64 bits is an overflow, and an infinity, a NaN
// or an encoding the x87 refuses is invalid.
int64_t ExtendedToInteger(const void* extended) {
  const TExtendedParts parts = LoadFiniteExtended(extended);
  // The value is Significand x 2^(power - 63); below 1 (denormals too) it truncates to 0.
  const int power = parts.Exponent - 16383;
  if (power < 0) return 0;
  if (power >= 63) {
    if (power == 63 && parts.Negative && parts.Significand == uint64_t{1} << 63) return INT64_MIN;
    throw EIntOverflow();
  }
  const int64_t magnitude = static_cast<int64_t>(parts.Significand >> (63 - power));
  return parts.Negative ? -magnitude : magnitude;
}

// A real or currency source as a double. A value that is not finite cannot be converted.
double LoadReal(const void* p, TOrvBaseFieldType type) {
  double value;
  switch (type) {
    case bftSingle: value = LoadValue<float>(p); break;
    case bftExtended: value = ExtendedToDouble(p); break;
    default: value = LoadValue<double>(p); break;
  }
  if (!std::isfinite(value)) throw EInvalidOp();
  return value;
}

// ---- Writing results ----------------------------------------------------------------------------

// The bytes of a result are gathered in a string and copied into a block only at the end, so that
// a failure leaves nothing to free.
template <typename T>
std::string Bytes(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

bool IsWideTarget(TOrvBaseFieldType type) { return IsWideStringBaseType(type); }

std::string AnsiBytes(const AnsiString& text) { return text.bytes() + '\0'; }

std::string WideBytes(std::u16string_view text) {
  std::string bytes((text.size() + 1) * 2, '\0');
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// UTF-8 text (as numbers, dates and money are written) in the target's text form.
std::string TextBytes(TOrvBaseFieldType target, std::string_view utf8) {
  return IsWideTarget(target) ? WideBytes(Utf8ToWide(utf8)) : AnsiBytes(Utf8ToAnsi(utf8));
}

bool Fits(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// An integer result; a value outside the target's range is an overflow.
std::string IntegerBytes(TOrvBaseFieldType target, int64_t value) {
  bool fits = true;
  std::string bytes;
  switch (target) {
    case bftSignedInt8:
      fits = Fits(value, INT8_MIN, INT8_MAX);
      bytes = Bytes(static_cast<int8_t>(value));
      break;
    case bftSignedInt16:
      fits = Fits(value, INT16_MIN, INT16_MAX);
      bytes = Bytes(static_cast<int16_t>(value));
      break;
    case bftSignedInt32:
      fits = Fits(value, INT32_MIN, INT32_MAX);
      bytes = Bytes(static_cast<int32_t>(value));
      break;
    case bftSignedInt64: bytes = Bytes(value); break;
    case bftUnsignedInt8:
      fits = Fits(value, 0, UINT8_MAX);
      bytes = Bytes(static_cast<uint8_t>(value));
      break;
    case bftUnsignedInt16:
      fits = Fits(value, 0, UINT16_MAX);
      bytes = Bytes(static_cast<uint16_t>(value));
      break;
    default:
      fits = Fits(value, 0, UINT32_MAX);
      bytes = Bytes(static_cast<uint32_t>(value));
      break;
  }
  if (!fits) throw EIntOverflow();
  return bytes;
}

int32_t ToInt32(int64_t value) {
  if (!Fits(value, INT32_MIN, INT32_MAX)) throw EIntOverflow();
  return static_cast<int32_t>(value);
}

// A real truncated toward zero; beyond 64 bits is an overflow.
int64_t TruncToInt64(double value) {
  const double whole = std::trunc(value);
  if (!(whole >= -0x1p63 && whole < 0x1p63)) throw EIntOverflow();
  return static_cast<int64_t>(whole);
}

std::string RealBytes(TOrvBaseFieldType target, double value) {
  if (!std::isfinite(value)) throw EInvalidOp();
  switch (target) {
    case bftSingle:
      if (std::fabs(value) > FLT_MAX) throw EOverflow();
      return Bytes(static_cast<float>(value));
    case bftExtended: {
      std::string bytes(ExtendedSize, '\0');
      DoubleToExtended(value, bytes.data());
      return bytes;
    }
    default: return Bytes(value);
  }
}

std::string LogicalBytes(bool value) { return Bytes(static_cast<int16_t>(value ? -1 : 0)); }

std::string DateTimeBytes(int64_t date, int64_t time) {
  return Bytes(TOrvDateTime{ToInt32(date), ToInt32(time)});
}

// ---- Text sources -------------------------------------------------------------------------------

// A text source read for the rules that parse it. Ansi is set for an ANSI text source, whose dates
// and times are tried in the fixed ISO forms before the locale's.
struct TSourceText {
  std::string Utf8;
  const AnsiString* Ansi = nullptr;
  bool FromBlob = false;
};

bool IsTrueText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper == "1" || upper == "TRUE";
}

// A real or money text holds only a sign, digits, the one decimal separator the rule names and an
// exponent; the platform's parse then checks their order. Blanks, "nan", "inf" and hexadecimal
// forms are not numbers here.
std::string_view RealText(std::string_view text, char decimalSeparator) {
  for (const char c : text) {
    const bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' ||
                         c == decimalSeparator;
    if (!allowed) throw EConvertError("'" + std::string(text) + "' is not a valid number");
  }
  return text;
}

TDateTime ParseDate(const TSourceText& source) {
  TDateTime value;
  if (source.Ansi && (TryParseDateTime(*source.Ansi, value) || TryParseDate(*source.Ansi, value)))
    return value;
  return StrToDate(source.Utf8);
}

TDateTime ParseTime(const TSourceText& source) {
  TDateTime value;
  if (source.Ansi && TryParseTime(*source.Ansi, value)) return value;
  return StrToTime(source.Utf8);
}

TDateTime ParseDateTime(const TSourceText& source) {
  TDateTime value;
  if (source.Ansi && (TryParseDateTime(*source.Ansi, value) || TryParseDate(*source.Ansi, value)))
    return value;
  return StrToDateTime(source.Utf8);
}

// The rules that read a text as a value of a non-text target.
std::string ParseText(const TSourceText& source, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Integer:
      // The 64-bit target reads 64 bits from text; everything else (BLOB sources included) reads a
      // 32-bit number.
      if (target == bftSignedInt64 && !source.FromBlob)
        return IntegerBytes(target, StrToInt64(source.Utf8));
      return IntegerBytes(target, StrToInt(source.Utf8));
    case TGroup::Real: return RealBytes(target, StrToFloat(RealText(source.Utf8, '.'), '.'));
    case TGroup::Date: return Bytes(DateTimeToDate(ParseDate(source)));
    case TGroup::Time: return Bytes(DateTimeToTime(ParseTime(source)));
    case TGroup::DateTime: return Bytes(DateTimeToPackedDateTime(ParseDateTime(source)));
    case TGroup::Logical: return LogicalBytes(IsTrueText(source.Utf8));
    case TGroup::Currency:
      return Bytes(StrToCurr(RealText(source.Utf8, FormatSettings().DecimalSeparator)));
    default: throw EConvertError("no rule");  // not reached: the pair was checked
  }
}

std::string ConvertAnsi(const void* buffer, int32_t sourceSize, TOrvBaseFieldType target) {
  const AnsiString text = ReadAnsiText(buffer, sourceSize);
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Blob: return AnsiBytes(text);
    case TGroup::Wide: return WideBytes(AnsiToWide(text));
    default: return ParseText({AnsiToUtf8(text), &text, false}, target);
  }
}

std::string ConvertWide(const void* buffer, int32_t sourceSize, TOrvBaseFieldType target) {
  const std::u16string text = ReadWideText(buffer, sourceSize);
  switch (TargetGroup(target)) {
    case TGroup::Ansi: return AnsiBytes(WideToAnsi(text));
    case TGroup::Wide: case TGroup::Blob: return WideBytes(text);
    default: return ParseText({WideToUtf8(text), nullptr, false}, target);
  }
}

// bftBlob and bftClob: the bytes as text.
std::string ConvertBlob(const void* buffer, int32_t sourceSize, TOrvBaseFieldType target) {
  const AnsiString text = ReadAnsiText(buffer, sourceSize);
  switch (TargetGroup(target)) {
    case TGroup::Ansi:
      // Into ANSI text the bytes go as they are, zeros included, with a terminator after them.
      if (sourceSize >= 1)
        return AnsiBytes(AnsiString(static_cast<const char*>(buffer),
                                    static_cast<size_t>(sourceSize)));
      return AnsiBytes(text);
    case TGroup::Wide: return WideBytes(AnsiToWide(text));
    case TGroup::Blob: return AnsiBytes(text);
    default: return ParseText({AnsiToUtf8(text), nullptr, true}, target);
  }
}

std::string ConvertWideClob(const void* buffer, int32_t sourceSize, TOrvBaseFieldType target) {
  const std::u16string text = ReadWideText(buffer, sourceSize);
  switch (TargetGroup(target)) {
    case TGroup::Ansi:
      if (sourceSize < 1) return AnsiBytes(AnsiString());
      return AnsiBytes(WideToAnsi(text));
    case TGroup::Wide: return WideBytes(text);
    // A BLOB holds ANSI text, so the characters are narrowed to the code page.
    case TGroup::Blob: return AnsiBytes(WideToAnsi(text));
    default: return ParseText({WideToUtf8(text), nullptr, true}, target);
  }
}

// ---- Numeric and temporal sources ---------------------------------------------------------------

std::string ConvertInteger(int64_t value, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Wide: return TextBytes(target, std::to_string(value));
    case TGroup::Integer: return IntegerBytes(target, value);
    case TGroup::Real:
      if (target == bftExtended) return IntegerToExtended(value);
      return RealBytes(target, static_cast<double>(value));
    case TGroup::Date: case TGroup::Time: return Bytes(ToInt32(value));
    case TGroup::DateTime: return DateTimeBytes(value, 0);
    case TGroup::Logical: return LogicalBytes(value != 0);
    default: return Bytes(static_cast<double>(value));  // currency
  }
}

std::string ConvertReal(double value, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Wide: return TextBytes(target, FloatToStr(value));
    case TGroup::Integer: return IntegerBytes(target, TruncToInt64(value));
    case TGroup::Real: return RealBytes(target, value);
    case TGroup::Date: return Bytes(ToInt32(TruncToInt64(value)));
    case TGroup::Time: return Bytes(static_cast<int32_t>(TruncToInt64(value) % MSecsInDay));
    case TGroup::DateTime: {
      const double days = std::trunc(value);
      // The day is checked first: a value that is not finite raises there, before the time
      // would turn a NaN into an integer.
      const int64_t day = TruncToInt64(days);
      return DateTimeBytes(day, static_cast<int64_t>(std::trunc((value - days) * MSecsInDay)));
    }
    case TGroup::Logical: return LogicalBytes(value != 0);
    default: return Bytes(value);  // currency
  }
}

std::string ConvertDate(int32_t date, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Wide:
      return TextBytes(target, date == OrvDateTimeNoDate ? "" : DateToStr(DateToDateTime(date)));
    case TGroup::Integer: return IntegerBytes(target, date);
    case TGroup::Real: return RealBytes(target, date);
    case TGroup::Date: return Bytes(date);
    case TGroup::Time: return Bytes(static_cast<int32_t>(date % MSecsInDay));
    case TGroup::DateTime: return DateTimeBytes(date, 0);
    case TGroup::Logical: return LogicalBytes(date != OrvDateTimeNoDate);
    default: return Bytes(static_cast<double>(date));  // currency
  }
}

std::string ConvertTime(int32_t time, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    // Midnight is a time like any other: only a date-time without a date and time is empty.
    case TGroup::Ansi: case TGroup::Wide: return TextBytes(target, TimeToStr(TimeToDateTime(time)));
    case TGroup::Integer: return IntegerBytes(target, time);
    case TGroup::Real: return RealBytes(target, time);
    case TGroup::Date: case TGroup::Time: return Bytes(time);
    case TGroup::DateTime: return DateTimeBytes(OrvDateTimeNoDate, time);
    case TGroup::Logical: return LogicalBytes(time != 0);
    default: return Bytes(static_cast<double>(time));  // currency
  }
}

double DateTimeAsReal(const TOrvDateTime& value) {
  const double days = value.Date == OrvDateTimeNoDate ? 0.0 : value.Date;
  return days + value.Time / static_cast<double>(MSecsInDay);
}

std::string ConvertDateTime(const TOrvDateTime& value, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Wide:
      // Without a date but with a time the date part has no text: DateToDateTime refuses the mark.
      if (value.Date == OrvDateTimeNoDate && value.Time == 0) return TextBytes(target, "");
      return TextBytes(target, DateTimeToStr(PackedDateTimeToDateTime(value)));
    case TGroup::Integer: return IntegerBytes(target, value.Date);
    case TGroup::Real: return RealBytes(target, DateTimeAsReal(value));
    case TGroup::Date: return Bytes(value.Date);
    case TGroup::Time: return Bytes(value.Time);
    case TGroup::DateTime: return Bytes(value);
    case TGroup::Logical:
      return LogicalBytes(value.Date != OrvDateTimeNoDate || value.Time != 0);
    default: return Bytes(RoundToCurrency(DateTimeAsReal(value)));  // currency
  }
}

std::string ConvertLogical(bool value, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Wide: return TextBytes(target, value ? "True" : "False");
    case TGroup::Integer: return IntegerBytes(target, value ? 1 : 0);
    case TGroup::Real: return RealBytes(target, value ? 1.0 : 0.0);
    default: return LogicalBytes(value);
  }
}

std::string ConvertCurrency(double amount, TOrvBaseFieldType target) {
  switch (TargetGroup(target)) {
    case TGroup::Ansi: case TGroup::Wide: return TextBytes(target, CurrToStr(amount));
    case TGroup::Integer: return IntegerBytes(target, TruncToInt64(amount));
    case TGroup::Real: return RealBytes(target, amount);
    case TGroup::Logical: return LogicalBytes(amount != 0);
    default: return Bytes(amount);
  }
}

std::string Convert(const void* buffer, int32_t sourceSize, TOrvBaseFieldType source,
                    TOrvBaseFieldType target) {
  const TGroup group = SourceGroup(source);
  // A fixed-size value of the target's own type is copied as it is (an extended keeps every bit).
  if (source == target && IsFixedSizeBaseType(source)) {
    const int32_t size = GetDataTypeSize(source, 0);
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(size));
  }
  switch (group) {
    case TGroup::Ansi: return ConvertAnsi(buffer, sourceSize, target);
    case TGroup::Wide: return ConvertWide(buffer, sourceSize, target);
    case TGroup::Blob: return ConvertBlob(buffer, sourceSize, target);
    case TGroup::WideClob: return ConvertWideClob(buffer, sourceSize, target);
    case TGroup::Integer: return ConvertInteger(LoadInteger(buffer, source), target);
    case TGroup::Real:
      // An extended holds integers beyond a double's 53 bits; they convert back exactly.
      if (source == bftExtended && TargetGroup(target) == TGroup::Integer)
        return IntegerBytes(target, ExtendedToInteger(buffer));
      return ConvertReal(LoadReal(buffer, source), target);
    case TGroup::Date: return ConvertDate(LoadValue<int32_t>(buffer), target);
    case TGroup::Time: return ConvertTime(LoadValue<int32_t>(buffer), target);
    case TGroup::DateTime: return ConvertDateTime(LoadValue<TOrvDateTime>(buffer), target);
    case TGroup::Logical: return ConvertLogical(LoadValue<int16_t>(buffer) != 0, target);
    default: return ConvertCurrency(LoadReal(buffer, source), target);
  }
}

// ---- Result types -------------------------------------------------------------------------------

constexpr TOrvBaseFieldType Ch = bftChar, WCh = bftWideChar, Vc = bftVarchar,
                            WVc = bftWideVarchar, I8 = bftSignedInt8, I16 = bftSignedInt16,
                            I32 = bftSignedInt32, I64 = bftSignedInt64, U8 = bftUnsignedInt8,
                            U16 = bftUnsignedInt16, U32 = bftUnsignedInt32, Sg = bftSingle,
                            Db = bftDouble, Ex = bftExtended, Dt = bftDate, Tm = bftTime,
                            DTm = bftDateTime, Cl = bftClob, WCl = bftWideClob, Lg = bftLogical,
                            Cy = bftCurrency, No = bftUnknown;

// The rows and columns of both tables, in this order. Every other type meets nothing.
constexpr int ResultTypeCount = 21;
constexpr TOrvBaseFieldType ResultTypeOrder[ResultTypeCount] = {
    Ch, WCh, Vc, WVc, I8, I16, I32, I64, U8, U16, U32, Sg, Db, Ex, Dt, Tm, DTm, Cl, WCl, Lg, Cy};

using TResultTable = TOrvBaseFieldType[ResultTypeCount][ResultTypeCount];

// Operands of arithmetic: rows are the left operand, columns the right one.
constexpr TResultTable ArithmeticResultTypes = {
    //        Ch   WCh  Vc   WVc  I8   I16  I32  I64  U8   U16  U32  Sg   Db   Ex   Dt   Tm   DTm  Cl   WCl  Lg   Cy
    /* Ch */ {Ch,  WCh, Vc,  WVc, Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  WCh, Ch,  Ch},
    /* WCh*/ {WCh, WCh, WCh, WVc, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh},
    /* Vc */ {Vc,  WCh, Vc,  WVc, Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  WVc, Vc,  Vc},
    /* WVc*/ {WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc},
    /* I8 */ {Ch,  WCh, Vc,  WVc, I8,  I16, I32, I64, I16, U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I8,  Cy},
    /* I16*/ {Ch,  WCh, Vc,  WVc, I16, I16, I32, I64, I16, U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I16, Cy},
    /* I32*/ {Ch,  WCh, Vc,  WVc, I32, I32, I32, I64, I32, I32, I64, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I32, Cy},
    /* I64*/ {Ch,  WCh, Vc,  WVc, I64, I64, I64, I64, I64, I64, I64, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I64, Cy},
    /* U8 */ {Ch,  WCh, Vc,  WVc, I16, I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  U8,  Cy},
    /* U16*/ {Ch,  WCh, Vc,  WVc, I32, I32, I32, I64, U16, U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  U16, Cy},
    /* U32*/ {Ch,  WCh, Vc,  WVc, I64, I64, I64, I64, U32, U32, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  U32, Cy},
    /* Sg */ {Ch,  WCh, Vc,  WVc, Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  Sg,  Cy},
    /* Db */ {Ch,  WCh, Vc,  WVc, Db,  Db,  Db,  Db,  Db,  Db,  Db,  Db,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  Db,  Cy},
    /* Ex */ {Ch,  WCh, Vc,  WVc, Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Dt,  Tm,  DTm, No,  No,  Ex,  Cy},
    /* Dt */ {Ch,  WCh, Vc,  WVc, Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  DTm, DTm, No,  No,  No,  No},
    /* Tm */ {Ch,  WCh, Vc,  WVc, Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  DTm, Tm,  DTm, No,  No,  No,  No},
    /* DTm*/ {Ch,  WCh, Vc,  WVc, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, No,  No,  No,  No},
    /* Cl */ {Ch,  WCh, Vc,  WVc, No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  Ch,  WCh, No,  No},
    /* WCl*/ {WCh, WCh, WVc, WVc, No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  WCh, WCh, No,  No},
    /* Lg */ {Ch,  WCh, Vc,  WVc, I8,  I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  No,  No,  No,  No,  No,  Lg,  No},
    /* Cy */ {Ch,  WCh, Vc,  WVc, Cy,  Cy,  Cy,  Cy,  Cy,  Cy,  Cy,  Sg,  Db,  Ex,  No,  No,  No,  No,  No,  No,  Cy},
};

// Operands of a comparison: as for arithmetic, except that a text meets a date, time or date-time
// as that temporal type, so that a date compares with the text of a date by date order.
constexpr TResultTable ComparisonResultTypes = {
    //        Ch   WCh  Vc   WVc  I8   I16  I32  I64  U8   U16  U32  Sg   Db   Ex   Dt   Tm   DTm  Cl   WCl  Lg   Cy
    /* Ch */ {Ch,  WCh, Vc,  WVc, Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Ch,  Dt,  Tm,  DTm, Ch,  WCh, Ch,  Ch},
    /* WCh*/ {WCh, WCh, WCh, WVc, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, WCh, Dt,  Tm,  DTm, WCh, WCh, WCh, WCh},
    /* Vc */ {Vc,  WCh, Vc,  WVc, Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Vc,  Dt,  Tm,  DTm, Vc,  WVc, Vc,  Vc},
    /* WVc*/ {WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, WVc, Dt,  Tm,  DTm, WVc, WVc, WVc, WVc},
    /* I8 */ {Ch,  WCh, Vc,  WVc, I8,  I16, I32, I64, I16, U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I8,  Cy},
    /* I16*/ {Ch,  WCh, Vc,  WVc, I16, I16, I32, I64, I16, U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I16, Cy},
    /* I32*/ {Ch,  WCh, Vc,  WVc, I32, I32, I32, I64, I32, I32, I64, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I32, Cy},
    /* I64*/ {Ch,  WCh, Vc,  WVc, I64, I64, I64, I64, I64, I64, I64, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  I64, Cy},
    /* U8 */ {Ch,  WCh, Vc,  WVc, I16, I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  U8,  Cy},
    /* U16*/ {Ch,  WCh, Vc,  WVc, I32, I32, I32, I64, U16, U16, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  U16, Cy},
    /* U32*/ {Ch,  WCh, Vc,  WVc, I64, I64, I64, I64, U32, U32, U32, Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  U32, Cy},
    /* Sg */ {Ch,  WCh, Vc,  WVc, Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Sg,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  Sg,  Cy},
    /* Db */ {Ch,  WCh, Vc,  WVc, Db,  Db,  Db,  Db,  Db,  Db,  Db,  Db,  Db,  Ex,  Dt,  Tm,  DTm, No,  No,  Db,  Cy},
    /* Ex */ {Ch,  WCh, Vc,  WVc, Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Ex,  Dt,  Tm,  DTm, No,  No,  Ex,  Cy},
    /* Dt */ {Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  Dt,  DTm, DTm, No,  No,  No,  No},
    /* Tm */ {Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  Tm,  DTm, Tm,  DTm, No,  No,  No,  No},
    /* DTm*/ {DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, DTm, No,  No,  No,  No},
    /* Cl */ {Ch,  WCh, Vc,  WVc, No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  Ch,  WCh, No,  No},
    /* WCl*/ {WCh, WCh, WVc, WVc, No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  No,  WCh, WCh, No,  No},
    /* Lg */ {Ch,  WCh, Vc,  WVc, I8,  I16, I32, I64, U8,  U16, U32, Sg,  Db,  Ex,  No,  No,  No,  No,  No,  Lg,  No},
    /* Cy */ {Ch,  WCh, Vc,  WVc, Cy,  Cy,  Cy,  Cy,  Cy,  Cy,  Cy,  Sg,  Db,  Ex,  No,  No,  No,  No,  No,  No,  Cy},
};

int ResultTypePosition(TOrvBaseFieldType type) {
  for (int i = 0; i < ResultTypeCount; ++i)
    if (ResultTypeOrder[i] == type) return i;
  return -1;
}

// ---- Comparison ---------------------------------------------------------------------------------

template <typename T>
TOrvCompareResult Order(T left, T right) {
  if (left == right) return cmprEqual;
  return left > right ? cmprGreater : cmprLower;
}

TOrvCompareResult FromSign(int sign) {
  if (sign == 0) return cmprEqual;
  return sign < 0 ? cmprLower : cmprGreater;
}

// NaN has one place in the order of a real type: equal to NaN and below every number, so an index
// holding one still has a total order.
TOrvCompareResult OrderNaN(bool leftNaN, bool rightNaN) {
  if (leftNaN == rightNaN) return cmprEqual;
  return leftNaN ? cmprLower : cmprGreater;
}

template <typename T>
TOrvCompareResult OrderReals(T left, T right) {
  if (std::isnan(left) || std::isnan(right)) return OrderNaN(std::isnan(left), std::isnan(right));
  return Order(left, right);
}

// An extended value split for ordering: the magnitude orders by (Exponent, Significand) with the
// significand's top bit set; zero is apart. Every encoding of the top exponent but the infinities
// (the NaNs and the pseudo-forms the x87 refuses) is a NaN.
struct TExtendedKey {
  bool Negative = false;
  bool Zero = false;
  bool NaN = false;
  int Exponent = 0;
  uint64_t Significand = 0;
};

TExtendedKey ExtendedKey(const void* extended) {
  const TExtendedParts parts = LoadExtended(extended);
  TExtendedKey key;
  key.Negative = parts.Negative;
  if (parts.Exponent == 0x7FFF && parts.Significand != uint64_t{1} << 63) {
    key.NaN = true;
    return key;
  }
  if (parts.Significand == 0) {
    key.Zero = true;
    return key;
  }
  // Denormals share the scale of exponent 1; normalising keeps the order exact.
  const int scale = parts.Exponent == 0 ? 1 : parts.Exponent;
  const int shift = std::countl_zero(parts.Significand);
  key.Significand = parts.Significand << shift;
  key.Exponent = scale - shift;
  return key;
}

TOrvCompareResult CompareExtended(const void* left, const void* right) {
  const TExtendedKey a = ExtendedKey(left);
  const TExtendedKey b = ExtendedKey(right);
  if (a.NaN || b.NaN) return OrderNaN(a.NaN, b.NaN);
  if (a.Zero && b.Zero) return cmprEqual;
  const int signA = a.Zero ? 0 : (a.Negative ? -1 : 1);
  const int signB = b.Zero ? 0 : (b.Negative ? -1 : 1);
  if (signA != signB) return signA < signB ? cmprLower : cmprGreater;
  TOrvCompareResult magnitude = a.Exponent != b.Exponent ? Order(a.Exponent, b.Exponent)
                                                         : Order(a.Significand, b.Significand);
  if (signA < 0 && magnitude != cmprEqual)
    magnitude = magnitude == cmprLower ? cmprGreater : cmprLower;
  return magnitude;
}

// One side of a comparison: its bytes and how many of them may be read (-1: a value known to be
// complete, text up to its terminator).
struct TOperand {
  const void* Data;
  int32_t Size;
};

// The bytes of a BYTES value are all its bytes, zeros included; without a size, up to a zero.
std::string_view BytesOf(const TOperand& value) {
  if (value.Size < 0) return AnsiTextBytes(value.Data, -1);
  return std::string_view(static_cast<const char*>(value.Data), static_cast<size_t>(value.Size));
}

TOrvCompareResult CompareTexts(const std::u16string& a, const std::u16string& b,
                               int32_t partialLength, bool caseInsensitive) {
  return FromSign(partialLength >= 0
                      ? LocaleCompareN(a, b, static_cast<size_t>(partialLength), caseInsensitive)
                      : LocaleCompare(a, b, caseInsensitive));
}

// The first partialLength bytes of a value, or all of it for -1.
std::string_view PartOf(std::string_view value, int32_t partialLength) {
  return partialLength >= 0 ? value.substr(0, static_cast<size_t>(partialLength)) : value;
}

// BYTES values are raw data: unsigned bytes in order, then the shorter first. The collator would
// skip the zero bytes and tell "a\0b" from "ab" no more than a case rule tells bytes apart.
TOrvCompareResult CompareBytes(std::string_view a, std::string_view b, int32_t partialLength) {
  a = PartOf(a, partialLength);
  b = PartOf(b, partialLength);
  const size_t common = std::min(a.size(), b.size());
  const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (c != 0) return c < 0 ? cmprLower : cmprGreater;
  return Order(a.size(), b.size());
}

// Whether an operand of size bytes (-1: no size) holds a whole value of ordinalSize bytes.
constexpr bool HoldsOrdinal(int32_t size, int32_t ordinalSize) {
  return size < 0 || size >= ordinalSize;
}

// Both operands are of type and hold at least its size when it has a fixed one.
TOrvCompareResult CompareAs(TOrvBaseFieldType type, const TOperand& left, const TOperand& right,
                            int32_t partialLength, bool caseInsensitive) {
  const void* a = left.Data;
  const void* b = right.Data;
  switch (type) {
    case bftChar: case bftVarchar:
      return FromSign(
          CompareAnsiTextSign(a, b, left.Size, right.Size, partialLength, caseInsensitive));
    case bftBytes:
      return CompareBytes(BytesOf(left), BytesOf(right), partialLength);
    case bftWideChar: case bftWideVarchar:
      return CompareTexts(ReadWideText(a, left.Size), ReadWideText(b, right.Size), partialLength,
                          caseInsensitive);
    case bftSignedInt8: case bftSignedInt16: case bftSignedInt32: case bftSignedInt64:
    case bftUnsignedInt8: case bftUnsignedInt16: case bftUnsignedInt32: case bftDate: case bftTime:
      return Order(LoadOrdinal(a, type), LoadOrdinal(b, type));
    case bftSingle: return OrderReals(LoadValue<float>(a), LoadValue<float>(b));
    case bftDouble: case bftCurrency: return OrderReals(LoadValue<double>(a), LoadValue<double>(b));
    case bftExtended: return CompareExtended(a, b);
    case bftDateTime: {
      const TOrvDateTime x = LoadValue<TOrvDateTime>(a);
      const TOrvDateTime y = LoadValue<TOrvDateTime>(b);
      return x.Date != y.Date ? Order(x.Date, y.Date) : Order(x.Time, y.Time);
    }
    case bftLogical: return Order(LoadValue<int16_t>(a) != 0, LoadValue<int16_t>(b) != 0);
    default:
      throw EOrvException(30047, "Unknown DataType: '%s'", {BaseFieldTypeName(type)});
  }
}

// A value of a fixed-size type given with a size must hold the whole value: a key cut short on a
// damaged page is refused rather than read beyond.
void CheckOperandSize(TOrvBaseFieldType type, int32_t size) {
  if (size < 0 || !IsFixedSizeBaseType(type)) return;
  if (size < GetDataTypeSize(type, 0))
    throw EOrvException(20311, "Value of %d bytes is too short for type '%s'",
                        {size, BaseFieldTypeName(type)});
}

// The operand in the common type: itself, or a converted block that owner keeps for the length of
// the comparison.
TOperand ConvertOperand(const TOperand& value, TOrvBaseFieldType source, TOrvBaseFieldType target,
                        TOrvMemoryBlock& owner) {
  if (source == target) return value;
  // A conversion reads a size below 1 as "up to the terminator": an empty bounded text is given
  // as the empty terminated text instead.
  static constexpr char16_t kEmptyText[1] = {0};
  const TOperand from = value.Size == 0 ? TOperand{kEmptyText, -1} : value;
  int32_t size;
  owner = TOrvMemoryBlock::Adopt(ConvertValue(from.Data, from.Size, source, size, target));
  return {owner.Get(), size};
}

}  // namespace

// ANSI text is compared on its bytes where they lie, so a comparison of short keys takes no
// memory.
int CompareAnsiTextSign(const void* buffer1, const void* buffer2, int32_t size1, int32_t size2,
                        int32_t partialLength, bool caseInsensitive) {
  return LocaleCompareAnsi(PartOf(AnsiTextBytes(buffer1, size1), partialLength),
                           PartOf(AnsiTextBytes(buffer2, size2), partialLength), caseInsensitive);
}

int64_t LoadOrdinal(const void* p, TOrvBaseFieldType type) {
  return type == bftDate || type == bftTime ? LoadValue<int32_t>(p) : LoadInteger(p, type);
}

// ---- Extended reals -----------------------------------------------------------------------------

void DoubleToExtended(double value, void* extended) {
  if (!std::isfinite(value)) throw EInvalidOp();
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);

  uint64_t significand = 0;
  int biased = 0;
  if (exponent != 0) {
    significand = (fraction | (uint64_t{1} << 52)) << 11;
    biased = exponent - 1023 + 16383;
  } else if (fraction != 0) {
    // A subnormal double is fraction x 2^-1074; in extended form it is a normal number.
    const int shift = std::countl_zero(fraction);
    significand = fraction << shift;
    biased = 63 - 1074 - shift + 16383;
  }
  StoreExtended({negative, biased, significand}, extended);
}

double ExtendedToDouble(const void* extended) {
  const TExtendedParts parts = LoadFiniteExtended(extended);
  uint64_t significand = parts.Significand;
  const int exponent = parts.Exponent;
  const uint64_t sign = static_cast<uint64_t>(parts.Negative) << 63;
  if (significand == 0) return std::bit_cast<double>(sign);

  // The value is significand x 2^(e - 63) with the significand's top bit set.
  int e = (exponent == 0 ? 1 : exponent) - 16383;
  const int leading = std::countl_zero(significand);
  significand <<= leading;
  e -= leading;
  if (e > 1023) throw EOverflow();

  // Bits of the significand that do not fit the double: 11 for a normal result, more for a
  // subnormal one. They are rounded to nearest, ties to even.
  const int dropped = e >= -1022 ? 11 : 11 + (-1022 - e);
  uint64_t kept = 0;
  bool roundUp = false;
  if (dropped < 64) {
    kept = significand >> dropped;
    const uint64_t rest = significand & ((uint64_t{1} << dropped) - 1);
    const uint64_t half = uint64_t{1} << (dropped - 1);
    roundUp = rest > half || (rest == half && (kept & 1) != 0);
  } else if (dropped == 64) {
    roundUp = significand > (uint64_t{1} << 63);
  }
  if (roundUp) ++kept;
  // For a normal result kept carries the implicit bit, which lifts the exponent field by one; a
  // rounding carry out of the significand lifts it once more, as it should.
  const uint64_t bits = e >= -1022 ? (static_cast<uint64_t>(e + 1022) << 52) + kept : kept;
  if ((bits >> 52) >= 0x7FF) throw EOverflow();
  return std::bit_cast<double>(bits | sign);
}

// ---- Conversion ---------------------------------------------------------------------------------

void* ConvertValue(const void* buffer, int32_t sourceSize, TOrvBaseFieldType sourceType,
                   int32_t& newSize, TOrvBaseFieldType targetType) {
  newSize = 0;
  if (!HasRule(SourceGroup(sourceType), TargetGroup(targetType)))
    RaiseCast(30052, sourceType, targetType);
  if (!buffer) RaiseCast(30051, sourceType, targetType);
  // A size below 1 is no size: text is then read up to its terminator.
  if (sourceSize < 1) sourceSize = -1;
  try {
    const std::string bytes = Convert(buffer, sourceSize, sourceType, targetType);
    void* block = MemoryManager().GetMem(static_cast<int64_t>(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    newSize = static_cast<int32_t>(bytes.size());
    return block;
  } catch (const std::exception&) {
    RaiseCast(30051, sourceType, targetType);
  }
}

void* ConvertValueToNewMemory(const void* buffer, int32_t sourceSize, TOrvBaseFieldType sourceType,
                              TOrvBaseFieldType targetType) {
  int32_t newSize;
  return ConvertValue(buffer, sourceSize, sourceType, newSize, targetType);
}

// ---- Result types -------------------------------------------------------------------------------

TOrvBaseFieldType GetResultDataType(TOrvBaseFieldType type1, TOrvBaseFieldType type2,
                                    bool forComparison) {
  const int row = ResultTypePosition(type1);
  const int column = ResultTypePosition(type2);
  if (row < 0 || column < 0) return bftUnknown;
  return forComparison ? ComparisonResultTypes[row][column] : ArithmeticResultTypes[row][column];
}

TOrvAdvancedFieldType GetResultFieldType(TOrvAdvancedFieldType type1, TOrvAdvancedFieldType type2,
                                         bool forComparison) {
  const TOrvBaseFieldType base1 = AdvancedToBaseFieldType(type1);
  const TOrvBaseFieldType base2 = AdvancedToBaseFieldType(type2);
  const TOrvBaseFieldType result = GetResultDataType(base1, base2, forComparison);
  if (base1 == result) return type1;
  if (base2 == result) return type2;
  return BaseToAdvancedFieldType(result);
}

// ---- Comparison ---------------------------------------------------------------------------------

TOrvCompareResult CompareValues(const void* buffer1, const void* buffer2, int32_t size1,
                                int32_t size2, TOrvBaseFieldType dataType1,
                                TOrvBaseFieldType dataType2, bool isNull1, bool isNull2,
                                int32_t partialLength, bool caseInsensitive, int32_t /*locale*/) {
  if (isNull1 && isNull2) return cmprBothNull;
  if (isNull1) return cmprLeftNull;
  if (isNull2) return cmprRightNull;
  if (!buffer1 || !buffer2) throw EOrvException(30140, "Value is Null");
  // Two whole values of one integer, date or time type, the commonest index keys, go straight to
  // their order; any other pair (and a value cut short) takes the checks below.
  if (dataType1 == dataType2) {
    const int32_t ordinalSize = OrdinalSize(dataType1);
    if (ordinalSize != 0 && HoldsOrdinal(size1, ordinalSize) && HoldsOrdinal(size2, ordinalSize))
      return Order(LoadOrdinal(buffer1, dataType1), LoadOrdinal(buffer2, dataType1));
  }
  CheckOperandSize(dataType1, size1);
  CheckOperandSize(dataType2, size2);
  const TOperand left{buffer1, size1};
  const TOperand right{buffer2, size2};

  if (dataType1 == dataType2 && dataType1 != bftClob && dataType1 != bftWideClob)
    return CompareAs(dataType1, left, right, partialLength, caseInsensitive);

  const TOrvBaseFieldType common = GetResultDataType(dataType1, dataType2, true);
  if (common == bftUnknown)
    throw EOrvException(30044, "Cannot compare Incompatible DataTypes: '%s' and '%s'",
                        {BaseFieldTypeName(dataType1), BaseFieldTypeName(dataType2)});
  TOrvMemoryBlock convertedLeft;
  TOrvMemoryBlock convertedRight;
  return CompareAs(common, ConvertOperand(left, dataType1, common, convertedLeft),
                   ConvertOperand(right, dataType2, common, convertedRight), partialLength,
                   caseInsensitive);
}

int CompareValueSign(const void* buffer1, const void* buffer2, int32_t size1, int32_t size2,
                     TOrvBaseFieldType dataType1, TOrvBaseFieldType dataType2, bool isNull1,
                     bool isNull2, int32_t partialLength, bool caseInsensitive, int32_t locale) {
  switch (CompareValues(buffer1, buffer2, size1, size2, dataType1, dataType2, isNull1, isNull2,
                        partialLength, caseInsensitive, locale)) {
    case cmprLower: case cmprLeftNull: return -1;
    case cmprGreater: case cmprRightNull: return 1;
    default: return 0;
  }
}

}  // namespace orv
