// libFuzzer target: a page-number index opened over arbitrary page bytes, checked, walked and
// changed. Build with -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/BTreeFuzz.h"
#include "fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzBTreePages, data, size);
}
