#include "app/outputs/FrmGestioneTFR.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/StringGrid.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TCedolinoDiProva;
using TRighe = std::vector<std::pair<std::string, std::string>>;

class FrmGestioneTFRTest : public ::testing::Test {
protected:
  testing::TProgramFixture FProgramma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs FDialoghi;
  std::unique_ptr<TFrmGestioneTFR> FForm;

  void Apri() { FForm = std::make_unique<TFrmGestioneTFR>(nullptr); }
  void Imposta(int idRapporto, const std::string& anno, const std::string& indice) {
    FForm->cbRapporto->setCurrentIndex(FForm->Logica().Rapporti().IndiceDi(idRapporto));
    FForm->edAnno->setText(QString::fromStdString(anno));
    FForm->edIndice->setText(QString::fromStdString(indice));
  }
  void Calcola(int idRapporto, const std::string& anno, const std::string& indice) {
    Imposta(idRapporto, anno, indice);
    FForm->btnCalcola->click();
  }
  void Registra(int idRapporto, const std::string& anno, const std::string& indice) {
    Imposta(idRapporto, anno, indice);
    FForm->btnRegistraRivalutazione->click();
  }
  TRighe Griglia() const {
    TRighe righe;
    for (int row = 1; row < FForm->Grid->RowCount(); ++row)
      righe.emplace_back(FForm->Grid->Cells(0, row), FForm->Grid->Cells(1, row));
    return righe;
  }
  std::string Fondo() const { return FForm->lblFondo->text().toStdString(); }
  std::string Carried() const { return Griglia()[0].second; }
  std::string Valore(const std::string& sql) { return FProgramma.Value(sql); }

  // A relationship whose payslips accrued 80.00 of severance pay in each month of 2025 (960.00);
  // answers its ID.
  int Rapporto960() {
    const int id = testing::InserisciRapporto(
        testing::RapportoCCNL("ORARIA", "B", false, 25, EncodeDate(2025, 1, 1)), "Bruni", "Ada",
        "Conti");
    for (int mese = 1; mese <= 12; ++mese)
      testing::InserisciCedolinoSQL(id, TCedolinoDiProva{.Anno = 2025, .Mese = mese, .RateoTFR = 80});
    return id;
  }
};

