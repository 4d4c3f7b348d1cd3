/*
 * Drives the workers' registry through its buttons, keys and edits as a user would, then compares
 * what the form shows, what the dialogs said and what DOMESTICI holds. A test that needs workers
 * in the list seeds them before Apri(), since the form opens on the stored rows. Dialog texts
 * accumulate over a test, so a count that has not grown proves a silent step, and an answer is set
 * before the click that raises its question. The two table-driven tests save one new worker per
 * row through SalvaNuovo, within a single open form.
 */
#include "app/core/FrmDomestico.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "app/core/DomesticoLogica.h"
#include "testing/ui/AnagraficaDiProva.h"

namespace orv {
namespace {

class FrmDomestico : public ::testing::Test, protected testing::TProvaAnagrafica<TFrmDomestico> {
protected:
  // Listed Bianchi, Esposito, Rossi; Esposito was born and has a citizenship on record.
  void TreLavoratori() {
    // Rossi goes in before Bianchi and Esposito, so a list that starts with Bianchi shows the
    // form's sorting and not the order of insertion.
    for (const std::string& valori : {"'Rossi', 'Ana', '" + std::string(kRossi) + "'",
                                     "'Bianchi', 'Eva', '" + std::string(kBianchi) + "'"})
      Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME, CODICEFISCALE) VALUES (" + valori +
                        ")");
    Programma.Execute(
        "INSERT INTO DOMESTICI (COGNOME, NOME, CODICEFISCALE, DATA_NASCITA, CITTADINANZA, NOTE) "
        "VALUES ('Esposito', 'Maria', '" + std::string(kEsposito) +
        "', '12/05/1980', 'Peruviana', 'Chiavi di casa')");
  }
  static constexpr const char* kRossi = "RSSNAA90A41H501U";
  static constexpr const char* kBianchi = "BNCVEE85B45F205M";
  static constexpr const char* kEsposito = "SPSMRA80E50F839L";
  // A null column comes back as the text NULL, which the tests compare with.
  std::string Colonna(const std::string& colonna, const std::string& cf) {
    return Programma.Value("SELECT " + colonna + " FROM DOMESTICI WHERE CODICEFISCALE='" + cf +
                           "'");
  }
};

TEST_F(FrmDomestico, OpensViewingWithTheIbanEditAndNoneForTheColumnsItKeeps) {
  TreLavoratori();
  Apri();
  EXPECT_EQ(Form->objectName(), "FrmDomestico");
  EXPECT_EQ(Form->Caption(), "Lavoratori domestici");
  EXPECT_EQ(Form->size(), QSize(984, 581));
  EXPECT_EQ(Edit("IBAN").maxLength(), 34);
  EXPECT_EQ(Edit("COGNOME").maxLength(), 50);
  EXPECT_EQ(Form->Edit("DATA_NASCITA"), nullptr);
  EXPECT_EQ(Form->Edit("CITTADINANZA"), nullptr);
  EXPECT_FALSE(InModifica());
  EXPECT_EQ(Testo("COGNOME"), "Bianchi");
}

TEST_F(FrmDomestico, ANewWorkerIsStoredTrimmedWithTheIbanInOneRun) {
  Apri();
  Clicca("btnNuovo");
  Scrivi("COGNOME", "   ");
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Inserire il cognome."}));
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Programma.Count("DOMESTICI"), 0);

  // The refused save left the new record in editing, so the same one is filled in without a second
  // btnNuovo.
  Scrivi("COGNOME", " Rossi ");
  Scrivi("NOME", " Ana");
  Scrivi("CODICEFISCALE", "rssnaa90a41h501u");
  // Seven groups, six inner blanks and one at either end make 35 characters, one over the edit's
  // limit of 34, so only the closing blank can be lost; 27 are stored.
  Scrivi("IBAN", " it60 X054 2811 1010 0000 0123 456 ");
  Clicca("btnSalva");
  // Still the one text of the first refusal: this save asked and refused nothing.
  EXPECT_EQ(Dialoghi.Texts().size(), 1u);
  EXPECT_FALSE(InModifica());
  EXPECT_EQ(Colonna("COGNOME", kRossi), "Rossi");
  EXPECT_EQ(Colonna("NOME", kRossi), "Ana");
  EXPECT_EQ(Colonna("IBAN", kRossi), "IT60X0542811101000000123456");
  EXPECT_EQ(Colonna("DATA_NASCITA", kRossi), "NULL");
  EXPECT_EQ(Testo("COGNOME"), "Rossi");
}

TEST_F(FrmDomestico, APastedNameTheFileCannotHoldIsRefusedAndNothingIsStored) {
  Apri();
  Clicca("btnNuovo");
  Scrivi("COGNOME", "Kowalski");
  Edit("NOME").setFocus();
  QApplication::clipboard()->setText("Łukasz");
  Edit("NOME").paste();
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{"Nome: il carattere Ł non si può memorizzare."}));
  EXPECT_EQ(Form->focusWidget(), &Edit("NOME"));
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Programma.Count("DOMESTICI"), 0);

  // With the name corrected the same record is tried again, and the refusal moves on to the IBAN.
  Scrivi("NOME", "Luca");
  Scrivi("IBAN", "IT60 X054 王");
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts().back(), "IBAN: il carattere 王 non si può memorizzare.");
  EXPECT_EQ(Programma.Count("DOMESTICI"), 0);
}

TEST_F(FrmDomestico, AnEditKeepsTheColumnsWithoutEditsAndTheWorkerStaysCurrent) {
  TreLavoratori();
  Apri();
  // Read from the table and not spelled out, so the comparison holds whatever form the date is
  // stored in.
  const std::string nascita = Colonna("DATA_NASCITA", kEsposito);
  QTest::keyClick(&Griglia(), Qt::Key_Down);
  ASSERT_EQ(Testo("COGNOME"), "Esposito");
  Clicca("btnModifica");
  Scrivi("TELEFONO", "06 1234");
  // 22 characters and 5 blanks; the blanks go and no question follows, so this IBAN passes the
  // check.
  Scrivi("IBAN", "GB82 WEST 1234 5698 7654 32");
  Clicca("btnSalva");
  EXPECT_TRUE(Dialoghi.Texts().empty());
  EXPECT_EQ(Colonna("TELEFONO", kEsposito), "06 1234");
  EXPECT_EQ(Colonna("IBAN", kEsposito), "GB82WEST12345698765432");
  EXPECT_EQ(Colonna("DATA_NASCITA", kEsposito), nascita);
  // Without this the equality above would also hold for a worker who never had a date.
  EXPECT_NE(nascita, "NULL");
  EXPECT_EQ(Colonna("CITTADINANZA", kEsposito), "Peruviana");
  EXPECT_EQ(Colonna("NOTE", kEsposito), "Chiavi di casa");
  EXPECT_EQ(CognomeCorrente(), "Esposito");
  EXPECT_EQ(Testo("COGNOME"), "Esposito");
  EXPECT_EQ(Programma.Count("DOMESTICI"), 3);
}

TEST_F(FrmDomestico, AWorkerGoneBehindTheFormIsNotFoundAndTheFormStaysEditing) {
  TreLavoratori();
  Apri();
  Clicca("btnModifica");
  // The form still edits Bianchi, the first of the list, when the row disappears, so the save has
  // nothing to update.
  Programma.Execute("DELETE FROM DOMESTICI WHERE COGNOME='Bianchi'");
  Scrivi("NOME", "Eva Maria");
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{"Lavoratore non trovato. Aggiornare l'elenco e riprovare."}));
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Programma.Count("DOMESTICI"), 2);
}

TEST_F(FrmDomestico, DeleteAsksAndYesDeletesTheWorkerTheEditsShow) {
  TreLavoratori();
  Apri();
  QTest::keyClick(&Griglia(), Qt::Key_Down);
  QTest::keyClick(&Griglia(), Qt::Key_Down);
  ASSERT_EQ(Testo("COGNOME"), "Rossi");
  Dialoghi.Answer(mrNo);
  Clicca("btnElimina");
  EXPECT_EQ(Programma.Count("DOMESTICI"), 3);
  Dialoghi.Answer(mrYes);
  Clicca("btnElimina");
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Eliminare il lavoratore selezionato?",
                                                        "Eliminare il lavoratore selezionato?"}));
  EXPECT_EQ(Programma.Count("DOMESTICI"), 2);
  EXPECT_EQ(Programma.Count("DOMESTICI", "COGNOME='Rossi'"), 0);
  // Rossi was the last row; after its deletion the form shows the first worker, not the neighbour
  // Esposito.
  EXPECT_EQ(Testo("COGNOME"), "Bianchi");
}

TEST_F(FrmDomestico, AnEngineErrorOnPostIsShownOnceAndTheFormStaysEditing) {
  TreLavoratori();
  // Makes the engine itself refuse a second Rossi, so that the failure comes from the post.
  Programma.Execute("CREATE UNIQUE INDEX DOMESTICI_COGNOME ON DOMESTICI (COGNOME)");
  Apri();
  Clicca("btnNuovo");
  Scrivi("COGNOME", "Rossi");
  Clicca("btnSalva");
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Errore");
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Programma.Count("DOMESTICI"), 3);
}

// An IBAN is stored without blanks and in upper case; one that fails its check is kept only on
// Yes to the question, whose default is No. The workers' tax codes are checked as the
// employers' are, another worker's code refused naming them.
TEST_F(FrmDomestico, TheIbanIsCheckedAndATaxCodeAnotherWorkerHasIsRefused) {
  TreLavoratori();
  Apri();
  // Its last digit is 7 where the valid IBAN of the other tests has 6, enough to fail the check.
  const std::string domanda =
      "L'IBAN IT60X0542811101000000123457 non risulta valido. Salvare comunque?";
  const struct {
    const char* Cognome;
    const char* Cf;
    const char* Iban;
    TModalResult Risposta;  // mrNone: no question
    std::string Messaggio;  // the question or the refusal, "" for none
    std::optional<std::string> Salvato;  // the IBAN stored; none: no row
  } casi[] = {
      {"Neri", "", "it60 x054 2811 1010 0000 0123 457", mrNo, domanda, std::nullopt},
      {"Neri2", "", "IT60X0542811101000000123457 ", mrYes, domanda,
       "IT60X0542811101000000123457"},
      {"Neri3", "", "", mrNone, "", ""},
      {"Neri4", "spsmra80e50f839l", "", mrNone,
       "Il codice fiscale SPSMRA80E50F839L è già registrato per Esposito Maria.", std::nullopt},
      // A tax code that fails its check is asked about before the IBAN: No stops there.
      {"Neri5", "SPSMRA80E50F839A", "IT60X0542811101000000123457", mrNo,
       "Il codice fiscale SPSMRA80E50F839A non risulta valido. Salvare comunque?", std::nullopt},
  };
  // The rows run in order on one form, and Neri4 is refused because TreLavoratori gave its tax
  // code to Esposito.
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Cognome);
    EXPECT_EQ(SalvaNuovo("DOMESTICI", caso.Cognome, {{"CODICEFISCALE", caso.Cf}, {"IBAN", caso.Iban}},
                         caso.Risposta, caso.Messaggio, "IBAN"),
              caso.Salvato);
  }
}

// Texts pasted from another program are kept as the lists show them: a control inside is one
// blank, no-break spaces at the ends go, a separate accent is composed with its letter; the tax
// code loses its blanks before its 16 characters are counted.
TEST_F(FrmDomestico, PastedTextsAreStoredAsTheListsShowThemAndTheTaxCodeWithoutBlanks) {
  Apri();
  const struct {
    const char* Cognome;
    const char* Colonna;
    const char* Digitato;
    std::string Messaggio;               // the refusal, "" for none
    std::optional<std::string> Salvato;  // the column stored; none: no row
  } casi[] = {
      {"Neri", "NOME", "Anna\nMaria", "", "Anna Maria"},
      {"Neri2", "NOME", "Anna\t \r\nMaria", "", "Anna Maria"},
      {"Neri3", "NOME", "\u00A0Maria\u00A0", "", "Maria"},
      {"Neri4", "NOME", "Jose\u0301", "", "José"},
      {"Neri5", "NOME", "Tri\u0323nh", "Nome: il carattere ị non si può memorizzare.",
       std::nullopt},
      {"Neri6", "CODICEFISCALE", "mll ldn 75e50 z112c", "", "MLLLDN75E50Z112C"},
      {"Neri7", "CODICEFISCALE", " MLL LDN 75E50 Z112C X ",
       "Il codice fiscale MLLLDN75E50Z112CX ha più di 16 caratteri.", std::nullopt},
  };
  // Neri6 types 19 characters that shrink to 16 and are stored; Neri7 types 23 that shrink to 17
  // and are refused. In Neri5 the i and the separate dot compose to one letter that cannot be
  // stored.
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Cognome);
    EXPECT_EQ(SalvaNuovo("DOMESTICI", caso.Cognome, {{caso.Colonna, caso.Digitato}}, mrNone,
                         caso.Messaggio, caso.Colonna),
              caso.Salvato);
  }
  // Twice the 16 of a tax code, leaving room for blanks: a limit of 16 would cut the 19 characters
  // of Neri6 to "mll ldn 75e50 z1".
  EXPECT_EQ(Edit("CODICEFISCALE").maxLength(), 32);
}

// Blanks go at the ends and in the middle alike, the tab with them: 21 characters become 16.
TEST(IbanSenzaSpazi, DropsEveryBlankAndControlCharacter) {
  EXPECT_EQ(IbanSenzaSpazi(" IT60 X054\t2811 1010 "), "IT60X05428111010");
  EXPECT_EQ(IbanSenzaSpazi(""), "");
}

}  // namespace
}  // namespace orv
