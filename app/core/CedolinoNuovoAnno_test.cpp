// The January payslip of a new year, after the household has entered the year's CCNL minimum and
// contribution band through the two reference editors' logic, as the grids do: each new row
// starts from the previous year's row and only what changed is typed.
#include <gtest/gtest.h>

#include <array>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/ContributiDomesticiLogica.h"
#include "app/core/RetribuzioniCCNLLogica.h"
#include "testing/CedolinoFixture.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::Euro;

// Moves `dati` to its first row whose fields hold the texts given; false when none does.
bool Vai(TDataSet& dati, const std::vector<std::pair<const char*, const char*>>& valori) {
  for (dati.First(); !dati.Eof(); dati.Next()) {
    bool trovata = true;
    for (const auto& [campo, testo] : valori)
      trovata = trovata && dati.FieldByName(campo)->AsString() == testo;
    if (trovata) return true;
  }
  return false;
}

TEST(CedolinoNuovoAnno, JanuaryUsesTheMinimumAndTheBandEnteredForTheNewYear) {
  testing::TProgramFixture programma(EncodeDate(2027, 1, 20));
  // Hourly, level B, not live-in, 20 hours a week (Monday 8, Wednesday 8, Friday 4), CUAF.
  const int id = testing::InserisciRapporto(
      testing::RapportoCCNL("ORARIA", "B", false, 20, EncodeDate(2026, 4, 1)), "Alfa", "Ada",
      "Datore A");
  testing::InserisciOrario(id, std::array<double, 7>{8, 0, 8, 0, 4, 0, 0});
  testing::GeneraPresenze(id, 2027, 1);
  testing::TScriptedDialogs dialoghi;
  TCalcoloCedolinoLogica cedolino;
  cedolino.CaricaRapporti();

  // Before the new tables: the 2026 minimum still in force, no 2027 band, no contributions.
  ASSERT_TRUE(cedolino.Calcola(id, 2027, 1));
  EXPECT_EQ(cedolino.Cedolino()->Figure.FMinimoCCNL, Euro(7.01));
  EXPECT_EQ(cedolino.Info(),
            "ATTENZIONE: tabella contributiva non trovata per anno/rapporto selezionato.");
  EXPECT_EQ(cedolino.Cedolino()->Figure.FContributi, Euro(0));

  // The 2027 minimum of level B, not live-in, hourly: 7,20 from 1 January 2027.
  TRetribuzioniCCNLLogica ccnl;
  ccnl.Apri();
  ASSERT_TRUE(Vai(ccnl.Tbl(), {{"LIVELLO", "B"}, {"TIPO", "NON_CONVIVENTE"}}));
  ccnl.Tbl().Insert();
  ccnl.Tbl().FieldByName("MINIMO")->SetText("7,20");
  ccnl.Tbl().Post();
  // The 2027 band F1, indefinite term, with CUAF: pay up to 9,80, 1,75 an hour, 0,44 the worker's.
  TContributiDomesticiLogica fasce;
  fasce.Apri();
  fasce.Modifica();
  ASSERT_TRUE(Vai(fasce.Q(), {{"TIPO_FASCIA", "F1"}, {"TEMPO_DETERMINATO", "False"}, {"CUAF", "True"}}));
  fasce.Q().Insert();
  fasce.Q().FieldByName("RETRIBUZIONE_A")->SetText("9,80");
  fasce.Q().FieldByName("CONTRIBUTO_ORARIO")->SetText("1,75");
  fasce.Q().FieldByName("QUOTA_LAVORATORE")->SetText("0,44");
  fasce.Salva();

  // January 2027: Mondays 4, 11, 18, 25 (32 h), Wednesdays 13, 20, 27 (24 h), Fridays 8, 15, 22,
  // 29 (16 h): 72 ordinary hours at 7,20 = 518,40. New Year's Day (a Friday) and Epiphany (a
  // Wednesday) are paid 20 / 6 hours each: 6,6667 h x 7,20 = 48,00. Gross 566,40.
  // Contribution hours 78,6667 in band F1 2027: worker 0,44 x 78,6667 = 34,6133, 34,61; employer
  // 1,31 x 78,6667 = 103,0533, 103,05; net 566,40 - 34,61 = 531,79.
  // 13th 566,40 / 12 = 47,20; TFR (566,40 + 47,20) / 13,5 = 45,4519, 45,45.
  ASSERT_TRUE(cedolino.Calcola(id, 2027, 1));
  const TCedolinoCalcolato& c = *cedolino.Cedolino();
  testing::ExpectVoci(c.Voci, {{"ORD", 72, 7.20, 0, 518.40, "COMP"},
                               {"FES", 2 * 20.0 / 6, 7.20, 0, 48.00, "COMP"},
                               {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                               {"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"},
                               {"13RATEO", 1, 47.20, 0, 47.20, "RATEO"},
                               {"TFR", 1, 45.45, 0, 45.45, "RATEO"},
                               {"INPS", 72 + 2 * 20.0 / 6, 0.44, 0, -34.61, "TRATT"}});
  EXPECT_EQ(c.Figure.FMinimoCCNL, Euro(7.20));
  EXPECT_EQ(c.Figure.FDecorrenzaCCNL, EncodeDate(2027, 1, 1));
  EXPECT_EQ(c.Figure.FLordo, Euro(566.40));
  EXPECT_EQ(c.Figure.FContributi, Euro(34.61));
  EXPECT_EQ(c.Figure.FContributiDatore, Euro(103.05));
  EXPECT_EQ(c.Figure.FNetto, Euro(531.79));
  EXPECT_EQ(cedolino.Info(), "INPS 2027: 78,67 ore contributive; contributo totale/orario 1,75 EUR.");
}

}  // namespace
}  // namespace orv
