/*
 * Exercises the deadline list from generation to print: yearly passes that fill SCADENZE, the grid
 * with its filters, marking done and reopening, manual entry through dialogues, and the printed
 * sheet. Tests insert relationships, quarters or deadlines, call Logica, then read back the table,
 * the grid, the recorded dialogues or the report's variables. Passes find a generated deadline
 * again by CHIAVE_ORIGINE, so most expectations are looked up by that key. Grid rows, Info and
 * IDScadenza are read after CaricaScadenze has loaded a year, and the print tests load the same
 * choice they then print.
 */
#include "app/outputs/ScadenzarioLogica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/ConvenzioniStampa.h"
#include "platform/report/Report.h"
#include "app/core/DM.h"
#include "testing/FaultFileSystem.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScadenzarioDiProva.h"

namespace orv {
namespace {

using TSL = TScadenzarioLogica;

// GoogleTest builds a new fixture for each TEST_F, so Logica starts without a loaded list every
// time. The base supplies Programma, Dialoghi and the helpers that insert rows; this class adds
// the object under test and two ways of reading its results.
class ScadenzarioLogicaTest : public testing::TScadenzarioDiProva {
protected:
  // The grid's row as its cells, from "Scadenza" to "Eseguito il".
  std::vector<std::string> Riga(int row) const {
    // Row 0 holds the titles, so the first deadline is Riga(1). Cella takes the column first and
    // the row second, the reverse of the usual reading order.
    std::vector<std::string> celle;
    for (int col = 0; col < TSL::NumColonne; ++col)
      celle.push_back(Logica.Griglia().Cella(col, row));
    return celle;
  }
  // Counts table rows, not grid rows: a deadline hidden by the list's filters is still counted.
  // Without a condition the whole table is counted, so a test also notices deadlines it did not
  // expect.
  int64_t Scadenze(const std::string& where = "") { return Programma.Count("SCADENZE", where); }

  // Being a member of the derived class, it is constructed after the base's members and destroyed
  // before them.
  TScadenzarioLogica Logica;
};

// Takes one quarter through open, paid, unpaid and paid without a date, with a pass after each
// change. The count and the key stay the same, so each pass must update the one row and not add
// another.
TEST_F(ScadenzarioLogicaTest, AQuartersDeadlineFollowsItsPaymentAndKeepsItsFirstAmount) {
  const int id = Rapporto();
  const int q2 = Trimestre(id, 2026, 2, "442.00", "2026-07-10");
  // The key ends in the ID of the CONTRIBUTI_TRIMESTRALI row, not in the quarter's number, so
  // equal quarters of different years or relationships get different keys.
  const std::string chiave = "INPS-" + std::to_string(q2);
  Logica.GeneraScadenze(2026);
  ASSERT_EQ(Scadenze(), 1);
  EXPECT_EQ(Colonna(chiave, "IDRAPPORTO"), std::to_string(id));
  EXPECT_EQ(Colonna(chiave, "ORIGINE"), "INPS");
  EXPECT_EQ(Colonna(chiave, "TIPO"), "Contributi INPS");
  EXPECT_EQ(Colonna(chiave, "DATA_SCADENZA"), "10/07/2026");
  EXPECT_EQ(Colonna(chiave, "DESCRIZIONE"), "Versamento contributi INPS - trimestre 2 - 442,00 EUR");
  EXPECT_EQ(Colonna(chiave, "ESEGUITO"), "False");
  EXPECT_EQ(Colonna(chiave, "DATA_ESECUZIONE"), "NULL");

  // Paid, and its total changed since: done on the payment day, the first amount kept.
  Programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET PAGATO=True,DATA_PAGAMENTO='2026-07-06',"
                    "TOTALE=500 WHERE ID=" + std::to_string(q2));
  Logica.GeneraScadenze(2026);
  EXPECT_EQ(Scadenze(), 1);
  EXPECT_EQ(Colonna(chiave, "ESEGUITO"), "True");
  EXPECT_EQ(Colonna(chiave, "DATA_ESECUZIONE"), "06/07/2026");
  EXPECT_EQ(Colonna(chiave, "DESCRIZIONE"), "Versamento contributi INPS - trimestre 2 - 442,00 EUR");

  // Unpaid again: open, without a date.
  Programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET PAGATO=False WHERE ID=" + std::to_string(q2));
  // The update left DATA_PAGAMENTO at 2026-07-06. The date must still be cleared, because PAGATO
  // alone decides whether the deadline is done.
  Logica.GeneraScadenze(2026);
  EXPECT_EQ(Colonna(chiave, "ESEGUITO"), "False");
  EXPECT_EQ(Colonna(chiave, "DATA_ESECUZIONE"), "NULL");

  // Paid without a payment date: done today.
  Programma.Clock().SetNow(EncodeDate(2026, 7, 20) + EncodeTime(9, 0, 0, 0));
  // No WHERE is needed, as the table holds one quarter. The clock was moved to 20 July first, so
  // the expected date can only be the current day and not the earlier payment of 6 July.
  Programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET PAGATO=True,DATA_PAGAMENTO=NULL");
  Logica.GeneraScadenze(2026);
  EXPECT_EQ(Colonna(chiave, "DATA_ESECUZIONE"), "20/07/2026");
}

// The fourth quarter is worked out and paid in January of the next year, when the start-up pass
// generates that year only: its pass keeps the deadline too, and the two passes share it.
TEST_F(ScadenzarioLogicaTest, TheFourthQuarterIsKeptByItsOwnYearAndByTheYearItIsDueIn) {
  const int id = Rapporto();
  // Quarter 4 of 2026 falls due on 2027-01-10, so it matches a pass of 2026 by its own year and a
  // pass of 2027 by its due date. The quarter inserted next belongs to 2027 on both counts.
  const int q4 = Trimestre(id, 2026, 4, "442.00", "2027-01-10");
  Trimestre(id, 2027, 1, "100.00", "2027-04-10");
  const std::string chiave = "INPS-" + std::to_string(q4);
  Logica.GeneraScadenze(2027);
  EXPECT_EQ(Scadenze("ORIGINE='INPS'"), 2);
  EXPECT_EQ(Colonna(chiave, "DATA_SCADENZA"), "10/01/2027");
  EXPECT_EQ(Colonna(chiave, "ESEGUITO"), "False");

  // Paid on 8 January: the next pass of 2027 marks it done; a pass of 2026 adds nothing.
  Programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET PAGATO=True,DATA_PAGAMENTO='2027-01-08' "
                    "WHERE ID=" + std::to_string(q4));
  Logica.GeneraScadenze(2027);
  EXPECT_EQ(Colonna(chiave, "DATA_ESECUZIONE"), "08/01/2027");
  // The pass of 2026 finds the key already written by the pass of 2027, so the count stays at two.
  Logica.GeneraScadenze(2026);
  EXPECT_EQ(Scadenze("ORIGINE='INPS'"), 2);
  // The list goes by the due date, not by the quarter's year: 2026 shows nothing although quarter
  // 4 belongs to it, and 2027 shows both.
  Logica.CaricaScadenze({2026, 0, false});
  EXPECT_EQ(Logica.Info(), "Scadenze visualizzate: 0");
  Logica.CaricaScadenze({2027, 0, false});
  EXPECT_EQ(Logica.Info(), "Scadenze visualizzate: 2");
  EXPECT_EQ(Riga(1)[TSL::ColScadenza], "10/01/2027");
  EXPECT_EQ(Riga(1)[TSL::ColStato], "ESEGUITO");
}

// Covers deadlines derived from a relationship's own dates. Each one is generated by the year its
// date falls in, so the two deadlines of one contract can come from different passes.
TEST_F(ScadenzarioLogicaTest, ContractEndsAndProbationGiveTheirDeadlinesInTheYearTheyFallIn) {
  const int aprile = TempoDeterminato("2026-04-15");
  const int gennaio = TempoDeterminato("2027-01-15");
  // The hiring day counts as the first day of probation: 30 days from 1 March end on 30 March, and
  // one day from 25 October ends on 25 October itself.
  const int prova = Rapporto("DATA_ASSUNZIONE,GIORNI_PROVA", "'2026-03-01',30");
  const int unGiorno = Rapporto("DATA_ASSUNZIONE,GIORNI_PROVA", "'2026-10-25',1");
  // Zero days of probation give no deadline, which the total of five below confirms.
  Rapporto("DATA_ASSUNZIONE,GIORNI_PROVA", "'2026-05-01',0");
  Logica.GeneraScadenze(2026);

  // Builds a key such as "TERM-1-20260415" for ID 1. The date is part of the key, so a changed
  // date makes a different deadline and leaves the old one alone.
  const auto k = [](const char* prefisso, int id, const char* data) {
    return prefisso + std::to_string(id) + "-" + data;
  };
  // April's contract gives an end and a reminder in 2026. January's gives only its reminder, since
  // 30 days before 15 January 2027 is 16 December 2026. The two probations bring the total to
  // five.
  const struct {
    std::string Chiave, Data, Tipo, Descrizione;
  } attese2026[] = {
      // The reminder 30 calendar days before, across the clock change of 29 March.
      {k("AVVTERM-", aprile, "20260415"), "16/03/2026", "Promemoria contratto",
       "Il rapporto a tempo determinato scade tra 30 giorni"},
      {k("TERM-", aprile, "20260415"), "15/04/2026", "Fine tempo determinato",
       "Scadenza del rapporto a tempo determinato"},
      {k("AVVTERM-", gennaio, "20270115"), "16/12/2026", "Promemoria contratto",
       "Il rapporto a tempo determinato scade tra 30 giorni"},
      {k("PROVA-", prova, "20260330"), "30/03/2026", "Periodo di prova",
       "Promemoria fine periodo di prova (30 giorni)"},
      {k("PROVA-", unGiorno, "20261025"), "25/10/2026", "Periodo di prova",
       "Promemoria fine periodo di prova (1 giorni)"},
  };
  // Relationships hired in 2026 are not in force in 2025: no certification yet.
  EXPECT_EQ(Scadenze(), 5);
  for (const auto& a : attese2026) {
    EXPECT_EQ(Colonna(a.Chiave, "DATA_SCADENZA"), a.Data) << a.Chiave;
    EXPECT_EQ(Colonna(a.Chiave, "TIPO"), a.Tipo) << a.Chiave;
    EXPECT_EQ(Colonna(a.Chiave, "DESCRIZIONE"), a.Descrizione) << a.Chiave;
    EXPECT_EQ(Colonna(a.Chiave, "ORIGINE"), "RAPPORTO") << a.Chiave;
  }

  // 2027 holds only the end of January's contract (no second reminder) and the certifications.
  Logica.GeneraScadenze(2027);
  // The five of 2026 plus January's end. Certifications carry the origin ANNUALE, so this count
  // leaves them out.
  EXPECT_EQ(Scadenze("ORIGINE='RAPPORTO'"), 6);
  EXPECT_EQ(Colonna(k("TERM-", gennaio, "20270115"), "DATA_SCADENZA"), "15/01/2027");
  // The dash before the wildcard closes the ID, so the pattern for relationship 1 would not also
  // match relationship 10.
  EXPECT_EQ(Scadenze("CHIAVE_ORIGINE LIKE 'AVVTERM-" + std::to_string(gennaio) + "-%'"), 1);

  // A moved end gives new deadlines beside the old ones; running again adds nothing.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_TERMINE='2026-05-31' WHERE ID=" +
                    std::to_string(aprile));
  Logica.GeneraScadenze(2026);
  // 30 days before 31 May is 1 May. The next check finds the old end still at its old date,
  // because its key holds 20260415 and the new pass looks for 20260531.
  EXPECT_EQ(Colonna(k("AVVTERM-", aprile, "20260531"), "DATA_SCADENZA"), "01/05/2026");
  EXPECT_EQ(Colonna(k("TERM-", aprile, "20260415"), "DATA_SCADENZA"), "15/04/2026");
  // Taken after the pass that added the moved dates, so the two passes below have nothing new to
  // find in either year.
  const int64_t prima = Scadenze();
  Logica.GeneraScadenze(2026);
  Logica.GeneraScadenze(2027);
  EXPECT_EQ(Scadenze(), prima);
}

// Tests the edges of "in force the year before": for a pass of 2027, a relationship counts if any
// day of it falls in 2026. Ending in March 2026 or starting on 31 December 2026 is enough;
// starting in January 2027 or ending on 31 December 2025 is not.
TEST_F(ScadenzarioLogicaTest, CertificationRemindersGoToRelationshipsInForceTheYearBefore) {
  const int inCorso = Rapporto("DATA_ASSUNZIONE", "'2024-09-01'");
  const int cessato = Rapporto("DATA_ASSUNZIONE,DATA_CESSAZIONE", "'2025-02-01','2026-03-31'");
  const int fineAnno = Rapporto("DATA_ASSUNZIONE", "'2026-12-31'");
  Rapporto("DATA_ASSUNZIONE", "'2027-01-04'");
  Rapporto("DATA_ASSUNZIONE,DATA_CESSAZIONE", "'2020-01-01','2025-12-31'");
  Rapporto();  // no hiring date
  Logica.GeneraScadenze(2027);

  // Collected in the loop and compared as a whole afterwards. The checks inside the loop would
  // pass on an empty result, and this comparison would not; it also catches a duplicate or a
  // relationship that should have been left out.
  std::vector<std::string> chiavi;
  const auto q = CreaQuery(
      "SELECT CHIAVE_ORIGINE,DATA_SCADENZA,TIPO,DESCRIZIONE FROM SCADENZE WHERE "
      "ORIGINE='ANNUALE' ORDER BY IDRAPPORTO");
  q->Open();
  for (; !q->Eof(); q->Next()) {
    chiavi.push_back(q->FieldByName("CHIAVE_ORIGINE")->AsString());
    EXPECT_EQ(q->FieldByName("DATA_SCADENZA")->AsString(), "31/01/2027");
    EXPECT_EQ(q->FieldByName("TIPO")->AsString(), "Certificazione annuale");
    EXPECT_EQ(q->FieldByName("DESCRIZIONE")->AsString(),
              "Promemoria interno: predisporre la certificazione delle somme corrisposte "
              "nell'anno 2026");
  }
  // The key carries the year being certified, 2026, while the due date is in the following
  // January.
  const auto cert = [](int id) { return "CERT-" + std::to_string(id) + "-2026"; };
  EXPECT_EQ(chiavi, (std::vector<std::string>{cert(inCorso), cert(cessato), cert(fineAnno)}));
}

// A pass over a year already generated writes no more than an empty transaction does; a pass
// after one quarter's payment writes that change, and a deadline holding a NULL state, or two
// deadlines of one key, are set like any other.
TEST(ScadenzarioGenerazione, AYearAlreadyGeneratedIsLeftUnwritten) {
  // Installed before the fixture is built, so that the database files are already opened through
  // the counting file system. Destruction runs in reverse, and the fixture goes first.
  testing::TFaultFileSystem conta;
  testing::TFileSystemOverride installato(conta);
  testing::TProgramFixture programma(EncodeDate(2026, 7, 6) + EncodeTime(10, 0, 0, 0));
  for (const char* sql : {
           "INSERT INTO RAPPORTI_LAVORO (ID,DATA_ASSUNZIONE,GIORNI_PROVA,TEMPO_DETERMINATO,"
           "DATA_TERMINE) VALUES (1,'2025-12-20',30,True,'2026-10-31'),(2,'2025-03-01',8,False,"
           "NULL)",
           "INSERT INTO CONTRIBUTI_TRIMESTRALI (ID,IDRAPPORTO,ANNO,TRIMESTRE,TOTALE,DATA_SCADENZA,"
           "PAGATO,DATA_PAGAMENTO) VALUES (1,1,2026,1,10,'2026-04-10',True,'2026-04-08'),"
           "(2,1,2026,2,20,'2026-07-10',False,NULL),(3,2,2026,1,30,'2026-04-10',True,NULL),"
           "(4,2,2026,2,40,'2026-07-10',NULL,NULL)",
       })
    programma.Execute(sql);
  TScadenzarioLogica logica;
  logica.GeneraScadenze(2026);
  // Relationship 1 gives four: probation ending 18 January, the fixed term's end, its reminder and
  // a certification for 2025. Relationship 2 gives only a certification, as its probation ended in
  // 2025. The four quarters make nine.
  ASSERT_EQ(programma.Value("SELECT COUNT(*) FROM SCADENZE"), "9");
  // Returns the writes made by one step as the difference of a running counter, so the setup
  // before it does not matter.
  const auto scritture = [&](const std::function<void()>& passo) {
    const int64_t prima = conta.GetWriteCount();
    passo();
    return conta.GetWriteCount() - prima;
  };
  // The baseline is measured, not assumed to be zero, because committing an empty transaction may
  // itself write.
  const int64_t vuota = scritture([] { TTransazione(DM().OrvDatabase1).Commit(); });
  EXPECT_EQ(scritture([&] { logica.GeneraScadenze(2026); }), vuota);

  programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET PAGATO=True,DATA_PAGAMENTO='2026-07-03' "
                    "WHERE ID=2");
  programma.Execute("UPDATE SCADENZE SET ESEGUITO=NULL WHERE CHIAVE_ORIGINE='INPS-4'");
  // A second row with the key of quarter 1, which is already paid. The pass has to set both rows,
  // not just the first it finds.
  programma.Execute("INSERT INTO SCADENZE (ORIGINE,CHIAVE_ORIGINE,ESEGUITO) VALUES "
                    "('INPS','INPS-1',False)");
  EXPECT_GT(scritture([&] { logica.GeneraScadenze(2026); }), vuota);
  // Gives "done/open" for a key, counting only consistent rows: done with a date, or open without
  // one. A row with a NULL state, or a date that contradicts its state, appears on neither side.
  const auto stato = [&](const char* chiave) {
    return programma.Value(std::string("SELECT COUNT(*) FROM SCADENZE WHERE CHIAVE_ORIGINE='") +
                           chiave + "' AND ESEGUITO=True AND DATA_ESECUZIONE IS NOT NULL") + "/" +
           programma.Value(std::string("SELECT COUNT(*) FROM SCADENZE WHERE CHIAVE_ORIGINE='") +
                           chiave + "' AND ESEGUITO=False AND DATA_ESECUZIONE IS NULL");
  };
  EXPECT_EQ(stato("INPS-1"), "2/0");
  EXPECT_EQ(stato("INPS-2"), "1/0");
  EXPECT_EQ(stato("INPS-3"), "1/0");
  // Quarter 4 has a NULL PAGATO, which counts as unpaid, so the NULL state written above becomes
  // False.
  EXPECT_EQ(stato("INPS-4"), "0/1");
  EXPECT_EQ(programma.Value("SELECT DATA_ESECUZIONE FROM SCADENZE WHERE CHIAVE_ORIGINE='INPS-3'"),
            "06/07/2026");
  // Once the differences are written, the next pass is back to the baseline: the duplicate key and
  // the former NULL do not cause a rewrite each time.
  EXPECT_EQ(scritture([&] { logica.GeneraScadenze(2026); }), vuota);
}

