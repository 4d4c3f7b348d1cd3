/*
 * Exercises the employers' registry through its controls, by name, and compares what the edits and
 * the list show with what the DATORI table holds. A test usually inserts its rows first, calls
 * Apri, then clicks, types and saves; a refused save must leave the form editing with the typed
 * text in place. Dialoghi records the messages and supplies the answers queued for questions, so
 * its counts also prove that no unexpected dialog appeared.
 */
#include "app/core/FrmDatore.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/FaultFileSystem.h"
#include "testing/ui/AnagraficaDiProva.h"

namespace orv {
namespace {

// The harness is a base class, so the tests use Apri, Clicca, Scrivi, Programma and Dialoghi as
// their own members. Nothing is on screen until Apri, which leaves room to fill the table first.
class FrmDatore : public ::testing::Test, protected testing::TProvaAnagrafica<TFrmDatore> {
protected:
  void Datore(const std::string& cognome, const std::string& nome, const std::string& cf) {
    Programma.Execute("INSERT INTO DATORI (COGNOME, NOME, CODICEFISCALE, COMUNE) VALUES ('" +
                      cognome + "', '" + nome + "', '" + cf + "', 'Roma')");
  }
  // Rossi, Rossini, Bianchi, Verdi: listed Bianchi, Rossi, Rossini, Verdi.
  void QuattroDatori() {
    // Inserted out of alphabetical order, so that a sorted list cannot be mistaken for the order
    // of insertion. Rossi and Rossini share a beginning for the search tests.
    Datore("Rossi", "Mario", kRossi);
    Datore("Rossini", "Luca", "RSSLCU72B02H501O");
    Datore("Bianchi", "Anna", "BNCNNA75C41H501Y");
    Datore("Verdi", "Ugo", "VRDGUO60D05H501V");
  }
  // The column of the employer whose tax code or, where that is not what a test is about, whose
  // telephone is `chiave`.
  std::string Colonna(const std::string& colonna, const std::string& chiave) {
    // Either column may match, so a key must occur in one row only for the answer to be definite.
    return Programma.Value("SELECT " + colonna + " FROM DATORI WHERE CODICEFISCALE='" + chiave +
                           "' OR TELEFONO='" + chiave + "'");
  }
  static constexpr const char* kRossi = "RSSMRA70A01H501S";
  static constexpr const char* kNeri = "NRIPLA75C50H501Y";
};

TEST_F(FrmDatore, OpensViewingTheFirstEmployerWithEachEditAsLongAsItsColumn) {
  QuattroDatori();
  Apri();
  EXPECT_EQ(Form->objectName(), "FrmDatore");
  EXPECT_EQ(Form->Caption(), "Datori di lavoro");
  EXPECT_EQ(Form->size(), QSize(984, 661));
  ASSERT_EQ(Griglia().Columns().size(), 4u);
  EXPECT_EQ(Griglia().Columns()[2].FieldName, "CODICEFISCALE");
  EXPECT_EQ(Griglia().Columns()[2].Title, "Codice fiscale");
  EXPECT_EQ(Griglia().Columns()[2].Width, 130);
  EXPECT_TRUE(Griglia().ReadOnly());

  EXPECT_FALSE(InModifica());
  EXPECT_FALSE(Controllo("btnSalva").isEnabled());
  EXPECT_TRUE(Controllo("btnNuovo").isEnabled());
  EXPECT_EQ(Testo("COGNOME"), "Bianchi");
  EXPECT_EQ(Testo("CODICEFISCALE"), "BNCNNA75C41H501Y");
  // The rows were inserted without a patron's day, and an unset day is shown as an empty edit.
  EXPECT_EQ(Testo("GIORNO_PATRONO"), "");

  // The edits stop the typing at the length given here, so a longer text cannot reach the save.
  for (const auto& [colonna, lunghezza] : std::vector<std::pair<std::string, int>>{
           {"COGNOME", 50}, {"CODICEFISCALE", 32}, {"CAP", 5}, {"PROVINCIA", 2}, {"EMAIL", 100},
           {"PATRONO", 80}, {"GIORNO_PATRONO", 2}, {"MESE_PATRONO", 2}})
    EXPECT_EQ(Edit(colonna).maxLength(), lunghezza) << colonna;

  ASSERT_TRUE(Form->isVisible());
  Clicca("btnChiudi");
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(FrmDatore, ChecksStopTheSaveWithTheirMessageAndWhatPassesIsStoredAsTyped) {
  Apri();
  // The day is checked against its month: 31 passes in month 12 but not in 2 or 4, and 29 passes
  // in month 2, as there is no year to rule it out. Empty day and month are stored as 0, the same
  // as a typed 0. The two saved values are compared only for cases without a message.
  const struct {
    const char* Cf;
    const char* Cognome;
    const char* Giorno;
    const char* Mese;
    const char* Messaggio;  // "" when stored
    const char* GiornoSalvato;
    const char* MeseSalvato;
  } casi[] = {
      {"C1", "   ", "1", "1", "Inserire il cognome.", "", ""},
      {"C2", "Rossi", "32", "1", "Giorno patrono non valido.", "", ""},
      {"C3", "Rossi", "-1", "1", "Giorno patrono non valido.", "", ""},
      {"C4", "Rossi", "1", "13", "Mese patrono non valido.", "", ""},
      {"C5", "Rossi", "31", "12", "", "31", "12"},
      {"C6", "Rossi", "", "", "", "0", "0"},
      {"C7", "Rossi", "ab", "1", "Giorno patrono non valido.", "", ""},
      {"C9", "Rossi", "1", "x", "Mese patrono non valido.", "", ""},
      {"C10", "Rossi", "31", "2", "Giorno patrono non valido per il mese.", "", ""},
      {"C11", "Rossi", "31", "4", "Giorno patrono non valido per il mese.", "", ""},
      {"C12", "Rossi", "29", "2", "", "29", "2"},
      {"C8", "Rossi", "0", "0", "", "0", "0"},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Cf);
    // Counted before each case, so that the checks below concern this case's message alone.
    const size_t messaggi = Dialoghi.Texts().size();
    Clicca("btnNuovo");
    ASSERT_TRUE(InModifica());
    Scrivi("COGNOME", caso.Cognome);
    // The case's label goes into the telephone, where Colonna finds it, and the tax code stays
    // empty so that its own check has nothing to ask.
    Scrivi("TELEFONO", caso.Cf);
    Scrivi("GIORNO_PATRONO", caso.Giorno);
    Scrivi("MESE_PATRONO", caso.Mese);
    Clicca("btnSalva");
    if (*caso.Messaggio != '\0') {
      ASSERT_EQ(Dialoghi.Texts().size(), messaggi + 1);
      EXPECT_EQ(Dialoghi.Texts().back(), caso.Messaggio);
      EXPECT_EQ(Programma.Count("DATORI", "TELEFONO='" + std::string(caso.Cf) + "'"), 0);
      EXPECT_TRUE(InModifica());
      // The refused save left the form editing, where btnNuovo is disabled; the next case can
      // start only after a cancel.
      Clicca("btnAnnulla");
    } else {
      EXPECT_EQ(Dialoghi.Texts().size(), messaggi);
      EXPECT_EQ(Colonna("GIORNO_PATRONO", caso.Cf), caso.GiornoSalvato);
      EXPECT_EQ(Colonna("MESE_PATRONO", caso.Cf), caso.MeseSalvato);
      EXPECT_FALSE(InModifica());
    }
  }

  // Every text is stored trimmed, so the name prints and is found as typed.
  Clicca("btnNuovo");
  Scrivi("COGNOME", "  D'Angelo  ");
  Scrivi("NOME", " Maria ");
  // C9 can serve as a key again, because the case with that label was refused and left no row. The
  // lookups below also depend on the spaces around it being trimmed.
  Scrivi("TELEFONO", " C9 ");
  Scrivi("PATRONO", "  San Marco ");
  Clicca("btnSalva");
  EXPECT_EQ(Colonna("COGNOME", "C9"), "D'Angelo");
  EXPECT_EQ(Colonna("NOME", "C9"), "Maria");
  EXPECT_EQ(Colonna("PATRONO", "C9"), "San Marco");
  // The apostrophe is searched for as an ordinary character.
  Cerca("D'A");
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"D'Angelo"}));
}

