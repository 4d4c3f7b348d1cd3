/*
 * Works out Easter Sunday from the year with integer arithmetic alone.
 */
#include "app/core/Pasqua.h"

namespace orv {

TDateTime CalcolaPasqua(int anno) {
  const int a = anno % 19;
  const int b = anno / 100;
  const int c = anno % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // Holds month and day together: 2026 gives 128, so month 4 and day 4 + 1 = 5.
  const int n = h + l - 7 * m + 114;
  return EncodeDate(anno, n / 31, n % 31 + 1);
}

}  // namespace orv
