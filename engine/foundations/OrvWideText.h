// Wide text held in a block of bytes (a field's value, a key's kept part).
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The UTF-16 units of a block of `size` bytes, up to the first zero unit and never beyond the
// block; an odd last byte is no unit.
std::u16string WideTextOf(const void* block, int32_t size);

}  // namespace orv
