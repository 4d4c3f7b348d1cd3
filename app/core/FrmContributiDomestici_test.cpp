/*
 * Drives the real form by mouse and keyboard over a seeded program database and checks three
 * places: the cells as shown, the data set's state and the rows stored. The usual path is
 * Modifica, typing in cells, then Salva, Annulla or a move to another row. Messages are caught by
 * scripted dialogs, whose answers are queued before the click that raises the question. Amounts
 * are typed and shown with a decimal comma but written with a point in SQL conditions.
 */
#include "app/core/FrmContributiDomestici.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <tuple>
#include <vector>

#include "app/core/DM.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/GridTyping.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TScriptedDialogs;

// The contribution bands' form over the seeded 2026 bands, active on the offscreen screen.
class FrmContributiDomesticiTest : public ::testing::Test {
public:
  FrmContributiDomesticiTest() {
    // The tests send keys to the grid, so the form is shown, made the active window and its grid
    // given the focus before a test begins.
    Form.show();
    QApplication::setActiveWindow(&Form);
    Form.Grid->setFocus();
  }
  TDBGrid& Grid() { return *Form.Grid; }
  TDataSet& Dati() { return Form.Logica().Q(); }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  int Colonna(const char* campo) { return testing::ColumnOf(Grid(), campo); }
  void Scrivi(const char* campo, const char* testo) { testing::TypeInCell(Grid(), campo, testo); }
  // Reads the text the model displays, not the field's value: a flag comes back as "Sì" or "No"
  // and an amount as "1,70".
  std::string Cella(int row, const char* campo) {
    return Grid().model()->data(Grid().model()->index(row, Colonna(campo))).toString().toStdString();
  }

  // Declared before Form because members are built in order: the database and the date, 15 March
  // 2026, must be in place when the form's constructor opens the bands. Form is also destroyed
  // first, while the program still exists.
  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15)};
  TFrmContributiDomestici Form;
};

TEST_F(FrmContributiDomesticiTest, EveryColumnOfABandIsShownAndTheGridIsReadOnlyUntilModifica) {
  EXPECT_EQ(Form.Caption(), "Contributi INPS lavoratori domestici");
  EXPECT_EQ(Form.size(), QSize(1164, 521));
  std::vector<std::pair<std::string, int>> colonne;
  for (int c = 0; c < Grid().model()->columnCount(); ++c)
    colonne.emplace_back(Grid().model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                         Grid().columnWidth(c));
  // Each column has its caption and at least its designed width (wider where its text needs it).
  const std::vector<std::pair<std::string, int>> progettate{
      {"Anno", 55}, {"Fascia", 80}, {"Ore sett. da", 80}, {"Ore sett. a", 80},
      {"Retrib. conv.", 95}, {"Retribuzione da", 95}, {"Retribuzione a", 95},
      {"Contributo orario", 105}, {"Quota lavoratore", 105},
      {"T. determinato", 85}, {"CUAF", 55}};
  // An ASSERT, since the loop below indexes both lists with the same counter.
  ASSERT_EQ(colonne.size(), progettate.size());
  for (size_t c = 0; c < colonne.size(); ++c) {
    EXPECT_EQ(colonne[c].first, progettate[c].first);
    EXPECT_GE(colonne[c].second, progettate[c].second) << colonne[c].first;
  }
  // Indefinite term first, bands with CUAF before those without.
  EXPECT_EQ(Cella(0, "ANNO"), "2026");
  EXPECT_EQ(Cella(0, "TEMPO_DETERMINATO"), "No");
  EXPECT_EQ(Cella(0, "CUAF"), "S\u00EC");
  EXPECT_EQ(Cella(0, "TIPO_FASCIA"), "F1");
  EXPECT_EQ(Cella(0, "ORE_SETTIMANALI_A"), "24");
  EXPECT_EQ(Cella(0, "RETRIBUZIONE_CONVENZIONALE"), "8,52");
  EXPECT_EQ(Cella(0, "CONTRIBUTO_ORARIO"), "1,70");
  // The data set itself accepts changes, so it is the read-only grid that keeps out the 9 and the
  // Insert typed below.
  EXPECT_TRUE(Dati().CanModify());
  EXPECT_FALSE(Form.BtnSalva->isEnabled());
  EXPECT_FALSE(Form.BtnAnnulla->isEnabled());
  QTest::keyClicks(&Grid(), "9");
  EXPECT_FALSE(Grid().EditorMode());
  QTest::keyClick(&Grid(), Qt::Key_Insert);
  EXPECT_EQ(Dati().State(), dsBrowse);

  Click(Form.BtnModifica);
  EXPECT_TRUE(Form.BtnSalva->isEnabled());
  EXPECT_TRUE(Form.BtnAnnulla->isEnabled());
  for (int c = 0; c < Grid().model()->columnCount(); ++c) EXPECT_TRUE(Grid().CanEditColumn(c)) << c;
}

