// The fuzz entry point of schema metadata: arbitrary bytes loaded as the start of a table's
// stored metadata (field, index and constraint definitions) by a field manager and two
// collections. Damaged input must end in an engine error (EOrvException); any other exception is
// a broken contract. Metadata that loads must save, load again and save again to the same bytes.
// DEFAULT texts are taken as constants (the entry installs expression services that say so), so
// no SQL engine is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

bool FuzzSchemaMetadata(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv
