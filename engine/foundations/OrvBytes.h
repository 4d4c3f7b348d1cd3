// Values inside byte buffers: a value of any trivially copyable type read from or written to any
// address, aligned or not. The bytes are copied as they are, in the machine's order; the engine
// runs only where that order is little-endian, the order of every stored format.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace orv {

static_assert(std::endian::native == std::endian::little,
              "the stored formats are little-endian and are read by copying bytes");

// The value whose bytes begin at p.
template <typename T>
T LoadValue(const void* p) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Writes the bytes of value at p.
template <typename T>
void StoreValue(void* p, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(p, &value, sizeof value);
}

}  // namespace orv
