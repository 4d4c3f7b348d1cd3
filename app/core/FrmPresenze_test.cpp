/*
 * Drives the monthly attendance form through its pickers, buttons and grid cells, then checks what
 * the grid shows, what the dialogs say and what the PRESENZE table holds. The tests share a
 * fixture with one employer and one worker's relationship, under a clock set to 15 March 2026. A
 * typical test prepares the database, opens the form, generates or loads a month, edits cells and
 * saves. Dialogs are scripted, so an answer is queued before the action that raises its question.
 * Row 0 of the grid holds the headers and row n is day n, so expected figures follow from the real
 * calendar.
 */
#include "app/core/FrmPresenze.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "testing/ui/GridTyping.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using TPL = TPresenzeLogica;
using Righe = std::vector<std::vector<std::string>>;

// Worker Rossi with an active relationship hired in 2025, whose week is Monday 8 hours,
// Wednesday 8 and Friday 4.
class FrmPresenzeTest : public ::testing::Test {
protected:
  // The schedule rows refer to the relationship's ID, so the relationship is created first.
  // Weekdays run from 1 for Monday to 7 for Sunday, and the week adds up to 8 + 8 + 4 = 20 hours,
  // the total behind the holiday hours expected further down.
  FrmPresenzeTest() {
    Programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Anna')");
    IdRossi = Rapporto("Rossi", "Maria", "'01/01/2025'", "NULL");
    for (const auto& [giorno, ore] : {std::pair{1, 8}, {3, 8}, {5, 4}}) Orario(IdRossi, giorno, ore);
  }

  // A relationship of the employer with a new worker; answers its ID.
  std::string Rapporto(const std::string& cognome, const std::string& nome,
                       const std::string& assunzione, const std::string& cessazione) {
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('" + cognome + "','" + nome +
                      "')");
    // The select pairs every employer with every worker of this surname and inserts a row for each
    // pair. It makes exactly one relationship as long as there is one employer and the surname is
    // new. The two dates enter the SQL as they stand, so a caller passes a date with its own
    // quotes, or NULL without them.
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,DATA_ASSUNZIONE,"
        "DATA_CESSAZIONE,ATTIVO) SELECT D.ID,L.ID,'B'," + assunzione + "," + cessazione +
        ",True FROM DATORI D, DOMESTICI L WHERE L.COGNOME='" + cognome + "'");
    // The highest ID is taken as that of the row just inserted, so it is read before another
    // relationship can be added.
    return Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO");
  }
  void Orario(const std::string& idRapporto, int giorno, double ore) {
    Programma.Execute("INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORE) VALUES (" +
                      idRapporto + "," + std::to_string(giorno) + "," + std::to_string(ore) + ")");
  }

  // The tests put the rows that the pickers offer into the database before calling this. The form
  // has to be shown, because several tests check the visibility of the form itself or of its
  // reason list, and it is made the active window so that focus and keys behave as they do for a
  // user.
  std::unique_ptr<TFrmPresenze> Apri() {
    auto form = std::make_unique<TFrmPresenze>();
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
  }
  // Chooses the month and year in the picker and generates it.
  static void Genera(TFrmPresenze& form, int mese, int anno = 2026) {
    // Months count from 1 here and from 0 in the picker, so April, 4, is index 3. Setting a
    // different month or year empties the grid, and asks first if there are unsaved days; setting
    // the values already there signals no change, so a second call for the same month reaches the
    // button with the grid still filled.
    form.cbMese->setCurrentIndex(mese - 1);
    form.edAnno->setText(QString::number(anno));
    form.btnGenera->click();
  }

  // Reads the text a user sees, with row 0 giving the headers. Cells, CellRect and TypeInCell take
  // the column before the row, whereas Qt's own item and setCurrentCell take the row first; mixing
  // them up compiles without complaint.
  static std::vector<std::string> Riga(const TFrmPresenze& form, int row) {
    std::vector<std::string> celle;
    for (int col = 0; col < TPL::NumColonne; ++col) celle.push_back(form.Grid->Cells(col, row));
    return celle;
  }
  // Starts at row 1 to leave the headers out, so the day at index 0 of the result is the first of
  // the month.
  static Righe Giorni(const TFrmPresenze& form) {
    Righe righe;
    for (int row = 1; row < form.Grid->RowCount(); ++row) righe.push_back(Riga(form, row));
    return righe;
  }
  // The hour columns, "Ord." to "Ass.NR".
  static std::vector<std::string> Ore(const TFrmPresenze& form, int row) {
    // The row is kept in a local because both iterators must come from the same vector; two calls
    // to Riga would give iterators into two different ones. The + 1 makes the end include
    // "Ass.NR", which gives 12 values.
    const auto riga = Riga(form, row);
    return {riga.begin() + TPL::ColOrd, riga.begin() + TPL::ColAssNR + 1};
  }
  // Hour columns all "0,00" but one.
  static std::vector<std::string> OreIn(int col, const std::string& ore) {
    std::vector<std::string> attese(TPL::ColAssNR - TPL::ColOrd + 1, "0,00");
    // Any negative column leaves every value at zero, which is how a day of rest is expected.
    // Otherwise the grid column is shifted to an index among the hour columns: "Mal." is column 10
    // and "Ord." is column 3, so its hours go to index 7.
    if (col >= 0) attese[col - TPL::ColOrd] = ore;
    return attese;
  }
  std::string Salvato(const std::string& colonna, const std::string& idRapporto,
                      const std::string& data) {
    // Answers the stored value as text in the program's own format: decimals with a comma ("7,5"),
    // booleans as "True" or "False", and "NULL" for a column without a value. The date is written
    // day first, as in the grid.
    return Programma.Value("SELECT " + colonna + " FROM PRESENZE WHERE IDRAPPORTO=" + idRapporto +
                           " AND DATA_PRESENZA='" + data + "'");
  }

  // The fixed clock is what makes the form open on March 2026 whatever the day of the run. This
  // member is built before the constructor's body runs, which already needs the database to insert
  // its rows.
  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0)};
  std::string IdRossi;
};

// The three extra reasons show which rows of the table reach the list: the inactive one stays out,
// and those offered come in order of their code, not of insertion, with "ZZ" at the end.
TEST_F(FrmPresenzeTest, OpensOnTheCurrentMonthWithAnEmptyGridAndTheActiveReasons) {
  Programma.Execute("INSERT INTO CAUSALI_PRESENZA (CODICE,DESCRIZIONE,ATTIVA) VALUES ('ZZ','',True)");
  Programma.Execute("INSERT INTO CAUSALI_PRESENZA (CODICE,DESCRIZIONE,ATTIVA) VALUES ('OLD','Vecchia',False)");
  Programma.Execute("INSERT INTO CAUSALI_PRESENZA (CODICE,DESCRIZIONE,ATTIVA) VALUES ('','Senza codice',True)");
  const auto form = Apri();

  EXPECT_EQ(form->Caption(), "Presenze mensili");
  EXPECT_EQ(form->size(), QSize(1304, 680));
  EXPECT_EQ(form->cbMese->currentText().toStdString(), "Marzo");
  EXPECT_EQ(form->edAnno->text().toStdString(), "2026");
  ASSERT_EQ(form->cbRapporto->count(), 1);
  EXPECT_EQ(form->cbRapporto->itemText(0).toStdString(), "Rossi Maria - Bianchi Anna - dal 01/01/2025");
  EXPECT_EQ(Riga(*form, 0),
            (std::vector<std::string>{"GG", "Data", "Causale", "Ord.", "Str.25", "Str.40",
                                      "Str.50", "Fest./Dom.", "Ferie", "Perm.", "Mal.", "Inf.",
                                      "Mat.", "Cong.", "Ass.NR", "Domenica", "Festivita", "Note"}));
  // The 31 days of March and the header row. An empty grid still has a row for each day of the
  // chosen month; only the cells are blank, and no month counts as being in the grid.
  EXPECT_EQ(form->Grid->RowCount(), 32);
  EXPECT_EQ(form->Grid->FixedRows(), 1);
  EXPECT_EQ(form->Grid->FixedCols(), 2);
  EXPECT_EQ(form->Grid->ColWidths(2), 105);
  EXPECT_EQ(form->Grid->ColWidths(17), 180);
  EXPECT_EQ(Giorni(*form), Righe(31, std::vector<std::string>(TPL::NumColonne)));
  EXPECT_FALSE(form->cbCausale->isVisible());
  EXPECT_FALSE(form->Logica().MeseInGriglia());
  EXPECT_EQ(form->lblTotali->text().toStdString(),
            "Ord 0,00  S25 0,00  S40 0,00  S50 0,00  Fest 0,00  Fer 0,00  Perm 0,00  Mal 0,00  "
            "Inf 0,00  Mat 0,00  Cong 0,00  Ass.NR 0,00");
  std::vector<std::string> voci;
  for (int i = 0; i < form->cbCausale->count(); ++i)
    voci.push_back(form->cbCausale->itemText(i).toStdString());
  EXPECT_EQ(voci, (std::vector<std::string>{
                      "ANR - Assenza non retribuita", "CNG - Congedo", "FER - Ferie",
                      "FES - Festivita", "INF - Infortunio", "LAV - Lavoro ordinario",
                      "LDOM - Lavoro domenicale", "LFES - Lavoro in giorno festivo",
                      "MAL - Malattia", "MAT - Maternita", "PER - Permesso retribuito",
                      "RIP - Riposo", "RPC - Riposo compensativo", "ZZ"}));
}

// The fixed list has ten reasons in its own order, not sorted by code, and lacks "LDOM", "LFES"
// and "RPC". The dialogs are scripted before the form is built, so that a message raised while it
// opens would be recorded; none is expected.
TEST_F(FrmPresenzeTest, WithoutTheReasonsTableTheFixedListIsOffered) {
  Programma.Execute("DROP TABLE CAUSALI_PRESENZA");
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  std::vector<std::string> voci;
  for (int i = 0; i < form->cbCausale->count(); ++i)
    voci.push_back(form->cbCausale->itemText(i).toStdString());
  EXPECT_EQ(voci, (std::vector<std::string>{"LAV - Lavoro ordinario", "RIP - Riposo",
                                            "FES - Festivita", "FER - Ferie", "PER - Permesso",
                                            "MAL - Malattia", "INF - Infortunio",
                                            "MAT - Maternita", "CNG - Congedo",
                                            "ANR - Assenza non retribuita"}));
  EXPECT_TRUE(dialoghi.Records().empty());
}

// Expected values come from the calendar: 1 April 2026 is a Wednesday, so with the fixture's week
// the Mondays and Wednesdays bring 8 hours, the Fridays 4, and the other days rest unless they are
// holidays.
TEST_F(FrmPresenzeTest, AprilIsGeneratedFromTheWeekAndTheHolidays) {
  const auto form = Apri();
  Genera(*form, 4);
  ASSERT_EQ(form->Grid->RowCount(), 31);
  using V = std::vector<std::string>;
  // Wednesday 1: worked; Thursday 2: no hours; Friday 3: 4 hours; Sunday 5: Easter itself is no
  // holiday; Monday 6: Easter Monday; Saturday 25: Liberation Day. A holiday of this hourly
  // relationship (no pay type, no weekly hours) shows what the payslip pays for it: a sixth of its
  // schedule's 20 hours, 3,33, on its scheduled Monday and on its free Saturday alike.
  EXPECT_EQ(Riga(*form, 1), (V{"me", "01/04/2026", "LAV", "8,00", "0,00", "0,00", "0,00", "0,00",
                               "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "NO", "",
                               ""}));
  EXPECT_EQ(Riga(*form, 2)[TPL::ColCausale], "RIP");
  EXPECT_EQ(Ore(*form, 2), OreIn(-1, ""));
  EXPECT_EQ(Ore(*form, 3), OreIn(TPL::ColOrd, "4,00"));
  EXPECT_EQ(Riga(*form, 5), (V{"do", "05/04/2026", "RIP", "0,00", "0,00", "0,00", "0,00", "0,00",
                               "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "SI", "",
                               ""}));
  EXPECT_EQ(Riga(*form, 6)[TPL::ColCausale], "FES");
  EXPECT_EQ(Riga(*form, 6)[TPL::ColFestivita], "Lunedi dell'Angelo");
  EXPECT_EQ(Ore(*form, 6), OreIn(TPL::ColFestDom, "3,33"));
  EXPECT_EQ(Riga(*form, 25)[TPL::ColGG], "sa");
  EXPECT_EQ(Riga(*form, 25)[TPL::ColCausale], "FES");
  EXPECT_EQ(Riga(*form, 25)[TPL::ColFestivita], "Liberazione");
  EXPECT_EQ(Ore(*form, 25), OreIn(TPL::ColFestDom, "3,33"));
  EXPECT_EQ(Riga(*form, 30)[TPL::ColData], "30/04/2026");
  // Three working Mondays give 24 hours, Easter Monday being left out, five Wednesdays give 40 and
  // four Fridays 16, which makes 80. The holidays add the rounded figures of their cells, 3,33 +
  // 3,33 = 6,66, not a rounded third of 20, which would be 6,67.
  EXPECT_EQ(form->lblTotali->text().toStdString(),
            "Ord 80,00  S25 0,00  S40 0,00  S50 0,00  Fest 6,66  Fer 0,00  Perm 0,00  Mal 0,00  "
            "Inf 0,00  Mat 0,00  Cong 0,00  Ass.NR 0,00");
  // Generating fills only the grid; the table stays empty until the month is saved.
  EXPECT_EQ(Programma.Count("PRESENZE"), 0);

  // Holiday rows are bold on their colour, Sundays grey, other days on the window colour.
  for (int col : {0, 2, 17}) {
    // The columns tried are a fixed one, the reason and the last one, so the colour has to cover
    // the whole row. Here the row comes before the column.
    EXPECT_EQ(form->Grid->item(6, col)->background().color(), QColor(255, 239, 217)) << col;
    EXPECT_TRUE(form->Grid->item(6, col)->font().bold()) << col;
    EXPECT_EQ(form->Grid->item(5, col)->background().color(), QColor(232, 232, 232)) << col;
    EXPECT_FALSE(form->Grid->item(5, col)->font().bold()) << col;
    EXPECT_EQ(form->Grid->item(1, col)->background().color(),
              form->Grid->palette().color(QPalette::Base))
        << col;
  }
  EXPECT_TRUE(form->Grid->item(0, 3)->font().bold());
}

