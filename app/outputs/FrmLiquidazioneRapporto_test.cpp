#include "app/outputs/FrmLiquidazioneRapporto.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/data/Field.h"
#include "platform/report/ReportTesting.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

std::string T(const QLineEdit* e) { return e->text().toStdString(); }
void Scrivi(QLineEdit* edit, const std::string& testo) {
  edit->setText(QString::fromStdString(testo));
}
void Clic(QAbstractButton* pulsante) { QTest::mouseClick(pulsante, Qt::LeftButton); }
// The user picks an item of a list.
void Scegli(QComboBox* combo, const std::string& testo) {
  const int indice = combo->findText(QString::fromStdString(testo));
  ASSERT_GE(indice, 0) << testo;
  combo->setCurrentIndex(indice);
  emit combo->activated(indice);
}

class FrmLiquidazioneRapportoTest : public ::testing::Test {
protected:
  FrmLiquidazioneRapportoTest() {
    // An older relationship, listed after the worked one.
    TRapportoCedolino oraria =
        testing::RapportoCCNL("ORARIA", "B", false, 20, EncodeDate(2024, 2, 29));
    oraria.USA_TABELLA_CCNL = false;
    oraria.PAGA_ORARIA = Currency::FromDouble(7.01);
    IdOraria = testing::InserisciRapporto(oraria, "Bruni", "Lia", "Conti");
    Id = testing::InserisciLiquidazioneDiProva();
    testing::InserisciRivalutazioniDiProva(Id);
  }

  // The form with the worked relationship terminated on 31/03/2026 with notice.
  std::unique_ptr<TFrmLiquidazioneRapporto> FormCalcolato() {
    auto form = std::make_unique<TFrmLiquidazioneRapporto>();
    Scrivi(form->edData, "31/03/2026");
    Scegli(form->cbMotivo, "Licenziamento con preavviso");
    Clic(form->btnCalcola);
    return form;
  }

  // Every row of a table, every column, as text.
  std::string Dump(const std::string& tabella) {
    const auto q = Programma.Dm().CreaQuery("SELECT * FROM " + tabella + " ORDER BY ID");
    std::string testo;
    for (q->Open(); !q->Eof(); q->Next()) {
      for (int i = 0; i < q->FieldCount(); ++i) {
        const TField* f = q->Fields()[i];
        testo += (f->IsNull() ? "NULL" : f->AsString()) + "|";
      }
      testo += "\n";
    }
    return testo;
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int IdOraria = 0;
  int Id = 0;
};

TEST_F(FrmLiquidazioneRapportoTest, OpensOnTheNewestRelationshipWithItsStoredTermination) {
  Programma.Execute(
      "UPDATE RAPPORTI_LAVORO SET DATA_CESSAZIONE='30/06/2025',"
      "MOTIVO_CESSAZIONE='Risoluzione consensuale' WHERE ID=" +
      std::to_string(IdOraria));
  TFrmLiquidazioneRapporto form;
  EXPECT_EQ(form.objectName(), "FrmLiquidazioneRapporto");
  EXPECT_EQ(form.Caption(), "Cessazione e liquidazione rapporto");
  EXPECT_EQ(form.size(), QSize(834, 603));
  ASSERT_EQ(form.cbRapporto->count(), 2);
  EXPECT_EQ(form.cbRapporto->itemText(0).toStdString(), "D'Amico Anna Maria - Ferri Anna - dal 01/01/2024");
  EXPECT_EQ(form.cbRapporto->currentIndex(), 0);
  EXPECT_EQ(form.cbMotivo->count(), 8);
  EXPECT_EQ(form.cbMotivo->currentIndex(), -1);
  EXPECT_EQ(T(form.edData), "15/04/2026");
  for (QLineEdit* e : {form.edValoreGiorno, form.edGiorniPreavviso, form.edPreavviso, form.edAltre,
                       form.edTrattenute})
    EXPECT_EQ(T(e), "0") << e->objectName().toStdString();
  EXPECT_TRUE(form.edGiorniPreavviso->isReadOnly());
  EXPECT_FALSE(form.edAltre->isReadOnly());
  EXPECT_FALSE(form.btnSalva->isEnabled());
  EXPECT_EQ(form.Grid->RowCount(), 2);
  EXPECT_EQ(form.Grid->Cells(0, 0), "Voce");
  EXPECT_EQ(form.Grid->Cells(1, 0), "Importo");
  EXPECT_EQ(form.Grid->ColWidths(0), 285);
  EXPECT_EQ(form.Grid->ColWidths(1), 120);

  Scegli(form.cbRapporto, "Bruni Lia - Conti Anna - dal 29/02/2024");
  EXPECT_EQ(T(form.edData), "30/06/2025");
  EXPECT_EQ(form.cbMotivo->currentText().toStdString(), "Risoluzione consensuale");
  EXPECT_TRUE(form.chkNoPreavviso->isChecked());
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{});
}

TEST_F(FrmLiquidazioneRapportoTest, TheWorkedSettlementFillsEditsAndGridAndIsSaved) {
  const auto form = FormCalcolato();
  EXPECT_EQ(T(form->edValoreGiorno), "64,71");
  EXPECT_EQ(T(form->edGiorniPreavviso), "15");
  EXPECT_EQ(T(form->edPreavviso), "841,21");
  const std::pair<const char*, const char*> righe[] = {
      {"Ferie residue: 10,50 giorni", "679,20"},
      {"Permessi residui: 8,00 ore", "57,52"},
      {"Tredicesima residua", "420,61"},
      {"TFR maturato", "3.645,24"},
      {"Rivalutazione TFR netta registrata", "31,08"},
      {"Anticipi TFR gia corrisposti", "0,00"},
      {"TFR da liquidare", "3.676,32"},
      {"Preavviso: 15 giorni di calendario", "841,21"},
      {"Altre competenze", "0,00"},
      {"Altre trattenute", "0,00"},
      // The lines as shown add up: 679,20 + 57,52 + 420,61 + 3.676,32 + 841,21.
      {"TOTALE COMPETENZE DI CESSAZIONE", "5.674,86"},
      {"Ultimo cedolino - lordo (informativo)", "1.682,42"},
      {"Ultimo cedolino - contributi lavoratore (informativo)", "72,54"},
      {"Ultimo cedolino - netto (informativo)", "1.609,88"}};
  ASSERT_EQ(form->Grid->RowCount(), 15);
  for (int riga = 1; riga <= 14; ++riga) {
    EXPECT_EQ(form->Grid->Cells(0, riga), righe[riga - 1].first);
    EXPECT_EQ(form->Grid->Cells(1, riga), righe[riga - 1].second);
    EXPECT_EQ(form->Grid->item(riga, 1)->textAlignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(form->Grid->item(riga, 0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  }
  EXPECT_EQ(form->Grid->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  ASSERT_TRUE(form->btnSalva->isEnabled());

  // The save ends the relationship, naming it: No to the question stores nothing. Saved, the
  // termination month's payslip is computed again with the settlement, which follows it (March
  // has no attendance, its 13th 140.20 to the cent: 420,60 left, total 5.674,85; see
  // LiquidazioneRapportoLogica_test.cpp), and the grid shows the settlement stored.
  const std::string domanda =
      "Salvare la cessazione del rapporto di D'Amico Anna Maria - Ferri Anna - dal 01/01/2024 al "
      "31/03/2026? Il rapporto risulterà cessato.";
  const std::string cedolino =
      "Cedolino di Marzo 2026 ricalcolato con la liquidazione: netto 7.357,27 EUR.";
  // The first time, against the March payslip saved without the settlement.
  const std::string cedolinoPrima =
      cedolino + " Il cedolino di Marzo 2026 salvato il 31/03/2026 ha netto 1.609,88; il nuovo "
                 "calcolo dà 7.357,27.";
  Dialoghi.Answer(mrNo);
  Clic(form->btnSalva);
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
  Dialoghi.Answer(mrYes);
  Clic(form->btnSalva);
  EXPECT_EQ(form->Grid->Cells(1, 3), "420,60");
  EXPECT_EQ(form->Grid->Cells(1, 11), "5.674,85");
  Dialoghi.Answer(mrYes);
  Clic(form->btnSalva);
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{
                domanda, domanda, "Cessazione e liquidazione salvate.", cedolinoPrima,
                "Liquidazione ricalcolata con i cedolini salvati: totale competenze di cessazione "
                "5.674,85 EUR (prima 5.674,86 EUR).",
                domanda, "Cessazione e liquidazione salvate.", cedolino}));
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 1);
  EXPECT_EQ(Programma.Value("SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO"), "5674,85");
  EXPECT_EQ(
      Programma.Value("SELECT STATO_RAPPORTO FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(Id)),
      "CESSATO");
}

// Any change after a calculation makes its figures stale until "Calcola" runs again.
TEST_F(FrmLiquidazioneRapportoTest, AChangeDisablesTheSaveUntilTheNextCalculation) {
  const struct {
    const char* cambio;
    std::function<void(TFrmLiquidazioneRapporto&)> cambia;
  } casi[] = {
      {"relationship",
       [this](TFrmLiquidazioneRapporto& f) {
         Dialoghi.Answer(mrNo);  // the termination typed for the other one is dropped
         Scegli(f.cbRapporto, "Bruni Lia - Conti Anna - dal 29/02/2024");
       }},
      {"date", [](TFrmLiquidazioneRapporto& f) { QTest::keyClicks(f.edData, "7"); }},
      {"reason", [](TFrmLiquidazioneRapporto& f) { Scegli(f.cbMotivo, "Dimissioni ordinarie"); }},
      {"box", [](TFrmLiquidazioneRapporto& f) { Clic(f.chkNoPreavviso); }},
      // The typed amounts are figures of the settlement: saving the old ones would store
      // another amount than the one on the screen.
      {"other items", [](TFrmLiquidazioneRapporto& f) { QTest::keyClicks(f.edAltre, "5"); }},
      {"deductions", [](TFrmLiquidazioneRapporto& f) { QTest::keyClicks(f.edTrattenute, "5"); }},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.cambio);
    const auto form = FormCalcolato();
    ASSERT_TRUE(form->btnSalva->isEnabled());
    caso.cambia(*form);
    EXPECT_FALSE(form->btnSalva->isEnabled());
    Scrivi(form->edData, "31/03/2026");
    Clic(form->btnCalcola);
    EXPECT_TRUE(form->btnSalva->isEnabled());
  }
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
}

// The window opened again on a settled relationship shows the amounts typed for its settlement,
// so that working it out again and saving keeps them.
TEST_F(FrmLiquidazioneRapportoTest, ASettlementOpenedAgainKeepsItsTypedAmounts) {
  {
    auto form = std::make_unique<TFrmLiquidazioneRapporto>();
    Scrivi(form->edData, "31/03/2026");
    Scegli(form->cbMotivo, "Licenziamento con preavviso");
    Scrivi(form->edAltre, "1.234,56");
    Scrivi(form->edTrattenute, " 12,5 ");
    Clic(form->btnCalcola);
    Dialoghi.Answer(mrYes);
    Clic(form->btnSalva);
  }
  const std::string salvato = "SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO";
  // 5.674,86 + 1.234,56 - 12,50, a cent less once March is computed again with it (the
  // worked save above): 6.896,91.
  EXPECT_EQ(Programma.Value(salvato), "6896,91");

  TFrmLiquidazioneRapporto form;
  EXPECT_EQ(T(form.edData), "31/03/2026");
  EXPECT_EQ(T(form.edAltre), "1.234,56");
  EXPECT_EQ(T(form.edTrattenute), "12,50");
  Clic(form.btnCalcola);
  Dialoghi.Answer(mrYes);
  Clic(form.btnSalva);
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 1);
  EXPECT_EQ(Programma.Value(salvato), "6896,91");

  // A relationship without a settlement leaves the edits as they are.
  Scegli(form.cbRapporto, "Bruni Lia - Conti Anna - dal 29/02/2024");
  EXPECT_EQ(T(form.edAltre), "1.234,56");
}

// A termination typed and not saved belongs to the relationship it was typed for: closing the
// window or choosing another relationship asks first, and keeps it, drops it or saves it.
TEST_F(FrmLiquidazioneRapportoTest, ATerminationTypedAndNotSavedIsAskedForOnClosingAndOnAnotherChoice) {
  const std::string bruni = "Bruni Lia - Conti Anna - dal 29/02/2024";
  // Nothing typed: the form closes and another relationship is shown without a question.
  {
    TFrmLiquidazioneRapporto form;
    form.show();
    Scegli(form.cbRapporto, bruni);
    Clic(form.btnChiudi);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{});
  }
  const auto form = FormCalcolato();
  form->show();
  Scrivi(form->edAltre, "1.234,56");
  // Annulla keeps the relationship and everything typed for it.
  Dialoghi.Answer(mrCancel);
  Scegli(form->cbRapporto, bruni);
  EXPECT_EQ(form->cbRapporto->currentIndex(), 0);
  EXPECT_EQ(T(form->edData), "31/03/2026");
  EXPECT_EQ(form->cbMotivo->currentText().toStdString(), "Licenziamento con preavviso");
  EXPECT_EQ(T(form->edAltre), "1.234,56");
  Dialoghi.Answer(mrCancel);
  Clic(form->btnChiudi);
  EXPECT_TRUE(form->isVisible());
  // Each question names the relationship it is about, which the combo shows as it is asked.
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, "Salvare le modifiche alla cessazione di D'Amico Anna Maria - Ferri Anna - dal 01/01/2024?"));

  // No drops it: the relationship chosen shows its own stored termination.
  Dialoghi.Answer(mrNo);
  Scegli(form->cbRapporto, bruni);
  EXPECT_EQ(form->cbRapporto->currentIndex(), 1);
  EXPECT_EQ(T(form->edData), "15/04/2026");
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);

  // Sì works the termination out and saves it for the relationship it was typed for; a refused
  // amount keeps the window open on it, saving nothing.
  Scrivi(form->edData, "31/12/2025");
  Scegli(form->cbMotivo, "Dimissioni ordinarie");
  Scrivi(form->edTrattenute, "1,2,3");
  Dialoghi.Answer(mrYes);
  Clic(form->btnChiudi);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Dialoghi.Texts().back(), "Altre trattenute: importo non valido.");
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
  Scrivi(form->edTrattenute, "0");
  Dialoghi.Answer(mrYes);  // save the changes
  Dialoghi.Answer(mrYes);  // the relationship will end
  Scegli(form->cbRapporto, "D'Amico Anna Maria - Ferri Anna - dal 01/01/2024");
  EXPECT_EQ(form->cbRapporto->currentIndex(), 0);
  EXPECT_EQ(Programma.Value("SELECT DATA_CESSAZIONE FROM RAPPORTI_LAVORO WHERE ID=" +
                            std::to_string(IdOraria)),
            "31/12/2025");
  EXPECT_EQ(Programma.Value("SELECT IDRAPPORTO FROM LIQUIDAZIONI_RAPPORTO"),
            std::to_string(IdOraria));
  EXPECT_EQ(Dialoghi.Texts().back(), "Cessazione e liquidazione salvate.");
  // Saved: the window closes without a question.
  const size_t domande = Dialoghi.Texts().size();
  Scegli(form->cbRapporto, bruni);
  Clic(form->btnChiudi);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Dialoghi.Texts().size(), domande);
}

