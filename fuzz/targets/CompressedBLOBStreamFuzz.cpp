// libFuzzer target: opening, reading, cutting and appending to a compressed BLOB stream over
// arbitrary carrier bytes. Build with -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/CompressionFuzz.h"
#include "fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzCompressedBLOBStream, data, size);
}
