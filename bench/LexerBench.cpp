// Speed of the SQL lexer, which every text the program runs passes through before any command is
// parsed: a save of the application's kind (an UPDATE of 40 columns by named parameters, all
// bound while scanning) and schema scripts of 4 KB, 100 KB and 300 KB with comments, quoted
// texts and numbers, which a scanner should get through at the same speed. The bytes/s column
// counts the UTF-8 text.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target LexerBench
//   build/rel/LexerBench
#include <benchmark/benchmark.h>

#include <string>

#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLParams.h"

namespace orv {
namespace {

constexpr int kColumns = 40;

void BM_ScanParameterisedUpdate(benchmark::State& state) {
  TOrvSQLParams params;
  std::string sql = "UPDATE CEDOLINI SET ";
  for (int i = 1; i <= kColumns; ++i) {
    const std::string name = "IMPORTO_" + std::to_string(i);
    sql += name + " = :" + name + (i < kColumns ? ", " : " ");
    TOrvSQLParam& param = params.AddCreated();
    param.Name = name;
    param.SetAsDouble(i * 1.25);
  }
  sql += "WHERE ID = :ID";
  TOrvSQLParam& id = params.AddCreated();
  id.Name = "ID";
  id.SetAsInteger(42);

  for (auto _ : state) {
    TOrvLexer lexer(sql, &params, false);
    benchmark::DoNotOptimize(lexer.GetNumCommands());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sql.size()));
}
BENCHMARK(BM_ScanParameterisedUpdate);

void BM_ScanSchemaScript(benchmark::State& state) {
  std::string sql;
  const size_t size = static_cast<size_t>(state.range(0));
  for (int table = 0; sql.size() < size; ++table) {
    sql += "-- table " + std::to_string(table) + "\r\nCREATE TABLE [T" + std::to_string(table) +
           "] (ID AUTOINC, NOME VARCHAR(60), IMPORTO MONEY DEFAULT 0.0, NOTE MEMO, "
           "STATO VARCHAR(10) DEFAULT 'BOZZA', /* derived */ ORE DOUBLE DEFAULT 1.5E0, "
           "PRIMARY KEY (ID));\r\n";
  }
  for (auto _ : state) {
    TOrvLexer lexer(sql, nullptr, false);
    benchmark::DoNotOptimize(lexer.GetNumCommands());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sql.size()));
}
BENCHMARK(BM_ScanSchemaScript)->Arg(4000)->Arg(100000)->Arg(300000);

}  // namespace
}  // namespace orv