// Choosing another relationship over a termination not saved puts the combo back on the one it
// was typed for while the questions ask, both naming it; Sì saves that one, then the choice shows.
TEST_F(FrmLiquidazioneRapportoTest, TheQuestionIsAskedWithItsRelationshipShownAndSavesThatOne) {
  const std::string damico = "D'Amico Anna Maria - Ferri Anna - dal 01/01/2024";
  const std::string bruni = "Bruni Lia - Conti Anna - dal 29/02/2024";
  const auto form = FormCalcolato();
  form->show();
  Scrivi(form->edAltre, "1,00");
  struct TDialoghi : testing::TScriptedDialogs {
    const QComboBox* Combo = nullptr;
    std::vector<std::string> Mostrato;  // the combo's text as each question showed
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            TMsgDlgBtn defaultButton) override {
      Mostrato.push_back(Combo->currentText().toStdString());
      return TScriptedDialogs::MessageDlg(text, type, buttons, defaultButton);
    }
  } dialoghi;
  dialoghi.Combo = form->cbRapporto;
  dialoghi.Answer(mrYes);  // save the changes
  dialoghi.Answer(mrYes);  // the relationship will end
  Scegli(form->cbRapporto, bruni);
  const std::vector<std::string> testi = dialoghi.Texts();
  ASSERT_GE(testi.size(), 2u);
  EXPECT_EQ(testi[0], "Salvare le modifiche alla cessazione di " + damico + "?");
  EXPECT_EQ(testi[1], "Salvare la cessazione del rapporto di " + damico +
                          " al 31/03/2026? Il rapporto risulterà cessato.");
  EXPECT_EQ(dialoghi.Mostrato[0], damico);
  EXPECT_EQ(dialoghi.Mostrato[1], damico);
  EXPECT_EQ(Programma.Value("SELECT IDRAPPORTO FROM LIQUIDAZIONI_RAPPORTO"), std::to_string(Id));
  EXPECT_EQ(Programma.Value("SELECT ALTRE_COMPETENZE FROM LIQUIDAZIONI_RAPPORTO"), "1");
  EXPECT_EQ(form->cbRapporto->currentText().toStdString(), bruni);
  EXPECT_EQ(T(form->edData), "15/04/2026");
}

