// Sub-queries in expressions run through the processor on real tables: scalar values, EXISTS,
// IN and quantified comparisons, correlated and not, in every clause that takes them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLCursorCommand.h"
#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;
using TRows = std::vector<std::string>;

struct TCase {
  const char* Sql;
  TRows Rows;  // sorted
};

// One query in three forms that give the same rows: correlated (read per outer row), the same
// query kept on the path that runs it whole for every row (by TOP), and another form.
struct TForms {
  const char* Correlated;
  const char* RunWhole;
  const char* Other;
};

// Employers (one without relationships), relationships (one orphan, one with a NULL employer)
// and payslips by relationship and month, two in one month.
class SubqueryTest : public testing::TQueryTest {
protected:
  SubqueryTest() {
    testing::MakeTable("DB", "D", {{"ID", ftInteger}, {"COGNOME", ftString, 20}});
    testing::MakeTable("DB", "R",
                       {{"ID", ftInteger}, {"IDDATORE", ftFloat}, {"TIPO", ftString, 10}});
    testing::MakeTable("DB", "P", {{"IDR", ftInteger}, {"MESE", ftInteger}, {"LORDO", ftFloat}});
    testing::MakeTable("DB", "E", {{"N", ftInteger}});
    for (const TRows& row : std::vector<TRows>{
             {"1", "Rossi"}, {"2", "Bianchi"}, {"3", "Verdi"}, {"NULL", "Neri"}})
      AddRow("D", row);
    for (const TRows& row : std::vector<TRows>{{"10", "1", "A"},
                                               {"11", "1", "B"},
                                               {"12", "2", "A"},
                                               {"13", "9", "a"},
                                               {"14", "NULL", "B"}})
      AddRow("R", row);
    for (const TRows& row : std::vector<TRows>{
             {"10", "1", "100"}, {"10", "1", "50"}, {"10", "2", "70"}, {"12", "1", "80"}})
      AddRow("P", row);
  }

  // The three forms of each give the same rows, not none; with runs, the correlated form's run
  // counts that many query runs.
  void ExpectFormsAgree(std::initializer_list<TForms> forms, int64_t runs = -1) {
    for (const TForms& f : forms) {
      SCOPED_TRACE(f.Correlated);
      const TRows expected = SortedRows(f.Other);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(SortedRows(f.RunWhole), expected);
      const int64_t before = TOrvSQLCursorCommand::GetRunCount();
      EXPECT_EQ(SortedRows(f.Correlated), expected);
      if (runs >= 0) {
        EXPECT_EQ(TOrvSQLCursorCommand::GetRunCount() - before, runs);
      }
    }
  }

  // The first text of each pair gives the rows of the second, not none.
  void ExpectPairsAgree(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (const auto& [sql, other] : pairs) {
      SCOPED_TRACE(sql);
      const TRows expected = SortedRows(other);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(SortedRows(sql), expected);
    }
  }

  void ExpectRows(std::initializer_list<TCase> cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Sql);
      EXPECT_EQ(SortedRows(c.Sql), c.Rows);
    }
  }
};

TEST_F(SubqueryTest, ValuesOfScalarSubqueries) {
  ExpectRows({
      {"SELECT ID FROM R WHERE ID = (SELECT MAX(IDR) FROM P)", {"12"}},
      {"SELECT ID FROM R WHERE (SELECT MIN(IDR) FROM P) = ID", {"10"}},
      // Inside arithmetic: no rows give NULL, several rows the first one's value.
      {"SELECT ID, 1 + (SELECT N FROM E) AS X FROM D WHERE ID = 1", {"1|NULL"}},
      {"SELECT ID, (SELECT MESE FROM P ORDER BY MESE DESC) * 10 AS X FROM D WHERE ID = 1",
       {"1|20"}},
  });
}