// Rows are inserted out of order, so the expected order can only come from the list's sorting. The
// current day is 6 July 2026: a deadline due that day is still DA FARE, and one of the day before
// is SCADUTO.
TEST_F(ScadenzarioLogicaTest, TheListShowsEachDeadlinesStateInDateAndTypeOrder) {
  const int id = Rapporto();
  Scadenza(id, "2026-07-06", "Zeta", "oggi");
  Scadenza(id, "2026-07-06", "Alfa", "oggi, prima per tipo");
  Scadenza(id, "2026-07-05", "Manuale", "ieri");
  Scadenza(0, "2026-03-01", "Manuale", "fatta", true);
  Scadenza(id, "2025-12-31", "Manuale", "altro anno");
  Logica.CaricaScadenze({2026, 0, false});
  // Titles plus four deadlines; the one of 31 December 2025 belongs to another year.
  ASSERT_EQ(Logica.Griglia().Righe(), 5);
  using R = std::vector<std::string>;
  EXPECT_EQ(Riga(0), (R{"Scadenza", "Tipo", "Datore", "Lavoratore", "Descrizione", "Stato",
                        "Eseguito il"}));
  // A deadline of relationship 0 is listed with empty names, so the list must not drop deadlines
  // that have no matching relationship.
  EXPECT_EQ(Riga(1), (R{"01/03/2026", "Manuale", "", "", "fatta", "ESEGUITO", "01/07/2026"}));
  EXPECT_EQ(Riga(2), (R{"05/07/2026", "Manuale", "Bianchi Paolo", "D'Amico Anna Maria", "ieri",
                        "SCADUTO", ""}));
  EXPECT_EQ(Riga(3), (R{"06/07/2026", "Alfa", "Bianchi Paolo", "D'Amico Anna Maria",
                        "oggi, prima per tipo", "DA FARE", ""}));
  EXPECT_EQ(Riga(4)[TSL::ColTipo], "Zeta");
  EXPECT_EQ(Logica.Info(), "Scadenze visualizzate: 4");
  // The titles row and the row just past the end both give 0, meaning no deadline.
  EXPECT_EQ(Logica.IDScadenza(0), 0);
  EXPECT_EQ(Logica.IDScadenza(5), 0);
  EXPECT_EQ(Logica.IDScadenza(1),
            std::stoi(Programma.Value("SELECT ID FROM SCADENZE WHERE DESCRIZIONE='fatta'")));

  // The third field keeps only what is not done. An overdue deadline still counts as open, so
  // "ieri" moves up to the first row.
  Logica.CaricaScadenze({2026, 0, true});
  EXPECT_EQ(Logica.Info(), "Scadenze visualizzate: 3");
  EXPECT_EQ(Riga(1)[TSL::ColDescrizione], "ieri");

  // An empty list keeps one empty row under the titles.
  Logica.CaricaScadenze({2030, 0, false});
  ASSERT_EQ(Logica.Griglia().Righe(), 2);
  // Parentheses make a vector of NumColonne empty strings, one for each column.
  EXPECT_EQ(Riga(1), R(TSL::NumColonne));
  EXPECT_EQ(Logica.IDScadenza(1), 0);
}

TEST_F(ScadenzarioLogicaTest, DoneAndReopenChangeOnlyTheDeadlineOfTheRow) {
  const int id = Rapporto();
  Scadenza(id, "2026-07-01", "Manuale", "prima");
  Scadenza(id, "2026-08-01", "Manuale", "seconda");
  Logica.CaricaScadenze({2026, 0, false});
  // Row 2 is "seconda", as the list is in date order. Rows 0 and 3 have no deadline behind them,
  // so the next two calls must change nothing.
  Logica.SegnaEseguito(2);
  Logica.SegnaEseguito(0);
  Logica.SegnaEseguito(3);
  EXPECT_EQ(Programma.Value("SELECT DATA_ESECUZIONE FROM SCADENZE WHERE DESCRIZIONE='seconda'"),
            "06/07/2026");
  EXPECT_EQ(Scadenze("ESEGUITO=True"), 1);
  Logica.Riapri(2);
  // Reopening must clear the date as well as the state, so both deadlines satisfy the condition
  // again.
  EXPECT_EQ(Scadenze("ESEGUITO=False AND DATA_ESECUZIONE IS NULL"), 2);
}

TEST_F(ScadenzarioLogicaTest, AManualDeadlineNeedsAValidDateAndBelongsToTheChosenRelationship) {
  const int id = Rapporto();
  Logica.CaricaRapporti();
  ASSERT_EQ(Logica.Rapporti().Voci(),
            std::vector<std::string>{"D'Amico Anna Maria - Bianchi Paolo"});
  // Index 0 stands for no particular relationship, so index 1 is the first entry of Voci. An index
  // past the end gives 0 too.
  EXPECT_EQ(Logica.IDRapporto(0), 0);
  EXPECT_EQ(Logica.IDRapporto(1), id);
  EXPECT_EQ(Logica.IDRapporto(2), 0);

  // Answers are queued before the call and used in the order they are asked for. Here the first
  // question, the description, is cancelled; the next case cancels at the date.
  Dialoghi.CancelInput();
  EXPECT_FALSE(Logica.NuovaScadenza(0));
  Dialoghi.AnswerInput("Rinnovo permesso");
  Dialoghi.CancelInput();
  EXPECT_FALSE(Logica.NuovaScadenza(0));
  // A refused date (no date, a year outside 1900-2100) is asked again until Cancel.
  Dialoghi.AnswerInput("Rinnovo permesso");
  Dialoghi.AnswerInput("31/02/2026");
  Dialoghi.AnswerInput("15/09/0001");
  Dialoghi.CancelInput();
  EXPECT_FALSE(Logica.NuovaScadenza(0));
  // Kept in a local vector so that begin and end in the count below belong to the same container.
  const std::vector<std::string> messaggi = Dialoghi.Texts();
  EXPECT_EQ(std::count(messaggi.begin(), messaggi.end(), "Data non valida."), 2);
  EXPECT_EQ(Scadenze(), 0);

  // A description the file cannot hold is told and asked again.
  Dialoghi.AnswerInput("Rinnovo 王");
  // This cancel answers the description asked a second time: the unstorable character is refused
  // before the date is asked for.
  Dialoghi.CancelInput();
  EXPECT_FALSE(Logica.NuovaScadenza(0));
  const std::vector<std::string> detti = Dialoghi.Texts();
  EXPECT_EQ(std::count(detti.begin(), detti.end(),
                       "Descrizione: il carattere 王 non si può memorizzare."),
            1);
  EXPECT_EQ(Scadenze(), 0);

  // The description typed before a refused date is the one stored, trimmed.
  Dialoghi.AnswerInput(" Rinnovo permesso ");
  Dialoghi.AnswerInput("31/02/2026");
  Dialoghi.AnswerInput("15/09/2026");
  EXPECT_TRUE(Logica.NuovaScadenza(0));
  // An empty description is accepted and stored as it is.
  Dialoghi.AnswerInput("");
  Dialoghi.AnswerInput("16/09/2026");
  EXPECT_TRUE(Logica.NuovaScadenza(1));
  std::vector<std::string> domande;
  for (const auto& box : Dialoghi.Records())
    if (box.Kind == "InputQuery") domande.push_back(box.Caption + " / " + box.Text);
  const std::string d = "Nuova scadenza / Descrizione:", g = "Nuova scadenza / Data (gg/mm/aaaa):";
  // By call: d; d g; d g g g; d d; d g g; d g. A refused date repeats only the date question,
  // never the description.
  EXPECT_EQ(domande, (std::vector<std::string>{d, d, g, d, g, g, g, d, d, d, g, g, d, g}));

  EXPECT_EQ(Programma.Value("SELECT IDRAPPORTO FROM SCADENZE WHERE DESCRIZIONE='Rinnovo permesso'"),
            "0");
  EXPECT_EQ(Programma.Value("SELECT IDRAPPORTO FROM SCADENZE WHERE DESCRIZIONE=''"),
            std::to_string(id));
  // Manual deadlines have no key, so several can exist side by side and a generating pass has no
  // key by which to match them.
  EXPECT_EQ(Scadenze("TIPO='Manuale' AND ORIGINE='MANUALE' AND ESEGUITO=False AND NOTE IS NULL "
                     "AND CHIAVE_ORIGINE IS NULL"),
            2);
  EXPECT_EQ(Programma.Value("SELECT DATA_SCADENZA FROM SCADENZE WHERE IDRAPPORTO=0"), "15/09/2026");

  // Listed under its relationship or under all; the one of no relationship only under all.
  Logica.CaricaScadenze({2026, 1, false});
  EXPECT_EQ(Logica.Info(), "Scadenze visualizzate: 1");
  Logica.CaricaScadenze({2026, 0, false});
  EXPECT_EQ(Logica.Info(), "Scadenze visualizzate: 2");
}

TEST_F(ScadenzarioLogicaTest, APrintedLongDescriptionWrapsInItsOwnColumn) {
  // Puts the templates where the program looks for them; without them PreparaStampa returns null,
  // as the last test shows.
  Programma.CopyReports();
  const int id = Rapporto();
  const std::string descrizione =
      "Rinnovo del permesso di soggiorno della lavoratrice presso la Questura di Roma, con "
      "ricevuta delle Poste";
  Scadenza(id, "2026-08-03", "Manuale", descrizione);
  Logica.CaricaRapporti();
  Logica.CaricaScadenze({2026, 0, false});
  const auto report = Logica.PreparaStampa({2026, 0, false});
  ASSERT_TRUE(report);
  const std::string colonne =
      "03/08/2026  Manuale               Bianchi Paolo           D'Amico Anna Maria      DA "
      "FARE    ";
  // The columns before the description take 93 characters, which leaves 34 of the row's 127.
  // "Rinnovo del permesso di soggiorno" is 33 long and "della" would make it 39, so the text
  // breaks there.
  const std::string rientro(colonne.size(), ' ');
  EXPECT_EQ(report->Variables().Value("RIGA1"),
            colonne + "Rinnovo del permesso di soggiorno\n" + rientro +
                "della lavoratrice presso la\n" + rientro + "Questura di Roma, con ricevuta\n" +
                rientro + "delle Poste");

  // Each line fits the row, so the layout breaks none again and keeps the indent: four lines.
  ASSERT_TRUE(report->PrepareReport());
  // Picks the first line by its text and the continuation lines by their full indent; a line
  // broken again by the layout would change the count or lose the indent.
  std::vector<const TPreparedLine*> righe;
  for (const auto& riga : report->PreparedReport().Pages[0].Lines)
    if (riga.Text.contains("Rinnovo") || riga.Text.startsWith(QString::fromStdString(rientro)))
      righe.push_back(&riga);
  EXPECT_EQ(righe.size(), 4u);
}

TEST_F(ScadenzarioLogicaTest, ThePrintHoldsTheFirst22RowsAsTheGridShowsThem) {
  Programma.CopyReports();
  const int id = Rapporto();
  Trimestre(id, 2026, 2, "442.00", "2026-07-10");
  // The relationship has no hiring date, so this pass adds only the quarter's deadline. With the
  // 29 manual ones the list holds 30, more than the sheet can take.
  Logica.GeneraScadenze(2026);
  for (int giorno = 1; giorno <= 29; ++giorno)
    Scadenza(id, "2026-08-" + std::string(giorno < 10 ? "0" : "") + std::to_string(giorno),
             "Manuale", "voce " + std::to_string(giorno));
  Logica.CaricaRapporti();
  // Index 1 needs CaricaRapporti to have run, since it refers to the loaded list.
  const TSceltaScadenze scelta{2026, 1, true};
  Logica.CaricaScadenze(scelta);
  ASSERT_EQ(Logica.Info(), "Scadenze visualizzate: 30");

  const auto report = Logica.PreparaStampa(scelta);
  ASSERT_TRUE(report);
  const TReportVariables& v = report->Variables();
  EXPECT_EQ(v.Value("ANNO"), "2026");
  EXPECT_EQ(v.Value("DATA_STAMPA"), "06/07/2026");
  EXPECT_EQ(v.Value("RAPPORTO"), "D'Amico Anna Maria - Bianchi Paolo");
  EXPECT_EQ(v.Value("FILTRO"), "Solo scadenze da fare/scadute");
  // The description goes on under itself past the 127 characters of a printed row.
  EXPECT_EQ(v.Value("RIGA1"),
            "10/07/2026  Contributi INPS       Bianchi Paolo           D'Amico Anna Maria      DA "
            "FARE    Versamento contributi INPS -\n" + std::string(93, ' ') +
                "trimestre 2 - 442,00 EUR");
  // The quarter's deadline of 10 July comes first, so "voce 21" is in row 22 and "voce 22" would
  // be row 23.
  EXPECT_EQ(v.Value("RIGA22"),
            "21/08/2026  Manuale               Bianchi Paolo           D'Amico Anna Maria      DA "
            "FARE    voce 21");

  ASSERT_TRUE(report->PrepareReport());
  std::string stampato;
  for (const auto& pagina : report->PreparedReport().Pages)
    for (const auto& riga : pagina.Lines) stampato += riga.Text.toStdString() + "\n";
  // Searching with the line break ties the match to the end of a printed line.
  EXPECT_NE(stampato.find("voce 21\n"), std::string::npos);
  EXPECT_EQ(stampato.find("voce 22\n"), std::string::npos);

  Logica.CaricaScadenze({2026, 0, false});
  const auto tutti = Logica.PreparaStampa({2026, 0, false});
  EXPECT_EQ(tutti->Variables().Value("RAPPORTO"), "Tutti i rapporti");
  EXPECT_EQ(tutti->Variables().Value("FILTRO"), "Tutte le scadenze");

  // Rows past the list print nothing.
  Logica.CaricaScadenze({2030, 0, false});
  const auto vuota = Logica.PreparaStampa({2030, 0, false});
  for (const char* nome : {"RIGA1", "RIGA2"}) EXPECT_EQ(vuota->Variables().Value(nome), "");
}

// CopyReports is deliberately not called. The caller gets a null report, and the user gets exactly
// one message with the full path that was tried.
TEST_F(ScadenzarioLogicaTest, WithoutItsTemplateTheListIsNotPrinted) {
  Logica.CaricaScadenze({2026, 0, false});
  EXPECT_EQ(Logica.PreparaStampa({2026, 0, false}), nullptr);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Modello FastReport non trovato: " +
                                                       Programma.Folder() +
                                                       "Reports/Scadenzario.fr3"});
}

}  // namespace
}  // namespace orv