// A holiday's hours by the relationship's pay: hourly, a sixth of its weekly hours (24: 4,00),
// or of its schedule's total (20: 3,33) without them; monthly, the day's scheduled hours (Easter
// Monday 8, Saturday 25 April none).
TEST_F(FrmPresenzeTest, AHolidayShowsTheHoursThePayslipPaysForIt) {
  // The second case writes the pay type in lower case, to show that case does not matter, and
  // gives 0 weekly hours, which sends the calculation to the schedule: 20 / 6 = 3,33. The first
  // divides the relationship's own 24 hours by 6 and ignores the schedule.
  const struct {
    const char* tipo;
    const char* oreSettimanali;
    const char* pasquetta;
    const char* liberazione;
    const char* totali;
  } casi[] = {
      {"'ORARIA'", "24", "4,00", "4,00", "Ord 80,00  S25 0,00  S40 0,00  S50 0,00  Fest 8,00"},
      {"'oraria'", "0", "3,33", "3,33", "Ord 80,00  S25 0,00  S40 0,00  S50 0,00  Fest 6,66"},
      {"'MENSILE'", "40", "8,00", "0,00", "Ord 80,00  S25 0,00  S40 0,00  S50 0,00  Fest 8,00"},
  };
  const auto form = Apri();
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.tipo);
    // The row is changed while the form is open, so each generation has to read the relationship's
    // pay again instead of using what was there when the form opened.
    Programma.Execute(std::string("UPDATE RAPPORTI_LAVORO SET TIPO_RETRIBUZIONE=") + caso.tipo +
                      ",ORE_SETTIMANALI=" + caso.oreSettimanali + " WHERE ID=" + IdRossi);
    Genera(*form, 4);
    EXPECT_EQ(Riga(*form, 6)[TPL::ColFestDom], caso.pasquetta);
    EXPECT_EQ(Riga(*form, 25)[TPL::ColFestDom], caso.liberazione);
    // The first 50 characters end just after the "Fest" figure. The total alone would not tell the
    // first case from the third, since 4 + 4 and 8 + 0 both give 8,00; the two cells checked above
    // do.
    EXPECT_EQ(form->lblTotali->text().toStdString().substr(0, 50), caso.totali);
  }
}

// February is tried in a leap year, 2028, and in an ordinary one. As row n is day n, the last row
// must carry the date of the month's last day, and the row count is one more because of the
// headers.
TEST_F(FrmPresenzeTest, AMonthHasOneRowPerDay) {
  const auto form = Apri();
  for (const auto& [mese, anno, giorni] : {std::tuple{2, 2028, 29}, {2, 2026, 28}, {12, 2026, 31}}) {
    Genera(*form, mese, anno);
    EXPECT_EQ(form->Grid->RowCount(), giorni + 1) << anno << "/" << mese;
    EXPECT_EQ(Riga(*form, giorni)[TPL::ColData],
              Format("%.2d/%.2d/%d", {giorni, mese, anno}));
  }
}

// Asks the logic directly, without a form, since the name of a holiday depends only on the
// relationship and the date. The rows added in July differ in one respect each: the years in which
// they count, the MOBILE mark and the ATTIVA mark.
TEST_F(FrmPresenzeTest, HolidayNamesFollowEasterThePatronAndTheYearsOfValidity) {
  Programma.Execute(
      "UPDATE DATORI SET GIORNO_PATRONO=4, MESE_PATRONO=10, PATRONO='San Francesco'");
  Programma.Execute("INSERT INTO FESTIVITA (DESCRIZIONE,GIORNO,MESE,ANNO_DAL,ANNO_AL,MOBILE,ATTIVA) "
                    "VALUES ('Fino al 2025',10,7,0,2025,False,True)");
  Programma.Execute("INSERT INTO FESTIVITA (DESCRIZIONE,GIORNO,MESE,ANNO_DAL,ANNO_AL,MOBILE,ATTIVA) "
                    "VALUES ('Senza fine',11,7,2020,0,False,True)");
  Programma.Execute("INSERT INTO FESTIVITA (DESCRIZIONE,GIORNO,MESE,ANNO_DAL,MOBILE,ATTIVA) "
                    "VALUES ('Mobile',12,7,0,True,True)");
  Programma.Execute("INSERT INTO FESTIVITA (DESCRIZIONE,GIORNO,MESE,ANNO_DAL,MOBILE,ATTIVA) "
                    "VALUES ('Spenta',13,7,0,False,False)");
  // FestivitaDelGiorno takes the relationship as a number, while the fixture keeps the ID as text
  // for building SQL.
  const int id = std::stoi(IdRossi);
  struct TCaso {
    TDateTime Data;
    std::string Nome;
  };
  // A 0 in ANNO_DAL or ANNO_AL leaves that end open, and a year given is itself included: "Fino al
  // 2025" still counts in 2025 but not in 2026, and "Senza fine" counts in 2030 but not in 2019. A
  // row marked MOBILE gives no holiday on its stored day and month. Easter Sunday, 20 April 2025,
  // has no name, but the Monday after it has.
  for (const TCaso& caso : {
           TCaso{EncodeDate(2025, 4, 21), "Lunedi dell'Angelo"},
           TCaso{EncodeDate(2025, 4, 20), ""},
           TCaso{EncodeDate(2026, 10, 4), "Santo Patrono - San Francesco"},
           TCaso{EncodeDate(2025, 10, 4), "Santo Patrono - San Francesco"},
           TCaso{EncodeDate(2025, 7, 10), "Fino al 2025"},
           TCaso{EncodeDate(2026, 7, 10), ""},
           TCaso{EncodeDate(2019, 7, 11), ""},
           TCaso{EncodeDate(2030, 7, 11), "Senza fine"},
           TCaso{EncodeDate(2026, 7, 12), ""},
           TCaso{EncodeDate(2026, 7, 13), ""},
       })
    EXPECT_EQ(TPL::FestivitaDelGiorno(id, caso.Data), caso.Nome) << DateToStr(caso.Data);

  // Without the patron, the seeded feast of 4 October counts from 2026 only.
  Programma.Execute("UPDATE DATORI SET PATRONO=''");
  // While the patron was set, this same date gave the patron's name, so the patron goes before a
  // feast from the table.
  EXPECT_EQ(TPL::FestivitaDelGiorno(id, EncodeDate(2026, 10, 4)), "San Francesco d'Assisi");
  EXPECT_EQ(TPL::FestivitaDelGiorno(id, EncodeDate(2025, 10, 4)), "");

  // Easter Monday comes before a patron on the same day; in another year the patron holds it.
  Programma.Execute("UPDATE DATORI SET GIORNO_PATRONO=21, MESE_PATRONO=4, PATRONO='Sant''Anselmo'");
  // Easter Monday falls on 21 April in 2025 and on 6 April in 2026, so the same patron day meets
  // it in one year and stands alone in the other.
  EXPECT_EQ(TPL::FestivitaDelGiorno(id, EncodeDate(2025, 4, 21)), "Lunedi dell'Angelo");
  EXPECT_EQ(TPL::FestivitaDelGiorno(id, EncodeDate(2026, 4, 21)), "Santo Patrono - Sant'Anselmo");
  EXPECT_EQ(TPL::FestivitaDelGiorno(id, EncodeDate(2026, 4, 6)), "Lunedi dell'Angelo");
}