TEST_F(SubqueryTest, ChecksOfAValueSubquery) {
  struct TError {
    const char* Sql;
    int32_t Code;
    const char* Message;
  };
  for (const TError& c : {
           TError{"SELECT ID FROM D WHERE ID = (SELECT N FROM E)", 20249,
                  "Subquery must have one row, but it contains 0 rows"},
           TError{"SELECT ID FROM D WHERE ID = (SELECT IDR FROM P)", 20247,
                  "Subquery must have only one row"},
           TError{"SELECT ID FROM D WHERE ID = (SELECT IDR, MESE FROM P WHERE MESE = 2)", 20246,
                  "Subquery must have only one result field, but subquery's FieldCount=2"},
           TError{"SELECT ID FROM D WHERE ID IN (SELECT IDR, MESE FROM P)", 20246,
                  "Subquery must have only one result field, but subquery's FieldCount=2"},
           // Each "(" before the SELECT needs its ")" right after the query.
           TError{"SELECT ID FROM D WHERE EXISTS ((SELECT * FROM P) AND (1 = 1))", 30492,
                  "Missing symbol ')' at line 1, column 50"},
           TError{"SELECT ID FROM D WHERE ID IN ((SELECT IDR FROM P) AND (1 = 1))", 20493,
                  "Missing symbol ')' at line 1, column 51"},
           // A query expression whose first query is in parentheses: the parentheses belong
           // to that query alone.
           TError{"SELECT ID FROM D WHERE ID IN ((SELECT IDR FROM P) UNION (SELECT N FROM E))",
                  20493, "Missing symbol ')' at line 1, column 51"},
       }) {
    SCOPED_TRACE(c.Sql);
    const EOrvException e = Raised([&] { Open(c.Sql); });
    EXPECT_EQ(e.NativeError, c.Code);
    EXPECT_EQ(e.Message, std::string(c.Message) + " - Native error: " + std::to_string(c.Code));
  }
}

TEST_F(SubqueryTest, ErrorsOfTheInnerQueryReachTheCaller) {
  struct TError {
    const char* Sql;
    int32_t Code;
    const char* MessageStart;
  };
  for (const TError& c : {
           TError{"SELECT ID FROM R WHERE ID IN (SELECT MESE FROM P GROUP BY IDR)", 10342,
                  "Field is not included in GROUP BY list. Table name = "},
           TError{"SELECT ID FROM R WHERE ID IN (SELECT MESE + 1 FROM P GROUP BY IDR)", 20269,
                  "Expression (Name=\""},
           TError{"SELECT ID FROM R WHERE ID IN (SELECT IDR FROM P GROUP BY NOPE)", 20245,
                  "Invalid field for 'GROUP BY.' Table name = "},
           TError{"SELECT ID FROM R WHERE EXISTS (SELECT * FROM P JOIN E ON P.IDR = 1 OR "
                  "R.TIPO = 'A')",
                  20270, "ON condition for JOIN is not applicable"},
       }) {
    SCOPED_TRACE(c.Sql);
    const EOrvException e = Raised([&] { Open(c.Sql); });
    EXPECT_EQ(e.NativeError, c.Code) << e.Message;
    EXPECT_EQ(e.Message.rfind(c.MessageStart, 0), 0u) << e.Message;
  }
}

