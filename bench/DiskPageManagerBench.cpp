// Cost of the disk page manager's work as the table layers cause it: a page allocated and freed
// through the PFS and EAM maps, and a commit of 16 changed 4096-byte pages (the header mark, the
// pages, two flushes and the final header), plain and under each cipher kind the database offers.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target DiskPageManagerBench
//   build/rel/DiskPageManagerBench
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchDatabase.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"

namespace orv {
namespace {

constexpr int32_t kSession = 0;
constexpr int kCommittedPages = 16;

void BM_AllocateAndFreePage(benchmark::State& state) {
  TBenchDatabase database;
  TOrvDatabaseFreeSpaceManager& space = database.Manager.GetFreeSpaceManager();
  for (int i = 0; i < 1000; ++i) space.GetPage();  // a file of several extents
  for (auto _ : state) space.FreePage(space.GetPage());
}
BENCHMARK(BM_AllocateAndFreePage);

void BM_CommitChangedPages(benchmark::State& state) {
  TOrvPassword password;
  if (state.range(0) >= 0) {
    password.Password = AnsiString("segreto");
    password.CryptoAlgorithm = static_cast<TOrvCryptoAlgorithm>(state.range(0));
  }
  TBenchDatabase database(password);
  std::vector<int32_t> pages;
  for (int i = 0; i < kCommittedPages; ++i)
    pages.push_back(TOrvPageGuard::Add(database.Manager, kSession, ptTableRecord)->GetPageNo());
  database.Manager.ApplyChanges(kSession);
  for (auto _ : state) {
    for (const int32_t pageNo : pages) {
      TOrvPageGuard page =
          TOrvPageGuard::Get(database.Manager, kSession, pageNo, ptTableRecord, false);
      ++page->GetPageData()[0];
      page->SetIsDirty(true);
    }
    database.Manager.ApplyChanges(kSession);
  }
  state.SetBytesProcessed(state.iterations() * kCommittedPages * 4096);
}
// -1 is a plain database; 0 to 7 the ciphers.
BENCHMARK(BM_CommitChangedPages)->DenseRange(-1, 7);

}  // namespace
}  // namespace orv
