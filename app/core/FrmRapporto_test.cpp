/*
 * Runs the form as a user would, with clicks, picks and typed text, against a database filled
 * through SQL, and checks both what the controls show and what the rows hold. The fixture supplies
 * one employer, one worker and the date 15 March 2026; a derived one moves the date back to where
 * no pay table is valid. Rows to be listed are inserted before the form is built, as it fills its
 * list then. Scripted dialogs take the message boxes, recording their texts and giving answers
 * queued in advance.
 */
#include "app/core/FrmRapporto.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/data/VariantConvert.h"
#include "platform/os/AnsiString.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Lies after 01/01/2026, where the pay tables used here begin. It is also the hiring date a new
// relationship starts with, so 14/03/2026 serves as one day too early.
const TDateTime kOggi = EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0);

std::string T(const QLineEdit* e) { return e->text().toStdString(); }
std::string T(const QComboBox* c) { return c->currentText().toStdString(); }
std::string T(const QLabel* l) { return l->text().toStdString(); }

// The user picks the item with that text.
void Scegli(QComboBox* combo, const std::string& testo) {
  const int indice = combo->findText(QString::fromStdString(testo));
  ASSERT_GE(indice, 0) << testo;
  combo->setCurrentIndex(indice);
  // setCurrentIndex does not send activated, which Qt reserves for the user's own choice; without
  // it the form's lookup would not run.
  emit combo->activated(indice);
}

// Replaces the whole text without moving the focus, so writing the hiring date this way does not
// run the lookup.
void Scrivi(QLineEdit* edit, const std::string& testo) { edit->setText(QString::fromStdString(testo)); }

// The database starts with one employer and one worker, so their IDs can be read without a
// condition.
class FrmRapportoTest : public ::testing::Test {
protected:
  explicit FrmRapportoTest(TDateTime oggi = kOggi) : Programma(oggi) {
    Programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Anna')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('De Luca', 'Maria Rosa')");
    IdDatore = std::stoi(Programma.Value("SELECT ID FROM DATORI"));
    IdDomestico = std::stoi(Programma.Value("SELECT ID FROM DOMESTICI"));
  }

  // A relationship stored behind the form; answers its ID.
  int Rapporto(const std::string& colonne, const std::string& valori) {
    // The columns and values are pasted into the SQL as they are, so they must match in number and
    // order, with text values already quoted. Reading the highest ID as the new row relies on IDs
    // that grow with each insert.
    Programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE, " +
                      colonne + ") VALUES (" + std::to_string(IdDatore) + ", " +
                      std::to_string(IdDomestico) + ", '2026-01-01', " + valori + ")");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }

  // A new relationship with the employer, the worker, the level and 25 weekly hours chosen; the
  // automatic table on.
  void NuovoCompilato(TFrmRapporto& form, const std::string& livello = "A") {
    // Picking the level runs the lookup, so the pay can already be filled when this returns. The
    // values chosen pass the checks of a save, so a test can then break a single one.
    QTest::mouseClick(form.btnNuovo, Qt::LeftButton);
    Scegli(form.cbDatore, "Bianchi Anna");
    Scegli(form.cbDomestico, "De Luca Maria Rosa");
    Scegli(form.cbLivello, livello);
    Scrivi(form.edOre, "25");
  }

  // The fixture answers values as text: numbers with a decimal comma, dates as 15/03/2026, True
  // for a boolean and NULL as a word.
  std::string Campo(int id, const std::string& colonna) {
    return Programma.Value("SELECT " + colonna + " FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(id));
  }

  testing::TProgramFixture Programma;
  // Tests that loop over cases build another one inside each case, which takes the messages while
  // it lives, so this one stays empty meanwhile.
  testing::TScriptedDialogs Dialoghi;
  int IdDatore = 0, IdDomestico = 0;
};

