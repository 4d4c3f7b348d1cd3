/*
 * Drives the form for a payslip period's manual items through its own widgets and checks both what
 * lands in VOCI_CEDOLINO and what the grid shows. The fixture adds two item types to the seeded
 * ones, opens the form on one period, and has helpers that fill the edits, read the stored rows
 * back and click cells. A test sets texts, presses a button, then compares rows, cells and
 * recorded dialogs. The answer to a question has to be given before the click that raises it.
 */
#include "app/core/FrmVociCedolino.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/StringGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// An item as stored, read back with its columns' own types.
struct TVoceSalvata {
  // Voci() fills this struct by position, so the fields must stay in the order of its braces; two
  // swapped ints would still compile.
  int Id, IdCedolino, IdRapporto, Anno, Mese, Ordine;
  std::string Codice, Descrizione, Tipo;
  double Quantita, Aliquota;
  // 50,00 reads back as 500000, so amounts are compared exactly, as integers.
  int64_t Base, Importo;  // ten-thousandths
  bool Manuale, ImponibileInps, IncideFerie, Incide13, IncideTfr;
};

class FrmVociCedolino : public ::testing::Test {
protected:
  // The members are built before this body runs, so programma can already execute the inserts.
  FrmVociCedolino() {
    // A type of the user's with flags that differ from each other, between the seeded ones.
    programma.Execute(
        "INSERT INTO TIPI_VOCE_PAGA (CODICE,DESCRIZIONE,TIPO,UNITA,ALIQUOTA,AUTOMATICA,"
        "IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,INCIDE_TFR,ATTIVA,ORDINE) VALUES ('BONUS',"
        "'Premio',  'PREMIO','IMPORTO',12.5,False,True,False,True,False,True,95)");
    // Manual like BONUS but not active. Its order of 1 would put it at the front of the combo if
    // inactive types were offered, shifting the indices that the tests pass to Aggiungi.
    programma.Execute(
        "INSERT INTO TIPI_VOCE_PAGA (CODICE,DESCRIZIONE,TIPO,UNITA,ALIQUOTA,AUTOMATICA,"
        "IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,INCIDE_TFR,ATTIVA,ORDINE) VALUES ('VECCHIA',"
        "'Non piu usata','COMPETENZA','IMPORTO',0,False,True,True,True,True,False,1)");
  }

  // The arguments are month, year and relation: an item added here reads back with Mese 3, Anno
  // 2026 and IdRapporto 7. The form is shown so that a later isVisible() tells whether it was
  // closed.
  std::unique_ptr<TFrmVociCedolino> Apri() {
    auto form = TFrmVociCedolino::CreatePeriodo(nullptr, 3, 2026, 7);
    form->show();
    return form;
  }
  // Fills the edits and presses "Aggiungi" with the type at `indice` chosen.
  static void Aggiungi(TFrmVociCedolino& form, int indice, const char* qta, const char* base,
                       const char* aliq, const char* importo) {
    // The type is chosen first because choosing one can put its own rate in edAliq, which would
    // overwrite the rate given here.
    form.cbVoce->setCurrentIndex(indice);
    form.edQta->setText(qta);
    form.edBase->setText(base);
    form.edAliq->setText(aliq);
    form.edImporto->setText(importo);
    QTest::mouseClick(form.btnAggiungi, Qt::LeftButton);
  }
  // Reads the whole table, whatever the period, by ID: the tests take voci[0] for the item added
  // first.
  std::vector<TVoceSalvata> Voci() {
    const auto query = CreaQuery("SELECT * FROM VOCI_CEDOLINO ORDER BY ID");
    query->Open();
    std::vector<TVoceSalvata> voci;
    for (; !query->Eof(); query->Next()) {
      auto campo = [&](const char* nome) { return query->FieldByName(nome); };
      voci.push_back({campo("ID")->AsInteger(), campo("IDCEDOLINO")->AsInteger(), campo("IDRAPPORTO")->AsInteger(),
                      campo("ANNO")->AsInteger(), campo("MESE")->AsInteger(),
                      campo("ORDINE")->AsInteger(), campo("CODICE")->AsString(),
                      campo("DESCRIZIONE")->AsString(), campo("TIPO")->AsString(),
                      campo("QUANTITA")->AsFloat(), campo("ALIQUOTA")->AsFloat(),
                      campo("BASE")->AsCurrency().Value, campo("IMPORTO")->AsCurrency().Value,
                      campo("MANUALE")->AsBoolean(), campo("IMPONIBILE_INPS")->AsBoolean(),
                      campo("INCIDE_FERIE")->AsBoolean(), campo("INCIDE_13")->AsBoolean(),
                      campo("INCIDE_TFR")->AsBoolean()});
    }
    return voci;
  }
  // Row 0 holds the titles. A blank row compares equal to a vector of seven empty strings, one for
  // each column.
  static std::vector<std::string> Riga(const TStringGrid& grid, int riga) {
    std::vector<std::string> celle;
    for (int colonna = 0; colonna < grid.ColCount(); ++colonna)
      celle.push_back(grid.Cells(colonna, riga));
    return celle;
  }
  // The click goes to the viewport and needs its coordinates, so the viewport's own offset is
  // taken off the cell's centre.
  static void Clicca(TStringGrid& grid, int colonna, int riga) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.CellRect(colonna, riga).center() - grid.viewport()->pos());
  }

  // Declared ahead of dialoghi, so it is built first and destroyed last.
  testing::TProgramFixture programma{EncodeDate(2026, 3, 15)};
  testing::TScriptedDialogs dialoghi;
};

