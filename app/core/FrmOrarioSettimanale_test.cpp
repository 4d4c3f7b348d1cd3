/*
 * Drives the weekly schedule form through its own widgets, against a database filled anew for each
 * test. A test opens the form with Apri, types times with Digita or TypeInCell, clicks a button or
 * closes the window, then reads the result from the grid, the labels, the recorded dialogs and the
 * stored rows. Rows the form must load go into the database before Apri, since the form reads them
 * while it is built. An answer to a question is queued before the action that raises it.
 */
#include "app/core/FrmOrarioSettimanale.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QTest>

#include "testing/ui/GridTyping.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using Col = TOrarioSettimanaleLogica::TColonna;

// One employer and worker with an active relationship of 40 contract hours.
class FrmOrarioSettimanaleTest : public ::testing::Test {
protected:
  // The two people must be stored before the relationship: Rapporto picks them up with a SELECT
  // and would insert nothing without them. Programma is ready by then, as members are built before
  // the constructor's body runs.
  FrmOrarioSettimanaleTest() {
    Programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Anna')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Rossi','Maria')");
    IdRapporto = Rapporto("Rossi", "B", 40, "True");
  }

  // A relationship of the employer with the worker of that surname; answers its ID.
  std::string Rapporto(const std::string& cognome, const std::string& livello, double ore,
                       const std::string& attivo) {
    // The join filters on the worker's surname alone, so it gives one row only while there is one
    // employer and that surname is unique. A second row in DATORI would make two relationships out
    // of one call.
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,ORE_SETTIMANALI,TIPO_ORARIO,"
        "ATTIVO) SELECT D.ID,L.ID,'" + livello + "'," + std::to_string(ore) + ",'FISSO'," +
        attivo + " FROM DATORI D, DOMESTICI L WHERE L.COGNOME='" + cognome + "'");
    // The highest ID is the row just inserted, as long as IDs grow with each insert.
    return Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO");
  }

  // The form is shown because the closing tests look at isVisible, and made active so that the
  // grid's editors can take the keyboard focus. Closing only hides it: the pointer keeps the
  // object, which can still be asked for its state afterwards.
  std::unique_ptr<TFrmOrarioSettimanale> Apri() {
    auto form = std::make_unique<TFrmOrarioSettimanale>();
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
  }

  // The week typed band by band: {row, band 1 start, end, band 2 start, end}.
  struct TGiorno {
    // The grid's row, 1 for Monday to 7 for Sunday; row 0 holds the headings.
    int Row;
    // The second band may be left out of the braces, as {2, "22:00", "06:00"} does.
    std::string I1, F1, I2 = "", F2 = "";
  };
  // Types each day's times from left to right, so the form recalculates after every cell just as
  // it does for a user.
  static void Digita(TFrmOrarioSettimanale& form, const std::vector<TGiorno>& giorni) {
    for (const TGiorno& g : giorni) {
      const std::pair<Col, const std::string*> celle[] = {
          {Col::ColInizio1, &g.I1}, {Col::ColFine1, &g.F1}, {Col::ColInizio2, &g.I2},
          {Col::ColFine2, &g.F2}};
      // An empty string means "leave this cell alone", not "clear it": {7, "", "", "", "12:00"}
      // types only the end of Sunday's second band. To clear a cell a test calls TypeInCell with
      // "" itself.
      for (const auto& [col, testo] : celle)
        if (!testo->empty()) testing::TypeInCell(*form.Grid, col, g.Row, *testo);
    }
  }
  // Monday to Thursday 08:00-16:00 and Friday's band given.
  static std::vector<TGiorno> Settimana(const std::string& fineVenerdi) {
    // The four fixed days make 32 hours, so Friday decides the total: "16:00" gives 40, the
    // contract of the fixture's relationship, "14:00" gives 38 and "12:00" gives 36. Saturday and
    // Sunday are not typed.
    return {{1, "08:00", "16:00"}, {2, "08:00", "16:00"}, {3, "08:00", "16:00"},
            {4, "08:00", "16:00"}, {5, "08:00", fineVenerdi}};
  }

  // The row's texts in the order of TColonna, so that a result can be indexed with a Col value.
  std::vector<std::string> Riga(const TFrmOrarioSettimanale& form, int row) {
    std::vector<std::string> celle;
    for (int col = 0; col < Col::NumColonne; ++col) celle.push_back(form.Grid->Cells(col, row));
    return celle;
  }
  // Reads the fixture's own relationship, whichever one the form has selected. A missing row comes
  // back as "" and an SQL null as "NULL", which lets a test tell a day never saved from a band
  // left empty.
  std::string Salvato(const std::string& colonna, int giorno) {
    return Programma.Value("SELECT " + colonna + " FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=" +
                           IdRapporto + " AND GIORNO=" + std::to_string(giorno));
  }

  // The date and time are fixed, so no result depends on the day the tests run. As a member it
  // outlives the forms, which are local to the test bodies.
  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0)};
  // Kept as text because it is only ever joined into SQL.
  std::string IdRapporto;
};

