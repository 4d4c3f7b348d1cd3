// The decimal digits of a real and the text forms built on them, shared by Format and the number
// text routines. Digits are rounded half away from zero from the value's 17 significant digits.
#pragma once

#include <string>

namespace orv {

// A real as 0.Digits x 10^Exponent; Digits has no trailing zeros and is empty for zero (after
// rounding). Special values have Digits empty and Special set to "INF" or "NAN".
struct TFloatRec {
  int Exponent = 0;
  bool Negative = false;
  std::string Digits;
  std::string Special;
};

// At most `precision` significant digits and at most `decimals` digits after the point.
TFloatRec FloatToDecimal(double value, int precision, int decimals);
// The digits of a value already rounded to `decimals`: those before the point (none below 1) and
// exactly `decimals` after it, zeros filling what the record does not hold.
void FixedDigits(const TFloatRec& rec, int decimals, std::string& whole, std::string& fraction);
// Inserts the separator every three digits from the right; nothing when the separator is 0.
void InsertThousands(std::string& integerPart, char separator);

// General form: fixed when the exponent allows, else scientific ("1,5E-7", "1E20": no "+", the
// exponent with at least expDigits digits). Trailing zeros dropped.
std::string FloatToTextGeneral(double value, int precision, int expDigits, char decimalSeparator);
// Fixed form with exactly `decimals` decimals, thousands separators when thousandSeparator is not
// 0. Values of 1E18 and above fall back to the scientific form.
std::string FloatToTextFixed(double value, int decimals, char decimalSeparator,
                             char thousandSeparator = 0);
// Scientific form with `precision` significant digits and a signed exponent of at least
// expDigits digits ("1,50000000000000E+000").
std::string FloatToTextExponent(double value, int precision, int expDigits, char decimalSeparator);

}  // namespace orv
