// Cost of the disk page manager's work as the table layers cause it: a page allocated and freed
// through the PFS and EAM maps, and a commit of 16 changed 4096-byte pages (the rollback journal,
// the header mark, the pages, the final header and their flushes), plain and under each cipher
// kind the database offers.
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
  const std::vector<int32_t> pages = database.AddCommitted(kCommittedPages);
  for (auto _ : state) database.CommitChanged(pages);
  state.SetBytesProcessed(state.iterations() * kCommittedPages * 4096);
}
// -1 is a plain database; 0 to 7 the ciphers.
BENCHMARK(BM_CommitChangedPages)->DenseRange(-1, 7);

}  // namespace
}  // namespace orv
