/*
 * Drives the registries' deletes from the logic classes through scripted dialogs down to the rows
 * left in the database. The fixture's helpers insert people, relationships and dependent rows by
 * SQL, and a free function then makes a row current in a fresh logic object and calls Elimina.
 * Answers have to be queued before the delete that asks for them. The recorded dialogs are
 * compared afterwards, so a refusal is told from a question by its text and by how many dialogs
 * appeared.
 */
#include "app/core/EliminazioniRegistri.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/core/DatoreLogica.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/DomesticoLogica.h"
#include "app/core/RapportoLogica.h"
#include "app/core/SqlRapporti.h"
#include "app/core/StrutturaDatabase.h"
#include "platform/os/DateTime.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// GoogleTest builds this fixture anew for each test, so the database helper and the dialog script
// are not shared between tests.
class EliminazioniRegistri : public ::testing::Test {
protected:
  EliminazioniRegistri() : Programma(EncodeDate(2026, 6, 10)) {}

  int Inserisci(const std::string& tabella, const std::string& cognome, const std::string& nome) {
    Programma.Execute("INSERT INTO " + tabella + " (COGNOME, NOME) VALUES ('" + cognome + "', '" + nome + "')");
    // The row just inserted is taken to have the highest ID, which holds as long as nothing else
    // inserts in between.
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM " + tabella));
  }
  int Datore(const std::string& cognome, const std::string& nome) { return Inserisci("DATORI", cognome, nome); }
  int Lavoratore(const std::string& cognome, const std::string& nome) {
    return Inserisci("DOMESTICI", cognome, nome);
  }
  int Rapporto(int datore, int lavoratore, const std::string& assunzione) {
    Programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE, LIVELLO) VALUES (" +
                      std::to_string(datore) + ", " + std::to_string(lavoratore) + ", '" + assunzione + "', 'B')");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }
  // `n` rows of `tabella` naming relationship `id`.
  void Righe(const std::string& tabella, int id, int n) {
    // Just the key is filled in, since the deletes under test count rows by IDRAPPORTO and do not
    // depend on what else these hold.
    for (int i = 0; i < n; ++i)
      Programma.Execute("INSERT INTO " + tabella + " (IDRAPPORTO) VALUES (" + std::to_string(id) + ")");
  }
  // The rows of every table of the schema that name relationship `id`.
  int64_t RigheCheLoNominano(int id) {
    // Walks the schema instead of a fixed list of tables, so a table added later with an
    // IDRAPPORTO column is counted without a change here.
    int64_t righe = 0;
    for (const TTabellaDB& tabella : TabelleDatabase())
      for (const TColonnaDB& colonna : tabella.Colonne)
        if (colonna.Nome == "IDRAPPORTO")
          righe += Programma.Count(std::string(tabella.Nome), "IDRAPPORTO=" + std::to_string(id));
    return righe;
  }

  testing::TProgramFixture Programma;
  testing::TScriptedDialogs Dialoghi;
};

// The registry's row `cognome` current, then "Elimina".
template <class TLogica>
bool EliminaPersona(const std::string& cognome) {
  // Built after the test's inserts, so it can find them. The surnames within one registry are
  // distinct in these tests, because the search must land on one particular row.
  TLogica logica;
  logica.Cerca(cognome);
  return logica.Elimina();
}

TEST_F(EliminazioniRegistri, APersonNamedByARelationshipIsRefusedBeforeTheQuestion) {
  const int rossi = Datore("Rossi", "Mario");
  const int verdi = Datore("Verdi", "Carla");
  const int anna = Lavoratore("Rossi", "Anna");
  const int luca = Lavoratore("Verdi", "Luca");
  const int sola = Lavoratore("Sola", "Ada");
  // The later hiring date is inserted first: the message has to list Anna before Luca, by date and
  // not by insertion.
  Rapporto(rossi, luca, "2026-03-01");
  Rapporto(rossi, anna, "2026-01-01");
  // Verdi employs five, one of them a worker gone; the first three by hiring date are named.
  Rapporto(verdi, sola, "2025-02-01");
  // No worker has ID 99. With the earliest date this relationship comes first, so the placeholder
  // for a deleted worker must show up among the three named.
  Rapporto(verdi, 99, "2025-01-01");
  Rapporto(verdi, anna, "2025-03-01");
  Rapporto(verdi, luca, "2025-04-01");
  // Has a single relationship, which brings out the singular wording, "1 rapporto" and "il
  // rapporto".
  const int unico = Lavoratore("Unico", "Ugo");
  Rapporto(verdi, unico, "2025-05-01");

  // The function wrapper lets deletes on two different logic classes stand in one table of cases.
  struct TCaso {
    std::function<bool()> Elimina;
    std::string Messaggio;
  };
  const std::vector<TCaso> casi = {
      {[] { return EliminaPersona<TDatoreLogica>("Rossi"); },
       "Il datore è indicato in 2 rapporti di lavoro (Rossi Anna dal 01/01/2026, Verdi Luca dal "
       "01/03/2026): eliminare prima i rapporti."},
      {[] { return EliminaPersona<TDatoreLogica>("Verdi"); },
       "Il datore è indicato in 5 rapporti di lavoro ((lavoratore eliminato) dal 01/01/2025, Sola Ada "
       "dal 01/02/2025, Rossi Anna dal 01/03/2025, ...): eliminare prima i rapporti."},
      {[] { return EliminaPersona<TDomesticoLogica>("Unico"); },
       "Il lavoratore è indicato in 1 rapporto di lavoro (Verdi Carla dal 01/05/2025): eliminare prima "
       "il rapporto."},
      {[] { return EliminaPersona<TDomesticoLogica>("Rossi"); },
       "Il lavoratore è indicato in 2 rapporti di lavoro (Verdi Carla dal 01/03/2025, Rossi Mario dal "
       "01/01/2026): eliminare prima i rapporti."},
  };
  for (const TCaso& caso : casi) {
    EXPECT_FALSE(caso.Elimina());
    // Stops the test here if no dialog was shown, since back() on an empty vector is undefined.
    ASSERT_FALSE(Dialoghi.Records().empty());
    EXPECT_EQ(Dialoghi.Records().back().Text, caso.Messaggio);
  }
  // Only the messages: no question was asked, and nothing went.
  EXPECT_EQ(Dialoghi.Records().size(), casi.size());
  EXPECT_EQ(Programma.Count("DATORI"), 2);
  EXPECT_EQ(Programma.Count("DOMESTICI"), 4);
  // Two relationships of Rossi and five of Verdi.
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 7);
}

