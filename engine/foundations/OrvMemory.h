// TOrvMemoryManager: the allocator of every variable-size engine buffer (values, records, pages,
// keys, compression buffers), reached through its one instance MemoryManager().
//
// Each block carries a header and a tail guard around the user bytes:
//   user - 9: Size (int32, the requested byte count)   user - 5: Method (byte)
//   user - 4: head mark AC CC CA AC                     user + Size: tail mark CE AC CE AC
// so a foreign pointer is refused and a write past the end is detected when the block is freed or
// resized. The manager keeps the total of the requested sizes of all live blocks and can enforce a
// limit on it. Every block handed to FreeMem, FreeAndNillMem, ReallocMem and GetMemoryBufferSize
// must be a live block of this manager (nil is accepted where said).
//
// Blocks of PooledBlockSize bytes (a page of every page manager of the engine) that are freed
// intact are kept in a free list of at most PooledBlockLimit blocks and handed out again by the
// next GetMem or AllocMem of that size, so that a page cache filling up, or a page manager made
// for a table open, takes the buffers that caches and managers gone before gave back instead of
// the heap's. A kept block is free memory of the manager: the total and the limit do not count
// it, its head mark is cleared (freeing it again raises 30001), and it goes back to the heap when
// the manager goes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace orv {

// The largest block the manager hands out: sizes are 32-bit and the block carries 13 bytes more.
constexpr int64_t MaxMemoryBlockSize = 0x7FFFFFFF - 13;
// The size of the blocks kept for reuse, and how many are kept at most (16 MiB, a quarter of the
// page cache's least ceiling).
constexpr int64_t PooledBlockSize = 4096;
constexpr size_t PooledBlockLimit = 4096;

class TOrvMemoryManager {
public:
  // maxMemorySize 0 means no limit.
  explicit TOrvMemoryManager(int64_t maxMemorySize = 0) : FMaxMemorySize(maxMemorySize) {}
  // Gives the kept blocks back to the heap.
  ~TOrvMemoryManager();
  TOrvMemoryManager(const TOrvMemoryManager&) = delete;
  TOrvMemoryManager& operator=(const TOrvMemoryManager&) = delete;

  // A new block of bufferSize user bytes, not initialised. Raises 30286 for 0 bytes, 30004 when the
  // limit would be passed, 30015 for a negative size, one above 0x7FFFFFFF - 13, or any failure to
  // obtain memory.
  void* GetMem(int64_t bufferSize);
  // GetMem with the user bytes set to zero.
  void* AllocMem(int64_t bufferSize);
  // Releases the block (nil does nothing) and sets the variable to nil. A wrong head mark raises
  // 30001 and leaves both alone; a damaged tail mark raises 30137 after the block was released.
  void FreeAndNillMem(void*& buffer);
  void FreeMem(void* buffer);
  // Moves the contents into a new block of the new size and releases the old one; with clearTail
  // the bytes past the old size are zero. Every failure (including nil or a wrong head mark,
  // 30002) is raised as 30014 carrying the inner message. The variable keeps the old block on
  // every failure but one: when the old block's tail mark is found damaged (30137 inside), the old
  // block is already released and the variable is nil.
  void ReallocMem(void*& buffer, int64_t bufferSize, bool clearTail = false);
  void ReallocMemAndClearTail(void*& buffer, int64_t bufferSize) {
    ReallocMem(buffer, bufferSize, true);
  }
  // The user size of a block; 0 for nil; 30005 for a wrong head mark.
  int64_t GetMemoryBufferSize(const void* buffer) const;
  // Physical memory still obtainable: the system's free memory (at most 0x7FFFFFFF bytes), or the
  // limit when one is set and it is smaller.
  int64_t GetFreeMemorySize();

  int64_t GetTotalMemAllocated() const;
  int64_t GetMaxMemorySize() const;
  void SetMaxMemorySize(int64_t value);
  // Freed blocks kept for reuse (at most PooledBlockLimit).
  size_t GetPooledBlockCount() const;

private:
  // A kept block for bufferSize bytes, marked live again; nil when none is kept for that size.
  // Under MMLock.
  uint8_t* TakePooledBlock(int64_t bufferSize);
  // Keeps an intact freed block of the pooled size while there is room; false when it is to go
  // back to the heap. Under MMLock.
  bool KeepPooledBlock(uint8_t* user, int32_t size);

  int64_t FMaxMemorySize;
  int64_t FTotalMemAllocated = 0;
  int64_t FFreeSystemMemorySize = 0;
  std::vector<uint8_t*> FPooledBlocks;  // user pointers of kept blocks, the last kept last
  mutable std::recursive_mutex MMLock;  // guards the four fields above
};

// The engine's one memory manager, created on first use with no limit.
TOrvMemoryManager& MemoryManager();

// The one owner of a block of the memory manager: a work buffer, a converted value, a coder's model
// memory, a page buffer. It gives the block back however its owner's scope ends, and moves with
// its owner; a moved-from owner holds nothing. Freeing never raises: a fault found then (a damaged
// tail mark, a pointer the manager refuses) is not reported from here.
class TOrvMemoryBlock {
public:
  TOrvMemoryBlock() noexcept = default;
  // A new block: GetMem(size), or AllocMem(size) when zeroed; raises as they do.
  explicit TOrvMemoryBlock(int64_t size, bool zeroed = false);
  // Takes over a block already obtained from the memory manager (nil: holds nothing).
  static TOrvMemoryBlock Adopt(void* block) noexcept;
  TOrvMemoryBlock(TOrvMemoryBlock&& other) noexcept;
  TOrvMemoryBlock& operator=(TOrvMemoryBlock&& other) noexcept;
  TOrvMemoryBlock(const TOrvMemoryBlock&) = delete;
  TOrvMemoryBlock& operator=(const TOrvMemoryBlock&) = delete;
  ~TOrvMemoryBlock();

  uint8_t* Get() const noexcept { return FData; }
  explicit operator bool() const noexcept { return FData != nullptr; }
  // Gives up the block to the caller, who frees it from now on; the owner holds nothing.
  void* Release() noexcept;
  // Frees the block held (quietly) and takes block in its place (nil: holds nothing); given the
  // block it holds, it keeps it.
  void Reset(void* block = nullptr) noexcept;

private:
  uint8_t* FData = nullptr;
};

// Copies count bytes between areas that may overlap; the result equals memmove.
void MoveOverlapped(const void* source, void* dest, int32_t count);

}  // namespace orv
