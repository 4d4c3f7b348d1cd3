// Queries of the engine against SQLite, side by side in one run, over the program's schema
// (testing/ApplicationSchema.h): every table created through the table component, PRESENZE filled
// with 100,000 rows over 50 relationships, of which RAPPORTI_LAVORO holds the first 40 (so a left
// join pads the rest), each with its employer and worker, and the same rows in SQLite. Each case
// runs as Engine_<case>/100000/0 (the SQL processor over a query of the database, every result row
// read) and SQLite_<case>/100000/0 (a prepared statement stepped to its end); at the end the
// program prints each pair's ratio (engine time / SQLite time), from the medians when repetitions
// are asked for.
// The program's way of reading one row runs as Engine_QueryComponentById/SQLite_QueryComponentById:
// DATORI holds 10,000 rows, and each iteration is 10,000 rounds of a query component made, given
// its text and an ID, opened, its row read field by field and freed, against one prepared SQLite
// statement bound, stepped and reset. Engine_QueryComponentReusedById makes one component and, in
// each round, closes it, gives it the next ID and opens it again.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/SQLiteStatement.h"
#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvQuery.h"
#include "engine/components/OrvTable.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "platform/data/Field.h"
#include "testing/ApplicationSchema.h"

namespace {

using namespace orv;

// Passed to the query cases as their first argument too, but there it only shapes the printed
// name: the queries carry their own bounds, so a changed row count does not move them.
constexpr int32_t kRows = 100000;
constexpr int32_t kRelations = 50;        // IDRAPPORTO takes 1 .. 50
constexpr int32_t kStoredRelations = 40;  // RAPPORTI_LAVORO and DOMESTICI hold 1 .. 40
constexpr int32_t kEmployers = 10000;     // DATORI holds 1 .. 10,000
// Picked by id % 5, so each code marks 20,000 of the 100,000 attendance rows.
const char* const kCausali[] = {"ORD", "FER", "MAL", "PER", "FES"};
const char* const kLevels[] = {"A", "AS", "B", "BS"};

// Matches the schema's type names exactly; a name not listed here becomes a string field, which
// takes its size from the column's Width.
TFieldType FieldTypeOf(std::string_view sqlType) {
  if (sqlType == "AUTOINC") return ftAutoInc;
  if (sqlType == "INTEGER") return ftInteger;
  if (sqlType == "DOUBLE") return ftFloat;
  if (sqlType == "CURRENCY") return ftCurrency;
  if (sqlType == "BOOLEAN") return ftBoolean;
  if (sqlType == "DATE") return ftDate;
  if (sqlType == "TIME") return ftTime;
  return ftString;
}

// The two databases, made once for the run.
class TBenchData {
public:
  // The folder name is fixed, so the constructor first deletes what an earlier run left there;
  // both database files then start empty and lie on the same file system.
  TBenchData() : FFolder(std::filesystem::temp_directory_path() / "orv-sqlbench") {
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder);
    InitializeOrvMain();
    FDatabase.SetDatabaseName("BENCH");
    FDatabase.SetDatabaseFileName((FFolder / "bench.orv").string());
    FDatabase.CreateDatabase();
    FDatabase.Open();
    if (sqlite3_open((FFolder / "bench.sqlite").string().c_str(), &FSQLite) != SQLITE_OK)
      throw std::runtime_error("sqlite3_open failed");
    // Each table is made on both sides from the same schema entry, and all of them must exist
    // before Fill opens them by name.
    for (const testing::TSchemaTable& table : testing::ApplicationSchema()) {
      CreateEngineTable(table);
      ExecSQLite(FSQLite, testing::CreateTableStatement(table));
    }
    Fill();
    // FQuery is given a database but no table name and is never opened: it only tells each SQL
    // processor which database to query.
    FQuery.SetDatabaseName("BENCH");
  }
  // Both databases are closed before their folder is deleted. The prepared statements live inside
  // the functions that use them, so none is left open when sqlite3_close runs; with one left,
  // SQLite would refuse to close.
  ~TBenchData() {
    sqlite3_close(FSQLite);
    FDatabase.Close();
    FinalizeOrvMain();
    std::filesystem::remove_all(FFolder);
  }

