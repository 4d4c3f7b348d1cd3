// The fuzz entry point of schema metadata: arbitrary bytes loaded as the start of a table's
// stored metadata (field, index and constraint definitions) by a field manager and two
// collections, with the expression double installed for DEFAULT texts. Damaged input must end in
// an engine error (EOrvException); any other exception is a broken contract. Metadata that loads
// must save, load again and save again to the same bytes. Used by the libFuzzer program in fuzz/
// and by the seeded run of the test suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::testing {

bool FuzzSchemaMetadata(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv::testing