// The lookup sets the pay type and puts 0 in the pay not in use: D with cohabitation gives MENSILE
// and 1.404,51 a month, A without it gives ORARIA and 6,51 an hour.
TEST_F(FrmRapportoTest, TheLevelAndTheCohabitationLookUpTodaysMinimumAndForceThePayType) {
  TFrmRapporto form;
  EXPECT_EQ(form.objectName(), "FrmRapporto");
  EXPECT_EQ(form.Caption(), "Rapporti di lavoro");
  EXPECT_EQ(form.size(), QSize(1320, 680));
  NuovoCompilato(form, "D");
  Scegli(form.cbConv, "Si");
  EXPECT_EQ(T(form.cbTipoRetr), "MENSILE");
  EXPECT_EQ(T(form.edPagaMese), "1.404,51");
  EXPECT_EQ(T(form.edPagaOra), "0");
  EXPECT_EQ(T(form.lblCCNL),
            "Tabella CONVIVENTE / MENSILE - Minimo CCNL 1.404,51 + ind. 207,69 - dal 01/01/2026");

  Scegli(form.cbLivello, "A");
  Scegli(form.cbConv, "No");
  EXPECT_EQ(T(form.cbTipoRetr), "ORARIA");
  EXPECT_EQ(T(form.edPagaOra), "6,51");
  EXPECT_EQ(T(form.edPagaMese), "0");
  EXPECT_EQ(T(form.lblCCNL), "Tabella NON_CONVIVENTE / ORARIA - Minimo CCNL 6,51 - dal 01/01/2026");

  // Unticking the automatic table changes the label alone.
  form.chkUsaCCNL->setChecked(false);
  EXPECT_EQ(T(form.lblCCNL), "Retribuzione manuale");
  EXPECT_EQ(T(form.edPagaOra), "6,51");
  EXPECT_TRUE(Dialoghi.Records().empty());
}

// 31 December 2025 is the day before the tables begin, so a lookup here finds none.
class FrmRapportoPrimaDelleTabelle : public FrmRapportoTest {
protected:
  FrmRapportoPrimaDelleTabelle() : FrmRapportoTest(EncodeDate(2025, 12, 31) + EncodeTime(10, 15, 0, 0)) {}
};

TEST_F(FrmRapportoPrimaDelleTabelle, NoTableValidTodaySaysSoAndLeavesThePay) {
  TFrmRapporto form;
  NuovoCompilato(form, "D");
  // The pay is typed first and the cohabitation picked after it, so the lookup runs with 7,50 in
  // place and would overwrite it if it wrote a pay.
  Scrivi(form.edPagaOra, "7,50");
  Scrivi(form.edPagaMese, "0");
  Scegli(form.cbConv, "No");
  EXPECT_EQ(T(form.lblCCNL), "Nessuna tabella CCNL valida alla data odierna per la selezione");
  EXPECT_EQ(T(form.edPagaOra), "7,50");
  EXPECT_EQ(T(form.edPagaMese), "0");
}

TEST_F(FrmRapportoTest, AKeySetInCodeRunsNothingAndLeavingTheHiringDateRunsTheLookup) {
  TFrmRapporto form;
  // The focus moves below count only in an active window, hence the form is shown and activated
  // first.
  form.show();
  QApplication::setActiveWindow(&form);
  QTest::mouseClick(form.btnNuovo, Qt::LeftButton);
  // SetKeyValue changes the combo without counting as a user's pick, so the hourly pay stays empty
  // until the hiring date is left.
  form.cbLivello->SetKeyValue(TVariant::FromUString(u"A"));
  EXPECT_EQ(T(form.cbLivello), "A");
  EXPECT_EQ(T(form.edPagaOra), "");
  EXPECT_EQ(T(form.lblCCNL), "CCNL automatico attivo");

  // The table in force today counts, not the one of the hiring date.
  Scrivi(form.edAssunzione, "01/06/2025");
  // Taking the focus and handing it on is what leaving the field means here. 01/06/2025 lies
  // before the tables begin, so 6,51 can only come from looking up today's date.
  form.edAssunzione->setFocus();
  form.edOre->setFocus();
  EXPECT_EQ(T(form.edPagaOra), "6,51");
  EXPECT_EQ(T(form.lblCCNL), "Tabella NON_CONVIVENTE / ORARIA - Minimo CCNL 6,51 - dal 01/01/2026");
}