// In 2026, 4 October is a Sunday, so the first check also shows that a holiday takes the place of
// the Sunday rest. In 2025 the seeded feast does not count yet, and the name can come only from
// the patron.
TEST_F(FrmPresenzeTest, ThePatronDayIsGeneratedAsAHoliday) {
  Programma.Execute(
      "UPDATE DATORI SET GIORNO_PATRONO=4, MESE_PATRONO=10, PATRONO='San Francesco'");
  const auto form = Apri();
  Genera(*form, 10);
  EXPECT_EQ(Riga(*form, 4)[TPL::ColCausale], "FES");
  EXPECT_EQ(Riga(*form, 4)[TPL::ColFestivita], "Santo Patrono - San Francesco");
  Genera(*form, 10, 2025);
  EXPECT_EQ(Riga(*form, 4)[TPL::ColFestivita], "Santo Patrono - San Francesco");
}

// The second relationship gets no schedule rows at all, and March 2026 has no holiday on which
// hours could appear, so all 31 of its days must rest.
TEST_F(FrmPresenzeTest, WithoutAScheduleEveryDayRestsAndASundayWithHoursIsWorked) {
  const std::string idVerdi = Rapporto("Verdi", "Ugo", "'01/01/2025'", "NULL");
  // Day 7 is Sunday. The hours go to the first worker only, so the second relationship's Sundays
  // still rest.
  Orario(IdRossi, 7, 5);
  const auto form = Apri();
  form->cbRapporto->setCurrentIndex(1);
  Genera(*form, 3);
  for (int row = 1; row <= 31; ++row) {
    EXPECT_EQ(Riga(*form, row)[TPL::ColCausale], "RIP") << row;
    EXPECT_EQ(Ore(*form, row), OreIn(-1, "")) << row;
  }
  form->cbRapporto->setCurrentIndex(0);
  Genera(*form, 3);
  // Sunday 1 March: worked as an ordinary day, still marked as Sunday.
  EXPECT_EQ(Riga(*form, 1)[TPL::ColCausale], "LAV");
  EXPECT_EQ(Ore(*form, 1), OreIn(TPL::ColOrd, "5,00"));
  EXPECT_EQ(Riga(*form, 1)[TPL::ColDomenica], "SI");
}

// Each reason is typed over the one before on the same day, so the check of all the hour columns
// also proves that the previous reason's column went back to zero. "fes" and " fer " show that
// case and surrounding spaces are ignored; an unknown code such as "XYZ" is accepted and brings no
// hours.
TEST_F(FrmPresenzeTest, ATypedReasonPutsTheScheduledHoursInItsColumn) {
  const auto form = Apri();
  Genera(*form, 4);
  struct TCaso {
    std::string Codice;
    int Col;  // -1: no hours anywhere
  };
  for (const TCaso& caso : {TCaso{"LAV", TPL::ColOrd}, TCaso{"fes", TPL::ColFestDom},
                            TCaso{"LFES", TPL::ColFestDom}, TCaso{" fer ", TPL::ColFerie},
                            TCaso{"PER", TPL::ColPerm}, TCaso{"MAL", TPL::ColMal},
                            TCaso{"INF", TPL::ColInf}, TCaso{"MAT", TPL::ColMat},
                            TCaso{"CNG", TPL::ColCong}, TCaso{"ANR", TPL::ColAssNR},
                            TCaso{"RIP", -1}, TCaso{"RPC", -1}, TCaso{"XYZ", -1}}) {
    testing::TypeInCell(*form->Grid, TPL::ColCausale, 1, caso.Codice);  // Wednesday, 8 hours
    EXPECT_EQ(Ore(*form, 1), OreIn(caso.Col, "8,00")) << caso.Codice;
  }
  EXPECT_EQ(Riga(*form, 1)[TPL::ColDomenica], "NO");
  EXPECT_EQ(Riga(*form, 1)[TPL::ColFestivita], "");

  // The three reasons before this one left the day without hours, so the 8,00 must come from the
  // schedule again and not from the row. The reason also turns a Wednesday's Sunday mark to "SI",
  // which the ones before it had left at "NO".
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 1, "LDOM");
  EXPECT_EQ(Ore(*form, 1), OreIn(TPL::ColFestDom, "8,00"));
  EXPECT_EQ(Riga(*form, 1)[TPL::ColDomenica], "SI");

  // "LFES" names an unnamed holiday. Holiday work: Wednesday 1 and Easter Monday 8 hours each,
  // and 25 April's 3,33 as generated.
  testing::TypeInCell(*form->Grid, TPL::ColFestivita, 6, "");
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 6, "lfes");
  EXPECT_EQ(Riga(*form, 6)[TPL::ColFestivita], "Lunedi dell'Angelo");
  // Wednesday 1 moves its 8 hours out of "Ord", so 80 becomes 72. Easter Monday's generated 3,33
  // is replaced by its 8 scheduled hours, and 8 + 8 + 3,33 makes 19,33. With one digit more than
  // 8,00, the text to compare is 51 characters long.
  EXPECT_EQ(form->lblTotali->text().toStdString().substr(0, 51),
            "Ord 72,00  S25 0,00  S40 0,00  S50 0,00  Fest 19,33");
}

