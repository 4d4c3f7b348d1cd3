// The storage engine against SQLite, side by side in one run: the same logical work on a disk
// database in a fresh temporary folder, the engine through its local session and local cursor,
// SQLite through prepared statements, both with their commits on disk (SQLite in DELETE journal
// mode with FULL synchronous writes; the engine's commits flushed with its rollback journal on).
//
// The table: ID autoinc primary key, NAME text(40) with a case-insensitive index, AMOUNT currency,
// DAY date, NOTE text(200). Every case runs as Engine/<case> and SQLite/<case>; at the end the
// program prints each pair's ratio (engine time / SQLite time) from the medians when repetitions
// are asked for, from the single runs otherwise.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/SQLiteStatement.h"
#include "engine/components/OrvEngineDatabases.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/TableDefinitions.h"

namespace {

using namespace orv;

// --- The workload's rows ---------------------------------------------------------------------

struct TRow {
  std::string Name;
  double Amount;
  int32_t Day;
  std::string Note;
};

// The engine's ways of opening the file, the second argument of every case: shared with other
// programs (as a session opens it by default), encrypted with Rijndael_128 (shared), held
// exclusively, or (the reading cases only) shared while another program holds it, which leaves
// the case's connection reading only and following that program's commits.
constexpr int64_t kShared = 0;
constexpr int64_t kEncrypted = 1;
constexpr int64_t kExclusive = 2;
constexpr int64_t kReading = 3;

constexpr int32_t kFirstDay = 738000;  // day numbers of the engine's dates, one row a day on

TRow RowOf(int32_t i) {
  TRow row;
  row.Name = "Name" + std::to_string((i * 7919) % 1000003);
  row.Amount = (i % 100000) / 100.0;
  row.Day = kFirstDay + i % 3650;
  row.Note = "Note of row " + std::to_string(i) + std::string(40 + i % 60, 'x');
  return row;
}

// A fresh temporary folder, removed with what it holds.
class TScratch {
public:
  TScratch() {
    char pattern[] = "/tmp/orvstorage-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    FPath = pattern;
  }
  ~TScratch() { std::filesystem::remove_all(FPath); }
  std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

// --- The engine's side -----------------------------------------------------------------------

class TEngineSide {
public:
  TEngineSide(const std::string& fileName, const benchmark::State& state)
      : TEngineSide(fileName, state.range(1) == kEncrypted ? "bench secret" : "",
                    state.range(1) == kExclusive) {}
  TEngineSide(const std::string& fileName, const std::string& password, bool exclusive) {
    InitializeEngineDatabases();
    Prepare(FSession, fileName, password);
    FSession.SetExclusive(exclusive);
    if (!std::filesystem::exists(fileName)) {
      TOrvLocalSession creator;
      Prepare(creator, fileName, password);
      creator.CreateDatabase();
    }
    FSession.SetConnected(true);
  }
  ~TEngineSide() {
    Close();
    FSession.SetConnected(false);
    FinalizeEngineDatabases();
  }

  void CreateTable(const std::string& tableName) {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    testing::AddField(fields, "ID", aftAutoInc);
    testing::AddField(fields, "NAME", aftString, 40);
    testing::AddField(fields, "AMOUNT", aftCurrency);
    testing::AddField(fields, "DAY", aftDate);
    testing::AddField(fields, "NOTE", aftString, 200);
    testing::AddPrimaryKey(indexes, "PK_ID", {"ID"});
    testing::AddIndex(indexes, "IX_NAME", {"NAME"}, {"NO_CASE"});

    TOrvLocalCursor cursor;
    cursor.SetSession(&FSession);
    cursor.SetTableName(tableName);
    cursor.CreateTable(fields, indexes, constraints);
  }

  void Open(const std::string& tableName) {
    FCursor = std::make_unique<TOrvLocalCursor>();
    FCursor->SetSession(&FSession);
    FCursor->SetTableName(tableName);
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    FCursor->OpenTableByFieldDefs(fields, indexes, constraints);
    FCursor->InternalInitFieldDefs();
    FCurrent = FCursor->AllocateRecordBuffer();
    FEdit = FCursor->AllocateRecordBuffer();
    FCursor->SetCurrentRecordBuffer(FCurrent);
    FCursor->SetEditRecordBuffer(FEdit);
    TOrvFieldDefs& visible = FCursor->GetVisibleFieldDefs();
    FId = visible.GetDefNumberByName("ID");
    FName = visible.GetDefNumberByName("NAME");
    FAmount = visible.GetDefNumberByName("AMOUNT");
    FDay = visible.GetDefNumberByName("DAY");
    FNote = visible.GetDefNumberByName("NOTE");
    FCursor->InternalFirst();
  }

  void Close() {
    if (!FCursor) return;
    FCursor->SetKeyBuffer(nullptr, 0);
    if (FKey) FCursor->FreeRecordBuffer(FKey);
    FCursor->SetCurrentRecordBuffer(nullptr);
    FCursor->SetEditRecordBuffer(nullptr);
    FCursor->FreeRecordBuffer(FCurrent);
    FCursor->FreeRecordBuffer(FEdit);
    FCursor->CloseTable();
    FCursor.reset();
  }

  void StartTransaction() { FSession.StartTransaction(); }
  void Commit() { FSession.Commit(true); }

  void Insert(const TRow& row) {
    std::memset(FCurrent, 0, FCursor->GetRecordBufferSize());
    FCursor->InternalInitRecord(FCurrent, true);
    FText.SetAsAnsiString(AnsiString(row.Name));
    FCursor->SetFieldValue(FText, FName, false);
    FCurrency.SetAsCurrency(row.Amount);
    FCursor->SetFieldValue(FCurrency, FAmount, false);
    FDate.SetAsOrvDate(row.Day);
    FCursor->SetFieldValue(FDate, FDay, false);
    FText.SetAsAnsiString(AnsiString(row.Note));
    FCursor->SetFieldValue(FText, FNote, false);
    FCursor->InternalPost(true);
    Check("insert");
  }

  // Walks the table in the named index's order; visit gets each row in turn and answers false to
  // stop.
  template <typename Visit>
  void Walk(const std::string& indexName, Visit&& visit) {
    FCursor->SetIndexName(indexName);
    FCursor->InternalFirst();
    while (FCursor->GetRecordBuffer(grmNext) == grrOK) {
      FCursor->CurrentRecordID.Store(FCurrent + FCursor->GetBookmarkOffset());
      if (!visit()) break;
    }
  }

  // Stands on the row whose field (ID or NAME) holds the value, searching the index given; false
  // when there is none.
  bool FindId(int32_t id) {
    FKeyInteger.SetAsInteger(id);
    return Find("PK_ID", FKeyInteger, FId);
  }
  // FindId, the row then kept as the current one of a change (a data set keeps its id in the
  // row's buffer, as the walk does).
  bool StandOnId(int32_t id) {
    if (!FindId(id)) return false;
    FCursor->CurrentRecordID.Store(FCurrent + FCursor->GetBookmarkOffset());
    return true;
  }
  bool FindName(const std::string& name) {
    FKeyText.SetAsAnsiString(AnsiString(name));
    return Find("IX_NAME", FKeyText, FName);
  }

  // Shows only the rows the filter accepts (an expression over the table's fields).
  void Filter(const std::string& text) { FCursor->ActivateFilters(text, false, false); }

