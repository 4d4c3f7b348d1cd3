// An entry point that scans arbitrary bytes as SQL text, for a fuzzer and for the seeded run of
// the test suite. It takes any data and returns normally. The lexer's own errors (30059-30062,
// 30358) are the expected answer to a bad text; any other exception, or a token that does not
// stand where it says in the text, comes back as false with a description. Sanitizers catch the
// rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The first byte chooses the parameters: bit 0 switches them off, bit 1 scans without a list
// (else the list holds ID = 1, "My Param" = 'text' and x = NULL). The rest is the text. Each token
// must stand at its line and column: words, numbers and operators as their text, quoted,
// bracketed and backquoted texts and parameters from their opening character; commands are never
// empty, and "?" parameters are numbered in order.
bool FuzzLexer(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv
