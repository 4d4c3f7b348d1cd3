/*
 * Rounds a number to a count of decimal digits under a chosen mode. The value is scaled by a power
 * of ten, shifted by a small relative tolerance so that near-ties count as ties, rounded to an
 * integer and scaled back.
 */
#include "engine/sql/OrvRoundDecimal.h"

#include <bit>
#include <cmath>
#include <limits>

namespace orv {

static_assert(std::numeric_limits<long double>::digits == 64,
              "decimal rounding needs the 64-bit mantissa of the x87 extended real");

namespace {

constexpr double RoundTolerance = std::bit_cast<double>(uint64_t{0x3CC3C0000001E5ED});
// 2^63: scaled values at or beyond it have no fraction to round and no 64-bit integer.
constexpr long double Int64Range = 9223372036854775808.0L;

}  // namespace

bool IsNaNOrInfinity(long double x) { return !std::isfinite(x); }

long double RoundWithTolerance(int32_t digits, uint8_t mode, double tolerance, long double x) {
  if (IsNaNOrInfinity(x) || mode == 0) return x;
  const int64_t magnitude = digits < 0 ? -static_cast<int64_t>(digits) : digits;
  long double f = 1.0L;
  for (int64_t i = 0; i < magnitude && std::isfinite(f); ++i) f *= 10.0L;
  const long double tol = std::fabs(static_cast<long double>(tolerance) * x);
  long double s, t;
  if (digits >= 0) {
    s = x * f;
    t = tol * f;
  } else {
    // The rounding unit is beyond the long double range, so x is negligible beside it.
    if (!std::isfinite(f)) return 0.0L;
    s = x / f;
    t = tol / f;
  }
  if (!std::isfinite(s) || std::fabs(s) + t + 1.0L >= Int64Range) return x;
  const auto round = [](long double v) { return std::nearbyintl(v); };
  const long double a = std::fabs(s);
  long double n;
  switch (mode) {
    case 1: {
      // Only near a tie do the two differ, and the even one wins: 2.5 gives 2 and 3, so 2; 3.5
      // gives 3 and 4, so 4.
      const long double n1 = round(s - t);
      const long double n2 = round(s + t);
      n = std::fmod(n1, 2.0L) != 0 ? n2 : n1;
      break;
    }
    // With 2 digits, 1.005 is stored slightly low and scales to just under 100.5; adding t lifts
    // it past the tie, giving 101 and then 1.01.
    case 2: n = round(s + t); break;
    case 3: n = round(s - t); break;
    case 4: n = round(a - t); break;
    case 5: n = round(a + t); break;
    case 6: n = round(s + t - 0.5L); break;
    case 7: n = round(s - t + 0.5L); break;
    case 8: n = round(a + t - 0.5L); break;
    case 9: n = round(a - t + 0.5L); break;
    default: n = round(s); break;
  }
  long double r = digits >= 0 ? n / f : n * f;
  // These modes rounded the magnitude a, so the sign is restored here.
  if ((mode == 4 || mode == 5 || mode == 8 || mode == 9) && x < 0) r = -r;
  return r;
}

long double RoundDecimal(int32_t digits, uint8_t mode, double x) {
  return RoundWithTolerance(digits, mode, RoundTolerance, x);
}

}  // namespace orv
