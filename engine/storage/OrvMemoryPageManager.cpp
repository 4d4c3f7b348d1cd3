/*
 * Hands out page buffers from a vector of blocks, with a bit map telling which numbers are in use.
 * Adding picks a number, makes the map and the vector reach it and lends the block to the page;
 * reading lends the same block again, so writing has work only for a page with a buffer of its
 * own. Removing touches just the bit and the page count. Loading builds the new map and blocks in
 * locals before it replaces the members.
 */
#include "engine/storage/OrvMemoryPageManager.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvStoredForm.h"

namespace orv {

TOrvMemoryPageManager::TOrvMemoryPageManager() {
  SetPageSizes(MemoryPageSize, 0);
  SetPageCount(0);
}

bool TOrvMemoryPageManager::IsPageAllocated(int32_t pageNo) const {
  return pageNo >= 0 && pageNo < FAllocatedPageMap.GetSize() && FAllocatedPageMap.GetBit(pageNo);
}

void TOrvMemoryPageManager::CheckAllocated(int32_t pageNo, int32_t errorCode) const {
  if (!IsPageAllocated(pageNo)) throw EOrvException(errorCode, "Page allocation not released");
}

void TOrvMemoryPageManager::InternalAddPage(TOrvPage& page) {
  int32_t pageNo;
  // On the first add the map is empty, so the number is -1 + 1 = 0, and 0 >= 0 grows the map to 50
  // slots. With slots 0 to 49 all in use the number is 50 and the map grows to 100.
  if (!FAllocatedPageMap.FindBit(false, pageNo)) {
    pageNo = LastAllocatedPageNo + 1;
    if (pageNo >= FAllocatedPageCount) {
      FAllocatedPageMap.SetSize(FAllocatedPageCount + FAllocateBy);
      FAllocatedPageCount += FAllocateBy;
    }
  }
  if (pageNo >= static_cast<int32_t>(FDataPtrs.size())) {
    const size_t length = std::max<size_t>(pageNo + 1, FDataPtrs.size() + FAllocateBy);
    std::vector<TOrvMemoryBlock> grown;
    grown.reserve(length);
    for (TOrvMemoryBlock& block : FDataPtrs) grown.push_back(std::move(block));
    while (grown.size() < length) grown.emplace_back(GetPageSize(), true);
    FDataPtrs = std::move(grown);
  }
  FAllocatedPageMap.SetBit(pageNo, true);
  SetPageCount(GetPageCount() + 1);
  // A reused slot lies below the highest number handed out, so the maximum is kept: with 5 as the
  // highest, taking slot 1 again leaves 5.
  LastAllocatedPageNo = std::max(LastAllocatedPageNo, pageNo);
  page.SetPageNo(pageNo);
  page.BorrowPageBuffer(FDataPtrs[pageNo].Get());
}

void TOrvMemoryPageManager::InternalRemovePage(int32_t pageNo) {
  if (!IsPageAllocated(pageNo)) {
    throw EOrvException(20334, "Page %d is not allocated", {pageNo});
  }
  // The slot's bytes and LastAllocatedPageNo stay as they are: after adding pages 0 to 59 and
  // removing 59, the last number is still 59.
  FAllocatedPageMap.SetBit(pageNo, false);
  SetPageCount(GetPageCount() - 1);
}

bool TOrvMemoryPageManager::InternalReadPage(TOrvPage& page) {
  CheckAllocated(page.GetPageNo(), 10392);
  page.BorrowPageBuffer(FDataPtrs[page.GetPageNo()].Get());
  return true;
}

void TOrvMemoryPageManager::InternalWritePage(TOrvPage& page) {
  CheckAllocated(page.GetPageNo(), 10393);
  uint8_t* slot = FDataPtrs[page.GetPageNo()].Get();
  // A borrowed buffer is the slot itself and already holds the changes. Only GetPageSize() bytes
  // are copied, so the part of an enlarged buffer beyond 4096 bytes does not reach the slot.
  if (page.GetOwnBuffer() && page.GetPageBuffer() != slot) {
    std::memcpy(slot, page.GetPageBuffer(), GetPageSize());
  }
}

void TOrvMemoryPageManager::SaveToStream(TStream& stream) {
  WriteStored<int32_t>(stream, FAllocatedPageCount, 10362);
  WriteStored<int32_t>(stream, LastAllocatedPageNo, 10363);
  WriteStored<int32_t>(stream, FAllocateBy, 10364);
  WriteStored<uint16_t>(stream, static_cast<uint16_t>(GetPageSize()), 10365);
  WriteStored<uint16_t>(stream, static_cast<uint16_t>(GetPageHeaderSize()), 10366);
  WriteStored<int32_t>(stream, GetPageCount(), 10367);
  FAllocatedPageMap.SaveToStream(stream);
  for (int32_t slot = 0; slot < FAllocatedPageCount; ++slot) {
    WriteStreamExact(FDataPtrs[slot].Get(), GetPageSize(), stream, 10368);
  }
}

void TOrvMemoryPageManager::LoadFromStream(TStream& stream) {
  // Cached pages may point into the present slot buffers, which the last step of a load replaces.
  if (HasCachedPages()) {
    throw EOrvException(20335, "Cannot load pages while pages are cached");
  }
  // Each value is checked as it is read; the manager changes only when everything was read.
  auto read = [&stream](int32_t code, auto valid) {
    const int64_t position = stream.GetPosition();
    const int32_t value = ReadStored<int32_t>(stream, code);
    if (!valid(value)) RaiseInvalidStoredValue(code, position, value);
    return value;
  };
  auto readWord = [&stream](int32_t code, int32_t expected) {
    const int64_t position = stream.GetPosition();
    const uint16_t value = ReadStored<uint16_t>(stream, code);
    if (value != expected) RaiseInvalidStoredValue(code, position, value);
  };
  const int32_t allocated = read(10369, [](int32_t v) { return v >= 0; });
  const int32_t last = read(10370, [&](int32_t v) { return v >= -1 && v < allocated; });
  const int32_t allocateBy = read(10371, [](int32_t v) { return v > 0; });
  readWord(10372, GetPageSize());
  readWord(10373, GetPageHeaderSize());
  const int32_t pageCount = read(10374, [&](int32_t v) { return v >= 0 && v <= allocated; });
  const int64_t mapPosition = stream.GetPosition();
  TOrvBitsArray map;
  map.LoadFromStream(stream);
  // The map must cover the slots, hold the page count and no page above the last one handed out.
  if (map.GetSize() != allocated) RaiseInvalidStoredValue(10369, mapPosition, map.GetSize());
  if (map.GetNonZeroBitCount() != pageCount) {
    RaiseInvalidStoredValue(10374, mapPosition, map.GetNonZeroBitCount());
  }
  // The bit position counts set bits from 0, so pageCount - 1 names the highest page in use. With
  // pages 0 to 2 in use and a stored last number of 1, bit 2 is above 1 and the load is refused.
  if (pageCount > 0 && map.GetBitNoByBitPosition(pageCount - 1) > last) {
    RaiseInvalidStoredValue(10370, mapPosition, map.GetBitNoByBitPosition(pageCount - 1));
  }
  std::vector<TOrvMemoryBlock> buffers;
  // Buffers are added one at a time as their bytes arrive, so a count larger than the stream can
  // fill stops at the first short slot instead of reserving everything up front.
  for (int32_t slot = 0; slot < allocated; ++slot) {
    TOrvMemoryBlock& buffer = buffers.emplace_back(GetPageSize(), true);
    ReadStreamExact(buffer.Get(), GetPageSize(), stream, 10375);
  }

  FAllocatedPageCount = allocated;
  LastAllocatedPageNo = last;
  FAllocateBy = allocateBy;
  SetPageCount(pageCount);
  // The loop below only sets bits, so the map is first shrunk to nothing to drop the old ones.
  FAllocatedPageMap.SetSize(0);
  FAllocatedPageMap.SetSize(allocated);
  for (int32_t bit = 0; bit < allocated; ++bit) {
    if (map.GetBit(bit)) FAllocatedPageMap.SetBit(bit, true);
  }
  FDataPtrs = std::move(buffers);
}

}  // namespace orv
