// The 10 bytes at the start of the first page's data of every internal file (a chain of pages of
// one page type inside the database file), little-endian, no gaps:
//
//   0 HeaderSize (1: 10)   1 Size (int32: bytes stored in the chain, after compression)
//   5 DecompressedSize (int32: bytes of content; 0 in direct files)
//   9 CompressionAlgorithm (1: TOrvCompressionAlgorithm; 0 in direct files)
//
// Content byte p lies in chain page (p + 10) div PageDataSize at data offset (p + 10) mod
// PageDataSize; a file of n content bytes needs ceil((n + 10) / PageDataSize) pages, at least one.
#pragma once

#include <cstdint>

#include "engine/foundations/OrvCompression.h"

namespace orv {

struct TOrvInternalFileHeader {
  static constexpr int32_t StoredSize = 10;

  uint8_t HeaderSize = StoredSize;
  int32_t Size = 0;
  int32_t DecompressedSize = 0;
  TOrvCompressionAlgorithm CompressionAlgorithm = acaNone;

  void Store(void* dest) const;
  // The algorithm byte is kept as stored; readers check it.
  static TOrvInternalFileHeader Load(const void* source);
};

// Pages a chain needs for size stored bytes (at least one); sizes below 0 count as 0.
int32_t InternalFilePageCount(int64_t size, int32_t pageDataSize);

// Raises 20300 for a chain that comes round again or is shorter than it must be, naming the links
// followed.
[[noreturn]] void RaiseBrokenInternalFileChain(int32_t links);

}  // namespace orv
