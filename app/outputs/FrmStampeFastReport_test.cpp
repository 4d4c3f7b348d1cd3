#include "app/outputs/FrmStampeFastReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/LetturaNumeri.h"
#include "platform/os/DateTime.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/FaultFileSystem.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Reads in binary so that two states of a PDF can be compared byte for byte. A file that is
// missing or cannot be opened gives an empty string, the same as an empty file.
std::string Contenuto(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame on 15/04/2026 at 10:00 over two relationships of the employer Bianchi Paolo, with
// D'Amico Anna Maria and with Abate Rita, and documents of its own: each is one page reading the
// document's kind and the number of documents made so far, and records what it was asked for.
class FrmStampeFastReportTest : public ::testing::Test {
protected:
  // D'Amico is entered before Abate although the form lists by worker's name, so the order of
  // entry and the order of the list differ and a mix-up of row and ID shows. The ID fields are
  // filled here, after the people they refer to exist.
  FrmStampeFastReportTest() {
    Programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Paolo')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('D''Amico', 'Anna Maria')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Abate', 'Rita')");
    // The apostrophe is doubled because Rapporto puts the name into the SQL text as it stands.
    IdDAmico = Rapporto("D''Amico");
    IdAbate = Rapporto("Abate");
  }

  // Joins every employer with the workers of that surname. With one employer and distinct surnames
  // this adds exactly one row, whose ID is then read back as the highest in the table.
  int Rapporto(const std::string& cognome) {
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, LIVELLO, ATTIVO) SELECT D.ID, L.ID, "
        "'B', True FROM DATORI D, DOMESTICI L WHERE L.COGNOME='" + cognome + "'");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }

  // The returned function holds a pointer to the fixture, so it must not be called after the test
  // has ended; the kind is copied into it.
  TPreparaStampa Documento(const std::string& tipo) {
    return [this, tipo](const TSelezioneStampa& selezione) {
      // Logged before the text is composed, so the first document is number 1. The count runs
      // across all kinds: a payslip followed by a settlement gives "Cedolino numero 1" and
      // "Liquidazione numero 2".
      Richieste.push_back({tipo, selezione});
      auto report = std::make_unique<TfrxReport>();
      report->GetReportOptions().SetName(tipo);
      TfrxReportTitle& banda = report->AddPage().AddBand<TfrxReportTitle>();
      banda.SetHeight(40);
      TfrxMemoView& testo = banda.AddMemo();
      testo.SetBounds(0, 0, 600, 30);
      testo.SetText(tipo + " numero " + std::to_string(Richieste.size()));
      return report;
    };
  }
  // The position decides which document a preparation serves: payslip, settlement, termination
  // letter, certification. All four have the same type, so the compiler would not notice a wrong
  // order.
  TPreparazioniStampa Documenti() {
    return {Documento("Cedolino"), Documento("Liquidazione"), Documento("Lettera"),
            Documento("Certificazione")};
  }
  std::unique_ptr<TFrmStampeFastReport> Form() {
    return std::make_unique<TFrmStampeFastReport>(nullptr, Documenti());
  }

  struct TRichiesta {
    std::string Tipo;
    TSelezioneStampa Selezione;
  };

  testing::TProgramFixture Programma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int IdDAmico = 0;
  int IdAbate = 0;
  // Every document asked for, in order, including those whose PDF was then refused or not
  // archived.
  std::vector<TRichiesta> Richieste;
};

