// The program's list of statements against the tests' list of its queries with their expected
// results (testing/ApplicationQueries.h): a query the program runs must have its expected result
// written down, and the tests must not keep one the program no longer runs.
#include "app/core/IstruzioniSql.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/ApplicationQueries.h"

namespace orv {
namespace {

using testing::TApplicationQuery;

// What keeps the two lists apart, one line per fault.
std::vector<std::string> Deriva(const std::vector<const TIstruzioneSql*>& programma,
                                const std::vector<TApplicationQuery>& elenco) {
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
    }
  }
  for (const TIstruzioneSql* istruzione : programma)
    if (istruzione->Testo.rfind("SELECT", 0) == 0 && !elencati.count(istruzione->Nome))
      deriva.push_back("a query of the program has no expected result: " + istruzione->Nome);
  return deriva;
}

TEST(IstruzioniSql, EveryQueryOfTheProgramHasItsExpectedResultAndNoOther) {
  EXPECT_EQ(Deriva(IstruzioniProgramma(), testing::ApplicationQueries()), std::vector<std::string>{});
}

TEST(IstruzioniSql, NamesAreUniqueAndTellTheirFamily) {
  std::set<std::string> visti;
  for (const TIstruzioneSql* istruzione : IstruzioniProgramma()) {
    EXPECT_TRUE(visti.insert(istruzione->Nome).second) << istruzione->Nome;
    EXPECT_NE(istruzione->Nome.find('.'), std::string::npos) << istruzione->Nome;
  }
}

// The check itself, on a program with a query the list lacks and a list naming a dropped one.
TEST(IstruzioniSql, TheDriftCheckFindsAMissingAndAStaleEntry) {
  const TIstruzioneSql nuova{"Prova.Nuova", "SELECT ID FROM DATORI"};
  const TIstruzioneSql scritta{"Prova.Scrittura", "DELETE FROM DATORI"};
  const TIstruzioneSql elencata{"Prova.Elencata", "SELECT NOME FROM DATORI"};
  const std::vector<TApplicationQuery> elenco{{"Prova.Elencata", {}, {}, {}, {}},
                                              {"Prova.Tolta", {}, {}, {}, {}},
                                              {"SELECT NOME FROM DATORI", {}, {}, {}, {}}};
  EXPECT_EQ(Deriva({&nuova, &scritta, &elencata}, elenco),
            (std::vector<std::string>{
                "the list names a statement the program no longer has: Prova.Tolta",
                "the list copies the text of a statement it should name: SELECT NOME FROM DATORI",
                "a query of the program has no expected result: Prova.Nuova"}));
}

}  // namespace
}  // namespace orv
