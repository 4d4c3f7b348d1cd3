// Set operations run through the processor on real tables: UNION, EXCEPT (MINUS), INTERSECT with
// and without ALL, CORRESPONDING [BY], chains, the moved ORDER BY, column types of mixed pairs,
// and the errors of column pairs.
#include <gtest/gtest.h>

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