TEST_F(FrmContributiDomesticiTest, AnnullaRestoresTheStoredValueAndLeavingARowPostsIt) {
  // Value and ID are noted while the row is untouched; the ID later finds the row in the table
  // whatever the grid's cursor has done.
  const std::string stored = Cella(0, "CONTRIBUTO_ORARIO");
  const std::string id = Dati().FieldByName("ID")->AsString();
  Click(Form.BtnModifica);
  Scrivi("CONTRIBUTO_ORARIO", "9,99");
  EXPECT_EQ(Cella(0, "CONTRIBUTO_ORARIO"), "9,99");
  EXPECT_EQ(Dati().State(), dsEdit);
  Click(Form.BtnAnnulla);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Cella(0, "CONTRIBUTO_ORARIO"), stored);
  // Annulla ends the editing as well as the change, so Modifica is needed again before the next
  // cell can be typed.
  EXPECT_FALSE(Grid().CanEditColumn(Colonna("CONTRIBUTO_ORARIO")));
  EXPECT_FALSE(Form.BtnSalva->isEnabled());
  // The 9,99 lived only in the data set's edit buffer: no row of the table ever received it.
  EXPECT_EQ(Programma.Count("CONTRIBUTI_DOMESTICI", "CONTRIBUTO_ORARIO=9.99"), 0);

  Click(Form.BtnModifica);
  Scrivi("QUOTA_LAVORATORE", "0,55");
  // Moving down posts the changed row without Salva, and unlike Salva it leaves the grid open for
  // the next row.
  QTest::keyClick(&Grid(), Qt::Key_Down);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Programma.Value("SELECT QUOTA_LAVORATORE FROM CONTRIBUTI_DOMESTICI WHERE ID=" + id), "0,55");
  EXPECT_TRUE(Grid().CanEditColumn(0)) << "still editable after the row was posted";
}

TEST_F(FrmContributiDomesticiTest, ClosingWithARowChangedAndNotPostedAsksWhetherToSaveIt) {
  TScriptedDialogs dialoghi;
  const std::string id = Dati().FieldByName("ID")->AsString();
  const std::string stored = Cella(0, "QUOTA_LAVORATORE");
  Click(Form.BtnModifica);
  Scrivi("QUOTA_LAVORATORE", "0,55");
  // Queued before the click, because the question is asked and answered while the click is still
  // being handled.
  dialoghi.Answer(mrCancel);
  Click(Form.BtnChiudi);
  EXPECT_TRUE(Form.isVisible());
  // Cancel must leave the edit itself pending, not just the window open; otherwise the next
  // closing would have nothing to ask about.
  EXPECT_EQ(Dati().State(), dsEdit);
  dialoghi.Answer(mrNo);
  Click(Form.BtnChiudi);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Cella(0, "QUOTA_LAVORATORE"), stored);

  // Closing only hid the form, which is a member of the fixture, so the same object is shown
  // again. It needs activation and focus once more before it takes keys.
  Form.show();
  QApplication::setActiveWindow(&Form);
  Form.Grid->setFocus();
  Click(Form.BtnModifica);
  Scrivi("QUOTA_LAVORATORE", "0,66");
  dialoghi.Answer(mrYes);
  // Closes without the button, to show that the question belongs to closing itself and not to
  // BtnChiudi.
  Form.close();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Programma.Value("SELECT QUOTA_LAVORATORE FROM CONTRIBUTI_DOMESTICI WHERE ID=" + id),
            "0,66");
  // One question for each closing, answered Cancel, No and Yes in turn, hence three equal texts.
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>(3, "Salvare le modifiche?"));
}

