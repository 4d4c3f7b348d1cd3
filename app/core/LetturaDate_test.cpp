/*
 * Runs a table of typed texts through LeggiDataDigitata, checking for each both the returned flag
 * and what the output date holds afterwards.
 */
#include "app/core/LetturaDate.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(LetturaDate, ReadsAnItalianDateWithAYearFrom1900To2100AndRefusesTheRest) {
  const struct {
    const char* Testo;
    TDateTime Attesa;  // 0: refused
  } casi[] = {
      {"01/04/2026", EncodeDate(2026, 4, 1)},
      {" 1/4/2026\t", EncodeDate(2026, 4, 1)},
      {"01/01/1900", EncodeDate(1900, 1, 1)},
      {"31/12/2100", EncodeDate(2100, 12, 31)},
      {"29/02/2028", EncodeDate(2028, 2, 29)},
      {"31/12/1899", 0},
      {"01/01/2101", 0},
      {"01/04/206", 0},
      {"01/04/0026", 0},
      {"29/02/2026", 0},
      {"01.04.2026", 0},
      {"", 0},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Testo);
    // Starts at -1, which is neither an expected date nor the 0 that marks a refusal, so even a
    // stray 0 written on refusal fails the test.
    TDateTime data = -1;
    EXPECT_EQ(LeggiDataDigitata(caso.Testo, data), caso.Attesa != 0);
    EXPECT_EQ(data, caso.Attesa != 0 ? caso.Attesa : -1);  // untouched when refused
  }
}

}  // namespace
}  // namespace orv
