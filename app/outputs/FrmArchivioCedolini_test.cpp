#include "app/outputs/FrmArchivioCedolini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/DateTime.h"
#include "testing/RecordingDesktop.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

std::vector<std::string> Voci(const QComboBox& combo) {
  std::vector<std::string> voci;
  for (int i = 0; i < combo.count(); ++i) voci.push_back(combo.itemText(i).toStdString());
  return voci;
}

std::vector<std::string> Voci(const QListWidget& lista) {
  std::vector<std::string> voci;
  for (int i = 0; i < lista.count(); ++i) voci.push_back(lista.item(i)->text().toStdString());
  return voci;
}

// The user's choice of an item.
void Scegli(QComboBox& combo, const std::string& testo) {
  const int indice = combo.findText(QString::fromStdString(testo));
  ASSERT_GE(indice, 0) << testo;
  combo.setCurrentIndex(indice);
  emit combo.activated(indice);
}

// The archive of a scratch program, filled by the tests with folders and files, on the recording
// desktop.
class FrmArchivioCedoliniTest : public ::testing::Test {
protected:
  std::string Radice() const { return Programma.Folder() + "CedoliniPDF"; }
  // Makes the folder (and its parents) under the archive's root.
  void Cartella(const std::string& relativo) const {
    std::filesystem::create_directories(Radice() + "/" + relativo);
  }
  // Makes a file (and its folders) under the archive's root.
  void File(const std::string& relativo) const {
    std::filesystem::create_directories(std::filesystem::path(Radice() + "/" + relativo).parent_path());
    std::ofstream(Radice() + "/" + relativo) << "%PDF-1.4\n";
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  testing::TRecordingDesktop Desktop;
};

TEST_F(FrmArchivioCedoliniTest, ItOpensOnTheNewestYearWithItsFirstEmployerAndWorkerByName) {
  // Made newest first, and in cases where the bytes' order differs from the names'.
  Cartella("2026/Conti_Ada/Neri_Lia");
  File("2026/bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_01_D'Amico_Anna_Maria.pdf");
  File("2026/bianchi_Paolo/abate_Rita/b.pdf");
  File("2026/bianchi_Paolo/abate_Rita/A.PDF");
  File("2026/bianchi_Paolo/abate_Rita/c.txt");
  File("2026/bianchi_Paolo/abate_Rita/sub/d.pdf");
  Cartella("2026/bianchi_Paolo/abate_Rita/cartella.pdf");
  Cartella("2025/Conti_Ada");
  File("2026/leggimi.txt");

  TFrmArchivioCedolini form;
  EXPECT_EQ(form.objectName(), "FrmArchivioCedolini");
  EXPECT_EQ(form.Caption(), "Archivio cedolini PDF definitivi");
  EXPECT_EQ(form.size(), QSize(900, 560));
  EXPECT_EQ(Voci(*form.cbAnno), (std::vector<std::string>{"2025", "2026"}));
  EXPECT_EQ(form.cbAnno->currentText(), "2026");
  EXPECT_EQ(Voci(*form.cbDatore), (std::vector<std::string>{"bianchi_Paolo", "Conti_Ada"}));
  EXPECT_EQ(form.cbDatore->currentIndex(), 0);
  EXPECT_EQ(Voci(*form.cbLav), (std::vector<std::string>{"abate_Rita", "D'Amico_Anna_Maria"}));
  EXPECT_EQ(form.cbLav->currentIndex(), 0);
  EXPECT_EQ(Voci(*form.lbFiles), (std::vector<std::string>{"A.PDF", "b.pdf"}));
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

TEST_F(FrmArchivioCedoliniTest, EachChoiceReloadsTheListsBelowItAndAggiornaReloadsAll) {
  File("2026/Bianchi_Paolo/Abate_Rita/Cedolino_2026_02_Abate_Rita.pdf");
  File("2026/Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_03_D'Amico_Anna_Maria.pdf");
  File("2026/Conti_Ada/Neri_Lia/Cedolino_2026_01_Neri_Lia.pdf");
  Cartella("2025");
  TFrmArchivioCedolini form;

  Scegli(*form.cbLav, "D'Amico_Anna_Maria");
  EXPECT_EQ(Voci(*form.lbFiles),
            std::vector<std::string>{"Cedolino_2026_03_D'Amico_Anna_Maria.pdf"});
  Scegli(*form.cbDatore, "Conti_Ada");
  EXPECT_EQ(Voci(*form.cbLav), std::vector<std::string>{"Neri_Lia"});
  EXPECT_EQ(Voci(*form.lbFiles), std::vector<std::string>{"Cedolino_2026_01_Neri_Lia.pdf"});
  // A year without employers empties every list below it, without a message.
  Scegli(*form.cbAnno, "2025");
  EXPECT_EQ(form.cbDatore->count(), 0);
  EXPECT_EQ(form.cbLav->count(), 0);
  EXPECT_EQ(form.lbFiles->count(), 0);
  // A worker's folder removed behind the form's back lists nothing.
  Scegli(*form.cbAnno, "2026");
  std::filesystem::remove_all(Radice() + "/2026/Bianchi_Paolo/Abate_Rita");
  Scegli(*form.cbLav, "Abate_Rita");
  EXPECT_EQ(form.lbFiles->count(), 0);

  // Payslips filed while the form is open show after "Aggiorna", from the newest year down.
  File("2027/Bianchi_Paolo/Abate_Rita/Cedolino_2027_01_Abate_Rita.pdf");
  form.btnAggiorna->click();
  EXPECT_EQ(Voci(*form.cbAnno), (std::vector<std::string>{"2025", "2026", "2027"}));
  EXPECT_EQ(form.cbAnno->currentText(), "2027");
  EXPECT_EQ(Voci(*form.lbFiles), std::vector<std::string>{"Cedolino_2027_01_Abate_Rita.pdf"});
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

TEST_F(FrmArchivioCedoliniTest, TheChosenFileIsShownOrPrintedAgainOnTheDesktop) {
  File("2026/Bianchi_Paolo/Abate_Rita/A.PDF");
  File("2026/Bianchi_Paolo/Abate_Rita/b.pdf");
  TFrmArchivioCedolini form;
  const std::string nessuno = "Selezionare un cedolino.";
  const std::string domanda = "Inviare alla stampante predefinita il PDF selezionato?";

  form.btnVisualizza->click();
  form.btnRistampa->click();
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{nessuno, nessuno}));

  const std::string b = Radice() + "/2026/Bianchi_Paolo/Abate_Rita/b.pdf";
  ASSERT_EQ(b.front(), '/');
  form.lbFiles->setCurrentRow(1);
  form.btnVisualizza->click();
  emit form.lbFiles->itemDoubleClicked(form.lbFiles->item(1));
  EXPECT_EQ(Desktop.Opened, (std::vector<std::string>{b, b}));

  Dialoghi.Answer(mrNo);
  form.btnRistampa->click();
  EXPECT_TRUE(Desktop.Printed.empty());
  Dialoghi.Answer(mrYes);
  form.btnRistampa->click();
  EXPECT_EQ(Desktop.Printed, std::vector<std::string>{b});
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{nessuno, nessuno, domanda, domanda}));
  EXPECT_EQ(Dialoghi.Records()[2].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));

  // A spooler that fails is named with what it said, a missing one too; the PDF viewer is not
  // blamed for either.
  const struct {
    TDesktopResult Esito;
    std::string Messaggio;
  } stampe[] = {
      {{dsFailed, "lp", 1, "lp: Error - No default destination."},
       "Stampa non riuscita: lp: Error - No default destination."},
      {{dsFailed, "lp", 1, ""}, "Stampa non riuscita: lp terminato con codice 1."},
      {{dsMissing, "lp", 0, ""}, "Stampa non riuscita: lp non trovato."},
      {{dsTimedOut, "lp", 0, ""},
       "Stampa non riuscita: lp non ha risposto entro il tempo previsto."},
  };
  for (const auto& stampa : stampe) {
    Desktop.PrintResult = stampa.Esito;
    Dialoghi.Answer(mrYes);
    form.btnRistampa->click();
    EXPECT_EQ(Dialoghi.Texts().back(), stampa.Messaggio);
  }

  // No program to open the PDF with: the user is told, with what failed.
  Desktop.OpenResult = {dsMissing, "xdg-open", 0, ""};
  form.btnVisualizza->click();
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Nessun programma per aprire i PDF: installare un lettore PDF.\n(xdg-open non "
            "trovato)");
  Desktop.OpenResult = {dsFailed, "xdg-open", 3, ""};
  form.btnVisualizza->click();
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Nessun programma per aprire i PDF: installare un lettore PDF.\n(xdg-open terminato "
            "con codice 3)");
  Desktop.OpenResult = {dsFailed, "xdg-open", 4, ""};
  form.btnCartella->click();
  EXPECT_EQ(Dialoghi.Texts().back().rfind("Impossibile aprire la cartella: " + Radice(), 0), 0u);
}

