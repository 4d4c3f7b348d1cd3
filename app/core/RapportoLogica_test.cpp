/*
 * Runs the saving and deleting rules of TRapportoLogica against a program fixture, with the
 * dialogs answered by script. The fixture stores employers, workers, relationships, payslips,
 * attendance and filed documents straight through SQL or the archive's own call. The helpers then
 * drive the logic as the form would: find the row, start editing, change the panel, save or
 * delete. Each helper call builds a fresh TRapportoLogica, so its list reads whatever the earlier
 * steps stored. Results are judged from the return value, the texts of the dialogs shown and the
 * database columns, so a refusal must also leave the stored row as it was.
 */
#include "app/core/RapportoLogica.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/DocumentiArchiviati.h"
#include "platform/data/DataSet.h"
#include "platform/os/Variant.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

class RapportoLogicaTest : public ::testing::Test {
protected:
  // Two employers and two workers are stored before each test. Neri has an empty tax code, which
  // the tax code test relies on.
  RapportoLogicaTest() : Programma(EncodeDate(2026, 12, 20)) {
    Rossi = Persona("DATORI", "Rossi", "Mario", "RSSMRA70A01H501U");
    Verdi = Persona("DATORI", "Verdi", "Carla", "VRDCRL60A41H501X");
    Bianchi = Persona("DOMESTICI", "Bianchi", "Anna", "BNCNNA80A41H501Z");
    Neri = Persona("DOMESTICI", "Neri", "Luca", "");
  }

  int Persona(const std::string& tabella, const std::string& cognome, const std::string& nome,
              const std::string& codice) {
    Programma.Execute("INSERT INTO " + tabella + " (COGNOME, NOME, CODICEFISCALE) VALUES ('" + cognome +
                      "', '" + nome + "', '" + codice + "')");
    // The largest ID stands for the row just inserted, which holds as long as keys grow with every
    // insert.
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM " + tabella));
  }
  // An hourly relationship above the CCNL minimum, 20 hours a week, hired on `assunzione`.
  int Rapporto(int datore, int lavoratore, const std::string& assunzione) {
    // These values pass the pay and hours checks of a save, so a refusal in a test comes from what
    // that test changed.
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE, LIVELLO, CONVIVENTE, "
        "TIPO_ORARIO, TIPO_RETRIBUZIONE, ORE_SETTIMANALI, GIORNI_SETTIMANALI, PAGA_ORARIA, PAGA_MENSILE, "
        "ATTIVO, USA_TABELLA_CCNL) VALUES (" +
        std::to_string(datore) + ", " + std::to_string(lavoratore) + ", '" + assunzione +
        "', 'B', False, 'FISSO', 'ORARIA', 20, 5, 10, 0, True, False)");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }
  // Only year and month are stored, so a payslip bounds the hiring date by the last day of its
  // month: January 2026 allows up to 31/01/2026.
  void Cedolino(int id, int anno, int mese) {
    Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE) VALUES (" + std::to_string(id) + ", " +
                      std::to_string(anno) + ", " + std::to_string(mese) + ")");
  }
  // With `ore` 0 the day is stored but does not limit the hiring date.
  void Presenza(int id, const std::string& giorno, double ore) {
    Programma.Execute("INSERT INTO PRESENZE (IDRAPPORTO, DATA_PRESENZA, ORE_ORDINARIE) VALUES (" +
                      std::to_string(id) + ", '" + giorno + "', " + std::to_string(ore) + ")");
  }
  // A document written under the program folder and recorded as filed for relationship `id`.
  void Archivia(int id, const std::string& percorso) {
    // The path is joined to the folder as it is, so `percorso` must be relative and start without
    // a slash.
    const std::string file = Programma.Folder() + percorso;
    // An output stream does not create missing folders, so they must exist before the file is
    // opened.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is recorded.
    std::ofstream(file) << "%PDF";
    RegistraDocumentoArchiviato(id, file);
  }
  // Dates come back as dd/mm/yyyy, although the helpers insert them as yyyy-mm-dd.
  std::string Campo(int id, const std::string& colonna) {
    return Programma.Value("SELECT " + colonna + " FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(id));
  }

  // Members are built in this order and destroyed in reverse, so the program outlives the scripted
  // dialogs.
  testing::TProgramFixture Programma;
  testing::TScriptedDialogs Dialoghi;
  int Rossi = 0, Verdi = 0, Bianchi = 0, Neri = 0;
};