// Automatic types such as STR40 and the inactive VECCHIA are left out, and BONUS with order 95
// falls between ALTRECOMP and TRATT.
TEST_F(FrmVociCedolino, OffersTheActiveManualTypesAndShowsTheChosenTypesRate) {
  const auto form = Apri();
  EXPECT_EQ(form->Caption(), "Voci manuali cedolino - 3/2026");
  std::vector<std::string> tipi;
  for (int i = 0; i < form->cbVoce->count(); ++i)
    tipi.push_back(form->cbVoce->itemText(i).toStdString());
  EXPECT_EQ(tipi, (std::vector<std::string>{"VITALL - Indennita vitto e alloggio",
                                            "ALTRECOMP - Altre competenze", "BONUS - Premio",
                                            "TRATT - Altre trattenute"}));
  EXPECT_EQ(form->cbVoce->currentIndex(), 0);
  EXPECT_EQ(form->edAliq->text().toStdString(), "0,00");
  EXPECT_EQ(form->edQta->text().toStdString(), "1");
  EXPECT_EQ(form->edBase->text().toStdString(), "0");
  EXPECT_EQ(form->edImporto->text().toStdString(), "0");

  // Key presses move the choice as a user would: two steps down from index 0 reach BONUS, whose
  // rate 12.5 must show as 12,50.
  form->cbVoce->setFocus();
  QTest::keyClick(form->cbVoce, Qt::Key_Down);
  QTest::keyClick(form->cbVoce, Qt::Key_Down);
  ASSERT_EQ(form->cbVoce->currentText().toStdString(), "BONUS - Premio");
  EXPECT_EQ(form->edAliq->text().toStdString(), "12,50");

  const TStringGrid& grid = *form->Grid;
  EXPECT_EQ(Riga(grid, 0), (std::vector<std::string>{"ID", "Codice", "Descrizione", "Quantita",
                                                     "Base", "Importo", "Tipo"}));
  std::vector<int> larghezze;
  for (int colonna = 0; colonna < grid.ColCount(); ++colonna)
    larghezze.push_back(grid.ColWidths(colonna));
  EXPECT_EQ(larghezze, (std::vector<int>{45, 80, 300, 80, 90, 100, 100}));
  EXPECT_EQ(grid.RowCount(), 2) << "one empty data row without items";
  EXPECT_EQ(Riga(grid, 1), std::vector<std::string>(7));
  EXPECT_TRUE(dialoghi.Records().empty());
}

