// SELECT with DISTINCT, TOP and ORDER BY in every combination, checked against the plain query
// (the same columns in the same order, without DISTINCT or TOP) cut by hand: the rows must be
// those of the plain query, each once under DISTINCT, as many as TOP allows, with the sort keys
// of the plain query's first rows position by position (rows of equal keys in any order). A
// slice of seeds runs in the suite; ORV_FULL_CAMPAIGNS=1 runs the long campaign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/CrashCampaign.h"
#include "testing/QueryRunner.h"

namespace orv {
namespace {

struct TRowA {
  int Id;
  std::optional<int> Day;  // of January 2024
  std::optional<std::string> S;
  std::optional<double> F;
  std::optional<int> I;
};

// A query's shape: the columns shown, the ORDER BY positions (1-based, DESC when negative), and
// DISTINCT and TOP.
struct TShape {
  std::vector<std::string> Columns;
  std::vector<int> OrderBy;
  bool Distinct = false;
  std::optional<int> Top;

  std::string Sql(bool plain) const {
    std::string sql = "SELECT ";
    if (!plain && Distinct) sql += "DISTINCT ";
    if (!plain && Top) sql += "TOP " + std::to_string(*Top) + " ";
    for (size_t i = 0; i < Columns.size(); ++i) sql += (i ? ", A." : "A.") + Columns[i];
    sql += " FROM A";
    for (size_t i = 0; i < OrderBy.size(); ++i) {
      sql += i ? ", " : " ORDER BY ";
      sql += std::to_string(std::abs(OrderBy[i])) + (OrderBy[i] < 0 ? " DESC" : "");
    }
    return sql;
  }
};

class SelectDistinctTopTest : public testing::TQueryTest {
protected:
  // Table A (ID, D DATE, S VARCHAR(width), F DOUBLE, I INTEGER) holding the rows.
  void Fill(int width, const std::vector<TRowA>& rows) {
    testing::MakeTable("DB", "A",
                       {{"ID", ftInteger},
                        {"D", ftDate},
                        {"S", ftString, width},
                        {"F", ftFloat},
                        {"I", ftInteger}},
                       {{"PK", "ID", ixPrimary | ixUnique}});
    std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "A");
    table->Open();
    // One commit for the rows, not one each.
    FDatabase->StartTransaction();
    for (const TRowA& row : rows) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(row.Id);
      if (row.Day) table->FieldByName("D")->SetAsDateTime(EncodeDate(2024, 1, 1) + *row.Day - 1);
      if (row.S) table->FieldByName("S")->SetAsString(*row.S);
      if (row.F) table->FieldByName("F")->SetAsFloat(*row.F);
      if (row.I) table->FieldByName("I")->SetAsInteger(*row.I);
      table->Post();
    }
    FDatabase->Commit(true);
  }

  std::vector<std::vector<std::string>> Values(const std::string& sql) {
    Open(sql);
    std::vector<std::vector<std::string>> rows;
    TDataSet& result = Result();
    for (result.First(); !result.Eof(); result.Next()) {
      std::vector<std::string> row;
      const TFields& fields = result.Fields();
      for (int i = 0; i < fields.Count(); ++i) {
        row.push_back(fields[i]->IsNull() ? std::string("NULL") : fields[i]->AsString());
      }
      rows.push_back(std::move(row));
    }
    // The tables read go with the run, so that the next fixture may replace them.
    Processor.CloseResult();
    return rows;
  }

  // The shape's answer against the plain query cut by hand; empty when they agree, else what
  // differs.
  std::string Check(const TShape& shape) {
    std::vector<std::vector<std::string>> due = Values(shape.Sql(true));
    if (shape.Distinct) {
      std::map<std::vector<std::string>, bool> seen;
      std::erase_if(due, [&seen](const auto& row) { return !seen.emplace(row, true).second; });
    }
    if (shape.Top && static_cast<size_t>(*shape.Top) < due.size()) {
      // The rows tied with the last one kept may be any of them: the whole run stays a candidate.
      const auto key = [&shape](const std::vector<std::string>& row) {
        std::vector<std::string> k;
        for (const int position : shape.OrderBy) k.push_back(row[std::abs(position) - 1]);
        return k;
      };
      size_t end = static_cast<size_t>(*shape.Top);
      if (end > 0 && !shape.OrderBy.empty()) {
        while (end < due.size() && key(due[end]) == key(due[end - 1])) ++end;
      } else if (shape.OrderBy.empty()) {
        end = due.size();
      }
      due.resize(end);
    }
    const std::vector<std::vector<std::string>> got = Values(shape.Sql(false));
    const size_t expected =
        shape.Top ? std::min(due.size(), static_cast<size_t>(*shape.Top)) : due.size();
    if (got.size() != expected) {
      return std::to_string(got.size()) + " rows, " + std::to_string(expected) + " due";
    }
    // Every row is one of the candidates, each candidate used at most once.
    std::map<std::vector<std::string>, int> left;
    for (const auto& row : due) ++left[row];
    for (size_t i = 0; i < got.size(); ++i) {
      if (--left[got[i]] < 0) return "row " + std::to_string(i) + " is not due or repeated";
      for (const int position : shape.OrderBy) {
        const size_t column = static_cast<size_t>(std::abs(position) - 1);
        if (got[i][column] != due[i][column]) {
          return "row " + std::to_string(i) + " is out of order";
        }
      }
    }
    return "";
  }
};