// The newer row is shown first and has the box unticked. That matters, because it is the change to
// ticked on the older row that runs the lookup.
TEST_F(FrmRapportoTest, TheEditsFollowTheCurrentRowAndARowWithTheFlagGetsTodaysPay) {
  const int conTabella = Rapporto("LIVELLO, CONVIVENTE, TIPO_RETRIBUZIONE, PAGA_MENSILE, USA_TABELLA_CCNL",
                                  "'D', True, 'MENSILE', 1000, True");
  // This row holds values the form does not show as they are: NULL trial days appear as 0 and
  // ALTRO falls back to DICEMBRE, while STRANO, matching no item, leaves its list without a
  // selection.
  Rapporto("LIVELLO, CONVIVENTE, TIPO_RETRIBUZIONE, PAGA_ORARIA, USA_TABELLA_CCNL, GIORNI_PROVA, "
           "MODALITA_13, MODALITA_PAGAMENTO, TIPO_ORARIO",
           "'B', False, 'ORARIA', 8.25, False, NULL, 'ALTRO', '', 'STRANO'");
  TFrmRapporto form;
  // The newest row first, shown as stored.
  EXPECT_EQ(T(form.cbLivello), "B");
  EXPECT_EQ(T(form.edPagaOra), "8,25");
  EXPECT_FALSE(form.chkUsaCCNL->isChecked());
  EXPECT_EQ(T(form.lblCCNL), "Retribuzione manuale");
  EXPECT_EQ(T(form.edGiorniProva), "0");
  EXPECT_EQ(T(form.cbModalita13), "DICEMBRE");
  EXPECT_EQ(T(form.cbModalitaPagamento), "CONTANTI");
  EXPECT_EQ(form.cbTipoOrario->currentIndex(), -1);
  EXPECT_TRUE(form.chkCUAF->isChecked());  // NULL
  EXPECT_EQ(T(form.cbDatore), "Bianchi Anna");
  EXPECT_EQ(T(form.edAssunzione), "01/01/2026");
  EXPECT_EQ(T(form.edCessazione), "");
  // The list names the employer and the worker, not their IDs.
  const QAbstractItemModel& elenco = *form.grd->model();
  EXPECT_EQ(elenco.headerData(1, Qt::Horizontal).toString(), "Datore");
  EXPECT_EQ(elenco.data(elenco.index(0, 1)).toString(), "Bianchi Anna");
  EXPECT_EQ(elenco.headerData(2, Qt::Horizontal).toString(), "Lavoratore");
  EXPECT_EQ(elenco.data(elenco.index(0, 2)).toString(), "De Luca Maria Rosa");

  // Moves the current row with the keyboard, without a cell click, so the panel is refilled
  // through the current-row callback.
  form.grd->setFocus();
  QTest::keyClick(form.grd, Qt::Key_Down);
  EXPECT_EQ(T(form.cbLivello), "D");
  EXPECT_TRUE(form.chkUsaCCNL->isChecked());
  // The stored 1000 gives way to the table's minimum when the box is ticked by the row.
  EXPECT_EQ(T(form.edPagaMese), "1.404,51");
  // The lookup wrote its own text here first; MostraDati sets the row's label after the boxes and
  // so replaces it.
  EXPECT_EQ(T(form.lblCCNL), "CCNL automatico attivo");
  // Showing a row changes the panel only; the database keeps 1000 until a save.
  EXPECT_EQ(Campo(conTabella, "PAGA_MENSILE"), "1000");
}

