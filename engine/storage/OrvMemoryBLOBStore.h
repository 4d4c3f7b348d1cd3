// TOrvMemoryBLOBStore: the BLOB values of one MEMORY table, each a block of the engine memory
// manager found by a 32-bit handle. A record buffer names a value by its handle (stored where a
// BLOB field keeps the stored value's id); 0 names none.
//
// A block is a 12-byte header, the value's block count (Integer) and uncompressed size (Int64),
// little-endian, followed by the value's compressed form (its block headers and compressed
// blocks); the compressed size is the block's size minus 12.
//
// Ownership: a value is either stored (a stored record of the table owns it) or pending (written
// into a record buffer and not yet stored with a record; that buffer's writer owns it). A handle
// is never given out again while the store lives, unless the 32-bit numbers have all been used,
// so a handle left in a buffer after its value went finds nothing rather than another value.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/foundations/OrvMemory.h"

namespace orv {

class TOrvMemoryBLOBStore {
public:
  static constexpr int32_t BlockHeaderSize = 12;

  // What the header of a value's block says, and where its compressed form lies.
  struct TValue {
    int32_t NumBlocks = 0;
    int64_t UncompressedSize = 0;
    int64_t CompressedSize = 0;
    const uint8_t* CompressedData = nullptr;
  };

  // A block for a value of compressedSize bytes with its header filled; the caller writes the
  // compressed form at Get() + BlockHeaderSize and then adds it.
  static TOrvMemoryBlock NewBlock(int32_t numBlocks, int64_t uncompressedSize,
                                  int64_t compressedSize);
  // Takes the block over as a pending value; answers its handle.
  uint32_t Add(TOrvMemoryBlock block);
  // A pending copy of a value (which must exist).
  uint32_t Copy(uint32_t handle);

  bool Contains(uint32_t handle) const { return FValues.count(handle) != 0; }
  bool IsPending(uint32_t handle) const;
  bool IsStored(uint32_t handle) const;
  // The value of a handle; false when the handle names none.
  bool Find(uint32_t handle, TValue& value) const;

  // A pending value becomes stored.
  void MarkStored(uint32_t handle);
  // Frees one value (nothing for a handle that names none).
  void Free(uint32_t handle);
  // Frees every stored value; pending ones stay with their writers.
  void FreeStored();

  int32_t GetCount() const { return static_cast<int32_t>(FValues.size()); }

private:
  struct TEntry {
    TOrvMemoryBlock Block;
    bool Stored = false;
  };

  std::unordered_map<uint32_t, TEntry> FValues;
  uint32_t FLastHandle = 0;
};

}  // namespace orv
