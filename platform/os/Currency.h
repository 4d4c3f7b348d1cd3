// The program's money amount: a fixed-point number with four decimals, kept as a 64-bit count of
// ten-thousandths (12,5 is 125000). Amounts move between the engine's doubles and this form only
// through FromDouble and ToDouble, so every such move rounds to four decimals the same way.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace orv {

struct Currency {
  int64_t Value = 0;  // ten-thousandths of the unit

  // The double rounded to four decimals, halves to even. The halves are those of the decimal the
  // double stands for (its shortest text that reads back as the same double), so 0.00015 gives
  // 0.0002 and 0.00005 gives 0 although neither is exact in binary. NaN raises EInvalidOp; an
  // infinity or an amount outside +-922337203685477.5807 raises EOverflow.
  static Currency FromDouble(double amount);

  // The amount 0.digits x 10^exponent (digits: decimal digits only, possibly empty for zero)
  // rounded to four decimals, halves to even. False, and result untouched, when it is out of
  // range. The parsers build amounts from text through it, so no binary rounding comes between.
  static bool TryFromDecimal(bool negative, std::string_view digits, int exponent,
                             Currency& result);

  // The nearest double to the amount. Amounts below 2^38 (about 2.7E11) come back unchanged
  // through FromDouble; larger ones may move by a ten-thousandth, as doubles there are
  // further apart than that.
  double ToDouble() const;

  friend bool operator==(Currency, Currency) = default;
  friend auto operator<=>(Currency, Currency) = default;

  // Sums and differences that do not fit raise EIntOverflow.
  friend Currency operator+(Currency a, Currency b);
  friend Currency operator-(Currency a, Currency b);
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }
};

// The amount to the cent as a money picture with two decimals shows it: its exact four decimals
// rounded halves away from zero (28.0450 is 28.05, -28.0450 is -28.05, 38.9867 is 38.99). Sums
// of these are the sums a reader of the shown figures finds.
Currency RoundToCents(Currency amount);

}  // namespace orv