// The amount is quantity times base, raised by the rate: 2 x 50,00 is 100,00, and 10% more gives
// 110,00, stored as 1100000. A typed amount that is neither empty nor zero replaces the result.
// The amount loses its sign but the base keeps it: 3 x -2,5 stores a base of -25000 and an amount
// of 75000.
TEST_F(FrmVociCedolino, AmountsAreWorkedOutFromTheBaseOnlyWhenNoneIsTypedAndKeepNoSign) {
  // The first four columns are typed, the others expected. An empty quantity counts as 1, blanks
  // around a number are ignored, and the decimal mark may be a comma or a point, while 1.000,00 is
  // one thousand. Halves of a ten-thousandth round to even: 0,5 x 1 gives 0, and 0,5 x 3 = 1.5
  // gives 2.
  const struct {
    const char *Qta, *Base, *Aliq, *Importo;
    double Quantita;
    int64_t BaseSalvata, ImportoSalvato;  // ten-thousandths
    const char* Mostrato;
  } casi[] = {
      {"2", "50,00", "10", "0", 2, 500000, 1100000, "110,00"},
      {"1", "0", "0", "-30", 1, 0, 300000, "30,00"},
      {"1", "50,00", "10", "-30", 1, 500000, 300000, "30,00"},  // a typed amount wins
      {"1", "0", "0", "0", 1, 0, 0, "0,00"},
      {"", "10,00", "0", "0", 1, 100000, 100000, "10,00"},
      {"1", "1.000,00", "0", "0", 1, 10000000, 10000000, "1.000,00"},
      {"1.5", "50.5", "0", "", 1.5, 505000, 757500, "75,75"},
      {" 3 ", "-2,5", "0", "0", 3, -25000, 75000, "7,50"},
      {"0,5", "0,0001", "0", "0", 0.5, 1, 0, "0,00"},           // half of 0,0001 goes to even
      {"0,5", "0,0003", "0", "0", 0.5, 3, 2, "0,0002"},  // shown with the decimals it holds
  };
  const auto form = Apri();
  for (const auto& caso : casi) {
    SCOPED_TRACE(std::string(caso.Qta) + "|" + caso.Base + "|" + caso.Aliq + "|" + caso.Importo);
    // Emptied behind the open form, so that the one row found belongs to this case. The grid check
    // below holds because adding an item also refreshes the grid.
    programma.Execute("DELETE FROM VOCI_CEDOLINO");
    Aggiungi(*form, 0, caso.Qta, caso.Base, caso.Aliq, caso.Importo);
    const std::vector<TVoceSalvata> voci = Voci();
    ASSERT_EQ(voci.size(), 1u);
    // The quantities used, 0.5, 1, 1.5, 2 and 3, are exact in binary, so doubles can be compared
    // for equality.
    EXPECT_EQ(voci[0].Quantita, caso.Quantita);
    EXPECT_EQ(voci[0].Base, caso.BaseSalvata);
    EXPECT_EQ(voci[0].Importo, caso.ImportoSalvato);
    EXPECT_EQ(form->Grid->Cells(5, 1), caso.Mostrato);
    EXPECT_EQ(form->edImporto->text().toStdString(), caso.Importo) << "the edits keep their texts";
  }
  EXPECT_TRUE(dialoghi.Records().empty());
}

// Each case spoils one field and leaves the others valid, so the message and the focus can only
// come from that field. The last case is a readable number refused for its sign; a negative base,
// by contrast, is accepted.
TEST_F(FrmVociCedolino, ARefusedNumberIsNamedFocusedAndStoresNoItem) {
  const struct {
    const char *Qta, *Base, *Aliq, *Importo;
    const char* Controllo;
    const char* Messaggio;
  } casi[] = {
      {"abc", "0", "0", "0", "edQta", "Quantità: valore non valido."},
      {"1", "x", "0", "0", "edBase", "Base: importo non valido."},
      {"1", "0", "y", "0", "edAliq", "Aliquota: valore non valido."},
      {"1", "0", "0", "abc", "edImporto", "Importo: importo non valido."},
      {"-1", "0", "0", "0", "edQta", "Quantità: valore non valido (non può essere negativo)."},
  };
  const auto form = Apri();
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Controllo);
    // A script for each case keeps Texts() to that case's message; the fixture's own would add
    // them up.
    testing::TScriptedDialogs scritti;
    Aggiungi(*form, 0, caso.Qta, caso.Base, caso.Aliq, caso.Importo);
    EXPECT_EQ(scritti.Texts(), std::vector<std::string>{caso.Messaggio});
    // The form's focusWidget() remembers the child last given focus even when the window is not
    // active.
    ASSERT_NE(form->focusWidget(), nullptr);
    EXPECT_EQ(form->focusWidget()->objectName().toStdString(), caso.Controllo);
    EXPECT_TRUE(Voci().empty());
  }
}

