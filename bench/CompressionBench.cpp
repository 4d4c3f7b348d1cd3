// Speed and ratio of the engine's compression algorithms through CompressBuffer and
// DecompressBuffer, as BLOB blocks and internal files use them.
//
// For each algorithm (ZLIB, BZIP, PPM), at a low, a middle and a high mode (1, the middle mode,
// 9; the middle mode is zlib's default 6 and 5 for the others), on three 1 MB inputs: Italian
// prose made from a word list, a dump of 64-byte records, and random bytes. The bytes/s column is
// uncompressed bytes per second in both directions; "ratio" is compressed size / input size.
//
// Run by hand from a Release build:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON
//         -DORV_BUILD_TESTS=OFF
//   cmake --build build/rel --target CompressionBench
//   build/rel/CompressionBench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/foundations/OrvCompression.h"
#include "testing/SampleData.h"

namespace orv {
namespace {

constexpr size_t kInputSize = 1 << 20;

struct TInput {
  const char* name;
  std::vector<uint8_t> data;
};

const std::vector<TInput>& Inputs() {
  static const std::vector<TInput> inputs = {
      {"text", orv::testing::ItalianText(kInputSize, 1)},
      {"records", orv::testing::RecordDump(kInputSize, 2)},
      {"random", orv::testing::RandomBytes(kInputSize, 3)},
  };
  return inputs;
}

void BM_Compress(benchmark::State& state, TOrvCompressionAlgorithm algorithm, uint8_t mode,
                 const TInput* input) {
  const auto size = static_cast<int32_t>(input->data.size());
  int32_t outSize = 0;
  for (auto _ : state) {
    TOrvCompressionBuffer out;
    if (!CompressBuffer(algorithm, mode, input->data.data(), size, out, outSize)) {
      state.SkipWithError("compression failed");
      return;
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["ratio"] = static_cast<double>(outSize) / size;
}

void BM_Decompress(benchmark::State& state, TOrvCompressionAlgorithm algorithm, uint8_t mode,
                   const TInput* input) {
  const auto size = static_cast<int32_t>(input->data.size());
  TOrvCompressionBuffer packed;
  int32_t packedSize = 0;
  if (!CompressBuffer(algorithm, mode, input->data.data(), size, packed, packedSize)) {
    state.SkipWithError("compression failed");
    return;
  }
  for (auto _ : state) {
    TOrvCompressionBuffer out;
    int32_t outSize = size;
    if (!DecompressBuffer(algorithm, packed.get(), packedSize, out, outSize) || outSize != size) {
      state.SkipWithError("decompression failed");
      return;
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["ratio"] = static_cast<double>(packedSize) / size;
}

const bool Registered = [] {
  const struct {
    TOrvCompressionAlgorithm algorithm;
    uint8_t modes[3];
  } algorithms[] = {{acaZLIB, {1, 6, 9}}, {acaBZIP, {1, 5, 9}}, {acaPPM, {1, 5, 9}}};
  for (const auto& a : algorithms) {
    for (const TInput& input : Inputs()) {
      for (uint8_t mode : a.modes) {
        const std::string name = std::string(OrvCompressionAlgorithmNames[a.algorithm]) + "/" +
                                 std::to_string(mode) + "/" + input.name;
        benchmark::RegisterBenchmark(("Compress/" + name).c_str(), BM_Compress, a.algorithm,
                                     mode, &input)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decompress/" + name).c_str(), BM_Decompress, a.algorithm,
                                     mode, &input)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace orv
