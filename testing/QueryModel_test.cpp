// The reference evaluator of single-table queries, on a hand-made fixture whose answers are
// known, and the comparison that the differential tests rely on.
#include "testing/QueryModel.h"

#include <gtest/gtest.h>


namespace orv::testing {
namespace {

TQueryRow Row(int32_t id, std::optional<int32_t> i, std::optional<std::string> n) {
  TQueryRow row;
  row.ID = id;
  row.Expr.I = i;
  row.N = std::move(n);
  return row;
}

// ID, I, N: (1, 2, Rossi) (2, NULL, rossi) (3, 2, Rossi) (4, 1, NULL) (5, 2, Città).
std::vector<TQueryRow> Fixture() {
  return {Row(1, 2, "Rossi"), Row(2, std::nullopt, "rossi"), Row(3, 2, "Rossi"),
          Row(4, 1, std::nullopt), Row(5, 2, "Citt\xC3\xA0")};
}

TExpr Condition(std::string sql, TEval eval) {
  return TExpr{std::move(sql), std::move(eval), false, false, {}, nullptr};
}

TSelectItem Column(const std::string& name, const std::string& alias = "") {
  TSelectItem item;
  item.Column = name;
  item.Alias = alias;
  return item;
}

std::vector<std::string> Texts(const TQueryResult& result) {
  std::vector<std::string> texts;
  for (const auto& row : result.Rows) {
    std::string text;
    for (const TModelValue& value : row) text += (text.empty() ? "" : " ") + ModelText(value);
    texts.push_back(text);
  }
  return texts;
}

TEST(QueryModelTest, WhereDistinctOrderAndTopFollowTheDialect) {
  TSelectSpec spec;
  spec.Items = {Column("I"), Column("N", "NOME")};
  spec.OrderBy = {TSortKey{"NOME", 1, "", false}, TSortKey{"1", 0, "", true}};
  TQueryResult all = EvaluateSelect(spec, Fixture());
  EXPECT_EQ(all.ColumnNames, (std::vector<std::string>{"I", "NOME"}));
  // NULL first; texts by the collation (accented Città before Rossi, lower case first).
  EXPECT_EQ(Texts(all), (std::vector<std::string>{"1 NULL", "2 'Citt\xC3\xA0'", "NULL 'rossi'",
                                                   "2 'Rossi'", "2 'Rossi'"}));
  spec.Distinct = true;
  spec.Top = 2;
  spec.First = 3;  // skips the first two rows kept
  EXPECT_EQ(Texts(EvaluateSelect(spec, Fixture())),
            (std::vector<std::string>{"NULL 'rossi'", "2 'Rossi'"}));
  spec.Where = Condition("I = 2", [](const TRow& r) {
    return r.I ? TModelValue::OfBool(*r.I == 2) : TModelValue{};
  });
  spec.First = -1;
  EXPECT_EQ(Texts(EvaluateSelect(spec, Fixture())),
            (std::vector<std::string>{"2 'Citt\xC3\xA0'", "2 'Rossi'"}));
  EXPECT_EQ(spec.Sql("T", "X"),
            "SELECT DISTINCT TOP 2 I, N AS NOME FROM T X WHERE I = 2 ORDER BY NOME, 1 DESC");
}

TEST(QueryModelTest, AnErrorInAnyRowFailsTheQuery) {
  TSelectSpec spec;
  spec.Where = Condition("1 / I = 1", [](const TRow& r) -> TModelValue {
    if (r.I && *r.I == 1) throw TModelError{30128};
    return TModelValue::OfBool(true);
  });
  EXPECT_EQ(EvaluateSelect(spec, Fixture()).ErrorCode, 30128);
}

TEST(QueryModelTest, ComparisonTakesRunsOfEqualKeysAsSets) {
  TSelectSpec spec;
  spec.Items = {Column("ID"), Column("I")};
  spec.OrderBy = {TSortKey{"I", 1, "", false}};
  const TQueryResult expected = EvaluateSelect(spec, Fixture());
  const auto v = [](std::optional<int64_t> x) { return x ? TModelValue::OfInt(*x) : TModelValue{}; };
  // Rows of I = 2 in another order are fine; a row out of its run is not.
  std::vector<std::vector<TModelValue>> rows = {{v(2), v({})}, {v(4), v(1)}, {v(5), v(2)},
                                                {v(3), v(2)},  {v(1), v(2)}};
  EXPECT_EQ(CompareQueryResults(expected, {"ID", "i"}, rows), "");
  std::swap(rows[1], rows[2]);
  EXPECT_NE(CompareQueryResults(expected, {"ID", "I"}, rows), "");
  EXPECT_NE(CompareQueryResults(expected, {"ID", "X"}, {}), "");
}

TEST(QueryModelTest, ACutThroughARunOfEqualKeysMayKeepAnyOfItsRows) {
  TSelectSpec spec;
  spec.Items = {Column("ID"), Column("I")};
  spec.OrderBy = {TSortKey{"I", 1, "", false}};
  const auto v = [](std::optional<int64_t> x) { return x ? TModelValue::OfInt(*x) : TModelValue{}; };
  // Sorted by I: (2, NULL) (4, 1), then the run of I = 2: IDs 1, 3, 5.
  spec.Top = 3;  // cuts the run after one of its three rows
  TQueryResult expected = EvaluateSelect(spec, Fixture());
  for (int64_t id : {1, 3, 5}) {
    EXPECT_EQ(CompareQueryResults(expected, {"ID", "I"}, {{v(2), v({})}, {v(4), v(1)}, {v(id), v(2)}}),
              "")
        << id;
  }
  EXPECT_NE(CompareQueryResults(expected, {"ID", "I"}, {{v(2), v({})}, {v(4), v(1)}, {v(2), v({})}}),
            "");
  // TOP 2, 4: rows 4 and 5 of the sorted rows, both of the run: any two different ones.
  spec.Top = 2;
  spec.First = 4;
  expected = EvaluateSelect(spec, Fixture());
  EXPECT_EQ(CompareQueryResults(expected, {"ID", "I"}, {{v(5), v(2)}, {v(1), v(2)}}), "");
  EXPECT_NE(CompareQueryResults(expected, {"ID", "I"}, {{v(5), v(2)}, {v(5), v(2)}}), "");
  EXPECT_NE(CompareQueryResults(expected, {"ID", "I"}, {{v(4), v(1)}, {v(5), v(2)}}), "");
}

TEST(QueryModelTest, GeneratedQueriesAreWellFormed) {
  TSelectGenerator generator(39);
  for (int i = 0; i < 200; ++i) {
    const std::vector<TQueryRow> rows = generator.Rows();
    ASSERT_LE(rows.size(), 60u);
    const TSelectSpec spec = generator.Select();
    const TQueryResult result = EvaluateSelect(spec, rows);
    const std::string sql = spec.Sql("T", "");
    ASSERT_EQ(sql.rfind("SELECT ", 0), 0u);
    if (!result.ErrorCode) {
      for (const auto& row : result.Rows) {
        ASSERT_EQ(row.size(), result.ColumnNames.size()) << sql;
      }
      if (spec.Top >= 0) {
        ASSERT_LE(result.Rows.size(), static_cast<size_t>(spec.Top)) << sql;
      }
    }
  }
}

}  // namespace
}  // namespace orv::testing