TEST_F(FrmVociCedolino, AnItemTakesItsKindOrderAndFlagsFromItsTypeAndWaitsForThePayslip) {
  const auto form = Apri();
  Aggiungi(*form, 2, "2", "50,00", "10", "0");   // BONUS
  Aggiungi(*form, 3, "1", "0", "0", "-30");      // TRATT
  const std::vector<TVoceSalvata> voci = Voci();
  ASSERT_EQ(voci.size(), 2u);
  const TVoceSalvata& bonus = voci[0];
  // 0 means that no payslip holds the item yet; relation, year and month say where it belongs.
  EXPECT_EQ(bonus.IdCedolino, 0);
  EXPECT_EQ(bonus.IdRapporto, 7);
  EXPECT_EQ(bonus.Anno, 2026);
  EXPECT_EQ(bonus.Mese, 3);
  EXPECT_EQ(bonus.Ordine, 95);
  EXPECT_EQ(bonus.Codice, "BONUS");
  EXPECT_EQ(bonus.Descrizione, "Premio");
  EXPECT_EQ(bonus.Tipo, "PREMIO");
  // The rate typed in the edit is stored, not the type's 12.5.
  EXPECT_EQ(bonus.Aliquota, 10);
  EXPECT_TRUE(bonus.Manuale);
  // The expected flags alternate, so a value taken from the neighbouring column would be noticed.
  EXPECT_EQ((std::vector<bool>{bonus.ImponibileInps, bonus.IncideFerie, bonus.Incide13,
                               bonus.IncideTfr}),
            (std::vector<bool>{true, false, true, false}));
  const TVoceSalvata& trattenuta = voci[1];
  EXPECT_EQ(trattenuta.Tipo, "TRATTENUTA");
  // -30 was typed: the sign is dropped, and the kind TRATTENUTA is what sets the item apart from a
  // payment.
  EXPECT_EQ(trattenuta.Importo, 300000);
  EXPECT_EQ(trattenuta.Ordine, 200);
  EXPECT_EQ((std::vector<bool>{trattenuta.ImponibileInps, trattenuta.IncideFerie,
                               trattenuta.Incide13, trattenuta.IncideTfr}),
            (std::vector<bool>(4, false)));

  // The grid shows the period's manual items by order, and nothing of other periods or the
  // calculation's own rows.
  programma.Execute("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,"
                    "IMPORTO,MANUALE) VALUES (0,7,2026,4,1,'APRILE',1,True)");
  // Same period but another relation; with order 1 it would come first if it were shown.
  programma.Execute("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,"
                    "IMPORTO,MANUALE) VALUES (0,8,2026,3,1,'ALTRO',1,True)");
  // Same relation and period, but not manual and already on payslip 5.
  programma.Execute("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,"
                    "IMPORTO,MANUALE) VALUES (5,7,2026,3,300,'LIQ_FER',1,False)");
  // These rows went straight into the table, so a new form is opened to load them.
  const auto riaperta = Apri();
  // The title row and two items. It is an assertion because the checks below read rows 1 and 2.
  ASSERT_EQ(riaperta->Grid->RowCount(), 3);
  EXPECT_EQ(Riga(*riaperta->Grid, 1),
            (std::vector<std::string>{std::to_string(bonus.Id), "BONUS", "Premio", "2,00", "50,00", "110,00", "PREMIO"}));
  EXPECT_EQ(riaperta->Grid->Cells(1, 2), "TRATT");
}

TEST_F(FrmVociCedolino, EliminaRigaAsksOnlyForAnItemAndDeletesOnYes) {
  programma.Execute("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,"
                    "IMPORTO,MANUALE) VALUES (0,7,2026,3,1,'UNA',1,True)");
  const auto form = Apri();
  TStringGrid& grid = *form->Grid;
  ASSERT_EQ(grid.Cells(1, 1), "UNA");
  // After a click on the titles Elimina must not fall back on row 1, which holds UNA.
  Clicca(grid, 2, 0);  // the header row
  QTest::mouseClick(form->btnElimina, Qt::LeftButton);
  EXPECT_TRUE(dialoghi.Records().empty());

  Clicca(grid, 2, 1);
  // Makes sure the click reached the item before the button is pressed.
  ASSERT_EQ(grid.Row(), 1);
  dialoghi.Answer(mrNo);
  QTest::mouseClick(form->btnElimina, Qt::LeftButton);
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Text, "Eliminare la voce selezionata?");
  EXPECT_EQ(dialoghi.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 1);

  dialoghi.Answer(mrYes);
  // The item is still selected after the No, so it needs no second click.
  QTest::mouseClick(form->btnElimina, Qt::LeftButton);
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 0);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(Riga(grid, 1), std::vector<std::string>(7));

  Clicca(grid, 2, 1);  // the empty row
  QTest::mouseClick(form->btnElimina, Qt::LeftButton);
  EXPECT_EQ(dialoghi.Records().size(), 2u) << "no question for an empty row";
}

