#include "app/core/CalcoloLiquidazione.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// Calendar months from a day the target month lacks land on that month's last day.
TEST(CalcoloLiquidazione, MonthsAreAddedOnTheCalendar) {
  const struct {
    TDateTime da;
    int mesi;
    TDateTime atteso;
  } casi[] = {{EncodeDate(2024, 2, 29), 24, EncodeDate(2026, 2, 28)},
              {EncodeDate(2024, 2, 29), 60, EncodeDate(2029, 2, 28)},
              {EncodeDate(2024, 2, 29), 48, EncodeDate(2028, 2, 29)},
              {EncodeDate(2025, 1, 31), 1, EncodeDate(2025, 2, 28)},
              {EncodeDate(2025, 8, 31), 5, EncodeDate(2026, 1, 31)},
              {EncodeDate(2025, 3, 15) + EncodeTime(23, 0, 0, 0), 12, EncodeDate(2026, 3, 15)}};
  for (const auto& caso : casi) {
    SCOPED_TRACE(DateToStr(caso.da) + " + " + std::to_string(caso.mesi));
    EXPECT_EQ(AggiungiMesi(caso.da, caso.mesi), caso.atteso);
  }
}

// The bands of notice: 25 hours are the upper band, the boundary day belongs to the longer
// notice, an ordinary resignation halves only the upper band (rounding up).
TEST(CalcoloLiquidazione, NoticeDays) {
  const TDateTime assunzione = EncodeDate(2024, 2, 29);
  const struct {
    double ore;
    TDateTime cessazione;
    const char* motivo;
    int giorni;
  } casi[] = {
      {25, EncodeDate(2029, 2, 28), "Licenziamento con preavviso", 30},
      {25, EncodeDate(2029, 2, 27), "Licenziamento con preavviso", 15},
      {25, EncodeDate(2029, 2, 28), "Dimissioni ordinarie", 15},
      {25, EncodeDate(2029, 2, 27), "  dimissioni ordinarie ", 8},
      {54, EncodeDate(2024, 3, 1), "Decesso datore di lavoro", 15},
      {20, EncodeDate(2026, 2, 28), "Licenziamento con preavviso", 15},
      {20, EncodeDate(2026, 2, 27), "Licenziamento con preavviso", 8},
      {20, EncodeDate(2026, 2, 28), "Dimissioni ordinarie", 15},
      {20, EncodeDate(2026, 2, 27), "Dimissioni ordinarie", 8},
      {24.99, EncodeDate(2029, 2, 28), "Dimissioni ordinarie", 15},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(std::to_string(caso.ore) + " " + DateToStr(caso.cessazione) + " " + caso.motivo);
    EXPECT_EQ(GiorniPreavviso(assunzione, caso.cessazione, caso.ore, caso.motivo), caso.giorni);
  }
}

}  // namespace
}  // namespace orv
