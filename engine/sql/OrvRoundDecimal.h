// Decimal rounding of binary reals: ROUND's nine modes with a tolerance that counts a value within
// a few units of the last double digit of a tie as the tie (2.675, stored just below, rounds like
// the decimal 2.675). Computed in long double, which has 64 mantissa bits here.
#pragma once

#include <cstdint>

namespace orv {

// The rounding modes: 1 HALFEVEN, 2 HALFPOS, 3 HALFNEG, 4 HALFDOWN, 5 HALFUP, 6 RNDNEG, 7 RNDPOS,
// 8 RNDDOWN, 9 RNDUP; 0 leaves the value as it is.
constexpr uint8_t RoundModeHalfEven = 1;
constexpr uint8_t RoundModeCount = 9;

// x rounded to digits decimal places (negative: to tens, hundreds, ...) in the mode. NaN and
// infinity come back unchanged; so does x when its scaled value passes the 64-bit range (it has
// no digits to round there); an infinite scale with negative digits gives 0.
long double RoundWithTolerance(int32_t digits, uint8_t mode, double tolerance, long double x);
// RoundWithTolerance with the tolerance 5.481726184209375e-16.
long double RoundDecimal(int32_t digits, uint8_t mode, double x);
// True for NaN and the infinities.
bool IsNaNOrInfinity(long double x);

}  // namespace orv
