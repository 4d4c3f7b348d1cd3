// Numbers to text and back with the platform's rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct TFormatSettings;

std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);

// Strict integer parsing: optional leading blanks, an optional sign, then decimal digits or a
// hexadecimal number ("$1F", "0x1F"); nothing may follow. A text that is not such a number or
// does not fit raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);

// Real parsing: optional blanks around, an optional sign, digits with at most one
// decimal separator (the given one), an optional exponent "E[+-]digits". No thousands separators,
// no "nan", "inf" or hexadecimal forms. A result that is not finite is refused. StrToFloat raises
// EConvertError "'%s' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator);
double StrToFloat(std::string_view text, char decimalSeparator);
// The same with the decimal separator of the current format settings.
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);

// General float text: at most 15 significant digits, trailing zeros dropped, scientific form
// ("1E20", "1,5E-5") when the decimal exponent is above 15 or below -4; the decimal separator of
// the settings. NaN gives "NAN", infinities "INF" and "-INF".
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStr(double value, char decimalSeparator);

// Money amounts (four decimals) as text and back with the settings' decimal separator. CurrToStr is
// general form with up to four decimals, no thousands separators, no currency symbol. StrToCurr
// parses like StrToFloat and rounds to four decimals (half to even); out of the money range
// (+-922337203685477.5807) raises EConvertError "'%s' is not a valid floating point value".
std::string CurrToStr(double amount);
double StrToCurr(std::string_view text);
bool TryStrToCurr(std::string_view text, double& amount);

// Rounding to an integer, halves to even (2.5 -> 2, 3.5 -> 4). A value outside the 64-bit range
// raises EInvalidOp.
int64_t Round(double value);
// Rounding to four decimals, halves to even, as money amounts are kept.
double RoundToCurrency(double value);

}  // namespace orv
