#include "app/core/CodiceFiscale.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Check letters worked by hand. A character in an odd place (1st, 3rd, ... 15th) adds its odd
// value (A or 0: 1, B or 1: 0, C or 2: 5, D or 3: 7, E or 4: 9, F or 5: 13, G or 6: 15,
// H or 7: 17, I or 8: 19, J or 9: 21, K 2, L 4, M 18, N 20, O 11, P 3, Q 6, R 8, S 12, T 14,
// U 16, V 10, W 22, X 25, Y 24, Z 23); one in an even place its rank (A or 0: 0 ... Z: 25);
// the check letter is the sum modulo 26 counted from A.
//
// RSSMRA85T10A562: odd places R S R 8 T 0 5 2 = 8+12+8+19+14+1+13+5 = 80; even places
// S M A 5 1 A 6 = 18+12+0+5+1+0+6 = 42; 122 mod 26 = 18: S.
// Its omocode with the last digit 2 written N: the 15th place (odd) adds N's 20 for 2's 5, sum
// 137, 137 mod 26 = 7: H. With the 14th digit 6 written S too: the even place adds S's 18 for
// 6's 6, sum 149, 149 mod 26 = 19: T.
// VRDGPP80A41H501 (places V1 R2 D3 G4 P5 P6 8_7 0_8 A9 4_10 1_11 H12 5_13 0_14 1_15): odd
// V D P 8 A 1 5 1 = 10+7+3+19+1+0+13+0 = 53; even R G P 0 4 H 0 = 17+6+15+0+4+7+0 = 49;
// 102 mod 26 = 24: Y.
//
// Eleven digits: the first ten add up, those in the even places doubled less 9 above 9; the
// check digit makes the sum a multiple of ten. 1234567890: 1+3+5+7+9 = 25, 4+8+3+7+0 = 22, sum
// 47, check 3. 00743110157: 0+7+3+1+0 = 11, 0+8+2+0+2 = 12 (4x2 8, 1x2 2, 1x2 2), sum 23,
// check 7.
TEST(CodiceFiscale, ValidAndInvalidCodes) {
  const struct {
    const char* Codice;
    bool Valido;
  } casi[] = {
      {"RSSMRA85T10A562S", true},
      {"RSSMRA85T10A56NH", true},   // omocode: one digit written as a letter
      {"RSSMRA85T10A5SNT", true},   // two
      {"VRDGPP80A41H501Y", true},   // a woman's day, 41
      {"12345678903", true},
      {"00743110157", true},
      {"RSSMRA85T10A562T", false},  // the check letter of another code
      {"RSSMRA85T10A56NS", false},  // an omocode keeping the check letter of the plain code
      {"RSSMRA85T10A56AS", false},  // A stands for no digit
      {"RSSMRA85F10A562S", false},  // F is no month
      {"RSSMRA85T32A562S", false},  // no day 32
      {"RSSMRA85T10A562", false},   // 15 characters
      {"rssmra85t10a562s", false},  // as typed, before it is stored in upper case
      {"12345678901", false},
      {"1234567890A", false},
      {"", false},
  };
  for (const auto& caso : casi)
    EXPECT_EQ(CodiceFiscaleValido(caso.Codice), caso.Valido) << caso.Codice;
}

TEST(CodiceFiscale, StoredTrimmedInUpperCase) {
  EXPECT_EQ(CodiceFiscaleNormalizzato("  rssMRA85t10a562s "), "RSSMRA85T10A562S");
  EXPECT_TRUE(CodiceFiscaleValido(CodiceFiscaleNormalizzato(" rssmra85t10a562s")));
  EXPECT_EQ(CodiceFiscaleNormalizzato("   "), "");
}

}  // namespace
}  // namespace orv