TEST_F(FrmArchivioCedoliniTest, OpenFolderOpensTheDeepestFolderChosenAndMakesIt) {
  {
    // An empty archive, even one not made yet, opens on its root.
    ASSERT_FALSE(std::filesystem::exists(Radice()));
    TFrmArchivioCedolini vuoto;
    EXPECT_EQ(vuoto.cbAnno->count(), 0);
    EXPECT_EQ(vuoto.lbFiles->count(), 0);
    vuoto.btnCartella->click();
    EXPECT_EQ(Desktop.Opened, std::vector<std::string>{Programma.Folder() + "CedoliniPDF"});
    EXPECT_TRUE(std::filesystem::is_directory(Radice()));
  }
  File("2026/Bianchi_Paolo/Abate_Rita/A.pdf");
  TFrmArchivioCedolini form;
  const std::string lavoratore = Radice() + "/2026/Bianchi_Paolo/Abate_Rita";
  form.btnCartella->click();  // no file chosen: the worker's folder
  form.lbFiles->setCurrentRow(0);
  form.btnCartella->click();
  // The folder of a file gone meanwhile is made again before it is opened.
  std::filesystem::remove_all(lavoratore);
  form.btnCartella->click();
  EXPECT_TRUE(std::filesystem::is_directory(lavoratore));
  EXPECT_EQ(Desktop.Opened, (std::vector<std::string>{Radice(), lavoratore, lavoratore, lavoratore}));
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

}  // namespace
}  // namespace orv
