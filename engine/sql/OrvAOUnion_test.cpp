// Set operations run through the processor on real tables: UNION, EXCEPT (MINUS), INTERSECT with
// and without ALL, CORRESPONDING [BY], chains, the moved ORDER BY, column types of mixed pairs,
// and the errors of column pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

class UnionTest : public testing::TQueryTest {
protected:
  UnionTest() {
    testing::MakeTable("DB", "L", {{"K", ftInteger}, {"S", ftString, 100}, {"B", ftBlob}});
    testing::MakeTable("DB", "R", {{"S", ftString, 20}, {"K", ftFloat}, {"M", ftMemo}});
    testing::MakeTable("DB", "E", {{"K", ftInteger}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "a"}, {"1", "a"}, {"2", "b"}, {"3", "C"}, {"NULL", "NULL"}}) {
      AddRow("L", row);
    }
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"a", "1"}, {"c", "3"}, {"x", "2,5"}, {"NULL", "NULL"}}) {
      AddRow("R", row);
    }
  }
};

TEST_F(UnionTest, SetOperationsGiveTheirRows) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;  // sorted
  };
  const TCase cases[] = {
      {"SELECT K, S FROM L UNION ALL SELECT K, S FROM R",
       {"1|a", "1|a", "1|a", "2,5|x", "2|b", "3|C", "3|c", "NULL|NULL", "NULL|NULL"}},
      {"SELECT K, S FROM L UNION SELECT K, S FROM R",
       {"1|a", "2,5|x", "2|b", "3|C", "3|c", "NULL|NULL"}},
      {"SELECT K, S FROM L INTERSECT SELECT K, S FROM R", {"1|a", "NULL|NULL"}},
      {"SELECT K, S FROM L INTERSECT ALL SELECT K, S FROM R", {"1|a", "1|a", "NULL|NULL"}},
      {"SELECT K, S FROM L EXCEPT SELECT K, S FROM R", {"2|b", "3|C"}},
      {"SELECT K FROM L MINUS ALL SELECT K FROM R", {"2"}},
      {"SELECT K FROM L EXCEPT ALL SELECT K FROM E", {"1", "1", "2", "3", "NULL"}},
      {"SELECT K FROM L EXCEPT SELECT K FROM E", {"1", "2", "3", "NULL"}},
      {"SELECT K FROM L INTERSECT SELECT K FROM E", {}},
      // By name: R's columns come in another order.
      {"SELECT K, S FROM L UNION CORRESPONDING SELECT S, K FROM R",
       {"1|a", "2,5|x", "2|b", "3|C", "3|c", "NULL|NULL"}},
      {"SELECT K, S FROM L INTERSECT CORRESPONDING BY (S) SELECT * FROM R", {"NULL", "a"}},
      {"SELECT K FROM L UNION SELECT K FROM R EXCEPT SELECT K FROM E INTERSECT SELECT K FROM L",
       {"1", "2", "2,5", "3", "NULL"}},
      {"SELECT K FROM E UNION (SELECT K FROM L EXCEPT SELECT K FROM R)", {"2"}},
      // Without ALL a BLOB pair raises; with ALL it is left out.
      {"SELECT K, B FROM L UNION ALL SELECT K, M FROM R",
       {"1", "1", "1", "2", "2,5", "3", "3", "NULL", "NULL"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(SortedRows(c.Sql), c.Rows);
  }
}

TEST_F(UnionTest, OrderByAfterTheLastSelectSortsTheWholeResult) {
  Open("SELECT K, S FROM L UNION SELECT K, S FROM R ORDER BY K DESC, S");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"3|c", "3|C", "2,5|x", "2|b", "1|a", "NULL|NULL"}));
  EXPECT_EQ(Columns(), (std::vector<std::string>{"K", "S"}));
}

TEST_F(UnionTest, RowsDifferingLateInALongTextAreBothKept) {
  const std::string prefix(29, 'p');
  AddRow("L", {"7", prefix + "x"});
  testing::MakeTable("DB", "W", {{"S", ftString, 100}});
  AddRow("W", {prefix + "y"});
  EXPECT_EQ(SortedRows("SELECT S FROM L WHERE K = 7 UNION SELECT S FROM W"),
            (std::vector<std::string>{prefix + "x", prefix + "y"}));
}

