#include "engine/foundations/OrvMemory.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/Exception.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace orv {

namespace {

constexpr uint32_t kHeadMark = 0xACCACCACu;
constexpr uint32_t kTailMark = 0xACCEACCEu;
constexpr int64_t kOverhead = 13;  // size, method, head mark, tail mark
// The header starts 7 bytes into the allocation so that the user bytes are 16-byte aligned.
constexpr size_t kLeadPad = 7;
constexpr size_t kHeaderSize = 9;
// How a block was obtained: every block comes from the process heap. A block marked otherwise is
// not released by this manager.
constexpr uint8_t kMethodHeap = 0;

bool HasHeadMark(const void* buffer) {
  return LoadValue<uint32_t>(static_cast<const uint8_t*>(buffer) - 4) == kHeadMark;
}
int32_t StoredSize(const void* buffer) {
  return LoadValue<int32_t>(static_cast<const uint8_t*>(buffer) - kHeaderSize);
}
uint8_t StoredMethod(const uint8_t* user) { return *(user - kHeaderSize + 4); }

// A kept block's user bytes and tail mark are out of bounds for the address sanitizer, so that a
// use after the free is reported as it would be for a block given back to the heap.
void MarkKept(uint8_t* user, [[maybe_unused]] int32_t size) {
  StoreValue<uint32_t>(user - 4, 0);
#ifdef ORV_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(user, static_cast<size_t>(size) + 4);
#endif
}

void MarkLive(uint8_t* user, [[maybe_unused]] int32_t size) {
#ifdef ORV_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(user, static_cast<size_t>(size) + 4);
#endif
  StoreValue<uint32_t>(user - 4, kHeadMark);
}

void FreeHeapBlock(uint8_t* user) { std::free(user - kHeaderSize - kLeadPad); }

}  // namespace

TOrvMemoryManager::~TOrvMemoryManager() {
  for (uint8_t* user : FPooledBlocks) {
    MarkLive(user, StoredSize(user));
    FreeHeapBlock(user);
  }
}

uint8_t* TOrvMemoryManager::TakePooledBlock(int64_t bufferSize) {
  if (bufferSize != PooledBlockSize || FPooledBlocks.empty()) return nullptr;
  uint8_t* user = FPooledBlocks.back();
  FPooledBlocks.pop_back();
  MarkLive(user, static_cast<int32_t>(bufferSize));
  return user;
}

bool TOrvMemoryManager::KeepPooledBlock(uint8_t* user, int32_t size) {
  if (size != PooledBlockSize || StoredMethod(user) != kMethodHeap ||
      FPooledBlocks.size() >= PooledBlockLimit)
    return false;
  try {
    FPooledBlocks.push_back(user);
  } catch (...) {
    return false;  // no room for the entry: the block goes back to the heap
  }
  MarkKept(user, size);
  return true;
}

size_t TOrvMemoryManager::GetPooledBlockCount() const {
  std::lock_guard<std::recursive_mutex> guard(MMLock);
  return FPooledBlocks.size();
}

void* TOrvMemoryManager::GetMem(int64_t bufferSize) {
  if (bufferSize == 0) throw EOrvException(30286, "Cannot allocate 0 bytes");
  const bool validSize = bufferSize > 0 && bufferSize <= MaxMemoryBlockSize;
  {
    // The limit test and the reservation are one step, so two threads cannot both pass the limit.
    std::lock_guard<std::recursive_mutex> guard(MMLock);
    if (FMaxMemorySize != 0 && bufferSize > FMaxMemorySize - FTotalMemAllocated)
      throw EOrvException(30004, "Memory limit exceeded (Limit = %d bytes)", {FMaxMemorySize});
    if (validSize) FTotalMemAllocated += bufferSize;
    if (uint8_t* kept = TakePooledBlock(bufferSize)) return kept;
  }
  try {
    if (!validSize) throw Exception(Format("Invalid block size %d", {bufferSize}));
    const int64_t total = bufferSize + kOverhead;
    auto* raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total) + kLeadPad));
    if (raw == nullptr) throw EOutOfMemory();
    uint8_t* block = raw + kLeadPad;
    StoreValue<int32_t>(block, static_cast<int32_t>(bufferSize));
    block[4] = kMethodHeap;
    StoreValue<uint32_t>(block + 5, kHeadMark);
    StoreValue<uint32_t>(block + kHeaderSize + bufferSize, kTailMark);
    return block + kHeaderSize;
  } catch (const Exception& e) {
    if (validSize) {
      std::lock_guard<std::recursive_mutex> guard(MMLock);
      FTotalMemAllocated -= bufferSize;
    }
    throw EOrvException(30015, "GetMem error: %s", {e.Message});
  }
}

void* TOrvMemoryManager::AllocMem(int64_t bufferSize) {
  void* buffer = GetMem(bufferSize);
  std::memset(buffer, 0, static_cast<size_t>(bufferSize));
  return buffer;
}