  double Amount() {
    FCursor->GetFieldValue(FValue, FAmount, false);
    return FValue.IsNull() ? 0 : FValue.GetAsCurrency();
  }
  int32_t Id() {
    FCursor->GetFieldValue(FValue, FId, false);
    return FValue.GetAsInteger();
  }
  // The current row gets a new amount.
  void UpdateAmount(double amount) {
    std::memcpy(FEdit, FCurrent, FCursor->GetRecordBufferSize());
    FCursor->InternalEdit();
    Check("edit");
    FCurrency.SetAsCurrency(amount);
    FCursor->SetFieldValue(FCurrency, FAmount, false);
    FCursor->SetEditRecordBuffer(FEdit);
    FCursor->InternalPost(false);
    Check("update");
  }
  void DeleteCurrent() {
    FCursor->InternalDelete();
    Check("delete");
  }

private:
  static void Prepare(TOrvLocalSession& session, const std::string& fileName,
                      const std::string& password) {
    session.SetDatabaseName("BENCH");
    session.SetDatabaseFileName(fileName);
    session.SetPageSize(4096);
    session.SetPageCountInExtent(8);
    session.SetMaxSessionCount(10);
    session.GetPassword().Password = AnsiString(password);
    session.GetPassword().CryptoAlgorithm = craRijndael_128;
  }
  bool Find(const std::string& indexName, TOrvVariant& value, int32_t fieldNo) {
    if (FCursor->GetIndexName() != indexName) FCursor->SetIndexName(indexName);
    if (!FKey) FKey = FCursor->AllocateKeyRecordBuffer();
    FCursor->InternalInitKeyBuffer(FKey);
    FCursor->SetFieldValue(value, fieldNo, true, FKey);
    FCursor->SetKeyBuffer(FKey, 1);
    return FCursor->FindKey(scEqual) && FCursor->GetRecordBuffer(grmCurrent) == grrOK;
  }
  void Check(const char* what) {
    if (FCursor->GetErrorCode() != 0)
      throw std::runtime_error(std::string("engine ") + what + " failed: " +
                               std::to_string(FCursor->GetErrorCode()));
  }

  TOrvLocalSession FSession;
  std::unique_ptr<TOrvLocalCursor> FCursor;
  uint8_t* FCurrent = nullptr;
  uint8_t* FEdit = nullptr;
  int32_t FId = -1, FName = -1, FAmount = -1, FDay = -1, FNote = -1;
  TOrvVariant FText{bftVarchar};
  TOrvVariant FCurrency{bftCurrency};
  TOrvVariant FDate{bftDate};
  TOrvVariant FValue;
  TOrvVariant FKeyInteger{bftSignedInt32};
  TOrvVariant FKeyText{bftVarchar};
  uint8_t* FKey = nullptr;
};

// --- SQLite's side ---------------------------------------------------------------------------

class TSQLiteSide {
public:
  explicit TSQLiteSide(const std::string& fileName) {
    if (sqlite3_open(fileName.c_str(), &FDb) != SQLITE_OK)
      throw std::runtime_error("sqlite3_open failed");
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA page_size=4096");
  }
  ~TSQLiteSide() {
    FInsert.reset();
    sqlite3_close(FDb);
  }
  sqlite3* Db() const { return FDb; }