TEST_F(EliminazioniRegistri, APersonWithoutRelationshipsGoesAfterYes) {
  Datore("Libero", "Leo");
  Lavoratore("Libera", "Lia");
  // Consumed in this order: No meets the first attempt on Libero, the two Yes go to the second
  // attempt and to Libera.
  Dialoghi.Answer(mrNo);
  Dialoghi.Answer(mrYes);
  Dialoghi.Answer(mrYes);
  EXPECT_FALSE(EliminaPersona<TDatoreLogica>("Libero"));
  // After No the row must still be there, which is also what lets the second attempt find it.
  EXPECT_EQ(Programma.Count("DATORI"), 1);
  EXPECT_TRUE(EliminaPersona<TDatoreLogica>("Libero"));
  EXPECT_TRUE(EliminaPersona<TDomesticoLogica>("Libera"));
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Eliminare il datore selezionato?",
                                                        "Eliminare il datore selezionato?",
                                                        "Eliminare il lavoratore selezionato?"}));
  EXPECT_EQ(Programma.Count("DATORI"), 0);
  EXPECT_EQ(Programma.Count("DOMESTICI"), 0);
}

TEST_F(EliminazioniRegistri, EveryTableThatNamesARelationshipIsCounted) {
  std::set<std::string> nelloSchema, contate;
  for (const TTabellaDB& tabella : TabelleDatabase())
    for (const TColonnaDB& colonna : tabella.Colonne)
      if (colonna.Nome == "IDRAPPORTO") nelloSchema.insert(std::string(tabella.Nome));
  const int id = Rapporto(Datore("Rossi", "Mario"), Lavoratore("Rossi", "Anna"), "2026-01-01");
  for (const TRigheDelRapporto& righe : ContaRigheDelRapporto(id)) contate.insert(righe.Tabella);
  // Comparing whole sets catches both errors: a schema table left out of the count and a counted
  // table without the column. The relationship has no dependent rows yet, so tables with a count
  // of zero must be reported too.
  EXPECT_EQ(contate, nelloSchema);
  // An ID that no relationship has gives no entries at all, unlike an existing one without rows.
  EXPECT_TRUE(ContaRigheDelRapporto(id + 1).empty());
}

// The current relationship of a fresh registry (the newest) deleted, or refused.
bool EliminaRapporto() { return TRapportoLogica().Elimina(); }

