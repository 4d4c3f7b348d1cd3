// Cost of the database file's calls as the page manager and the lock managers make them: a lock
// and its release of one byte, the test of a free byte and of a free 500-byte region (the
// active-sessions scan), the test of a byte another open holds, and page-sized positioned reads
// and writes (4096 bytes) over a 4 MB file.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target DatabaseFileBench
//   build/rel/DatabaseFileBench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/OrvDatabaseFile.h"

namespace orv {
namespace {

constexpr int64_t kPageSize = 4096;
constexpr int64_t kPageCount = 1024;

// A 4 MB database file in the temporary folder, opened shared by two objects, removed at the end.
class TBenchFile {
public:
  TBenchFile() {
    char pattern[] = "/tmp/orvbench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    FName = pattern;
    TOrvDatabaseFile creator;
    creator.CreateAndOpenFile(FName);
    creator.SetSize(kPageSize * kPageCount);
    creator.CloseFile();
    Main.OpenFile(FName, amReadWrite, smShareDenyNone);
    Other.OpenFile(FName, amReadWrite, smShareDenyNone);
  }
  ~TBenchFile() {
    Main.CloseFile();
    Other.CloseFile();
    ::unlink(FName.c_str());
  }

  std::string FName;
  TOrvDatabaseFile Main;
  TOrvDatabaseFile Other;
};

void BM_LockAndUnlockByte(benchmark::State& state) {
  TBenchFile file;
  for (auto _ : state) {
    benchmark::DoNotOptimize(file.Main.LockByte(360, 1));
    benchmark::DoNotOptimize(file.Main.UnlockByte(360, 1));
  }
}
BENCHMARK(BM_LockAndUnlockByte);

void BM_IsByteLockedFree(benchmark::State& state) {
  TBenchFile file;
  for (auto _ : state) benchmark::DoNotOptimize(file.Main.IsByteLocked(360));
}
BENCHMARK(BM_IsByteLockedFree);

void BM_IsByteLockedHeldByAnother(benchmark::State& state) {
  TBenchFile file;
  file.Other.LockByte(360, 1);
  for (auto _ : state) benchmark::DoNotOptimize(file.Main.IsByteLocked(360));
}
BENCHMARK(BM_IsByteLockedHeldByAnother);

void BM_IsRegionLockedFree500(benchmark::State& state) {
  TBenchFile file;
  for (auto _ : state) benchmark::DoNotOptimize(file.Main.IsRegionLocked(10000, 500));
}
BENCHMARK(BM_IsRegionLockedFree500);

// Moves one page per iteration, stepping 7 pages at a time through the file.
template <typename Transfer>
void TransferPages(benchmark::State& state, Transfer transfer) {
  TBenchFile file;
  std::vector<uint8_t> page(kPageSize, 0x5A);
  int64_t pageNo = 0;
  for (auto _ : state) {
    transfer(file.Main, page.data(), pageNo * kPageSize);
    pageNo = (pageNo + 7) % kPageCount;
  }
  state.SetBytesProcessed(state.iterations() * kPageSize);
}

void BM_WritePage(benchmark::State& state) {
  TransferPages(state, [](TOrvDatabaseFile& file, uint8_t* page, int64_t position) {
    file.WriteBuffer(page, kPageSize, position, 10475);
  });
}
BENCHMARK(BM_WritePage);

void BM_ReadPage(benchmark::State& state) {
  TransferPages(state, [](TOrvDatabaseFile& file, uint8_t* page, int64_t position) {
    file.ReadBuffer(page, kPageSize, position, 10474);
  });
}
BENCHMARK(BM_ReadPage);

}  // namespace
}  // namespace orv
