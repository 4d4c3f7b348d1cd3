// libFuzzer target: the SQL lexer over arbitrary text, with parameters on or off and with or
// without a parameter list. Build with -DORV_BUILD_FUZZ=ON and clang; see fuzz/README.md.
#include <cstddef>
#include <cstdint>

#include "fuzz/LexerFuzz.h"
#include "fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::RunFuzzEntry(orv::FuzzLexer, data, size);
}
