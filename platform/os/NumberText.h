// Numbers to text and back with the platform's rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct TFormatSettings;

std::string IntToStr(int64_t value);
// Upper-case hexadecimal digits, at least `digits` of them. A negative value shows its 64-bit
// two's complement; pass a 32-bit value as uint32_t for its eight digits.
std::string IntToHex(int64_t value, int digits);

// Strict integer parsing: optional leading blanks (spaces), an optional sign, then decimal digits
// or a hexadecimal number ("$1F", "0x1F"); nothing may follow. A decimal number must fit the
// signed range; a hexadecimal one may use every bit of the width and is then taken as its two's
// complement ("$FFFFFFFF" is -1 in 32 bits), a sign before it negating that. A text that is not
// such a number or does not fit raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);

// Real parsing: optional blanks (spaces) around, an optional sign, at least one digit with at
// most one decimal separator (the given one), an optional exponent "E[+-]digits". No thousands
// separators, no "nan", "inf" or hexadecimal forms. The result is the nearest double; one beyond
// the double range is refused, one too small for a double is zero. StrToFloat raises
// EConvertError "'%s' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator);
double StrToFloat(std::string_view text, char decimalSeparator);
// The same with the decimal separator of the current format settings.
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);

// The reads that take a text which is not a number as a default (0 for the forms' fields): the
// strict parsers above with the settings' decimal separator, and `defaultValue` where they refuse.
// No thousands separators are read, so "1.404,51" is not a number.
int32_t StrToIntDef(std::string_view text, int32_t defaultValue);
double StrToFloatDef(std::string_view text, double defaultValue);
double StrToCurrDef(std::string_view text, double defaultValue);

// General float text: at most 15 significant digits (rounded as FloatText.h says), trailing zeros
// dropped; fixed from 0,0001 up to 999999999999999, scientific outside that ("1E15", "1E-5",
// "1,5E-7": no "+", no leading zeros in the exponent); the decimal separator of the settings.
// Zero (also negative zero) gives "0", NaN "NAN", infinities "INF" and "-INF".
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStr(double value, char decimalSeparator);

// Money amounts (four decimals) as text and back with the settings' decimal separator. CurrToStr
// rounds to four decimals as Currency::FromDouble does (EOverflow out of the money range) and
// writes them without trailing zeros, thousands separators or currency symbol. StrToCurr parses
// like StrToFloat and rounds the decimal text itself to four decimals (half to even, so
// "0,00015" is 0.0002); out of the money range (+-922337203685477.5807) raises EConvertError
// "'%s' is not a valid floating point value".
std::string CurrToStr(double amount);
double StrToCurr(std::string_view text);
bool TryStrToCurr(std::string_view text, double& amount);

// Rounding to an integer, halves to even (2.5 -> 2, 3.5 -> 4). A value outside the 64-bit range
// raises EInvalidOp.
int64_t Round(double value);
// Rounding to four decimals, halves to even, as money amounts are kept (Currency::FromDouble:
// the halves of the decimal the double stands for). Any finite value is accepted; NaN raises
// EInvalidOp and an infinity EOverflow.
double RoundToCurrency(double value);

}  // namespace orv