TEST_F(FrmStampeFastReportTest, TheFormOpensOnEveryRelationshipTheCurrentMonthAndYear) {
  // Done before Form(), which reads the list in its constructor.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET ATTIVO=False WHERE ID=" + std::to_string(IdAbate));
  const auto form = Form();
  EXPECT_EQ(form->objectName(), "FrmStampeFastReport");
  EXPECT_EQ(form->Caption(), "Stampe FastReport - modelli FR3");
  EXPECT_EQ(form->size(), QSize(784, 255));
  // Ended relationships too, by worker.
  ASSERT_EQ(form->cbRapporto->count(), 2);
  EXPECT_EQ(form->cbRapporto->itemText(0).toStdString(), "Abate Rita - Bianchi Paolo");
  EXPECT_EQ(form->cbRapporto->itemText(1).toStdString(), "D'Amico Anna Maria - Bianchi Paolo");
  // The first row is chosen on opening: Abate, although entered second.
  EXPECT_EQ(form->IDRapportoSelezionato(), IdAbate);
  ASSERT_EQ(form->cbMese->count(), 12);
  EXPECT_EQ(form->cbMese->currentText().toStdString(), "Aprile");
  // April is row 3 of the combo, counted from 0, and month 4.
  EXPECT_EQ(form->MeseSelezionato(), 4);
  EXPECT_EQ(form->edAnno->text().toStdString(), "2026");

  form->SelezionaRapporto(IdDAmico);
  EXPECT_EQ(form->IDRapportoSelezionato(), IdDAmico);
  form->SelezionaRapporto(999);  // not listed: the choice stays
  EXPECT_EQ(form->IDRapportoSelezionato(), IdDAmico);
  form->edAnno->setText("duemila");
  // Called directly, outside the LeggendoNumeri wrapper of the buttons, the exception reaches the
  // test. Text that is no number is refused and not replaced by the current year.
  EXPECT_THROW(form->AnnoSelezionato(), ENumeroNonValido);
  // Row -1 means no choice in a QComboBox, which reads as ID 0.
  form->cbRapporto->setCurrentIndex(-1);
  EXPECT_EQ(form->IDRapportoSelezionato(), 0);

  const std::vector<std::pair<QPushButton*, const char*>> pulsanti = {
      {form->btnCedolino, "Anteprima cedolino"},
      {form->btnCedolinoPDF, "Cedolino PDF"},
      {form->btnLiquidazione, "Anteprima liquidazione"},
      {form->btnLiquidazionePDF, "Liquidazione PDF"},
      {form->btnCertificazione, "Certificazione annuale"},
      {form->btnCertificazionePDF, "Certificazione PDF"},
      {form->btnChiudi, "Chiudi"}};
  for (const auto& [pulsante, testo] : pulsanti) {
    EXPECT_EQ(pulsante->text().toStdString(), testo);
    EXPECT_EQ(pulsante->objectName().toStdString().substr(0, 3), "btn");
  }
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

// Without the workers' table the list cannot be read. FormCreate fills month and year before it
// loads the list, so both are still right and the combo alone stays empty.
TEST_F(FrmStampeFastReportTest, ARelationshipListThatFailsIsShownAndTheFormStillOpens) {
  Programma.Execute("DROP TABLE DOMESTICI");
  const auto form = Form();
  // This one record appears while the form is being constructed, before any button is touched.
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Errore");
  EXPECT_EQ(form->cbRapporto->count(), 0);
  EXPECT_EQ(form->IDRapportoSelezionato(), 0);
  EXPECT_EQ(form->cbMese->currentText().toStdString(), "Aprile");
  EXPECT_EQ(form->edAnno->text().toStdString(), "2026");
}

TEST_F(FrmStampeFastReportTest, EachPreviewButtonShowsItsDocumentForTheChoiceOfTheMoment) {
  testing::TRecordingPreviews anteprime;
  const auto form = Form();
  form->SelezionaRapporto(IdDAmico);
  // Row 2 is March, so the requests must carry month 3.
  form->cbMese->setCurrentIndex(2);
  // The spaces around the year are ignored: the requests carry 2025.
  form->edAnno->setText(" 2025 ");
  form->btnCedolino->click();
  form->btnLiquidazione->click();
  // Changed between two clicks to show that the choice is read at each click: the first two
  // requests carry D'Amico, the third Abate.
  form->SelezionaRapporto(IdAbate);
  form->btnCertificazione->click();
  // These are the names Documento gives the reports, not the text on their pages.
  EXPECT_EQ(anteprime.Shown,
            (std::vector<std::string>{"Cedolino", "Liquidazione", "Certificazione"}));
  ASSERT_EQ(Richieste.size(), 3u);
  const std::vector<std::pair<std::string, int>> attese = {
      {"Cedolino", IdDAmico}, {"Liquidazione", IdDAmico}, {"Certificazione", IdAbate}};
  for (size_t i = 0; i < attese.size(); ++i) {
    EXPECT_EQ(Richieste[i].Tipo, attese[i].first);
    EXPECT_EQ(Richieste[i].Selezione.IDRapporto, attese[i].second) << i;
    EXPECT_EQ(Richieste[i].Selezione.Anno, 2025) << i;
    EXPECT_EQ(Richieste[i].Selezione.Mese, 3) << i;
  }
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

// The settlement goes to a file picked in a dialog, unlike payslip and certification, which have a
// fixed place in the archive.
TEST_F(FrmStampeFastReportTest, TheSettlementIsSavedWhereTheUserChooses) {
  const auto form = Form();
  form->SelezionaRapporto(IdDAmico);
  const std::string nome = "Liquidazione_" + std::to_string(IdDAmico) + ".pdf";
  // This answer names no file; the first click serves to check what the dialog offers.
  Dialoghi.AnswerFile("");
  form->btnLiquidazionePDF->click();
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  const testing::TDialogRecord& dialogo = Dialoghi.Records()[0];
  EXPECT_EQ(dialogo.Kind, "SaveFileName");
  EXPECT_EQ(dialogo.Text, "File PDF (*.pdf)|*.pdf");
  EXPECT_EQ(dialogo.DefaultExt, "pdf");
  EXPECT_EQ(dialogo.ProposedName, nome);
  EXPECT_EQ(dialogo.Folder, "") << "without a settlement: the program's folder";

  // With a settlement the dialog opens where its termination letter is filed.
  Programma.Execute("INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO, DATA_CESSAZIONE) VALUES (" +
                    std::to_string(IdDAmico) + ", '2026-03-31')");
  const std::string scelto = Programma.Folder() + "altrove/" + nome;
  std::filesystem::create_directories(Programma.Folder() + "altrove");
  Dialoghi.AnswerFile(scelto);
  form->btnLiquidazionePDF->click();
  // The folder is made of the year of DATA_CESSAZIONE and the worker's name, with spaces turned
  // into underscores and the apostrophe kept. The dialog merely opens there: the file goes to the
  // path chosen in it.
  EXPECT_EQ(Dialoghi.Records()[1].Folder,
            Programma.Folder() + "DocumentiCessazione/2026/D'Amico_Anna_Maria");
  EXPECT_EQ(Dialoghi.Texts().back(), "PDF creato: " + scelto);
  // Number 2, because the first click had already made a document although no file was saved.
  EXPECT_NE(testing::PdfText(scelto).find("Liquidazione numero 2"), std::string::npos);
  // Nothing of the settlement is archived.
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "CedoliniPDF/2026"));
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "CertificazioniAnnuali"));
}

// Runs the same three clicks for both archived documents: a first filing without a question, a
// refusal that leaves the file as it was, and a consent that replaces it.
TEST_F(FrmStampeFastReportTest, AnArchivedPayslipOrCertificationIsReplacedOnlyAfterAYes) {
  struct TCaso {
    // A pointer to member, because the table is written before the form of each case exists.
    QPushButton* TFrmStampeFastReport::*Pulsante;
    std::string Percorso;
    std::string Domanda;
    std::string Archiviato;
    std::string Tipo;
  };
  const std::vector<TCaso> casi = {
      {&TFrmStampeFastReport::btnCedolinoPDF,
       "CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_03_D'Amico_Anna_Maria.pdf",
       "Esiste gia' un cedolino definitivo per questo lavoratore e mese.\n%s\n\nSostituirlo?",
       "Cedolino PDF archiviato in:\n", "Cedolino"},
      {&TFrmStampeFastReport::btnCertificazionePDF,
       "CertificazioniAnnuali/2026/D'Amico_Anna_Maria/Certificazione_2026_D'Amico_Anna_Maria.pdf",
       "Esiste gia' la certificazione annuale per questo lavoratore e anno.\n%s\n\nSostituirla?",
       "Certificazione PDF archiviata in:\n", "Certificazione"},
  };
  for (const TCaso& caso : casi) {
    SCOPED_TRACE(caso.Tipo);
    // A new script for each case makes its records count from 0, and clearing Richieste makes the
    // documents count from 1 again.
    testing::TScriptedDialogs dialoghi;
    Richieste.clear();
    const auto form = Form();
    form->SelezionaRapporto(IdDAmico);
    // March, which gives the "2026_03" in the payslip's path; the year stays at the fixture's
    // 2026.
    form->cbMese->setCurrentIndex(2);
    QPushButton* pulsante = (*form).*caso.Pulsante;
    const std::string percorso = Programma.Folder() + caso.Percorso;
    std::string domanda = caso.Domanda;
    // The two characters "%s" give way to the full path, which the question shows on a line of its
    // own.
    domanda.replace(domanda.find("%s"), 2, percorso);

    pulsante->click();
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Archiviato + percorso});
    // Kept to prove below that a refusal does not touch a single byte.
    const std::string primo = Contenuto(percorso);
    EXPECT_NE(testing::PdfText(percorso).find(caso.Tipo + " numero 1"), std::string::npos);
    EXPECT_THAT(testing::RunTool("pdfinfo " + testing::Quoted(percorso)),
                ::testing::ContainsRegex("Pages: +1\n"));

    // The file now exists, so the click asks first. After a No there is no second message: the
    // records are the first filing and the question.
    dialoghi.Answer(mrNo);
    pulsante->click();
    ASSERT_EQ(dialoghi.Records().size(), 2u);
    EXPECT_EQ(dialoghi.Records()[1].Text, domanda);
    EXPECT_EQ(dialoghi.Records()[1].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(Contenuto(percorso), primo);

    dialoghi.Answer(mrYes);
    pulsante->click();
    // Four texts from three clicks: filed, asked and refused, asked, filed again.
    EXPECT_EQ(dialoghi.Texts(),
              (std::vector<std::string>{caso.Archiviato + percorso, domanda, domanda,
                                        caso.Archiviato + percorso}));
    // Number 3, since the refused click had made document 2 without filing it.
    EXPECT_NE(testing::PdfText(percorso).find(caso.Tipo + " numero 3"), std::string::npos);
    // The folder holds the document alone: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                                std::filesystem::path(percorso).parent_path()),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(FrmStampeFastReportTest, WithoutTheRelationshipsRowNoArchiveFolderIsFound) {
  const auto form = Form();
  form->SelezionaRapporto(IdDAmico);
  // Deleted after the form has loaded its list, so the combo still offers the relationship and
  // passes on its ID, but the names that make up the folder can no longer be found. Both buttons
  // must say so and create no folder.
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(IdDAmico));
  form->btnCedolinoPDF->click();
  form->btnCertificazionePDF->click();
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{"Impossibile determinare la cartella del cedolino.",
                                      "Impossibile determinare la cartella della certificazione."}));
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "CedoliniPDF/2026"));
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "CertificazioniAnnuali"));
}

