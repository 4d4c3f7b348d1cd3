/*
 * Converts the internal file header to and from its stored bytes, computes how many pages a chain
 * needs and raises the common error for a broken chain.
 */
#include "engine/file/OrvInternalFileHeader.h"

#include <algorithm>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

// Fields are written one by one at fixed offsets, so padding in the struct never reaches the file.
void TOrvInternalFileHeader::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  d[0] = HeaderSize;
  StoreValue(d + 1, Size);
  StoreValue(d + 5, DecompressedSize);
  d[9] = CompressionAlgorithm;
}

TOrvInternalFileHeader TOrvInternalFileHeader::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvInternalFileHeader header;
  header.HeaderSize = s[0];
  header.Size = LoadValue<int32_t>(s + 1);
  header.DecompressedSize = LoadValue<int32_t>(s + 5);
  header.CompressionAlgorithm = static_cast<TOrvCompressionAlgorithm>(s[9]);
  return header;
}

int32_t InternalFilePageCount(int64_t size, int32_t pageDataSize) {
  const int64_t bytes = std::max<int64_t>(size, 0) + TOrvInternalFileHeader::StoredSize;
  // Rounds up: with 4056 data bytes a page, 4046 content bytes fit one page and 4047 need two.
  return static_cast<int32_t>((bytes + pageDataSize - 1) / pageDataSize);
}

void RaiseBrokenInternalFileChain(int32_t links) {
  throw EOrvException(
      20300,
      "Error getting %d-th table file page. Probably database is corrupted and needs repair.",
      {links});
}

}  // namespace orv
