// Cost of a commit with and without the rollback journal: transactions of 1, 10 and 1,000
// changed 4096-byte pages of a database opened alone (the pages already exist, as rows updated in
// place), and of 1, 10 and 1,000 pages added; and at table level, transactions of 1, 10 and 1,000
// rows inserted into a table with two indexes (a name and a small BLOB each). Pages or rows per
// second is the items-per-second counter, in wall-clock time (a commit mostly waits for the disk);
// journal:0 and journal:1 of one size are the two sides of the comparison.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target JournalCommitBench
//   build/rel/JournalCommitBench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDatabase.h"
#include "engine/file/OrvDiskPageManager.h"
#include "testing/DiskTableSample.h"

namespace orv {
namespace {

constexpr int32_t kSession = TBenchDatabase::kSession;

void CountPages(benchmark::State& state, int64_t pages) {
  state.SetItemsProcessed(state.iterations() * pages);
}

// 1, 10 and 1,000 pages, without and with the journal, in wall-clock time.
void Sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgsProduct({{1, 10, 1000}, {0, 1}})
      ->ArgNames({"pages", "journal"})
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

void BM_CommitChangedPages(benchmark::State& state) {
  const auto pages = static_cast<int32_t>(state.range(0));
  const bool useJournal = state.range(1) != 0;
  TBenchDatabase database;
  database.Manager.SetUseJournal(useJournal);
  const std::vector<int32_t> numbers = database.AddCommitted(pages);
  for (auto _ : state) database.CommitChanged(numbers);
  CountPages(state, pages);
}
BENCHMARK(BM_CommitChangedPages)->Apply(Sizes);

void BM_CommitAddedPages(benchmark::State& state) {
  const auto pages = static_cast<int32_t>(state.range(0));
  const bool useJournal = state.range(1) != 0;
  TBenchDatabase database;
  database.Manager.SetUseJournal(useJournal);
  for (auto _ : state) {
    for (int32_t i = 0; i < pages; ++i)
      TOrvPageGuard::Add(database.Manager, kSession, ptTableRecord)->GetPageData()[0] = 1;
    database.Manager.ApplyChanges(kSession);
  }
  CountPages(state, pages);
}
BENCHMARK(BM_CommitAddedPages)->Apply(Sizes)->Iterations(20);

// The sample table in a new file of the temporary folder, open for one single-user session.
class TBenchTable {
public:
  explicit TBenchTable(bool useJournal) : FName(NewBenchFileName()) {
    ::unlink(FName.c_str());  // made anew with the table
    testing::CreateDatabaseWithTable(FName);
    FOpen = std::make_unique<testing::TOpenSampleTable>(FName);
    FOpen->Database().SetUseJournal(useJournal);
  }
  ~TBenchTable() {
    FOpen.reset();
    RemoveBenchFile(FName);
  }
  TBenchTable(const TBenchTable&) = delete;
  TBenchTable& operator=(const TBenchTable&) = delete;

  // One committed transaction of count new rows.
  void CommitRows(int32_t count) {
    testing::TTestSession& session = FOpen->Session();
    session.StartTransaction();
    for (int32_t i = 0; i < count; ++i) {
      ++FNextRow;
      FOpen->Cursor().NewRecord();
      FOpen->Cursor().SetText("NAME", testing::NameOf(FNextRow));
      FOpen->Cursor().SetBlob("DATA", FBlob);
      FOpen->Cursor().Insert();
    }
    FOpen->Database().Commit(session.GetSessionID(), true);
    session.Commit(true);
  }

private:
  std::string FName;
  std::unique_ptr<testing::TOpenSampleTable> FOpen;
  std::vector<uint8_t> FBlob = std::vector<uint8_t>(100, 7);
  int32_t FNextRow = 0;
};

void TableSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgsProduct({{1, 10, 1000}, {0, 1}})
      ->ArgNames({"rows", "journal"})
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

void BM_CommitTableRows(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  TBenchTable table(state.range(1) != 0);
  for (auto _ : state) table.CommitRows(rows);
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_CommitTableRows)->Apply(TableSizes)->Iterations(50);

}  // namespace
}  // namespace orv
