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
    for (const char* valori : {"'Rossi', 'Ana', 'R1'", "'Bianchi', 'Eva', 'B1'"})
      Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME, CODICEFISCALE) VALUES (" +
                        std::string(valori) + ")");
    Programma.Execute(
        "INSERT INTO DOMESTICI (COGNOME, NOME, CODICEFISCALE, DATA_NASCITA, CITTADINANZA, NOTE) "
        "VALUES ('Esposito', 'Maria', 'E1', '12/05/1980', 'Peruviana', 'Chiavi di casa')");
  }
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

  Scrivi("COGNOME", " Rossi ");
  Scrivi("NOME", " Ana");
  Scrivi("CODICEFISCALE", "R1 ");
  Scrivi("IBAN", " IT60 X054 2811 1010 ");
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts().size(), 1u);
  EXPECT_FALSE(InModifica());
  EXPECT_EQ(Colonna("COGNOME", "R1"), "Rossi");
  EXPECT_EQ(Colonna("NOME", "R1"), "Ana");
  EXPECT_EQ(Colonna("IBAN", "R1"), "IT60X05428111010");
  EXPECT_EQ(Colonna("DATA_NASCITA", "R1"), "NULL");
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

  Scrivi("NOME", "Luca");
  Scrivi("IBAN", "IT60 X054 王");
  Clicca("btnSalva");
  EXPECT_EQ(Dialoghi.Texts().back(), "IBAN: il carattere 王 non si può memorizzare.");
  EXPECT_EQ(Programma.Count("DOMESTICI"), 0);
}

TEST_F(FrmDomestico, AnEditKeepsTheColumnsWithoutEditsAndTheWorkerStaysCurrent) {
  TreLavoratori();
  Apri();
  const std::string nascita = Colonna("DATA_NASCITA", "E1");
  QTest::keyClick(&Griglia(), Qt::Key_Down);
  ASSERT_EQ(Testo("COGNOME"), "Esposito");
  Clicca("btnModifica");
  Scrivi("TELEFONO", "06 1234");
  Scrivi("IBAN", "IT60 X054");
  Clicca("btnSalva");
  EXPECT_TRUE(Dialoghi.Texts().empty());
  EXPECT_EQ(Colonna("TELEFONO", "E1"), "06 1234");
  EXPECT_EQ(Colonna("IBAN", "E1"), "IT60X054");
  EXPECT_EQ(Colonna("DATA_NASCITA", "E1"), nascita);
  EXPECT_NE(nascita, "NULL");
  EXPECT_EQ(Colonna("CITTADINANZA", "E1"), "Peruviana");
  EXPECT_EQ(Colonna("NOTE", "E1"), "Chiavi di casa");
  EXPECT_EQ(CognomeCorrente(), "Esposito");
  EXPECT_EQ(Testo("COGNOME"), "Esposito");
  EXPECT_EQ(Programma.Count("DOMESTICI"), 3);
}

TEST_F(FrmDomestico, AWorkerGoneBehindTheFormIsNotFoundAndTheFormStaysEditing) {
  TreLavoratori();
  Apri();
  Clicca("btnModifica");
  Programma.Execute("DELETE FROM DOMESTICI WHERE CODICEFISCALE='B1'");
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
  EXPECT_EQ(Testo("COGNOME"), "Bianchi");
}

TEST_F(FrmDomestico, AnEngineErrorOnPostIsShownOnceAndTheFormStaysEditing) {
  TreLavoratori();
  Programma.Execute("CREATE UNIQUE INDEX DOMESTICI_CF ON DOMESTICI (CODICEFISCALE)");
  Apri();
  Clicca("btnNuovo");
  Scrivi("COGNOME", "Neri");
  Scrivi("CODICEFISCALE", "R1");
  Clicca("btnSalva");
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Errore");
  EXPECT_TRUE(InModifica());
  EXPECT_EQ(Programma.Count("DOMESTICI"), 3);
}

TEST(IbanSenzaSpazi, DropsEveryBlankAndControlCharacter) {
  EXPECT_EQ(IbanSenzaSpazi(" IT60 X054\t2811 1010 "), "IT60X05428111010");
  EXPECT_EQ(IbanSenzaSpazi(""), "");
}

}  // namespace
}  // namespace orv
