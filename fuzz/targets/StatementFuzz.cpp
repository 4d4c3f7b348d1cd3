// libFuzzer target: SQL text through the processor's statement table, parsed only or run over a
// MEMORY fixture table (options byte). Build with -DORV_BUILD_FUZZ=ON and clang; see
// fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "engine/components/OrvMain.h"
#include "fuzz/FuzzEntry.h"
#include "fuzz/StatementFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv::InitializeOrvMain();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzStatementParse, data, size);
}
