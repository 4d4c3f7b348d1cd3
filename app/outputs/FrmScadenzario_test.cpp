/*
 * Opens the deadline calendar over a test database, clicks its buttons and checks the grid, the
 * count line, the colours and the rows saved. Data goes in before the form is made, because
 * opening it already generates and lists the current year. The fixture's day is 6 July 2026, and
 * the states expected here depend on it. Dialog answers are queued before the click that asks for
 * them.
 */
#include "app/outputs/FrmScadenzario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ScadenzarioDiProva.h"

namespace orv {
namespace {

using TSL = TScadenzarioLogica;

class FrmScadenzarioTest : public testing::TScadenzarioDiProva {
protected:
  // The "Descrizione" cells of the grid's data rows.
  static std::vector<std::string> Descrizioni(const TFrmScadenzario& form) {
    std::vector<std::string> testi;
    // Starts under the title row; an empty list would give one empty text, from the blank row the
    // grid keeps.
    for (int row = 1; row < form.Grid->RowCount(); ++row)
      testi.push_back(form.Grid->Cells(TSL::ColDescrizione, row));
    return testi;
  }
  static QColor Colore(const TFrmScadenzario& form, int col, int row) {
    // Here the row comes first and the column second, the reverse of Cells. The item must exist,
    // as its pointer is used unchecked.
    return form.Grid->item(row, col)->background().color();
  }
  static void SelezionaRiga(TFrmScadenzario& form, int row) {
    // Makes the cell current, which is what the form's buttons read through Grid->Row().
    form.Grid->setCurrentCell(row, TSL::ColDescrizione);
  }
};

TEST_F(FrmScadenzarioTest, OpeningGeneratesTheCurrentYearAndListsIt) {
  const int id = Rapporto();
  Trimestre(id, 2026, 2, "442.00", "2026-07-10");
  TFrmScadenzario form;
  EXPECT_EQ(form.objectName(), "FrmScadenzario");
  EXPECT_EQ(form.Caption(), "Scadenzario");
  EXPECT_EQ(form.size(), QSize(1080, 600));
  EXPECT_EQ(form.edAnno->text(), "2026");
  ASSERT_EQ(form.cbRapporto->count(), 2);
  EXPECT_EQ(form.cbRapporto->currentText(), "(Tutti i rapporti)");
  EXPECT_EQ(form.cbRapporto->itemText(1), "D'Amico Anna Maria - Bianchi Paolo");
  for (const auto& [pulsante, testo] : std::vector<std::pair<QAbstractButton*, const char*>>{
           {form.chkSoloDaFare, "Solo da fare"}, {form.btnAggiorna, "Aggiorna"},
           {form.btnGenera, "Genera automatiche"}, {form.btnEseguito, "Segna eseguito"},
           {form.btnRiapri, "Riapri"}, {form.btnNuova, "Nuova scadenza"},
           {form.btnStampa, "Stampa scadenzario"}, {form.btnChiudi, "Chiudi"}})
    EXPECT_EQ(pulsante->text().toStdString(), testo);
  const struct {
    const char* Titolo;
    int Larghezza;
  } colonne[] = {{"Scadenza", 85},    {"Tipo", 135},       {"Datore", 160}, {"Lavoratore", 160},
                 {"Descrizione", 310}, {"Stato", 85}, {"Eseguito il", 90}};
  // Stops the test on a wrong count, since the loop below uses the column number as an index into
  // the table of expected titles.
  ASSERT_EQ(form.Grid->ColCount(), TSL::NumColonne);
  EXPECT_EQ(form.Grid->FixedRows(), 1);
  EXPECT_EQ(form.Grid->FixedCols(), 0);
  for (int col = 0; col < TSL::NumColonne; ++col) {
    EXPECT_EQ(form.Grid->Cells(col, 0), colonne[col].Titolo);
    // The declared width, or wider where a description needs it to show whole.
    EXPECT_GE(form.Grid->ColWidths(col), colonne[col].Larghezza);
  }
  EXPECT_EQ(Descrizioni(form),
            std::vector<std::string>{"Versamento contributi INPS - trimestre 2 - 442,00 EUR"});
  EXPECT_EQ(form.lblInfo->text(), "Scadenze visualizzate: 1");

  // Another year is generated and listed only when asked.
  Trimestre(id, 2025, 4, "300.00", "2026-01-10");
  form.edAnno->setText("2025");
  // Typing the year alone has generated nothing.
  EXPECT_EQ(Programma.Count("SCADENZE"), 1);
  form.btnGenera->click();
  EXPECT_EQ(Programma.Count("SCADENZE"), 2);
  // The fourth quarter of 2025 falls due on 10 January 2026: it is generated for 2025 but belongs
  // to the list of 2026, so two deadlines are saved and none is shown.
  EXPECT_EQ(form.lblInfo->text(), "Scadenze visualizzate: 0");
}

TEST_F(FrmScadenzarioTest, EachRowIsFilledWithTheColourOfItsState) {
  const int id = Rapporto();
  // One case on each side of the limit: due on the 5th, the day before the fixture's, is overdue,
  // while due on the 6th is still to do. The third is long past its date, but being done outweighs
  // that.
  Scadenza(id, "2026-07-05", "Manuale", "scaduta");
  Scadenza(id, "2026-07-06", "Manuale", "oggi");
  Scadenza(id, "2026-03-01", "Manuale", "fatta", true);
  TFrmScadenzario form;
  // By due date, not in the order saved.
  ASSERT_EQ(Descrizioni(form), (std::vector<std::string>{"fatta", "scaduta", "oggi"}));
  const QColor attesi[] = {{223, 240, 223}, {255, 215, 215}, {255, 255, 223}};
  for (int row = 1; row <= 3; ++row)
    for (int col = 0; col < TSL::NumColonne; ++col)
      EXPECT_EQ(Colore(form, col, row), attesi[row - 1]) << row << "," << col;

  // The empty row of an empty list keeps the window's colour.
  form.edAnno->setText("2030");
  form.btnAggiorna->click();
  // The title and the blank row; its state is empty, so no state colour applies.
  ASSERT_EQ(form.Grid->RowCount(), 2);
  EXPECT_EQ(Colore(form, 0, 1), form.Grid->palette().color(QPalette::Base));
}

TEST_F(FrmScadenzarioTest, SoloDaFareHidesDoneRowsAtTheNextRefreshOnly) {
  const int id = Rapporto();
  Scadenza(id, "2026-07-05", "Manuale", "aperta");
  Scadenza(id, "2026-03-01", "Manuale", "fatta", true);
  TFrmScadenzario form;
  form.chkSoloDaFare->setChecked(true);
  // Ticking the box has not touched the list, and the done row is still there until "Aggiorna"
  // reads the box.
  EXPECT_EQ(Descrizioni(form), (std::vector<std::string>{"fatta", "aperta"}));
  form.btnAggiorna->click();
  EXPECT_EQ(Descrizioni(form), std::vector<std::string>{"aperta"});
  EXPECT_EQ(form.lblInfo->text(), "Scadenze visualizzate: 1");
}

TEST_F(FrmScadenzarioTest, DoneAndReopenWorkOnTheSelectedRowAndReloadTheList) {
  const int id = Rapporto();
  Scadenza(id, "2026-07-05", "Manuale", "scaduta");
  TFrmScadenzario form;
  // The title row selects nothing.
  SelezionaRiga(form, 0);
  form.btnEseguito->click();
  // The title row has no deadline, so the click returns before the logic is asked to change
  // anything.
  EXPECT_EQ(Programma.Count("SCADENZE", "ESEGUITO=True"), 0);

  SelezionaRiga(form, 1);
  EXPECT_NE(form.IDScadenzaSelezionata(), 0);
  form.btnEseguito->click();
  EXPECT_EQ(form.Grid->Cells(TSL::ColStato, 1), "ESEGUITO");
  // The date written is the fixture's current day, not the due date of 5 July.
  EXPECT_EQ(form.Grid->Cells(TSL::ColEseguitoIl, 1), "06/07/2026");
  // Chosen again because the list was reloaded in between; the test does not rely on the current
  // row surviving that.
  SelezionaRiga(form, 1);
  form.btnRiapri->click();
  // The state is worked out afresh from the due date: reopened a day late, the deadline is overdue
  // at once and not "DA FARE". The row must also turn from green to red.
  EXPECT_EQ(form.Grid->Cells(TSL::ColStato, 1), "SCADUTO");
  EXPECT_EQ(form.Grid->Cells(TSL::ColEseguitoIl, 1), "");
  EXPECT_EQ(Colore(form, 0, 1), QColor(255, 215, 215));
}

TEST_F(FrmScadenzarioTest, ANewDeadlineIsListedUnderItsRelationship) {
  Rapporto();
  TFrmScadenzario form;
  // Index 1 is the only relationship, after the entry for all of them; the new deadline takes its
  // worker from this choice.
  form.cbRapporto->setCurrentIndex(1);
  // Answers are used in the order queued, first the description and then the date.
  Dialoghi.AnswerInput("Visita medica");
  Dialoghi.AnswerInput("20/07/2026");
  form.btnNuova->click();
  EXPECT_EQ(Descrizioni(form), std::vector<std::string>{"Visita medica"});
  EXPECT_EQ(form.Grid->Cells(TSL::ColLavoratore, 1), "D'Amico Anna Maria");

  Dialoghi.AnswerInput("Altra");
  // February has no 31st, so the date is asked a second time and the cancel queued next answers
  // that question.
  Dialoghi.AnswerInput("31/02/2026");
  Dialoghi.CancelInput();
  form.btnNuova->click();
  const std::vector<std::string> testi = Dialoghi.Texts();
  // The refused date, then the date asked again.
  EXPECT_EQ(testi[testi.size() - 2], "Data non valida.");
  EXPECT_EQ(testi.back(), "Data (gg/mm/aaaa):");
  // Only the first deadline is there: giving up at the date saves nothing of the second, although
  // its description was already entered.
  EXPECT_EQ(Programma.Count("SCADENZE"), 1);
}

TEST_F(FrmScadenzarioTest, StampaShowsThePreviewOfTheList) {
  Programma.CopyReports();
  // Must be in place before the click, so that the preview is recorded here. No deadline has been
  // inserted, and a preview is expected all the same.
  testing::TRecordingPreviews anteprime;
  TFrmScadenzario form;
  form.btnStampa->click();
  EXPECT_EQ(anteprime.Shown.size(), 1u);
}

}  // namespace
}  // namespace orv
