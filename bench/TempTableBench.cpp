// Speed and memory of TEMP tables, as the SQL engine fills and reads its result tables: appending
// 1,000,000 records of 100 bytes (with an index on one column, and without) kept in memory or
// spilling beyond a 10 MB budget into temporary files, then reading them back in physical order
// and in index order. And the temporary index a disk table gets when it is sorted by a column no
// index serves (200,000 rows ordered by a text(40) column), whose pages share the TEMP managers'
// budget: all in memory, or beyond a budget of 10 MB or 2 MB (the table opened under a memory limit
// of 100 MB or 20 MB) in a temporary file.
//
// Counters: records per second (items_per_second), the engine memory the table holds when the
// appends end (EngineMB) and the process's peak resident memory so far (PeakRSSMB; run one
// benchmark at a time with --benchmark_filter for the peak of that case alone). The disk table's
// case gives the bytes of the index's pages (IndexMB) and the engine memory the built index holds
// (EngineMB: the pages in memory and the page cache's copies of file pages).
//
// Run by hand from a Release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/release --target TempTableBench
//   build/release/TempTableBench --benchmark_filter=Append/spill
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/components/OrvEngineDatabases.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvTempDatabase.h"
#include "engine/storage/OrvTempPageManager.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

constexpr int32_t kRecordCount = 1000000;
// An index is filled by an engine cursor reading its table, so the engine's services are started
// before any case runs.
const bool kEngineStarted = (InitializeEngineDatabases(), true);

// A tenth of this is the budget of the records and of the index pages when spilling.
constexpr int64_t kSpillMemoryLimit = 100 * 1024 * 1024;

// A cursor of the engine's own work on one table: no session, one current record buffer.
class TBenchCursor : public TOrvCursor {
public:
  TBenchCursor(bool disableTempFiles) {
    SetTableName("RESULT");
    SetDisableTempFiles(disableTempFiles);
  }
  ~TBenchCursor() override { FreeRecordBuffer(FCurrentRecordBuffer); }
  void InternalInitRecord(void*, bool) override {}
  void Open(TOrvTableData& table) {
    FFieldDefs.Assign(table.GetFieldManager()->GetFieldDefs());
    SetRecordBufferSize(table.GetCheckedRecordBufferSize());
    FCurrentRecordBuffer = AllocateRecordBuffer();
    table.OpenTable(*this);
  }
};

// A TEMP table of records ID (INTEGER), N (INTEGER, a permutation of the ids) and PAD (90 bytes):
// 100 bytes a record in memory form.
class TBenchTable {
public:
  TBenchTable(bool spill, bool indexed) : FCursor(!spill) {
    FTable = static_cast<TOrvTemporaryTableData*>(FDatabase.CreateTableData(FCursor));
    TOrvFieldDefs fields;
    testing::AddField(fields, "ID", bftSignedInt32);
    testing::AddField(fields, "N", bftSignedInt32);
    testing::AddField(fields, "PAD", bftBytes, 90);

    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    const int64_t savedLimit = MemoryManager().GetMaxMemorySize();
    if (spill) MemoryManager().SetMaxMemorySize(kSpillMemoryLimit);
    FTable->CreateTable(FCursor, fields, indexes, constraints);
    MemoryManager().SetMaxMemorySize(savedLimit);
    FCursor.Open(*FTable);
    if (indexed) {
      TOrvIndexDef byN;
      byN.SetName("BY_N");
      byN.AssignByNames({"N"}, {""}, {""});
      FTable->AddIndex(byN, FCursor);
      FIndexID = byN.GetObjectID();
    }
  }
  ~TBenchTable() { FTable->CloseTable(FCursor); }

  void Append(int32_t count) {
    uint8_t* record = FCursor.GetCurrentRecordBuffer();
    const TOrvFieldDefs& fields = FCursor.GetFieldDefs();
    const int32_t idOffset = fields.GetDef(0)->GetMemoryOffset();
    const int32_t nOffset = fields.GetDef(1)->GetMemoryOffset();
    const int32_t padOffset = fields.GetDef(2)->GetMemoryOffset();
    for (int32_t i = 0; i < count; ++i) {
      const auto n = static_cast<int32_t>((int64_t{i} * 7919) % count);
      std::memcpy(record + idOffset, &i, 4);
      std::memcpy(record + nOffset, &n, 4);
      std::memset(record + padOffset, i & 0xFF, 90);
      if (!FTable->InsertRecord(FCursor)) throw std::runtime_error("record refused");
    }
  }
  // Reads every record in physical order, or in index order when byIndex; answers the count.
  int64_t ReadAll(bool byIndex) {
    FCursor.SetIndexID(byIndex ? FIndexID : -1);
    FCursor.FirstPosition = true;
    FCursor.LastPosition = false;
    int64_t count = 0;
    while (FTable->GetRecordBuffer(FCursor, grmNext) == grrOK) ++count;
    return count;
  }

private:
  TOrvTemporaryDatabaseData FDatabase;
  TBenchCursor FCursor;
  TOrvTemporaryTableData* FTable;
  int32_t FIndexID = -1;
};

double PeakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void Report(benchmark::State& state, int64_t records) {
  state.SetItemsProcessed(records);
  state.counters["PeakRSSMB"] = PeakResidentMB();
}

