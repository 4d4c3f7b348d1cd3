#include "platform/os/Currency.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/os/Exception.h"

namespace orv {

bool Currency::TryFromDecimal(bool negative, std::string_view digits, int exponent,
                              Currency& result) {
  while (!digits.empty() && digits.front() == '0') {
    digits.remove_prefix(1);
    --exponent;
  }
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  if (digits.empty()) {
    result.Value = 0;
    return true;
  }

  // The count of ten-thousandths has `whole` digits before the point.
  const int64_t whole = static_cast<int64_t>(exponent) + 4;
  if (whole > 19) return false;
  uint64_t units = 0;
  for (int64_t i = 0; i < whole; ++i) {
    const unsigned digit =
        i < static_cast<int64_t>(digits.size()) ? static_cast<unsigned>(digits[i] - '0') : 0;
    if (units > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    units = units * 10 + digit;
  }

  // Halves to even: look at the first dropped digit and whether anything follows it.
  if (whole >= 0 && whole < static_cast<int64_t>(digits.size())) {
    const char first = digits[static_cast<size_t>(whole)];
    const bool more = static_cast<int64_t>(digits.size()) > whole + 1;  // no trailing zeros
    if (first > '5' || (first == '5' && (more || (units & 1) != 0))) ++units;
  }

  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (units > limit) return false;
  // Negation in unsigned arithmetic, so that the smallest amount needs no signed overflow.
  result.Value = static_cast<int64_t>(negative ? uint64_t{0} - units : units);
  return true;
}

Currency Currency::FromDouble(double amount) {
  if (std::isnan(amount)) throw EInvalidOp();
  if (std::isinf(amount)) throw EOverflow();
  // The shortest round-trip form, "d.ddde[+-]xx", gives the decimal the double stands for.
  char buffer[40];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::scientific);
  if (ec != std::errc()) throw EOverflow();
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  const size_t e = text.find('e');
  std::string digits(1, text[0]);
  if (e > 2) digits.append(text.substr(2, e - 2));
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  Currency result;
  if (!TryFromDecimal(std::signbit(amount), digits, exponent, result)) throw EOverflow();
  return result;
}

double Currency::ToDouble() const { return static_cast<double>(Value) / 10000.0; }

Currency operator+(Currency a, Currency b) {
  Currency sum;
  if (__builtin_add_overflow(a.Value, b.Value, &sum.Value)) throw EIntOverflow();
  return sum;
}

Currency operator-(Currency a, Currency b) {
  Currency difference;
  if (__builtin_sub_overflow(a.Value, b.Value, &difference.Value)) throw EIntOverflow();
  return difference;
}

Currency RoundToCents(Currency amount) {
  // The quotient truncates towards zero and the rest keeps the amount's sign; at the ends of the
  // range the rest is below a half, so the result always fits.
  int64_t cents = amount.Value / 100;
  const int64_t rest = amount.Value % 100;
  if (rest >= 50) ++cents;
  if (rest <= -50) --cents;
  return Currency{cents * 100};
}

}  // namespace orv
