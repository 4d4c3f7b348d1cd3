/*
 * Drives the form that records changes to an employment relationship through its own widgets, then
 * checks the dialogs shown, the rows of RAPPORTI_LAVORO and STORICO_RAPPORTO, and the PDF letter
 * written. The fixture seeds one employer with three relationships and holds the program's time at
 * 15/03/2026 10:15:00, so dates and file names can be compared as fixed texts. FormDeLuca opens
 * the form on the relationship whose terms are filled in; a test then types, clicks and reads back
 * what was stored. An answer to a question has to be queued in the scripted dialogs before the
 * action that raises it.
 */
#include "app/core/FrmVariazioniRapporto.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "platform/report/ReportTesting.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

std::string T(const QLineEdit* e) { return e->text().toStdString(); }
// Replaces the whole text, cut to the edit's maximum length but not checked by a validator, so
// malformed text reaches the form's own checks.
void Scrivi(QLineEdit* edit, const std::string& testo) { edit->setText(QString::fromStdString(testo)); }
// The press and release are handled before the call returns, so the next line can already check
// what the click did.
void Clic(QPushButton* pulsante) { QTest::mouseClick(pulsante, Qt::LeftButton); }

// GoogleTest builds a new fixture for each test, so the seeding below runs before every one of
// them.
class FrmVariazioniRapportoTest : public ::testing::Test {
protected:
  FrmVariazioniRapportoTest() {
    Programma.Execute(
        "INSERT INTO DATORI (COGNOME, NOME, COMUNE, INDIRIZZO) VALUES ('Bianchi', 'Anna', 'Torino', "
        "'Via dell''Orto 3')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('De Luca', 'Maria Rosa')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Abate', 'Rita')");
    // The IDs are read back rather than assumed; this query needs no condition because there is a
    // single employer.
    const std::string datore = Programma.Value("SELECT ID FROM DATORI");
    const std::string deLuca = Programma.Value("SELECT ID FROM DOMESTICI WHERE COGNOME='De Luca'");
    const std::string abate = Programma.Value("SELECT ID FROM DOMESTICI WHERE COGNOME='Abate'");
    // A fixed term with a valid end date: the terms pass the form's checks as they stand, so a
    // test has to spoil only the field it is about.
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE, LIVELLO, MANSIONE, "
        "ORE_SETTIMANALI, GIORNI_SETTIMANALI, PAGA_ORARIA, PAGA_MENSILE, SUPERMINIMO, "
        "ALTRE_INDENNITA, CONVIVENTE, TEMPO_DETERMINATO, DATA_TERMINE) VALUES (" + datore + ", " +
        deLuca + ", '2025-02-01', 'B', 'colf', 25, 5, 8.25, 0, 0, 0, False, True, '2026-06-30')");
    // Must run before the next insert: the highest ID is De Luca's relationship only while it is
    // the last one added.
    IdDeLuca = std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE, LIVELLO) VALUES (" +
        datore + ", " + abate + ", '2025-01-01', 'C')");
    // A relationship whose worker is gone is listed, first, named so.
    Programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, LIVELLO) VALUES (" +
                      datore + ", 999, 'A')");
  }

  // The form with De Luca's relationship chosen by the user.
  std::unique_ptr<TFrmVariazioniRapporto> FormDeLuca() {
    // The entry is found by its exact text, which also checks how worker, employer and hiring date
    // are put together. If it is missing findText gives -1, and the expectation reports it without
    // ending the test.
    auto form = std::make_unique<TFrmVariazioniRapporto>();
    const int indice = form->cbRapporto->findText("De Luca Maria Rosa - Bianchi Anna - dal 01/02/2025");
    EXPECT_GE(indice, 0);
    form->cbRapporto->setCurrentIndex(indice);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user; without this line the form would go on showing the first relationship's terms.
    emit form->cbRapporto->activated(indice);
    return form;
  }

  // Gives the stored value of one column as the program writes it: 8.25 comes back as "8,25", a
  // date as "30/06/2026", a boolean as "True" or "False" and a null as "NULL".
  std::string Rapporto(const std::string& colonna) {
    return Programma.Value("SELECT " + colonna + " FROM RAPPORTI_LAVORO WHERE ID=" +
                           std::to_string(IdDeLuca));
  }

  // Blanks in the worker's name become underscores, and the file name ends with date and time:
  // 15/03/2026 10:15:00 gives 20260315_101500.
  std::string PercorsoPDF() const {
    return Programma.Folder() +
           "DocumentiVariazioni/2026/De_Luca_Maria_Rosa/Variazione_20260315_101500.pdf";
  }

  // Members are built in this order and before the constructor's body, so the database is ready
  // when the body seeds it; they are destroyed in reverse order.
  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  // Set once by the constructor; Rapporto reads the row with this ID whichever relationship the
  // form is showing.
  int IdDeLuca = 0;
};

// The relationships were inserted as De Luca, Abate, missing worker, and are expected as missing
// worker, Abate, De Luca: the list goes by name, not by ID.
TEST_F(FrmVariazioniRapportoTest, OpensOnTheFirstWorkerAndShowsTheChosenRelationshipsTerms) {
  TFrmVariazioniRapporto form;
  EXPECT_EQ(form.objectName(), "FrmVariazioniRapporto");
  EXPECT_EQ(form.Caption(), "Variazioni del rapporto di lavoro");
  EXPECT_EQ(form.size(), QSize(980, 650));
  ASSERT_EQ(form.cbRapporto->count(), 3);
  EXPECT_EQ(form.cbRapporto->itemText(0).toStdString(), "(lavoratore eliminato) - Bianchi Anna");
  EXPECT_EQ(form.cbRapporto->itemText(1).toStdString(), "Abate Rita - Bianchi Anna - dal 01/01/2025");
  // "A" is the level of the first entry, so its terms are loaded on opening, before the user has
  // chosen anything.
  EXPECT_EQ(T(form.edLivello), "A");
  EXPECT_EQ(form.cbTipo->count(), 7);
  EXPECT_EQ(form.cbTipo->currentText().toStdString(), "Proroga");
  EXPECT_EQ(T(form.edDecorrenza), "15/03/2026");
  EXPECT_EQ(form.edLivello->maxLength(), 2);
  EXPECT_EQ(form.edMansione->maxLength(), 100);

  // The starting date and the note belong to the change being written, not to the relationship, so
  // choosing another one must leave them alone; both are checked again below.
  Scrivi(form.edDecorrenza, "01/04/2026");
  form.memNote->setPlainText("nota");
  const int indice = form.cbRapporto->findText("De Luca Maria Rosa - Bianchi Anna - dal 01/02/2025");
  form.cbRapporto->setCurrentIndex(indice);
  emit form.cbRapporto->activated(indice);
  // Amounts show at least two decimals (0 gives "0,00"), while hours and days show none they do
  // not need (25 gives "25").
  for (const auto& [edit, atteso] : std::vector<std::pair<QLineEdit*, std::string>>{
           {form.edLivello, "B"}, {form.edMansione, "colf"}, {form.edOre, "25"},
           {form.edGiorni, "5"}, {form.edPagaOra, "8,25"}, {form.edPagaMese, "0,00"},
           {form.edSuper, "0,00"}, {form.edInd, "0,00"}, {form.edTermine, "30/06/2026"},
           {form.edDecorrenza, "01/04/2026"}})
    EXPECT_EQ(T(edit), atteso) << edit->objectName().toStdString();
  EXPECT_TRUE(form.chkTempoDet->isChecked());
  EXPECT_FALSE(form.chkConvivente->isChecked());
  EXPECT_EQ(form.memNote->toPlainText(), "nota");
}

