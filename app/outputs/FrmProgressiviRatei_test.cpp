/*
 * Drives the yearly accruals form through its own controls against a test database and compares
 * the text of the grid, the totals line and the dialogs. Each test inserts its relationships and
 * payslips first and opens the form after, because the combo is filled once, in the form's
 * constructor. Payslips are read at the click on "Carica", so one open form can load several years
 * in turn. The clock stands at 15 April 2026, which is where the year first shown comes from.
 */
#include "app/outputs/FrmProgressiviRatei.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/StringGrid.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TCedolinoDiProva;

class FrmProgressiviRateiTest : public ::testing::Test {
protected:
  // The order of these members matters: they are destroyed from the last to the first, so the form
  // goes before the dialogs and the program it was opened in.
  testing::TProgramFixture FProgramma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs FDialoghi;
  std::unique_ptr<TFrmProgressiviRatei> FForm;

  void Apri() { FForm = std::make_unique<TFrmProgressiviRatei>(nullptr); }
  // The relationship chosen and the year typed as the user does, then "Carica".
  void Carica(int idRapporto, const std::string& anno) {
    // The combo holds the relationships in the order of the logic's list, with no entry before
    // them, so an index in one is an index in the other.
    FForm->cbRapporto->setCurrentIndex(FForm->Logica().Rapporti().IndiceDi(idRapporto));
    FForm->edAnno->setText(QString::fromStdString(anno));
    FForm->btnCarica->click();
  }
  // A column of the grid's data rows.
  std::vector<std::string> Colonna(int col) const {
    std::vector<std::string> celle;
    // Row 0 holds the titles. A grid with nothing loaded still has its blank row, so the answer is
    // then one empty string and not an empty vector.
    for (int row = 1; row < FForm->Grid->RowCount(); ++row)
      celle.push_back(FForm->Grid->Cells(col, row));
    return celle;
  }
  std::string Totali() const { return FForm->lblTotali->text().toStdString(); }
  // A relationship of another worker with no payslips; answers its ID.
  int AltroRapporto(const char* cognome, const char* modalita13 = "DICEMBRE") {
    TRapportoCedolino r = testing::RapportoCCNL("ORARIA", "B", false, 40, EncodeDate(2025, 1, 1));
    r.MODALITA_13 = modalita13;
    return testing::InserisciRapporto(r, cognome, "Lia", "Datore");
  }
};

using TCelle = std::vector<std::string>;

// Running values are added up unrounded and rounded only for show: three months at 140,20 read
// 420,61 and not 420,60, and two at 2,17 read 4,33 and not 4,34.
TEST_F(FrmProgressiviRateiTest, TheWorkedCaseRunsFromZeroInTheYearAndSumsItUp) {
  const int id = testing::InserisciRapportoDAmico();
  testing::InserisciCedoliniDAmico(id);
  Apri();
  EXPECT_EQ(FForm->edAnno->text(), "2026");
  EXPECT_EQ(FForm->Grid->RowCount(), 2) << "nothing loaded before Carica";
  EXPECT_EQ(Colonna(0), TCelle{""});

  Carica(id, "2026");
  EXPECT_EQ(Colonna(0), (TCelle{"1", "2", "3"}));
  EXPECT_EQ(Colonna(1), (TCelle{"2,17", "2,17", "2,17"}));
  EXPECT_EQ(Colonna(3), (TCelle{"2,17", "4,33", "6,50"})) << "earlier years' residue left out";
  EXPECT_EQ(Colonna(6), (TCelle{"1,33", "2,67", "4,00"}));
  EXPECT_EQ(Colonna(7), (TCelle{"140,20", "280,40", "420,61"}));
  EXPECT_EQ(Colonna(9), (TCelle{"140,20", "280,40", "420,61"}));
  EXPECT_EQ(Colonna(10), (TCelle{"135,01", "270,02", "405,03"}));
  const std::string totali =
      "Ferie: maturate 6,50 - godute 0,00 = residue 6,50 gg   |  Permessi: maturati 4,00 - goduti "
      "0,00 = residui 4,00 ore   |  13a: maturata 420,61 EUR - pagata 0,00 EUR = residua 420,61 "
      "EUR   |  TFR maturato: 405,03 EUR";
  EXPECT_EQ(Totali(), totali);

  // A year outside 1900-2100 or no whole number is refused, named and focused; it changes nothing.
  for (const char* anno : {"0", "abc", "", "2025,5"}) {
    SCOPED_TRACE(anno);
    Carica(id, anno);
    EXPECT_EQ(Colonna(10), (TCelle{"135,01", "270,02", "405,03"}));
    EXPECT_EQ(Totali(), totali);
    EXPECT_EQ(FForm->focusWidget(), FForm->edAnno);
  }
  // One dialog for each refused year, in the order tried: 0 is a whole number out of range, "abc"
  // and the empty text are no numbers, and 2025,5 is a number with decimals.
  EXPECT_EQ(FDialoghi.Texts(),
            (std::vector<std::string>{"Anno: valore non valido (da 1900 a 2100).",
                                      "Anno: valore non valido.", "Anno: valore non valido.",
                                      "Anno: valore non valido (senza decimali)."}));
}

