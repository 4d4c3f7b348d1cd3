// Speed of the page cache over memory pages, as B-tree and record code use it: taking and giving
// back a cached page, reading pages through a cache smaller than the table (each release evicts
// the oldest page), and applying a session's dirty pages.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target PageCacheBench
//   build/rel/PageCacheBench
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/storage/OrvMemoryPageManager.h"

namespace orv {
namespace {

// A memory table of pageCount pages, applied and cached.
void FillPages(TOrvMemoryPageManager& pages, int32_t pageCount) {
  for (int32_t i = 0; i < pageCount; ++i) TOrvPageGuard::Add(pages, 0, 0);
  pages.ApplyChanges(0);
}

// Takes and gives back one page an iteration, pageNo moving by step over the pages.
void WalkPages(benchmark::State& state, TOrvMemoryPageManager& pages, int32_t pageCount,
               int32_t step) {
  int32_t pageNo = 0;
  for (auto _ : state) {
    TOrvPageGuard page = TOrvPageGuard::Get(pages, 0, pageNo, 0);
    benchmark::DoNotOptimize(page->GetPageData());
    pageNo = (pageNo + step) % pageCount;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CachedGetPut(benchmark::State& state) {
  const auto pageCount = static_cast<int32_t>(state.range(0));
  TOrvMemoryPageManager pages;
  FillPages(pages, pageCount);
  WalkPages(state, pages, pageCount, 7);
}
BENCHMARK(BM_CachedGetPut)->Arg(100)->Arg(1000);

// Every request misses a cache of a tenth of the pages, so every release evicts.
void BM_ReadThroughSmallCache(benchmark::State& state) {
  const auto pageCount = static_cast<int32_t>(state.range(0));
  TOrvMemoryPageManager pages;
  FillPages(pages, pageCount);
  pages.SetCacheCapacity(pageCount / 10);
  WalkPages(state, pages, pageCount, 1);
}
BENCHMARK(BM_ReadThroughSmallCache)->Arg(1000)->Arg(10000);

// One session changes every page and applies.
void BM_ApplyDirtyPages(benchmark::State& state) {
  const auto pageCount = static_cast<int32_t>(state.range(0));
  TOrvMemoryPageManager pages;
  FillPages(pages, pageCount);
  for (auto _ : state) {
    for (int32_t pageNo = 0; pageNo < pageCount; ++pageNo) {
      TOrvPageGuard page = TOrvPageGuard::Get(pages, 0, pageNo, 0);
      page->SetIsDirty(true);
    }
    pages.ApplyChanges(0);
  }
  state.SetItemsProcessed(state.iterations() * pageCount);
}
BENCHMARK(BM_ApplyDirtyPages)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace orv