TEST_F(FrmDatore, ATextTheFileCannotHoldIsRefusedNamingTheFieldAndItsCharactersInEveryEdit) {
  Apri();
  for (const auto& [colonna, etichetta] : std::vector<std::pair<std::string, std::string>>{
           {"COGNOME", "Cognome"}, {"NOME", "Nome"}, {"CODICEFISCALE", "Codice fiscale"},
           {"INDIRIZZO", "Indirizzo"}, {"CAP", "CAP"}, {"COMUNE", "Comune"},
           {"PROVINCIA", "Provincia"}, {"TELEFONO", "Telefono"}, {"EMAIL", "Email"},
           {"PATRONO", "Santo Patrono"}}) {
    SCOPED_TRACE(colonna);
    // New in each round, so its list holds this edit's message only and the exact comparison rules
    // out a second one.
    testing::TScriptedDialogs dialoghi;
    Clicca("btnNuovo");
    // A valid surname keeps the required-surname check from stopping the save first; in the
    // COGNOME round the next line replaces it.
    Scrivi("COGNOME", "Wang");
    // Two characters, so that they fit even PROVINCIA, the shortest of these edits.
    Scrivi(colonna, "王芳");
    Clicca("btnSalva");
    EXPECT_EQ(dialoghi.Texts(),
              std::vector<std::string>{etichetta + ": i caratteri 王芳 non si possono memorizzare."});
    // The focus goes to the refused edit, so the user lands on the text to correct.
    EXPECT_EQ(Form->focusWidget(), &Edit(colonna));
    EXPECT_EQ(Testo(colonna), "王芳");  // the typed text stays to be corrected
    EXPECT_TRUE(InModifica());
    Clicca("btnAnnulla");
  }
  EXPECT_EQ(Programma.Count("DATORI"), 0);

  // Letters the file would store as their base letter are refused as well; those it holds stay.
  Clicca("btnNuovo");
  Scrivi("COGNOME", "Wałęsa");
  Clicca("btnSalva");
  // Only the two letters that cannot be stored are named; the rest of the surname is left out of
  // the message.
  EXPECT_EQ(Dialoghi.Texts().back(), "Cognome: i caratteri łę non si possono memorizzare.");
  // The form is still editing the same new employer, so correcting the text is enough and no
  // further btnNuovo is needed.
  Scrivi("COGNOME", "Müller-Ñúñez");
  Scrivi("NOME", "Zoë");
  Scrivi("TELEFONO", "MLLZOE");
  Clicca("btnSalva");
  EXPECT_FALSE(InModifica());
  EXPECT_EQ(Colonna("COGNOME", "MLLZOE"), "Müller-Ñúñez");
  EXPECT_EQ(Colonna("NOME", "MLLZOE"), "Zoë");
}

// The tax code is stored in upper case; one that fails its check is kept only on Yes to the
// question, whose default is No; one another employer has, in any case, is refused naming them.
TEST_F(FrmDatore, TheTaxCodeIsStoredInUpperCaseCheckedAndNeverTwice) {
  QuattroDatori();
  Datore("Gialli", "Eva", "bncvee85b45f205m");  // stored in lower case before the check
  Apri();
  const std::string domanda =
      "Il codice fiscale RSSNAA90A41H501A non risulta valido. Salvare comunque?";
  // A valid code typed in small letters is raised without a question, and so is an eleven-digit
  // one accepted. RSSNAA90A41H501A differs from the valid code only in its last character, so it
  // raises the question: No stores no row, Yes stores it as it is. An empty code is stored as
  // NULL, which differs from nullopt, where there is no row at all. Neri7 is typed in capitals yet
  // collides with a code stored in small letters.
  const struct {
    const char* Cognome;
    const char* Digitato;
    TModalResult Risposta;  // mrNone: no question
    std::string Messaggio;  // the question or the refusal, "" for none
    std::optional<std::string> Salvato;  // the code stored; none: no row
  } casi[] = {
      {"Neri", "rssnaa90a41h501u", mrNone, "", "RSSNAA90A41H501U"},
      {"Neri2", "RSSNAA90A41H501A", mrNo, domanda, std::nullopt},
      {"Neri3", "rssnaa90a41h501a", mrYes, domanda, "RSSNAA90A41H501A"},
      {"Neri4", "12345678903", mrNone, "", "12345678903"},
      {"Neri5", "", mrNone, "", "NULL"},
      {"Neri6", "RSSMRA70A01H501s", mrNone,
       "Il codice fiscale RSSMRA70A01H501S è già registrato per Rossi Mario.", std::nullopt},
      {"Neri7", "BNCVEE85B45F205M", mrNone,
       "Il codice fiscale BNCVEE85B45F205M è già registrato per Gialli Eva.", std::nullopt},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Cognome);
    // Compares two optionals, so a row missing where one was expected fails just as a wrong code
    // does.
    EXPECT_EQ(SalvaNuovo("DATORI", caso.Cognome, {{"CODICEFISCALE", caso.Digitato}}, caso.Risposta,
                         caso.Messaggio, "CODICEFISCALE"),
              caso.Salvato);
  }
}