// Arguments: spill (0 in memory, 1 beyond a 10 MB budget), indexed (0 or 1).
void BM_Append(benchmark::State& state) {
  for (auto _ : state) {
    TBenchTable table(state.range(0) != 0, state.range(1) != 0);
    table.Append(kRecordCount);
    state.counters["EngineMB"] =
        static_cast<double>(MemoryManager().GetTotalMemAllocated()) / (1024 * 1024);
  }
  Report(state, state.iterations() * int64_t{kRecordCount});
}
BENCHMARK(BM_Append)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"spill", "indexed"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Arguments: spill, byIndex (0 physical order, 1 index order).
void BM_ReadBack(benchmark::State& state) {
  TBenchTable table(state.range(0) != 0, true);
  table.Append(kRecordCount);
  int64_t records = 0;
  for (auto _ : state) records += table.ReadAll(state.range(1) != 0);
  if (records != state.iterations() * int64_t{kRecordCount}) state.SkipWithError("records lost");
  Report(state, records);
}
BENCHMARK(BM_ReadBack)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"spill", "byIndex"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- A disk table sorted by a column no index serves ---------------------------------------------

constexpr int32_t kDiskRowCount = 200000;

// A database file in a fresh temporary folder holding the table ROWS (ID autoinc, NAME text(40)),
// filled with kDiskRowCount rows, and a local cursor on it; all removed at the end.
class TDiskBenchTable {
public:
  // limitMB: the engine memory limit the table is opened under (0: none).
  explicit TDiskBenchTable(int64_t limitMB) {
    char pattern[] = "/tmp/orvtempbench-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    FFolder = pattern;
    Prepare(FSession);
    {
      TOrvLocalSession creator;
      Prepare(creator);
      creator.CreateDatabase();
    }
    FSession.SetConnected(true);
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    testing::AddField(fields, "ID", aftAutoInc);
    testing::AddField(fields, "NAME", aftString, 40);
    FCursor.SetSession(&FSession);

    FCursor.SetTableName("ROWS");
    FCursor.CreateTable(fields, indexes, constraints);
    // The TEMP budget of the table's temporary indexes is read when the table opens.
    const int64_t savedLimit = MemoryManager().GetMaxMemorySize();
    if (limitMB > 0) MemoryManager().SetMaxMemorySize(limitMB * 1024 * 1024);
    FCursor.OpenTableByFieldDefs(fields, indexes, constraints);
    MemoryManager().SetMaxMemorySize(savedLimit);
    FCursor.InternalInitFieldDefs();
    FCurrent = FCursor.AllocateRecordBuffer();
    FCursor.SetCurrentRecordBuffer(FCurrent);
    Fill();
  }
  ~TDiskBenchTable() {
    FCursor.SetCurrentRecordBuffer(nullptr);
    FCursor.FreeRecordBuffer(FCurrent);
    FCursor.CloseTable();
    FSession.SetConnected(false);
    std::filesystem::remove_all(FFolder);
  }

  // Builds the temporary index on NAME; answers its name.
  std::string SortByName() {
    bool isCreated = false;
    std::string index = FCursor.FindOrCreateIndex({"NAME"}, {"DESC"}, {""}, isCreated);
    if (!isCreated) throw std::runtime_error("no temporary index was built");
    return index;
  }
  // The pages the table's temporary indexes took.
  int64_t TemporaryIndexBytes() {
    auto& table = static_cast<TOrvDiskTableData&>(*FCursor.GetTableData());
    return int64_t{table.GetTemporaryPageManager()->GetAllocatedPageCount()} *
           TOrvTemporaryPageManager::TempPageSize;
  }
  int64_t ReadAll(const std::string& indexName) {
    FCursor.SetIndexName(indexName);
    FCursor.InternalFirst();
    int64_t count = 0;
    while (FCursor.GetRecordBuffer(grmNext) == grrOK) ++count;
    return count;
  }

private:
  void Prepare(TOrvLocalSession& session) {
    session.SetDatabaseName("TEMPBENCH");
    session.SetDatabaseFileName(FFolder + "/bench.orv");
    session.SetPageSize(4096);
    session.SetPageCountInExtent(8);
    session.SetMaxSessionCount(10);
  }
  void Fill() {
    const int32_t nameField = FCursor.GetVisibleFieldDefs().GetDefNumberByName("NAME");
    TOrvVariant text;
    FSession.StartTransaction();
    for (int32_t i = 0; i < kDiskRowCount; ++i) {
      std::memset(FCurrent, 0, FCursor.GetRecordBufferSize());
      FCursor.InternalInitRecord(FCurrent, true);
      const int64_t n = int64_t{i} * 7919 % kDiskRowCount;
      text.SetAsAnsiString(AnsiString("Name " + std::to_string(n)));
      FCursor.SetFieldValue(text, nameField, false);
      FCursor.InternalPost(true);
      if (FCursor.GetErrorCode() != 0) throw std::runtime_error("row refused");
    }
    FSession.Commit(true);
  }

  std::string FFolder;
  TOrvLocalSession FSession;
  TOrvLocalCursor FCursor;
  uint8_t* FCurrent = nullptr;
};

// Argument: the memory limit in MB when the table opens (0: none, every page in memory).
void BM_DiskTemporaryIndex(benchmark::State& state) {
  int64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TDiskBenchTable table(state.range(0));
    const int64_t heldBefore = MemoryManager().GetTotalMemAllocated();
    state.ResumeTiming();
    const std::string index = table.SortByName();
    state.PauseTiming();
    state.counters["EngineMB"] =
        static_cast<double>(MemoryManager().GetTotalMemAllocated() - heldBefore) / (1024 * 1024);
    state.counters["IndexMB"] = static_cast<double>(table.TemporaryIndexBytes()) / (1024 * 1024);
    if (table.ReadAll(index) != kDiskRowCount) state.SkipWithError("rows lost");
    records += kDiskRowCount;
    state.ResumeTiming();
  }
  Report(state, records);
}
BENCHMARK(BM_DiskTemporaryIndex)
    ->Arg(0)
    ->Arg(100)
    ->Arg(20)
    ->ArgNames({"limitMB"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv
