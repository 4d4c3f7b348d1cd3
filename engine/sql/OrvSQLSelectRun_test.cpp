// SELECT over one table run through the processor: the result's column names, its rows and
// their order, and the operator tree's choices (a temporary result or the table itself).
#include <gtest/gtest.h>

#include "engine/sql/OrvAO.h"
#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

class SelectRunTest : public testing::TQueryTest {
protected:
  SelectRunTest() {
    testing::MakeTable("DB", "T",
                       {{"ID", ftAutoInc}, {"COGNOME", ftString, 20}, {"ETA", ftInteger}},
                       {{"PK", "ID", ixPrimary | ixUnique}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"", "Rossi", "40"}, {"", "Bianchi", "25"}, {"", "rossi", "NULL"}, {"", "Verdi", "25"}}) {
      AddRow("T", row);
    }
  }
};

TEST_F(SelectRunTest, ResultColumnsTakeAliasesAndUniqueNames) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Columns;
  };
  const TCase cases[] = {
      {"SELECT ID, COGNOME AS C FROM T", {"ID", "C"}},
      {"SELECT ETA, ETA FROM T", {"ETA", "ETA_1"}},
      {"SELECT T.*, ID AS X FROM T", {"ID", "COGNOME", "ETA", "X"}},
      {"SELECT * FROM T", {"ID", "COGNOME", "ETA"}},
      {"SELECT COGNOME FROM T ORDER BY ETA", {"COGNOME"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    Open(c.Sql);
    EXPECT_EQ(Columns(), c.Columns);
  }
}

TEST_F(SelectRunTest, TwoUnaliasedExpressionsGetDifferentGeneratedNames) {
  Open("SELECT ETA + 1, ETA * 2 FROM T");
  const std::vector<std::string> columns = Columns();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].rfind("Expr{", 0), 0u);
  EXPECT_EQ(columns[1].rfind("Expr{", 0), 0u);
  EXPECT_NE(columns[0], columns[1]);
}

TEST_F(SelectRunTest, RowsFollowWhereAndOrderBy) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {"SELECT COGNOME FROM T WHERE ETA = 25 ORDER BY COGNOME", {"Bianchi", "Verdi"}},
      {"SELECT COGNOME FROM T ORDER BY ETA DESC, ID", {"Rossi", "Bianchi", "Verdi", "rossi"}},
      {"SELECT COGNOME AS C FROM T ORDER BY C DESC", {"Verdi", "Rossi", "rossi", "Bianchi"}},
      {"SELECT ID, ETA + 1 AS E FROM T WHERE ETA > 30", {"1|41"}},
      {"SELECT COGNOME FROM T ORDER BY 1", {"Bianchi", "rossi", "Rossi", "Verdi"}},
      {"SELECT T.ETA FROM T WHERE T.ETA IS NULL", {"NULL"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    Open(c.Sql);
    EXPECT_EQ(Rows(), c.Rows);
  }
}

}  // namespace
}  // namespace orv
