// A query's INTO table filled by a copy of its result, and the processor handing back the
// result of a text that mixes queries and data-changing statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sql/OrvSQLProcessor.h"
#include "testing/ForwardingSQLTable.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

using TNames = std::vector<std::string>;

class QueryIntoTest : public testing::TSQLStatementsTest {
protected:
  void SetUp() override {
    Run("CREATE TABLE T (ID AUTOINC, A INTEGER, S VARCHAR(10), PRIMARY KEY (ID))");
    Run("INSERT INTO T (A, S) VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  }
};

TEST_F(QueryIntoTest, IntoTablesTakeTheResultRows) {
  Run("SELECT * INTO R FROM T");
  EXPECT_EQ(Rows("R"), (TNames{"1|1|a", "2|2|b", "3|3|c"}));
  Run("SELECT * INTO MEMORY R FROM T WHERE A > 1");
  EXPECT_EQ(Rows("R", "MEMORY"), (TNames{"2|2|b", "3|3|c"}));
  Run("SELECT S, A + 10 AS B INTO R2 FROM T WHERE A <> 2 ORDER BY A DESC");
  EXPECT_EQ(Rows("R2"), (TNames{"c|13", "a|11"}));
  // A second run replaces the table.
  Run("SELECT * INTO R FROM T WHERE A = 3");
  EXPECT_EQ(Rows("R"), TNames{"3|3|c"});
}

// A row the INTO table refuses: the copy logs it ("\n\n"), the table's import wraps that log in
// its own line, and the query raises 10403 with the whole log.
TEST_F(QueryIntoTest, ARowTheIntoTableRefusesFailsTheQuery) {
  int posts = 0;
  const testing::TScopedStatementTableWrapper refusing([&](std::unique_ptr<TOrvSQLTable> table) {
    if (table->GetTableName() == "R") {
      table->GetDataSet().SetBeforePost([&](TDataSet&) {
        if (++posts == 2) throw Exception("row refused");
      });
    }
    return table;
  });
  const EOrvException e = Refused("SELECT * INTO R FROM T");
  EXPECT_EQ(e.NativeError, 10403);
  EXPECT_EQ(e.Message,
            "Error importing table. Cannot copy data due to error: "
            "Error importing table. Cannot copy data due to error: "
            "Error copying table \"R\". Record #2 was not imported due to error: row refused"
            "\n\n\n\n - Native error: 10403");
}

TEST_F(QueryIntoTest, TheLastStatementGivesTheResult) {
  TOrvSQLProcessor first(&Query);
  first.PrepareStatement("DELETE FROM T WHERE A = 1; SELECT * FROM T");
  TOrvCursor* cursor = first.OpenQuery();
  EXPECT_NE(cursor, nullptr);
  EXPECT_EQ(first.GetRowsAffected(), 1);

  TOrvSQLProcessor last(&Query);
  last.PrepareStatement("SELECT * FROM T; DELETE FROM T");
  EXPECT_EQ(last.OpenQuery(), nullptr);
  EXPECT_EQ(last.GetRowsAffected(), 2);
  EXPECT_EQ(Rows("T"), TNames{});
}

}  // namespace
}  // namespace orv