TEST_F(EliminazioniRegistri, ARelationshipWithHistoryIsRefusedNamingIt) {
  const int datore = Datore("Rossi", "Mario");
  const int lavoratore = Lavoratore("Rossi", "Anna");
  struct TCaso {
    std::vector<std::pair<std::string, int>> Righe;
    int Documenti;
    std::string Messaggio;
  };
  // Rows that are not history must not appear in the refusal: the 20 attendance days of the first
  // case and the 5 schedule days of the fourth go unnamed.
  const std::vector<TCaso> casi = {
      {{{"CEDOLINI", 1}, {"PRESENZE", 20}}, 0, "Il rapporto ha 1 cedolino: non si può eliminare."},
      {{{"CEDOLINI", 3}, {"LIQUIDAZIONI_RAPPORTO", 1}, {"CONTRIBUTI_TRIMESTRALI", 2}},
       0,
       "Il rapporto ha 3 cedolini, 1 liquidazione e 2 trimestri di contributi: non si può eliminare."},
      {{{"TFR_MOVIMENTI", 1}, {"TFR_RIVALUTAZIONI", 2}, {"PROGRESSIVI_DOMESTICI", 1}},
       0,
       "Il rapporto ha 1 movimento del TFR, 2 rivalutazioni del TFR e 1 riga di progressivi: non si può "
       "eliminare."},
      {{{"ORARIO_SETTIMANALE", 5}}, 1, "Il rapporto ha 1 documento archiviato: non si può eliminare."},
      {{{"CONTRIBUTI_TRIMESTRALI", 1}}, 2,
       "Il rapporto ha 1 trimestre di contributi e 2 documenti archiviati: non si può eliminare."},
  };
  for (const TCaso& caso : casi) {
    // EliminaRapporto acts on the newest relationship, so a new one is made for each case; the
    // refused ones before it stay in the table and do not interfere.
    const int id = Rapporto(datore, lavoratore, "2026-01-01");
    int64_t righe = 0;
    for (const auto& [tabella, n] : caso.Righe) {
      Righe(tabella, id, n);
      righe += n;
    }
    for (int i = 0; i < caso.Documenti; ++i) {
      const std::string file = Programma.Folder() + "Lettera_" + std::to_string(id) + "_" + std::to_string(i) + ".pdf";
      // A real file is needed, because a record whose file is missing counts as a document no
      // longer in the archive and would not block the delete. The temporary stream is closed at
      // the end of this statement, before the file is registered.
      std::ofstream(file) << "%PDF";
      RegistraDocumentoArchiviato(id, file);
    }
    EXPECT_FALSE(EliminaRapporto());
    ASSERT_FALSE(Dialoghi.Records().empty());
    EXPECT_EQ(Dialoghi.Records().back().Text, caso.Messaggio);
    EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(id)), 1);
    // A filed document has its own row naming the relationship, so it adds to the total: the
    // fourth case expects 5 + 1 = 6.
    EXPECT_EQ(RigheCheLoNominano(id), righe + caso.Documenti);
  }
  // One dialog per case, the refusal, which shows that no question was asked as well.
  EXPECT_EQ(Dialoghi.Records().size(), casi.size());
}

TEST_F(EliminazioniRegistri, ARelationshipWithoutHistoryGoesWithItsRowsAfterAQuestionSayingWhat) {
  const int datore = Datore("Rossi", "Mario");
  const int lavoratore = Lavoratore("Rossi", "Anna");
  // Older and with a payslip, so it is not the one deleted first; its 2 + 1 = 3 rows must survive
  // the other's delete.
  const int altro = Rapporto(datore, lavoratore, "2025-01-01");
  Righe("ORARIO_SETTIMANALE", altro, 2);
  Righe("CEDOLINI", altro, 1);
  const int id = Rapporto(datore, lavoratore, "2026-01-01");
  Righe("ORARIO_SETTIMANALE", id, 5);
  Righe("PRESENZE", id, 31);
  Righe("STORICO_RAPPORTO", id, 2);
  Righe("SCADENZE", id, 1);
  Righe("VOCI_CEDOLINO", id, 1);
  // A document filed for it and removed since by hand: its record goes too.
  Programma.Execute("INSERT INTO DOCUMENTI_ARCHIVIATI (IDRAPPORTO, PERCORSO) VALUES (" + std::to_string(id) +
                    ", 'DocumentiAssunzione/2026/Rossi_Anna/Tolta.pdf')");
  // The order follows the tables as counted, and the singular and plural forms are both covered:
  // 31 days against 1 deadline.
  const std::string domanda =
      "Eliminare il rapporto selezionato?\nSaranno eliminati anche: l'orario settimanale (5 giorni), 31 "
      "giorni di presenze, 2 variazioni, 1 scadenza, 1 voce del cedolino e 1 documento non più in "
      "archivio.";

  Dialoghi.Answer(mrNo);
  EXPECT_FALSE(EliminaRapporto());
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 2);
  // 5 + 31 + 2 + 1 + 1 rows from the helper and the document record make 41, all still there after
  // No.
  EXPECT_EQ(RigheCheLoNominano(id), 41);

  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(EliminaRapporto());
  // The refused attempt changed nothing, so the second one must ask in exactly the same words.
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, domanda));
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(id)), 0);
  EXPECT_EQ(RigheCheLoNominano(id), 0);
  // The other relationship and its rows stay.
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(altro)), 1);
  EXPECT_EQ(RigheCheLoNominano(altro), 3);

  // A relationship with no other row: the question as it always was.
  Programma.Execute("DELETE FROM CEDOLINI");
  Dialoghi.Answer(mrYes);
  Programma.Execute("DELETE FROM ORARIO_SETTIMANALE");
  // Now the older relationship is the current one. Its payslip had to go or it would be refused as
  // history, and its schedule or the question would gain a second line.
  EXPECT_TRUE(EliminaRapporto());
  EXPECT_EQ(Dialoghi.Texts().back(), "Eliminare il rapporto selezionato?");
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
}

}  // namespace
}  // namespace orv
