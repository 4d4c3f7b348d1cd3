// A seeded run of the expression fuzz entry point inside the test suite, over the kind of WHERE
// clauses and values the program writes and their mutations. ORV_FUZZ_ITERATIONS sets a longer
// run; a failure names the seed and iteration, so it can be replayed.
#include "fuzz/ExpressionFuzz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/Mutation.h"

namespace orv {
namespace {

const std::vector<std::string> Clauses = {
    "ID=:ID",
    "ID = 5 AND ANNO = :A AND MESE = :M",
    "ANNO=:A AND (MESE<:M OR (ANNO=:A AND MESE<=:M))",
    "(ATTIVO=False OR ATTIVO IS NULL) AND DATA_CESSAZIONE<=:D",
    "ATTIVO=True AND DATA_CESSAZIONE IS NOT NULL AND DATA_CESSAZIONE>=:D",
    "COGNOME LIKE :P OR CODICE LIKE 'LIQ_%'",
    "CODICE IN ('STR25','STR40','STR50') AND (CODICE IS NULL OR CODICE<>:C)",
    "EXTRACT(YEAR FROM DATA_CESSAZIONE)=:A",
    "UPPER(COGNOME) = 'ROSSI' AND IMPORTO BETWEEN 1 AND 100",
    "COGNOME = 'Ro*'",
    "ROUND(IMPORTO * 1.05, 2, HALFUP) > 10 AND NOT (ID <> 5)",
    "CASE WHEN ATTIVO THEN IMPORTO ELSE 0 END",
    "COALESCE(IMPORTO, 0) + SUM(IMPORTO) / COUNT(*)",
    "TOSTRING(DATA_CESSAZIONE, 'dd/mm/yyyy') || ' ' || TRIM(COGNOME)",
    "CAST(ID AS VARCHAR(3)) || SUBSTRING(CODICE FROM 2 FOR 3)",
    "POWER(2, MESE) + SQRT(ABS(IMPORTO)) - LENGTH(COGNOME)",
};

TEST(ExpressionFuzzTest, ClausesAndTheirMutationsKeepTheContract) {
  std::vector<testing::Bytes> seeds;
  for (const std::string& clause : Clauses) {
    for (const uint8_t options : {0, 3}) {
      testing::Bytes seed(1, options);
      seed.insert(seed.end(), clause.begin(), clause.end());
      seeds.push_back(seed);
    }
  }
  testing::RunMutations(seeds, FuzzExpression, 24, testing::Iterations(3000));
}

}  // namespace
}  // namespace orv
