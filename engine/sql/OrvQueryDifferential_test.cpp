// Differential test: random SELECTs over a random fixture, run by the engine on a MEMORY table
// and on a table of a database file, against the reference evaluator (testing/QueryModel.h). Both
// must agree on the error, the column names, the rows and their order (rows of equal sort keys
// as sets). A failure names the seed and the SQL. A slice runs in the suite; ORV_FULL_CAMPAIGNS
// runs thousands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "testing/CrashCampaign.h"
#include "testing/QueryModel.h"
#include "testing/QueryRunner.h"

namespace orv {
namespace {

using testing::TModelValue;
using testing::TQueryRow;

// A result field's value as the model writes it.
TModelValue ModelValueOf(const TField& field) {
  if (field.IsNull()) return TModelValue{};
  switch (field.DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
      return TModelValue::OfInt(field.AsLargeInt());
    case ftFloat:
      return TModelValue::OfReal(field.AsFloat());
    case ftCurrency:
      return TModelValue::OfReal(static_cast<double>(field.AsCurrency().Value) / 10000.0);
    case ftBoolean:
      return TModelValue::OfBool(field.AsBoolean());
    case ftDate:
      return TModelValue::OfInt(static_cast<int64_t>(std::floor(field.AsDateTime())));
    default:
      return TModelValue::OfText(field.AsString());
  }
}

class QueryDifferentialTest : public testing::TQueryTest {
protected:
  // The fixture's table in the database ("DB" or "MEMORY") with the rows.
  void Fill(const std::string& database, const std::vector<TQueryRow>& rows) {
    testing::MakeTable(database, "T",
                       {{"ID", ftAutoInc}, {"I", ftInteger}, {"J", ftInteger}, {"F", ftFloat},
                        {"C", ftCurrency}, {"B", ftBoolean}, {"D", ftDate}, {"S", ftString, 40},
                        {"N", ftString, 40}},
                       {{"PK", "ID", ixPrimary | ixUnique}});
    std::unique_ptr<TOrvTable> table = testing::NewTable(database, "T");
    if (database == "MEMORY") table->SetInMemory(true);
    table->Open();
    for (const TQueryRow& row : rows) {
      table->Append();
      if (row.Expr.I) table->FieldByName("I")->SetAsInteger(*row.Expr.I);
      if (row.Expr.J) table->FieldByName("J")->SetAsInteger(*row.Expr.J);
      if (row.Expr.F) table->FieldByName("F")->SetAsFloat(*row.Expr.F);
      if (row.C) table->FieldByName("C")->SetAsCurrency(Currency{*row.C});
      if (row.Expr.B) table->FieldByName("B")->SetAsBoolean(*row.Expr.B);
      if (row.D) table->FieldByName("D")->SetAsDateTime(*row.D);
      if (row.Expr.S) table->FieldByName("S")->SetAsString(*row.Expr.S);
      if (row.N) table->FieldByName("N")->SetAsString(*row.N);
      table->Post();
    }
  }

  // Runs the SELECT; the engine error's code, else empty with names and rows filled.
  std::optional<int32_t> Run(const std::string& sql, std::vector<std::string>& names,
                             std::vector<std::vector<TModelValue>>& rows) {
    try {
      Open(sql);
    } catch (const EOrvException& e) {
      return e.NativeError;
    }
    names = Columns();
    TDataSet& result = Result();
    result.First();
    while (!result.Eof()) {
      std::vector<TModelValue> row;
      for (int i = 0; i < result.Fields().Count(); ++i) {
        row.push_back(ModelValueOf(*result.Fields()[i]));
      }
      rows.push_back(std::move(row));
      result.Next();
    }
    return std::nullopt;
  }
};

TEST_F(QueryDifferentialTest, RandomSelectsAgreeWithTheModel) {
  const int32_t seeds = testing::FullCampaigns() ? 3000 : 40;
  for (int32_t seed = 1; seed <= seeds; ++seed) {
    testing::TSelectGenerator generator(static_cast<uint32_t>(seed));
    const std::vector<TQueryRow> fixture = generator.Rows();
    const testing::TSelectSpec spec = generator.Select();
    const testing::TQueryResult expected = testing::EvaluateSelect(spec, fixture);
    for (const std::string database : {"MEMORY", "DB"}) {
      Fill(database, fixture);
      std::string sql = spec.Sql("T", "");
      if (database == "MEMORY") sql.replace(sql.find(" FROM T"), 7, " FROM MEMORY T");
      std::vector<std::string> names;
      std::vector<std::vector<TModelValue>> rows;
      const std::optional<int32_t> error = Run(sql, names, rows);
      const std::string where = " (seed " + std::to_string(seed) + ", " + std::to_string(fixture.size()) + " rows): " + sql;
      // TOP stops reading once it has its rows, so a row the model fails on may never be read.
      if (expected.ErrorCode && !error && spec.Top >= 0) continue;
      if (expected.ErrorCode || error) {
        ASSERT_EQ(error, expected.ErrorCode) << where;
        continue;
      }
      ASSERT_EQ(testing::CompareQueryResults(expected, names, rows), "") << where;
    }
  }
}

}  // namespace
}  // namespace orv