TEST_F(FrmDatore, AnEditUpdatesItsRowAndTheListShowsItsFirstRowAgain) {
  QuattroDatori();
  Apri();
  // The list opens on Bianchi, and one step down makes Rossi current, so the edit concerns a row
  // that is not the first.
  QTest::keyClick(&Griglia(), Qt::Key_Down);
  ASSERT_EQ(Testo("COGNOME"), "Rossi");
  Clicca("btnModifica");
  Scrivi("NOME", "Mario Luigi");
  Scrivi("PATRONO", "San Pietro");
  Scrivi("GIORNO_PATRONO", "29");
  Scrivi("MESE_PATRONO", "6");
  Clicca("btnSalva");
  EXPECT_TRUE(Dialoghi.Texts().empty());
  EXPECT_EQ(Colonna("NOME", kRossi), "Mario Luigi");
  EXPECT_EQ(Colonna("GIORNO_PATRONO", kRossi), "29");
  // Still four rows: the save changed the existing employer and did not add one.
  EXPECT_EQ(Programma.Count("DATORI"), 4);
  EXPECT_FALSE(InModifica());
  // After a save the list is back on its first row, so the edits show Bianchi and no longer the
  // employer just saved.
  EXPECT_EQ(Testo("COGNOME"), "Bianchi");
}

TEST_F(FrmDatore, SearchListsTheSurnamesOrNamesThatBeginWithTheTextCaseIgnoredAndLiterally) {
  QuattroDatori();
  Datore("D_Angelo", "Pia", "DNGPIA");
  Datore("DeAngelis", "Ida", "DNGIDA");
  Datore("Sconti!%", "Eva", "SCNEVA");
  Apri();
  Cerca("Ros");
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"Rossi", "Rossini"}));
  // The edits follow the first row found, not the employer shown before the search.
  EXPECT_EQ(Testo("COGNOME"), "Rossi");
  Cerca(" Ann ");  // a first name, trimmed
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"Bianchi"}));
  Cerca("bianchi");
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"Bianchi"}));
  Cerca("ROSS");
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"Rossi", "Rossini"}));
  Cerca("d_");  // "_" is no wildcard: DeAngelis stays out
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"D_Angelo"}));
  Cerca("sconti!%");
  // The exclamation mark too is matched as itself, next to a literal percent sign.
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"Sconti!%"}));
  Cerca("%");  // nor is "%"
  EXPECT_TRUE(Cognomi().empty());
  EXPECT_EQ(Testo("COGNOME"), "Sconti!%");  // an empty list leaves the edits alone
  Cerca("");
  // An empty search lifts the filter and lists all seven employers by surname.
  EXPECT_EQ(Cognomi(), (std::vector<std::string>{"Bianchi", "D_Angelo", "DeAngelis", "Rossi",
                                                 "Rossini", "Sconti!%", "Verdi"}));
}

