// TOP over an order no index serves: the rows are read once and only those kept are sorted, with
// no index made over the table, and the rows come out as the full sort gives its first ones,
// ties (kept in the table's record order) and NULLs included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/sql/OrvBestRows.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/Field.h"
#include "testing/ForwardingSQLTable.h"
#include "testing/QueryRunner.h"

namespace orv {
namespace {

// A FROM table counting the indexes made for it.
class TIndexCountingTable : public testing::TForwardingSQLTable {
public:
  TIndexCountingTable(std::unique_ptr<TOrvSQLTable> inner, int64_t& made)
      : TForwardingSQLTable(std::move(inner)), FMade(made) {}
  std::string FindOrCreateIndex(const TNames& fieldNames, const TNames& ascDesc,
                                const TNames& caseIns, bool& isCreated) override {
    std::string name =
        TForwardingSQLTable::FindOrCreateIndex(fieldNames, ascDesc, caseIns, isCreated);
    if (isCreated) ++FMade;
    return name;
  }

private:
  int64_t& FMade;
};

// T holds keys with ties and NULLs in K and D; rows were deleted and others added after, so the
// table's record order is not the order of the IDs.
class TopRowsTest : public testing::TQueryTest {
protected:
  TopRowsTest() {
    testing::MakeTable("DB", "T",
                       {{"ID", ftInteger}, {"K", ftInteger}, {"F", ftFloat}, {"D", ftDate},
                        {"B", ftBoolean}, {"S", ftString, 10}},
                       {{"PK", "ID", ixPrimary | ixUnique}});
    for (int id = 1; id <= 40; ++id) {
      const std::string k = id % 7 == 0 ? "NULL" : std::to_string((id * 5) % 6);
      const char* const halves[] = {"-1", "-0,5", "0", "0,5"};
      const std::string f = id % 9 == 0 ? "NULL" : halves[id % 4];
      const std::string d = id % 11 == 0 ? "NULL" : "0" + std::to_string(1 + id % 3) + "/01/2024";
      AddRow("T", {std::to_string(id), k, f, d, id % 2 ? "True" : "False",
                   "s" + std::to_string(id % 5)});
    }
    std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "T");
    table->Open();
    for (int id : {3, 8, 15, 16, 30}) {
      EXPECT_TRUE(table->Locate("ID", TVariant::FromInteger(id), 0));
      table->Delete();
    }
    table->Close();
    for (int id = 41; id <= 46; ++id) {
      AddRow("T", {std::to_string(id), std::to_string(id % 3), "0,5", "02/01/2024", "True", "x"});
    }
  }
  // The rows of the query without its TOP, from row first on, at most count of them.
  std::vector<std::string> FullSortRows(const std::string& rest, size_t first, size_t count) {
    Open("SELECT " + rest);
    const std::vector<std::string> all = Rows();
    std::vector<std::string> rows;
    for (size_t i = first - 1; i < all.size() && rows.size() < count; ++i) rows.push_back(all[i]);
    return rows;
  }

  int64_t Made = 0;
  testing::TScopedStatementTableWrapper Counting{[this](std::unique_ptr<TOrvSQLTable> table) {
    return std::make_unique<TIndexCountingTable>(std::move(table), Made);
  }};
};

TEST_F(TopRowsTest, TopGivesTheFullSortsFirstRowsWithoutAnIndexOverTheTable) {
  struct TCase {
    int Top;
    int First;  // 0: none given
    const char* Rest;
  };
  const TCase cases[] = {
      {5, 0, "ID, K FROM T ORDER BY K"},
      {5, 0, "ID, K FROM T ORDER BY K DESC"},
      {1, 0, "ID FROM T ORDER BY K DESC"},
      {12, 0, "K, ID, S FROM T ORDER BY K, D DESC"},
      {7, 0, "ID, F, D FROM T ORDER BY F DESC, D"},
      {9, 0, "ID, B FROM T ORDER BY B"},
      {6, 0, "ID, K FROM T WHERE ID > 20 ORDER BY K DESC"},
      {6, 0, "ID FROM T WHERE K IS NULL OR D IS NULL ORDER BY D, K DESC"},
      {4, 3, "ID, K FROM T ORDER BY K"},
      {4, 38, "ID, K FROM T ORDER BY K DESC"},
      {100, 0, "ID, K, D FROM T ORDER BY D DESC, K"},
      {100, 2, "ID, K FROM T ORDER BY K"},
  };
  for (const TCase& c : cases) {
    const std::string top = "SELECT TOP " + std::to_string(c.Top) +
                            (c.First ? ", " + std::to_string(c.First) : std::string()) + " ";
    SCOPED_TRACE(top + c.Rest);
    const std::vector<std::string> expected =
        FullSortRows(c.Rest, c.First ? static_cast<size_t>(c.First) : 1,
                     static_cast<size_t>(c.Top));
    Made = 0;
    Open(top + c.Rest);
    EXPECT_EQ(Made, 0);
    EXPECT_EQ(Rows(), expected);
  }
}

TEST_F(TopRowsTest, AnOrderOfTextsStillReadsThroughAnIndexAndAgreesWithTheSort) {
  // Texts order by the collation, which only the index applies.
  const std::vector<std::string> expected = FullSortRows("ID, S FROM T ORDER BY S DESC, K", 1, 6);
  Made = 0;
  Open("SELECT TOP 6 ID, S FROM T ORDER BY S DESC, K");
  EXPECT_EQ(Made, 1);
  EXPECT_EQ(Rows(), expected);
}

TEST(BestRows, KeepsTheFirstRowsOfTheOrderWhateverTheOrderTheyComeIn) {
  // Keys (K DESC, then bookmark order); the bookmark is the row's number.
  const std::vector<std::pair<int, int>> rows = {{3, 1}, {5, 2}, {3, 3}, {9, 4}, {5, 5},
                                                 {1, 6}, {9, 7}, {5, 8}, {0, 9}};
  const auto order = [](const TBookmark& a, const TBookmark& b) {
    return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
  };
  for (size_t capacity : {0u, 1u, 3u, 4u, 20u}) {
    SCOPED_TRACE(capacity);
    TOrvBestRows best(capacity, {true}, order);
    // Offered from the last row to the first, so ties arrive against their bookmark order.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      best.NextKey(0).SetAsInteger(row->first);
      best.Offer([&] { return TBookmark{static_cast<uint8_t>(row->second)}; });
    }
    std::vector<int> kept;
    for (const TBookmark& mark : best.TakeInOrder()) kept.push_back(mark[0]);
    const std::vector<int> sorted = {4, 7, 2, 5, 8, 1, 3, 6, 9};
    EXPECT_EQ(kept, std::vector<int>(sorted.begin(),
                                     sorted.begin() + std::min(capacity, sorted.size())));
  }
}

}  // namespace
}  // namespace orv