TEST_F(SubqueryTest, ExistsInAndQuantifiedComparisons) {
  testing::MakeTable("DB", "V", {{"N", ftInteger}});
  AddRow("V", {"1"});
  AddRow("V", {"2"});
  ExpectRows({
      {"SELECT ID FROM D WHERE EXISTS (SELECT * FROM E)", {}},
      {"SELECT ID FROM D WHERE NOT EXISTS (SELECT * FROM E)", {"1", "2", "3", "NULL"}},
      {"SELECT ID FROM D WHERE EXISTS (SELECT * FROM V)", {"1", "2", "3", "NULL"}},
      // ALL over no rows holds, ANY and SOME over no rows do not.
      {"SELECT ID FROM D WHERE 3 > ALL (SELECT N FROM E)", {"1", "2", "3", "NULL"}},
      {"SELECT ID FROM D WHERE 3 > ANY (SELECT N FROM E)", {}},
      {"SELECT ID FROM D WHERE 3 > SOME (SELECT N FROM E)", {}},
      {"SELECT ID FROM D WHERE ID > ALL (SELECT N FROM V)", {"3"}},
      {"SELECT ID FROM D WHERE ID = ANY (SELECT N FROM V)", {"1", "2"}},
      {"SELECT ID FROM D WHERE ID <> ALL (SELECT N FROM V)", {"3", "NULL"}},
      {"SELECT ID FROM D WHERE ID <= SOME (SELECT N FROM V)", {"1", "2", "NULL"}},
      {"SELECT ID FROM D WHERE ID >= ALL (SELECT N FROM V)", {"2", "3"}},
      {"SELECT ID FROM D WHERE ID < ANY (SELECT N FROM V)", {"1", "NULL"}},
      // IN compares whole values and respects case.
      {"SELECT ID FROM D WHERE 2.5 IN (SELECT N FROM V)", {}},
      {"SELECT ID FROM D WHERE 2.0 IN (SELECT N FROM V)", {"1", "2", "3", "NULL"}},
      {"SELECT ID FROM R WHERE 'abc' IN (SELECT TIPO FROM R)", {}},
      {"SELECT ID FROM R WHERE TIPO IN (SELECT 'a' FROM V)", {"13"}},
      {"SELECT ID FROM D WHERE ID IN (SELECT N FROM V)", {"1", "2"}},
      {"SELECT ID FROM D WHERE ID NOT IN (SELECT N FROM V)", {"3", "NULL"}},
      {"SELECT ID FROM D WHERE ID IN (SELECT N FROM E)", {}},
      // Two-valued: NULL is in a result holding a NULL, and so not NOT IN it.
      {"SELECT ID FROM D WHERE ID IN (SELECT IDDATORE FROM R)", {"1", "2", "NULL"}},
      {"SELECT ID FROM D WHERE ID NOT IN (SELECT IDDATORE FROM R)", {"3"}},
      // A query expression: a union of queries, the later ones in parentheses or not.
      {"SELECT ID FROM D WHERE ID IN (SELECT N FROM V UNION SELECT MESE + 2 FROM P)",
       {"1", "2", "3"}},
      {"SELECT ID FROM D WHERE ID IN (SELECT N FROM V EXCEPT (SELECT MESE FROM P WHERE MESE = "
       "2))",
       {"1"}},
      {"SELECT ID FROM D WHERE ID IN ((SELECT N FROM V))", {"1", "2"}},
  });
}