TEST_F(FrmContributiDomesticiTest, AFailedSaveIsShownAndLeavesTheRowInEditAndTheGridEditable) {
  // The data set is closed while its table gets the index, then opened again through the logic,
  // which puts the first band back under the cursor.
  Form.Logica().Q().Close();
  // A rule of the database the form does not check itself: one contribution a year.
  Programma.Execute("CREATE UNIQUE INDEX CONTRIBUTO ON CONTRIBUTI_DOMESTICI (ANNO,CONTRIBUTO_ORARIO)");
  Form.Logica().Apri();
  TScriptedDialogs dialogs;
  Click(Form.BtnModifica);
  // The first and second bands are both of 2026, so the pair (2026, 1.71) would occur twice and
  // the index refuses the post.
  Scrivi("CONTRIBUTO_ORARIO", "1,71");  // the second band's
  Click(Form.BtnSalva);
  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].Caption, "Errore");
  // The row must stay in edit with the buttons on, so that the user can correct the value or give
  // it up.
  EXPECT_EQ(Dati().State(), dsEdit);
  EXPECT_TRUE(Form.BtnSalva->isEnabled());
  EXPECT_TRUE(Grid().CanEditColumn(0));
  // Cancelling brings back 1,70 in the first band, and the one row counted with 1.71 below is the
  // second band, as before.
  Click(Form.BtnAnnulla);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Cella(0, "CONTRIBUTO_ORARIO"), "1,70");
  EXPECT_EQ(Programma.Count("CONTRIBUTI_DOMESTICI", "CONTRIBUTO_ORARIO=1.71"), 1);
}

TEST_F(FrmContributiDomesticiTest, ANewYearsBandEnteredInTheGridIsTheOneThePayslipFinds) {
  Click(Form.BtnModifica);
  QTest::keyClick(&Grid(), Qt::Key_Insert);
  ASSERT_EQ(Dati().State(), dsInsert);
  // A flag is typed as "True" or "False", though its cell shows "Sì" or "No". Every column is
  // typed, so the result owes nothing to what the inserted row was filled with.
  const std::pair<const char*, const char*> celle[] = {
      {"ANNO", "2027"},
      {"TIPO_FASCIA", "F1"},
      {"ORE_SETTIMANALI_DA", "0"},
      {"ORE_SETTIMANALI_A", "24"},
      {"RETRIBUZIONE_CONVENZIONALE", "8,70"},
      {"RETRIBUZIONE_DA", "0"},
      {"RETRIBUZIONE_A", "9,80"},
      {"CONTRIBUTO_ORARIO", "1,75"},
      {"QUOTA_LAVORATORE", "0,44"},
      {"TEMPO_DETERMINATO", "False"},
      {"CUAF", "True"},
  };
  for (const auto& [campo, testo] : celle) Scrivi(campo, testo);
  Click(Form.BtnSalva);
  EXPECT_EQ(Dati().State(), dsBrowse);
  // Salva closes the editing, in contrast to leaving a row, which posts it and keeps the grid
  // editable.
  EXPECT_FALSE(Grid().CanEditColumn(0));
  EXPECT_EQ(Programma.Count("CONTRIBUTI_DOMESTICI",
                            "ANNO=2027 AND TIPO_FASCIA='F1' AND ORE_SETTIMANALI_DA=0 AND "
                            "ORE_SETTIMANALI_A=24 AND RETRIBUZIONE_CONVENZIONALE=8.7 AND "
                            "RETRIBUZIONE_DA=0 AND RETRIBUZIONE_A=9.8 AND TEMPO_DETERMINATO=False "
                            "AND CUAF=True"),
            1);

  // The band lookup of the payslip for 24 weekly hours or fewer.
  const auto q = CreaQuery(
      "SELECT CONTRIBUTO_ORARIO,QUOTA_LAVORATORE FROM CONTRIBUTI_DOMESTICI WHERE ANNO=:A AND "
      "TEMPO_DETERMINATO=:TD AND CUAF=:CU AND ORE_SETTIMANALI_DA<=:OS AND ORE_SETTIMANALI_A>=:OS AND "
      "RETRIBUZIONE_DA<=:RE AND RETRIBUZIONE_A>=:RE ORDER BY RETRIBUZIONE_DA DESC");
  // The values fall inside the new band: 20 hours lie between 0 and 24, and a pay of 7.50 between
  // 0 and 9.80. OS and RE each occur twice in the query but are set once.
  q->ParamByName("A").SetAsInteger(2027);
  q->ParamByName("TD").SetAsBoolean(false);
  q->ParamByName("CU").SetAsBoolean(true);
  q->ParamByName("OS").SetAsFloat(20);
  q->ParamByName("RE").SetAsFloat(7.50);
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("CONTRIBUTO_ORARIO")->AsFloat(), 1.75);
  EXPECT_EQ(q->FieldByName("QUOTA_LAVORATORE")->AsFloat(), 0.44);
}