// Calls the logic directly, because the form does not list a row that is not manual. Elimina
// returns true although the row is still there, so its result does not tell whether a row was
// deleted.
TEST_F(FrmVociCedolino, ADeleteReachesOnlyManualItems) {
  programma.Execute("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,"
                    "IMPORTO,MANUALE) VALUES (5,7,2026,3,300,'LIQ_FER',1,False)");
  const std::string id = programma.Value("SELECT ID FROM VOCI_CEDOLINO");
  dialoghi.Answer(mrYes);
  EXPECT_TRUE(TVociCedolinoLogica(3, 2026, 7).Elimina(id));
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 1);
}

TEST_F(FrmVociCedolino, WithoutATypeToTakeNothingIsStored) {
  const auto form = Apri();
  // The open combo still lists VITALL at index 0, so the add can store nothing only if the type is
  // looked up again at that moment.
  programma.Execute("DELETE FROM TIPI_VOCE_PAGA WHERE CODICE='VITALL'");
  Aggiungi(*form, 0, "1", "10,00", "0", "0");
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 0) << "a type deleted behind the form";

  programma.Execute("DELETE FROM TIPI_VOCE_PAGA");
  const auto vuota = Apri();
  EXPECT_EQ(vuota->cbVoce->count(), 0);
  // With no type to give its rate, the edit holds a plain 0 instead of 0,00.
  EXPECT_EQ(vuota->edAliq->text().toStdString(), "0");
  QTest::mouseClick(vuota->btnAggiungi, Qt::LeftButton);
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 0);
  EXPECT_TRUE(dialoghi.Records().empty());
}

TEST_F(FrmVociCedolino, TheFactoryOpensThePeriodAndChiudiClosesIt) {
  const auto form = CreaFrmVociCedolino(nullptr, 12, 2025, 7);
  EXPECT_EQ(form->Caption(), "Voci manuali cedolino - 12/2025");
  form->show();
  // The button is found by its object name, so the test needs nothing of the form's own class.
  QTest::mouseClick(form->findChild<QPushButton*>("btnChiudi"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FrmVociCedolino, ClosingWithAnItemTypedAndNotAddedAsksAndYesAddsIt) {
  // Hides the fixture's member of the same name: the answers and records below belong to this one.
  testing::TScriptedDialogs dialoghi;
  auto form = Apri();
  form->cbVoce->setCurrentIndex(1);  // another type's rate is no edit of the user's
  form->close();
  EXPECT_FALSE(form->isVisible());

  // Assigning the new form frees the closed one.
  form = Apri();
  // The edits keep 25 after the add, and closing still asks nothing: a change is measured from the
  // texts last added, not from those at opening.
  Aggiungi(*form, 0, "1", "0", "0", "25");
  form->close();  // added: nothing left to ask
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(dialoghi.Records().empty());

  form = Apri();
  form->edImporto->setText("40");
  dialoghi.Answer(mrNo);
  form->close();
  EXPECT_FALSE(form->isVisible());
  // After No the form closes all the same and only the item of 25 is stored.
  EXPECT_EQ(Voci().size(), 1u);
  form = Apri();
  form->edImporto->setText("40");
  dialoghi.Answer(mrYes);
  // The button leads to the same question as close().
  QTest::mouseClick(form->btnChiudi, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  ASSERT_EQ(Voci().size(), 2u);
  EXPECT_EQ(Voci()[1].Importo, 400000);
  // One question for each of the two closings with 40 typed, and none for the earlier ones.
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>(2, "Salvare le modifiche?"));
}

}  // namespace
}  // namespace orv
