#include "app/core/CalcoloCedolinoLogica.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/CalcoloCedolino.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/VariazioniRapportoLogica.h"
#include "testing/CedolinoFixture.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::Euro;

// Kowalski Lukasz, hourly, level B, 7.20 off the table, 20 weekly hours (Monday 8, Wednesday 8,
// Friday 4), hired 01/01/2026. February 2026 works Mondays 2, 9, 16, 23, Wednesdays 4, 11, 18, 25
// and Fridays 6, 13, 20, 27: 4 x 8 + 4 x 8 + 4 x 4 = 80 hours, no holiday; March adds Monday 30:
// 88 hours. The band is F1 (pay up to 9.61, CUAF): the worker pays 0.43 an hour.
class TRapportoOrario {
public:
  TRapportoOrario() {
    Id = testing::InserisciRapporto(
        testing::RapportoOrario("B", 20, 7.20, EncodeDate(2026, 1, 1)), "Kowalski", "Lukasz",
        "Rossi");
    testing::InserisciOrario(Id, {8, 0, 8, 0, 4, 0, 0});
    testing::GeneraPresenze(Id, 2026, 2);
    testing::GeneraPresenze(Id, 2026, 3);
  }

  // A change of the hourly pay recorded through the changes form from `decorrenza`.
  void NuovaPaga(const std::string& decorrenza, const std::string& paga) {
    TVariazioniRapportoLogica variazioni;
    TVariazioneDati dati;
    variazioni.MostraRapporto(Id, dati);
    dati.Decorrenza = decorrenza;
    dati.Tipo = "Variazione retribuzione";
    dati.PagaOra = paga;
    ASSERT_TRUE(variazioni.Registra(Id, dati));
  }
  TCedolinoCalcolato Cedolino(int mese) {
    const auto dati = LeggiDatiCedolino(Id, 2026, mese);
    EXPECT_TRUE(dati);
    return CalcolaCedolino(*dati);
  }
  std::string Salvato(const std::string& colonna, int mese = 2) {
    return Programma.Value("SELECT " + colonna + " FROM CEDOLINI WHERE IDRAPPORTO=" +
                           std::to_string(Id) + " AND MESE=" + std::to_string(mese));
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 3, 10) + EncodeTime(9, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int Id = 0;
};

class TerminiDelMeseTest : public ::testing::Test, public TRapportoOrario {};

// February saved at 7.20 is computed again after a change of pay from 01/03 to the same figures,
// without a word; March is priced at the new pay.
TEST_F(TerminiDelMeseTest, APastMonthComputedAgainIsTheMonthSaved) {
  TCalcoloCedolinoLogica logica;
  ASSERT_TRUE(logica.Calcola(Id, 2026, 2));
  logica.SalvaBozza();
  EXPECT_EQ(Salvato("LORDO"), "576");  // 80 x 7.20
  NuovaPaga("01/03/2026", "7,80");
  const size_t messaggi = Dialoghi.Texts().size();

  ASSERT_TRUE(logica.Calcola(Id, 2026, 2));
  EXPECT_EQ(Dialoghi.Texts().size(), messaggi);  // nothing to say
  EXPECT_EQ(logica.Cedolino()->Figure.FLordo, Euro(576.00));
  EXPECT_EQ(logica.Cedolino()->Figure.FNetto, Euro(541.60));  // 576.00 - 80 x 0.43
  EXPECT_EQ(logica.Cedolino()->Figure.FPagaOrariaRapporto, Euro(7.20));
  logica.SalvaBozza();
  EXPECT_EQ(Dialoghi.Texts().back(), "Cedolino salvato/aggiornato.");
  EXPECT_EQ(Salvato("LORDO"), "576");
  EXPECT_EQ(Cedolino(3).Figure.FLordo, Euro(686.40));  // 88 x 7.80
}

// A change that starts inside a month prices the whole month (the terms of its last day); one
// that starts on the 1st of the next leaves it alone. February stays 80 x 7.20 = 576.00 each time.
TEST(TerminiDelMese, AChangeInsideAMonthPricesTheWholeMonth) {
  const struct {
    const char* decorrenza;
    double marzo;
  } casi[] = {{"01/03/2026", 686.40},   // 88 x 7.80
              {"16/03/2026", 686.40},   // the same: March's last day has 7.80
              {"31/03/2026", 686.40},
              {"01/04/2026", 633.60}};  // 88 x 7.20
  for (const auto& c : casi) {
    TRapportoOrario caso;
    caso.NuovaPaga(c.decorrenza, "7,80");
    EXPECT_EQ(caso.Cedolino(2).Figure.FLordo, Euro(576.00)) << c.decorrenza;
    EXPECT_EQ(caso.Cedolino(3).Figure.FLordo, Euro(c.marzo)) << c.decorrenza;
  }
}

// A saved payslip is not replaced without a question. A change from 01/02 makes February 80 x
// 7.80 = 624.00, net 624.00 - 34.40 = 589.60 against the 541.60 saved: the calculation says so,
// the save asks (No keeps the saved one) and, once the payslip is filed as PDF, says the PDF must
// be filed again.
TEST_F(TerminiDelMeseTest, ASavedPayslipIsReplacedOnlyWhenTheUserSays) {
  TCalcoloCedolinoLogica logica;
  ASSERT_TRUE(logica.Calcola(Id, 2026, 2));
  logica.SalvaBozza();
  NuovaPaga("01/02/2026", "7,80");

  const std::string diverso =
      "Il cedolino di Febbraio 2026 salvato il 10/03/2026 ha netto 541,60; il nuovo calcolo dà "
      "589,60.";
  ASSERT_TRUE(logica.Calcola(Id, 2026, 2));
  EXPECT_EQ(Dialoghi.Texts().back(), diverso);
  EXPECT_EQ(Dialoghi.Records().back().Kind, "MessageDlg");

  Dialoghi.Answer(mrNo);
  logica.SalvaBozza();
  EXPECT_EQ(Dialoghi.Texts().back(), diverso + "\nSostituire il cedolino salvato?");
  EXPECT_EQ(Dialoghi.Records().back().Default, mbNo);
  EXPECT_EQ(Salvato("NETTO"), "541,6");

  Dialoghi.Answer(mrYes);
  logica.SalvaBozza();
  EXPECT_EQ(Dialoghi.Texts().back(), "Cedolino salvato/aggiornato.");
  EXPECT_EQ(Salvato("NETTO"), "589,6");

  // Filed as PDF, then changed again (8.00: 640.00 - 34.40 = 605.60).
  const TPostoArchivio posto = PostoCedolinoPDF({Id, 2026, 2});
  std::ofstream(posto.Percorso()) << "%PDF";
  NuovaPaga("01/02/2026", "8,00");
  ASSERT_TRUE(logica.Calcola(Id, 2026, 2));
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Il cedolino di Febbraio 2026 salvato il 10/03/2026 ha netto 589,60; il nuovo "
            "calcolo dà 605,60. Il PDF del cedolino è già archiviato: dopo il salvataggio va "
            "archiviato di nuovo.");
}