// A row inserted is the band the cursor stood on for the next year: changing its two amounts
// and saving gives the band the payslip finds, the earlier year's band untouched.
TEST_F(FrmContributiDomesticiTest, ANewRowIsTheSameBandOfTheNextYear) {
  Click(Form.BtnModifica);
  QTest::keyClick(&Grid(), Qt::Key_Down);
  QTest::keyClick(&Grid(), Qt::Key_Down);  // 2026, indefinite term, F2 with CUAF
  // Taken before Insert: afterwards the current row is the new one, and its ID would not lead back
  // to the 2026 band.
  const std::string id = Dati().FieldByName("ID")->AsString();
  QTest::keyClick(&Grid(), Qt::Key_Insert);
  ASSERT_EQ(Dati().State(), dsInsert);
  // The new row's position is asked of the grid, not assumed, since the cursor had already moved
  // down two rows.
  const int riga = Grid().currentIndex().row();
  // Only the year differs from the band copied, 2026 becoming 2027; hours, pay limits, amounts and
  // flags are carried over.
  for (const auto& [campo, atteso] : std::vector<std::pair<const char*, const char*>>{
           {"ANNO", "2027"}, {"TIPO_FASCIA", "F2"}, {"ORE_SETTIMANALI_DA", "0"},
           {"ORE_SETTIMANALI_A", "24"}, {"RETRIBUZIONE_CONVENZIONALE", "9,61"},
           {"RETRIBUZIONE_DA", "9,61"}, {"RETRIBUZIONE_A", "11,70"},
           {"CONTRIBUTO_ORARIO", "1,92"}, {"QUOTA_LAVORATORE", "0,48"},
           {"TEMPO_DETERMINATO", "No"}, {"CUAF", "S\u00EC"}})
    EXPECT_EQ(Cella(riga, campo), atteso) << campo;
  Scrivi("CONTRIBUTO_ORARIO", "1,97");
  Scrivi("QUOTA_LAVORATORE", "0,49");
  Click(Form.BtnSalva);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Programma.Count("CONTRIBUTI_DOMESTICI",
                            "ANNO=2027 AND TIPO_FASCIA='F2' AND ORE_SETTIMANALI_DA=0 AND "
                            "ORE_SETTIMANALI_A=24 AND RETRIBUZIONE_DA=9.61 AND RETRIBUZIONE_A=11.7 "
                            "AND CONTRIBUTO_ORARIO=1.97 AND QUOTA_LAVORATORE=0.49 AND "
                            "TEMPO_DETERMINATO=False AND CUAF=True"),
            1);
  // The 2026 band still holds 1,92, which shows that the insert copied the row and did not edit
  // it.
  EXPECT_EQ(Programma.Value("SELECT CONTRIBUTO_ORARIO FROM CONTRIBUTI_DOMESTICI WHERE ID=" + id),
            "1,92");
}

// In an empty table a new band is of the current year, indefinite term, with CUAF.
TEST_F(FrmContributiDomesticiTest, ANewBandInAnEmptyTableIsOfTheCurrentYearWithCUAF) {
  Dati().Close();
  Programma.Execute("DELETE FROM CONTRIBUTI_DOMESTICI");
  Form.Logica().Apri();
  Click(Form.BtnModifica);
  QTest::keyClick(&Grid(), Qt::Key_Insert);
  ASSERT_EQ(Dati().State(), dsInsert);
  // With no band to copy, the year is that of the fixture's date and not a previous year plus one.
  EXPECT_EQ(Cella(0, "ANNO"), "2026");
  EXPECT_EQ(Cella(0, "TEMPO_DETERMINATO"), "No");
  EXPECT_EQ(Cella(0, "CUAF"), "S\u00EC");
  // The code has no default and must be typed; a save with it blank is refused.
  EXPECT_TRUE(Dati().FieldByName("TIPO_FASCIA")->IsNull());
}