  // Runs the query and reads every row's first field; answers the rows read.
  int64_t RunEngine(TOrvSQLProcessor& processor) {
    // The query is executed again on each call, so a timed iteration covers execution and reading
    // but not the preparation, which the caller did once.
    processor.OpenQuery();
    TDataSet& result = *processor.GetResultDataset();
    int64_t rows = 0;
    for (result.First(); !result.Eof(); result.Next()) {
      // Reading the field as text matches sqlite3_column_text in RunSQLiteCase, so both sides pay
      // for one conversion a row; DoNotOptimize keeps the compiler from dropping the unused value.
      benchmark::DoNotOptimize(result.Fields()[0]->AsString());
      ++rows;
    }
    return rows;
  }
  sqlite3* SQLite() const { return FSQLite; }
  TOrvTable& Query() { return FQuery; }

private:
  void CreateEngineTable(const testing::TSchemaTable& schema) {
    TOrvTable table(nullptr);
    table.SetDatabaseName("BENCH");
    table.SetTableName(std::string(schema.Name));
    for (const testing::TSchemaColumn& column : schema.Columns) {
      table.FieldDefs().Add(std::string(column.Name), FieldTypeOf(column.Type), column.Width,
                            false);
    }
    // The primary index over the schema's key is the only one added here, so filters and orders on
    // other columns get no index from this set-up.
    table.IndexDefs().Add("PK_" + std::string(schema.Name), std::string(schema.Key),
                          ixPrimary | ixUnique);
    table.CreateTable();
  }
  static void OpenTable(TOrvTable& table, const std::string& name) {
    table.SetDatabaseName("BENCH");
    table.SetTableName(name);
    table.Open();
  }
  // Each of these loops writes the same values to both databases. The engine rows never set ID,
  // while SQLite is given it explicitly, so the two sides agree only as long as the engine numbers
  // a new table 1, 2, 3 and so on in the order of the appends.
  void Fill() {
    FillEmployers();
    FillPeople("DOMESTICI");
    FillRelations();
    FillAttendance();
  }
  // Rows 1 .. kStoredRelations with a surname and a name.
  void FillPeople(const std::string& tableName) {
    TOrvTable table(nullptr);
    OpenTable(table, tableName);
    const std::string sql = "INSERT INTO " + tableName + " (ID, COGNOME, NOME) VALUES (?, ?, ?)";
    TStatement insert(FSQLite, sql.c_str());
    for (int32_t id = 1; id <= kStoredRelations; ++id) {
      // 17 and 40 share no factor, so the 40 surnames are all different and out of ID order: ids
      // 1, 2 and 3 give Cognome17, Cognome34 and Cognome11.
      const std::string surname = "Cognome" + std::to_string((id * 17) % kStoredRelations);
      const std::string name = "Nome" + std::to_string(id);
      table.Append();
      table.FieldByName("COGNOME")->SetAsString(surname);
      table.FieldByName("NOME")->SetAsString(name);
      table.Post();
      sqlite3_stmt* s = *insert;
      sqlite3_bind_int(s, 1, id);
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
      // life of the local string.
      sqlite3_bind_text(s, 2, surname.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      insert.Run();
    }
  }
  // Relationship i joins employer i and worker kStoredRelations + 1 - i; every fourth is
  // inactive.
  void FillRelations() {
    TOrvTable table(nullptr);
    OpenTable(table, "RAPPORTI_LAVORO");
    TStatement insert(FSQLite,
                      "INSERT INTO RAPPORTI_LAVORO (ID, IDDATORE, IDDOMESTICO, LIVELLO, ATTIVO) "
                      "VALUES (?, ?, ?, ?, ?)");
    for (int32_t id = 1; id <= kStoredRelations; ++id) {
      // The level and the active flag both follow id % 4, so the inactive relationships are
      // exactly those of level A: id 4 gives index 0 and false, id 5 gives AS and true.
      const char* level = kLevels[id % 4];
      const bool active = id % 4 != 0;
      table.Append();
      table.FieldByName("IDDATORE")->SetAsInteger(id);
      table.FieldByName("IDDOMESTICO")->SetAsInteger(kStoredRelations + 1 - id);
      table.FieldByName("LIVELLO")->SetAsString(level);
      table.FieldByName("ATTIVO")->SetAsBoolean(active);
      table.Post();
      sqlite3_stmt* s = *insert;
      sqlite3_bind_int(s, 1, id);
      sqlite3_bind_int(s, 2, id);
      sqlite3_bind_int(s, 3, kStoredRelations + 1 - id);
      // SQLITE_STATIC is enough here because level points to a literal that lives as long as the
      // program, so no copy is needed.
      sqlite3_bind_text(s, 4, level, -1, SQLITE_STATIC);
      // SQLite has no boolean storage class, so the flag is stored as 1 or 0.
      sqlite3_bind_int(s, 5, active ? 1 : 0);
      insert.Run();
    }
  }
  void FillAttendance() {
    TOrvTable table(nullptr);
    OpenTable(table, "PRESENZE");
    // Without an explicit transaction SQLite would commit each of the 100,000 inserts on its own;
    // the engine's side is grouped in the same way by StartTransaction below.
    ExecSQLite(FSQLite, "BEGIN");
    TStatement insert(FSQLite,
                      "INSERT INTO PRESENZE (ID, IDRAPPORTO, DATA_PRESENZA, CAUSALE, "
                      "ORE_ORDINARIE) VALUES (?, ?, ?, ?, ?)");
    FDatabase.StartTransaction();
    for (int32_t id = 1; id <= kRows; ++id) {
      // 7 and 50 share no factor, so any 50 consecutive ids reach each relationship once and each
      // gets 2,000 rows: id 1 goes to 8, id 2 to 15, id 50 to 1.
      const int32_t relation = 1 + (id * 7) % kRelations;
      // The day number rises by one at each multiple of 50: ids 1 to 49 fall on 45000, 50 to 99 on
      // 45001, and id 100,000 alone on 47000. No relationship has two rows on one day.
      const int32_t day = 45000 + id / kRelations;
      // 50 is a multiple of 5, so the relationship fixes the code: relationship 8 comes from ids
      // 1, 51, 101 and always has FER. The table therefore holds just 50 different pairs of
      // IDRAPPORTO and CAUSALE.
      const char* causale = kCausali[id % 5];
      // Whole hours from 0 to 8, so the sums of the grouping case are exact in a double.
      const double hours = static_cast<double>(id % 9);
      table.Append();
      table.FieldByName("IDRAPPORTO")->SetAsInteger(relation);
      // The engine stores a date and SQLite the bare day number. They sort alike, and the query
      // cases read only the first column, which is never this one.
      table.FieldByName("DATA_PRESENZA")->SetAsDateTime(day);
      table.FieldByName("CAUSALE")->SetAsString(causale);
      table.FieldByName("ORE_ORDINARIE")->SetAsFloat(hours);
      table.Post();
      sqlite3_stmt* s = *insert;
      sqlite3_bind_int(s, 1, id);
      sqlite3_bind_int(s, 2, relation);
      sqlite3_bind_int(s, 3, day);
      sqlite3_bind_text(s, 4, causale, -1, SQLITE_STATIC);
      sqlite3_bind_double(s, 5, hours);
      insert.Run();
    }
    // Both sides commit before any case runs, so the timed queries work on committed rows outside
    // this transaction.
    FDatabase.Commit(true);
    ExecSQLite(FSQLite, "COMMIT");
  }
  void FillEmployers() {
    TOrvTable table(nullptr);
    table.SetDatabaseName("BENCH");
    table.SetTableName("DATORI");
    table.Open();
    ExecSQLite(FSQLite, "BEGIN");
    TStatement insert(FSQLite,
                      "INSERT INTO DATORI (ID, COGNOME, NOME, CODICEFISCALE, COMUNE) "
                      "VALUES (?, ?, ?, ?, ?)");
    FDatabase.StartTransaction();
    for (int32_t id = 1; id <= kEmployers; ++id) {
      const std::string surname = "Cognome " + std::to_string(id);
      const std::string name = "Nome " + std::to_string(id % 97);
      // The number always has four digits, from 1000 to 9999, which keeps the code at 16
      // characters. It repeats after 9,000 rows: ids 1 and 9001 both end in 1001, so the column is
      // not a unique key.
      const std::string code = "RSSMRA80A01H" + std::to_string(1000 + id % 9000);
      table.Append();
      table.FieldByName("COGNOME")->SetAsString(surname);
      table.FieldByName("NOME")->SetAsString(name);
      table.FieldByName("CODICEFISCALE")->SetAsString(code);
      table.FieldByName("COMUNE")->SetAsString("Roma");
      table.Post();
      sqlite3_stmt* s = *insert;
      sqlite3_bind_int(s, 1, id);
      sqlite3_bind_text(s, 2, surname.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 4, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 5, "Roma", -1, SQLITE_STATIC);
      insert.Run();
    }
    FDatabase.Commit(true);
    ExecSQLite(FSQLite, "COMMIT");
  }

  std::filesystem::path FFolder;
  TOrvDatabase FDatabase{nullptr};
  TOrvTable FQuery{nullptr};
  sqlite3* FSQLite = nullptr;
};

// Kept between cases, and between the repeated calls the benchmark library makes to one case; main
// resets it.
std::unique_ptr<TBenchData> data;

// The first case that runs builds the databases, before its timing loop starts, so the filling is
// never measured and a run that executes no case builds nothing.
TBenchData& Data() {
  if (!data) data = std::make_unique<TBenchData>();
  return *data;
}

// The cases: the engine's text and SQLite's (which differ only where the dialects do).
struct TQueryCase {
  const char* Engine;
  const char* SQLite;
};

const TQueryCase kIndexFilter = {"SELECT * FROM PRESENZE WHERE ID = 54321",
                                 "SELECT * FROM PRESENZE WHERE ID = 54321"};
const TQueryCase kRange = {
    "SELECT ID, ORE_ORDINARIE FROM PRESENZE WHERE ID BETWEEN 50000 AND 50999",
    "SELECT ID, ORE_ORDINARIE FROM PRESENZE WHERE ID BETWEEN 50000 AND 50999"};
// Relationship 7 owns the ids with id % 50 = 8, so 2,000 rows are sorted, each with a different
// day.
const TQueryCase kOrderByNotIndexed = {
    "SELECT ID, DATA_PRESENZA FROM PRESENZE WHERE IDRAPPORTO = 7 ORDER BY DATA_PRESENZA DESC",
    "SELECT ID, DATA_PRESENZA FROM PRESENZE WHERE IDRAPPORTO = 7 ORDER BY DATA_PRESENZA DESC"};
const TQueryCase kDistinct = {"SELECT DISTINCT IDRAPPORTO, CAUSALE FROM PRESENZE",
                              "SELECT DISTINCT IDRAPPORTO, CAUSALE FROM PRESENZE"};
// The code MAL keeps 20,000 rows, whose relationships are 5, 10 and so on up to 50. Those of 45
// and 50 find no partner, so 16,000 rows come out.
const TQueryCase kJoinThree = {
    "SELECT P.ID, R.LIVELLO, D.COGNOME FROM PRESENZE P JOIN RAPPORTI_LAVORO R ON R.ID = "
    "P.IDRAPPORTO JOIN DATORI D ON D.ID = R.IDDATORE WHERE P.CAUSALE = 'MAL'",
    "SELECT P.ID, R.LIVELLO, D.COGNOME FROM PRESENZE P JOIN RAPPORTI_LAVORO R ON R.ID = "
    "P.IDRAPPORTO JOIN DATORI D ON D.ID = R.IDDATORE WHERE P.CAUSALE = 'MAL'"};
const TQueryCase kGroupBy = {
    "SELECT IDRAPPORTO, SUM(ORE_ORDINARIE) AS ORE, COUNT(*) AS N FROM PRESENZE GROUP BY "
    "IDRAPPORTO",
    "SELECT IDRAPPORTO, SUM(ORE_ORDINARIE) AS ORE, COUNT(*) AS N FROM PRESENZE GROUP BY "
    "IDRAPPORTO"};
// The two halves read 19,999 and 20,000 rows, yet the union leaves only the 50 distinct pairs, so
// the case mostly measures the removal of duplicates.
const TQueryCase kUnion = {
    "SELECT IDRAPPORTO, CAUSALE FROM PRESENZE WHERE ID < 20000 UNION SELECT IDRAPPORTO, "
    "CAUSALE FROM PRESENZE WHERE ID > 80000",
    "SELECT IDRAPPORTO, CAUSALE FROM PRESENZE WHERE ID < 20000 UNION SELECT IDRAPPORTO, "
    "CAUSALE FROM PRESENZE WHERE ID > 80000"};
// Relationships 41 to 50 are not stored, so 4,000 of the 20,000 rows come out with a null LIVELLO.
const TQueryCase kLeftJoin = {
    "SELECT P.ID, R.LIVELLO FROM PRESENZE P LEFT JOIN RAPPORTI_LAVORO R ON R.ID = P.IDRAPPORTO "
    "WHERE P.ID <= 20000",
    "SELECT P.ID, R.LIVELLO FROM PRESENZE P LEFT JOIN RAPPORTI_LAVORO R ON R.ID = P.IDRAPPORTO "
    "WHERE P.ID <= 20000"};
// The dashboard's shape: rows with no partner in another table, one correlated lookup a row.
const TQueryCase kNotExists = {
    "SELECT P.ID FROM PRESENZE P WHERE P.ID <= 2000 AND NOT EXISTS (SELECT ID FROM "
    "RAPPORTI_LAVORO R WHERE R.ID = P.IDRAPPORTO)",
    "SELECT P.ID FROM PRESENZE P WHERE P.ID <= 2000 AND NOT EXISTS (SELECT ID FROM "
    "RAPPORTI_LAVORO R WHERE R.ID = P.IDRAPPORTO)"};
// A correlated IN and a correlated scalar sub-query, one lookup an outer row.
const TQueryCase kInCorrelated = {
    "SELECT P.ID FROM PRESENZE P WHERE P.ID <= 2000 AND P.IDRAPPORTO IN (SELECT ID FROM "
    "RAPPORTI_LAVORO R WHERE R.ID = P.IDRAPPORTO)",
    "SELECT P.ID FROM PRESENZE P WHERE P.ID <= 2000 AND P.IDRAPPORTO IN (SELECT ID FROM "
    "RAPPORTI_LAVORO R WHERE R.ID = P.IDRAPPORTO)"};
// All 2,000 outer rows are returned; for the 400 whose relationship is not stored the sub-query
// finds nothing and L is null.
const TQueryCase kScalarCorrelated = {
    "SELECT P.ID, (SELECT LIVELLO FROM RAPPORTI_LAVORO R WHERE R.ID = P.IDRAPPORTO) AS L FROM "
    "PRESENZE P WHERE P.ID <= 2000",
    "SELECT P.ID, (SELECT LIVELLO FROM RAPPORTI_LAVORO R WHERE R.ID = P.IDRAPPORTO) AS L FROM "
    "PRESENZE P WHERE P.ID <= 2000"};
// The engine writes the limit as TOP after SELECT, SQLite as LIMIT at the end; both answer ids
// 100,000 down to 99,991.
const TQueryCase kTop = {"SELECT TOP 10 ID, DATA_PRESENZA FROM PRESENZE ORDER BY ID DESC",
                         "SELECT ID, DATA_PRESENZA FROM PRESENZE ORDER BY ID DESC LIMIT 10"};
// No index serves the order: the best ten of 100,000 rows, with many ties on the hours.
const TQueryCase kTopNotIndexed = {
    "SELECT TOP 10 ID, DATA_PRESENZA FROM PRESENZE ORDER BY ORE_ORDINARIE DESC, DATA_PRESENZA",
    "SELECT ID, DATA_PRESENZA FROM PRESENZE ORDER BY ORE_ORDINARIE DESC, DATA_PRESENZA LIMIT 10"};

void RunEngineCase(benchmark::State& state, const TQueryCase& c) {
  TBenchData& bench = Data();
  TOrvSQLProcessor processor(&bench.Query());
  // Prepared once outside the timing loop, as SQLite's statement is, so neither side's figure
  // includes parsing.
  processor.PrepareStatement(c.Engine);
  int64_t rows = 0;
  for (auto _ : state) rows = bench.RunEngine(processor);
  // The count of the last iteration, printed beside the time; equal counts in a pair show that
  // both sides did comparable work.
  state.counters["rows"] = static_cast<double>(rows);
}

void RunSQLiteCase(benchmark::State& state, const TQueryCase& c) {
  TBenchData& bench = Data();
  TStatement statement(bench.SQLite(), c.SQLite);
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    while (sqlite3_step(*statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(*statement, 0));
      ++rows;
    }
    // A statement that has been stepped to its end must be reset before the next iteration can run
    // it from the start.
    sqlite3_reset(*statement);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// The Engine_ and SQLite_ prefixes and the final 0 are what TRatioReporter pairs on: for
// Engine_Range/100000/0 it looks up SQLite_Range/100000/0. A case registered under other names
// would drop out of the ratio table. The last registration has no semicolon, as each use supplies
// it.
#define QUERY_CASE(name, queryCase)                                                             \
  void Engine_##name(benchmark::State& state) { RunEngineCase(state, queryCase); }              \
  void SQLite_##name(benchmark::State& state) { RunSQLiteCase(state, queryCase); }              \
  BENCHMARK(Engine_##name)->Args({kRows, 0})->Unit(benchmark::kMillisecond);                    \
  BENCHMARK(SQLite_##name)->Args({kRows, 0})->Unit(benchmark::kMillisecond)

QUERY_CASE(IndexFilter, kIndexFilter);
QUERY_CASE(Range, kRange);
QUERY_CASE(OrderByNotIndexed, kOrderByNotIndexed);
QUERY_CASE(Distinct, kDistinct);
QUERY_CASE(TopOrderBy, kTop);
// 11,111 rows share the top value of 8 hours. Among them the first day has five rows and the
// second six, so the tenth place falls inside a tie and the two sides may pick different rows
// while their counts agree.
QUERY_CASE(TopOrderByNotIndexed, kTopNotIndexed);
QUERY_CASE(JoinThree, kJoinThree);
QUERY_CASE(GroupBySumCount, kGroupBy);
QUERY_CASE(Union, kUnion);
QUERY_CASE(LeftJoin, kLeftJoin);
QUERY_CASE(NotExists, kNotExists);
QUERY_CASE(InCorrelated, kInCorrelated);
QUERY_CASE(ScalarCorrelated, kScalarCorrelated);

constexpr const char* kEmployerById = "SELECT * FROM DATORI WHERE ID=:ID";
// As many rounds as there are employers. 7919 shares no factor with 10,000, so the expression 1 +
// (round * 7919) % kEmployers visits each ID once in scattered order: 1, 7920, 5839. The largest
// product, about 79 million, fits in 32 bits. The printed time is for all 10,000 rounds.
constexpr int32_t kRounds = 10000;

void Engine_QueryComponentById(benchmark::State& state) {
  // Called only for its effect: the database named BENCH must exist before a query component
  // refers to it.
  Data();
  int64_t fields = 0;
  for (auto _ : state) {
    fields = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
      // Declared inside the round so that making and destroying the component are part of the
      // measured time, unlike in the reused case.
      TOrvQuery query(nullptr);
      query.SetDatabaseName("BENCH");
      query.SQL().SetText(kEmployerById);
      query.ParamByName("ID").SetAsInteger(1 + (round * 7919) % kEmployers);
      query.Open();
      for (int i = 0; i < query.FieldCount(); ++i) {
        benchmark::DoNotOptimize(query.Fields()[i]->AsString());
        ++fields;
      }
    }
  }
  state.counters["fields"] = static_cast<double>(fields);
}

void Engine_QueryComponentReusedById(benchmark::State& state) {
  Data();
  TOrvQuery query(nullptr);
  query.SetDatabaseName("BENCH");
  query.SQL().SetText(kEmployerById);
  int64_t fields = 0;
  for (auto _ : state) {
    fields = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
      // The component keeps its text between rounds; it is closed before the parameter changes so
      // that Open runs the query again with the new ID.
      query.Close();
      query.ParamByName("ID").SetAsInteger(1 + (round * 7919) % kEmployers);
      query.Open();
      for (int i = 0; i < query.FieldCount(); ++i) {
        benchmark::DoNotOptimize(query.Fields()[i]->AsString());
        ++fields;
      }
    }
  }
  query.Close();
  state.counters["fields"] = static_cast<double>(fields);
}

void SQLite_QueryComponentById(benchmark::State& state) {
  TBenchData& bench = Data();
  TStatement statement(bench.SQLite(), "SELECT * FROM DATORI WHERE ID=?");
  int64_t fields = 0;
  for (auto _ : state) {
    fields = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
      // Uses the same sequence of IDs as the engine's cases. SQLite rejects a binding on a
      // statement that is still being stepped, so the reset at the end of each round must come
      // before the next bind.
      sqlite3_bind_int(*statement, 1, 1 + (round * 7919) % kEmployers);
      while (sqlite3_step(*statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(*statement); ++i) {
          benchmark::DoNotOptimize(sqlite3_column_text(*statement, i));
          ++fields;
        }
      }
      sqlite3_reset(*statement);
    }
  }
  state.counters["fields"] = static_cast<double>(fields);
}

// SQLite's side is the same prepared statement either way.
void SQLite_QueryComponentReusedById(benchmark::State& state) { SQLite_QueryComponentById(state); }

BENCHMARK(Engine_QueryComponentById)->Args({kEmployers, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(SQLite_QueryComponentById)->Args({kEmployers, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_QueryComponentReusedById)->Args({kEmployers, 0})->Unit(benchmark::kMillisecond);
// This twin repeats the plain SQLite case under a second name, because the reporter leaves out an
// engine case whose SQLite partner it cannot find.
BENCHMARK(SQLite_QueryComponentReusedById)->Args({kEmployers, 0})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the library's own flags, so anything left is a mistyped
  // option, and the program stops before building the databases.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orv::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Closes the databases and deletes their folder while main is still running, rather than during
  // the destruction of globals; if no case ran, there is nothing to free.
  data.reset();
  return 0;
}