TEST_F(FrmPresenzeTest, TheReasonListFloatsOverTheReasonCell) {
  const auto form = Apri();
  Genera(*form, 4);
  // Overtime typed before the reason changes, so that the check after the key press can show that
  // it survives.
  testing::TypeInCell(*form->Grid, TPL::ColStr25, 1, "2");
  form->Grid->setCurrentCell(1, TPL::ColCausale);
  ASSERT_TRUE(form->cbCausale->isVisible());
  EXPECT_EQ(form->ComboRow(), 1);
  EXPECT_EQ(form->cbCausale->currentText().toStdString(), "LAV - Lavoro ordinario");
  // The list lies on the reason cell: it starts inside it, on its row, and reads past it.
  const auto cellaNellaForm = [&](int riga) {
    // The cell's rectangle is relative to the grid and the list's geometry to the form, so the
    // cell is moved by the grid's position before the two are compared.
    return form->Grid->CellRect(TPL::ColCausale, riga).translated(form->Grid->pos());
  };
  const QRect cella = cellaNellaForm(1);
  const QRect lista = form->cbCausale->geometry();
  EXPECT_TRUE(cella.contains(lista.topLeft())) << "list at " << lista.x() << "," << lista.y();
  // The point lies 2 pixels inside the cell's left edge, at the height of the list's bottom; if
  // the cell contains it, the list is no taller than the row, whatever its width.
  EXPECT_TRUE(cella.contains(QPoint(cella.left() + 2, lista.bottom())));
  EXPECT_GE(lista.width(), cella.width() - 2);

  form->cbCausale->setFocus();
  // The key selects the first entry that starts with M, which is "MAL" because the list is sorted
  // by code and "MAT" comes after it. The choice moves the 8 scheduled hours from "Ord." to "Mal."
  // and leaves the typed overtime alone.
  QTest::keyClicks(form->cbCausale, "M");
  EXPECT_EQ(Riga(*form, 1)[TPL::ColCausale], "MAL");
  std::vector<std::string> attese = OreIn(TPL::ColMal, "8,00");
  attese[TPL::ColStr25 - TPL::ColOrd] = "2,00";  // as every hour cell shows it
  EXPECT_EQ(Ore(*form, 1), attese);

  // A code the list lacks selects nothing; another cell hides the list.
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 2, "XYZ");
  EXPECT_EQ(form->cbCausale->currentIndex(), -1);
  form->Grid->setCurrentCell(2, TPL::ColNote);
  EXPECT_FALSE(form->cbCausale->isVisible());
  EXPECT_EQ(form->ComboRow(), 0);

  // A wider cell widens the list to cover it; near the grid's right edge the list stays inside
  // the grid, however wide it would be.
  const auto mostra = [&](int larghezzaData, int larghezzaCausale) {
    // Changes the widths first, then leaves the reason cell and comes back, so that selecting it
    // places the list by the new widths. Answers the cell's rectangle in the form's coordinates.
    form->Grid->SetColWidths(TPL::ColData, larghezzaData);
    form->Grid->SetColWidths(TPL::ColCausale, larghezzaCausale);
    form->Grid->setCurrentCell(3, TPL::ColNote);
    form->Grid->setCurrentCell(3, TPL::ColCausale);
    EXPECT_TRUE(cellaNellaForm(3).contains(form->cbCausale->geometry().topLeft()));
    return cellaNellaForm(3);
  };
  const QRect larga = mostra(78, 400);
  EXPECT_GE(form->cbCausale->width(), larga.width() - 2);
  EXPECT_LE(form->cbCausale->geometry().right(), larga.right());
  // Keeps the width the list had over the 400-pixel cell. In the next step a date column of 1000
  // pixels pushes the reason cell towards the grid's right edge, and the list must come out
  // narrower than this to stay inside.
  const int piccola = form->cbCausale->width();
  mostra(1000, 105);
  EXPECT_LT(form->cbCausale->width(), piccola);
  EXPECT_LT(form->cbCausale->geometry().right(), form->Grid->geometry().right());
}

// The grid has one column for holiday and Sunday work, but the table has two. The reason decides
// which one receives the hours, so a code typed in lower case must be recognised both for the
// hours and for the Sunday mark.
TEST_F(FrmPresenzeTest, ALowerCaseSundayWorkReasonIsSavedAsSundayHours) {
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 4);
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 1, "ldom");
  // Typed after the reason, because the reason puts the 8 scheduled hours in this column; in the
  // other order the 5 would be overwritten.
  testing::TypeInCell(*form->Grid, TPL::ColFestDom, 1, "5");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Presenze mensili salvate."});
  // One row for each day of April, the days of rest included.
  EXPECT_EQ(Programma.Count("PRESENZE"), 30);
  // The code is stored in capitals though it was typed in lower case. Its 5 hours go to the Sunday
  // column and leave the holiday one at 0, while the generated Easter Monday keeps its 3,33 in the
  // holiday column.
  EXPECT_EQ(Salvato("CAUSALE", IdRossi, "01/04/2026"), "LDOM");
  EXPECT_EQ(Salvato("ORE_LAVORATE_DOMENICA", IdRossi, "01/04/2026"), "5");
  EXPECT_EQ(Salvato("ORE_LAVORATE_FESTIVO", IdRossi, "01/04/2026"), "0");
  EXPECT_EQ(Salvato("DOMENICA", IdRossi, "01/04/2026"), "True");
  EXPECT_EQ(Salvato("FESTIVO", IdRossi, "01/04/2026"), "False");
  EXPECT_EQ(Salvato("FESTIVO", IdRossi, "06/04/2026"), "True");
  EXPECT_EQ(Salvato("ORE_LAVORATE_FESTIVO", IdRossi, "06/04/2026"), "3,33");
  EXPECT_EQ(Salvato("DESCRIZIONE_FESTIVITA", IdRossi, "06/04/2026"), "Lunedi dell'Angelo");
  EXPECT_EQ(Salvato("ORE_NOTTURNE", IdRossi, "06/04/2026"), "NULL");
  // Loaded again after the save: Sunday hours back in their column.
  EXPECT_EQ(Riga(*form, 1)[TPL::ColCausale], "LDOM");
  EXPECT_EQ(Ore(*form, 1), OreIn(TPL::ColFestDom, "5,00"));
}

TEST_F(FrmPresenzeTest, AMonthSavedThenLoadedGivesTheSameGrid) {
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 4);
  testing::TypeInCell(*form->Grid, TPL::ColStr40, 8, "1,50");
  testing::TypeInCell(*form->Grid, TPL::ColNote, 8, "visita medica");
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 10, "FER");
  // Taken before the save, while the grid still shows the typed values, so the later comparison
  // covers every cell of the month and not just the edited ones.
  const Righe salvate = Giorni(*form);
  form->btnSalva->click();
  // Going to March and back empties the grid without asking, since the days have just been saved.
  // What "Carica" shows afterwards can therefore come only from the table.
  form->cbMese->setCurrentIndex(2);
  form->cbMese->setCurrentIndex(3);
  EXPECT_EQ(Riga(*form, 8)[TPL::ColNote], "");
  form->btnCarica->click();
  EXPECT_EQ(Giorni(*form), salvate);
  EXPECT_EQ(form->Logica().MeseInGriglia(), (TMesePresenze{std::stoi(IdRossi), 2026, 4}));
}

// Follows the three answers to unsaved days: No keeps them instead of generating again, Cancel
// keeps the form open, and Yes saves and closes.
TEST_F(FrmPresenzeTest, GeneratingOverEditedDaysAndClosingWithThemAskFirst) {
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 4);
  Genera(*form, 4);  // nothing edited: no question
  testing::TypeInCell(*form->Grid, TPL::ColNote, 8, "visita medica");
  dialoghi.Answer(mrNo);
  form->btnGenera->click();
  EXPECT_EQ(Riga(*form, 8)[TPL::ColNote], "visita medica");
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Text,
            "Le modifiche alle presenze non sono salvate: sostituirle con il mese generato?");
  // The default button is No, so a hasty Enter does not throw the typed days away.
  EXPECT_EQ(dialoghi.Records()[0].Default, mbNo);

  dialoghi.Answer(mrCancel);
  form->btnChiudi->click();
  EXPECT_TRUE(form->isVisible());
  dialoghi.Answer(mrYes);
  // Escape closes the form by the same path as the button: the question is asked again, and Yes
  // stores the note before the form goes.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Salvato("NOTE", IdRossi, "08/04/2026"), "visita medica");
  EXPECT_EQ(dialoghi.Texts()[1], "Salvare le modifiche?");
  EXPECT_EQ(dialoghi.Texts()[2], "Salvare le modifiche?");
}

// Each refused text has its own message, and for a time written with a colon the message gives the
// decimal to type: 8:30 is 8,5 hours, and 7:20 is 7 + 20/60 = 7,33.
TEST_F(FrmPresenzeTest, TypedHoursAreReadOnceAndARefusedOneLeavesTheCellAsItWas) {
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 4);
  for (const auto& [testo, messaggio] : std::vector<std::pair<std::string, std::string>>{
           {"abc", "Ore Ord. del 01/04/2026: valore non valido."},
           {"25", "Ore Ord. del 01/04/2026: valore non valido (massimo 24)."},
           {"-2", "Ore Ord. del 01/04/2026: valore non valido (non può essere negativo)."},
           {"8:30", "Ore Ord. del 01/04/2026: valore non valido (scrivere 8,5 e non 8:30)."},
           {"7:20", "Ore Ord. del 01/04/2026: valore non valido (scrivere 7,33 e non 7:20)."}}) {
    // The count before typing lets the end of the round check that exactly one message came, even
    // after the click on another cell, which is when a leftover editor would submit its text
    // again.
    const size_t prima = dialoghi.Texts().size();
    testing::TypeInCell(*form->Grid, TPL::ColOrd, 1, testo);
    EXPECT_EQ(dialoghi.Texts().back(), messaggio);
    EXPECT_EQ(Riga(*form, 1)[TPL::ColOrd], "8,00") << testo;
    EXPECT_EQ(form->focusWidget(), form->Grid);
    // The editor has gone with the refused text: moving on shows no second message.
    EXPECT_EQ(form->Grid->indexWidget(form->Grid->model()->index(1, TPL::ColOrd)), nullptr);
    const QModelIndex altra = form->Grid->model()->index(2, TPL::ColStr25);
    QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {},
                      form->Grid->visualRect(altra).center());
    // Lets events still waiting after the click run, so that a late second message would be
    // counted.
    QApplication::processEvents();
    EXPECT_EQ(dialoghi.Texts().size(), prima + 1) << testo;
  }
  // What an Italian user writes is read and shown as every hour cell shows it; the save stores
  // the values read.
  testing::TypeInCell(*form->Grid, TPL::ColOrd, 1, "7.5");
  testing::TypeInCell(*form->Grid, TPL::ColStr25, 1, " 1,25 ");
  testing::TypeInCell(*form->Grid, TPL::ColStr40, 1, "2");
  testing::TypeInCell(*form->Grid, TPL::ColDomenica, 2, "si");
  EXPECT_EQ(Ore(*form, 1), (std::vector<std::string>{"7,50", "1,25", "2,00", "0,00", "0,00",
                                                     "0,00", "0,00", "0,00", "0,00", "0,00",
                                                     "0,00", "0,00"}));
  // Searched anywhere in the line because the figures before it vary in length. No other day has
  // this overtime, so the month's total is that of the single cell.
  EXPECT_NE(form->lblTotali->text().toStdString().find("  S25 1,25  "), std::string::npos);
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(), "Presenze mensili salvate.");
  EXPECT_EQ(Salvato("ORE_ORDINARIE", IdRossi, "01/04/2026"), "7,5");
  EXPECT_EQ(Salvato("ORE_STRAORD_25", IdRossi, "01/04/2026"), "1,25");
  EXPECT_EQ(Salvato("DOMENICA", IdRossi, "02/04/2026"), "True");
}

// Every kind of hours on one day's row counts towards its 24.
TEST_F(FrmPresenzeTest, ADayOfMoreThan24HoursIsRefusedNamingItAndNothingIsSaved) {
  // April 8 is typed up to 20 + 10 = 30 hours, although each figure on its own is under the limit
  // of 24 for a cell; only the save adds the row up.
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 4);
  testing::TypeInCell(*form->Grid, TPL::ColOrd, 8, "20");
  testing::TypeInCell(*form->Grid, TPL::ColStr25, 8, "10");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Il giorno 08/04/2026 ha 30 ore in tutto: "
                                                       "un giorno non può superare 24 ore."});
  EXPECT_EQ(Programma.Count("PRESENZE"), 0);
  // The refused days still count as unsaved, so closing or changing the choice would ask about
  // them.
  EXPECT_TRUE(form->Logica().Modificato());

  // Overtime, leave and unpaid absence together: 20 + 2,5 + 1,25 + 0,5 = 24,25.
  testing::TypeInCell(*form->Grid, TPL::ColStr25, 8, "2,5");
  testing::TypeInCell(*form->Grid, TPL::ColPerm, 8, "1,25");
  testing::TypeInCell(*form->Grid, TPL::ColAssNR, 8, "0,5");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(), "Il giorno 08/04/2026 ha 24,25 ore in tutto: un giorno non "
                                     "può superare 24 ore.");
  EXPECT_EQ(Programma.Count("PRESENZE"), 0);

  // The smallest excess is named as it is, not rounded to the limit.
  testing::TypeInCell(*form->Grid, TPL::ColAssNR, 8, "0,2501");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(), "Il giorno 08/04/2026 ha 24,0001 ore in tutto: un giorno non "
                                     "può superare 24 ore.");
  EXPECT_EQ(Programma.Count("PRESENZE"), 0);

  // The limit itself is allowed: 20 + 2,5 + 1,25 + 0,25 is 24, and the month is saved.
  testing::TypeInCell(*form->Grid, TPL::ColAssNR, 8, "0,25");  // 24 exactly
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(), "Presenze mensili salvate.");
  EXPECT_EQ(Salvato("ORE_ORDINARIE", IdRossi, "08/04/2026"), "20");
}

TEST_F(FrmPresenzeTest, ChangingTheChoiceEmptiesTheGridAndTheSaveThenDoesNothing) {
  const std::string idVerdi = Rapporto("Verdi", "Ugo", "'01/01/2025'", "NULL");
  // One row in March, the month loaded below, and one in April, the month the first case changes
  // to. If an empty grid were saved under either month, the count or one of the stored 7 hours
  // would change.
  for (const char* data : {"10/03/2026", "10/04/2026"})
    Programma.Execute("INSERT INTO PRESENZE (IDRAPPORTO,DATA_PRESENZA,CAUSALE,ORE_ORDINARIE) "
                      "VALUES (" + IdRossi + ",'" + data + "','LAV',7)");
  struct TCaso {
    const char* Cosa;
    std::function<void(TFrmPresenze&)> Cambia;
  };
  // Each case opens a form of its own on March. Nothing is edited after loading, so the change of
  // choice raises no question and the list of dialogs must stay empty to the end.
  for (const TCaso& caso : {
           TCaso{"month", [](TFrmPresenze& f) { f.cbMese->setCurrentIndex(3); }},
           TCaso{"year", [](TFrmPresenze& f) { f.edAnno->setText("2025"); }},
           TCaso{"relationship", [](TFrmPresenze& f) { f.cbRapporto->setCurrentIndex(1); }},
       }) {
    testing::TScriptedDialogs dialoghi;
    const auto form = Apri();
    form->btnCarica->click();
    ASSERT_EQ(Riga(*form, 10)[TPL::ColOrd], "7,00") << caso.Cosa;
    caso.Cambia(*form);
    EXPECT_EQ(Giorni(*form), Righe(31, std::vector<std::string>(TPL::NumColonne))) << caso.Cosa;
    EXPECT_FALSE(form->Logica().MeseInGriglia()) << caso.Cosa;
    form->btnSalva->click();
    EXPECT_TRUE(dialoghi.Records().empty()) << caso.Cosa;
    EXPECT_EQ(Programma.Count("PRESENZE"), 2) << caso.Cosa;
    EXPECT_EQ(Salvato("ORE_ORDINARIE", IdRossi, "10/04/2026"), "7") << caso.Cosa;
    EXPECT_EQ(Salvato("ORE_ORDINARIE", IdRossi, "10/03/2026"), "7") << caso.Cosa;
  }
}

// Runs the three answers in turn on the same form: Cancel for each way of leaving the month, then
// Yes, then No.
TEST_F(FrmPresenzeTest, ChangingTheChoiceOverDaysNotSavedAsksFirst) {
  const std::string idVerdi = Rapporto("Verdi", "Ugo", "'01/01/2025'", "NULL");
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 4);
  testing::TypeInCell(*form->Grid, TPL::ColNote, 8, "visita medica");
  // Annulla: the choice goes back and the typed day stays.
  struct TCambio {
    const char* Cosa;
    std::function<void(TFrmPresenze&)> Cambia;
  };
  // The cases share one form with one unsaved note, so each depends on the one before having put
  // the choice back. Loading leaves the choice alone but would replace the days, so it asks as
  // well.
  for (const TCambio& cambio : {
           TCambio{"month", [](TFrmPresenze& f) { f.cbMese->setCurrentIndex(4); }},
           TCambio{"year", [](TFrmPresenze& f) { f.edAnno->setText("2025"); }},
           TCambio{"relationship", [](TFrmPresenze& f) { f.cbRapporto->setCurrentIndex(1); }},
           TCambio{"load", [](TFrmPresenze& f) { f.btnCarica->click(); }},
       }) {
    dialoghi.Answer(mrCancel);
    cambio.Cambia(*form);
    EXPECT_EQ(dialoghi.Texts().back(), "Salvare le modifiche?") << cambio.Cosa;
    EXPECT_EQ(form->cbRapporto->currentIndex(), 0) << cambio.Cosa;
    EXPECT_EQ(form->cbMese->currentIndex(), 3) << cambio.Cosa;
    EXPECT_EQ(form->edAnno->text(), "2026") << cambio.Cosa;
    EXPECT_EQ(Riga(*form, 8)[TPL::ColNote], "visita medica") << cambio.Cosa;
  }
  // Sì: the days are saved under the month they belong to, then the grid follows the choice.
  dialoghi.Answer(mrYes);
  // By the time the question is answered the picker already shows the second relationship; the
  // note must still be stored under the first, to which the days belong.
  form->cbRapporto->setCurrentIndex(1);
  EXPECT_EQ(Salvato("NOTE", IdRossi, "08/04/2026"), "visita medica");
  EXPECT_FALSE(form->Logica().MeseInGriglia());
  // No: the typed days go, nothing saved.
  Genera(*form, 4);
  testing::TypeInCell(*form->Grid, TPL::ColNote, 9, "ferie");
  dialoghi.Answer(mrNo);
  form->cbMese->setCurrentIndex(4);
  EXPECT_EQ(form->cbMese->currentIndex(), 4);
  EXPECT_FALSE(form->Logica().MeseInGriglia());
  // The grid was generated for the second relationship, so an unwanted save would have left rows
  // under its ID.
  EXPECT_EQ(Programma.Value("SELECT COUNT(*) FROM PRESENZE WHERE IDRAPPORTO=" + idVerdi), "0");
}

TEST_F(FrmPresenzeTest, DaysOutsideTheRelationshipRestAndLaterMonthsAreRefused) {
  // Removes the fixture's relationship, so that the one created below is the only one offered and
  // the form opens on it.
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  Programma.Execute("UPDATE DATORI SET GIORNO_PATRONO=5, MESE_PATRONO=3, PATRONO='San Test'");
  const std::string id = Rapporto("Verdi", "Ugo", "'10/03/2026'", "'20/03/2026'");
  for (const auto& [giorno, ore] : {std::pair{1, 8}, {3, 8}, {5, 4}, {7, 3}}) Orario(id, giorno, ore);
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  Genera(*form, 3);
  for (int row = 1; row <= 31; ++row) {
    // The relationship runs from the 10th to the 20th, both included; those days follow the
    // schedule and are checked one by one below.
    if (row >= 10 && row <= 20) continue;
    EXPECT_EQ(Riga(*form, row)[TPL::ColCausale], "RIP") << row;
    EXPECT_EQ(Ore(*form, row), OreIn(-1, "")) << row;
  }
  // Outside the relationship the patron day and the Sundays keep their marks.
  EXPECT_EQ(Riga(*form, 5)[TPL::ColFestivita], "Santo Patrono - San Test");
  EXPECT_EQ(Riga(*form, 1)[TPL::ColDomenica], "SI");
  EXPECT_EQ(Riga(*form, 29)[TPL::ColDomenica], "SI");
  EXPECT_EQ(Riga(*form, 10)[TPL::ColCausale], "RIP");  // Tuesday
  EXPECT_EQ(Ore(*form, 11), OreIn(TPL::ColOrd, "8,00"));
  EXPECT_EQ(Ore(*form, 13), OreIn(TPL::ColOrd, "4,00"));
  EXPECT_EQ(Ore(*form, 15), OreIn(TPL::ColOrd, "3,00"));  // Sunday
  EXPECT_EQ(Ore(*form, 16), OreIn(TPL::ColOrd, "8,00"));
  // The covered days with hours are the 11th, 13th, 15th, 16th, 18th and 20th: 8 + 4 + 3 + 8 + 8 +
  // 4 = 35.
  EXPECT_EQ(form->lblTotali->text().toStdString().substr(0, 10), "Ord 35,00 ");
  form->btnSalva->click();
  // The whole month is stored, including the days outside the relationship, which are saved at
  // rest.
  EXPECT_EQ(Programma.Count("PRESENZE"), 31);

  Genera(*form, 4);
  EXPECT_EQ(dialoghi.Texts(),
            (std::vector<std::string>{
                "Presenze mensili salvate.",
                "Rapporto cessato: non e' possibile generare presenze successive alla cessazione."}));
  EXPECT_FALSE(form->Logica().MeseInGriglia());
  EXPECT_EQ(Riga(*form, 1), std::vector<std::string>(TPL::NumColonne));

  // Rows of a later month that came from elsewhere load, but are not saved again.
  Programma.Execute("INSERT INTO PRESENZE (IDRAPPORTO,DATA_PRESENZA,CAUSALE) VALUES (" + id +
                    ",'02/04/2026','LAV')");
  // Loading is allowed for a month after the termination and only the save refuses it, so the
  // count stays at March's 31 rows and the one inserted above.
  form->btnCarica->click();
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(),
            "Rapporto cessato: non e' possibile salvare presenze successive alla cessazione.");
  EXPECT_EQ(Programma.Count("PRESENZE"), 32);
}

// Hours typed on a day the relationship does not cover (hired on the 5th, terminated on the 20th)
// are refused at the save, naming the day; nothing is saved until they go.
TEST_F(FrmPresenzeTest, HoursOutsideTheRelationshipAreRefusedNamingTheDay) {
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  const std::string id = Rapporto("Kowalski", "Lukasz", "'05/01/2026'", "'20/01/2026'");
  for (const auto& [giorno, ore] : {std::pair{1, 8}, {3, 8}, {5, 4}}) Orario(id, giorno, ore);
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  // January 2026 begins on a Thursday, so the 21st and the 26th are a Wednesday and a Monday,
  // which the schedule would fill if the relationship still ran.
  Genera(*form, 1);
  // Generated, no day after the 20th works: Wednesday 21st and Monday 26th rest.
  EXPECT_EQ(Riga(*form, 21)[TPL::ColCausale], "RIP");
  EXPECT_EQ(Ore(*form, 26), OreIn(-1, ""));

  const struct {
    int col, row;
    const char* testo;
    const char* rifiuto;
  } casi[] = {
      {TPL::ColOrd, 27, "8",
       "Ore del 27/01/2026 dopo la cessazione del rapporto (20/01/2026): presenze non salvate."},
      {TPL::ColMal, 31, "2",
       "Ore del 31/01/2026 dopo la cessazione del rapporto (20/01/2026): presenze non salvate."},
      {TPL::ColOrd, 2, "4",
       "Ore del 02/01/2026 prima dell'assunzione (05/01/2026): presenze non salvate."},
  };
  // The cases cover both ends of the relationship and two kinds of hours, sickness included. Each
  // one sets its cell back to 0, so that the next message can only be about its own day.
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.rifiuto);
    testing::TypeInCell(*form->Grid, caso.col, caso.row, caso.testo);
    form->btnSalva->click();
    EXPECT_EQ(dialoghi.Texts().back(), caso.rifiuto);
    EXPECT_EQ(Programma.Count("PRESENZE"), 0);
    testing::TypeInCell(*form->Grid, caso.col, caso.row, "0");
  }
  // A reason that brings the scheduled hours does the same; the days back at rest, it saves.
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 26, "LAV");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(),
            "Ore del 26/01/2026 dopo la cessazione del rapporto (20/01/2026): presenze non salvate.");
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 26, "RIP");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts().back(), "Presenze mensili salvate.");
  EXPECT_EQ(Programma.Count("PRESENZE"), 31);
}

// After a termination the relationship is still offered, and its months up to the termination can
// be generated, corrected and saved.
TEST_F(FrmPresenzeTest, ATerminatedRelationshipKeepsItsMonthsUpToTheTermination) {
  // Unlike the earlier test of a terminated relationship, this one is also marked as no longer
  // active, and it must still be in the picker.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET ATTIVO=False, DATA_CESSAZIONE='15/04/2026' WHERE ID=" +
                    IdRossi);
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  ASSERT_EQ(form->cbRapporto->count(), 1);
  EXPECT_EQ(form->cbRapporto->itemText(0).toStdString(), "Rossi Maria - Bianchi Anna - dal 01/01/2025");
  Genera(*form, 4);
  // The day of the termination still counts as worked; the rest starts on the day after.
  EXPECT_EQ(Ore(*form, 15), OreIn(TPL::ColOrd, "8,00"));  // Wednesday 15th, the last day
  EXPECT_EQ(Riga(*form, 17)[TPL::ColCausale], "RIP");     // a Friday after it
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 1, "MAL");
  form->btnSalva->click();
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Presenze mensili salvate."});
  EXPECT_EQ(Salvato("CAUSALE", IdRossi, "01/04/2026"), "MAL");
  Genera(*form, 5);
  EXPECT_EQ(dialoghi.Texts().back(),
            "Rapporto cessato: non e' possibile generare presenze successive alla cessazione.");
}

TEST_F(FrmPresenzeTest, ASaveThatFailsKeepsTheMonthsOldRows) {
  {
    // The first form is closed at the end of this block, leaving April's 30 rows in the table for
    // the second form to load.
    testing::TScriptedDialogs dialoghi;
    const auto form = Apri();
    Genera(*form, 4);
    form->btnSalva->click();
    ASSERT_EQ(Programma.Count("PRESENZE"), 30);
  }
  testing::TScriptedDialogs dialoghi;
  const auto form = Apri();
  form->cbMese->setCurrentIndex(3);
  // The month is loaded while the NOTE column still exists; only the save is meant to run into its
  // absence.
  form->btnCarica->click();
  Programma.Execute("ALTER TABLE PRESENZE DROP NOTE");
  testing::TypeInCell(*form->Grid, TPL::ColCausale, 1, "MAL");
  form->btnSalva->click();
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Caption, "Errore");
  // The old rows are all there and the first still has its old reason, though the grid already
  // showed "MAL": a save that fails partway neither removes nor changes what was stored.
  EXPECT_EQ(Programma.Count("PRESENZE"), 30);
  EXPECT_EQ(Salvato("CAUSALE", IdRossi, "01/04/2026"), "LAV");
}

}  // namespace
}  // namespace orv
