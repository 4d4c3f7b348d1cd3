// An entry point that puts arbitrary text through the SQL processor's statement table, for a
// fuzzer and for the seeded run of the test suite. Engine and platform errors are the expected
// answer to a bad text; any other exception comes back as false with a description. Sanitizers
// catch the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The first byte holds the options, the rest is the text; the parameters are those of
// FuzzParams.h. Bit 0 clear: every command is scanned, given the statement its first words
// choose, and parsed, and nothing is run; a text whose second parse does not end as its first
// did is a failure. Bit 0 set: the text runs through OpenQuery for a query of the MEMORY database
// that holds a fresh table T (A INTEGER, S VARCHAR(20), M MEMO; five rows, deleted afterwards,
// as is every MEMORY table the run made);
// a run that leaves a table in TEMP after its processor is freed is a failure. The engine must
// be started (InitializeOrvMain) for the run.
bool FuzzStatementParse(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv
