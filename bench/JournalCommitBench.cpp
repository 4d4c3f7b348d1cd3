// Cost of a commit with and without the rollback journal: transactions of 1, 10 and 1,000
// changed 4096-byte pages of a database opened alone (the pages already exist, as rows updated in
// place), and of 1, 10 and 1,000 pages added. Pages per second is the items-per-second counter, in
// wall-clock time (a commit mostly waits for the disk);
// journal:0 and journal:1 of one size are the two sides of the comparison.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target JournalCommitBench
//   build/rel/JournalCommitBench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchDatabase.h"
#include "engine/file/OrvDiskPageManager.h"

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

}  // namespace
}  // namespace orv