TEST_F(FrmDatore, DeleteAsksAndNoKeepsTheRowWhileYesDeletesOnlyIt) {
  QuattroDatori();
  Apri();
  Dialoghi.Answer(mrNo);
  Clicca("btnElimina");
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  // With No as the default, pressing Enter at the question keeps the employer.
  EXPECT_EQ(Dialoghi.Records()[0].Default, mbNo);
  EXPECT_EQ(Dialoghi.Records()[0].Text, "Eliminare il datore selezionato?");
  EXPECT_EQ(Dialoghi.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  EXPECT_EQ(Programma.Count("DATORI"), 4);

  Dialoghi.Answer(mrYes);
  Clicca("btnElimina");
  EXPECT_EQ(Programma.Count("DATORI"), 3);
  EXPECT_EQ(Programma.Count("DATORI", "COGNOME='Bianchi'"), 0);
  // Once Bianchi is gone the edits show the row that is now first, not the deleted one.
  EXPECT_EQ(Testo("COGNOME"), "Rossi");
}

TEST_F(FrmDatore, ClosingWithEditsNotSavedAsksWhetherToSaveThem) {
  QuattroDatori();
  Apri();
  Clicca("btnModifica");  // nothing changed: no question
  Clicca("btnChiudi");
  EXPECT_FALSE(Form->isVisible());

  Apri();
  Clicca("btnNuovo");
  EXPECT_EQ(Form->focusWidget(), &Edit("COGNOME"));
  Scrivi("COGNOME", "Neri");
  Scrivi("CODICEFISCALE", kNeri);
  Dialoghi.Answer(mrCancel);  // Annulla: the form stays as it was
  Clicca("btnChiudi");
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Testo("COGNOME"), "Neri");
  Dialoghi.Answer(mrYes);
  // Esc typed in an edit closes the form by the same route as btnChiudi, with the same question,
  // and the Yes queued above saves the row.
  QTest::keyClick(&Edit("COGNOME"), Qt::Key_Escape);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Programma.Count("DATORI", "CODICEFISCALE='" + std::string(kNeri) + "'"), 1);
  // Two questions, for the Cancel and the Yes; the first closing, with nothing changed, added
  // none.
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{"Salvare le modifiche?", "Salvare le modifiche?"}));
  EXPECT_EQ(Dialoghi.Records()[0].Default, mbYes);

  // Yes with a save its check refuses: the message, and the form stays editing.
  Apri();
  Clicca("btnModifica");
  // Blanks the surname of Bianchi, the first in the list, which the save then refuses.
  Scrivi("COGNOME", " ");
  Dialoghi.Answer(mrYes);
  Form->close();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Dialoghi.Texts().back(), "Inserire il cognome.");
  // No drops the edits.
  Dialoghi.Answer(mrNo);
  Form->close();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(InModifica());
  // The blank surname never reached the table, neither by the refused save nor by the edits
  // dropped.
  EXPECT_EQ(Programma.Count("DATORI", "COGNOME='Bianchi'"), 1);
}

TEST_F(FrmDatore, EditAndDeleteDoNothingOnAnEmptyList) {
  Apri();
  Clicca("btnModifica");
  EXPECT_FALSE(InModifica());
  Clicca("btnElimina");  // no question: an unscripted one would fail the test
  EXPECT_TRUE(Dialoghi.Records().empty());
}