// Each case starts from De Luca's valid terms and spoils one thing, so the message can come only
// from that.
TEST_F(FrmVariazioniRapportoTest, ABadDateOrAFixedTermWithoutEndStoresNothing) {
  const struct {
    const char* Messaggio;
    std::function<void(TFrmVariazioniRapporto&)> Cambia;
  } casi[] = {
      {"Inserire una data valida.", [](TFrmVariazioniRapporto& f) { Scrivi(f.edDecorrenza, ""); }},
      {"Inserire una data valida.", [](TFrmVariazioniRapporto& f) { Scrivi(f.edDecorrenza, "30/02/2026"); }},
      {"Inserire una data valida.", [](TFrmVariazioniRapporto& f) { Scrivi(f.edDecorrenza, "01/04/206"); }},
      {"Per il tempo determinato indicare la data termine.",
       [](TFrmVariazioniRapporto& f) { Scrivi(f.edTermine, "fine"); }},
      // Outside a fixed term a term typed is refused, not dropped.
      {"Data di termine non valida.",
       [](TFrmVariazioniRapporto& f) {
         // Unchecked first because the same unreadable date under a fixed term gives the other
         // message, as in the case before.
         f.chkTempoDet->setChecked(false);
         Scrivi(f.edTermine, "31/12/20226");
       }},
      {"Data di termine non valida.",
       [](TFrmVariazioniRapporto& f) {
         f.chkTempoDet->setChecked(false);
         // The second character is a lower-case L, not the digit one.
         Scrivi(f.edTermine, "3l/12/2026");
       }},
  };
  for (const auto& caso : casi) {
    // Each case gets its own recorder, so Texts holds that case's message alone and the comparison
    // also proves that no second dialog followed.
    testing::TScriptedDialogs dialoghi;
    const auto form = FormDeLuca();
    caso.Cambia(*form);
    Clic(form->btnRegistra);
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Messaggio});
  }
  // Checked once after the loop: a row stored by any of the cases would still be there.
  EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 0);
  EXPECT_EQ(Rapporto("DATA_TERMINE"), "30/06/2026");
}

// One change touches the level, days, hours, monthly pay and term, and leaves the job title and
// hourly pay alone, so that both changed and unchanged columns can be checked.
TEST_F(FrmVariazioniRapportoTest, AChangeIsRecordedWithBothTermsAndAppliedToTheRelationship) {
  const auto form = FormDeLuca();
  form->cbTipo->setCurrentText("Trasformazione rapporto");
  Scrivi(form->edLivello, "Z9");  // no such level: stored as typed
  Scrivi(form->edGiorni, "2");
  // The blanks around the number are ignored and the comma is the decimal sign: 30,5 is stored.
  Scrivi(form->edOre, " 30,5 ");
  // An amount left empty is stored as 0, unlike the end date emptied below, which is stored as
  // NULL.
  Scrivi(form->edPagaMese, "");
  form->chkTempoDet->setChecked(false);
  Scrivi(form->edTermine, "");
  form->memNote->setPlainText("da aprile");
  Clic(form->btnRegistra);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Variazione registrata e rapporto aggiornato."});

  for (const auto& [colonna, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"LIVELLO", "Z9"}, {"GIORNI_SETTIMANALI", "2"}, {"ORE_SETTIMANALI", "30,5"},
           {"PAGA_MENSILE", "0"}, {"TEMPO_DETERMINATO", "False"}, {"DATA_TERMINE", "NULL"},
           {"DATA_ASSUNZIONE", "01/02/2025"}, {"MANSIONE", "colf"}})
    EXPECT_EQ(Rapporto(colonna), atteso) << colonna;
  ASSERT_EQ(Programma.Count("STORICO_RAPPORTO"), 1);
  // The _PRE columns must hold the terms as they were before the update and the _NEW ones those on
  // the form. Hourly pay was not touched and is still written on both sides, 8,25 and 8,25: the
  // row keeps the unchanged terms too, not just the differences.
  for (const auto& [colonna, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"IDRAPPORTO", std::to_string(IdDeLuca)}, {"DATA_DECORRENZA", "15/03/2026"},
           {"TIPO_VARIAZIONE", "Trasformazione rapporto"}, {"LIVELLO_PRE", "B"},
           {"LIVELLO_NEW", "Z9"}, {"GIORNI_PRE", "5"}, {"GIORNI_NEW", "2"}, {"ORE_PRE", "25"},
           {"PAGA_ORARIA_PRE", "8,25"}, {"PAGA_ORARIA_NEW", "8,25"}, {"TEMPO_DET_PRE", "True"},
           {"TEMPO_DET_NEW", "False"}, {"DATA_TERMINE_PRE", "30/06/2026"},
           {"DATA_TERMINE_NEW", "NULL"}, {"NOTE", "da aprile"},
           {"DATA_REGISTRAZIONE", "15/03/2026"}})
    EXPECT_EQ(Programma.Value("SELECT " + colonna + " FROM STORICO_RAPPORTO"), atteso) << colonna;

  // A number the reader refuses records nothing and puts the focus on its edit.
  Scrivi(form->edGiorni, "3,5");
  Clic(form->btnRegistra);
  EXPECT_EQ(Dialoghi.Texts().back(), "Giorni settimanali: valore non valido (senza decimali).");
  // focusWidget gives the child that last received the focus inside its window, so the check works
  // though the form is not shown or active.
  EXPECT_EQ(form->focusWidget(), form->edGiorni);
  EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 1);
  EXPECT_EQ(Rapporto("GIORNI_SETTIMANALI"), "2");

  // A second change on the same date is listed first.
  Scrivi(form->edGiorni, "4");
  Clic(form->btnRegistra);
  EXPECT_EQ(Rapporto("GIORNI_SETTIMANALI"), "4");
  TDataSet& storico = *form->grdStorico->DataSource()->DataSet();
  // The dataset is the one behind the grid and its cursor may stand on any row, so it is moved to
  // the top before the rows are collected in display order.
  storico.First();
  std::vector<int> giorni;
  for (; !storico.Eof(); storico.Next()) giorni.push_back(storico.FieldByName("ID")->AsInteger());
  ASSERT_EQ(giorni.size(), 2u);
  // Both changes start on 15/03/2026, so the date cannot order them; the higher ID, the later
  // change, has to come first.
  EXPECT_GT(giorni[0], giorni[1]);
  EXPECT_EQ(T(form->edGiorni), "4");  // the fields stay as typed
}

