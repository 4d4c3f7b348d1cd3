#include "app/outputs/DocumentiFascicolo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/DocumentiArchiviati.h"
#include "app/core/SqlRapporti.h"
#include "testing/ScratchFolder.h"
#include "testing/ui/ProgramFixture.h"

namespace orv {
namespace {

// A scratch program folder holding archive trees, and what the dossier lists from it.
class DocumentiFascicoloTest : public ::testing::Test {
protected:
  // Makes the file (and its folders) below the program folder.
  void File(const std::string& percorso) {
    std::filesystem::create_directories(std::filesystem::path(Cartella(percorso)).parent_path());
    std::ofstream(Cartella(percorso)) << "%PDF";
  }
  void Link(const std::string& destinazione, const std::string& percorso) {
    std::filesystem::create_directories(std::filesystem::path(Cartella(percorso)).parent_path());
    ASSERT_EQ(::symlink(destinazione.c_str(), Cartella(percorso).c_str()), 0);
  }
  std::string Cartella(const std::string& percorso) const { return Programma() + percorso; }
  std::string Programma() const { return FFolder.Path() + "/"; }

  // The listed paths below the program folder, with their types: "path | type".
  std::vector<std::string> Elenco(const TCartelleFascicolo& cartelle) const {
    std::vector<std::string> righe;
    for (const TDocumentoFascicolo& d : ElencaDocumentiFascicolo(Programma(), cartelle))
      righe.push_back(d.Percorso.substr(Programma().size()) + " | " + d.Tipo);
    return righe;
  }

  testing::TScratchFolder FFolder;
};

TEST(CartelleFascicoloTest, EveryWritersNameForTheWorkerAndTheEmployerOnceEach) {
  const struct {
    const char* Cognome;
    const char* Nome;
    std::vector<std::string> Attese;  // dossier, prints, contributions; repeats and "" left out
  } casi[] = {
      {"D'Amico", "Anna Maria", {"D'Amico_Anna_Maria"}},
      {"De Luca", "Anna  Maria", {"De_Luca_Anna__Maria", "De_Luca_Anna_Maria"}},
      {" Rossi", "Ada: ", {"Rossi_Ada:", "Rossi_Ada_"}},
      {"", "", {"_", "Senza_nome"}},
      {"../../x", "y", {".._.._x_y"}},
  };
  for (const auto& caso : casi) {
    const TCartelleFascicolo cartelle = CartelleFascicolo(caso.Cognome, caso.Nome, "Bianchi", "Paolo");
    EXPECT_EQ(cartelle.Lavoratore, caso.Attese) << caso.Cognome;
    EXPECT_EQ(cartelle.Datore, std::vector<std::string>{"Bianchi_Paolo"});
  }
}

TEST(TipoDocumentoINPSTest, ReceiptNoticeOrContributionsByTheFileName) {
  const struct {
    const char* Nome;
    const char* Tipo;
  } casi[] = {
      {"Ricevuta_pagoPA_INPS_T1_2026.pdf", "Ricevuta PagoPA INPS"},
      {"RICEVUTA.pdf", "Ricevuta PagoPA INPS"},
      {"Avviso_pagoPA_INPS_T1_2026.pdf", "Avviso PagoPA INPS"},
      {"copia PagoPA.pdf", "Avviso PagoPA INPS"},
      {"Contributi_INPS_T1_2026.pdf", "Contributi INPS"},
      {"Riepilogo_INPS_2026_D'Amico_Anna_Maria.pdf", "Contributi INPS"},
  };
  for (const auto& caso : casi) EXPECT_EQ(TipoDocumentoINPS(caso.Nome), caso.Tipo) << caso.Nome;
}

// Roots in their order; in a root the year folders, then the files of a folder before those of
// its subfolders, names ordered ignoring case, PDF before RTF; other extensions are not listed.
TEST_F(DocumentiFascicoloTest, ListsRootsInOrderAndNamesIgnoringCase) {
  const TCartelleFascicolo cartelle = CartelleFascicolo("Verdi", "Ada", "Bianchi", "Paolo");
  File("PagoPA_INPS/2026/Verdi_Ada/Avviso_pagoPA_INPS_T1_2026.pdf");
  File("DocumentiAssunzione/archivio/Verdi_Ada/a.pdf");
  File("DocumentiAssunzione/2026/Verdi_Ada/b.rtf");
  File("DocumentiAssunzione/2026/Verdi_Ada/sub/A.pdf");
  File("DocumentiAssunzione/2026/Verdi_Ada/c.PDF");
  File("DocumentiAssunzione/2026/Verdi_Ada/B.pdf");
  File("DocumentiAssunzione/2026/Verdi_Ada/note.txt");
  File("DocumentiAssunzione/2025/Verdi_Ada/z.pdf");
  File("DocumentiAssunzione/Archivio2/Verdi_Ada/y.pdf");
  File("SchedeAnnuali/2026/Verdi_Ada/Scheda_Annuale_2026.rtf");
  EXPECT_EQ(Elenco(cartelle), (std::vector<std::string>{
                                  "DocumentiAssunzione/2025/Verdi_Ada/z.pdf | Assunzione",
                                  "DocumentiAssunzione/2026/Verdi_Ada/B.pdf | Assunzione",
                                  "DocumentiAssunzione/2026/Verdi_Ada/c.PDF | Assunzione",
                                  "DocumentiAssunzione/2026/Verdi_Ada/sub/A.pdf | Assunzione",
                                  "DocumentiAssunzione/2026/Verdi_Ada/b.rtf | Assunzione",
                                  "DocumentiAssunzione/archivio/Verdi_Ada/a.pdf | Assunzione",
                                  "DocumentiAssunzione/Archivio2/Verdi_Ada/y.pdf | Assunzione",
                                  "PagoPA_INPS/2026/Verdi_Ada/Avviso_pagoPA_INPS_T1_2026.pdf | "
                                  "Avviso PagoPA INPS"}));
}

// On Linux two names that differ in case are two files, and both are listed; files of other
// workers, and payslips under another employer, are not.
TEST_F(DocumentiFascicoloTest, NamesDifferingInCaseAreTwoFilesAndOthersAreLeftOut) {
  const TCartelleFascicolo cartelle = CartelleFascicolo("Verdi", "Ada", "Bianchi", "Paolo");
  File("DocumentiVariazioni/2026/Verdi_Ada/Variazione.pdf");
  File("DocumentiVariazioni/2026/Verdi_Ada/variazione.pdf");
  File("DocumentiVariazioni/2026/verdi_ada/altro.pdf");
  File("DocumentiVariazioni/2026/Rossi_Ada/Variazione.pdf");
  File("CedoliniPDF/2026/Bianchi_Paolo/Verdi_Ada/Cedolino_2026_01_Verdi_Ada.pdf");
  File("CedoliniPDF/2026/Neri_Rita/Verdi_Ada/Cedolino_2026_01_Verdi_Ada.pdf");
  File("CedoliniPDF/2026/Verdi_Ada/Cedolino_2026_02_Verdi_Ada.pdf");
  EXPECT_EQ(Elenco(cartelle),
            (std::vector<std::string>{
                "CedoliniPDF/2026/Bianchi_Paolo/Verdi_Ada/Cedolino_2026_01_Verdi_Ada.pdf | Cedolino",
                "DocumentiVariazioni/2026/Verdi_Ada/Variazione.pdf | Variazione",
                "DocumentiVariazioni/2026/Verdi_Ada/variazione.pdf | Variazione"}));
}

// Symbolic links lead out of the archive: a linked file, year folder or worker folder is neither
// listed nor entered.
TEST_F(DocumentiFascicoloTest, SymbolicLinksAreNotFollowed) {
  const TCartelleFascicolo cartelle = CartelleFascicolo("Verdi", "Ada", "Bianchi", "Paolo");
  File("fuori/Verdi_Ada/segreto.pdf");
  File("DocumentiCessazione/2026/Verdi_Ada/Lettera_Cessazione_20260331.pdf");
  Link(Cartella("fuori/Verdi_Ada/segreto.pdf"), "DocumentiCessazione/2026/Verdi_Ada/copia.pdf");
  Link(Cartella("fuori"), "DocumentiCessazione/2027");
  Link(Cartella("fuori/Verdi_Ada"), "CertificazioniAnnuali/2026/Verdi_Ada");
  EXPECT_EQ(Elenco(cartelle),
            (std::vector<std::string>{
                "DocumentiCessazione/2026/Verdi_Ada/Lettera_Cessazione_20260331.pdf | Cessazione"}));
}

// Each writer's own folder name is searched: the prints collapse blanks, the contributions and
// the dossier keep them.
TEST_F(DocumentiFascicoloTest, FindsWhatEachWriterFiledUnderItsOwnName) {
  const TCartelleFascicolo cartelle = CartelleFascicolo("De Luca", "Anna  Maria", "Bianchi", "Paolo");
  File("CedoliniPDF/2026/Bianchi_Paolo/De_Luca_Anna_Maria/Cedolino_2026_01_De_Luca_Anna_Maria.pdf");
  File("ContributiINPS/2026/De_Luca_Anna__Maria/Contributi_INPS_T1_2026.pdf");
  File("SchedeAnnuali/2026/De_Luca_Anna__Maria/Scheda_Annuale_2026.pdf");
  File("CertificazioniAnnuali/2026/De_Luca_Anna_Maria/Certificazione_2026_De_Luca_Anna_Maria.pdf");
  EXPECT_EQ(Elenco(cartelle),
            (std::vector<std::string>{
                "CedoliniPDF/2026/Bianchi_Paolo/De_Luca_Anna_Maria/"
                "Cedolino_2026_01_De_Luca_Anna_Maria.pdf | Cedolino",
                "SchedeAnnuali/2026/De_Luca_Anna__Maria/Scheda_Annuale_2026.pdf | Scheda annuale",
                "CertificazioniAnnuali/2026/De_Luca_Anna_Maria/"
                "Certificazione_2026_De_Luca_Anna_Maria.pdf | Certificazione annuale",
                "ContributiINPS/2026/De_Luca_Anna__Maria/Contributi_INPS_T1_2026.pdf | "
                "Contributi INPS"}));
}

TEST_F(DocumentiFascicoloTest, NothingWithoutTheRoots) {
  EXPECT_TRUE(Elenco(CartelleFascicolo("Verdi", "Ada", "Bianchi", "Paolo")).empty());
}

// Documents found in a worker's folder before the program recorded what it filed are recorded
// with each relationship whose people's folders hold them, once; what is recorded is found by the
// relationship after its worker is renamed.
TEST(DocumentiFascicoloRapportoTest, EarlierDocumentsAreRecordedByFolderAndFoundAfterARename) {
  testing::TProgramFixture programma(EncodeDate(2026, 6, 10));
  const std::string cartella = programma.Folder();
  const auto file = [&](const std::string& percorso) {
    std::filesystem::create_directories(std::filesystem::path(cartella + percorso).parent_path());
    std::ofstream(cartella + percorso) << "%PDF";
    return cartella + percorso;
  };
  programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Rossi', 'Mario')");
  programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Verdi', 'Carla')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Bianchi', 'Anna')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE) VALUES (1, 1, '2025-01-01')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE) VALUES (2, 1, '2026-01-01')");
  const std::string vecchia = "DocumentiAssunzione/2025/Bianchi_Anna/Lettera_2025.pdf";
  const std::string cedolino = "CedoliniPDF/2025/Rossi_Mario/Bianchi_Anna/Cedolino_2025_01_Bianchi_Anna.pdf";
  const std::string nuova = "DocumentiAssunzione/2026/Bianchi_Anna/Lettera_2026.pdf";
  file(vecchia);
  file(cedolino);
  RegistraDocumentoArchiviato(2, file(nuova));
  // A file saved outside the program folder is the user's own: not recorded.
  RegistraDocumentoArchiviato(2, cartella + "../Fuori.pdf");
  RegistraDocumentoArchiviato(2, "/tmp/Fuori.pdf");

  RegistraDocumentiPrecedenti(cartella);
  RegistraDocumentiPrecedenti(cartella);
  // The worker's folder holds the earlier letter for both; the payslip is under 1's employer only;
  // the letter recorded for 2 stays 2's.
  EXPECT_EQ(PercorsiArchiviati(1), (std::vector<std::string>{vecchia, cedolino}));
  EXPECT_EQ(PercorsiArchiviati(2), (std::vector<std::string>{nuova, vecchia}));

  programma.Execute("UPDATE DOMESTICI SET COGNOME='Ferri' WHERE ID=1");
  std::vector<std::string> elenco;
  for (const TDocumentoFascicolo& d :
       DocumentiFascicoloRapporto(cartella, 1, CartelleFascicolo("Ferri", "Anna", "Rossi", "Mario")))
    elenco.push_back(d.Percorso.substr(cartella.size()) + " | " + d.Tipo);
  EXPECT_EQ(elenco, (std::vector<std::string>{vecchia + " | Assunzione", cedolino + " | Cedolino"}));
}

}  // namespace
}  // namespace orv