TEST_F(FrmLiquidazioneRapportoTest, TheNoNoticeBoxAndTheNoticeEdits) {
  const auto form = FormCalcolato();
  // A reason that ticks the box clears the notice at once.
  Scegli(form->cbMotivo, "Licenziamento per giusta causa");
  EXPECT_TRUE(form->chkNoPreavviso->isChecked());
  EXPECT_EQ(T(form->edGiorniPreavviso), "0");
  EXPECT_EQ(T(form->edPreavviso), "0,00");
  // The employer's death keeps the box as it is; unticking shows nothing new until "Calcola".
  Scegli(form->cbMotivo, "Decesso datore di lavoro");
  EXPECT_TRUE(form->chkNoPreavviso->isChecked());
  Clic(form->chkNoPreavviso);
  EXPECT_EQ(T(form->edPreavviso), "0,00");
  Scegli(form->cbMotivo, "Decesso datore di lavoro");
  EXPECT_FALSE(form->chkNoPreavviso->isChecked());
  Clic(form->btnCalcola);
  EXPECT_EQ(T(form->edPreavviso), "841,21");

  // Hourly pay, 20 hours, within 24 months: 8 days at 7,01 x 20 x 52 / 12.
  Dialoghi.Answer(mrNo);  // the termination typed for D'Amico is dropped
  Scegli(form->cbRapporto, "Bruni Lia - Conti Anna - dal 29/02/2024");
  Scrivi(form->edData, "27/02/2026");
  Scegli(form->cbMotivo, "Licenziamento con preavviso");
  Clic(form->btnCalcola);
  EXPECT_EQ(T(form->edGiorniPreavviso), "8");
  EXPECT_EQ(T(form->edPreavviso), "162,01");
  EXPECT_EQ(T(form->edValoreGiorno), "23,37");

  // Without a hiring date: no notice in the figures, the edits keep what they showed.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_ASSUNZIONE=NULL WHERE ID=" +
                    std::to_string(IdOraria));
  Clic(form->btnCalcola);
  EXPECT_EQ(T(form->edGiorniPreavviso), "8");
  EXPECT_EQ(T(form->edPreavviso), "162,01");
  EXPECT_EQ(form->Grid->Cells(0, 8), "Preavviso: 0 giorni di calendario");
  EXPECT_EQ(form->Grid->Cells(1, 8), "0,00");
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Salvare le modifiche alla cessazione di D'Amico Anna Maria - Ferri Anna - dal 01/01/2024?"});
}

TEST_F(FrmLiquidazioneRapportoTest, ABadDateWritesNothing) {
  const auto form = FormCalcolato();
  Scrivi(form->edData, "31/02/2026");
  Clic(form->btnCalcola);
  EXPECT_EQ(form->Grid->RowCount(), 2);
  EXPECT_EQ(form->Grid->Cells(0, 1), "");
  EXPECT_FALSE(form->btnSalva->isEnabled());
  // The save checks the date too, even when reached without the button.
  form->Salva();
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Data cessazione non valida.",
                                                        "Data cessazione non valida."}));
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
  EXPECT_EQ(Programma.Value("SELECT ATTIVO FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(Id)),
            "True");
}

