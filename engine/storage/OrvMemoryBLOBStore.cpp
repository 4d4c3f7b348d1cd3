/*
 * Keeps BLOB values as memory blocks in a map from handle to block and stored flag. A value enters
 * through Add as pending, and MarkStored turns it into a stored one. That flag decides what
 * FreeStored removes, while Free takes out a value of either kind.
 */
#include "engine/storage/OrvMemoryBLOBStore.h"

#include <cstring>

#include "engine/foundations/OrvBytes.h"

namespace orv {

TOrvMemoryBlock TOrvMemoryBLOBStore::NewBlock(int32_t numBlocks, int64_t uncompressedSize,
                                              int64_t compressedSize) {
  TOrvMemoryBlock block(BlockHeaderSize + compressedSize);
  StoreValue(block.Get(), numBlocks);
  StoreValue(block.Get() + 4, uncompressedSize);
  return block;
}

uint32_t TOrvMemoryBLOBStore::Add(TOrvMemoryBlock block) {
  // Handles run 1 .. 2^31 - 1 (a record keeps one as a positive Integer) and skip those in use
  // once the numbers wrap.
  do {
    FLastHandle = FLastHandle >= 0x7FFFFFFFu ? 1 : FLastHandle + 1;
  } while (Contains(FLastHandle));
  FValues.emplace(FLastHandle, TEntry{std::move(block), false});
  return FLastHandle;
}

uint32_t TOrvMemoryBLOBStore::Copy(uint32_t handle) {
  // at() throws when the handle names no value. The block is copied whole, header included, and
  // the copy is pending even when the source is stored.
  const TOrvMemoryBlock& source = FValues.at(handle).Block;
  const int64_t size = MemoryManager().GetMemoryBufferSize(source.Get());
  TOrvMemoryBlock copy(size);
  std::memcpy(copy.Get(), source.Get(), static_cast<size_t>(size));
  return Add(std::move(copy));
}

// An unknown handle is neither pending nor stored, so false here does not mean that the value is
// stored.
bool TOrvMemoryBLOBStore::IsPending(uint32_t handle) const {
  auto it = FValues.find(handle);
  return it != FValues.end() && !it->second.Stored;
}

bool TOrvMemoryBLOBStore::IsStored(uint32_t handle) const {
  auto it = FValues.find(handle);
  return it != FValues.end() && it->second.Stored;
}

bool TOrvMemoryBLOBStore::Find(uint32_t handle, TValue& value) const {
  auto it = FValues.find(handle);
  if (it == FValues.end()) return false;
  const uint8_t* block = it->second.Block.Get();
  value.NumBlocks = LoadValue<int32_t>(block);
  value.UncompressedSize = LoadValue<int64_t>(block + 4);
  value.CompressedSize = MemoryManager().GetMemoryBufferSize(block) - BlockHeaderSize;
  // Points into the store's own block, so it is good only until the value is freed.
  value.CompressedData = block + BlockHeaderSize;
  return true;
}

void TOrvMemoryBLOBStore::MarkStored(uint32_t handle) {
  auto it = FValues.find(handle);
  if (it != FValues.end()) it->second.Stored = true;
}

void TOrvMemoryBLOBStore::Free(uint32_t handle) { FValues.erase(handle); }

void TOrvMemoryBLOBStore::FreeStored() {
  std::erase_if(FValues, [](const auto& item) { return item.second.Stored; });
}

}  // namespace orv