// The form has no button for the letter, so the test calls the logic directly, with the selection
// the form would pass.
TEST_F(FrmStampeFastReportTest, TheTerminationLetterIsArchivedAndReplacedUnasked) {
  const auto form = Form();
  form->SelezionaRapporto(IdDAmico);
  // Without a settlement the letter is not archived, and nothing says so.
  form->Logica().SalvaLetteraCessazionePDF(form->Selezione());
  EXPECT_TRUE(Dialoghi.Texts().empty());
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "DocumentiCessazione"));

  Programma.Execute("INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO, DATA_CESSAZIONE) VALUES (" +
                    std::to_string(IdDAmico) + ", '2026-03-31')");
  // The date of termination, 2026-03-31, gives both the year's folder and the 20260331 in the file
  // name.
  const std::string percorso = Programma.Folder() +
                               "DocumentiCessazione/2026/D'Amico_Anna_Maria/"
                               "Lettera_Cessazione_20260331.pdf";
  const std::string archiviata = "Lettera di cessazione archiviata in:\n" + percorso;
  form->Logica().SalvaLetteraCessazionePDF(form->Selezione());
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{archiviata});
  // Number 2: the call made before the settlement existed had prepared a letter too, though it
  // filed none.
  EXPECT_NE(testing::PdfText(percorso).find("Lettera numero 2"), std::string::npos);
  form->Logica().SalvaLetteraCessazionePDF(form->Selezione());
  // The same message twice and no question between them: unlike the payslip, an existing letter is
  // replaced without asking.
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{archiviata, archiviata}));
  EXPECT_NE(testing::PdfText(percorso).find("Lettera numero 3"), std::string::npos);
}

TEST_F(FrmStampeFastReportTest, CertificationModeLeavesTheRelationshipTheYearAndTheCertification) {
  testing::TRecordingPreviews anteprime;
  const std::unique_ptr<TForm> creata = CreaFrmStampeFastReportModalita(nullptr, "ModalitaCertificazione");
  // The function returns a TForm; the cast to a reference raises std::bad_cast, failing the test,
  // should the form be of another class.
  auto& form = dynamic_cast<TFrmStampeFastReport&>(*creata);
  EXPECT_EQ(form.Caption(), "Certificazione annuale delle somme corrisposte");
  // The form is not shown here, so isVisible() would be false for every control. isHidden() tells
  // those hidden on purpose from those merely waiting for their parent to be shown.
  for (QWidget* nascosto :
       std::vector<QWidget*>{form.lblMese, form.cbMese, form.btnCedolino, form.btnCedolinoPDF,
                             form.btnLiquidazione, form.btnLiquidazionePDF})
    EXPECT_TRUE(nascosto->isHidden()) << nascosto->objectName().toStdString();
  for (QWidget* visibile : std::vector<QWidget*>{form.lblRapporto, form.cbRapporto, form.lblAnno,
                                                 form.edAnno, form.btnCertificazione,
                                                 form.btnCertificazionePDF, form.btnChiudi})
    EXPECT_FALSE(visibile->isHidden()) << visibile->objectName().toStdString();
  // The year stands in the first column, under the relationship's label, beside its own label.
  EXPECT_EQ(form.lblAnno->x(), form.lblRapporto->x());
  EXPECT_EQ(form.edAnno->x(), form.cbRapporto->x());
  EXPECT_EQ(form.btnCertificazione->text().toStdString(), "Anteprima certificazione");
  EXPECT_EQ(form.btnCertificazionePDF->text().toStdString(), "Certificazione PDF");

  // The temporary form lives until the end of the whole expression, long enough for its caption to
  // be compared.
  EXPECT_EQ(dynamic_cast<TFrmStampeFastReport&>(*CreaFrmStampeFastReportModalita(nullptr, ""))
                .Caption(),
            "Stampe FastReport - modelli FR3");
  EXPECT_THROW(CreaFrmStampeFastReportModalita(nullptr, "ModalitaPagoPA"), std::logic_error);
}