// Four relationships exist and three are offered: Abate is inactive with no termination date and
// is left out. Rossi, the fixture's own, comes first and is the one selected.
TEST_F(FrmOrarioSettimanaleTest, OpensOnTheFirstActiveRelationshipWithSevenEmptyDays) {
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Abate','Luca')");
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Verdi','Ugo')");
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Zeta','Ada')");
  Rapporto("Abate", "A", 20, "False");
  Rapporto("Verdi", "CS", 25, "True");
  // Terminated: still offered, its months up to the termination being open to correction.
  const std::string cessato = Rapporto("Zeta", "A", 10, "False");
  // Zeta has ATTIVO False just like Abate; the termination date alone is what brings it into the
  // list.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_CESSAZIONE='10/03/2026' WHERE ID=" + cessato);
  const auto form = Apri();

  EXPECT_EQ(form->Caption(), "Orario settimanale");
  EXPECT_EQ(form->size(), QSize(924, 461));
  ASSERT_EQ(form->cbRapporto->count(), 3);
  EXPECT_EQ(form->cbRapporto->itemText(0).toStdString(), "Rossi Maria - Bianchi Anna");
  EXPECT_EQ(form->cbRapporto->itemText(1).toStdString(), "Verdi Ugo - Bianchi Anna");
  EXPECT_EQ(form->cbRapporto->itemText(2).toStdString(), "Zeta Ada - Bianchi Anna");
  EXPECT_EQ(form->lblContratto->text().toStdString(),
            "Ore contrattuali: 40,00   -   Tipo orario: FISSO");
  EXPECT_EQ(Riga(*form, 0), (std::vector<std::string>{"Giorno", "Inizio 1", "Fine 1", "Inizio 2",
                                                      "Fine 2", "Ore", "Lavorativo", "Riposo"}));
  const char* giorni[] = {"Lunedi", "Martedi", "Mercoledi", "Giovedi", "Venerdi", "Sabato",
                          "Domenica"};
  // An empty day counts as a rest day from the start: no hours, "NO" under Lavorativo and "SI"
  // under Riposo.
  for (int row = 1; row <= 7; ++row)
    EXPECT_EQ(Riga(*form, row),
              (std::vector<std::string>{giorni[row - 1], "", "", "", "", "0,00", "NO", "SI"}));
  // The difference is the total less the contract hours: 0 - 40 = -40,00.
  EXPECT_EQ(form->lblTotale->text().toStdString(),
            "Totale orario: 0,00 ore     Ore contrattuali: 40,00     Differenza: -40,00");

  // Nothing has been typed, so the change of choice goes through without a question; both labels
  // must follow the new relationship.
  form->cbRapporto->setCurrentIndex(1);
  EXPECT_EQ(form->lblContratto->text().toStdString(),
            "Ore contrattuali: 25,00   -   Tipo orario: FISSO");
  EXPECT_EQ(form->lblTotale->text().toStdString(),
            "Totale orario: 0,00 ore     Ore contrattuali: 25,00     Differenza: -25,00");
}