// "Modifica" on relationship `id`, the panel changed by `cambia`, then "Salva".
bool ModificaESalva(int id, const std::function<void(TRapportoDati&)>& cambia) {
  TRapportoLogica logica;
  // The list opens on its newest row, and both Modifica and Seleziona work on the current one, so
  // the cursor has to be moved first.
  EXPECT_TRUE(logica.Elenco().DataSet()->Locate("ID", TVariant::FromInteger(id), 0));
  EXPECT_TRUE(logica.Modifica());
  TRapportoDati dati;
  EXPECT_TRUE(logica.Seleziona(dati));
  cambia(dati);
  return logica.Salva(dati);
}

TEST_F(RapportoLogicaTest, ARelationshipWithHistoryKeepsItsPartiesAndAHiringDateNotPastIt) {
  const int id = Rapporto(Rossi, Bianchi, "2026-11-01");
  Cedolino(id, 2026, 12);
  Presenza(id, "2026-11-30", 0);  // a rest day does not hold the date
  Presenza(id, "2026-12-01", 4);
  Presenza(id, "2026-12-02", 4);
  // The three protected columns joined in one text, compared after each refusal to show that none
  // was written.
  const std::string tenuto = Campo(id, "IDDATORE") + Campo(id, "IDDOMESTICO") + Campo(id, "DATA_ASSUNZIONE");
  struct TCaso {
    std::function<void(TRapportoDati&)> Cambia;
    std::string Messaggio;
  };
  // The payslip allows a hiring date up to 31/12/2026 and the first day with hours up to
  // 01/12/2026. 01/01/2027 is past both, so both are named and the earlier limit is given;
  // 02/12/2026 is past the attendance only, so the payslip is left out.
  const std::vector<TCaso> casi = {
      {[&](TRapportoDati& d) { d.IdDomestico = Neri; },
       "Il rapporto ha 1 cedolino: il lavoratore non si può cambiare. Cessare il rapporto e aprirne uno "
       "nuovo con l'altro lavoratore."},
      {[&](TRapportoDati& d) { d.IdDatore = Verdi; },
       "Il rapporto ha 1 cedolino: il datore di lavoro non si può cambiare. Cessare il rapporto e aprirne "
       "uno nuovo con l'altro datore di lavoro."},
      {[&](TRapportoDati& d) { d.Assunzione = "01/01/2027"; },
       "Data di assunzione 01/01/2027 successiva alla storia del rapporto: cedolino di Dicembre 2026; "
       "presenze con ore di Dicembre 2026. La data di assunzione non può essere successiva al "
       "01/12/2026."},
      // inside the payslip's month, past its first day with hours
      {[&](TRapportoDati& d) { d.Assunzione = "02/12/2026"; },
       "Data di assunzione 02/12/2026 successiva alla storia del rapporto: presenze con ore di Dicembre "
       "2026. La data di assunzione non può essere successiva al 01/12/2026."},
  };
  for (const TCaso& caso : casi) {
    EXPECT_FALSE(ModificaESalva(id, caso.Cambia));
    // ASSERT leaves the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(Dialoghi.Records().empty());
    EXPECT_EQ(Dialoghi.Records().back().Text, caso.Messaggio);
    EXPECT_EQ(Campo(id, "IDDATORE") + Campo(id, "IDDOMESTICO") + Campo(id, "DATA_ASSUNZIONE"), tenuto);
  }
  // One dialog for each case: a refusal stops at its first message and asks nothing more.
  EXPECT_EQ(Dialoghi.Records().size(), casi.size());

  // Up to the first day with hours, and any earlier date, is saved without a word.
  EXPECT_TRUE(ModificaESalva(id, [](TRapportoDati& d) { d.Assunzione = "01/12/2026"; }));
  // The limit itself is accepted: 01/12/2026 is the first day with hours.
  EXPECT_EQ(Campo(id, "DATA_ASSUNZIONE"), "01/12/2026");
  EXPECT_TRUE(ModificaESalva(id, [](TRapportoDati& d) { d.Assunzione = "01/10/2026"; }));
  EXPECT_EQ(Campo(id, "DATA_ASSUNZIONE"), "01/10/2026");
  EXPECT_EQ(Dialoghi.Records().size(), casi.size());
}

