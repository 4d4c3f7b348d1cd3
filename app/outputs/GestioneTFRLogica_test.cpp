#include "app/outputs/GestioneTFRLogica.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/Currency.h"

namespace orv {
namespace {

Currency Euro(double valore) { return Currency::FromDouble(valore); }

// The fund's figures are the cents the form shows, so the rows add up to the final fund. Worked
// by hand: revaluation = carried x (1.5 + 0.75 x index) % to the cent, tax = 17 % of that
// revaluation to the cent, final = carried + revaluation - tax + the year's accruals.
TEST(CalcolaFondoTFR, EveryFigureIsInCentsAndTheRowsAddUpToTheFinalFund) {
  struct Caso {
    const char* nome;
    double carried, quote, indice;
    double fondoIniziale, quoteAnno, rivalutazione, imposta, finale;
  };
  const Caso casi[] = {
      // 99.76 x 2.4 % = 2.39424, 2.39; 2.39 x 17 % = 0.4063, 0.41; 99.76 + 2.39 - 0.41 + 110.78
      // = 212.52 (worked with four decimals it was 212.5272, shown 212.53 under rows adding to
      // 212.52).
      {"ended in the year", 99.76, 110.78, 1.2, 99.76, 110.78, 2.39, 0.41, 212.52},
      // 960 x 2.4 % = 23.04; 23.04 x 17 % = 3.9168, 3.92; 979.12.
      {"index 1.2", 960, 0, 1.2, 960, 0, 23.04, 3.92, 979.12},
      // Payslips saved with four decimals: 1,620.108 is 1,620.11; x 2.3111475 % = 37.4431,
      // 37.44; 6.3648, 6.36; 1,620.11 + 37.44 - 6.36 + 1,620.11 = 3,271.30.
      {"four-decimal payslips", 1620.108, 1620.108, 1.08153, 1620.11, 1620.11, 37.44, 6.36,
       3271.30},
      // Half a cent goes away from zero: 10.33 x 1.5 % = 0.15495, 0.1550 then 0.16; 0.0272,
      // 0.03; 10.33 + 0.16 - 0.03 = 10.46.
      {"half a cent", 10.33, 0, 0, 10.33, 0, 0.16, 0.03, 10.46},
      {"first year", 0, 153.39, 0, 0, 153.39, 0, 0, 153.39},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const TFondoTFR f = CalcolaFondoTFR(Euro(c.carried), Euro(c.quote), c.indice);
    EXPECT_EQ(f.FondoIniziale, Euro(c.fondoIniziale));
    EXPECT_EQ(f.QuoteAnno, Euro(c.quoteAnno));
    EXPECT_EQ(f.Rivalutazione, Euro(c.rivalutazione));
    EXPECT_EQ(f.Imposta, Euro(c.imposta));
    EXPECT_EQ(f.FondoFinale, Euro(c.finale));
    EXPECT_EQ(f.FondoFinale, f.FondoIniziale + f.Rivalutazione - f.Imposta + f.QuoteAnno);
  }
}

}  // namespace
}  // namespace orv