TEST_F(FrmGestioneTFRTest, TheWorkedCaseRevaluesTheFundCarriedAndFilesOneRowAYear) {
  const int id = testing::InserisciRapportoDAmico();
  testing::InserisciCedoliniDAmico(id);
  Apri();
  EXPECT_EQ(FForm->edAnno->text(), "2025");
  EXPECT_EQ(FForm->edIndice->text(), "0");
  EXPECT_EQ(FForm->Grid->Cells(0, 0), "Voce");
  EXPECT_EQ(FForm->Grid->Cells(1, 0), "Importo / valore");
  EXPECT_EQ(Griglia(), TRighe(6)) << "nothing worked out before Calcola";
  EXPECT_EQ(FForm->cbRapporto->currentText(), "D'Amico Anna Maria - Ferri Anna - dal 01/01/2024");

  // The first year carries nothing: no revaluation, the final fund is the year's accruals.
  Registra(id, "2024", "1,08153");
  EXPECT_EQ(FDialoghi.Texts(), std::vector<std::string>{"Rivalutazione TFR registrata."});
  const std::string anno2024 = "IDRAPPORTO=" + std::to_string(id) + " AND ANNO=2024";
  EXPECT_EQ(Valore("SELECT FONDO_INIZIALE FROM TFR_RIVALUTAZIONI WHERE " + anno2024), "0");
  EXPECT_EQ(Valore("SELECT RIVALUTAZIONE FROM TFR_RIVALUTAZIONI WHERE " + anno2024), "0");
  // The payslips were saved with four decimals (1620.108): the fund takes them to the cent.
  EXPECT_EQ(Valore("SELECT FONDO_FINALE FROM TFR_RIVALUTAZIONI WHERE " + anno2024), "1620,11");

  Registra(id, "2025", "1,08153");
  const TRighe atteso = {{"Fondo TFR pregresso", "1.620,11"},
                         {"Indice ISTAT inserito", "1,082 %"},
                         {"Coefficiente rivalutazione", "2,311 %"},
                         {"Rivalutazione lorda", "37,44"},
                         {"Imposta sostitutiva 17%", "6,36"},
                         {"Quote TFR maturate nell'anno", "1.620,11"}};
  EXPECT_EQ(Griglia(), atteso);
  // 1,620.11 x 2.3111475 % = 37.4431, 37.44; tax 37.44 x 17 % = 6.3648, 6.36; final 1,620.11 +
  // 37.44 - 6.36 + 1,620.11 = 3,271.30, the rows added as shown.
  EXPECT_EQ(Fondo(), "Fondo finale: 3.271,30 EUR");
  const std::string anno2025 = "IDRAPPORTO=" + std::to_string(id) + " AND ANNO=2025";
  EXPECT_EQ(Valore("SELECT RIVALUTAZIONE FROM TFR_RIVALUTAZIONI WHERE " + anno2025), "37,44");
  EXPECT_EQ(Valore("SELECT IMPOSTA_SOSTITUTIVA FROM TFR_RIVALUTAZIONI WHERE " + anno2025),
            "6,36");
  EXPECT_EQ(Valore("SELECT FONDO_FINALE FROM TFR_RIVALUTAZIONI WHERE " + anno2025), "3271,3");
  EXPECT_EQ(Valore("SELECT FONDO_INIZIALE FROM TFR_RIVALUTAZIONI WHERE " + anno2025), "1620,11");
  EXPECT_EQ(Valore("SELECT INDICE_ISTAT FROM TFR_RIVALUTAZIONI WHERE " + anno2025), "1,08153");
  EXPECT_EQ(Valore("SELECT COEFF_RIVALUTAZIONE FROM TFR_RIVALUTAZIONI WHERE " + anno2025),
            "2,3111475");
  EXPECT_EQ(Valore("SELECT NOTE FROM TFR_RIVALUTAZIONI WHERE " + anno2025),
            "Rivalutazione annuale");

  // Registering again replaces the year's row with the last figures; the fund carried still
  // leaves out the revaluation filed for 2024.
  Registra(id, "2025", "2");
  EXPECT_EQ(FProgramma.Count("TFR_RIVALUTAZIONI", anno2025), 1);
  EXPECT_EQ(FProgramma.Count("TFR_RIVALUTAZIONI"), 2);
  EXPECT_EQ(Valore("SELECT INDICE_ISTAT FROM TFR_RIVALUTAZIONI WHERE " + anno2025), "2");
  EXPECT_EQ(Carried(), "1.620,11");

  // A year that is no whole number is refused, named and focused; the figures stay.
  const TRighe prima = Griglia();
  Calcola(id, "abc", "1,08153");
  EXPECT_EQ(Griglia(), prima);
  EXPECT_EQ(FDialoghi.Texts().back(), "Anno: valore non valido.");
  EXPECT_EQ(FForm->focusWidget(), FForm->edAnno);
}

