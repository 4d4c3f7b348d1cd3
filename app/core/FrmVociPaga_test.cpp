/*
 * Runs the editor of pay-item types on the seeded catalogue, clicking and typing as a user would,
 * and checks the controls, the table and the dialogs. Enabled() sums up the form's state in one
 * string: "1100110" is viewing with an item, "0011001" editing, "1000010" viewing an empty list.
 * Row numbers and counts rest on the ten seeded types, so a change to the seed changes the
 * expected values here.
 */
#include "app/core/FrmVociPaga.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TScriptedDialogs;

// The seeded catalogue under the editor, shown on the offscreen screen.
class FrmVociPagaTest : public ::testing::Test {
public:
  // May be called again within a test: the new form replaces the old one on the same database. The
  // window is made active because QApplication::focusWidget() is null without an active window.
  void Apri() {
    Form = std::make_unique<TFrmVociPaga>();
    Form->show();
    QApplication::setActiveWindow(Form.get());
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Clears first, since Nuovo leaves defaults such as 0 and 100 in the edits and the keys would
  // add to them.
  void Type(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }
  // Rows count from 0 without the titles, so row 0 is ORD and row 2 STR40. visualRect is already
  // in viewport coordinates.
  void ClickRow(int row) {
    TDBGrid& grid = *Form->Grid;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(row, 0)).center());
  }
  std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
  // The codes of the list, in its order.
  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    // This is the form's own query, so the walk moves its current item and ends on the first.
    // Calling it between ClickRow and a button would act on another item.
    TOrvQuery& q = Form->Logica().Q();
    for (q.First(); !q.Eof(); q.Next()) codes.push_back(q.FieldByName("CODICE")->AsString());
    q.First();
    return codes;
  }
  // Enabled state of Nuovo, Modifica, Salva, Annulla, Elimina, the grid and edCodice.
  std::string Enabled() {
    std::string flags;
    // The casts give the braced list a single element type, which the loop needs.
    for (const QWidget* w : {static_cast<QWidget*>(Form->btnNuovo), static_cast<QWidget*>(Form->btnModifica),
                             static_cast<QWidget*>(Form->btnSalva), static_cast<QWidget*>(Form->btnAnnulla),
                             static_cast<QWidget*>(Form->btnElimina), static_cast<QWidget*>(Form->Grid),
                             static_cast<QWidget*>(Form->edCodice)})
      flags += w->isEnabled() ? '1' : '0';
    return flags;
  }

  // Declared before Form, so the form is destroyed while the program still exists.
  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15)};
  std::unique_ptr<TFrmVociPaga> Form;
};

// In the order of the list: ClickRow(n) shows the item with the code at index n.
const std::vector<std::string> kSeeded = {"ORD", "STR25", "STR40", "STR50", "FES",
                                          "NOT", "VITALL", "SUPER", "ALTRECOMP", "TRATT"};

TEST_F(FrmVociPagaTest, ListsTheCatalogueByOrderAndShowsTheClickedItem) {
  Apri();
  EXPECT_EQ(Form->Caption(), "Voci paga");
  EXPECT_EQ(Form->size(), QSize(1034, 611));
  EXPECT_EQ(Codes(), kSeeded);
  EXPECT_EQ(Form->Grid->Columns().size(), 6u);
  EXPECT_EQ(Form->Grid->model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Unità"));
  // Column 5 is ATTIVA, a boolean shown as the Italian word for yes.
  EXPECT_EQ(Form->Grid->model()->data(Form->Grid->model()->index(0, 5)).toString(), "S\u00EC");
  EXPECT_FALSE(Form->Grid->CanEditColumn(1));
  EXPECT_EQ(Text(Form->edCodice), "ORD");
  // The first item is in the panel and can be edited without a click.
  EXPECT_EQ(Enabled(), "1100110");

  ClickRow(2);
  EXPECT_EQ(Text(Form->edCodice), "STR40");
  EXPECT_EQ(Text(Form->edDescrizione), "Straordinario 40%");
  EXPECT_EQ(Form->cbTipo->currentText(), "COMPETENZA");
  EXPECT_EQ(Form->cbUnita->currentText(), "ORE");
  EXPECT_EQ(Text(Form->edAliquota), "40");
  EXPECT_EQ(Text(Form->edOrdine), "30");
  EXPECT_TRUE(Form->chkAutomatica->isChecked());
  EXPECT_FALSE(Form->chkFerie->isChecked());
  EXPECT_TRUE(Form->chkTFR->isChecked());
  EXPECT_EQ(std::to_string(Form->Logica().ID()),
            Programma.Value("SELECT ID FROM TIPI_VOCE_PAGA WHERE CODICE='STR40'"));
}

TEST_F(FrmVociPagaTest, ANewItemIsStoredTrimmedUpperCasedWithDefaultsForWhatIsEmpty) {
  TScriptedDialogs dialogs;
  Apri();
  // Another item is shown first, so that the empty code below proves that Nuovo replaced it.
  ClickRow(3);
  Click(Form->btnNuovo);
  EXPECT_EQ(Enabled(), "0011001");
  // A new item has ID 0 until it is stored.
  EXPECT_EQ(Form->Logica().ID(), 0);
  EXPECT_EQ(Text(Form->edCodice), "");
  EXPECT_EQ(Form->cbTipo->currentText(), "COMPETENZA");
  EXPECT_EQ(Form->cbUnita->currentText(), "ORE");
  EXPECT_EQ(Text(Form->edAliquota), "0");
  EXPECT_EQ(Text(Form->edOrdine), "100");
  EXPECT_FALSE(Form->chkAutomatica->isChecked());
  EXPECT_TRUE(Form->chkAttiva->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), Form->edCodice);

  Type(Form->edCodice, " str60 ");
  Type(Form->edDescrizione, "Straordinario 60%");
  Form->cbTipo->setCurrentText("TRATTENUTA");
  Type(Form->edAliquota, "abc");
  Type(Form->edOrdine, "");
  Form->chkINPS->setChecked(true);
  Type(Form->edNote, "  nota ");
  // A rate that is no number is refused, named and focused; nothing is stored.
  Click(Form->btnSalva);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Aliquota: valore non valido."});
  // The refusal keeps what was typed, so only the rate is entered again before the second save.
  EXPECT_EQ(Form->focusWidget(), Form->edAliquota);
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "CODICE='STR60'"), 0);
  // An empty rate is 0 and an empty order 100.
  Type(Form->edAliquota, "");
  Click(Form->btnSalva);
  // Joins seven columns into one text, so a single comparison covers trimming, upper case and
  // defaults.
  EXPECT_EQ(Programma.Value("SELECT CODICE||'|'||DESCRIZIONE||'|'||TIPO||'|'||UNITA||'|'||"
                            "CAST(ALIQUOTA AS VARCHAR(10))||'|'||CAST(ORDINE AS VARCHAR(10))||'|'||NOTE "
                            "FROM TIPI_VOCE_PAGA WHERE DESCRIZIONE='Straordinario 60%'"),
            "STR60|Straordinario 60%|TRATTENUTA|ORE|0|100|nota");
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "CODICE='STR60' AND IMPONIBILE_INPS=True AND "
                                              "ATTIVA=True AND AUTOMATICA=False"),
            1);
  // Back to viewing, the first item of the reloaded list in the panel.
  EXPECT_EQ(Enabled(), "1100110");
  EXPECT_EQ(Text(Form->edCodice), "ORD");
  // The new item's order is 100, which sorts it ahead of TRATT, still the last of eleven.
  EXPECT_EQ(Codes().back(), "TRATT");
  EXPECT_EQ(Codes().size(), 11u);
}

TEST_F(FrmVociPagaTest, AnEmptyCodeOrDescriptionIsToldAndNothingIsStored) {
  struct Case {
    const char* Codice;
    const char* Descrizione;
    const char* Message;
  };
  // A code of blanks and a tab counts as empty. The last two cases are not empty: each holds a
  // character that cannot be stored, and the message names both the field and the character.
  const Case cases[] = {{"", "Voce", "Inserire il codice della voce."},
                        {" \t", "Voce", "Inserire il codice della voce."},
                        {"X1", "  ", "Inserire la descrizione."},
                        {"Ł1", "Voce", "Codice: il carattere Ł non si può memorizzare."},
                        {"X1", "Rimborso → km", "Descrizione: il carattere → non si può memorizzare."}};
  Apri();
  for (const Case& c : cases) {
    TScriptedDialogs dialogs;
    Click(Form->btnNuovo);
    // Set as a paste sets them: the test keyboard types ASCII alone.
    Form->edCodice->setText(QString::fromUtf8(c.Codice));
    Form->edDescrizione->setText(QString::fromUtf8(c.Descrizione));
    Click(Form->btnSalva);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{c.Message}) << c.Codice;
    EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA"), 10) << c.Codice;
    EXPECT_TRUE(Form->Logica().Editing()) << c.Codice;
    // Back to viewing, because Nuovo is disabled while editing and the next case's click would do
    // nothing.
    Click(Form->btnAnnulla);
  }
}