TEST_F(FrmDatore, AnEmployerGoneBehindTheFormIsNotFoundAndNothingIsInserted) {
  QuattroDatori();
  Apri();
  // The search leaves Rossi as the current row, so the edit below is of the employer about to
  // disappear.
  Cerca("Rossi");
  Clicca("btnModifica");
  // Deleted directly in the table while the form is editing, so the save has a row to update that
  // no longer exists.
  Programma.Execute("DELETE FROM DATORI WHERE CODICEFISCALE='" + std::string(kRossi) + "'");
  Scrivi("NOME", "Mario");
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{"Datore non trovato. Aggiornare l'elenco e riprovare."}));
  EXPECT_TRUE(InModifica());
  // Three rows left of four: the save did not put the missing employer back as a new one.
  EXPECT_EQ(Programma.Count("DATORI"), 3);
}

TEST_F(FrmDatore, WhileEditingGridAndSearchAreOffAndWhileViewingTheEditsFollowTheGrid) {
  QuattroDatori();
  Apri();
  Clicca("btnModifica");
  EXPECT_FALSE(Griglia().isEnabled());
  EXPECT_FALSE(Controllo("edCerca").isEnabled());
  EXPECT_FALSE(Controllo("btnNuovo").isEnabled());
  EXPECT_FALSE(Controllo("btnElimina").isEnabled());
  Scrivi("COGNOME", "Typed");
  Clicca("btnAnnulla");
  EXPECT_TRUE(Griglia().isEnabled());
  EXPECT_TRUE(Controllo("edCerca").isEnabled());
  // The cancel reads the edits again from the current row, so "Typed" is gone.
  EXPECT_EQ(Testo("COGNOME"), "Bianchi");

  QTest::keyClick(&Griglia(), Qt::Key_Down);
  EXPECT_EQ(Testo("COGNOME"), "Rossi");
  Dialoghi.Answer(mrYes);
  // Deletes Rossi, where the cursor was moved, and not the first row of the list.
  Clicca("btnElimina");
  EXPECT_EQ(Programma.Count("DATORI", "COGNOME='Rossi'"), 0);
  EXPECT_EQ(Programma.Count("DATORI"), 3);
}

TEST_F(FrmDatore, AnEngineErrorIsShownOnceAndTheFormStaysEditing) {
  QuattroDatori();
  // The form has no rule against equal surnames, so the second Rossi passes its checks and is
  // refused only by the engine, through this index.
  Programma.Execute("CREATE UNIQUE INDEX DATORI_COGNOME ON DATORI (COGNOME)");
  Apri();
  Clicca("btnNuovo");
  Scrivi("COGNOME", "Rossi");
  Clicca("btnSalva");
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Errore");
  EXPECT_TRUE(InModifica());
  EXPECT_TRUE(Form->isVisible());
  // What was typed survives the error, so the user can change the surname and save again.
  EXPECT_EQ(Testo("COGNOME"), "Rossi");
  EXPECT_EQ(Programma.Count("DATORI"), 4);
}

// The disk fills up inside the save (the rollback journal cannot be written): nothing of the row
// is stored, the error is shown once, and the form keeps what was typed, so that the same save
// goes through once there is room again.
TEST_F(FrmDatore, ADiskThatFillsUpDuringTheSaveStoresNothingAndKeepsTheTypedValues) {
  QuattroDatori();
  Apri();
  Clicca("btnNuovo");
  Scrivi("COGNOME", "Neri");
  Scrivi("CODICEFISCALE", kNeri);
  {
    // The failing file system is in force for this block only. Leaving it puts the normal one
    // back, so the second save finds room.
    testing::TFaultFileSystem guasti;
    guasti.DiskFullAfter(0);
    testing::TFileSystemOverride installato(guasti);
    Clicca("btnSalva");
  }
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_NE(Dialoghi.Records()[0].Text.find("No space left on device"), std::string::npos)
      << Dialoghi.Records()[0].Text;
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Testo("COGNOME"), "Neri");
  EXPECT_EQ(Testo("CODICEFISCALE"), kNeri);
  EXPECT_EQ(Programma.Count("DATORI"), 4);
  // The same click with nothing retyped: the values kept in the edits are enough to store the row.
  Clicca("btnSalva");
  // Still the one error of the first attempt, so the second save went through without a message.
  EXPECT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Colonna("COGNOME", kNeri), "Neri");
}

}  // namespace
}  // namespace orv
