// libFuzzer target: arbitrary text through the expression object (conditions, values, filters,
// DEFAULT texts, records, aggregates, index conditions). Build with -DORV_BUILD_FUZZ=ON and clang;
// see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/ExpressionFuzz.h"
#include "fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzExpression, data, size);
}