TEST_F(FrmVariazioniRapportoTest, UntouchedAmountsKeepTheirFourDecimalsAndTextsTheFileCannotHoldStopIt) {
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET PAGA_ORARIA=7.015, SUPERMINIMO=0.1234, "
                    "ALTRE_INDENNITA=1234.5678 WHERE ID=" + std::to_string(IdDeLuca));
  const auto form = FormDeLuca();
  EXPECT_EQ(T(form->edPagaOra), "7,015");
  EXPECT_EQ(T(form->edSuper), "0,1234");
  // The dot groups thousands and the comma starts the decimals; saved untouched, this text must
  // come back as 1234,5678.
  EXPECT_EQ(T(form->edInd), "1.234,5678");

  // The widgets are held as QWidget because the note is a QPlainTextEdit and the other two are
  // QLineEdits; the cast below yields null for the note and so picks the branch that fills it.
  for (const auto& [edit, testo, messaggio] :
       std::vector<std::tuple<QWidget*, std::string, std::string>>{
           {form->edLivello, "Ł", "Livello: il carattere Ł non si può memorizzare."},
           {form->edMansione, "Colf 王", "Mansione / qualifica: il carattere 王 non si può memorizzare."},
           {form->memNote, "da aprile → maggio",
            "Note / condizioni della variazione: il carattere → non si può memorizzare."}}) {
    SCOPED_TRACE(messaggio);
    if (auto* riga = qobject_cast<QLineEdit*>(edit))
      Scrivi(riga, testo);
    else
      form->memNote->setPlainText(QString::fromStdString(testo));
    Clic(form->btnRegistra);
    EXPECT_EQ(Dialoghi.Texts().back(), messaggio);
    EXPECT_EQ(form->focusWidget(), edit);
    EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 0);
    // All three texts are made good again after each case, otherwise a bad one left behind could
    // stop the next case with the wrong message.
    Scrivi(form->edLivello, "B");
    Scrivi(form->edMansione, "colf");
    form->memNote->setPlainText("");
  }

  // The note is stored without its outer blanks, as the last check of this test shows.
  form->memNote->setPlainText("  solo le ore  ");
  Scrivi(form->edOre, "30");
  Clic(form->btnRegistra);
  EXPECT_EQ(Dialoghi.Texts().back(), "Variazione registrata e rapporto aggiornato.");
  EXPECT_EQ(Rapporto("PAGA_ORARIA"), "7,015");
  EXPECT_EQ(Rapporto("SUPERMINIMO"), "0,1234");
  EXPECT_EQ(Rapporto("ALTRE_INDENNITA"), "1234,5678");
  // The history row must keep the third decimal as well, not only the relationship.
  EXPECT_EQ(Programma.Value("SELECT PAGA_ORARIA_NEW FROM STORICO_RAPPORTO"), "7,015");
  EXPECT_EQ(Programma.Value("SELECT NOTE FROM STORICO_RAPPORTO"), "solo le ore");
}

