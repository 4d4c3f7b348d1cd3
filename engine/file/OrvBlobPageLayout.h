// The stored records of BLOB pages (page type 11) and the cached value of one BLOB field.
//
// BLOB header, 22 bytes, little-endian, no gaps: ItemID (Word; a small BLOB's item id), NumBlocks
// (Int32: blocks of the compressed value), DataSize (Int64: bytes of stored data), UncompressedSize
// (Int64).
// Page-list descriptor of a large BLOB, 10 bytes: ListPageNo (Int32: the page holding the start of
// the list), ListOffset (Word: where the list starts in that page's data), ListCount (Int32: data
// pages, the first included).
#pragma once

#include <cstdint>

#include "engine/foundations/OrvMemory.h"

namespace orv {

struct TOrvBlobHeader {
  static constexpr int32_t StoredSize = 22;

  uint16_t ItemID = 0;
  int32_t NumBlocks = 0;
  int64_t DataSize = 0;
  int64_t UncompressedSize = 0;

  void Store(void* dest) const;
  static TOrvBlobHeader Load(const void* source);
};

struct TOrvBlobPageListDescriptor {
  static constexpr int32_t StoredSize = 10;

  int32_t ListPageNo = 0;
  uint16_t ListOffset = 0;
  int32_t ListCount = 0;

  void Store(void* dest) const;
  static TOrvBlobPageListDescriptor Load(const void* source);
};

// The value of one BLOB field while a cursor works with it: the stored compressed form (the block
// headers and compressed blocks of a compressed BLOB stream) with its block count and size.
struct TOrvDiskBLOBCache {
  int32_t NumBlocks = 0;
  int64_t UncompressedSize = 0;
  bool Modified = false;
  TOrvMemoryBlock BlobData;  // DataSize bytes; nothing when DataSize is 0
  int32_t DataSize = 0;
};

}  // namespace orv
