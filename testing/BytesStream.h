// A TStream over a byte vector it owns (its public member Bytes), for tests of code that reads and
// writes streams.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvBytesStream.h"

namespace orv::testing {

using TBytesStream = TOrvBytesStream<std::vector<uint8_t>>;

}  // namespace orv::testing