TEST_F(FrmRapportoTest, TheChecksStopTheSaveWithTheirMessages) {
  // Each case spoils one thing in an otherwise valid form, so the message can come only from that
  // check. The end date is checked for validity even with the fixed-term box unticked.
  const struct {
    const char* Messaggio;
    std::function<void(TFrmRapporto&)> Cambia;
  } casi[] = {
      {"Selezionare il datore di lavoro.", [](TFrmRapporto& f) { f.cbDatore->SetKeyValue(TVariant::Null()); }},
      {"Selezionare il lavoratore.", [](TFrmRapporto& f) { f.cbDomestico->SetKeyValue(TVariant::Null()); }},
      {"Selezionare il livello.", [](TFrmRapporto& f) { f.cbLivello->SetKeyValue(TVariant::Null()); }},
      {"Data di assunzione non valida.", [](TFrmRapporto& f) { Scrivi(f.edAssunzione, "31/02/2026"); }},
      {"Data di cessazione non valida.", [](TFrmRapporto& f) { Scrivi(f.edCessazione, " abc "); }},
      // A year slipped on the keyboard is no date, whichever of the three it is typed in.
      {"Data di assunzione non valida.", [](TFrmRapporto& f) { Scrivi(f.edAssunzione, "01/04/206"); }},
      {"Data di cessazione non valida.", [](TFrmRapporto& f) { Scrivi(f.edCessazione, "30/04/1026"); }},
      {"Data di termine non valida.", [](TFrmRapporto& f) { Scrivi(f.edDataTermine, "30/06/2206"); }},
      {"Data cessazione precedente all'assunzione.",
       [](TFrmRapporto& f) { Scrivi(f.edCessazione, "14/03/2026"); }},
      {"Per un rapporto a tempo determinato indicare la data di termine.",
       [](TFrmRapporto& f) {
         // Spaces alone count as no date, so the message is the one about a missing date, not the
         // one about an invalid date.
         f.chkTempoDet->setChecked(true);
         Scrivi(f.edDataTermine, "   ");
       }},
      {"Data di termine non valida.", [](TFrmRapporto& f) { Scrivi(f.edDataTermine, "15/13/2026"); }},
      {"La data di termine non può precedere la data di assunzione.",
       [](TFrmRapporto& f) { Scrivi(f.edDataTermine, "14/03/2026"); }},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Messaggio);
    testing::TScriptedDialogs dialoghi;
    TFrmRapporto form;
    NuovoCompilato(form);
    caso.Cambia(form);
    QTest::mouseClick(form.btnSalva, Qt::LeftButton);
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Messaggio});
    EXPECT_TRUE(form.btnSalva->isEnabled());  // still editing
    EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  }

  // A fixed term ending on the hiring day is accepted.
  TFrmRapporto form;
  NuovoCompilato(form);
  form.chkTempoDet->setChecked(true);
  // The boundary case: the term and the hiring date are both 15/03/2026. The spaces around the
  // text are ignored.
  Scrivi(form.edDataTermine, " 15/03/2026 ");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_TRUE(Dialoghi.Records().empty());
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "DATA_TERMINE='2026-03-15'"), 1);
}

// Money gets two decimals and a thousands dot, 1234.5 as 1.234,50, while hours show only the
// decimals they have, 25.5 as 25,5. NULL money is blank.
TEST_F(FrmRapportoTest, MoneyShowsAsMoneyAndASaveUntouchedKeepsItWhileHoursKeepTheirOwnFormat) {
  const int id = Rapporto("PAGA_ORARIA, PAGA_MENSILE, SUPERMINIMO, ALTRE_INDENNITA, ORE_SETTIMANALI, "
                          "GIORNI_SETTIMANALI, USA_TABELLA_CCNL, LIVELLO, TIPO_RETRIBUZIONE",
                          "12.5, 1234.5, 0, NULL, 25.5, 5, False, 'B', 'ORARIA'");
  TFrmRapporto form;
  for (const auto& [edit, atteso] : std::vector<std::pair<QLineEdit*, std::string>>{
           {form.edPagaOra, "12,50"}, {form.edPagaMese, "1.234,50"}, {form.edSuper, "0,00"},
           {form.edInd, ""}, {form.edOre, "25,5"}, {form.edGiorni, "5"}}) {
    EXPECT_EQ(T(edit), atteso) << edit->objectName().toStdString();
  }
  // Saving at once sends the displayed texts back to be read as numbers: 1.234,50 must return as
  // 1234,5. The blank allowance comes back as 0 instead of NULL.
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_TRUE(Dialoghi.Records().empty());
  for (const auto& [colonna, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"PAGA_ORARIA", "12,5"}, {"PAGA_MENSILE", "1234,5"}, {"SUPERMINIMO", "0"},
           {"ALTRE_INDENNITA", "0"}, {"ORE_SETTIMANALI", "25,5"}}) {
    EXPECT_EQ(Campo(id, colonna), atteso) << colonna;
  }
  // Typed money shows as money once saved.
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  Scrivi(form.edSuper, "7,5");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_EQ(T(form.edSuper), "7,50");
  EXPECT_EQ(T(form.edInd), "0,00");
}

// The panel's text is what gets saved, so rounding on display would damage the data: 7.015 shown
// with two decimals would be stored altered although only the job title was edited.
TEST_F(FrmRapportoTest, AmountsShowEveryDecimalTheyHoldAndASaveForAnotherFieldKeepsThem) {
  const int id = Rapporto("PAGA_ORARIA, PAGA_MENSILE, SUPERMINIMO, ALTRE_INDENNITA, ORE_SETTIMANALI, "
                          "USA_TABELLA_CCNL, LIVELLO, TIPO_RETRIBUZIONE",
                          "7.015, 1234.5678, 0.0001, 12.125, 25.1234, False, 'B', 'ORARIA'");
  TFrmRapporto form;
  for (const auto& [edit, atteso] : std::vector<std::pair<QLineEdit*, std::string>>{
           {form.edPagaOra, "7,015"}, {form.edPagaMese, "1.234,5678"}, {form.edSuper, "0,0001"},
           {form.edInd, "12,125"}, {form.edOre, "25,1234"}}) {
    EXPECT_EQ(T(edit), atteso) << edit->objectName().toStdString();
  }
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  Scrivi(form.edMansione, "Colf");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_TRUE(Dialoghi.Records().empty());
  for (const auto& [colonna, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"PAGA_ORARIA", "7,015"}, {"PAGA_MENSILE", "1234,5678"}, {"SUPERMINIMO", "0,0001"},
           {"ALTRE_INDENNITA", "12,125"}, {"ORE_SETTIMANALI", "25,1234"}, {"MANSIONE", "Colf"}}) {
    EXPECT_EQ(Campo(id, colonna), atteso) << colonna;
  }
}

TEST_F(FrmRapportoTest, AnHourlySaveKeepsTheHourlyPayAsMinimumAndAnEmptyNumberCountsAsZero) {
  TFrmRapporto form;
  NuovoCompilato(form, "A");
  Scegli(form.cbConv, "No");
  // A single space counts as an empty number and is stored as 0.
  Scrivi(form.edInd, " ");
  Scrivi(form.edGiorni, "5");
  Scrivi(form.edSuper, "12,5");
  Scrivi(form.edMansione, "  colf ");
  form.memCondizioni->setPlainText(" vitto \n");
  Scrivi(form.edMotivoCessazione, " a mano ");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_TRUE(Dialoghi.Records().empty());
  ASSERT_EQ(Programma.Count("RAPPORTI_LAVORO"), 1);
  const int id = std::stoi(Programma.Value("SELECT ID FROM RAPPORTI_LAVORO"));
  // Texts typed with spaces or a line break at the ends are stored trimmed, and MINIMO_CCNL takes
  // the hourly pay, 6,51, as the relationship is ORARIA.
  for (const auto& [colonna, atteso] : std::vector<std::pair<std::string, std::string>>{
           {"TIPO_RETRIBUZIONE", "ORARIA"}, {"PAGA_ORARIA", "6,51"}, {"PAGA_MENSILE", "0"},
           {"MINIMO_CCNL", "6,51"}, {"INDENNITA_CCNL", "0"}, {"ALTRE_INDENNITA", "0"},
           {"ORE_SETTIMANALI", "25"},
           {"GIORNI_SETTIMANALI", "5"}, {"SUPERMINIMO", "12,5"}, {"MANSIONE", "colf"},
           {"CONDIZIONI_PARTICOLARI", "vitto"}, {"MOTIVO_CESSAZIONE", "a mano"},
           {"DATA_ASSUNZIONE", "15/03/2026"}, {"DATA_CESSAZIONE", "NULL"}, {"DATA_TERMINE", "NULL"},
           {"USA_TABELLA_CCNL", "True"}, {"CUAF", "True"}, {"ATTIVO", "True"},
           {"STATO_RAPPORTO", "NULL"}, {"GIORNI_PROVA", "0"}, {"MODALITA_13", "DICEMBRE"}}) {
    EXPECT_EQ(Campo(id, colonna), atteso) << colonna;
  }
  // Back to viewing, the saved row shown.
  EXPECT_FALSE(form.btnSalva->isEnabled());
  EXPECT_TRUE(form.grd->isEnabled());
  EXPECT_EQ(T(form.edMansione), "colf");

  // A monthly one keeps the monthly pay.
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  // These two picks look up the monthly pay, so the same row now stores 1404,51 as its minimum.
  // INDENNITA_CCNL stays 0 although the label of this lookup mentions 207,69.
  Scegli(form.cbLivello, "D");
  Scegli(form.cbConv, "Si");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_EQ(Campo(id, "MINIMO_CCNL"), "1404,51");
  EXPECT_EQ(Campo(id, "INDENNITA_CCNL"), "0");
}

TEST_F(FrmRapportoTest, ARefusedNumberIsNamedFocusedAndNothingIsSaved) {
  // 7.015 and 1.500 are refused because a lone point before three digits could mark thousands or
  // decimals; the message offers both spellings. The last three cases fail on characters that
  // cannot be stored, and the message quotes them.
  const struct {
    const char* Edit;
    const char* Testo;
    const char* Messaggio;
  } casi[] = {
      {"edPagaOra", "12abc", "Paga oraria: importo non valido."},
      {"edPagaOra", "venti", "Paga oraria: importo non valido."},
      {"edPagaMese", "1234567890123456789012345", "Paga mensile: importo non valido (massimo 999.999,99)."},
      {"edSuper", "-5", "Superminimo: importo non valido (non può essere negativo)."},
      {"edOre", "170", "Ore settimanali: valore non valido (massimo 168)."},
      {"edGiorni", "2,5", "Giorni settimanali: valore non valido (senza decimali)."},
      {"edInd", "abc", "Altre indennità: importo non valido."},
      {"edGiorniProva", "dieci", "Giorni di prova: valore non valido."},
      {"edPagaOra", "7.015", "Paga oraria: importo non valido (scrivere 7,015 oppure 7.015,00)."},
      {"edPagaMese", "1.500", "Paga mensile: importo non valido (scrivere 1,500 oppure 1.500,00)."},
      {"edMansione", "王芳", "Mansione / qualifica: i caratteri 王芳 non si possono memorizzare."},
      {"edMotivoCessazione", "Łukasz", "Motivo cessazione: il carattere Ł non si può memorizzare."},
      {"edCodiceRapportoINPS", "№ 12", "Codice rapporto INPS: il carattere № non si può memorizzare."},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Edit);
    testing::TScriptedDialogs dialoghi;
    TFrmRapporto form;
    NuovoCompilato(form);
    // Found by object name, so the names in the table must match those given to the edits in the
    // form.
    auto* edit = form.findChild<QLineEdit*>(caso.Edit);
    ASSERT_NE(edit, nullptr);
    Scrivi(edit, caso.Testo);
    QTest::mouseClick(form.btnSalva, Qt::LeftButton);
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Messaggio});
    EXPECT_EQ(form.focusWidget(), edit);
    EXPECT_EQ(T(edit), caso.Testo);
    EXPECT_TRUE(form.btnSalva->isEnabled());  // still editing
    EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  }

  {
    // The conditions are a QPlainTextEdit, which the loop above, looking for a QLineEdit, would
    // not find. The character takes two UTF-16 units and must still be named as one.
    testing::TScriptedDialogs dialoghi;
    TFrmRapporto form;
    NuovoCompilato(form);
    form.memCondizioni->setPlainText("Vitto 🍝");
    QTest::mouseClick(form.btnSalva, Qt::LeftButton);
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{
                                    "Condizioni particolari: il carattere 🍝 non si può memorizzare."});
    EXPECT_EQ(form.focusWidget(), form.memCondizioni);
    EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  }

  // What an Italian user writes is read: thousands dots, a decimal comma or a lone point.
  TFrmRapporto form;
  NuovoCompilato(form);
  form.chkUsaCCNL->setChecked(false);
  // A lone point before two digits can only be a decimal one, so 7.01 is read as 7,01; in 1.053,39
  // the comma settles that the point marks thousands.
  Scrivi(form.edPagaOra, "7.01");
  Scrivi(form.edPagaMese, "1.053,39");
  Scrivi(form.edOre, "25,5");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_TRUE(Dialoghi.Records().empty());
  const int id = std::stoi(Programma.Value("SELECT ID FROM RAPPORTI_LAVORO"));
  EXPECT_EQ(Campo(id, "PAGA_ORARIA"), "7,01");
  EXPECT_EQ(Campo(id, "PAGA_MENSILE"), "1053,39");
  EXPECT_EQ(Campo(id, "ORE_SETTIMANALI"), "25,5");
}

TEST_F(FrmRapportoTest, AnEditUpdatesTheRowKeyedAtModificaAndARowGoneMeanwhileIsReported) {
  // Two rows, so a save that hit the wrong one would show. The second, inserted last, is the
  // current row.
  const int vecchio = Rapporto("LIVELLO, ORE_SETTIMANALI, PAGA_ORARIA", "'A', 10, 8");
  const int nuovo = Rapporto("LIVELLO, ORE_SETTIMANALI, PAGA_ORARIA", "'B', 20, 8");
  TFrmRapporto form;
  EXPECT_FALSE(form.pnlEdit->isEnabled());
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  EXPECT_TRUE(form.pnlEdit->isEnabled());
  EXPECT_FALSE(form.grd->isEnabled());
  EXPECT_FALSE(form.btnNuovo->isEnabled());
  Scrivi(form.edOre, "30");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_EQ(Campo(nuovo, "ORE_SETTIMANALI"), "30");
  EXPECT_EQ(Campo(vecchio, "ORE_SETTIMANALI"), "10");
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 2);

  // The row deleted behind the form: the save says so and keeps the typed data to try again.
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  Scrivi(form.edOre, "40");
  // Deleted while the form is editing, so the save finds no row with the ID taken at Modifica.
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(nuovo));
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>{"Rapporto non trovato. Aggiornare l'elenco e riprovare."});
  EXPECT_TRUE(form.btnSalva->isEnabled());
  EXPECT_FALSE(form.grd->isEnabled());
  EXPECT_EQ(T(form.edOre), "40");
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 1);
  EXPECT_EQ(Campo(vecchio, "ORE_SETTIMANALI"), "10");

  // Cancelling brings the form back to viewing even though the row being edited no longer exists.
  QTest::mouseClick(form.btnAnnulla, Qt::LeftButton);
  EXPECT_TRUE(form.grd->isEnabled());
}

// The user picks another worker for a relationship with a saved payslip: refused, the form still
// editing with the choice shown, nothing stored.
TEST_F(FrmRapportoTest, AnotherWorkerForARelationshipWithAPayslipIsRefusedAndTheFormKeepsEditing) {
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Rossi', 'Ugo')");
  const int id = Rapporto("LIVELLO, ORE_SETTIMANALI, PAGA_ORARIA, TIPO_RETRIBUZIONE", "'B', 20, 10, 'ORARIA'");
  // One payslip tied to the relationship is enough for the refusal, and the message counts it.
  Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE) VALUES (" + std::to_string(id) + ", 2026, 2)");
  TFrmRapporto form;
  QTest::mouseClick(form.btnModifica, Qt::LeftButton);
  Scegli(form.cbDomestico, "Rossi Ugo");
  QTest::mouseClick(form.btnSalva, Qt::LeftButton);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{
                                  "Il rapporto ha 1 cedolino: il lavoratore non si può cambiare. Cessare il "
                                  "rapporto e aprirne uno nuovo con l'altro lavoratore."});
  EXPECT_TRUE(form.btnSalva->isEnabled());
  EXPECT_EQ(T(form.cbDomestico), "Rossi Ugo");
  EXPECT_EQ(Campo(id, "IDDOMESTICO"), std::to_string(IdDomestico));
}

TEST_F(FrmRapportoTest, ARelationshipWhoseEmployerWasDeletedIsStillListedAndCanBeDeleted) {
  const int orfano = Rapporto("LIVELLO", "'A'");
  // The relationship now points to an employer that does not exist; the list must still return it,
  // with a fixed text in place of the name.
  Programma.Execute("DELETE FROM DATORI");
  TFrmRapporto form;
  ASSERT_EQ(form.grd->DataSource()->DataSet()->RecordCount(), 1);
  EXPECT_EQ(form.grd->DataSource()->DataSet()->FieldByName("DATORE")->AsString(), "(datore eliminato)");
  EXPECT_EQ(form.grd->DataSource()->DataSet()->FieldByName("LAVORATORE")->AsString(), "De Luca Maria Rosa");
  // Queued before the click, since the question opens and is answered within it.
  Dialoghi.Answer(mrYes);
  QTest::mouseClick(form.btnElimina, Qt::LeftButton);
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(orfano)), 0);
}

