/*
 * Runs the copy on real files in a scratch folder and reads the bytes back, to show that a filed
 * document is either replaced whole or left as it was. Each test starts with a source under
 * "scaricati" and a different document already filed under "fascicolo", so the content tells which
 * one survived. Where operations must fail or be counted, a fault file system is installed for
 * that scope, while the checks read through the standard library and so bypass it.
 */
#include "app/outputs/CopiaFascicolo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/FaultFileSystem.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using testing::TFileOp;

class CopiaFascicoloTest : public ::testing::Test {
protected:
  CopiaFascicoloTest() {
    // The folders come first because an ofstream creates none and would fail without a word.
    fs::create_directories(Cartella.File("scaricati"));
    fs::create_directories(Cartella.File("fascicolo"));
    Scrivi(Sorgente, "%PDF nuovo");
    Scrivi(Archiviato, "%PDF archiviato prima");
  }
  static void Scrivi(const std::string& file, const std::string& byte) {
    std::ofstream(file, std::ios::binary) << byte;
  }
  static std::string Leggi(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The directory iterator promises no order, so a comparison with several names would need
  // sorting first.
  std::vector<std::string> Fascicolo() const {
    std::vector<std::string> nomi;
    for (const auto& voce : fs::directory_iterator(Cartella.File("fascicolo")))
      nomi.push_back(voce.path().filename().string());
    return nomi;
  }

  // Declared before the two paths, whose initialisers call it: members are built in declaration
  // order.
  testing::TScratchFolder Cartella;
  std::string Sorgente = Cartella.File("scaricati/avviso.pdf");
  std::string Archiviato = Cartella.File("fascicolo/Avviso.pdf");
};

TEST_F(CopiaFascicoloTest, ACopyReplacesTheFiledDocumentWhole) {
  ASSERT_TRUE(CopiaNelFascicolo(Sorgente, Archiviato));
  EXPECT_EQ(Leggi(Archiviato), "%PDF nuovo");
  EXPECT_EQ(Leggi(Sorgente), "%PDF nuovo");
  EXPECT_EQ(Fascicolo(), std::vector<std::string>{"Avviso.pdf"});

  const std::string nuovo = Cartella.File("fascicolo/Ricevuta.pdf");
  ASSERT_TRUE(CopiaNelFascicolo(Sorgente, nuovo));
  EXPECT_EQ(Leggi(nuovo), "%PDF nuovo");
}

TEST_F(CopiaFascicoloTest, TheFiledDocumentChosenAgainWritesNothing) {
  testing::TFaultFileSystem files;
  const testing::TFileSystemOverride installato(files);
  // Another spelling of the filed path, which only a comparison of canonical names can recognise.
  const std::string altroNome = Cartella.File("scaricati/../fascicolo/./Avviso.pdf");
  EXPECT_TRUE(CopiaNelFascicolo(altroNome, Archiviato));
  EXPECT_EQ(files.GetCount(TFileOp::Create) + files.GetCount(TFileOp::Open) +
                files.GetCount(TFileOp::Rename),
            0);
  EXPECT_EQ(Leggi(Archiviato), "%PDF archiviato prima");
}

// Whatever step fails, the filed document keeps its bytes and no temporary copy stays beside it.
TEST_F(CopiaFascicoloTest, AFailureAtAnyStepLeavesTheFiledDocumentAsItWas) {
  for (const TFileOp passo :
       {TFileOp::Open, TFileOp::Read, TFileOp::Create, TFileOp::Write, TFileOp::Flush,
        TFileOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(passo));
    // New in each round, so no fault or count carries over to the next step.
    testing::TFaultFileSystem files;
    files.FailOnly(passo, 1);
    const testing::TFileSystemOverride installato(files);
    EXPECT_FALSE(CopiaNelFascicolo(Sorgente, Archiviato));
    EXPECT_EQ(Leggi(Archiviato), "%PDF archiviato prima");
    EXPECT_EQ(Fascicolo(), std::vector<std::string>{"Avviso.pdf"});
  }
  // The override ended with the loop body, so these failures are real: a missing source, then a
  // missing target folder.
  EXPECT_FALSE(CopiaNelFascicolo(Cartella.File("scaricati/manca.pdf"), Archiviato));
  EXPECT_FALSE(CopiaNelFascicolo(Sorgente, Cartella.File("manca/Avviso.pdf")));
}

TEST_F(CopiaFascicoloTest, ASourceLargerThanAnyDocumentIsNotRead) {
  fs::resize_file(Sorgente, kMassimoDocumentoFascicolo + 1);  // sparse: no real bytes written
  testing::TFaultFileSystem files;
  const testing::TFileSystemOverride installato(files);
  EXPECT_FALSE(CopiaNelFascicolo(Sorgente, Archiviato));
  // The size is checked before the read loop, so 67,108,865 bytes are refused unread.
  EXPECT_EQ(files.GetReadCount(), 0);
  EXPECT_EQ(Leggi(Archiviato), "%PDF archiviato prima");

  fs::resize_file(Sorgente, kMassimoDocumentoFascicolo);
  EXPECT_TRUE(CopiaNelFascicolo(Sorgente, Archiviato));
  EXPECT_EQ(fs::file_size(Archiviato), static_cast<uintmax_t>(kMassimoDocumentoFascicolo));
}

}  // namespace
}  // namespace orv
