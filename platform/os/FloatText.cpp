/*
 * Turns a double into decimal digits and lays those digits out as text. FloatToDecimal does all
 * the rounding; the three FloatToText functions choose its limits and format the record it
 * returns, the fixed form by way of FixedDigits and InsertThousands. Special values are answered
 * before any layout, and zero arrives as an empty digit string that each layout must handle.
 */
#include "platform/os/FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orv {

namespace {

// Adds one unit at the last digit; returns true when the carry ran out of the front.
bool IncrementDigits(std::string& digits) {
  // "129" becomes "130". "99" becomes "100" and answers true; the string is then one longer, so
  // the caller must raise its exponent. An empty string becomes "1", also with true.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string text = exponent < 0 ? "-" : (plusSign ? "+" : "");
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  return text + digits;
}

}  // namespace

void InsertThousands(std::string& integerPart, char separator) {
  if (separator == 0) return;
  // Working from the right keeps the smaller positions valid: "1234567" gets separators at 4 and
  // then 1, giving "1,234,567". The text must be digits only, since a sign would be counted as
  // one.
  for (int i = static_cast<int>(integerPart.size()) - 3; i > 0; i -= 3)
    integerPart.insert(static_cast<size_t>(i), 1, separator);
}

void FixedDigits(const TFloatRec& rec, int decimals, std::string& whole, std::string& fraction) {
  const std::string& d = rec.Digits;
  const int n = static_cast<int>(d.size());
  whole.clear();
  for (int i = 0; i < rec.Exponent; ++i) whole += i < n ? d[static_cast<size_t>(i)] : '0';
  fraction.clear();
  // Positions before the first digit are zeros too: 0.05 is held as "5" with Exponent -1, so two
  // decimals read positions -1 and 0 and give "05".
  for (int i = rec.Exponent; i < rec.Exponent + decimals; ++i)
    fraction += i >= 0 && i < n ? d[static_cast<size_t>(i)] : '0';
}

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
  TFloatRec rec;
  rec.Negative = std::signbit(value);
  if (std::isnan(value)) {
    rec.Special = "NAN";
    rec.Negative = false;
    return rec;
  }
  if (std::isinf(value)) {
    rec.Special = "INF";
    return rec;
  }
  // Negative zero returns here with Negative set and no digits, so a layout must look at Digits
  // before writing a minus.
  if (value == 0) return rec;

  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
  // "d.dddddddddddddddde[+-]xx"
  std::string digits(1, buffer[0]);
  digits.append(buffer + 2, 16);
  // The exponent's sign stands at offset 19: two characters, 16 digits and the "e" come before it.
  // One is added because the record puts the point before the first digit, so 1.5 is 0.15 x 10^1.
  rec.Exponent = std::atoi(buffer + 19) + 1;

  // How many digits survive both limits. For 1234.567 with precision 18 and 2 decimals it is
  // min(18, 4 + 2) = 6, and the seventh digit decides the rounding.
  const long keep = std::min<long>(precision, static_cast<long>(rec.Exponent) + decimals);
  // The value is below a tenth of the last kept place, so it rounds to zero.
  if (keep < 0) {
    rec.Digits.clear();
    rec.Exponent = 0;
    return rec;
  }
  if (keep < static_cast<long>(digits.size())) {
    // With keep at 0 the first digit alone decides: 0.75 without decimals drops every digit, and
    // the carry then makes "1" with Exponent 1.
    const bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (roundUp && IncrementDigits(digits)) ++rec.Exponent;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) rec.Exponent = 0;
  rec.Digits = digits;
  return rec;
}

std::string FloatToTextGeneral(double value, int precision, int expDigits, char decimalSeparator) {
  // So many decimals never limit a double, which leaves precision as the only bound.
  const TFloatRec rec = FloatToDecimal(value, precision, 9999);
  if (!rec.Special.empty()) return (rec.Negative ? "-" : "") + rec.Special;
  if (rec.Digits.empty()) return "0";
  std::string text = rec.Negative ? "-" : "";
  const std::string& d = rec.Digits;
  const int n = static_cast<int>(d.size());
  // 0.0001 has Exponent -3 and stays fixed, while 0.00001 goes scientific. At precision 15, 1E15
  // has Exponent 16 and does too.
  if (rec.Exponent > precision || rec.Exponent < -3) {
    text += d[0];
    if (n > 1) text += decimalSeparator + d.substr(1);
    return text + "E" + ExponentText(rec.Exponent - 1, expDigits, false);
  }
  if (rec.Exponent <= 0) {
    text += "0";
    text += decimalSeparator;
    text.append(static_cast<size_t>(-rec.Exponent), '0');
    return text + d;
  }
  if (n <= rec.Exponent) return text + d + std::string(static_cast<size_t>(rec.Exponent - n), '0');
  return text + d.substr(0, static_cast<size_t>(rec.Exponent)) + decimalSeparator +
         d.substr(static_cast<size_t>(rec.Exponent));
}

std::string FloatToTextFixed(double value, int decimals, char decimalSeparator,
                             char thousandSeparator) {
  // Infinities are kept out of this branch so that they reach the Special test below.
  if (std::isfinite(value) && std::fabs(value) >= 1e18)
    return FloatToTextExponent(value, 18, 3, decimalSeparator);
  const TFloatRec rec = FloatToDecimal(value, 18, decimals);
  if (!rec.Special.empty()) return (rec.Negative ? "-" : "") + rec.Special;
  std::string integerPart, fraction;
  // Negative decimals have already rounded left of the point, 1250 with -2 giving 1300; here they
  // just mean no fraction.
  FixedDigits(rec, std::max(decimals, 0), integerPart, fraction);
  if (integerPart.empty()) integerPart.push_back('0');
  InsertThousands(integerPart, thousandSeparator);
  // A value rounded to zero loses its sign: -0.001 with two decimals gives zero without a minus.
  std::string text = (rec.Negative && !rec.Digits.empty() ? "-" : "") + integerPart;
  if (decimals > 0) text += decimalSeparator + fraction;
  return text;
}

std::string FloatToTextExponent(double value, int precision, int expDigits, char decimalSeparator) {
  const TFloatRec rec = FloatToDecimal(value, precision, 9999);
  if (!rec.Special.empty()) return (rec.Negative ? "-" : "") + rec.Special;
  std::string d = rec.Digits.empty() ? "0" : rec.Digits;
  // Puts back the trailing zeros that FloatToDecimal removed, so that the mantissa has its full
  // length.
  d.resize(static_cast<size_t>(std::max(precision, 1)), '0');
  std::string text = rec.Negative && !rec.Digits.empty() ? "-" : "";
  text += d[0];
  if (precision > 1) text += decimalSeparator + d.substr(1);
  const int exponent = rec.Digits.empty() ? 0 : rec.Exponent - 1;
  return text + "E" + ExponentText(exponent, expDigits, true);
}

}  // namespace orv