TEST_F(FrmRapportoTest, TheEmployerAndWorkerCombosShowSurnameAndNameSoNamesakesShowApart) {
  // The two namesakes are inserted against alphabetical order, so the expected list shows sorting
  // by surname and then by first name.
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Kowalski', 'Piotr')");
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Kowalski', 'Anna')");
  // An employer without a first name shows the surname alone, with no trailing space.
  Programma.Execute("INSERT INTO DATORI (COGNOME) VALUES ('Verdi')");
  TFrmRapporto form;
  const auto voci = [](const QComboBox* combo) {
    std::vector<std::string> testi;
    for (int i = 0; i < combo->count(); ++i) testi.push_back(combo->itemText(i).toStdString());
    return testi;
  };
  EXPECT_EQ(voci(form.cbDomestico),
            (std::vector<std::string>{"De Luca Maria Rosa", "Kowalski Anna", "Kowalski Piotr"}));
  EXPECT_EQ(voci(form.cbDatore), (std::vector<std::string>{"Bianchi Anna", "Verdi"}));
}

TEST_F(FrmRapportoTest, EliminaDeletesTheRowTheEditsShowAfterYes) {
  const int primo = Rapporto("LIVELLO", "'A'");
  const int secondo = Rapporto("LIVELLO", "'B'");
  TFrmRapporto form;
  form.grd->setFocus();
  // Moves away from the row shown at the start, so the deletion has to follow the panel and not
  // the newest row.
  QTest::keyClick(form.grd, Qt::Key_Down);
  ASSERT_EQ(T(form.cbLivello), "A");

  Dialoghi.Answer(mrNo);
  QTest::mouseClick(form.btnElimina, Qt::LeftButton);
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 2);
  Dialoghi.Answer(mrYes);
  QTest::mouseClick(form.btnElimina, Qt::LeftButton);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, "Eliminare il rapporto selezionato?"));
  // No is the default button, so confirming without a choice deletes nothing.
  EXPECT_EQ(Dialoghi.Records()[0].Default, mbNo);
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(primo)), 0);
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(secondo)), 1);
  EXPECT_EQ(T(form.cbLivello), "B");

  // An empty list: "Modifica" and "Elimina" do nothing.
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  TFrmRapporto vuoto;
  QTest::mouseClick(vuoto.btnModifica, Qt::LeftButton);
  QTest::mouseClick(vuoto.btnElimina, Qt::LeftButton);
  EXPECT_FALSE(vuoto.pnlEdit->isEnabled());
}

TEST_F(FrmRapportoTest, NuovoFocusesTheFirstFieldTabLeavesTheConditionsAndClosingAsksToSave) {
  TFrmRapporto form;
  form.show();
  QApplication::setActiveWindow(&form);
  NuovoCompilato(form);
  // Picks and typed text in the helper move no focus, so it is still where Nuovo put it.
  EXPECT_EQ(form.focusWidget(), form.cbDatore);
  form.memCondizioni->setFocus();
  QTest::keyClick(form.memCondizioni, Qt::Key_Tab);
  EXPECT_EQ(form.memCondizioni->toPlainText(), "");
  EXPECT_NE(form.focusWidget(), form.memCondizioni);

  QTest::keyClicks(form.memCondizioni, "Vitto e alloggio");
  Scrivi(form.edAssunzione, "01/03/2026");
  // Yes leads through SaveChanges, so the row is stored before the window closes.
  Dialoghi.Answer(mrYes);
  QTest::mouseClick(form.btnChiudi, Qt::LeftButton);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Salvare le modifiche?"});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Programma.Value("SELECT CONDIZIONI_PARTICOLARI FROM RAPPORTI_LAVORO"),
            "Vitto e alloggio");
}

// The limits are read from the table's structure, so a column made wider changes these numbers
// without a change in the form.
TEST_F(FrmRapportoTest, TextEditsTakeTheirColumnsWidth) {
  TFrmRapporto form;
  EXPECT_EQ(form.edMansione->maxLength(), 100);
  EXPECT_EQ(form.edMotivoCessazione->maxLength(), 40);
  EXPECT_EQ(form.edCodiceRapportoINPS->maxLength(), 30);
}

}  // namespace
}  // namespace orv
