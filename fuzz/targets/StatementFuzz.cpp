// libFuzzer target: SQL text through the processor's statement table, parsed and not run. Build
// with -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntry.h"
#include "fuzz/StatementFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzStatementParse, data, size);
}