void TOrvMemoryManager::FreeAndNillMem(void*& buffer) {
  if (buffer == nullptr) return;
  if (!HasHeadMark(buffer)) throw EOrvException(30001, "Invalid pointer");
  auto* user = static_cast<uint8_t*>(buffer);
  const int32_t size = StoredSize(buffer);
  const bool tailIntact = LoadValue<uint32_t>(user + size) == kTailMark;
  bool kept = false;
  {
    std::lock_guard<std::recursive_mutex> guard(MMLock);
    FTotalMemAllocated -= size;
    kept = tailIntact && KeepPooledBlock(user, size);
  }
  if (!kept && StoredMethod(user) == kMethodHeap) FreeHeapBlock(user);
  buffer = nullptr;
  if (!tailIntact) throw EOrvException(30137, "Memory overrun detected");
}

void TOrvMemoryManager::FreeMem(void* buffer) { FreeAndNillMem(buffer); }

void TOrvMemoryManager::ReallocMem(void*& buffer, int64_t bufferSize, bool clearTail) {
  try {
    if (buffer == nullptr || !HasHeadMark(buffer)) throw EOrvException(30002, "Invalid pointer");
    void* newBuffer = GetMem(bufferSize);
    const int64_t oldSize = StoredSize(buffer);
    std::memcpy(newBuffer, buffer, static_cast<size_t>(std::min(oldSize, bufferSize)));
    if (clearTail && oldSize < bufferSize)
      std::memset(static_cast<uint8_t*>(newBuffer) + oldSize, 0,
                  static_cast<size_t>(bufferSize - oldSize));
    TScopeGuard freeNewBuffer([&] { FreeMem(newBuffer); });
    FreeAndNillMem(buffer);
    freeNewBuffer.Dismiss();
    buffer = newBuffer;
  } catch (const Exception& e) {
    throw EOrvException(30014, "ReallocMem error: %s", {e.Message});
  }
}

int64_t TOrvMemoryManager::GetMemoryBufferSize(const void* buffer) const {
  if (buffer == nullptr) return 0;
  if (!HasHeadMark(buffer)) throw EOrvException(30005, "Invalid pointer");
  return StoredSize(buffer);
}

int64_t TOrvMemoryManager::GetFreeMemorySize() {
  const int64_t available = GetFreePhysicalMemory();
  std::lock_guard<std::recursive_mutex> guard(MMLock);
  FFreeSystemMemorySize = available;
  if (FMaxMemorySize != 0 && FMaxMemorySize < FFreeSystemMemorySize) return FMaxMemorySize;
  return FFreeSystemMemorySize;
}

int64_t TOrvMemoryManager::GetMaxMemorySize() const {
  std::lock_guard<std::recursive_mutex> guard(MMLock);
  return FMaxMemorySize;
}

void TOrvMemoryManager::SetMaxMemorySize(int64_t value) {
  std::lock_guard<std::recursive_mutex> guard(MMLock);
  FMaxMemorySize = value;
}

int64_t TOrvMemoryManager::GetTotalMemAllocated() const {
  std::lock_guard<std::recursive_mutex> guard(MMLock);
  return FTotalMemAllocated;
}

TOrvMemoryManager& MemoryManager() {
  // Never destroyed: blocks freed by objects that outlive every other static still find it.
  static TOrvMemoryManager* const manager = new TOrvMemoryManager;
  return *manager;
}

TOrvMemoryBlock::TOrvMemoryBlock(int64_t size, bool zeroed)
    : FData(static_cast<uint8_t*>(zeroed ? MemoryManager().AllocMem(size)
                                         : MemoryManager().GetMem(size))) {}

TOrvMemoryBlock TOrvMemoryBlock::Adopt(void* block) noexcept {
  TOrvMemoryBlock owner;
  owner.FData = static_cast<uint8_t*>(block);
  return owner;
}

TOrvMemoryBlock::TOrvMemoryBlock(TOrvMemoryBlock&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)) {}

TOrvMemoryBlock& TOrvMemoryBlock::operator=(TOrvMemoryBlock&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

TOrvMemoryBlock::~TOrvMemoryBlock() { Reset(); }

void* TOrvMemoryBlock::Release() noexcept { return std::exchange(FData, nullptr); }

void TOrvMemoryBlock::Reset(void* block) noexcept {
  void* old = std::exchange(FData, static_cast<uint8_t*>(block));
  if (old == nullptr || old == block) return;
  try {
    MemoryManager().FreeMem(old);
  } catch (...) {
    // The manager has released a block with a damaged tail mark already; one it refuses as
    // foreign is not ours to release. Neither can be reported from a release.
  }
}

void MoveOverlapped(const void* source, void* dest, int32_t count) {
  if (count > 0) std::memmove(dest, source, static_cast<size_t>(count));
}

}  // namespace orv
