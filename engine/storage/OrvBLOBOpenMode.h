// How a stream over one BLOB field of a record is opened.
#pragma once

#include <cstdint>

namespace orv {

enum TOrvBLOBOpenMode : uint8_t { bomWrite, bomRead, bomReadWrite };

}  // namespace orv