TEST_F(FrmStampeFastReportTest, AFailedArchiveExportShowsItsErrorAndKeepsTheOldFile) {
  const auto form = Form();
  form->SelezionaRapporto(IdDAmico);
  form->cbMese->setCurrentIndex(2);
  // This first filing succeeds and leaves the file that the failed one must not harm.
  form->btnCedolinoPDF->click();
  const std::string percorso =
      Programma.Folder() +
      "CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_03_D'Amico_Anna_Maria.pdf";
  const std::string primo = Contenuto(percorso);
  // Contenuto also gives an empty string for a missing file, so without this check the comparison
  // at the end could hold with no file at all.
  ASSERT_FALSE(primo.empty());

  // A second script, so that its records start with the question about replacing the file.
  testing::TScriptedDialogs dialoghi;
  testing::TFaultFileSystem guasto;
  // Installed after the first filing, which must work. Declared after guasto, it is destroyed
  // first and so does not outlast the object it points the program to.
  testing::TFileSystemOverride installa(guasto);
  // Every rename from the first on fails with "no space left on device". This strikes where the
  // finished PDF would take the place of the old one, the last moment at which the old file could
  // be lost.
  guasto.FailFrom(testing::TFileOp::Rename, 1, ENOSPC);
  dialoghi.Answer(mrYes);
  form->btnCedolinoPDF->click();
  ASSERT_EQ(dialoghi.Records().size(), 2u);
  EXPECT_EQ(dialoghi.Records()[1].Caption, "Errore");
  // The error names the file the user knows, not a temporary one.
  EXPECT_THAT(dialoghi.Records()[1].Text,
              ::testing::StartsWith("Cannot write the file " + percorso + ": "));
  for (const std::string& testo : dialoghi.Texts())
    EXPECT_EQ(testo.find("archiviato"), std::string::npos) << testo;
  EXPECT_EQ(Contenuto(percorso), primo);
  // One entry in the folder: the old PDF, with nothing left over from the failed export.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                              std::filesystem::path(percorso).parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FrmStampeFastReportTest, WhatIsNotPreparedIsNeitherShownNorFiled) {
  testing::TRecordingPreviews anteprime;
  // A document without pages the report cannot lay out; a missing one answers nothing; a
  // document not yet part of the program has no button effect at all.
  const TPreparaStampa senzaPagine = [](const TSelezioneStampa&) {
    return std::make_unique<TfrxReport>();
  };
  // Stands for a preparation that runs but has no document to give.
  const TPreparaStampa nessuno = [](const TSelezioneStampa&) {
    return std::unique_ptr<TfrxReport>();
  };
  // By position: payslip without pages, settlement answering null, letter and certification with
  // no preparation at all.
  TFrmStampeFastReport form(nullptr, {senzaPagine, nessuno, {}, {}});
  form.SelezionaRapporto(IdDAmico);
  form.btnCedolinoPDF->click();
  for (QPushButton* pulsante : {form.btnLiquidazione, form.btnLiquidazionePDF,
                                form.btnCertificazione, form.btnCertificazionePDF})
    pulsante->click();
  // The letter has no button, so its two ways out are called directly, both with the empty
  // preparation.
  form.Logica().AnteprimaLetteraCessazione(form.Selezione());
  form.Logica().SalvaLetteraCessazionePDF(form.Selezione());
  // None of these cases counts as an error to the user: no message, no preview, no file.
  EXPECT_TRUE(Dialoghi.Texts().empty());
  EXPECT_TRUE(anteprime.Shown.empty());
  // The month was left as the form opened it, April, hence "2026_04" in the name looked for.
  EXPECT_FALSE(std::filesystem::exists(
      Programma.Folder() + "CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/"
                           "Cedolino_2026_04_D'Amico_Anna_Maria.pdf"));
}

}  // namespace
}  // namespace orv