// Every row differs, the order is by a text column: at 95 rows and more the answer lost a run of
// rows of one text.
TEST_F(SelectDistinctTopTest, DistinctTopOverATextOrderKeepsEveryRow) {
  for (const int count : {95, 120}) {
    std::vector<TRowA> rows;
    for (int i = 1; i <= count; ++i) {
      rows.push_back({i, 1 + i % 28, std::string(1, static_cast<char>('a' + i % 3)), i, {}});
    }
    Fill(20, rows);
    const TShape shapes[] = {
        {{"D", "S", "F"}, {2}, true, 1000}, {{"D", "S", "F"}, {-2}, true, 1000},
        {{"S", "F"}, {1}, true, 1000},      {{"D", "S", "F"}, {2}, true, 23},
        {{"D", "S", "F"}, {2}, true, 30},
    };
    for (const TShape& shape : shapes) {
      SCOPED_TRACE(shape.Sql(false) + " over " + std::to_string(count) + " rows");
      EXPECT_EQ(Check(shape), "");
    }
  }
}

// Random tables and shapes: texts of several widths with repeats, some longer than an index keeps
// of a text, NULLs in every column, one or two sort keys in either direction, DISTINCT, TOP, both
// or neither.
TEST_F(SelectDistinctTopTest, RandomShapesAgreeWithThePlainQueryCutByHand) {
  const int seeds = testing::FullCampaigns() ? 600 : 24;
  const char* const names[] = {"D", "S", "F", "I"};
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(testing::Mix(static_cast<uint64_t>(seed))));
    const auto below = [&random](int n) {
      return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    const int widths[] = {5, 20, 40};
    const int width = widths[below(3)];
    const int count = below(4) == 0 ? 1 + below(20) : 60 + below(200);
    // A few texts, most of them one letter apart at their end, so that long ones share more than
    // an index keeps of them.
    std::vector<std::string> texts(static_cast<size_t>(2 + below(5)));
    for (std::string& text : texts) {
      text.assign(static_cast<size_t>(1 + below(width)), 'x');
      text.back() = static_cast<char>('a' + below(3));
    }
    std::vector<TRowA> rows;
    for (int id = 1; id <= count; ++id) {
      TRowA row{id, {}, {}, {}, {}};
      if (below(10)) row.Day = 1 + below(1 + below(31));
      if (below(10)) row.S = texts[static_cast<size_t>(below(static_cast<int>(texts.size())))];
      if (below(10)) row.F = below(1 + below(200)) / 2.0;
      if (below(10)) row.I = below(5);
      rows.push_back(std::move(row));
    }
    Fill(width, rows);
    for (int query = 0; query < 6; ++query) {
      TShape shape;
      std::vector<std::string> pool(std::begin(names), std::end(names));
      std::shuffle(pool.begin(), pool.end(), random);
      shape.Columns.assign(pool.begin(), pool.begin() + 1 + below(4));
      const int keys = std::min<int>(below(3), static_cast<int>(shape.Columns.size()));
      std::vector<int> positions(shape.Columns.size());
      for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int>(i) + 1;
      std::shuffle(positions.begin(), positions.end(), random);
      for (int k = 0; k < keys; ++k)
        shape.OrderBy.push_back(below(2) ? positions[k] : -positions[k]);
      shape.Distinct = below(4) != 0;
      if (below(4) != 0) shape.Top = below(2) ? 1 + below(count + 5) : 1000;
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(count) +
                   " rows, VARCHAR(" + std::to_string(width) + "): " + shape.Sql(false));
      ASSERT_EQ(Check(shape), "");
    }
  }
}

}  // namespace
}  // namespace orv