// A band the payslip's lookup could never find, or would price wrongly, is refused when saved,
// naming the column; the row stays in insert with the grid editable, and nothing is stored.
TEST_F(FrmContributiDomesticiTest, ABandThePayslipCouldNotUseIsRefusedNamingTheColumn) {
  TScriptedDialogs dialogs;
  Click(Form.BtnModifica);  // on 2026 F1: hours 0 to 24, pay 0 to 9,61, 1,70 of which 0,43
  // Each case inserts a copy of F1 for 2027 and spoils one column, so the message can only come
  // from that column. A minimum of 30 hours exceeds the copied maximum of 24, a minimum pay of 10
  // exceeds 9,61, and a worker's share of 1,71 exceeds the contribution of 1,70. Typing 2026 as
  // the year makes the copy a duplicate of its source.
  for (const auto& [campo, testo, messaggio] :
       std::vector<std::tuple<const char*, const char*, const char*>>{
           {"ANNO", " ", "Anno: indicare l'anno della fascia."},
           {"ANNO", "2026", "Fascia: esiste già la fascia F1 del 2026 a tempo indeterminato con CUAF."},
           {"TIPO_FASCIA", " ", "Fascia: indicare il codice della fascia."},
           {"ORE_SETTIMANALI_DA", " ", "Ore sett. da: indicare le ore settimanali minime."},
           {"ORE_SETTIMANALI_A", " ", "Ore sett. a: indicare le ore settimanali massime."},
           {"ORE_SETTIMANALI_DA", "30", "Ore sett. a: non può essere minore di Ore sett. da."},
           {"RETRIBUZIONE_DA", " ", "Retribuzione da: indicare la paga oraria minima."},
           {"RETRIBUZIONE_A", " ", "Retribuzione a: indicare la paga oraria massima."},
           {"RETRIBUZIONE_DA", "10", "Retribuzione a: non può essere minore di Retribuzione da."},
           {"CONTRIBUTO_ORARIO", "0", "Contributo orario: indicare un importo maggiore di zero."},
           {"QUOTA_LAVORATORE", " ", "Quota lavoratore: indicare la quota oraria."},
           {"QUOTA_LAVORATORE", "1,71", "Quota lavoratore: non può superare il contributo orario."}}) {
    QTest::keyClick(&Grid(), Qt::Key_Insert);
    Scrivi(campo, testo);
    Click(Form.BtnSalva);
    EXPECT_EQ(dialogs.Texts().back(), messaggio) << campo << " " << testo;
    EXPECT_EQ(Dati().State(), dsInsert) << campo;
    EXPECT_TRUE(Form.BtnSalva->isEnabled()) << campo;
    // The refused row is dropped first, so the next Insert copies a valid band again; Annulla also
    // ends the editing, hence the Modifica that follows.
    Click(Form.BtnAnnulla);
    Click(Form.BtnModifica);
  }
  // The flags cleared in code, as no cell leaves them empty.
  for (const auto& [campo, messaggio] : std::vector<std::pair<const char*, const char*>>{
           {"TEMPO_DETERMINATO", "T. determinato: indicare S\u00EC o No."},
           {"CUAF", "CUAF: indicare S\u00EC o No."}}) {
    QTest::keyClick(&Grid(), Qt::Key_Insert);
    Dati().FieldByName(campo)->Clear();
    Click(Form.BtnSalva);
    EXPECT_EQ(dialogs.Texts().back(), messaggio);
    Click(Form.BtnAnnulla);
    Click(Form.BtnModifica);
  }
  // Twelve typed cases and two cleared flags give one message each; a second message for a case
  // would break the count.
  EXPECT_EQ(dialogs.Texts().size(), 14u);
  EXPECT_EQ(Programma.Count("CONTRIBUTI_DOMESTICI", "ANNO=2027"), 0);
}

// The year, the hours and the amounts typed go through the numbers' reader.
TEST_F(FrmContributiDomesticiTest, TypedNumbersAreReadOrRefusedNamingTheColumn) {
  testing::TScriptedDialogs dialogs;
  Click(Form.BtnModifica);
  const std::string anno = Dati().FieldByName("ANNO")->AsString();
  for (const auto& [campo, testo, messaggio] :
       std::vector<std::tuple<const char*, const char*, const char*>>{
           {"ANNO", "1", "Anno: valore non valido (da 1900 a 2100)."},
           {"ANNO", "abcd", "Anno: valore non valido."},
           {"ORE_SETTIMANALI_A", "venti", "Ore sett. a: valore non valido."},
           {"CONTRIBUTO_ORARIO", "1,2x", "Contributo orario: importo non valido."}}) {
    // No Salva is clicked: a text that cannot be read is refused as it leaves the cell, before it
    // reaches the data set.
    Scrivi(campo, testo);
    EXPECT_EQ(dialogs.Texts().back(), messaggio) << testo;
    EXPECT_TRUE(Grid().EditorMode()) << testo;  // left open to be mended
    // Sent to the widget with the focus, which is the cell's open editor and not the grid; Escape
    // drops the text so that the next case starts clean.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
  EXPECT_EQ(Dati().FieldByName("ANNO")->AsString(), anno);
  // A decimal point is read like a comma, so "1.95" is one euro and ninety-five.
  Scrivi("CONTRIBUTO_ORARIO", "1.95");
  Click(Form.BtnSalva);
  // Still the four messages of the loop, so neither the last number nor its save raised one.
  EXPECT_EQ(dialogs.Texts().size(), 4u);
  EXPECT_EQ(Dati().FieldByName("CONTRIBUTO_ORARIO")->AsCurrency(), Currency::FromDouble(1.95));
}

}  // namespace
}  // namespace orv
