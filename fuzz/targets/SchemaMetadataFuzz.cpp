// libFuzzer target: arbitrary bytes loaded as a table's schema metadata. Build with
// -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntry.h"
#include "fuzz/SchemaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzSchemaMetadata, data, size);
}
