// libFuzzer target: opening, reading, cutting and appending to a compressed BLOB stream over
// arbitrary carrier bytes. Build with -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundations/OrvCompressionFuzz.h"
#include "engine/foundations/OrvMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t before = orv::MemoryManager().GetTotalMemAllocated();
  std::string failure;
  if (!orv::FuzzCompressedBLOBStream(data, size, failure)) {
    std::fprintf(stderr, "contract broken: %s\n", failure.c_str());
    std::abort();
  }
  if (orv::MemoryManager().GetTotalMemAllocated() != before) {
    std::fprintf(stderr, "engine memory not given back\n");
    std::abort();
  }
  return 0;
}
