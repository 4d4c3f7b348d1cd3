// Speed of the expression object on the kind of condition the program's payslip queries run:
// parsing a WHERE clause of twelve terms with parameters (the grammar's remembered outcomes
// included), and testing it against a record, as a filter does for every row it reads.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target ExpressionBench
//   build/rel/ExpressionBench
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/storage/OrvFieldDefs.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

const char* const kWhere =
    "IDRAPPORTO=:ID AND (ANNO<:A OR (ANNO=:A AND MESE<=:M)) AND ATTIVA=True AND "
    "(DATA_FINE IS NULL OR DATA_FINE>=:D) AND CODICE IN ('STR25','STR40','STR50') AND "
    "ROUND(IMPORTO * 1.05, 2) BETWEEN 10 AND 5000 AND UPPER(COGNOME) LIKE 'ROS%'";

void FillParams(TOrvSQLParams& params) {
  const auto add = [&](std::string name) -> TOrvSQLParam& {
    TOrvSQLParam& param = params.AddCreated();
    param.Name = std::move(name);
    return param;
  };
  add("ID").SetAsInteger(7);
  add("A").SetAsInteger(2024);
  add("M").SetAsInteger(3);
  add("D").SetAsTDate(45000);
}

void BM_ParseWhereClause(benchmark::State& state) {
  TOrvSQLParams params;
  FillParams(params);
  TOrvLexer lexer(kWhere, &params, false);
  lexer.GetNextCommand();
  for (auto _ : state) {
    lexer.SetCurrentTokenNo(0);
    TOrvExpression expression;
    expression.ParseForBooleanExpression(lexer);
    benchmark::DoNotOptimize(expression.GetRoot());
  }
}
BENCHMARK(BM_ParseWhereClause);

void BM_TestRecord(benchmark::State& state) {
  TOrvFieldDefs fields;
  testing::AddField(fields, "IDRAPPORTO", aftInteger);
  testing::AddField(fields, "ANNO", aftInteger);
  testing::AddField(fields, "MESE", aftInteger);
  testing::AddField(fields, "ATTIVA", aftBoolean);
  testing::AddField(fields, "DATA_FINE", aftDate);
  testing::AddField(fields, "CODICE", aftString, 8);
  testing::AddField(fields, "IMPORTO", aftCurrency);
  testing::AddField(fields, "COGNOME", aftString, 30);

  fields.RecalcFieldOffsets();
  std::vector<uint8_t> record(fields.GetMemoryRecordBufferSize(), 0);
  std::memset(record.data(), 0, NullBitmapSize(fields.GetCount()));
  const auto set = [&](int32_t fieldNo, const void* data, size_t size) {
    std::memcpy(record.data() + fields.GetDef(fieldNo)->GetMemoryOffset(), data, size);
  };
  const int32_t id = 7, year = 2024, month = 2;
  const int16_t yes = -1;
  const double amount = 1234.5;
  set(0, &id, 4);
  set(1, &year, 4);
  set(2, &month, 4);
  set(3, &yes, 2);
  SetNullFlag(true, 4, record.data());
  set(5, "STR40", 6);
  set(6, &amount, 8);
  set(7, "Rossi", 6);

  TOrvSQLParams params;
  FillParams(params);
  TOrvLexer lexer(kWhere, &params, false);
  lexer.GetNextCommand();
  TOrvExpression expression;
  expression.ParseForBooleanExpression(lexer);
  expression.AssignFieldDefs(fields);
  expression.AssignCursorBuffer(record.data(), false);
  if (!expression.GetResult()) state.SkipWithError("the record must pass the condition");
  for (auto _ : state) benchmark::DoNotOptimize(expression.GetResult());
}
BENCHMARK(BM_TestRecord);

}  // namespace
}  // namespace orv
