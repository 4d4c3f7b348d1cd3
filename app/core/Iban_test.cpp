#include "app/core/Iban.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The examples the IBAN registry (ISO 13616) and the European Commission publish, and the same
// with one character changed.
TEST(Iban, PublishedExamplesPassAndAChangedCharacterFails) {
  const struct {
    const char* Iban;
    bool Valido;
  } casi[] = {
      {"IT60X0542811101000000123456", true},
      {"GB82WEST12345698765432", true},
      {"DE89370400440532013000", true},
      {"FR1420041010050500013M02606", true},
      {"NO9386011117947", true},             // the shortest, 15 characters
      {"IT60X0542811101000000123457", false},  // the last digit
      {"GB82WEST12345698765433", false},
      {"IT61X0542811101000000123456", false},  // the check digits
      {"DE89370400440532013001", false},
      {"IT60X05428111010", false},             // cut short: its remainder is not 1
      {"NO938601111794", false},               // 14 characters
      {"it60x0542811101000000123456", false},  // lower case, before it is stored upper
      {"IT60-X054-2811-1010-0000-0123-456", false},
      {"6IT0X0542811101000000123456", false},
      {"", false},
  };
  for (const auto& caso : casi) EXPECT_EQ(IbanValido(caso.Iban), caso.Valido) << caso.Iban;
}

}  // namespace
}  // namespace orv
