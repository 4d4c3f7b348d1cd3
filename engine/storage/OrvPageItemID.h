// TOrvPageItemID: the 6-byte id of a record, PageNo then PageItemNo. It names a record for
// cursors, indexes and record managers (each engine gives it its own meaning), and a stored BLOB
// inside a disk record. Stored little-endian without padding: PageNo at 0 (4 bytes), PageItemNo
// at 4 (2).
#pragma once

#include <cstdint>

#include "engine/foundations/OrvBytes.h"

namespace orv {

struct TOrvPageItemID {
  static constexpr int32_t StoredSize = 6;

  int32_t PageNo = 0;
  uint16_t PageItemNo = 0;

  void Store(void* dest) const {
    auto* d = static_cast<uint8_t*>(dest);
    StoreValue(d, PageNo);
    StoreValue(d + 4, PageItemNo);
  }
  static TOrvPageItemID Load(const void* source) {
    const auto* s = static_cast<const uint8_t*>(source);
    return {LoadValue<int32_t>(s), LoadValue<uint16_t>(s + 4)};
  }

  friend bool operator==(const TOrvPageItemID&, const TOrvPageItemID&) = default;
};

}  // namespace orv