// Under "DICEMBRE" the thirteenth month's residue grows until the December payslip pays it; the
// holidays and permits taken lower their running residues in the months they fall in.
TEST_F(FrmProgressiviRateiTest, TheDecemberPaymentClearsTheThirteenthMonthsResidue) {
  const int id = testing::InserisciRapportoDAmico();
  testing::InserisciCedoliniDAmico(id);
  Apri();
  Carica(id, "2025");
  // Twelve months and the title row; in the columns below index 0 is January, so 10 is November
  // and 11 December.
  ASSERT_EQ(FForm->Grid->RowCount(), 13);
  const TCelle residua = Colonna(9);
  EXPECT_EQ(residua[0], "140,20");
  // Eleven twelfths of the year's 1.682,42. December adds the last twelfth and pays the whole,
  // which brings the residue to zero in that same row.
  EXPECT_EQ(residua[10], "1.542,22");
  EXPECT_EQ(residua[11], "0,00");
  EXPECT_EQ(Colonna(8)[11], "1.682,42");
  EXPECT_EQ(Colonna(2)[7], "26,00");
  EXPECT_EQ(Colonna(3)[6], "15,17");
  // A residue may go below zero when more is taken than has accrued so far; it is not held at 0
  // and later months make it up, as the year's total of 0,00 shows.
  EXPECT_EQ(Colonna(3)[7], "-8,67") << "17.33 accrued less 26.0020 taken";
  EXPECT_EQ(Colonna(6)[9], "-2,67") << "13.33 accrued less 16 hours taken";
  EXPECT_EQ(Totali(),
            "Ferie: maturate 26,00 - godute 26,00 = residue 0,00 gg   |  Permessi: maturati 16,00 "
            "- goduti 16,00 = residui 0,00 ore   |  13a: maturata 1.682,42 EUR - pagata 1.682,42 EUR "
            "= residua 0,00 EUR   |  TFR maturato: 1.620,11 EUR");
}

TEST_F(FrmProgressiviRateiTest, UnderMonthlyPaymentTheThirteenthMonthsResidueStaysZero) {
  const int id = AltroRapporto("Mensili", "MENSILE");
  for (int mese = 1; mese <= 4; ++mese) {
    TCedolinoDiProva c{.Anno = 2026, .Mese = mese};
    // Each month pays exactly what it accrues, so the accrued column climbs by 93.3333 a month to
    // 373,33 while the residue has nothing to carry forward.
    c.RateoTredicesima = c.TredicesimaPagata = 93.3333;
    testing::InserisciCedolinoSQL(id, c);
  }
  Apri();
  Carica(id, "2026");
  EXPECT_EQ(Colonna(7), (TCelle{"93,33", "186,67", "280,00", "373,33"}));
  EXPECT_EQ(Colonna(9), (TCelle{"0,00", "0,00", "0,00", "0,00"}));
}

// Months without a payslip get no row; a month saved twice counts once, with the largest value of
// each column.
TEST_F(FrmProgressiviRateiTest, MissingMonthsAreSkippedAndAMonthSavedTwiceCountsOnce) {
  const int id = AltroRapporto("Salti");
  // A day is 40 * 4.333 / 26 = 6.666 hours, so 16 hours are 2.4002 days. April then reads 2,40
  // taken and 3 * 2.1667 - 2.4002 = 4,10 left.
  const double godute = 16 / (40 * 4.333 / 26);  // 16 hours at 40 weekly hours
  // February's severance tells the rules apart: the larger of 100 and 50 gives 200,00 after two
  // months, where adding both would give 250 and taking the last saved 150. The payslip of
  // December 2025, with its 900, would show in every running value if the year did not start from
  // zero.
  for (const TCedolinoDiProva& c :
       {TCedolinoDiProva{.Anno = 2026, .Mese = 1, .FerieMaturate = 2.1667, .RateoTFR = 100},
        TCedolinoDiProva{.Anno = 2026, .Mese = 2, .FerieMaturate = 2.1667, .RateoTFR = 100},
        TCedolinoDiProva{.Anno = 2026, .Mese = 2, .FerieMaturate = 1, .RateoTFR = 50},
        TCedolinoDiProva{.Anno = 2026, .Mese = 4, .FerieMaturate = 2.1667, .FerieGodute = godute,
                         .RateoTFR = 100},
        TCedolinoDiProva{.Anno = 2025, .Mese = 12, .FerieMaturate = 9, .RateoTFR = 900}})
    testing::InserisciCedolinoSQL(id, c);
  Apri();
  Carica(id, "2026");
  EXPECT_EQ(Colonna(0), (TCelle{"1", "2", "4"}));
  EXPECT_EQ(Colonna(2), (TCelle{"0,00", "0,00", "2,40"}));
  EXPECT_EQ(Colonna(3), (TCelle{"2,17", "4,33", "4,10"}));
  EXPECT_EQ(Colonna(10), (TCelle{"100,00", "200,00", "300,00"}));

  // A year without payslips: one empty row, every total 0.
  Carica(id, "2024");
  // This load does happen, with no months in it: the rows of 2026 go and the totals are written as
  // zeros. Without a relationship the totals line stays empty instead.
  EXPECT_EQ(FForm->Grid->RowCount(), 2);
  EXPECT_EQ(Colonna(0), TCelle{""});
  EXPECT_EQ(Totali(),
            "Ferie: maturate 0,00 - godute 0,00 = residue 0,00 gg   |  Permessi: maturati 0,00 - "
            "goduti 0,00 = residui 0,00 ore   |  13a: maturata 0,00 EUR - pagata 0,00 EUR = residua "
            "0,00 EUR   |  TFR maturato: 0,00 EUR");
}

TEST_F(FrmProgressiviRateiTest, EveryRelationshipIsListedActiveOrNot) {
  const int attivo = AltroRapporto("Zeta");
  // Saved second and then closed, yet expected first in the combo: the list goes by name, not by
  // order of entry or by state.
  const int cessato = AltroRapporto("Alfa");
  FProgramma.Execute("UPDATE RAPPORTI_LAVORO SET ATTIVO=False,STATO_RAPPORTO='CESSATO' WHERE ID=" +
                     std::to_string(cessato));
  Apri();
  ASSERT_EQ(FForm->cbRapporto->count(), 2);
  EXPECT_EQ(FForm->cbRapporto->itemText(0), "Alfa Lia - Datore Anna - dal 01/01/2025");
  EXPECT_EQ(FForm->cbRapporto->currentIndex(), 0);
  EXPECT_EQ(FForm->Logica().Rapporti().IDRapporto(1), attivo);
}

TEST_F(FrmProgressiviRateiTest, WithoutARelationshipNothingLoads) {
  Apri();
  ASSERT_EQ(FForm->cbRapporto->count(), 0);
  // The click ends quietly, with no dialog, because having nothing to choose is not treated as an
  // error.
  FForm->btnCarica->click();
  EXPECT_EQ(FForm->Grid->RowCount(), 2);
  EXPECT_EQ(Totali(), "");
  EXPECT_TRUE(FDialoghi.Texts().empty());
}

TEST_F(FrmProgressiviRateiTest, AnEngineErrorEmptiesTheGridAndIsShownOnce) {
  const int id = testing::InserisciRapportoDAmico();
  testing::InserisciCedoliniDAmico(id);
  Apri();
  Carica(id, "2026");
  ASSERT_EQ(FForm->Grid->RowCount(), 4);
  // Makes the next load fail inside the database after a good one, so that there are figures on
  // screen for the form to clear.
  FProgramma.Execute("ALTER TABLE CEDOLINI DROP COLUMN RATEO_TFR");
  Carica(id, "2025");
  EXPECT_EQ(FForm->Grid->RowCount(), 2);
  EXPECT_EQ(Colonna(0), TCelle{""});
  EXPECT_EQ(Totali(), "");
  // The form clears the screen and throws the error on; it must reach the user once, not once for
  // each wrapper around the click.
  EXPECT_EQ(FDialoghi.Texts().size(), 1u);
}

}  // namespace
}  // namespace orv