TEST_F(SubqueryTest, CorrelatedSubqueriesSeeTheEnclosingRow) {
  ExpectRows({
      {"SELECT ID FROM R WHERE EXISTS (SELECT * FROM P WHERE P.IDR = R.ID)", {"10", "12"}},
      {"SELECT ID FROM R WHERE NOT EXISTS (SELECT * FROM P WHERE P.IDR = R.ID)",
       {"11", "13", "14"}},
      {"SELECT ID FROM R X WHERE 1 < (SELECT COUNT(*) FROM P WHERE P.IDR = X.ID)", {"10"}},
      {"SELECT ID FROM R WHERE 60 < ALL (SELECT LORDO FROM P WHERE P.IDR = R.ID)",
       {"11", "12", "13", "14"}},
      // Over a join, with columns of both sides.
      {"SELECT D.COGNOME, R.ID FROM D JOIN R ON D.ID = R.IDDATORE WHERE EXISTS (SELECT * FROM "
       "P WHERE P.IDR = R.ID AND P.MESE = D.ID)",
       {"Rossi|10"}},
      // In the select list.
      {"SELECT ID, (SELECT COUNT(*) FROM P WHERE P.IDR = R.ID) AS N FROM R",
       {"10|3", "11|0", "12|1", "13|0", "14|0"}},
      // Reading a join's input after the join was materialised: in the select list over the
      // join, and in WHERE over a join whose inner join ran first (R.ID shown nowhere).
      {"SELECT D.COGNOME, (SELECT COUNT(*) FROM P WHERE P.IDR = R.ID) AS N FROM D JOIN R ON "
       "D.ID = R.IDDATORE",
       {"Bianchi|1", "Rossi|0", "Rossi|3"}},
      {"SELECT D.COGNOME, P.MESE FROM D JOIN (R JOIN P ON P.IDR = R.ID) ON D.ID = R.IDDATORE "
       "WHERE 1 < (SELECT COUNT(*) FROM P X WHERE X.IDR = R.ID)",
       {"Rossi|1", "Rossi|1", "Rossi|2"}},
      // In a grouped select list, reading a group column of the enclosing row.
      {"SELECT MESE, COUNT(*) AS K, (SELECT COUNT(*) FROM R WHERE R.IDDATORE = P.MESE) AS N "
       "FROM P GROUP BY MESE",
       {"1|3|2", "2|1|1"}},
      {"SELECT IDR, (SELECT TIPO FROM R WHERE R.ID = P.IDR) AS T, SUM(LORDO) FROM P GROUP BY "
       "IDR",
       {"10|A|220", "12|A|80"}},
      // In HAVING.
      {"SELECT IDR, COUNT(*) FROM P GROUP BY IDR HAVING COUNT(*) > (SELECT COUNT(*) FROM R "
       "WHERE R.ID = P.IDR)",
       {"10|3"}},
      // In an outer join's ON.
      {"SELECT D.COGNOME, R.ID FROM D LEFT JOIN R ON D.ID = R.IDDATORE AND EXISTS (SELECT * "
       "FROM P WHERE P.IDR = R.ID)",
       {"Bianchi|12", "Neri|NULL", "Rossi|10", "Verdi|NULL"}},
      // Inside a sub-query of FROM.
      {"SELECT X.ID FROM (SELECT ID FROM R WHERE EXISTS (SELECT * FROM P WHERE P.IDR = R.ID)) "
       "X",
       {"10", "12"}},
      // Two levels deep: the innermost query reads the outermost row.
      {"SELECT COGNOME FROM D WHERE EXISTS (SELECT * FROM R WHERE R.IDDATORE = D.ID AND EXISTS "
       "(SELECT * FROM P WHERE P.IDR = R.ID AND P.MESE = D.ID))",
       {"Rossi"}},
      {"SELECT COGNOME FROM D WHERE EXISTS (SELECT * FROM R WHERE EXISTS (SELECT * FROM P "
       "WHERE P.IDR = R.ID AND P.MESE + 1 = D.ID))",
       {"Bianchi", "Verdi"}},
      // The same table inside and out.
      {"SELECT ID FROM R A WHERE EXISTS (SELECT * FROM R B WHERE B.IDDATORE = A.IDDATORE AND "
       "B.ID <> A.ID)",
       {"10", "11"}},
  });
}

// An uncorrelated query runs once per run of the statement; a correlated EXISTS over one table is
// planned once and its table read again for each outer row; one that is more than a table's rows
// (a join here) is built once to learn that, and then runs for each row.
TEST_F(SubqueryTest, SubqueriesRunOncePerStatementOrArePlannedOnce) {
  testing::MakeTable("DB", "H", {{"N", ftInteger}});
  for (int n = 1; n <= 100; ++n) AddRow("H", {std::to_string(n)});
  const auto runs = [this](const char* sql, const TRows& rows) {
    SCOPED_TRACE(sql);
    const int64_t before = TOrvSQLCursorCommand::GetRunCount();
    EXPECT_EQ(SortedRows(sql), rows);
    return TOrvSQLCursorCommand::GetRunCount() - before;
  };
  EXPECT_EQ(runs("SELECT N FROM H WHERE N IN (SELECT IDR FROM P)", {"10", "12"}), 2);
  EXPECT_EQ(runs("SELECT N FROM H WHERE EXISTS (SELECT * FROM P WHERE P.IDR = H.N)",
                 {"10", "12"}),
            2);
  EXPECT_EQ(runs("SELECT N FROM H WHERE EXISTS (SELECT * FROM P JOIN R ON R.ID = P.IDR WHERE "
                 "P.IDR = H.N)",
                 {"10", "12"}),
            102);
  // A correlated IN or value over one table runs whole for the first row, is planned once and
  // read for the others; a value query with an order of its own runs for each row.
  EXPECT_EQ(runs("SELECT N FROM H WHERE N IN (SELECT IDR FROM P WHERE P.IDR = H.N)",
                 {"10", "12"}),
            3);
  EXPECT_EQ(runs("SELECT N, (SELECT MESE FROM P WHERE P.IDR = H.N AND P.MESE > 1) AS M FROM H "
                 "WHERE N BETWEEN 9 AND 12",
                 {"10|2", "11|NULL", "12|NULL", "9|NULL"}),
            3);
  EXPECT_EQ(runs("SELECT N, (SELECT MESE FROM P WHERE P.IDR = H.N ORDER BY MESE) AS M FROM H "
                 "WHERE N BETWEEN 10 AND 11",
                 {"10|1", "11|NULL"}),
            4);
}