// A monthly live-in worker on the table whose level goes from BS to C from 01/03/2026: February is
// priced at the BS minimum (1,053.39), March at C's (1,123.63).
TEST(TerminiDelMese, AMonthlyWorkerWhoseLevelChanges) {
  testing::TProgramFixture programma(EncodeDate(2026, 3, 10));
  testing::TScriptedDialogs dialoghi;
  const int id = testing::InserisciRapporto(
      testing::RapportoCCNL("MENSILE", "BS", true, 54, EncodeDate(2025, 9, 1)), "Beta", "Bice",
      "Datore B");
  programma.Execute("UPDATE RAPPORTI_LAVORO SET PAGA_MENSILE=1053.39");
  TVariazioniRapportoLogica variazioni;
  TVariazioneDati dati;
  variazioni.MostraRapporto(id, dati);
  dati.Decorrenza = "01/03/2026";
  dati.Tipo = "Variazione livello/mansione";
  dati.Livello = "C";
  dati.PagaMese = "1123,63";
  ASSERT_TRUE(variazioni.Registra(id, dati));

  const struct {
    int mese;
    const char* livello;
    double minimo;
  } casi[] = {{2, "BS", 1053.39}, {3, "C", 1123.63}};
  for (const auto& c : casi) {
    const TCedolinoCalcolato cedolino = CalcolaCedolino(*LeggiDatiCedolino(id, 2026, c.mese));
    EXPECT_EQ(cedolino.Figure.FLivello, c.livello) << c.mese;
    EXPECT_EQ(cedolino.Figure.FMinimoCCNL, Euro(c.minimo)) << c.mese;
    EXPECT_EQ(cedolino.Figure.FLordo, Euro(c.minimo)) << c.mese;
  }
}

}  // namespace
}  // namespace orv