// Monday's two bands give 4 + 4 = 8 hours. Tuesday's 22:00 to 06:00 is not taken as a night shift
// across midnight, and Wednesday's equal start and end give zero, so both stay rest days.
TEST_F(FrmOrarioSettimanaleTest, TypedBandsGiveTheDaysHoursAndTheFlagsFollow) {
  const auto form = Apri();
  Digita(*form, {{1, "08:00", "12:00", "14:00", "18:00"}, {2, "22:00", "06:00"},
                 {3, "09:00", "09:00"}});
  struct TCaso {
    int Row;
    std::string Ore, Lavorativo, Riposo;
  };
  // An end before its start makes no hours (the save refuses it).
  for (const TCaso& caso : {TCaso{1, "8,00", "SI", "NO"}, TCaso{2, "0,00", "NO", "SI"},
                            TCaso{3, "0,00", "NO", "SI"}}) {
    EXPECT_EQ(form->Grid->Cells(Col::ColOre, caso.Row), caso.Ore) << caso.Row;
    EXPECT_EQ(form->Grid->Cells(Col::ColLavorativo, caso.Row), caso.Lavorativo) << caso.Row;
    EXPECT_EQ(form->Grid->Cells(Col::ColRiposo, caso.Row), caso.Riposo) << caso.Row;
  }
  // Only Monday counts: 8 - 40 = -32,00.
  EXPECT_EQ(form->lblTotale->text().toStdString(),
            "Totale orario: 8,00 ore     Ore contrattuali: 40,00     Differenza: -32,00");

  // Each flag sets the other to its opposite, and a lower case "si" is accepted as well.
  testing::TypeInCell(*form->Grid, Col::ColRiposo, 1, "si");
  EXPECT_EQ(form->Grid->Cells(Col::ColLavorativo, 1), "NO");
  testing::TypeInCell(*form->Grid, Col::ColLavorativo, 1, "SI");
  EXPECT_EQ(form->Grid->Cells(Col::ColRiposo, 1), "NO");

  // A time that reads shows as every time cell does; one that does not stays for the save to
  // refuse; the hours typed over are the bands' again, the editor gone.
  for (const auto& [col, testo, mostrato] : std::vector<std::tuple<int, std::string, std::string>>{
           {Col::ColInizio1, "8:00", "08:00"},
           {Col::ColFine1, " 12:00 ", "12:00"},
           {Col::ColInizio2, "14.00", "14.00"},
           {Col::ColOre, "99", "4,00"}}) {
    // The steps build on each other within row 1. After them the first band is 08:00 to 12:00, and
    // the second has a start that does not read, so it adds nothing: the 99 typed over the hours
    // gives way to 4,00.
    testing::TypeInCell(*form->Grid, col, 1, testo);
    EXPECT_EQ(form->Grid->Cells(col, 1), mostrato) << testo;
    // The model's index takes the row first, while Cells takes the column first. A null widget
    // shows that the editor has closed and the text compared is the cell's own.
    EXPECT_EQ(form->Grid->indexWidget(form->Grid->model()->index(1, col)), nullptr) << testo;
  }

  // Clearing a day's times makes it a rest day again.
  for (int col = Col::ColInizio1; col <= Col::ColFine2; ++col)
    testing::TypeInCell(*form->Grid, col, 1, "");
  EXPECT_EQ(form->Grid->Cells(Col::ColOre, 1), "0,00");
  EXPECT_EQ(form->Grid->Cells(Col::ColLavorativo, 1), "NO");
  EXPECT_EQ(form->Grid->Cells(Col::ColRiposo, 1), "SI");
}

// Every case opens a new form over the same database. The count can be expected to be 0 each time
// because no earlier case stored anything.
TEST_F(FrmOrarioSettimanaleTest, AFailedCheckNamesTheDayAndStoresNothing) {
  struct TCaso {
    TGiorno Giorno;
    std::string Messaggio;
  };
  for (const TCaso& caso : {
           TCaso{{1, "8.30", "12:00"}, "Orario non valido nel giorno Lunedi. Usare HH:MM."},
           TCaso{{3, "08:00", "25:00"}, "Orario non valido nel giorno Mercoledi. Usare HH:MM."},
           TCaso{{2, "", "", "09:00"}, "Completare inizio e fine fascia nel giorno Martedi."},
           TCaso{{2, "14:00", "10:00"}, "Fine fascia precedente all'inizio nel giorno Martedi."},
           TCaso{{4, "08:00", "12:00", "22:00", "06:00"},
                 "Fine fascia precedente all'inizio nel giorno Giovedi."},
           TCaso{{7, "", "", "", "12:00"},
                 "Completare inizio e fine fascia nel giorno Domenica."}}) {
    testing::TScriptedDialogs dialoghi;
    const auto form = Apri();
    Digita(*form, {caso.Giorno});
    form->btnSalva->click();
    // One message and no more: these weeks are also far from 40 hours, yet the question about the
    // contract is not asked, so the times are checked before the total.
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Messaggio});
    EXPECT_EQ(Programma.Count("ORARIO_SETTIMANALE"), 0);
  }
}

TEST_F(FrmOrarioSettimanaleTest, ATotalOffTheContractIsSavedOnlyWhenTheUserSaysYes) {
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Digita(*form, Settimana("14:00"));  // 38 hours
  const std::string domanda = "Totale 38,00 ore diverso dalle 40,00 contrattuali. Salvare comunque?";

  // "No" must leave the table empty; the typed week stays in the form for the second attempt.
  dialoghi.Answer(mrNo);
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{domanda});
  EXPECT_EQ(dialoghi.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  EXPECT_EQ(Programma.Count("ORARIO_SETTIMANALE"), 0);

  // The refusal is not remembered, so the second click asks again. Texts gathers the dialogs of
  // both clicks, which is why the question appears twice before the confirmation.
  dialoghi.Answer(mrYes);
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(),
            (std::vector<std::string>{domanda, domanda, "Orario settimanale salvato."}));
  // All seven days are stored, the untouched Saturday and Sunday included, with zero hours and the
  // rest flag set.
  EXPECT_EQ(Programma.Count("ORARIO_SETTIMANALE"), 7);
  EXPECT_EQ(Salvato("ORA_INIZIO_1", 1), "08:00:00");
  EXPECT_EQ(Salvato("ORA_FINE_1", 5), "14:00:00");
  // An unused band is stored as null, not as an empty text or midnight.
  EXPECT_EQ(Salvato("ORA_INIZIO_2", 1), "NULL");
  EXPECT_EQ(Salvato("ORE", 5), "6");
  EXPECT_EQ(Salvato("LAVORATIVO", 5), "True");
  EXPECT_EQ(Salvato("RIPOSO", 5), "False");
  EXPECT_EQ(Salvato("ORE", 6), "0");
  EXPECT_EQ(Salvato("LAVORATIVO", 6), "False");
  EXPECT_EQ(Salvato("RIPOSO", 6), "True");

  // Loaded again, a new form shows what was typed.
  const auto riaperto = Apri();
  // Times are stored with seconds, as "08:00:00", and must come back as the "08:00" the first form
  // still shows.
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(Riga(*riaperto, row), Riga(*form, row)) << row;
  EXPECT_EQ(Riga(*riaperto, 5), (std::vector<std::string>{"Venerdi", "08:00", "14:00", "", "",
                                                          "6,00", "SI", "NO"}));
}

// Eighteen seconds are 18 / 3600 = 0.005 hours, so the week makes 32 + 8.005 = 40.005. A
// difference this small counts as none, where the two hours of the test before it raise the
// question.
TEST_F(FrmOrarioSettimanaleTest, AHairOffTheContractAsksNothing) {
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Digita(*form, Settimana("16:00:18"));  // 40.005 hours
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Orario settimanale salvato."});
  EXPECT_EQ(Programma.Count("ORARIO_SETTIMANALE"), 7);
}

// The contract is lowered to 4 hours to match the single band typed, which keeps the question
// about the total out of the way. The save works the flags out from the hours again, so the typed
// rest mark loses.
TEST_F(FrmOrarioSettimanaleTest, ARestDayMarkOnADayWithHoursSavesAWorkingDay) {
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET ORE_SETTIMANALI=4");
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Digita(*form, {{1, "08:00", "12:00"}});
  testing::TypeInCell(*form->Grid, Col::ColRiposo, 1, "SI");
  EXPECT_EQ(form->Grid->Cells(Col::ColLavorativo, 1), "NO");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Orario settimanale salvato."});
  EXPECT_EQ(Salvato("LAVORATIVO", 1), "True");
  EXPECT_EQ(Salvato("RIPOSO", 1), "False");
  // The grid is brought into line with what was stored, so the user sees that the mark did not
  // hold.
  EXPECT_EQ(form->Grid->Cells(Col::ColLavorativo, 1), "SI");
}

TEST_F(FrmOrarioSettimanaleTest, ASaveThatFailsKeepsTheOldWeek) {
  {
    // The block ends the first form and its dialogs before the second set is made, so the later
    // count of records starts from zero.
    testing::TScriptedDialogs dialoghi;
    const auto form = Apri();
    Digita(*form, Settimana("16:00"));
    form->btnSalva->click();
    ASSERT_EQ(Programma.Count("ORARIO_SETTIMANALE"), 7);
  }
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  // The column goes after the form has loaded its week, so that the save is what fails and not the
  // opening.
  Programma.Execute("ALTER TABLE ORARIO_SETTIMANALE DROP RIPOSO");
  // 09:00 to 17:00 is 8 hours like the Monday it replaces: the total stays at 40 and the error is
  // the only dialog.
  Digita(*form, {{1, "09:00", "17:00"}});
  form->btnSalva->click();
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Caption, "Errore");
  // Seven rows with Monday still at 08:00 show that the failed save neither removed the old week
  // nor left part of the new one.
  EXPECT_EQ(Programma.Count("ORARIO_SETTIMANALE"), 7);
  EXPECT_EQ(Salvato("ORA_INIZIO_1", 1), "08:00:00");
}

TEST_F(FrmOrarioSettimanaleTest, ClosingAWeekChangedAndNotSavedAsksAndYesSavesIt) {
  testing::TScriptedDialogs Dialoghi;
  auto form = Apri();
  form->close();  // loaded and untouched: no question
  EXPECT_FALSE(form->isVisible());

  form = Apri();
  Digita(*form, Settimana("16:00"));
  // "Annulla" keeps the window open and stores nothing: Salvato finds no row and gives "".
  Dialoghi.Answer(mrCancel);
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Salvato("ORE", 1), "");
  Dialoghi.Answer(mrYes);
  // Esc takes the same path as close(), question included. The week makes exactly 40 hours, so the
  // save adds only its own confirmation before the window goes.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Salvare le modifiche?",
                                                        "Salvare le modifiche?",
                                                        "Orario settimanale salvato."}));
  EXPECT_EQ(Salvato("ORE", 5), "8");

  form = Apri();  // saved and loaded again: nothing to ask
  form->close();
  EXPECT_FALSE(form->isVisible());
}

// Four actions would replace a typed week: a change of choice and "Carica" answered with
// "Annulla", then two changes of choice answered with "Sì" and "No".
TEST_F(FrmOrarioSettimanaleTest, AnotherRelationshipOverAWeekNotSavedAsksFirst) {
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Verdi','Ugo')");
  const std::string idVerdi = Rapporto("Verdi", "B", 40, "True");
  testing::TScriptedDialogs Dialoghi;
  const auto form = Apri();
  Digita(*form, Settimana("16:00"));
  // Annulla: the choice goes back and the typed week stays.
  Dialoghi.Answer(mrCancel);
  // Setting the index emits the same signal as a user's choice. By the time it returns the form
  // has asked, been refused and selected index 0 again.
  form->cbRapporto->setCurrentIndex(1);
  EXPECT_EQ(form->cbRapporto->currentIndex(), 0);
  EXPECT_EQ(Riga(*form, 5)[Col::ColFine1], "16:00");
  Dialoghi.Answer(mrCancel);
  form->btnCarica->click();
  EXPECT_EQ(Riga(*form, 5)[Col::ColFine1], "16:00");
  // Sì: the week is saved under the relationship it was typed for, then the other one loads.
  Dialoghi.Answer(mrYes);
  form->cbRapporto->setCurrentIndex(1);
  // Salvato reads Rossi's rows, and the next line finds none for Verdi: the save used the
  // relationship the week was loaded for, though the combo already stood on the other.
  EXPECT_EQ(Salvato("ORE", 5), "8");
  EXPECT_EQ(Programma.Value("SELECT COUNT(*) FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=" + idVerdi), "0");
  EXPECT_EQ(Riga(*form, 5)[Col::ColFine1], "");
  // No: the typed week goes.
  Digita(*form, Settimana("12:00"));
  // "No" drops Verdi's 36 hours without checking or storing them, and Rossi's week comes back with
  // the 16:00 saved earlier.
  Dialoghi.Answer(mrNo);
  form->cbRapporto->setCurrentIndex(0);
  EXPECT_EQ(Riga(*form, 5)[Col::ColFine1], "16:00");
  EXPECT_EQ(Programma.Value("SELECT COUNT(*) FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=" + idVerdi), "0");
  // One question for each of the four actions and no more, so putting the old choice back does not
  // ask again.
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Salvare le modifiche?", "Salvare le modifiche?",
                                                        "Salvare le modifiche?", "Orario settimanale salvato.",
                                                        "Salvare le modifiche?"}));
}

}  // namespace
}  // namespace orv
