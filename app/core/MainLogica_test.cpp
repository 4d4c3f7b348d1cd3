/*
 * Runs the dashboard logic against a real program fixture: rows are inserted with SQL, the clock
 * is fixed, and the counts come back through Conta. The small builders below write the INSERT
 * statements. The tests cover the edges of each date window, the independence from the time of
 * day, the payslip count against a second query, the archive folder and the installed deadline
 * pass. The expected numbers follow from the fixture's clock, so moving the clock means
 * recalculating the dates.
 */
#include "app/core/MainLogica.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/DM.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/ui/ProgramFixture.h"

namespace orv {
namespace {

// The clock of every test: 15 March 2026 at 10:15.
TDateTime Adesso() { return EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0); }

// The date is written day first. The state goes in unquoted, so that True, False and NULL reach
// the engine as SQL literals and not as text.
std::string Scadenza(const char* data, const char* eseguito) {
  return std::string("INSERT INTO SCADENZE (DATA_SCADENZA, ESEGUITO) VALUES (CAST('") + data +
         "' AS DATE), " + eseguito + ")";
}
// The year and quarter are fixed, so several calls give rows of the same quarter: the expected
// count of 2 is a count of rows, not of distinct quarters.
std::string Trimestre(const char* pagato) {
  return std::string("INSERT INTO CONTRIBUTI_TRIMESTRALI (ANNO, TRIMESTRE, PAGATO) VALUES (2026, 1, ") +
         pagato + ")";
}
// A null `termine` writes NULL, a relationship without an end date, which must stay out of the
// expiring ones.
std::string Rapporto(int id, const char* attivo, const char* assunzione, const char* termine) {
  return "INSERT INTO RAPPORTI_LAVORO (ID, ATTIVO, DATA_ASSUNZIONE, DATA_TERMINE) VALUES (" +
         std::to_string(id) + ", " + attivo + ", CAST('" + assunzione + "' AS DATE), " +
         (termine ? std::string("CAST('") + termine + "' AS DATE)" : std::string("NULL")) + ")";
}
// The state does not matter to the count: in the cases below a "BOZZA" takes its relationship off
// the list just as a "DEFINITIVO" does.
std::string Cedolino(int idRapporto, int anno, int mese, const char* stato) {
  return "INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE, STATO) VALUES (" +
         std::to_string(idRapporto) + ", " + std::to_string(anno) + ", " + std::to_string(mese) +
         ", '" + stato + "')";
}

// Each case fills the emptied tables and reads the four counters: caption and alert.
TEST(MainLogica, TheDashboardCountsWhatNeedsAttentionToday) {
  // The dates sit on both sides of each limit. From 15 March, 15 days reach 30 March, so 31 March
  // is out; 30 days reach 14 April, so 15 April is out, and a term that ended on 14 March is out
  // too. In the fixed-term case the active relationships are given a March payslip, which keeps
  // the payslip counter at 0 and leaves only the terms to count.
  const struct {
    const char* Nome;
    std::vector<std::string> Righe;
    const char* INPS;
    const char* Scadenze;
    const char* Cedolini;
    const char* Rapporti;
  } casi[] = {
      {"empty database", {},
       "INPS da pagare: 0", "Scadenze (15 gg): 0", "Cedolini da elaborare: 0",
       "Rapporti in scadenza: 0"},
      {"one overdue deadline and one due in ten days",
       {Scadenza("14/03/2026", "False"), Scadenza("25/03/2026", "NULL")},
       "INPS da pagare: 0", "Scadenze: 2  (scadute: 1)", "Cedolini da elaborare: 0",
       "Rapporti in scadenza: 0"},
      {"deadlines due today and in 15 days count; one in 16 days and the done ones do not",
       {Scadenza("15/03/2026", "NULL"), Scadenza("30/03/2026", "False"),
        Scadenza("31/03/2026", "False"), Scadenza("14/03/2026", "True"),
        Scadenza("20/03/2026", "True")},
       "INPS da pagare: 0", "Scadenze (15 gg): 2", "Cedolini da elaborare: 0",
       "Rapporti in scadenza: 0"},
      {"a deadline due in 16 days alone", {Scadenza("31/03/2026", "False")},
       "INPS da pagare: 0", "Scadenze (15 gg): 0", "Cedolini da elaborare: 0",
       "Rapporti in scadenza: 0"},
      {"quarters unpaid (NULL or False) and paid",
       {Trimestre("NULL"), Trimestre("False"), Trimestre("True")},
       "INPS da pagare: 2", "Scadenze (15 gg): 0", "Cedolini da elaborare: 0",
       "Rapporti in scadenza: 0"},
      {"payslips: hired this month counts; next month, inactive or with a March payslip do not",
       {Rapporto(1, "True", "01/03/2026", nullptr), Rapporto(2, "True", "01/04/2026", nullptr),
        Rapporto(3, "True", "01/01/2026", nullptr), Cedolino(3, 2026, 3, "DEFINITIVO"),
        Rapporto(4, "False", "01/01/2026", nullptr), Rapporto(5, "True", "31/03/2026", nullptr),
        Cedolino(5, 2026, 3, "BOZZA"), Cedolino(1, 2025, 3, "BOZZA"),
        Cedolino(1, 2026, 2, "BOZZA")},
       "INPS da pagare: 0", "Scadenze (15 gg): 0", "Cedolini da elaborare: 1",
       "Rapporti in scadenza: 0"},
      {"fixed terms ending today and in 30 days count; in 31 days or inactive do not",
       {Rapporto(1, "True", "01/01/2026", "15/03/2026"),
        Rapporto(2, "True", "01/01/2026", "14/04/2026"),
        Rapporto(3, "True", "01/01/2026", "15/04/2026"),
        Rapporto(4, "False", "01/01/2026", "20/03/2026"),
        Rapporto(5, "True", "01/01/2026", "14/03/2026"),
        Cedolino(1, 2026, 3, "BOZZA"), Cedolino(2, 2026, 3, "BOZZA"), Cedolino(3, 2026, 3, "BOZZA"),
        Cedolino(5, 2026, 3, "BOZZA")},
       "INPS da pagare: 0", "Scadenze (15 gg): 0", "Cedolini da elaborare: 0",
       "Rapporti in scadenza: 2"},
  };
  // One fixture serves all the cases, so the tables must be emptied before each one; otherwise
  // rows of an earlier case would be counted in the next.
  testing::TProgramFixture programma(Adesso());
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    for (const char* tabella : {"SCADENZE", "CONTRIBUTI_TRIMESTRALI", "RAPPORTI_LAVORO", "CEDOLINI"})
      programma.Execute(std::string("DELETE FROM ") + tabella);
    for (const std::string& riga : caso.Righe) programma.Execute(riga);
    const TCruscotto cruscotto = TMainLogica::Cruscotto(TMainLogica().Conta());
    // The pairs hold references into `cruscotto`, which must therefore stay alive through the loop
    // below.
    const std::pair<const TEtichettaCruscotto&, const char*> attese[] = {
        {cruscotto.INPS, caso.INPS},
        {cruscotto.Scadenze, caso.Scadenze},
        {cruscotto.Cedolini, caso.Cedolini},
        {cruscotto.Rapporti, caso.Rapporti}};
    for (const auto& [etichetta, caption] : attese) {
      EXPECT_EQ(etichetta.Caption, caption);
      // Red as soon as something is counted, green otherwise.
      const std::string testo = caption;
      // The expected alert is taken from the expected caption: ": 0" means nothing counted. This
      // works because the overdue part is shown only when it is above zero, so "Scadenze: 2
      // (scadute: 0)" never appears.
      EXPECT_EQ(etichetta.Allerta, testo.find(": 0") == std::string::npos) << caption;
    }
  }
}

// "Today" is the date of the clock: late in the evening is still the same day.
TEST(MainLogica, TodayIsTheClocksDateWithoutItsTime) {
  // One minute before midnight on the last day of a month. If the time were kept, midnight of 31
  // March would lie before "now", and the deadline and the term of that day would look already
  // past.
  testing::TProgramFixture programma(EncodeDate(2026, 3, 31) + EncodeTime(23, 59, 0, 0));
  programma.Execute(Scadenza("31/03/2026", "NULL"));
  // Exactly 15 days after 31 March, and the term of 30 April below is exactly 30 days after: both
  // are the last day still counted.
  programma.Execute(Scadenza("15/04/2026", "NULL"));
  programma.Execute(Rapporto(1, "True", "01/01/2026", "30/04/2026"));
  programma.Execute(Rapporto(2, "True", "01/01/2026", "31/03/2026"));
  const TConteggiCruscotto conteggi = TMainLogica().Conta();
  EXPECT_EQ(conteggi.Scadenze, 2);
  EXPECT_EQ(conteggi.Scadute, 0);
  EXPECT_EQ(conteggi.Rapporti, 2);
  // Both relationships were hired in January and have no payslip, so both are still to do for
  // March.
  EXPECT_EQ(conteggi.Cedolini, 2);
}

// The payslips-to-do count in one grouped statement gives what the look-up per relationship it
// replaces gives with the same parameters, over relationships of every shape: active or not (NULL
// too), hired before, during, after the month or never, with no payslip of the month, one, or
// two, beside payslips of other months and payslips of no relationship.
TEST(MainLogica, ThePayslipCountAgreesWithALookUpPerRelationship) {
  // Three states, four hiring dates and zero to two payslips make 36 relationships, numbered from
  // 1 in the order of the loops. The active ones are 1 to 12.
  testing::TProgramFixture programma(Adesso());
  const char* attivi[] = {"True", "False", "NULL"};
  const char* assunzioni[] = {"CAST('01/01/2026' AS DATE)", "CAST('31/03/2026' AS DATE)",
                              "CAST('01/04/2026' AS DATE)", "NULL"};
  int id = 0;
  for (const char* attivo : attivi)
    for (const char* assunzione : assunzioni)
      for (int cedolini = 0; cedolini < 3; ++cedolini) {
        ++id;
        programma.Execute("INSERT INTO RAPPORTI_LAVORO (ID, ATTIVO, DATA_ASSUNZIONE) VALUES (" +
                          std::to_string(id) + ", " + attivo + ", " + assunzione + ")");
        // Two payslips of the same month must weigh as one: the relationship is done, and it must
        // not disturb the count by appearing twice.
        for (int c = 0; c < cedolini; ++c) programma.Execute(Cedolino(id, 2026, 3, "BOZZA"));
        // A payslip of another month for each relationship, April for odd ids and February for
        // even ones. It must not pass for the March one.
        programma.Execute(Cedolino(id, 2026, 2 + 2 * (id % 2), "BOZZA"));
      }
  // IDRAPPORTO is left NULL here, so this March payslip must neither match a relationship nor hide
  // one from the count.
  programma.Execute("INSERT INTO CEDOLINI (ANNO, MESE) VALUES (2026, 3)");
  // The reference count: it asks for each relationship whether a payslip of the month exists, so
  // duplicates cannot change its result. It is a lambda because it runs again after the deletion
  // below.
  const auto perRapporto = [&] {
    const auto query = CreaQuery(
        "SELECT COUNT(*) AS N FROM RAPPORTI_LAVORO R WHERE R.ATTIVO=True AND "
        "R.DATA_ASSUNZIONE IS NOT NULL AND R.DATA_ASSUNZIONE<=:FINE_MESE AND NOT EXISTS (SELECT ID FROM CEDOLINI C "
        "WHERE C.IDRAPPORTO=R.ID AND C.ANNO=:A AND C.MESE=:M)");
    // These three parameters repeat by hand what Conta derives from the clock of 15 March 2026,
    // and must change with it.
    query->ParamByName("FINE_MESE").SetAsDate(EncodeDate(2026, 3, 31));
    query->ParamByName("A").SetAsInteger(2026);
    query->ParamByName("M").SetAsInteger(3);
    query->Open();
    return query->FieldByName("N")->AsInteger();
  };
  const int prima = perRapporto();
  // Two counts that agree on zero would prove nothing. Here relationships 1 and 4 qualify: active,
  // hired by 31 March and without a March payslip.
  EXPECT_GE(prima, 2);
  EXPECT_EQ(TMainLogica().Conta().Cedolini, prima);

  // Relationship 3 is active, hired in January and has two March payslips. Without them it becomes
  // one more to do, so both counts must rise by exactly one.
  programma.Execute("DELETE FROM CEDOLINI WHERE IDRAPPORTO=3");
  EXPECT_EQ(perRapporto(), prima + 1);
  EXPECT_EQ(TMainLogica().Conta().Cedolini, prima + 1);
}

TEST(MainLogica, ThePayslipArchiveFolderIsMadeAndAFileInItsPlaceIsLeftAlone) {
  {
    // The inner block ends this fixture before the next one is made, so the two programs do not
    // overlap.
    testing::TProgramFixture programma(Adesso());
    TMainLogica().CreaCartellaCedoliniPDF();
    EXPECT_TRUE(std::filesystem::is_directory(programma.Folder() + "CedoliniPDF"));
    TMainLogica().CreaCartellaCedoliniPDF();  // an existing folder is no failure
  }
  testing::TProgramFixture programma(Adesso());
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the folder is asked for.
  std::ofstream(programma.Folder() + "CedoliniPDF") << "not a folder";
  EXPECT_NO_THROW(TMainLogica().CreaCartellaCedoliniPDF());
  // Not throwing is only half of the check: the file must still be there, neither removed nor
  // replaced by a folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(programma.Folder() + "CedoliniPDF"));
}

TEST(MainLogica, TheDeadlinePassRunsWhatIsInstalledAndNothingWithout) {
  TMainLogica logica;
  int passate = 0;
  // The pass holds a reference to the local `passate` but is stored in a static slot that outlives
  // the test, so it has to be replaced before the test ends.
  const TControlloScadenze prima = RegistraControlloScadenze([&passate] { ++passate; });
  logica.ControllaScadenze();
  EXPECT_EQ(passate, 1);
  // Putting the former pass back does that, and the unchanged count afterwards shows that the
  // test's own pass no longer runs.
  RegistraControlloScadenze(prima);
  logica.ControllaScadenze();
  EXPECT_EQ(passate, 1);
}

}  // namespace
}  // namespace orv