// Repeats are left out before the result table's unique index only when their values are the
// same bytes; the index still judges the rest. Each text is set against the same text read
// through an expression (S || ''), which every row takes to the index, so both ways must keep the
// same rows: NULLs as one value, texts differing in case or accent kept apart, a text equal to
// another only by the collation (an accent written as a combining mark) judged by the index.
TEST_F(UnionTest, RepeatsAreLeftOutAsTheUniqueIndexJudgesThem) {
  testing::MakeTable("DB", "T", {{"S", ftString, 20}, {"K", ftInteger}});
  testing::MakeTable("DB", "ONE", {{"S", ftString, 20}, {"K", ftInteger}});
  testing::MakeTable("DB", "NONE", {{"S", ftString, 20}, {"K", ftInteger}});
  testing::MakeTable("DB", "KEYS", {{"K", ftInteger}});
  const std::vector<std::vector<std::string>> rows = {
      {"a", "1"},    {"a", "1"},  {"A", "1"},           {"\xC3\xA0", "1"},
      {"a\xCC\x80", "1"}, {"a", "2"}, {"NULL", "NULL"}, {"NULL", "NULL"},
      {"NULL", "1"}, {"a", "1"}};
  for (const auto& row : rows) AddRow("T", row);
  AddRow("ONE", {"a", "1"});
  AddRow("KEYS", {"1"});
  AddRow("KEYS", {"2"});
  const std::string byIndex = "S || '' AS S";
  struct TCase {
    std::string Sql;  // with %S for the text column
    int Rows;         // -1: as many as the index keeps
  };
  const TCase cases[] = {
      {"SELECT %S, K FROM T UNION SELECT %S, K FROM T", -1},
      {"SELECT %S, K FROM T UNION SELECT %S, K FROM NONE", -1},
      {"SELECT %S, K FROM NONE UNION SELECT %S, K FROM T", -1},
      {"SELECT %S, K FROM ONE UNION SELECT %S, K FROM ONE", 1},
      {"SELECT %S, K FROM NONE UNION SELECT %S, K FROM NONE", 0},
      {"SELECT DISTINCT %S, T.K FROM T JOIN KEYS ON KEYS.K = T.K", -1},
  };
  const auto text = [](std::string sql, const std::string& column) {
    for (size_t at = sql.find("%S"); at != std::string::npos; at = sql.find("%S"))
      sql.replace(at, 2, column);
    return sql;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    const std::vector<std::string> stored = SortedRows(text(c.Sql, "S"));
    EXPECT_EQ(stored, SortedRows(text(c.Sql, byIndex)));
    if (c.Rows >= 0) {
      EXPECT_EQ(stored.size(), static_cast<size_t>(c.Rows));
    }
  }
  // What the index keeps of T: NULL once, case and accent apart.
  const std::vector<std::string> kept =
      SortedRows("SELECT S, K FROM T UNION SELECT S, K FROM NONE");
  for (const char* row : {"a|1", "A|1", "\xC3\xA0|1", "a|2", "NULL|NULL", "NULL|1"}) {
    EXPECT_EQ(std::count(kept.begin(), kept.end(), row), 1) << row;
  }
}

TEST_F(UnionTest, ColumnPairsThatCannotBeJudgedRaise) {
  struct TCase {
    const char* Sql;
    std::string Message;
  };
  const TCase cases[] = {
      {"SELECT K, B FROM L UNION SELECT K, M FROM R",
       "DISTINCT cannot compare BLOB field 'B' - Native error: 20472"},
      {"SELECT S FROM R EXCEPT ALL SELECT M FROM R",
       "DISTINCT cannot compare BLOB field 'S' - Native error: 20472"},
      {"SELECT K FROM L INTERSECT SELECT S FROM R",
       "Union fields 'K' and 'S' cannot be compared - Native error: 20492"},
      {"SELECT K FROM L UNION CORRESPONDING BY (Z) SELECT K FROM R",
       "Empty field list, item count = 0 - Native error: 10339"},
      {"SELECT K FROM L UNION CORRESPONDING SELECT S FROM R",
       "Empty field list, item count = 0 - Native error: 10339"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(Raised([&] { Open(c.Sql); }).Message, c.Message);
  }
}

}  // namespace
}  // namespace orv
