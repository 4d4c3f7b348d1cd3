// Differential test: random joins (every kind, keys of one and two columns, an INTEGER key with a
// DOUBLE one, text keys differing in case, conditions beside the keys, OR, WHERE on the padded
// side, three-table chains left-deep and in parentheses), groups (one and two columns, every
// aggregate, HAVING on an unselected aggregate and on an alias, DISTINCT, over joins, empty
// inputs), set operations (with and without ALL, chains) and sub-queries (EXISTS, NOT EXISTS, IN,
// NOT IN and quantified comparisons, correlated or not) over small random tables, run by the
// engine on MEMORY and on disk tables against the nested-loop model (testing/JoinModel.h),
// comparing the rows as multisets. A failure names the seed and the SQL. A slice runs in the
// suite; ORV_FULL_CAMPAIGNS runs thousands.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "testing/CrashCampaign.h"
#include "testing/JoinModel.h"
#include "testing/QueryRunner.h"

namespace orv {
namespace {

class JoinDifferentialTest : public testing::TQueryTest {
protected:
  void Fill(const std::string& database, const std::string& name,
            const std::vector<testing::TJoinRow>& rows) {
    testing::MakeTable(database, name,
                       {{"ID", ftInteger}, {"K", ftInteger}, {"F", ftFloat}, {"S", ftString, 10}});
    std::unique_ptr<TOrvTable> table = testing::NewTable(database, name);
    if (database == "MEMORY") table->SetInMemory(true);
    table->Open();
    for (const testing::TJoinRow& row : rows) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(row.ID);
      if (row.K) table->FieldByName("K")->SetAsInteger(*row.K);
      if (row.F) table->FieldByName("F")->SetAsFloat(*row.F);
      if (row.S) table->FieldByName("S")->SetAsString(*row.S);
      table->Post();
    }
  }
};

TEST_F(JoinDifferentialTest, RandomQueriesAgreeWithTheNestedLoopModel) {
  const bool full = testing::FullCampaigns();
  const int seeds = full ? 2000 : 30;
  const int maxRows = full ? 40 : 12;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    const testing::TJoinFixture fixture = testing::RandomJoinFixture(random, maxRows);
    const std::string database = seed % 2 ? "DB" : "MEMORY";
    std::string names[3];
    for (int t = 0; t < 3; ++t) {
      const std::string name = std::string(1, "XYZ"[t]) + std::to_string(seed);
      Fill(database, name, fixture.Tables[t]);
      names[t] = database == "MEMORY" ? "MEMORY " + name : name;
    }
    for (int i = 0; i < 4; ++i) {
      const testing::TJoinQuery query = testing::RandomJoinQuery(random, fixture, names);
      const std::string where = "seed " + std::to_string(seed) + ": " + query.Sql;
      std::vector<std::string> rows;
      try {
        Open(query.Sql);
        rows = Rows();
      } catch (const EOrvException& e) {
        FAIL() << where << "\n" << e.Message;
      }
      std::sort(rows.begin(), rows.end());
      ASSERT_EQ(rows, query.Rows) << where;
    }
  }
}

}  // namespace
}  // namespace orv
