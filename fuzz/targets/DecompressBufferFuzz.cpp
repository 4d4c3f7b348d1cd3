// libFuzzer target: DecompressBuffer of each algorithm (and compress-decompress round trips) over
// arbitrary bytes. Build with -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/CompressionFuzz.h"
#include "fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzDecompressBuffer, data, size);
}