TEST_F(FrmGestioneTFRTest, TheRevaluationIsOnePointFivePlusThreeQuartersOfTheIndex) {
  const int id = Rapporto960();
  Apri();
  Calcola(id, "2026", "1,2");
  EXPECT_EQ(Griglia(), (TRighe{{"Fondo TFR pregresso", "960,00"},
                               {"Indice ISTAT inserito", "1,200 %"},
                               {"Coefficiente rivalutazione", "2,400 %"},
                               {"Rivalutazione lorda", "23,04"},
                               {"Imposta sostitutiva 17%", "3,92"},
                               {"Quote TFR maturate nell'anno", "0,00"}}));
  EXPECT_EQ(Fondo(), "Fondo finale: 979,12 EUR");
  // The tax 23.04 x 17 % = 3.9168 is kept to the cent, 3.92, so 960.00 + 23.04 - 3.92 = 979.12
  // exactly.
  EXPECT_EQ(FForm->Logica().Fondo().Imposta, Currency::FromDouble(3.92));
  EXPECT_EQ(FForm->Logica().Fondo().FondoFinale, Currency::FromDouble(979.12));

  // A lone decimal point is read as one.
  Calcola(id, "2026", "1.2");
  EXPECT_EQ(Griglia()[2].second, "2,400 %");
  // An index that is no number is refused; nothing is worked out.
  Calcola(id, "2025", "abc");
  EXPECT_EQ(FDialoghi.Texts(), std::vector<std::string>{"Indice ISTAT: valore non valido."});
  EXPECT_EQ(FForm->focusWidget(), FForm->edIndice);
  EXPECT_EQ(Griglia()[2].second, "2,400 %");

  // An index that is 0 or empty leaves the fixed 1.5 %; the year's own accruals are added
  // unrevalued.
  for (const char* indice : {"0", ""}) {
    SCOPED_TRACE(indice);
    Calcola(id, "2025", indice);
    EXPECT_EQ(Griglia()[1].second, "0,000 %");
    EXPECT_EQ(Griglia()[2].second, "1,500 %");
    EXPECT_EQ(Carried(), "0,00");
    EXPECT_EQ(Fondo(), "Fondo finale: 960,00 EUR");
  }
  Calcola(id, "2026", "0");
  EXPECT_EQ(Griglia()[3].second, "14,40");
  EXPECT_EQ(FDialoghi.Texts().size(), 1u) << "Calcola files nothing: only the refusal was said";
  EXPECT_EQ(FProgramma.Count("TFR_RIVALUTAZIONI"), 0);
}

TEST_F(FrmGestioneTFRTest, AnAdvanceLowersTheFundCarriedIntoTheYearsAfterIt) {
  const int id = Rapporto960();
  testing::InserisciCedolinoSQL(id, TCedolinoDiProva{.Anno = 2026, .Mese = 1, .RateoTFR = 80});
  Apri();
  Imposta(id, "2020", "0");  // the advance goes under today's year whatever the form's year
  FDialoghi.AnswerInput("200");
  FForm->btnRegistraAnticipo->click();
  ASSERT_EQ(FDialoghi.Records().size(), 2u);
  EXPECT_EQ(FDialoghi.Records()[0].Kind, "InputQuery");
  EXPECT_EQ(FDialoghi.Records()[0].Caption, "Anticipo TFR");
  EXPECT_EQ(FDialoghi.Records()[0].Text, "Importo anticipo");
  EXPECT_EQ(FDialoghi.Records()[1].Text, "Anticipo registrato.");
  EXPECT_EQ(Valore("SELECT DATA_MOVIMENTO FROM TFR_MOVIMENTI"), "15/04/2026");
  EXPECT_EQ(Valore("SELECT ANNO FROM TFR_MOVIMENTI"), "2026");
  EXPECT_EQ(Valore("SELECT TIPO FROM TFR_MOVIMENTI"), "ANTICIPO");
  EXPECT_EQ(Valore("SELECT IMPORTO FROM TFR_MOVIMENTI"), "200");
  EXPECT_EQ(Valore("SELECT NOTE FROM TFR_MOVIMENTI"), "Anticipo TFR");
  EXPECT_EQ(Valore("SELECT PERCENTUALE FROM TFR_MOVIMENTI"), "NULL");
  EXPECT_EQ(Valore("SELECT IDRAPPORTO FROM TFR_MOVIMENTI"), std::to_string(id));

  Calcola(id, "2026", "0");
  EXPECT_EQ(Carried(), "960,00");
  Calcola(id, "2027", "0");
  EXPECT_EQ(Carried(), "840,00") << "1040.00 accrued less the advance";

  // A payout lowers it too; other movements do not.
  FProgramma.Execute("INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,ANNO,TIPO,IMPORTO) VALUES (" +
                     std::to_string(id) + ",2025,'LIQUIDAZIONE',60)");
  FProgramma.Execute("INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,ANNO,TIPO,IMPORTO) VALUES (" +
                     std::to_string(id) + ",2025,'ALTRO',70)");
  Calcola(id, "2026", "0");
  EXPECT_EQ(Carried(), "900,00");
}