// A correlated EXISTS read again per row answers as the uncorrelated IN that says the same, on
// the same rows: a key column with its index (the range moves with each outer row), NULL outer
// values, several matches for one row, a constant condition beside the correlated one.
TEST_F(SubqueryTest, CorrelatedExistsPlannedOnceAnswersAsItsUncorrelatedRewriting) {
  testing::MakeTable("DB", "K", {{"ID", ftInteger}, {"TIPO", ftString, 4}},
                     {{"PK", "ID", ixPrimary | ixUnique}});
  testing::MakeTable("DB", "H", {{"N", ftInteger}});
  for (int id = 3; id <= 60; id += 3) AddRow("K", {std::to_string(id), id % 2 ? "A" : "B"});
  for (int n = 1; n <= 40; ++n) AddRow("H", {n % 7 ? std::to_string(n) : "NULL"});
  ExpectPairsAgree({
      {"SELECT N FROM H WHERE EXISTS (SELECT ID FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE N IN (SELECT ID FROM K)"},
      {"SELECT N FROM H WHERE NOT EXISTS (SELECT * FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE NOT (N IN (SELECT ID FROM K))"},
      {"SELECT N FROM H WHERE EXISTS (SELECT TIPO FROM K WHERE K.ID = H.N + 1 AND TIPO = 'A')",
       "SELECT N FROM H WHERE N + 1 IN (SELECT ID FROM K WHERE TIPO = 'A')"},
      {"SELECT N FROM H WHERE EXISTS (SELECT ID FROM K WHERE K.ID > H.N AND K.ID < H.N + 3)",
       "SELECT N FROM H WHERE N + 1 IN (SELECT ID FROM K) OR N + 2 IN (SELECT ID FROM K)"},
  });
}

// A correlated IN or value sub-query read again per row answers as the same query run whole for
// each row (kept on that path by TOP) and as its uncorrelated rewriting, on the same rows: a key
// column with its index, NULL outer values, a NULL in the inner column, several matches for one
// row, texts with accents, an aliased column.
TEST_F(SubqueryTest, CorrelatedInAndValuesPlannedOnceAnswerAsTheirOtherForms) {
  testing::MakeTable("DB", "K", {{"ID", ftInteger}, {"TIPO", ftString, 8}, {"G", ftInteger}},
                     {{"PK", "ID", ixPrimary | ixUnique}});
  testing::MakeTable("DB", "H", {{"N", ftInteger}, {"T", ftString, 8}});
  for (int id = 3; id <= 60; id += 3) {
    const char* tipo = id % 9 == 0 ? "NULL" : id % 2 ? "Città" : "città";
    AddRow("K", {std::to_string(id), tipo, std::to_string(id % 4)});
  }
  for (int n = 1; n <= 40; ++n)
    AddRow("H", {n % 7 ? std::to_string(n) : "NULL", n % 3 ? "Città" : "NULL"});
  ExpectFormsAgree({
      {"SELECT N FROM H WHERE N IN (SELECT ID FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE N IN (SELECT TOP 1000 ID FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE N IN (SELECT ID FROM K)"},
      {"SELECT N FROM H WHERE NOT (N + 3 IN (SELECT ID AS X FROM K WHERE K.ID > H.N))",
       "SELECT N FROM H WHERE NOT (N + 3 IN (SELECT TOP 1000 ID AS X FROM K WHERE K.ID > H.N))",
       "SELECT N FROM H WHERE NOT (N + 3 IN (SELECT ID FROM K))"},
      // A NULL in the inner column meets a NULL outer value, as the probe compares; case counts.
      {"SELECT N FROM H WHERE T IN (SELECT TIPO FROM K WHERE K.G = H.N - (H.N / 4) * 4)",
       "SELECT N FROM H WHERE T IN (SELECT TOP 1000 TIPO FROM K WHERE K.G = H.N - (H.N / 4) * "
       "4)",
       "SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.G = H.N - (H.N / 4) * 4 AND "
       "(K.TIPO = H.T OR K.TIPO IS NULL AND H.T IS NULL))"},
      {"SELECT N, (SELECT TIPO FROM K WHERE K.ID = H.N) AS X FROM H",
       "SELECT N, (SELECT TOP 1000 TIPO FROM K WHERE K.ID = H.N) AS X FROM H",
       "SELECT H.N, K.TIPO FROM H LEFT JOIN K ON K.ID = H.N"},
      // Several rows: the first in the table's order.
      {"SELECT N, (SELECT ID FROM K WHERE K.G = H.N) AS X FROM H WHERE N < 6",
       "SELECT N, (SELECT TOP 1000 ID FROM K WHERE K.G = H.N) AS X FROM H WHERE N < 6",
       "SELECT N, (SELECT MIN(ID) FROM K WHERE K.G = H.N) AS X FROM H WHERE N < 6"},
      // Inside arithmetic: no row gives NULL.
      {"SELECT N FROM H WHERE 1 = 0 + (SELECT G FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE 1 = 0 + (SELECT TOP 1000 G FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE N IN (SELECT ID FROM K WHERE G = 1)"},
  });
}