// The texts are read before any check: a level typed with a blank is the level whose CCNL minimum
// is asked about, and the one stored; texts pasted with controls keep one blank (the note keeps
// its lines).
TEST_F(FrmVariazioniRapportoTest, TextsAreReadBeforeTheChecksAndStoredAsTheyShow) {
  // Hourly pay outside the CCNL table is the state in which this test expects a rate below the
  // minimum to be asked about.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET TIPO_RETRIBUZIONE='ORARIA', "
                    "USA_TABELLA_CCNL=False WHERE ID=" + std::to_string(IdDeLuca));
  const auto form = FormDeLuca();
  Scrivi(form->edLivello, " B");  // the edit takes two characters
  Scrivi(form->edPagaOra, "5");
  Scrivi(form->edMansione, "colf\tbaby-sitter");
  // Three clean-ups in one text: the Windows line end becomes a plain one, the tab becomes a
  // blank, and the no-break space and newline at the end are dropped, leaving "da aprile", a line
  // end and "ore serali".
  form->memNote->setPlainText("da aprile\r\nore\tserali\u00A0\n");
  const std::string domanda =
      "Paga oraria 5,00 inferiore al minimo CCNL 7,01 per il livello B. Salvare comunque?";
  // Queued before the click because the question opens and is answered while the click is being
  // handled. No must leave both tables as they were, hence the old 8,25 below.
  Dialoghi.Answer(mrNo);
  Clic(form->btnRegistra);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{domanda});
  EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 0);
  EXPECT_EQ(Rapporto("PAGA_ORARIA"), "8,25");

  // The edits still hold what was typed after the No, so the same click answered with Yes stores
  // it.
  Dialoghi.Answer(mrYes);
  Clic(form->btnRegistra);
  EXPECT_EQ(Dialoghi.Texts().back(), "Variazione registrata e rapporto aggiornato.");
  for (const auto& [colonna, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"LIVELLO_NEW", "B"}, {"MANSIONE_NEW", "colf baby-sitter"},
           {"NOTE", "da aprile\nore serali"}, {"PAGA_ORARIA_NEW", "5"}})
    EXPECT_EQ(Programma.Value("SELECT " + colonna + " FROM STORICO_RAPPORTO"), atteso) << colonna;
  EXPECT_EQ(Rapporto("LIVELLO"), "B");
}

TEST_F(FrmVariazioniRapportoTest, TermsTypedAndNotRecordedAreAskedForOnClosingAndOnAnotherChoice) {
  // Positions in the list: 0 is the relationship without a worker, 1 Abate, 2 De Luca.
  const int abate = 1, deLuca = 2;  // the list's order, after the relationship whose worker is gone
  // A date, a kind or a note alone is no change to keep: the form closes without asking.
  {
    testing::TScriptedDialogs dialoghi;
    const auto form = FormDeLuca();
    // Shown first because a form never shown is not visible either, and the check that it closed
    // would then pass without a close.
    form->show();
    Scrivi(form->edDecorrenza, "01/04/2026");
    form->cbTipo->setCurrentIndex(3);
    form->memNote->setPlainText("da aprile");
    Clic(form->btnChiudi);
    EXPECT_TRUE(dialoghi.Texts().empty());
    EXPECT_FALSE(form->isVisible());
  }
  // Annulla keeps the form, and the relationship whose terms were typed, as they were.
  const auto form = FormDeLuca();
  form->show();
  Scrivi(form->edOre, "30");
  form->memNote->setPlainText("da aprile");
  Dialoghi.Answer(mrCancel);
  // The combo box already stands on Abate when the form is told of the choice, so after Annulla
  // the form has to put it back on De Luca itself.
  form->cbRapporto->setCurrentIndex(abate);
  emit form->cbRapporto->activated(abate);
  EXPECT_EQ(form->cbRapporto->currentIndex(), deLuca);
  EXPECT_EQ(T(form->edOre), "30");
  Dialoghi.Answer(mrCancel);
  Clic(form->btnChiudi);
  EXPECT_TRUE(form->isVisible());
  // Exactly two questions: one for the other choice and one for closing.
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, "Salvare le modifiche?"));

  // Sì records them for the relationship they were typed for, then shows the one chosen.
  Dialoghi.Answer(mrYes);
  // Here too the combo box has moved on before the save, so the save must go by the relationship
  // whose terms are shown. Saved by the combo's position, the 30 hours would go to Abate.
  form->cbRapporto->setCurrentIndex(abate);
  emit form->cbRapporto->activated(abate);
  EXPECT_EQ(Rapporto("ORE_SETTIMANALI"), "30");
  EXPECT_EQ(Programma.Value("SELECT NOTE FROM STORICO_RAPPORTO"), "da aprile");
  EXPECT_EQ(form->cbRapporto->currentIndex(), abate);
  // "C" is Abate's level, so the terms were loaded again after the save.
  EXPECT_EQ(T(form->edLivello), "C");

  // No drops them; a refused number keeps the form open on the number.
  Scrivi(form->edGiorni, "6");
  // The 6 days were typed while Abate was shown; after No they are lost and the edit shows De
  // Luca's stored 5.
  Dialoghi.Answer(mrNo);
  form->cbRapporto->setCurrentIndex(deLuca);
  emit form->cbRapporto->activated(deLuca);
  EXPECT_EQ(T(form->edGiorni), "5");
  // Two commas make no number, so the save chosen with Yes fails and the form must not close, or
  // the typed terms would be lost.
  Scrivi(form->edPagaOra, "8,2,5");
  Dialoghi.Answer(mrYes);
  Clic(form->btnChiudi);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Dialoghi.Texts().back(), "Paga oraria: importo non valido.");
  // The one row is the change saved with Sì above; neither the dropped nor the refused terms added
  // another.
  EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 1);
}

