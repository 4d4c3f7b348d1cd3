#include "app/core/FrmRetribuzioniCCNL.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <tuple>

#include "app/core/DM.h"
#include "app/core/DatoNonValido.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "testing/ui/GridTyping.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TScriptedDialogs;

class FrmRetribuzioniCCNLTest : public ::testing::Test {
public:
  FrmRetribuzioniCCNLTest() {
    Form.show();
    QApplication::setActiveWindow(&Form);
    Form.grd->setFocus();
  }
  TDBGrid& Grid() { return *Form.grd; }
  TDataSet& Dati() { return Form.Logica().Tbl(); }
  void Click(TNavigateBtn button) { QTest::mouseClick(Form.Navigator->Button(button), Qt::LeftButton); }
  void Scrivi(const char* campo, const char* testo) { testing::TypeInCell(Grid(), campo, testo); }
  // The minimum the relationship form's CCNL lookup finds for level D, live-in, monthly pay on
  // `data`: "DECORRENZA|MINIMO|INDENNITA" of the first row, "" without one.
  std::string Minimo(TDateTime data) {
    const auto q = CreaQuery(
        "SELECT DECORRENZA,MINIMO,INDENNITA FROM RETRIBUZIONI_CCNL WHERE LIVELLO=:L AND TIPO=:T AND "
        "TIPO_RETRIBUZIONE=:TR AND DECORRENZA<=:D AND (DATA_FINE IS NULL OR DATA_FINE>=:D) AND "
        "ATTIVA=True ORDER BY DECORRENZA DESC");
    q->ParamByName("L").SetAsString("D");
    q->ParamByName("T").SetAsString("CONVIVENTE");
    q->ParamByName("TR").SetAsString("MENSILE");
    q->ParamByName("D").SetAsDate(data);
    q->Open();
    if (q->Eof()) return "";
    return q->FieldByName("DECORRENZA")->AsString() + "|" + q->FieldByName("MINIMO")->DisplayText() +
           "|" + q->FieldByName("INDENNITA")->DisplayText();
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15)};
  TFrmRetribuzioniCCNL Form;
};

TEST_F(FrmRetribuzioniCCNLTest, TheWholeTableIsEditableWithAFullNavigator) {
  EXPECT_EQ(Form.Caption(), "Retribuzioni contrattuali CCNL lavoro domestico");
  EXPECT_EQ(Form.size(), QSize(1340, 560));
  EXPECT_EQ(Form.lblInfo->text().toStdString(),
            "Storico retribuzioni CCNL - i valori 2026 sono precaricati; aggiungere nuove decorrenze "
            "senza cancellare lo storico.");
  EXPECT_TRUE(Form.lblInfo->alignment() & Qt::AlignHCenter);
  std::vector<std::string> titoli;
  for (int c = 0; c < Grid().model()->columnCount(); ++c)
    titoli.push_back(Grid().model()->headerData(c, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(titoli, (std::vector<std::string>{"Decorrenza", "Fine", "Liv.", "Tipo rapporto",
                                              "Retribuzione", "Minimo CCNL", "Indennita CCNL",
                                              "Pranzo", "Cena", "Alloggio", "Attiva", "Note"}));
  EXPECT_GE(Grid().columnWidth(11), 250);  // widened to its longest note
  EXPECT_EQ(Dati().RecordCount(), 16);
  EXPECT_EQ(Grid().model()->data(Grid().model()->index(0, 0)).toString(), "01/01/2026");
  for (int b = nbFirst; b <= nbRefresh; ++b)
    EXPECT_FALSE(Form.Navigator->Button(static_cast<TNavigateBtn>(b))->isHidden()) << b;
  for (TNavigateBtn b : {nbInsert, nbDelete, nbEdit})
    EXPECT_TRUE(Form.Navigator->Button(b)->isEnabled()) << b;
  for (int c = 0; c < Grid().model()->columnCount(); ++c) EXPECT_TRUE(Grid().CanEditColumn(c)) << c;

  QTest::mouseClick(Form.btnChiudi, Qt::LeftButton);
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(FrmRetribuzioniCCNLTest, ClosingWithACellBeingTypedAsksAndNoDropsIt) {
  TScriptedDialogs dialoghi;
  Grid().setCurrentIndex(Grid().model()->index(0, testing::ColumnOf(Grid(), "NOTE")));
  QTest::keyClicks(&Grid(), "x");
  ASSERT_TRUE(Grid().EditorMode());
  dialoghi.Answer(mrNo);
  QTest::mouseClick(Form.btnChiudi, Qt::LeftButton);
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Salvare le modifiche?"});
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL", "NOTE='x'"), 0);
}

TEST_F(FrmRetribuzioniCCNLTest, ARowAddedWithALaterDecorrenzaIsTheMinimumFromThatDateOn) {
  const std::string seminato = Minimo(EncodeDate(2026, 7, 15));
  EXPECT_EQ(seminato.rfind("01/01/2026|1.404,51 \xE2\x82\xAC|", 0), 0u) << seminato;
  Click(nbInsert);
  ASSERT_EQ(Dati().State(), dsInsert);
  const std::pair<const char*, const char*> celle[] = {
      {"DECORRENZA", "01/07/2026"}, {"LIVELLO", "D"},         {"TIPO", "CONVIVENTE"},
      {"TIPO_RETRIBUZIONE", "MENSILE"}, {"MINIMO", "1450,00"}, {"INDENNITA", "210,00"},
      {"ATTIVA", "True"},
  };
  for (const auto& [campo, testo] : celle) Scrivi(campo, testo);
  Click(nbPost);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL"), 17);

  EXPECT_EQ(Minimo(EncodeDate(2026, 7, 15)), "01/07/2026|1.450,00 \xE2\x82\xAC|210,00 \xE2\x82\xAC");
  EXPECT_EQ(Minimo(EncodeDate(2026, 6, 30)), seminato);

  // The navigator's delete answered No keeps the row.
  TScriptedDialogs dialogs;
  dialogs.Answer(mrNo);
  Click(nbDelete);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Eliminare il record?"});
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL"), 17);
  EXPECT_EQ(Minimo(EncodeDate(2026, 7, 15)), "01/07/2026|1.450,00 \xE2\x82\xAC|210,00 \xE2\x82\xAC");
}

// A new decorrenza starts from the row the cursor stood on: the same level, type, pay and
// amounts, from the next 1st of January, open-ended and active; changing the minimum and posting
// gives the row the payslip reads from that date.
TEST_F(FrmRetribuzioniCCNLTest, ANewRowRepeatsTheCurrentOneFromTheNextYearAndIsActive) {
  while (!Dati().Eof() && Dati().FieldByName("LIVELLO")->AsString() != "D") Dati().Next();
  ASSERT_EQ(Dati().FieldByName("MINIMO")->AsCurrency(), Currency::FromDouble(1404.51));
  const std::string seminato = Minimo(EncodeDate(2027, 1, 15));
  Click(nbInsert);
  ASSERT_EQ(Dati().State(), dsInsert);
  EXPECT_EQ(Dati().FieldByName("DECORRENZA")->AsDateTime(), EncodeDate(2027, 1, 1));
  EXPECT_TRUE(Dati().FieldByName("DATA_FINE")->IsNull());
  EXPECT_EQ(Dati().FieldByName("LIVELLO")->AsString(), "D");
  EXPECT_EQ(Dati().FieldByName("TIPO")->AsString(), "CONVIVENTE");
  EXPECT_EQ(Dati().FieldByName("TIPO_RETRIBUZIONE")->AsString(), "MENSILE");
  EXPECT_EQ(Dati().FieldByName("INDENNITA")->AsCurrency(), Currency::FromDouble(207.69));
  EXPECT_TRUE(Dati().FieldByName("ATTIVA")->AsBoolean());
  EXPECT_TRUE(Dati().FieldByName("NOTE")->IsNull());
  Scrivi("MINIMO", "1.432,60");
  Click(nbPost);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Minimo(EncodeDate(2027, 1, 15)), "01/01/2027|1.432,60 \xE2\x82\xAC|207,69 \xE2\x82\xAC");
  EXPECT_EQ(Minimo(EncodeDate(2026, 12, 31)), seminato);
}

// In an empty table a new row is active with no allowances or board, and still needs the rest.
TEST_F(FrmRetribuzioniCCNLTest, ANewRowInAnEmptyTableIsActiveWithZeroAllowances) {
  Dati().Close();
  Programma.Execute("DELETE FROM RETRIBUZIONI_CCNL");
  Form.Logica().Apri();
  TScriptedDialogs dialogs;
  Click(nbInsert);
  ASSERT_EQ(Dati().State(), dsInsert);
  EXPECT_TRUE(Dati().FieldByName("ATTIVA")->AsBoolean());
  for (const char* importo : {"INDENNITA", "VITTO_PRANZO", "VITTO_CENA", "ALLOGGIO"})
    EXPECT_EQ(Dati().FieldByName(importo)->DisplayText(), "0,00 \xE2\x82\xAC") << importo;
  EXPECT_TRUE(Dati().FieldByName("DECORRENZA")->IsNull());
  Click(nbPost);
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"Decorrenza: indicare la data da cui vale la riga."});
  EXPECT_EQ(Dati().State(), dsInsert);
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL"), 0);
}

// A row the payslip could not use is refused when posted, naming the column; the row stays in
// insert to be mended, and nothing is stored.
TEST_F(FrmRetribuzioniCCNLTest, ARowThePayslipCouldNotUseIsRefusedNamingTheColumn) {
  TScriptedDialogs dialogs;
  for (const auto& [campo, testo, messaggio] :
       std::vector<std::tuple<const char*, const char*, const char*>>{
           {"DECORRENZA", " ", "Decorrenza: indicare la data da cui vale la riga."},
           {"DATA_FINE", "31/12/2026", "Fine: la data di fine precede la decorrenza."},
           {"DECORRENZA", "01/01/2026",
            "Decorrenza: esiste già una riga attiva dal 01/01/2026 per il livello A, CONVIVENTE, "
            "MENSILE."},
           {"LIVELLO", " ", "Liv.: indicare il livello."},
           {"LIVELLO", "E", "Liv.: il livello E non esiste (livelli: A, AS, B, BS, C, CS, D, DS)."},
           {"TIPO", "BADANTE", "Tipo rapporto: scegliere Convivente o Non convivente."},
           {"TIPO_RETRIBUZIONE", "SETTIMANALE", "Retribuzione: scegliere Oraria o Mensile."},
           {"MINIMO", " ", "Minimo CCNL: indicare un importo maggiore di zero."},
           {"MINIMO", "0", "Minimo CCNL: indicare un importo maggiore di zero."}}) {
    Click(nbInsert);
    Scrivi(campo, testo);
    Click(nbPost);
    EXPECT_EQ(dialogs.Texts().back(), messaggio) << campo << " " << testo;
    EXPECT_EQ(Dati().State(), dsInsert) << campo << " " << testo;
    Click(nbCancel);
  }
  // The active flag cleared in code, as no cell can leave it.
  Click(nbInsert);
  Dati().FieldByName("ATTIVA")->Clear();
  Click(nbPost);
  EXPECT_EQ(dialogs.Texts().back(), "Attiva: indicare se la riga è in uso.");
  Click(nbCancel);
  EXPECT_EQ(dialogs.Texts().size(), 10u);
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL"), 16);
  // A second row of one start is kept when it is not in use.
  Click(nbInsert);
  Scrivi("DECORRENZA", "01/01/2026");
  Scrivi("ATTIVA", "False");
  Click(nbPost);
  EXPECT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL", "LIVELLO='A' AND ATTIVA=False"), 1);

  // A stored row changed into one the payslip could not use is refused as well.
  Click(nbEdit);
  Scrivi("LIVELLO", "Z");
  Click(nbPost);
  EXPECT_EQ(dialogs.Texts().back(),
            "Liv.: il livello Z non esiste (livelli: A, AS, B, BS, C, CS, D, DS).");
  EXPECT_EQ(Dati().State(), dsEdit);
  Click(nbCancel);
}

// Codes typed as the user reads them are stored as the payslip compares them.
TEST_F(FrmRetribuzioniCCNLTest, CodesTypedInAnyCaseAreStoredAsThePayslipComparesThem) {
  Click(nbInsert);
  Scrivi("LIVELLO", "bs");
  Scrivi("TIPO", "Non convivente");
  Scrivi("TIPO_RETRIBUZIONE", "oraria");
  Scrivi("MINIMO", "7,60");
  Click(nbPost);
  ASSERT_EQ(Dati().State(), dsBrowse);
  EXPECT_EQ(Programma.Count("RETRIBUZIONI_CCNL",
                            "LIVELLO='BS' AND TIPO='NON_CONVIVENTE' AND TIPO_RETRIBUZIONE='ORARIA' "
                            "AND MINIMO=7.6 AND ATTIVA=True"),
            1);
}

