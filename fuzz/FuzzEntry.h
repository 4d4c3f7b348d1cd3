// The body every fuzz target shares: runs one entry point (CompressionFuzz.h, LexerFuzz.h) on
// the input and stops the run (abort, which libFuzzer reports together with the input) on a broken
// contract or when the input left engine memory behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundations/OrvMemory.h"

namespace orv {

using TFuzzEntry = bool (*)(const uint8_t* data, size_t size, std::string& failure);

inline int RunFuzzEntry(TFuzzEntry entry, const uint8_t* data, size_t size) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  std::string failure;
  if (!entry(data, size, failure)) {
    std::fprintf(stderr, "contract broken: %s\n", failure.c_str());
    std::abort();
  }
  if (MemoryManager().GetTotalMemAllocated() != before) {
    std::fprintf(stderr, "engine memory not given back\n");
    std::abort();
  }
  return 0;
}

}  // namespace orv