TEST_F(FrmGestioneTFRTest, ACancelledOrNonPositiveAdvanceFilesNothing) {
  const int id = Rapporto960();
  Apri();
  struct TCaso {
    const char* Nome;
    bool Annulla;
    const char* Testo;
  };
  for (const TCaso& caso : {TCaso{"Cancel", true, ""}, TCaso{"zero", false, "0"},
                            TCaso{"negative", false, "-5"}, TCaso{"no number", false, "abc"},
                            TCaso{"empty", false, ""}}) {
    SCOPED_TRACE(caso.Nome);
    if (caso.Annulla) FDialoghi.CancelInput(); else FDialoghi.AnswerInput(caso.Testo);
    Imposta(id, "2025", "0");
    FForm->btnRegistraAnticipo->click();
  }
  // The five input boxes, and a message for each amount the reader refuses.
  std::vector<std::string> messaggi;
  for (const testing::TDialogRecord& box : FDialoghi.Records())
    if (box.Kind == "MessageDlg") messaggi.push_back(box.Text);
  EXPECT_EQ(FDialoghi.Records().size(), 7u);
  EXPECT_EQ(messaggi, (std::vector<std::string>{
                          "Importo anticipo: importo non valido (non può essere negativo).",
                          "Importo anticipo: importo non valido."}));
  EXPECT_EQ(FProgramma.Count("TFR_MOVIMENTI"), 0);
}

// With no relationship to pick, the buttons have nothing to act on: no box is shown, nothing is
// worked out or filed.
TEST_F(FrmGestioneTFRTest, WithAnEmptyListTheButtonsDoNothing) {
  Apri();
  ASSERT_EQ(FForm->cbRapporto->count(), 0);
  FForm->btnCalcola->click();
  FForm->btnRegistraRivalutazione->click();
  FForm->btnRegistraAnticipo->click();
  EXPECT_TRUE(FDialoghi.Records().empty());
  EXPECT_EQ(Griglia(), TRighe(6));
  EXPECT_EQ(Fondo(), "");
  EXPECT_EQ(FProgramma.Count("TFR_RIVALUTAZIONI"), 0);
  EXPECT_EQ(FProgramma.Count("TFR_MOVIMENTI"), 0);
}

// The replacement of a year's row runs without a transaction: an INSERT that fails after the
// DELETE leaves the year without a row, and the engine's message shows once.
TEST_F(FrmGestioneTFRTest, AFailedRegistrationLeavesTheYearWithoutARow) {
  const int id = Rapporto960();
  Apri();
  Registra(id, "2026", "1,2");
  ASSERT_EQ(FProgramma.Count("TFR_RIVALUTAZIONI"), 1);
  FProgramma.Execute("ALTER TABLE TFR_RIVALUTAZIONI DROP COLUMN NOTE");
  Registra(id, "2026", "1,2");
  ASSERT_EQ(FDialoghi.Texts().size(), 2u);
  EXPECT_NE(FDialoghi.Texts()[1], "Rivalutazione TFR registrata.");
  EXPECT_EQ(FProgramma.Count("TFR_RIVALUTAZIONI"), 0);
  EXPECT_EQ(Fondo(), "Fondo finale: 979,12 EUR") << "the year is still shown worked out";
}

// A relationship whose worker is gone stays listed, named so, and its fund stays reachable.
TEST_F(FrmGestioneTFRTest, ARelationshipWhoseWorkerIsGoneIsListedNamedSo) {
  const int id = testing::InserisciRapportoDAmico();
  const int senzaLavoratore = Rapporto960();
  FProgramma.Execute("DELETE FROM DOMESTICI WHERE COGNOME='Bruni'");
  Apri();
  ASSERT_EQ(FForm->cbRapporto->count(), 2);
  EXPECT_EQ(FForm->cbRapporto->itemText(0).toStdString(),
            "(lavoratore eliminato) - Conti Anna - dal 01/01/2025");
  EXPECT_EQ(FForm->Logica().Rapporti().IDRapporto(0), senzaLavoratore);
  EXPECT_EQ(FForm->Logica().Rapporti().IDRapporto(1), id);
}

}  // namespace
}  // namespace orv
