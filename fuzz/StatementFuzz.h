// An entry point that puts arbitrary text through the SQL processor's statement table, for a
// fuzzer and for the seeded run of the test suite: every command is scanned, given the statement
// its first words choose, and parsed, and nothing is run. Engine and platform errors are the
// expected answer to a bad text; any other exception, or a text whose second parse does not end
// as its first did, comes back as false with a description. Sanitizers catch the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The first byte is kept for options (none yet); the rest is the text. The parameters are
// ID = 5, N = 'DATORI' and T = 3, and a "?" beyond them is the lexer's error.
bool FuzzStatementParse(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv
