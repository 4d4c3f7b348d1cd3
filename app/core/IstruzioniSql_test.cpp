// The program's list of statements against the tests' list of its queries with their expected
// results (testing/ApplicationQueries.h): a query the program runs must have its expected result
// written down, and the tests must not keep one the program no longer runs. An entry still given
// by its text (a statement a document writes itself) must be found in the program's sources.
#include "app/core/IstruzioniSql.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "testing/ApplicationQueries.h"

namespace orv {
namespace {

using testing::TApplicationQuery;

// The string literals of one source file, one after the other, as the compiler joins adjacent ones
// (comments and character literals skipped).
std::string Letterali(const std::string& sorgente) {
  std::string testo;
  for (size_t i = 0; i < sorgente.size(); ++i) {
    const char c = sorgente[i];
    if (c == '/' && i + 1 < sorgente.size() && sorgente[i + 1] == '/') {
      i = sorgente.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < sorgente.size() && sorgente[i + 1] == '*') {
      i = sorgente.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (c == '"' || c == '\'') {
      for (++i; i < sorgente.size() && sorgente[i] != c; ++i) {
        if (sorgente[i] == '\\') ++i;
        if (c == '"' && i < sorgente.size()) testo += sorgente[i];
      }
    }
  }
  return testo;
}

// The literals of the program's sources under `app` (its tests left out).
std::string LetteraliProgramma(const std::filesystem::path& app) {
  std::string testo;
  for (const auto& voce : std::filesystem::recursive_directory_iterator(app)) {
    const std::string nome = voce.path().filename().string();
    const std::string estensione = voce.path().extension().string();
    if (!voce.is_regular_file() || (estensione != ".cpp" && estensione != ".h") || nome.ends_with("_test.cpp")) continue;
    std::ifstream file(voce.path(), std::ios::binary);
    testo += Letterali(std::string(std::istreambuf_iterator<char>(file), {}));
  }
  return testo;
}

// What keeps the two lists apart, one line per fault; `sorgenti` are the literals of the program's
// sources, where an entry given by its text must be found.
std::vector<std::string> Deriva(const std::vector<const TIstruzioneSql*>& programma,
                                const std::vector<TApplicationQuery>& elenco, const std::string& sorgenti) {
  std::set<std::string> nomi, testi, elencati;
  for (const TIstruzioneSql* istruzione : programma) {
    nomi.insert(istruzione->Nome);
    testi.insert(istruzione->Testo);
  }
  std::vector<std::string> deriva;
  for (const TApplicationQuery& query : elenco) {
    if (!testing::GivenByText(query)) {
      if (!nomi.count(query.Nome)) deriva.push_back("the list names a statement the program no longer has: " + query.Nome);
      elencati.insert(query.Nome);
    } else if (testi.count(query.Nome)) {
      deriva.push_back("the list copies the text of a statement it should name: " + query.Nome);
    } else if (sorgenti.find(query.Nome) == std::string::npos) {
      deriva.push_back("the list holds a text the program no longer runs: " + query.Nome);
    }
  }
  for (const TIstruzioneSql* istruzione : programma)
    if (istruzione->Testo.rfind("SELECT", 0) == 0 && !elencati.count(istruzione->Nome))
      deriva.push_back("a query of the program has no expected result: " + istruzione->Nome);
  return deriva;
}

TEST(IstruzioniSql, EveryQueryOfTheProgramHasItsExpectedResultAndNoOther) {
  const char* radice = std::getenv("ORV_SOURCE_DIR");
  ASSERT_NE(radice, nullptr) << "ORV_SOURCE_DIR names the source tree";
  const std::string sorgenti = LetteraliProgramma(std::filesystem::path(radice) / "app");
  ASSERT_NE(sorgenti.find("SELECT * FROM RAPPORTI_LAVORO WHERE ID=:ID"), std::string::npos);
  EXPECT_EQ(Deriva(IstruzioniProgramma(), testing::ApplicationQueries(), sorgenti), std::vector<std::string>{});
}

TEST(IstruzioniSql, NamesAreUniqueAndTellTheirFamily) {
  std::set<std::string> visti;
  for (const TIstruzioneSql* istruzione : IstruzioniProgramma()) {
    EXPECT_TRUE(visti.insert(istruzione->Nome).second) << istruzione->Nome;
    EXPECT_NE(istruzione->Nome.find('.'), std::string::npos) << istruzione->Nome;
  }
}

// The check itself, on a program with a query the list lacks, a list naming a dropped one, and
// texts: one the sources still write, one they no longer do, one a unit holds.
TEST(IstruzioniSql, TheDriftCheckFindsAMissingAndAStaleEntry) {
  const TIstruzioneSql nuova{"Prova.Nuova", "SELECT ID FROM DATORI"};
  const TIstruzioneSql scritta{"Prova.Scrittura", "DELETE FROM DATORI"};
  const TIstruzioneSql elencata{"Prova.Elencata", "SELECT NOME FROM DATORI"};
  const std::vector<TApplicationQuery> elenco{{"Prova.Elencata", {}, {}, {}, {}},
                                              {"Prova.Tolta", {}, {}, {}, {}},
                                              {"SELECT NOME FROM DATORI", {}, {}, {}, {}},
                                              {"SELECT CAP FROM DATORI", {}, {}, {}, {}},
                                              {"SELECT EMAIL FROM DATORI", {}, {}, {}, {}}};
  const std::string sorgenti = Letterali("q(\"SELECT \" \"CAP FROM DATORI\");\n"
                                         "// q(\"SELECT EMAIL FROM DATORI\");\n"
                                         "char c = '\"'; q(\"SELECT EMAIL \" /* \"FROM DATORI\" */ \"FROM X\");\n");
  EXPECT_EQ(Deriva({&nuova, &scritta, &elencata}, elenco, sorgenti),
            (std::vector<std::string>{
                "the list names a statement the program no longer has: Prova.Tolta",
                "the list copies the text of a statement it should name: SELECT NOME FROM DATORI",
                "the list holds a text the program no longer runs: SELECT EMAIL FROM DATORI",
                "a query of the program has no expected result: Prova.Nuova"}));
}

}  // namespace
}  // namespace orv