// The checks of a value's place hold for every outer row, not only the first one, which runs
// the query whole.
TEST_F(SubqueryTest, ChecksOfACorrelatedValueHoldForLaterRows) {
  testing::MakeTable("DB", "Q", {{"IDR", ftInteger}, {"MESE", ftInteger}});
  testing::MakeTable("DB", "O1", {{"N", ftInteger}});
  testing::MakeTable("DB", "O2", {{"N", ftInteger}});
  for (const TRows& row : std::vector<TRows>{{"1", "5"}, {"3", "5"}, {"3", "6"}}) AddRow("Q", row);
  for (const char* n : {"1", "3"}) AddRow("O1", {n});
  for (const char* n : {"1", "2"}) AddRow("O2", {n});
  for (const auto& [sql, code] : std::initializer_list<std::pair<const char*, int32_t>>{
           {"SELECT N FROM O1 WHERE 5 = (SELECT MESE FROM Q WHERE Q.IDR = O1.N)", 20247},
           {"SELECT N FROM O2 WHERE 5 = (SELECT MESE FROM Q WHERE Q.IDR = O2.N)", 20249},
       }) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(Raised([this, text = sql] { Open(text); }).NativeError, code);
  }
}

// A number column of the sub-query's table beside a number column of the outer query is looked
// up by key in an index of the table, the outer value being the key: every form answers as the
// same query whose column is hidden in arithmetic (K.ID + 0), which walks the table and tests
// each row. NULL outer values, outer values of another number type that are no key of the column
// (1.5 for an INTEGER), ranges, the second column of a two-column index, several matches, the
// same table inside and out; and a value sub-query meeting two rows raises as before.
TEST_F(SubqueryTest, OuterColumnsServeAsIndexKeysAnsweringAsTheWalk) {
  testing::MakeTable("DB", "K", {{"ID", ftInteger}, {"G", ftInteger}},
                     {{"PK", "ID", ixPrimary | ixUnique}, {"IX_G", "G;ID"}});
  testing::MakeTable("DB", "H", {{"N", ftInteger}, {"F", ftFloat}, {"M", ftInteger}});
  for (int id = 3; id <= 60; id += 3) AddRow("K", {std::to_string(id), std::to_string(id % 4)});
  for (int n = 1; n <= 40; ++n) {
    AddRow("H", {n % 7 ? std::to_string(n) : "NULL", std::to_string(n / 2) + (n % 2 ? ",5" : ""),
                 n % 5 ? std::to_string(n % 4) : "NULL"});
  }
  ExpectPairsAgree({
      {"SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.ID + 0 = H.N)"},
      {"SELECT N FROM H WHERE NOT EXISTS (SELECT * FROM K WHERE H.N = K.ID)",
       "SELECT N FROM H WHERE NOT EXISTS (SELECT * FROM K WHERE H.N = K.ID + 0)"},
      {"SELECT F FROM H WHERE EXISTS (SELECT * FROM K WHERE K.ID = H.F)",
       "SELECT F FROM H WHERE EXISTS (SELECT * FROM K WHERE K.ID + 0 = H.F)"},
      {"SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.ID < H.N AND K.ID >= H.F)",
       "SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.ID + 0 < H.N AND K.ID + 0 >= "
       "H.F)"},
      {"SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.G = H.M AND K.ID = H.N)",
       "SELECT N FROM H WHERE EXISTS (SELECT * FROM K WHERE K.G + 0 = H.M AND K.ID + 0 = H.N)"},
      {"SELECT N FROM H WHERE N IN (SELECT ID FROM K WHERE K.G = H.M)",
       "SELECT N FROM H WHERE N IN (SELECT ID FROM K WHERE K.G + 0 = H.M)"},
      {"SELECT N, (SELECT G FROM K WHERE K.ID = H.N) AS X FROM H",
       "SELECT N, (SELECT G FROM K WHERE K.ID + 0 = H.N) AS X FROM H"},
      {"SELECT N, (SELECT ID FROM K WHERE K.G = H.M) AS X FROM H",
       "SELECT N, (SELECT ID FROM K WHERE K.G + 0 = H.M) AS X FROM H"},
      {"SELECT M FROM H WHERE M < ALL (SELECT G FROM K WHERE K.ID <= H.N)",
       "SELECT M FROM H WHERE M < ALL (SELECT G FROM K WHERE K.ID + 0 <= H.N)"},
      {"SELECT ID FROM K A WHERE EXISTS (SELECT * FROM K B WHERE B.G = A.G AND B.ID > A.ID)",
       "SELECT ID FROM K A WHERE EXISTS (SELECT * FROM K B WHERE B.G + 0 = A.G AND B.ID + 0 > "
       "A.ID)"},
  });
  for (const char* sql : {"SELECT N FROM H WHERE 3 = (SELECT ID FROM K WHERE K.G = H.M)",
                          "SELECT N FROM H WHERE 3 = (SELECT ID FROM K WHERE K.G + 0 = H.M)"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(Raised([&] { Open(sql); }).NativeError, 20247);
  }
}

// A correlated ALL, ANY or SOME over one table is planned once and read for every outer row
// after the first (which runs it whole), answering as the query run whole for each row (kept on
// that path by TOP) and as an uncorrelated rewriting: no rows (ALL holds, ANY does not), NULLs
// on either side, several rows.
TEST_F(SubqueryTest, CorrelatedQuantifiedComparisonsArePlannedOnce) {
  testing::MakeTable("DB", "H", {{"N", ftInteger}});
  for (int n = 1; n <= 30; ++n) AddRow("H", {n % 7 ? std::to_string(n) : "NULL"});
  testing::MakeTable("DB", "K", {{"ID", ftInteger}, {"V", ftInteger}},
                     {{"PK", "ID", ixPrimary | ixUnique}});
  for (int id = 2; id <= 30; id += 2) AddRow("K", {std::to_string(id), id % 6 ? "NULL" : "9"});
  // The outer query, the first row's whole run and the one build.
  ExpectFormsAgree({
      {"SELECT N FROM H WHERE N > ALL (SELECT ID FROM K WHERE K.ID < H.N)",
       "SELECT N FROM H WHERE N > ALL (SELECT TOP 1000 ID FROM K WHERE K.ID < H.N)",
       "SELECT N FROM H"},
      {"SELECT N FROM H WHERE N = ANY (SELECT ID FROM K WHERE K.ID <= H.N)",
       "SELECT N FROM H WHERE N = ANY (SELECT TOP 1000 ID FROM K WHERE K.ID <= H.N)",
       "SELECT N FROM H WHERE N IN (SELECT ID FROM K)"},
      {"SELECT N FROM H WHERE 9 = SOME (SELECT V FROM K WHERE K.ID > H.N)",
       "SELECT N FROM H WHERE 9 = SOME (SELECT TOP 1000 V FROM K WHERE K.ID > H.N)",
       "SELECT N FROM H WHERE N < 30"},
      {"SELECT N FROM H WHERE 9 > ALL (SELECT V FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE 9 > ALL (SELECT TOP 1000 V FROM K WHERE K.ID = H.N)",
       "SELECT N FROM H WHERE NOT (N IN (SELECT ID FROM K WHERE V = 9))"},
  }, 3);
}

TEST_F(SubqueryTest, RowFormOfUpdate) {
  Open("UPDATE P SET (MESE, LORDO) = (SELECT ID, IDDATORE FROM R WHERE R.ID = P.IDR + 1) "
       "WHERE MESE = 1");
  EXPECT_EQ(Processor.GetRowsAffected(), 3);
  EXPECT_EQ(SortedRows("SELECT IDR, MESE, LORDO FROM P"),
            (TRows{"10|11|1", "10|11|1", "10|2|70", "12|13|9"}));
  // No row sets every column NULL.
  Open("UPDATE P SET (MESE, LORDO) = (SELECT N, N FROM E) WHERE IDR = 12");
  EXPECT_EQ(SortedRows("SELECT MESE, LORDO FROM P WHERE IDR = 12"), (TRows{"NULL|NULL"}));
}

// A correlated EXISTS read per row in UPDATE and DELETE, also over a table the statement changed
// before: each row is tested against the table as it then stands.
TEST_F(SubqueryTest, CorrelatedExistsInChangingStatements) {
  Open("UPDATE R SET TIPO = 'X' WHERE EXISTS (SELECT * FROM P WHERE P.IDR = R.ID AND P.MESE = 2)");
  EXPECT_EQ(Processor.GetRowsAffected(), 1);
  EXPECT_EQ(SortedRows("SELECT ID FROM R WHERE TIPO = 'X'"), (TRows{"10"}));
  Open("DELETE FROM R WHERE NOT EXISTS (SELECT * FROM P WHERE P.IDR = R.ID)");
  EXPECT_EQ(Processor.GetRowsAffected(), 3);
  EXPECT_EQ(SortedRows("SELECT ID FROM R"), (TRows{"10", "12"}));
  // The payslips whose relationship is gone.
  Open("DELETE FROM P WHERE NOT EXISTS (SELECT * FROM R WHERE R.ID = P.IDR AND R.TIPO = 'X')");
  EXPECT_EQ(Processor.GetRowsAffected(), 1);
  EXPECT_EQ(SortedRows("SELECT IDR, MESE FROM P"), (TRows{"10|1", "10|1", "10|2"}));
  // IN and a value read per row see the rows the statement changed before them.
  Open("DELETE FROM P WHERE MESE IN (SELECT MESE FROM P X WHERE X.IDR = P.IDR AND X.MESE = 1)");
  EXPECT_EQ(Processor.GetRowsAffected(), 2);
  Open("UPDATE R SET TIPO = (SELECT TIPO FROM R X WHERE X.ID = R.ID - 2) WHERE ID > 9");
  EXPECT_EQ(SortedRows("SELECT ID, TIPO FROM R"), (TRows{"10|NULL", "12|NULL"}));
}

TEST_F(SubqueryTest, NestingIsBounded) {
  // Ten thousand levels give the nesting error, never a stack overflow.
  std::string sql = "SELECT ID FROM D WHERE ID IN ";
  for (int i = 0; i < 10000; ++i) sql += "(SELECT ID FROM D WHERE EXISTS ";
  sql += "(SELECT * FROM E)" + std::string(10000, ')');
  const EOrvException e = Raised([&] { Open(sql); });
  EXPECT_EQ(e.NativeError, 20473) << e.Message;
  EXPECT_NE(e.Message.find("Query nesting too deep at line 1"), std::string::npos);
  const EOrvException parentheses =
      Raised([&] {
        Open("SELECT ID FROM D WHERE ID IN " + std::string(10000, '(') + "SELECT * FROM E" +
             std::string(10000, ')'));
      });
  EXPECT_EQ(parentheses.NativeError, 20473) << parentheses.Message;
}

}  // namespace
}  // namespace orv