// The amounts typed in the grid go through the numbers' reader: what the program shows is read,
// anything else is refused naming the column, and the editor stays on the cell to be mended or
// given up (Esc), the field keeping its value.
TEST_F(FrmRetribuzioniCCNLTest, TypedAmountsAreReadOrRefusedNamingTheColumn) {
  TScriptedDialogs dialogs;
  Click(nbEdit);
  const Currency prima = Dati().FieldByName("MINIMO")->AsCurrency();
  for (const auto& [testo, messaggio] : std::vector<std::pair<const char*, const char*>>{
           {"abc", "Minimo CCNL: importo non valido."},
           {"-5", "Minimo CCNL: importo non valido (non può essere negativo)."},
           {"1234567890123456789012345", "Minimo CCNL: importo non valido (massimo 999.999,99)."},
           {"7.015", "Minimo CCNL: importo non valido (scrivere 7,015 oppure 7.015,00)."}}) {
    Scrivi("MINIMO", testo);
    EXPECT_EQ(dialogs.Texts().back(), messaggio) << testo;
    EXPECT_TRUE(Grid().EditorMode()) << testo;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Dati().FieldByName("MINIMO")->AsCurrency(), prima) << testo;
  }
  // Mended in the editor left open.
  Scrivi("MINIMO", "1.500,x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "1.500,25");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  Scrivi("INDENNITA", "7.5");
  Click(nbPost);
  EXPECT_EQ(dialogs.Texts().size(), 5u);
  EXPECT_EQ(Dati().FieldByName("MINIMO")->AsCurrency(), Currency::FromDouble(1500.25));
  EXPECT_EQ(Dati().FieldByName("INDENNITA")->AsCurrency(), Currency::FromDouble(7.5));
  // A cell edits every decimal its amount holds, so one opened and left keeps them.
  Scrivi("MINIMO", "1.404,5125");
  Click(nbPost);
  EXPECT_EQ(Dati().FieldByName("MINIMO")->Text(), "1404,5125");
}

// The texts typed are trimmed, and one the file cannot hold is refused naming the column.
TEST_F(FrmRetribuzioniCCNLTest, TypedTextsAreTrimmedOrRefusedNamingTheColumn) {
  TScriptedDialogs dialogs;
  Click(nbEdit);
  const std::string note = Dati().FieldByName("NOTE")->AsString();
  const std::string livello = Dati().FieldByName("LIVELLO")->AsString();
  // Set as the grid's editor sets a cell's text (the test keyboard types no such characters).
  for (const auto& [campo, testo, messaggio] :
       std::vector<std::tuple<const char*, const char*, const char*>>{
           {"NOTE", "Tabella 2026 → 2027", "Note: il carattere → non si può memorizzare."},
           {"LIVELLO", "Ł", "Liv.: il carattere Ł non si può memorizzare."}}) {
    try {
      Dati().FieldByName(campo)->SetText(testo);
      ADD_FAILURE() << testo << " kept";
    } catch (const EDatoNonValido& errore) {
      EXPECT_EQ(errore.Message, messaggio);
    }
  }
  EXPECT_EQ(Dati().FieldByName("NOTE")->AsString(), note);  // each keeps its value
  EXPECT_EQ(Dati().FieldByName("LIVELLO")->AsString(), livello);
  Scrivi("NOTE", "  Tabella 2026  ");
  Click(nbPost);
  EXPECT_TRUE(dialogs.Texts().empty());
  EXPECT_EQ(Dati().FieldByName("NOTE")->AsString(), "Tabella 2026");
}

// The dates typed go through the program's reader too: an Italian message naming the column for
// a text that is no date or a year slipped on the keyboard, the field keeping its value.
TEST_F(FrmRetribuzioniCCNLTest, TypedDatesAreReadOrRefusedNamingTheColumn) {
  TScriptedDialogs dialogs;
  Click(nbEdit);
  const TDateTime prima = Dati().FieldByName("DECORRENZA")->AsDateTime();
  for (const auto& [campo, testo, messaggio] :
       std::vector<std::tuple<const char*, const char*, const char*>>{
           {"DECORRENZA", "abc", "Decorrenza: data non valida."},
           {"DECORRENZA", "01/07/206", "Decorrenza: data non valida."},
           {"DATA_FINE", "31/06/2026", "Data fine: data non valida."}}) {
    Scrivi(campo, testo);
    EXPECT_EQ(dialogs.Texts().back(), messaggio) << testo;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
  EXPECT_EQ(Dati().FieldByName("DECORRENZA")->AsDateTime(), prima);
  Scrivi("DECORRENZA", " 1/7/26 ");
  Scrivi("DATA_FINE", "30/06/2027");
  Scrivi("DATA_FINE", " ");  // cleared: no end
  Click(nbPost);
  EXPECT_EQ(dialogs.Texts().size(), 3u);
  EXPECT_EQ(Dati().FieldByName("DECORRENZA")->AsDateTime(), EncodeDate(2026, 7, 1));
  EXPECT_TRUE(Dati().FieldByName("DATA_FINE")->IsNull());
}

}  // namespace
}  // namespace orv