TEST_F(RapportoLogicaTest, TheMonthsNamedAreTheFirstThreeOfEachKindAndTheLastDateIsTheEarlierOne) {
  const int id = Rapporto(Rossi, Bianchi, "2026-01-01");
  for (int mese = 1; mese <= 5; ++mese) Cedolino(id, 2026, mese);
  // Stored with March before February, while the message lists them by date.
  Presenza(id, "2026-03-15", 8);
  Presenza(id, "2026-02-20", 8);
  // The date is past all five payslip months, yet three are named and "..." stands for the rest;
  // two attendance months are joined by "e". Of the limits 31/01/2026 and 20/02/2026 the message
  // gives the earlier.
  EXPECT_FALSE(ModificaESalva(id, [](TRapportoDati& d) { d.Assunzione = "15/06/2026"; }));
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Data di assunzione 15/06/2026 successiva alla storia del rapporto: cedolini di Gennaio 2026, "
            "Febbraio 2026, Marzo 2026, ...; presenze con ore di Febbraio 2026 e Marzo 2026. La data di "
            "assunzione non può essere successiva al 31/01/2026.");
}

TEST_F(RapportoLogicaTest, PartiesChangeFreelyWithoutHistoryAndAFiledDocumentIsHistory) {
  const int id = Rapporto(Rossi, Bianchi, "2026-11-01");
  Presenza(id, "2026-11-02", 4);  // attendance alone is no history: the worker may still change
  EXPECT_TRUE(ModificaESalva(id, [&](TRapportoDati& d) { d.IdDomestico = Neri; }));
  EXPECT_EQ(Campo(id, "IDDOMESTICO"), std::to_string(Neri));

  Archivia(id, "DocumentiAssunzione/2026/Neri_Luca/Lettera.pdf");
  Archivia(id, "DocumentiAssunzione/2026/Neri_Luca/Contratto.rtf");
  EXPECT_FALSE(ModificaESalva(id, [&](TRapportoDati& d) { d.IdDatore = Verdi; }));
  // Comparing the whole list also shows that the change of worker above opened no dialog.
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>{"Il rapporto ha 2 documenti archiviati: il datore di lavoro non si può "
                                     "cambiare. Cessare il rapporto e aprirne uno nuovo con l'altro "
                                     "datore di lavoro."});
  EXPECT_EQ(Campo(id, "IDDATORE"), std::to_string(Rossi));
}

TEST_F(RapportoLogicaTest, AnEmployerAndAWorkerWithOneTaxCodeAreAskedAboutWhenPutTogether) {
  // The same code as the employer's in lower case: the comparison ignores case and the question
  // shows it in upper case.
  const int stessa = Persona("DOMESTICI", "Rossi", "Mario", "rssmra70a01h501u");
  const std::string domanda =
      "Il datore di lavoro e il lavoratore hanno lo stesso codice fiscale RSSMRA70A01H501U. Salvare "
      "comunque?";
  // Saves a new relationship from the panel's defaults, with a manual pay so that the CCNL table
  // does not set it.
  const auto nuovo = [&](int datore, int lavoratore) {
    TRapportoLogica logica;
    logica.Nuovo();
    TRapportoDati dati = logica.PulisciCampi();
    dati.IdDatore = datore;
    dati.IdDomestico = lavoratore;
    dati.Livello = "B";
    dati.UsaCCNL = false;
    dati.Ore = "20";
    dati.PagaOra = "10";
    return logica.Salva(dati);
  };
  // Answers are queued before the save that asks, and each question takes the next one.
  Dialoghi.Answer(mrNo);
  EXPECT_FALSE(nuovo(Rossi, stessa));
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(nuovo(Rossi, stessa));
  // Two copies of the question: one for the save answered No, one for the save answered Yes.
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, domanda));
  const int id = std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));

  // Saved again with the same pair: not asked again. A worker without a code: nothing to ask.
  EXPECT_TRUE(ModificaESalva(id, [](TRapportoDati& d) { d.Ore = "22"; }));
  EXPECT_TRUE(nuovo(Rossi, Neri));
  EXPECT_TRUE(nuovo(Verdi, Bianchi));
  EXPECT_EQ(Dialoghi.Records().size(), 2u);
  // Another relationship of the two is a new pair: asked again.
  Dialoghi.Answer(mrNo);
  // `id + 1` is the Rossi and Neri relationship, the first one inserted after `id`. It has no
  // history, so the change of worker gets as far as the question.
  EXPECT_FALSE(ModificaESalva(id + 1, [&](TRapportoDati& d) { d.IdDomestico = stessa; }));
  EXPECT_EQ(Dialoghi.Texts().back(), domanda);
  EXPECT_EQ(Campo(id + 1, "IDDOMESTICO"), std::to_string(Neri));
}

// "Elimina" on relationship `id`: false when refused or not confirmed.
bool Elimina(int id) {
  // As in ModificaESalva, the cursor is moved first because the current row is the one deleted.
  TRapportoLogica logica;
  EXPECT_TRUE(logica.Elenco().DataSet()->Locate("ID", TVariant::FromInteger(id), 0));
  return logica.Elimina();
}

TEST_F(RapportoLogicaTest, AFiledLetterKeepsItsOwnRelationshipOnlyWhateverTheWorkerIsCalled) {
  const int conLettera = Rapporto(Rossi, Bianchi, "2026-03-01");
  const int senza = Rapporto(Verdi, Bianchi, "2026-09-01");
  const int altra = Rapporto(Verdi, Neri, "2026-10-01");
  const std::string lettera = "DocumentiAssunzione/2026/Bianchi_Anna/LetteraAssunzione_20260301.pdf";
  Archivia(conLettera, lettera);
  const std::string rifiuto = "Il rapporto ha 1 documento archiviato: non si può eliminare.";

  // No answer is queued, since a relationship with history is refused before any question.
  EXPECT_FALSE(Elimina(conLettera));
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{rifiuto});
  // The worker renamed: her folder's name no longer matches, the record still does.
  Programma.Execute("UPDATE DOMESTICI SET COGNOME='Bianchi Ferri' WHERE ID=" + std::to_string(Bianchi));
  EXPECT_FALSE(Elimina(conLettera));
  EXPECT_EQ(Dialoghi.Texts().back(), rifiuto);
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(conLettera)), 1);

  // The same worker's other relationship, and another worker's, have nothing filed: asked, deleted.
  Dialoghi.Answer(mrYes);
  // One Yes for each of the two deletions that follow.
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(Elimina(senza));
  EXPECT_TRUE(Elimina(altra));
  EXPECT_EQ(Dialoghi.Texts().back(), "Eliminare il rapporto selezionato?");
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 1);

  // Once the letter is gone from the archive, its relationship goes too, and the record with it.
  std::filesystem::remove(Programma.Folder() + lettera);
  // Removing the file leaves its record in the database, so what holds the relationship is a
  // recorded document that still exists on disk.
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(Elimina(conLettera));
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  EXPECT_EQ(Programma.Count("DOCUMENTI_ARCHIVIATI"), 0);
}

}  // namespace
}  // namespace orv
