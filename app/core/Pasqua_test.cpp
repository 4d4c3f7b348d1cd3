#include "app/core/Pasqua.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Gauss's rule with its two Gregorian exceptions: another road to the same dates.
TDateTime PasquaDiGauss(int anno) {
  const int k = anno / 100;
  const int p = (13 + 8 * k) / 25;
  const int q = k / 4;
  const int M = (15 - p + k - q) % 30;
  const int N = (4 + k - q) % 7;
  const int d = (19 * (anno % 19) + M) % 30;
  const int e = (2 * (anno % 4) + 4 * (anno % 7) + 6 * d + N) % 7;
  if (d == 29 && e == 6) return EncodeDate(anno, 4, 19);
  if (d == 28 && e == 6 && (11 * M + 11) % 30 < 19) return EncodeDate(anno, 4, 18);
  const int marzo = 22 + d + e;
  return marzo <= 31 ? EncodeDate(anno, 3, marzo) : EncodeDate(anno, 4, marzo - 31);
}

TEST(Pasqua, KnownSundays) {
  EXPECT_EQ(CalcolaPasqua(2025), EncodeDate(2025, 4, 20));
  EXPECT_EQ(CalcolaPasqua(2026), EncodeDate(2026, 4, 5));
  // The two exceptions of Gauss's rule fall on these years.
  EXPECT_EQ(CalcolaPasqua(1981), EncodeDate(1981, 4, 19));
  EXPECT_EQ(CalcolaPasqua(1954), EncodeDate(1954, 4, 18));
}

TEST(Pasqua, EveryYearFrom1900To2100AgreesWithGausssRule) {
  for (int anno = 1900; anno <= 2100; ++anno) {
    const TDateTime pasqua = CalcolaPasqua(anno);
    EXPECT_EQ(pasqua, PasquaDiGauss(anno)) << anno;
    EXPECT_EQ(DayOfWeek(pasqua), 1) << anno;  // a Sunday
  }
}

}  // namespace
}  // namespace orv