TEST_F(FrmVociPagaTest, ModificaUpdatesTheItemShownAndAnotherItemsCodeIsNotRefused) {
  Apri();
  ClickRow(1);  // STR25
  // Kept because the code is about to change to one that two items share, so only the ID still
  // tells them apart.
  const std::string id = std::to_string(Form->Logica().ID());
  Click(Form->btnModifica);
  EXPECT_EQ(Enabled(), "0011001");
  EXPECT_EQ(QApplication::focusWidget(), Form->edDescrizione);
  // Stored in upper case, it repeats the code of the first item, and the save still goes through.
  Type(Form->edCodice, "ord");
  Type(Form->edAliquota, "27,5");
  Form->cbUnita->setCurrentText("GIORNI");
  Form->chkFerie->setChecked(true);
  Click(Form->btnSalva);
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA"), 10);
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "CODICE='ORD'"), 2);
  // The comma in 27,5 is the decimal mark, and the order 20, which was not typed, stays as it was.
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "ID=" + id + " AND CODICE='ORD' AND ALIQUOTA=27.5 "
                                              "AND UNITA='GIORNI' AND INCIDE_FERIE=True AND ORDINE=20"),
            1);

  // Annulla drops what was typed and shows the stored item again.
  ClickRow(2);
  Click(Form->btnModifica);
  Type(Form->edDescrizione, "cambiata");
  Click(Form->btnAnnulla);
  EXPECT_EQ(Enabled(), "1100110");
  EXPECT_EQ(Text(Form->edDescrizione), "Straordinario 40%");
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "DESCRIZIONE='cambiata'"), 0);
}

TEST_F(FrmVociPagaTest, ClosingAnItemChangedAndNotSavedAsksWhetherToSaveIt) {
  Apri();
  ClickRow(2);
  Click(Form->btnModifica);
  Form->close();  // nothing changed: no question
  EXPECT_FALSE(Form->isVisible());

  Apri();
  ClickRow(2);
  Click(Form->btnModifica);
  // One box ticked differently is enough to count as a change.
  Form->chkFerie->setChecked(!Form->chkFerie->isChecked());
  TScriptedDialogs dialogs;
  dialogs.Answer(mrNo);
  Click(Form->btnChiudi);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Salvare le modifiche?"});
  // Answering No goes through DiscardChanges, which is Annulla, so the closed form is back in
  // viewing.
  EXPECT_EQ(Enabled(), "1100110");
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "CODICE='STR40' AND INCIDE_FERIE=True"), 0);
}

TEST_F(FrmVociPagaTest, EliminaDeletesOnlyAfterYesAndThenShowsTheFirstItem) {
  Apri();
  ClickRow(9);  // TRATT
  TScriptedDialogs dialogs;
  dialogs.Answer(mrNo);
  Click(Form->btnElimina);
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "CODICE='TRATT'"), 1);
  // After a No the item stays in the panel.
  EXPECT_EQ(Text(Form->edCodice), "TRATT");
  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].Text, "Eliminare la voce selezionata?");
  EXPECT_EQ(dialogs.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  // No is the default button, so accepting the default does not delete.
  EXPECT_EQ(dialogs.Records()[0].Default, mbNo);

  dialogs.Answer(mrYes);
  Click(Form->btnElimina);
  EXPECT_EQ(Programma.Count("TIPI_VOCE_PAGA", "CODICE='TRATT'"), 0);
  // The deleted item was the last of the list; the panel goes to the first.
  EXPECT_EQ(Text(Form->edCodice), "ORD");
  EXPECT_EQ(Enabled(), "1100110");
}

TEST_F(FrmVociPagaTest, OnAnEmptyListModificaAndEliminaStayDisabled) {
  Programma.Execute("DELETE FROM TIPI_VOCE_PAGA");
  Apri();
  EXPECT_EQ(Form->Logica().ID(), 0);
  // Only Nuovo and the grid are enabled, since without an item there is nothing to change or
  // delete.
  EXPECT_EQ(Enabled(), "1000010");
  Click(Form->btnNuovo);
  Type(Form->edCodice, "abbozzo");
  Click(Form->btnAnnulla);
  EXPECT_EQ(Enabled(), "1000010");
  EXPECT_EQ(Text(Form->edCodice), "abbozzo");  // an empty list leaves the panel as it is
  // Called on the logic itself because the button is disabled: the refusal does not depend on the
  // form.
  Form->Logica().Modifica();
  EXPECT_FALSE(Form->Logica().Editing());
}

}  // namespace
}  // namespace orv
