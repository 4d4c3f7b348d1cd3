// A seeded run of the statement fuzz entry point inside the test suite: the program's kind of
// queries and their byte mutations, and texts put together from the grammar's words, parsed only
// and run over the fixture table.
// ORV_FUZZ_ITERATIONS sets a longer run; a failure names the seed and iteration (or the text).
#include "fuzz/StatementFuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/Mutation.h"

namespace orv {
namespace {

// Seeds for the parse-only test. The tables they name need not exist: an error is accepted as long
// as both parses end alike. The parameters they use, :ID, :N and :T, are in the list of
// FillFuzzParams.
const std::vector<std::string> Queries = {
    "SELECT COUNT(*) AS NUM FROM LIVELLI",
    "SELECT ID, COGNOME, NOME FROM DATORI ORDER BY COGNOME, NOME",
    "SELECT * FROM DOMESTICI WHERE COGNOME LIKE :N OR NOME LIKE :N ORDER BY COGNOME,NOME",
    "SELECT TOP :T, 2 DISTINCT A, A, T.* INTO MEMORY IMMEDIATE R FROM MEMORY T X PASSWORD 'p'",
    "SELECT D.COGNOME AS DC,L.NOME AS LN FROM RAPPORTI_LAVORO R LEFT JOIN DATORI D ON "
    "D.ID=R.IDDATORE LEFT JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO WHERE R.ATTIVO=True ORDER BY "
    "L.COGNOME,L.NOME",
    "SELECT MESE, MAX(X) AS M FROM T WHERE ANNO=:ID GROUP BY MESE HAVING MAX(X) > 1 ORDER BY 1",
    "(SELECT A FROM T) UNION ALL CORRESPONDING BY (A) SELECT A FROM U INTERSECT SELECT A FROM V "
    "EXCEPT (SELECT A FROM 'f.orv'.W) ORDER BY A DESC",
    "SELECT * FROM (SELECT A FROM T) S NATURAL FULL OUTER JOIN U USING (A) CROSS JOIN V",
    "SELECT COUNT(*) FROM R WHERE NOT EXISTS (SELECT * FROM C WHERE C.IDR = R.ID) AND A IN "
    "((SELECT B FROM U)) AND A > ALL (SELECT B FROM U WHERE U.X = R.X) AND (SELECT MAX(B) FROM "
    "U) > 1",
    "SELECT A FROM T; INSERT INTO T VALUES (1); DELETE FROM T",
    "CREATE TABLE IF NOT EXISTS MEMORY T (ID AUTOINC(LARGEINT, INCREMENT 2, STARTVALUE 100), "
    "NAME VARCHAR(30) NOT NULL UNIQUE, D DOUBLE DEFAULT 2.5, B BLOB BLOBBLOCKSIZE 4096 "
    "BLOBCOMPRESSIONALGORITHM ZLIB BLOBCOMPRESSIONMODE 5, INDEX IX (NAME DESC NOCASE), "
    "PRIMARY KEY (ID))",
    "DROP TABLE IF EXISTS 'f.orv'.T PASSWORD 'p'; TRUNCATE TABLE T; RENAME TABLE T TO U",
    "ALTER TABLE CEDOLINI ADD (IF NOT EXISTS FERIE_GODUTE DOUBLE MINVALUE 0 MAXVALUE 9); "
    "ALTER TABLE T MODIFY (NOTE VARCHAR(500) NULL); ALTER TABLE T DROP (A, B); ALTER TABLE T "
    "RENAME COLUMN A TO B",
    "CREATE UNIQUE INDEX IX ON T (A DESC, B NOCASE, PASSWORD 'p'); DROP INDEX 'f.orv'.T.IX "
    "PASSWORD 'p'",
    "START TRANSACTION; INSERT INTO T (A, S) VALUES (1, 'x'), (:ID, NULL); UPDATE T SET A = A "
    "+ 1, T.S = 'y' WHERE ID = :ID; DELETE FROM T WHERE S LIKE 'LIQ_%'; COMMIT WORK FLUSH; "
    "ROLLBACK WORK",
    "INSERT INTO MEMORY T PASSWORD 'p' (A) (SELECT B FROM U WHERE B > 1); UPDATE T SET (A, B) "
    "= (SELECT X, Y FROM U)",
};

// Pieces are drawn whole, so one draw can bring in a complete condition or subquery. The numbers
// 0, -1 and 99999999999, which is too large for 32 bits, can land where a count is expected.
const std::vector<std::string> Words = {
    "SELECT", "DISTINCT", "ALL", "TOP", "*", "A", "T", "T.*", "AS", "X", "'q'", "[B]", ",", "(",
    ")", "FROM", "MEMORY", "'f.orv'", ".", "INTO", "IMMEDIATE", "WHERE", "A = 1", "AND", "GROUP",
    "HAVING", "BY", "ORDER", "ASC", "DESC", "1", "0", "-1", "99999999999", ":ID", ":N", ":T", "?",
    "JOIN", "NATURAL", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "ON", "USING", "UNION",
    "EXCEPT", "MINUS", "INTERSECT", "CORRESPONDING", "PASSWORD", "COUNT(*)", "SUM(A)", ";", " ",
    "EXISTS", "IN", "ANY", "(SELECT A FROM T)"};

TEST(StatementFuzzTest, QueriesAndTheirMutationsKeepTheContract) {
  std::vector<testing::Bytes> seeds;
  for (const std::string& query : Queries) {
    // A zero options byte has bit 0 clear, so the query is parsed twice and the two outcomes
    // compared, and it is not run.
    testing::Bytes seed(1, 0);
    seed.insert(seed.end(), query.begin(), query.end());
    seeds.push_back(seed);
  }
  testing::RunMutations(seeds, FuzzStatementParse, 39, testing::Iterations(3000));
}

// Texts "SELECT" and up to maxWords words drawn from words, behind the options byte, keep the
// contract; with addFrom, half of them end in "FROM T".
void ExpectDrawnTextsKeepTheContract(char options, const std::vector<std::string>& words,
                                     int maxWords, bool addFrom, uint32_t seed, int iterations) {
  // The generator starts from the given seed and is used with % instead of a library distribution,
  // so the drawn texts are the same with every standard library.
  std::mt19937 rng(seed);
  for (int i = 0; i < iterations; ++i) {
    std::string input(1, options);
    input += "SELECT ";
    // The remainder is 0 to maxWords - 1, so with 30 a text gets 1 to 30 words; maxWords must be
    // at least 1.
    const int count = 1 + static_cast<int>(rng() % static_cast<uint32_t>(maxWords));
    for (int w = 0; w < count; ++w) input += words[rng() % words.size()] + " ";
    // With addFrom false the right side is not evaluated and draws no number, so the flag also
    // changes the words of the texts that follow.
    if (addFrom && rng() % 2 == 0) input += "FROM T ";
    std::string failure;
    // ASSERT_TRUE ends only this function, which has to return void for it: a calling test goes on
    // with its next statement. The printed text lacks the options byte, so a replay has to put it
    // in front again.
    ASSERT_TRUE(FuzzStatementParse(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                   failure))
        << failure << " (iteration " << i << ", text '" << input.substr(1) << "')";
  }
}

TEST(StatementFuzzTest, TextsOfGrammarWordsKeepTheContract) {
  ExpectDrawnTextsKeepTheContract('\0', Words, 30, false, 20261213, testing::Iterations(3000));
}

// Words of SELECTs over the run's fixture table T (A, S, M).
const std::vector<std::string> RunWords = {
    "DISTINCT", "TOP", "2", "0", ",", "*", "T.*", "A", "S", "M", "T.A", "A + 1", "UPPER(S)",
    "AS", "X", "FROM", "T", "MEMORY", "WHERE", "A = 1", "S LIKE 'u%'", "A IS NULL", "AND", "OR",
    "ORDER", "BY", "1", "DESC", ":ID", ":T", "INTO", "IMMEDIATE", "R", "GROUP", "UNION",
    "JOIN", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "ON", "T U", "U.A", "U.S",
    "T.A = U.A", "T.S = U.M", "USING", "(A)", "(", ")", "HAVING", "COUNT(*)", "SUM(A)", "MAX(S)",
    "MIN(M)", "ALL", "EXCEPT", "INTERSECT", "CORRESPONDING", "SELECT", "A FROM T", "EXISTS",
    "IN", "NOT", "ANY", "SOME", "(SELECT A FROM T)", "(SELECT U.A FROM T U WHERE U.A = T.A)",
    "A IN (SELECT A FROM T)", "EXISTS (SELECT * FROM T U WHERE U.S = T.S)",
    "A > ALL (SELECT U.A FROM T U WHERE U.S <> T.S)", "(SELECT MAX(U.S) FROM T U)"};

// A run that starts a transaction and fails inside it leaves the transaction open; the next runs
// still make and delete their tables (a mutation of seed 39 found it).
TEST(StatementFuzzTest, ARunFailingInsideATransactionLeavesTheNextRunsWhole) {
  // The lone byte \x8E is not valid UTF-8. It stands in the third command, after the transaction
  // has begun and a row was inserted, so COMMIT is not reached.
  const std::string input =
      std::string(1, '\1') +
      "START TRANSACTION; INSERT INTO T (A, S) VALUES (1, 'x'); DELETE FROM T WHERE \x8E S; "
      "COMMIT";
  // The second run is the real test: it has to make T afresh after the first run's transaction was
  // rolled back. EXPECT_TRUE lets it go ahead even if the first fails.
  for (int run = 0; run < 2; ++run) {
    std::string failure;
    EXPECT_TRUE(FuzzStatementParse(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                   failure))
        << failure << " (run " << run << ")";
  }
}

TEST(StatementFuzzTest, RunsOfGrammarDrawnSelectsKeepTheContract) {
  // Bit 0 is set, so the texts are executed, each over a fresh T. At most 12 words and a closing
  // FROM T on about half of them give a better chance to get past the parser.
  ExpectDrawnTextsKeepTheContract('\1', RunWords, 12, true, 39, testing::Iterations(300));
  // One well-formed text, which makes the MEMORY table R that the run has to delete again. True
  // also comes back when the engine refuses a text, so this checks the contract and not that two
  // rows were written.
  const std::string good =
      std::string(1, '\1') + "SELECT DISTINCT TOP 2 S AS X INTO MEMORY IMMEDIATE R FROM T";
  std::string failure;
  EXPECT_TRUE(FuzzStatementParse(reinterpret_cast<const uint8_t*>(good.data()), good.size(),
                                 failure))
      << failure;
}

// Well-formed joins, groupings and set operations over T joined with itself (as U), drawn from
// their parts, so that runs reach the join merge, the grouping and the set operations rather
// than stopping at a parse error.
std::string DrawnSetQuery(std::mt19937& rng) {
  const auto pick = [&rng](const std::vector<std::string>& parts) {
    return parts[rng() % parts.size()];
  };
  static const std::vector<std::string> Lists = {
      "T.A, U.S", "*", "T.*, U.M", "DISTINCT T.S, U.A", "TOP 2 T.A, U.A", "COUNT(*) AS N"};
  static const std::vector<std::string> Joins = {
      "JOIN", "INNER JOIN", "LEFT JOIN", "RIGHT OUTER JOIN", "FULL OUTER JOIN", "CROSS JOIN"};
  // In the fixture A is 0, 1, 2, NULL, 1. T.A = U.A pairs six rows: one for 0, four for the two 1s
  // and one for 2. The NULL row pairs with none, which gives the outer joins an unmatched row.
  static const std::vector<std::string> Conditions = {" ON T.A = U.A",
                                                      " ON T.S = U.S",
                                                      " ON T.A = U.A AND T.S <> U.S",
                                                      " ON T.A = U.A OR U.A IS NULL",
                                                      " ON T.A = U.A AND U.S LIKE 'u%'",
                                                      " USING (A)",
                                                      ""};
  static const std::vector<std::string> Wheres = {
      "", " WHERE T.A = U.A", " WHERE U.A IS NULL", " WHERE T.S = 'uno' OR U.A > 0"};
  // By A and S the fixture has five groups of one row, so the DISTINCT COUNT(*) query comes to a
  // single row. In the last query HAVING keeps the groups 1 and 2: the sum is 0 for group 0 and
  // NULL for the NULL group.
  static const std::vector<std::string> Groups = {
      "SELECT A, COUNT(*), SUM(A), MAX(S) FROM T GROUP BY A",
      "SELECT S, MIN(M) AS X FROM T GROUP BY S HAVING COUNT(*) > 1 ORDER BY X",
      "SELECT DISTINCT COUNT(*) FROM T GROUP BY A, S",
      "SELECT T.A, COUNT(U.S) FROM T LEFT JOIN T U ON T.A = U.A GROUP BY T.A HAVING SUM(U.A) > 0"};
  static const std::vector<std::string> SetOps = {
      " UNION ", " UNION ALL ", " EXCEPT ", " INTERSECT ALL ", " MINUS ", " UNION CORRESPONDING "};
  switch (rng() % 3) {
    case 0: {
      const std::string join = pick(Joins);
      // SQL allows no ON or USING after CROSS JOIN, so no condition is drawn for it.
      const std::string condition = join == "CROSS JOIN" ? "" : pick(Conditions);
      return "SELECT " + pick(Lists) + " FROM T " + join + " T U" + condition + pick(Wheres);
    }
    case 1:
      return pick(Groups);
    default:
      // Both sides give two columns of the same types, as the set operations need; ORDER BY 1
      // sorts by position, whatever the result column is called.
      return "SELECT A, S FROM T" + pick(SetOps) + "SELECT U.A, U.S FROM T U" +
             (rng() % 2 ? " ORDER BY 1 DESC" : "");
  }
}

TEST(StatementFuzzTest, RunsOfDrawnJoinsGroupsAndUnionsKeepTheContract) {
  std::mt19937 rng(20261213);
  for (int i = 0; i < testing::Iterations(200); ++i) {
    // The generator goes in by reference and moves on with each query; a copy would draw the same
    // query in every iteration.
    const std::string input = std::string(1, '\1') + DrawnSetQuery(rng);
    std::string failure;
    ASSERT_TRUE(FuzzStatementParse(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                   failure))
        << failure << " (iteration " << i << ", text '" << input.substr(1) << "')";
  }
}

}  // namespace
}  // namespace orv