TEST_F(FrmVariazioniRapportoTest, AnUpdateThatFailsLeavesNoHistoryRow) {
  // The three relationships have levels B, C and A, so the unique index can be created; it then
  // makes the database itself refuse a second C, a failure that the form's checks do not catch.
  Programma.Execute("CREATE UNIQUE INDEX IDX_LIVELLO ON RAPPORTI_LAVORO (LIVELLO)");
  const auto form = FormDeLuca();
  Scrivi(form->edLivello, "C");  // Abate's level
  Clic(form->btnRegistra);
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Kind, "MessageDlg");
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Errore");
  // The history row and the update must stand or fall together: a row left here would tell of a
  // change the relationship never had.
  EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 0);
  EXPECT_EQ(Rapporto("LIVELLO"), "B");
}

TEST_F(FrmVariazioniRapportoTest, TheLetterIsFiledAsPdfUnderTheYearAndTheWorkersName) {
  // Puts the letter's template in the program folder; without it the button only reports that the
  // template was not found.
  Programma.CopyReports();
  const auto form = FormDeLuca();
  form->cbTipo->setCurrentText("Variazione orario");
  Clic(form->btnPDF);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"PDF salvato in:\n" + PercorsoPDF()});
  // A PDF file begins with the four bytes "%PDF", which tells a real document from an empty or
  // half-made file.
  std::ifstream file(PercorsoPDF(), std::ios::binary);
  std::string inizio(4, '\0');
  file.read(inizio.data(), 4);
  EXPECT_EQ(inizio, "%PDF");
  // With -raw the text comes in the order it was drawn and goes to standard output, so it can be
  // searched as one string.
  const std::string testo = testing::RunTool("pdftotext -raw -enc UTF-8 " +
                                             testing::Quoted(PercorsoPDF()) + " -");
  for (const char* atteso : {"De Luca Maria Rosa", "Variazione orario", "Bianchi Anna",
                             "Via dell'Orto 3", "Torino, 15/03/2026",
                             "Durata tempo determinato; data termine: 30/06/2026"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso << "\n" << testo;

  // The same second again: the same name, replaced.
  Clic(form->btnPDF);
  // A default-built directory_iterator marks the end, so the distance is the number of entries in
  // the worker's folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                              std::filesystem::path(PercorsoPDF()).parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The parties and the note print the fields filled in as the letter lays them out, and nothing of
// a field not filled in: no bare "C.F.", "Tel.", "E-mail:", "Note:", dash or brackets.
TEST_F(FrmVariazioniRapportoTest, ThePartiesPrintOnlyTheFieldsFilledIn) {
  Programma.CopyReports();
  const auto form = FormDeLuca();
  // Each call writes the letter again to the same path, as the time does not move, and reads the
  // new text; the form stays the same between calls.
  auto testo = [&] {
    Clic(form->btnPDF);
    return testing::RunTool("pdftotext -raw -enc UTF-8 " + testing::Quoted(PercorsoPDF()) + " -");
  };
  // Made indefinite, with no end date: no row of an end date left empty.
  form->chkTempoDet->setChecked(false);
  form->edTermine->clear();
  const std::string vuoto = testo();
  for (const char* atteso : {"Bianchi Anna\nVia dell'Orto 3 - Torino\n", "De Luca Maria Rosa\n",
                             "Durata tempo indeterminato\n"})
    EXPECT_NE(vuoto.find(atteso), std::string::npos) << atteso << "\n" << vuoto;
  // The bare "termine" is a fair search here: "indeterminato" contains "termina", not "termine",
  // so only a row for the end date would match.
  for (const char* resto : {"C.F.", "Tel.", "E-mail", "()", " - \n", "Note", "termine"})
    EXPECT_EQ(vuoto.find(resto), std::string::npos) << resto << "\n" << vuoto;

  // The records are filled in while the form is open, and the next letter must show them: the
  // parties are read when the letter is made, not when the form opens.
  Programma.Execute("UPDATE DATORI SET CODICEFISCALE='BNCNNA70A41L219X',CAP='10100',"
                    "PROVINCIA='TO',TELEFONO='011 22',EMAIL='anna@posta.it'");
  Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE='DLCMRS80A41F205Y',INDIRIZZO='Via Po 1',"
                    "COMUNE='Chieri',TELEFONO='333 4'");
  form->memNote->setPlainText(" da aprile ");
  const std::string pieno = testo();
  EXPECT_NE(pieno.find("Note: da aprile\n"), std::string::npos) << pieno;
  // The worker has no e-mail, postcode or province, so the address shrinks to "Via Po 1 - Chieri",
  // while the employer's takes the full shape with postcode and "(TO)".
  for (const char* atteso :
       {"C.F. BNCNNA70A41L219X\nTel. 011 22 E-mail: anna@posta.it\n"
        "Via dell'Orto 3 - 10100 Torino (TO)\n",
        "C.F. DLCMRS80A41F205Y\nTel. 333 4\nVia Po 1 - Chieri\n"})
    EXPECT_NE(pieno.find(atteso), std::string::npos) << atteso << "\n" << pieno;
}

TEST_F(FrmVariazioniRapportoTest, TheLetterStatesTheTermsAsReadAndRefusesATextThatIsNoNumber) {
  Programma.CopyReports();
  testing::TRecordingPreviews anteprime;
  const auto form = FormDeLuca();
  // Preview and PDF must both read the numbers before making anything: the same message comes
  // twice, no preview is shown and no file is written.
  Scrivi(form->edSuper, "50 euro");
  Clic(form->btnAnteprima);
  Clic(form->btnPDF);
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>(2, "Superminimo: importo non valido."));
  EXPECT_EQ(form->focusWidget(), form->edSuper);
  EXPECT_EQ(anteprime.Shown.size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(PercorsoPDF()));

  Scrivi(form->edSuper, " 50 ");
  // A dot followed by one digit is read as the decimal sign, so this is 8,50.
  Scrivi(form->edPagaOra, "8.5");
  // Hours are printed without the trailing zero, as 30,5, while amounts keep two decimals: " 50 "
  // is printed as 50,00.
  Scrivi(form->edOre, "30,50");
  Clic(form->btnPDF);
  const std::string testo = testing::RunTool("pdftotext -raw -enc UTF-8 " +
                                             testing::Quoted(PercorsoPDF()) + " -");
  for (const char* atteso : {"Ore settimanali 30,5", "Paga oraria 8,50", "Superminimo 50,00"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso << "\n" << testo;
}

TEST_F(FrmVariazioniRapportoTest, ThePreviewShowsOnceAndAMissingTemplateIsNamed) {
  testing::TRecordingPreviews anteprime;
  {
    const auto form = FormDeLuca();
    Clic(form->btnAnteprima);
    Clic(form->btnPDF);
    const std::string messaggio = "Modello non trovato: " + Programma.Folder() + "Reports/VariazioneRapporto.fr3";
    EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, messaggio));
    EXPECT_EQ(anteprime.Shown.size(), 0u);
    // The template is looked for before the output folder is made, so a failed attempt leaves no
    // empty folders behind.
    EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "DocumentiVariazioni"));
  }
  Programma.CopyReports();
  const auto form = FormDeLuca();
  Clic(form->btnAnteprima);
  EXPECT_EQ(anteprime.Shown.size(), 1u);
  // Still the two messages from the block above: the preview that worked raised no dialog.
  EXPECT_EQ(Dialoghi.Texts().size(), 2u);
}

}  // namespace
}  // namespace orv
