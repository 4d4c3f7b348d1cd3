// A query text run again keeps the temporary indexes of its input tables from the run before:
// the join's, the grouping's and DISTINCT's orders are found, brought up to date with the rows
// changed in between, and give the rows an index built afresh gives; they go with the text.
#include "engine/sql/OrvKeptTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLProcessor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "testing/QueryRunner.h"

namespace orv {
namespace {

// A text prepared once and opened as often as asked, as a query component opens its query.
class TPreparedQuery {
public:
  TPreparedQuery(const std::string& sql, TDataSet& query) : FProcessor(&query) {
    FProcessor.PrepareStatement(sql);
  }
  // Runs the text and answers its rows, sorted.
  std::vector<std::string> Run() {
    FProcessor.OpenQuery();
    std::vector<std::string> rows;
    TDataSet& result = *FProcessor.GetResultDataset();
    for (result.First(); !result.Eof(); result.Next()) {
      std::string row;
      for (int i = 0; i < result.Fields().Count(); ++i) {
        if (i > 0) row += '|';
        const TField* field = result.Fields()[i];
        row += field->IsNull() ? std::string("NULL") : field->AsString();
      }
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  TOrvSQLProcessor& Processor() { return FProcessor; }

private:
  TOrvSQLProcessor FProcessor;
};

class KeptTablesTest : public testing::TQueryTest {
protected:
  KeptTablesTest() {
    testing::MakeTable("DB", "P", {{"ID", ftInteger}, {"R", ftInteger}, {"S", ftString, 10}});
    testing::MakeTable("DB", "R", {{"ID", ftInteger}, {"N", ftString, 10}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "2", "x"}, {"2", "1", "y"}, {"3", "2", "x"}, {"4", "NULL", "z"}, {"5", "9", "x"}}) {
      AddRow("P", row);
    }
    for (const auto& row : std::vector<std::vector<std::string>>{{"1", "uno"}, {"2", "due"}}) {
      AddRow("R", row);
    }
  }
  // Whether P has an index over R, as a reader of P finds it.
  bool POrderedByR() {
    std::unique_ptr<TOrvTable> p = testing::NewTable("DB", "P");
    p->Open();
    return p->IndexExists({"R"}, {"ASC"}, {"CASE"});
  }
  // Changes of every kind between two runs: a new row, a deleted one, a key moved.
  void ChangeP() {
    Open("INSERT INTO P (ID, R, S) VALUES (6, 1, 'w')");
    Open("DELETE FROM P WHERE ID = 1");
    Open("UPDATE P SET R = 1 WHERE ID = 3");
    // The last statement run holds its table open until the next: not P.
    Open("SELECT N FROM R");
  }
};

TEST_F(KeptTablesTest, AJoinRunAgainReadsItsKeptIndexUpToDate) {
  const std::string sql =
      "SELECT P.ID, R.N FROM P FULL JOIN R ON R.ID = P.R UNION ALL "
      "SELECT P.ID, R.N FROM P FULL JOIN R ON P.R = R.ID WHERE P.R IS NOT NULL";
  std::vector<std::string> again;
  {
    TPreparedQuery statement(sql, Query);
    EXPECT_EQ(statement.Run(),
              (std::vector<std::string>{"1|due", "1|due", "2|uno", "2|uno", "3|due", "3|due",
                                        "4|NULL", "5|NULL", "5|NULL"}));
    // The statement holds P open with the order its merge made.
    EXPECT_TRUE(POrderedByR());
    ChangeP();
    again = statement.Run();
    EXPECT_TRUE(POrderedByR());
    // A statement that changes tables finds none held open by its text.
    statement.Processor().PrepareStatement(sql + "; DELETE FROM P WHERE ID = 99");
    statement.Processor().OpenQuery();
    EXPECT_FALSE(POrderedByR());
  }
  // The index goes with the text; a run without it builds its own.
  EXPECT_FALSE(POrderedByR());
  EXPECT_EQ(again, SortedRows(sql));
  // R 2 has lost its partners: the full join gives it alone.
  EXPECT_EQ(again, (std::vector<std::string>{"2|uno", "2|uno", "3|uno", "3|uno", "4|NULL",
                                             "5|NULL", "5|NULL", "6|uno", "6|uno",
                                             "NULL|due"}));
}

TEST_F(KeptTablesTest, GroupingAndDistinctRunAgainGiveTheRowsOfAFreshRun) {
  const std::string sqls[] = {
      "SELECT R, COUNT(*) AS N FROM P GROUP BY R",
      "SELECT DISTINCT P.S, R.N FROM P JOIN R ON R.ID = P.R",
      "SELECT S FROM P WHERE ID < 5 UNION SELECT N FROM R",
  };
  for (const std::string& sql : sqls) {
    SCOPED_TRACE(sql);
    std::vector<std::string> again;
    {
      TPreparedQuery statement(sql, Query);
      const std::vector<std::string> first = statement.Run();
      EXPECT_EQ(first, SortedRows(sql));
      ChangeP();
      again = statement.Run();
    }
    EXPECT_EQ(again, SortedRows(sql));
    EXPECT_NE(again, std::vector<std::string>{});
    Open("DELETE FROM P WHERE ID = 6");
    Open("INSERT INTO P (ID, R, S) VALUES (1, 2, 'x')");
    Open("UPDATE P SET R = 2 WHERE ID = 3");
  }
}

}  // namespace
}  // namespace orv