TEST_F(FrmLiquidazioneRapportoTest, ARefusedAmountIsNamedFocusedAndLeavesNothingToSave) {
  const auto form = FormCalcolato();
  Scrivi(form->edAltre, "50,5abc");
  Clic(form->btnCalcola);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Altre competenze: importo non valido."});
  EXPECT_EQ(form->focusWidget(), form->edAltre);
  EXPECT_EQ(T(form->edAltre), "50,5abc");
  EXPECT_FALSE(form->btnSalva->isEnabled());
  // Corrected, with the decimal point an Italian keyboard's pad gives.
  Scrivi(form->edAltre, "50.5");
  Clic(form->btnCalcola);
  EXPECT_EQ(form->Grid->Cells(1, 9), "50,50");
  EXPECT_EQ(form->Grid->Cells(1, 11), "5.725,36");  // 5.674,86 + 50,50
  EXPECT_TRUE(form->btnSalva->isEnabled());
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
}

// A save the engine refuses leaves the relationship and the settlements as they were and shows
// the engine's message once.
TEST_F(FrmLiquidazioneRapportoTest, AFailedSaveChangesNeither) {
  const auto form = FormCalcolato();
  Programma.Execute("ALTER TABLE LIQUIDAZIONI_RAPPORTO DROP ULTIMO_NETTO");
  const std::string rapporti = Dump("RAPPORTI_LAVORO");
  const std::string liquidazioni = Dump("LIQUIDAZIONI_RAPPORTO");
  Dialoghi.Answer(mrYes);
  Clic(form->btnSalva);
  ASSERT_EQ(Dialoghi.Texts().size(), 2u);
  EXPECT_NE(Dialoghi.Texts()[1].find("ULTIMO_NETTO"), std::string::npos) << Dialoghi.Texts()[1];
  EXPECT_EQ(Dump("RAPPORTI_LAVORO"), rapporti);
  EXPECT_EQ(Dump("LIQUIDAZIONI_RAPPORTO"), liquidazioni);
}

TEST_F(FrmLiquidazioneRapportoTest, PrintsNeedASavedSettlement) {
  Programma.CopyReports();
  testing::TRecordingPreviews anteprime;
  const auto form = FormCalcolato();
  Clic(form->btnLettera);
  Clic(form->btnStampa);
  Clic(form->btnLetteraPDF);
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{
                "Salvare prima la cessazione.",
                "Liquidazione non trovata. Calcolarla e salvarla prima della stampa.",
                "Salvare prima la cessazione."}));
  EXPECT_TRUE(anteprime.Shown.empty());

  Dialoghi.Answer(mrYes);
  Clic(form->btnSalva);
  Clic(form->btnLettera);
  Clic(form->btnStampa);
  EXPECT_EQ(anteprime.Shown.size(), 2u);
  Clic(form->btnLetteraPDF);
  const std::string pdf =
      Programma.Folder() +
      "DocumentiCessazione/2026/D'Amico_Anna_Maria/Lettera_Cessazione_20260331.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(Dialoghi.Texts().back().find(pdf) != std::string::npos, true)
      << Dialoghi.Texts().back();
  const std::string testo = testing::RunTool("pdftotext " + testing::Quoted(pdf) + " -");
  EXPECT_NE(testo.find("15 giorni"), std::string::npos) << testo;
  EXPECT_NE(testo.find("31/03/2026"), std::string::npos) << testo;
}

// With no relationship to act on, the buttons do nothing and say nothing.
TEST(FrmLiquidazioneRapporto, WithoutARelationshipNothingHappens) {
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15));
  programma.CopyReports();
  testing::TScriptedDialogs dialoghi;
  testing::TRecordingPreviews anteprime;
  TFrmLiquidazioneRapporto form;
  EXPECT_EQ(form.cbRapporto->count(), 0);
  for (QAbstractButton* pulsante :
       {form.btnCalcola, form.btnStampa, form.btnLettera, form.btnLetteraPDF})
    Clic(pulsante);
  EXPECT_EQ(form.Grid->RowCount(), 2);
  EXPECT_FALSE(form.btnSalva->isEnabled());
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{});
  EXPECT_TRUE(anteprime.Shown.empty());
  EXPECT_EQ(programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
}

}  // namespace
}  // namespace orv
