/*
 * Converts between text and integers, reals and money, and rounds doubles to integers or to four
 * decimals. Integer texts go through ParseInteger; real and money texts share ScanReal, which
 * yields decimal digits and an exponent that become either a double or a Currency. The Try
 * functions report failure by their result and write the output only on success; the StrTo
 * functions build on them and raise EConvertError, the Def ones return the default. Routines
 * without a separator or settings parameter use the settings in force.
 */
#include "platform/os/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/os/Currency.h"
#include "platform/os/Exception.h"
#include "platform/os/FloatText.h"
#include "platform/os/FormatSettings.h"

namespace orv {

namespace {

// ---- Integers -------------------------------------------------------------------------------

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads an integer of `bits` (32 or 64) bits. A decimal number must fit the signed range; a
// hexadecimal one may use every bit and is then taken as the two's complement of that width
// ("$FFFFFFFF" is -1 in 32 bits), as the platform does.
bool ParseInteger(std::string_view text, int bits, int64_t& value) {
  // Only leading blanks are skipped: " 7" is read, "7 " is refused.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  bool hex = false;
  // The sign comes before the prefix, so "-$10" is -16.
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses a text with no digits, such as "", "-" or "$".
  if (i == text.size()) return false;

  const uint64_t mask = bits == 32 ? 0xFFFFFFFFu : std::numeric_limits<uint64_t>::max();
  uint64_t units = 0;
  if (hex) {
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      // Once units exceeds mask >> 4, one more shift would push bits out of the width, so a ninth
      // significant digit fails in 32 bits. Leading zeros do no harm.
      if (digit < 0 || units > (mask >> 4)) return false;
      units = (units << 4) | static_cast<uint64_t>(digit);
    }
  } else {
    // The negative range reaches one further: 2147483648 is allowed in 32 bits only after a minus.
    const uint64_t limit = (mask >> 1) + (negative ? 1 : 0);
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      const unsigned digit = static_cast<unsigned>(text[i] - '0');
      // Tests units * 10 + digit against the limit without computing it, so nothing can overflow.
      // With limit 2147483647 and units 214748364, a digit 7 passes and an 8 is refused.
      if (units > (limit - digit) / 10) return false;
      units = units * 10 + digit;
    }
  }
  // Negates modulo the width: 5 becomes 0xFFFFFFFB in 32 bits, which the cast below turns into -5.
  if (negative) units = (uint64_t{0} - units) & mask;
  // Sign-extends the value of the given width.
  value = bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(units)))
                     : static_cast<int64_t>(units);
  return true;
}

[[noreturn]] void InvalidInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

[[noreturn]] void InvalidFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

// ---- Reals ----------------------------------------------------------------------------------

// A real read from text as 0.Digits x 10^Exponent, Digits without leading zeros.
struct TDecimalText {
  bool Negative = false;
  std::string Digits;
  // "12,5" is held as digits 125 with exponent 2, "0,05" as digit 5 with exponent -1.
  int Exponent = 0;
};

// Blanks, sign, digits with at most one decimal separator (at least one digit in all), an optional
// exponent, blanks; nothing else.
bool ScanReal(std::string_view text, char decimalSeparator, TDecimalText& result) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  result = TDecimalText();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) result.Negative = text[i++] == '-';

  bool anyDigit = false;
  bool afterPoint = false;
  int pointShift = 0;  // digits before the point, counted from the first kept digit
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      // Leading zeros are not stored, but each one after the point lowers the exponent. They still
      // count as digits, so "0" is a valid number.
      if (c == '0' && result.Digits.empty()) {
        if (afterPoint) --pointShift;
        continue;
      }
      result.Digits += c;
      if (!afterPoint) ++pointShift;
    } else if (c == decimalSeparator && !afterPoint) {
      afterPoint = true;
    } else {
      // Whatever stops the loop, a second separator included, must be an exponent or trailing
      // blanks, or the end check refuses the text.
      break;
    }
  }
  if (!anyDigit) return false;

  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    bool anyExponentDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      anyExponentDigit = true;
      // Far beyond any double; kept bounded so that the sum below cannot overflow.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    // An "E" needs at least one digit after it: "1E" and "1E+" are refused.
    if (!anyExponentDigit) return false;
    if (negativeExponent) exponent = -exponent;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;

  while (!result.Digits.empty() && result.Digits.back() == '0') result.Digits.pop_back();
  // The exponent counts from the front of the digits, so dropping trailing zeros leaves it
  // unchanged: "100" is digit 1 with exponent 3. Zero gets exponent 0 whatever was written.
  result.Exponent = result.Digits.empty() ? 0 : static_cast<int>(pointShift + exponent);
  return true;
}

// The nearest double, or false when the value is beyond the double range. A value too small for
// a double becomes zero.
bool DecimalToDouble(const TDecimalText& decimal, double& value) {
  if (decimal.Digits.empty()) {
    // Keeps the sign of a negative zero.
    value = decimal.Negative ? -0.0 : 0.0;
    return true;
  }
  // Writes the digits as a whole number, so the exponent drops by their count: 125 with exponent 2
  // becomes "125e-1". No decimal point is needed, and from_chars ignores the locale.
  std::string text = decimal.Digits;
  text += 'e';
  text += std::to_string(static_cast<int64_t>(decimal.Exponent) -
                         static_cast<int64_t>(decimal.Digits.size()));
  double magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // from_chars gives this same error for values too large and too small; the sign of the exponent
  // tells them apart.
  if (ec == std::errc::result_out_of_range) {
    if (decimal.Exponent > 0) return false;
    magnitude = 0;
  } else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(magnitude)) {
    return false;
  }
  value = decimal.Negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

// ---- Integers -------------------------------------------------------------------------------

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(int64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so the shift brings in zeros and the loop ends; -1 gives sixteen F digits. The do
  // loop writes one digit even for zero, and digits only sets a minimum length.
  uint64_t units = static_cast<uint64_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[units & 15]);
    units >>= 4;
  } while (units != 0);
  if (static_cast<int>(text.size()) < digits)
    text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  int64_t wide = 0;
  if (!ParseInteger(text, 32, wide)) return false;
  // Loses nothing, because a 32-bit parse leaves a value within the int32_t range.
  value = static_cast<int32_t>(wide);
  return true;
}

bool TryStrToInt64(std::string_view text, int64_t& value) { return ParseInteger(text, 64, value); }

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) InvalidInteger(text);
  return value;
}

int64_t StrToInt64(std::string_view text) {
  int64_t value = 0;
  if (!TryStrToInt64(text, value)) InvalidInteger(text);
  return value;
}

// ---- Reals ----------------------------------------------------------------------------------

bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator) {
  TDecimalText decimal;
  return ScanReal(text, decimalSeparator, decimal) && DecimalToDouble(decimal, value);
}

double StrToFloat(std::string_view text, char decimalSeparator) {
  double value = 0;
  if (!TryStrToFloat(text, value, decimalSeparator)) InvalidFloat(text);
  return value;
}

bool TryStrToFloat(std::string_view text, double& value) {
  return TryStrToFloat(text, value, FormatSettings().DecimalSeparator);
}

double StrToFloat(std::string_view text) {
  return StrToFloat(text, FormatSettings().DecimalSeparator);
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

std::string FloatToStr(double value, const TFormatSettings& settings) {
  return FloatToStr(value, settings.DecimalSeparator);
}

std::string FloatToStr(double value, char decimalSeparator) {
  // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 is written as 0.3.
  return FloatToTextGeneral(value, 15, 0, decimalSeparator);
}

// ---- Money ----------------------------------------------------------------------------------

std::string CurrToStr(double amount) {
  const Currency money = Currency::FromDouble(amount);
  // Takes the magnitude in unsigned arithmetic, since the smallest amount has no positive
  // counterpart in int64_t.
  const uint64_t units = money.Value < 0 ? uint64_t{0} - static_cast<uint64_t>(money.Value)
                                         : static_cast<uint64_t>(money.Value);
  std::string text = money.Value < 0 ? "-" : "";
  text += std::to_string(units / 10000);
  // Adding 10000 keeps the leading zeros of the decimals: 500 units become "10500", then "0500",
  // and after trimming "05".
  std::string decimals = std::to_string(units % 10000 + 10000).substr(1);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += FormatSettings().DecimalSeparator + decimals;
  return text;
}

bool TryStrToCurr(std::string_view text, double& amount) {
  TDecimalText decimal;
  Currency money;
  // The digits go straight to Currency without a double in between, so no binary rounding comes
  // before the money rounding.
  if (!ScanReal(text, FormatSettings().DecimalSeparator, decimal) ||
      !Currency::TryFromDecimal(decimal.Negative, decimal.Digits, decimal.Exponent, money))
    return false;
  amount = money.ToDouble();
  return true;
}

double StrToCurr(std::string_view text) {
  double amount = 0;
  if (!TryStrToCurr(text, amount)) InvalidFloat(text);
  return amount;
}

// ---- Rounding -------------------------------------------------------------------------------

int64_t Round(double value) {
  if (std::isnan(value)) throw EInvalidOp();
  // value - trunc(value) is exact, so the half is seen exactly.
  double whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
    whole += std::copysign(1.0, value);
  // 2^63 is itself a double but does not fit int64_t, so the upper bound is exclusive. Infinities
  // reach this test unchanged, because their fraction is NaN and fails both comparisons above.
  if (!(whole >= -0x1p63 && whole < 0x1p63)) throw EInvalidOp();
  return static_cast<int64_t>(whole);
}

double RoundToCurrency(double value) {
  // From 2^48 on, neighbouring doubles are 1/16 or more apart: none has more than four decimals.
  if (std::isfinite(value) && std::fabs(value) >= 0x1p48) return value;
  return Currency::FromDouble(value).ToDouble();
}

// The default also stands in for numbers out of range, such as "2147483648", not only for
// malformed text.
int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}

double StrToFloatDef(std::string_view text, double defaultValue) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : defaultValue;
}

double StrToCurrDef(std::string_view text, double defaultValue) {
  double amount = 0;
  return TryStrToCurr(text, amount) ? amount : defaultValue;
}

}  // namespace orv