  void Exec(const std::string& sql) { ExecSQLite(FDb, sql); }
  void CreateTable(const std::string& tableName) {
    Exec("CREATE TABLE " + tableName +
         " (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(40), AMOUNT NUMERIC, DAY INTEGER,"
         " NOTE VARCHAR(200))");
    Exec("CREATE INDEX IX_" + tableName + "_NAME ON " + tableName + " (NAME COLLATE NOCASE)");
  }
  void Insert(const TRow& row) {
    if (!FInsert)
      FInsert = std::make_unique<TStatement>(
          FDb, "INSERT INTO T (NAME, AMOUNT, DAY, NOTE) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* s = **FInsert;
    sqlite3_bind_text(s, 1, row.Name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(s, 2, row.Amount);
    sqlite3_bind_int(s, 3, row.Day);
    sqlite3_bind_text(s, 4, row.Note.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(FDb));
    sqlite3_reset(s);
  }

private:
  sqlite3* FDb = nullptr;
  std::unique_ptr<TStatement> FInsert;
};

// --- Filling a table -------------------------------------------------------------------------

void FillEngine(TEngineSide& engine, int32_t rows) {
  engine.StartTransaction();
  for (int32_t i = 1; i <= rows; ++i) engine.Insert(RowOf(i));
  engine.Commit();
}

void FillSQLite(TSQLiteSide& sqlite, int32_t rows) {
  sqlite.Exec("BEGIN");
  for (int32_t i = 1; i <= rows; ++i) sqlite.Insert(RowOf(i));
  sqlite.Exec("COMMIT");
}

// Another program holding the file single-user while the case reads: this program started
// afresh (kHoldFile) that connects, says so on its output and holds the file until its input
// ends. It is spawned rather than forked: a forked child shares this process's heap copy-on-write,
// and the case's first writes to each page of that heap (a cache filling with pages read) would
// each pay a copy and a flush of every processor's view of the page, a cost of the bench and not
// of the engine.
constexpr const char* kHoldFile = "--hold-file";

int HoldFile(const std::string& fileName) {
  TEngineSide holder(fileName, "", false);
  char byte = 1;
  if (::write(STDOUT_FILENO, &byte, 1) != 1) return 1;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}

class THolder {
public:
  explicit THolder(const std::string& fileName) {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, done[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addclose(&actions, done[1]);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args{const_cast<char*>(self.c_str()), const_cast<char*>(kHoldFile),
                            const_cast<char*>(fileName.c_str()), nullptr};
    const int spawned = ::posix_spawn(&FPid, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    ::close(done[0]);
    FDone = done[1];
    char byte;
    const bool connected = spawned == 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!connected) {
      ::close(FDone);
      if (spawned == 0) ::waitpid(FPid, nullptr, 0);
      throw std::runtime_error("the holding program did not connect");
    }
  }
  ~THolder() {
    ::close(FDone);
    ::waitpid(FPid, nullptr, 0);
  }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

private:
  pid_t FPid = -1;
  int FDone = -1;
};

// A database holding the table T with rows rows, in a folder of its own, open in the case's way.
// It is filled with the file held exclusively, the quickest way, and then opened afresh.
struct TEngineFilled {
  TEngineFilled(int32_t rows, const benchmark::State& state)
      : Holder(Hold(Filled(Scratch.File("db.orv"), rows, state), state)),
        Engine(Scratch.File("db.orv"), state) {
    Engine.Open("T");
  }
  static std::unique_ptr<THolder> Hold(const std::string& fileName,
                                       const benchmark::State& state) {
    return state.range(1) == kReading ? std::make_unique<THolder>(fileName) : nullptr;
  }
  static std::string Filled(const std::string& fileName, int32_t rows,
                            const benchmark::State& state) {
    TEngineSide filler(fileName, state.range(1) == kEncrypted ? "bench secret" : "", true);
    filler.CreateTable("T");
    filler.Open("T");
    FillEngine(filler, rows);
    return fileName;
  }
  TScratch Scratch;
  std::unique_ptr<THolder> Holder;
  TEngineSide Engine;
};

struct TSQLiteFilled {
  explicit TSQLiteFilled(int32_t rows) : SQLite(Scratch.File("db.sqlite")) {
    SQLite.CreateTable("T");
    FillSQLite(SQLite, rows);
  }
  TScratch Scratch;
  TSQLiteSide SQLite;
};

// --- The cases -------------------------------------------------------------------------------

int32_t RowsOf(const benchmark::State& state) { return static_cast<int32_t>(state.range(0)); }

// Each round times work on a fixture made afresh, untimed, by make.
template <typename Make, typename Work>
void TimeOnFresh(benchmark::State& state, Make&& make, Work&& work) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto fixture = make();
      state.ResumeTiming();
      work(*fixture);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

auto EngineTable(const benchmark::State& state, int32_t rows) {
  return [&state, rows] { return std::make_unique<TEngineFilled>(rows, state); };
}

auto SQLiteTable(int32_t rows) {
  return [rows] { return std::make_unique<TSQLiteFilled>(rows); };
}

void Engine_BulkInsert(benchmark::State& state) {
  TimeOnFresh(state, EngineTable(state, 0),
              [&](TEngineFilled& table) { FillEngine(table.Engine, RowsOf(state)); });
}

void SQLite_BulkInsert(benchmark::State& state) {
  TimeOnFresh(state, SQLiteTable(0),
              [&](TSQLiteFilled& table) { FillSQLite(table.SQLite, RowsOf(state)); });
}

constexpr int32_t kSmallTransactions = 1000;

void Engine_InsertOneRowTransactions(benchmark::State& state) {
  TimeOnFresh(state, EngineTable(state, 0), [](TEngineFilled& table) {
    for (int32_t i = 1; i <= kSmallTransactions; ++i) {
      table.Engine.StartTransaction();
      table.Engine.Insert(RowOf(i));
      table.Engine.Commit();
    }
  });
}

void SQLite_InsertOneRowTransactions(benchmark::State& state) {
  TimeOnFresh(state, SQLiteTable(0), [](TSQLiteFilled& table) {
    for (int32_t i = 1; i <= kSmallTransactions; ++i) {
      table.SQLite.Exec("BEGIN");
      table.SQLite.Insert(RowOf(i));
      table.SQLite.Exec("COMMIT");
    }
  });
}

void Engine_FullScanSum(benchmark::State& state) {
  TEngineFilled filled(RowsOf(state), state);
  for (auto _ : state) {
    double sum = 0;
    filled.Engine.Walk("", [&] {
      sum += filled.Engine.Amount();
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
}

void SQLite_FullScanSum(benchmark::State& state) {
  TSQLiteFilled filled(RowsOf(state));
  TStatement scan(filled.SQLite.Db(), "SELECT AMOUNT FROM T");
  for (auto _ : state) {
    double sum = 0;
    while (sqlite3_step(*scan) == SQLITE_ROW) sum += sqlite3_column_double(*scan, 0);
    sqlite3_reset(*scan);
    benchmark::DoNotOptimize(sum);
  }
}

// The range scan on DAY: the sum of AMOUNT over the rows of one month (31 days), through a filter
// on each side, since the table has no index on DAY.
constexpr int32_t kMonthFirstDay = kFirstDay + 100;
constexpr int32_t kMonthLastDay = kMonthFirstDay + 30;

// The engine's date literal of a day number: DATE 'YYYY-MM-DD'.
std::string DateLiteral(int32_t day) {
  using namespace std::chrono;
  const year_month_day date{sys_days{1899y / December / 30} + days{day - 693594}};
  char text[32];
  std::snprintf(text, sizeof text, "DATE '%04d-%02u-%02u'", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

void Engine_RangeScanOneMonth(benchmark::State& state) {
  TEngineFilled filled(RowsOf(state), state);
  filled.Engine.Filter("[DAY] >= " + DateLiteral(kMonthFirstDay) +
                       " AND [DAY] <= " + DateLiteral(kMonthLastDay));
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    filled.Engine.Walk("", [&] {
      sum += filled.Engine.Amount();
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;  // the same on both sides
}

void SQLite_RangeScanOneMonth(benchmark::State& state) {
  TSQLiteFilled filled(RowsOf(state));
  TStatement scan(filled.SQLite.Db(), "SELECT AMOUNT FROM T WHERE DAY BETWEEN ? AND ?");
  sqlite3_bind_int(*scan, 1, kMonthFirstDay);
  sqlite3_bind_int(*scan, 2, kMonthLastDay);
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    while (sqlite3_step(*scan) == SQLITE_ROW) sum += sqlite3_column_double(*scan, 0);
    sqlite3_reset(*scan);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["sum"] = sum;
}

// Point lookups of 100,000 random rows by ID, then by NAME (the names of random rows).
constexpr int32_t kLookups = 100000;

std::vector<int32_t> RandomIds(int32_t rows) {
  std::mt19937 random(22);
  std::uniform_int_distribution<int32_t> pick(1, rows);
  std::vector<int32_t> ids(kLookups);
  for (int32_t& id : ids) id = pick(random);
  return ids;
}

template <typename Find>
void EngineLookups(benchmark::State& state, Find&& find) {
  TEngineFilled filled(RowsOf(state), state);
  const std::vector<int32_t> ids = RandomIds(RowsOf(state));
  for (auto _ : state) {
    double sum = 0;
    for (const int32_t id : ids) {
      if (!find(filled.Engine, id)) throw std::runtime_error("engine lookup missed");
      sum += filled.Engine.Amount();
    }
    benchmark::DoNotOptimize(sum);
  }
}

template <typename Bind>
void SQLiteLookups(benchmark::State& state, const char* sql, Bind&& bind) {
  TSQLiteFilled filled(RowsOf(state));
  TStatement lookup(filled.SQLite.Db(), sql);
  const std::vector<int32_t> ids = RandomIds(RowsOf(state));
  for (auto _ : state) {
    double sum = 0;
    for (const int32_t id : ids) {
      bind(*lookup, id);
      if (sqlite3_step(*lookup) != SQLITE_ROW) throw std::runtime_error("SQLite lookup missed");
      sum += sqlite3_column_double(*lookup, 0);
      sqlite3_reset(*lookup);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void Engine_LookupById(benchmark::State& state) {
  EngineLookups(state, [](TEngineSide& engine, int32_t id) { return engine.FindId(id); });
}

void SQLite_LookupById(benchmark::State& state) {
  SQLiteLookups(state, "SELECT AMOUNT FROM T WHERE ID = ?",
                [](sqlite3_stmt* s, int32_t id) { sqlite3_bind_int(s, 1, id); });
}

void Engine_LookupByName(benchmark::State& state) {
  EngineLookups(state,
                [](TEngineSide& engine, int32_t id) { return engine.FindName(RowOf(id).Name); });
}

void SQLite_LookupByName(benchmark::State& state) {
  SQLiteLookups(state, "SELECT AMOUNT FROM T WHERE NAME = ? COLLATE NOCASE",
                [](sqlite3_stmt* s, int32_t id) {
                  sqlite3_bind_text(s, 1, RowOf(id).Name.c_str(), -1, SQLITE_TRANSIENT);
                });
}

// Every tenth row by ID is changed, in one transaction, on a table filled afresh for each round:
// the engine walks the primary index and changes each row whose ID is a multiple of 10.
template <typename Change>
void EngineEveryTenthRow(benchmark::State& state, Change&& change) {
  TimeOnFresh(state, EngineTable(state, RowsOf(state)), [&](TEngineFilled& table) {
    TEngineSide& engine = table.Engine;
    engine.StartTransaction();
    engine.Walk("PK_ID", [&] {
      if (engine.Id() % 10 == 0) change(engine);
      return true;
    });
    engine.Commit();
  });
}

// SQLite runs the statement once per ID, the ID bound to its last parameter.
void SQLiteEveryTenthRow(benchmark::State& state, const char* sql) {
  const int32_t rows = RowsOf(state);
  TimeOnFresh(state, SQLiteTable(rows), [&](TSQLiteFilled& table) {
    TStatement statement(table.SQLite.Db(), sql);
    const int last = sqlite3_bind_parameter_count(*statement);
    table.SQLite.Exec("BEGIN");
    for (int32_t id = 10; id <= rows; id += 10) {
      if (last > 1) sqlite3_bind_double(*statement, 1, 1.25);
      sqlite3_bind_int(*statement, last, id);
      statement.Run();
    }
    table.SQLite.Exec("COMMIT");
  });
}

void Engine_Update10Percent(benchmark::State& state) {
  EngineEveryTenthRow(state, [](TEngineSide& engine) { engine.UpdateAmount(1.25); });
}

void SQLite_Update10Percent(benchmark::State& state) {
  SQLiteEveryTenthRow(state, "UPDATE T SET AMOUNT = ? WHERE ID = ?");
}

void Engine_Delete10Percent(benchmark::State& state) {
  EngineEveryTenthRow(state, [](TEngineSide& engine) { engine.DeleteCurrent(); });
}

void SQLite_Delete10Percent(benchmark::State& state) {
  SQLiteEveryTenthRow(state, "DELETE FROM T WHERE ID = ?");
}

// The same changes made as the program makes them, finding each tenth ID by a key lookup through
// the primary index rather than walking every row; SQLite's side runs the same statements as in
// the walking cases.
template <typename Change>
void EngineEveryTenthKey(benchmark::State& state, Change&& change) {
  const int32_t rows = RowsOf(state);
  TimeOnFresh(state, EngineTable(state, rows), [&](TEngineFilled& table) {
    TEngineSide& engine = table.Engine;
    engine.StartTransaction();
    for (int32_t id = 10; id <= rows; id += 10) {
      if (!engine.StandOnId(id)) throw std::runtime_error("engine lookup missed");
      change(engine);
    }
    engine.Commit();
  });
}

void Engine_Update10PercentByKey(benchmark::State& state) {
  EngineEveryTenthKey(state, [](TEngineSide& engine) { engine.UpdateAmount(1.25); });
}

void SQLite_Update10PercentByKey(benchmark::State& state) { SQLite_Update10Percent(state); }

void Engine_Delete10PercentByKey(benchmark::State& state) {
  EngineEveryTenthKey(state, [](TEngineSide& engine) { engine.DeleteCurrent(); });
}

void SQLite_Delete10PercentByKey(benchmark::State& state) { SQLite_Delete10Percent(state); }

// Opening a closed database of 21 tables of 100 rows each, to the first row of the last table.
constexpr int32_t kOpenTables = 21;
constexpr int32_t kOpenRows = 100;

std::string TableName(int32_t i) { return i == kOpenTables - 1 ? "T" : "T" + std::to_string(i); }

void Engine_OpenToFirstRow(benchmark::State& state) {
  TScratch scratch;
  const std::string fileName = scratch.File("db.orv");
  {
    TEngineSide engine(fileName, state);
    for (int32_t t = 0; t < kOpenTables; ++t) {
      engine.CreateTable(TableName(t));
      engine.Open(TableName(t));
      FillEngine(engine, kOpenRows);
      engine.Close();
    }
  }
  for (auto _ : state) {
    TEngineSide engine(fileName, state);
    engine.Open("T");
    double amount = 0;
    engine.Walk("", [&] {
      amount = engine.Amount();
      return false;
    });
    benchmark::DoNotOptimize(amount);
  }
}

void SQLite_OpenToFirstRow(benchmark::State& state) {
  TScratch scratch;
  const std::string fileName = scratch.File("db.sqlite");
  {
    TSQLiteSide sqlite(fileName);
    for (int32_t t = 0; t < kOpenTables; ++t) {
      sqlite.CreateTable(TableName(t));
      sqlite.Exec("BEGIN");
      TStatement insert(sqlite.Db(), ("INSERT INTO " + TableName(t) +
                                      " (NAME, AMOUNT, DAY, NOTE) VALUES (?, ?, ?, ?)").c_str());
      for (int32_t i = 1; i <= kOpenRows; ++i) {
        const TRow row = RowOf(i);
        sqlite3_bind_text(*insert, 1, row.Name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(*insert, 2, row.Amount);
        sqlite3_bind_int(*insert, 3, row.Day);
        sqlite3_bind_text(*insert, 4, row.Note.c_str(), -1, SQLITE_TRANSIENT);
        insert.Run();
      }
      sqlite.Exec("COMMIT");
    }
  }
  for (auto _ : state) {
    TSQLiteSide sqlite(fileName);
    TStatement first(sqlite.Db(), "SELECT AMOUNT FROM T LIMIT 1");
    double amount = 0;
    if (sqlite3_step(*first) == SQLITE_ROW) amount = sqlite3_column_double(*first, 0);
    benchmark::DoNotOptimize(amount);
  }
}

// The memory cases: a fresh process of this program (started with kInsertForPeak, the side and
// the row count) inserts the rows in one transaction into a new table, the file shared, and prints
// its own peak resident size in KiB (VmHWM). The process reads its own figure because the system's
// account of a child's peak (wait4) keeps the peak of the forking process's memory as well.
constexpr const char* kInsertForPeak = "--insert-for-peak";

long OwnPeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int InsertForPeak(const std::string& side, int32_t rows) {
  {
    TScratch scratch;
    if (side == "engine") {
      TEngineSide engine(scratch.File("db.orv"), "", false);
      engine.CreateTable("T");
      engine.Open("T");
      FillEngine(engine, rows);
    } else {
      TSQLiteSide sqlite(scratch.File("db.sqlite"));
      sqlite.CreateTable("T");
      FillSQLite(sqlite, rows);
    }
  }
  std::printf("%ld\n", OwnPeakResidentKiB());
  return 0;
}

long PeakResidentKiB(const char* side, int32_t rows) {
  const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " +
                              kInsertForPeak + " " + side + " " + std::to_string(rows);
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  return ::pclose(child) == 0 ? kib : -1;
}

void PeakResidentCase(benchmark::State& state, const char* side) {
  long kib = 0;
  for (auto _ : state) kib = PeakResidentKiB(side, RowsOf(state));
  if (kib < 0) state.SkipWithError("the inserting process failed");
  state.counters["peak_KiB"] = static_cast<double>(kib);
}

void Engine_PeakResidentOfInsert(benchmark::State& state) { PeakResidentCase(state, "engine"); }

void SQLite_PeakResidentOfInsert(benchmark::State& state) { PeakResidentCase(state, "sqlite"); }

// Each case on both sides: the engine in its three ways of opening the file (<case>/<rows>/<way>),
// each set against SQLite's plain <case>/<rows>/0 (SQLite has no encryption).
#define STORAGE_CASE(name, ...)                                          \
  BENCHMARK(Engine_##name)                                               \
      ->ArgsProduct({__VA_ARGS__, {kShared, kEncrypted, kExclusive}})                               \
      ->Unit(benchmark::kMillisecond)                                    \
      ->UseRealTime();                                                   \
  BENCHMARK(SQLite_##name)                                               \
      ->ArgsProduct({__VA_ARGS__, {kShared}})                                  \
      ->Unit(benchmark::kMillisecond)                                    \
      ->UseRealTime()

// The reading cases also in the fourth way, a connection left reading only by another program.
#define STORAGE_READ_CASE(name, ...)                                     \
  STORAGE_CASE(name, __VA_ARGS__);                                       \
  BENCHMARK(Engine_##name)                                               \
      ->ArgsProduct({__VA_ARGS__, {kReading}})                           \
      ->Unit(benchmark::kMillisecond)                                    \
      ->UseRealTime()

STORAGE_CASE(BulkInsert, {10000, 100000});
STORAGE_CASE(InsertOneRowTransactions, {kSmallTransactions});
STORAGE_READ_CASE(LookupById, {10000, 100000});
STORAGE_READ_CASE(LookupByName, {10000, 100000});
STORAGE_READ_CASE(FullScanSum, {10000, 100000});
STORAGE_READ_CASE(RangeScanOneMonth, {10000, 100000});
STORAGE_CASE(Update10Percent, {10000, 100000});
STORAGE_CASE(Delete10Percent, {10000, 100000});
STORAGE_CASE(Update10PercentByKey, {10000, 100000});
STORAGE_CASE(Delete10PercentByKey, {10000, 100000});
STORAGE_CASE(OpenToFirstRow, {kOpenTables});
BENCHMARK(Engine_PeakResidentOfInsert)->Args({100000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SQLite_PeakResidentOfInsert)->Args({100000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kHoldFile) return HoldFile(argv[2]);
  if (argc == 4 && std::string(argv[1]) == kInsertForPeak)
    return InsertForPeak(argv[2], static_cast<int32_t>(std::stol(argv[3])));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orv::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
