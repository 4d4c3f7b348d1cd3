/*
 * Converts the two BLOB records to and from packed bytes at fixed offsets. Store and Load repeat
 * the same offsets, so both must change together, and the caller's buffer must hold StoredSize
 * bytes.
 */
#include "engine/file/OrvBlobPageLayout.h"

#include "engine/foundations/OrvBytes.h"

namespace orv {

void TOrvBlobHeader::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, ItemID);
  StoreValue(d + 2, NumBlocks);
  // Padding would put this field at offset 4 in memory; the stored form ends at 14 + 8 = 22.
  StoreValue(d + 6, DataSize);
  StoreValue(d + 14, UncompressedSize);
}

TOrvBlobHeader TOrvBlobHeader::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  return {LoadValue<uint16_t>(s), LoadValue<int32_t>(s + 2), LoadValue<int64_t>(s + 6),
          LoadValue<int64_t>(s + 14)};
}

void TOrvBlobPageListDescriptor::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, ListPageNo);
  StoreValue(d + 4, ListOffset);
  StoreValue(d + 6, ListCount);
}

TOrvBlobPageListDescriptor TOrvBlobPageListDescriptor::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  return {LoadValue<int32_t>(s), LoadValue<uint16_t>(s + 4), LoadValue<int32_t>(s + 6)};
}

}  // namespace orv
