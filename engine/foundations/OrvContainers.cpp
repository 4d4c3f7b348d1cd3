/*
 * Holds per-record null flags, a growable integer array, a table of block headers with their
 * stream positions, and a bit array that tracks how many bits are set. The integer and header
 * arrays share one growth rule and keep an allocated count apart from the item count, so methods
 * work up to the item count and not to the end of the vector. The bit array owns a raw block from
 * the memory manager. Its cached count of set bits must match the bits below its size, because the
 * searches by position take shortcuts from it.
 */
#include "engine/foundations/OrvContainers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "platform/os/Exception.h"
#include "platform/os/SystemServices.h"

namespace orv {

// Flags are packed lowest bit first: field 10 is bit 2 of byte 1, mask 0x04. Only a negative
// number is refused, so the caller must pass a buffer long enough for the field.
bool GetNullFlag(int32_t fieldNo, const void* recordBuffer) {
  if (fieldNo < 0) throw ERangeError();
  const auto* bytes = static_cast<const uint8_t*>(recordBuffer);
  return (bytes[fieldNo / 8] & (1u << (fieldNo % 8))) != 0;
}

// Changes one bit and leaves the flags of the neighbouring fields in the same byte alone.
void SetNullFlag(bool isNull, int32_t fieldNo, void* recordBuffer) {
  if (fieldNo < 0) throw ERangeError();
  auto* bytes = static_cast<uint8_t*>(recordBuffer);
  const auto mask = static_cast<uint8_t>(1u << (fieldNo % 8));
  if (isNull) {
    bytes[fieldNo / 8] |= mask;
  } else {
    bytes[fieldNo / 8] &= static_cast<uint8_t>(~mask);
  }
}

std::string AppendNewGUIDString(std::string_view prefix) {
  return std::string(prefix) + NewGUIDString();
}

// ---------------------------------------------------------------------------------------------
// TOrvIntegerArray

TOrvIntegerArray::TOrvIntegerArray(int32_t size, int32_t defaultAllocBy, int32_t maximumAllocBy)
    : AllocBy(defaultAllocBy), deAllocBy(defaultAllocBy), MaxAllocBy(maximumAllocBy) {
  SetSize(size);
}

namespace {

// The growth rule shared by the integer array and the block headers array. Works on 64-bit
// counts; returns the new allocated count and updates the two steps.
int64_t GrownAllocation(int64_t allocItemCount, int64_t itemCount, int64_t newSize,
                        int64_t& allocBy, int64_t& deAllocBy, int64_t maxAllocBy) {
  if (newSize == 0) return 0;
  if (allocItemCount < newSize) {
    allocBy = std::min(allocBy * 2, maxAllocBy);
    return allocItemCount + allocBy > newSize ? allocItemCount + allocBy : newSize;
  }
  if (newSize < itemCount && allocItemCount - newSize > deAllocBy) {
    deAllocBy = std::min(deAllocBy * 2, maxAllocBy);
    return newSize;
  }
  return allocItemCount;
}

}  // namespace

void TOrvIntegerArray::SetSize(int32_t newSize) {
  if (newSize < 0) throw ERangeError();
  // The steps are worked on as 64-bit copies, so doubling them cannot overflow, and are stored
  // only after the resize: if that throws, the old steps and counts still stand.
  int64_t allocBy = AllocBy;
  int64_t deAlloc = deAllocBy;
  const int64_t allocated =
      GrownAllocation(AllocItemCount, ItemCount, newSize, allocBy, deAlloc, MaxAllocBy);
  if (allocated > INT32_MAX) throw EIntOverflow();
  if (allocated != AllocItemCount) {
    Items.resize(static_cast<size_t>(allocated));
    if (allocated < AllocItemCount) Items.shrink_to_fit();
  }
  AllocBy = static_cast<int32_t>(allocBy);
  deAllocBy = static_cast<int32_t>(deAlloc);
  AllocItemCount = static_cast<int32_t>(allocated);
  ItemCount = newSize;
}

void TOrvIntegerArray::CheckItemNo(int32_t itemNo) const {
  if (itemNo < 0 || itemNo >= ItemCount) throw ERangeError();
}

// Copies the values only; this array keeps its own growth steps.
void TOrvIntegerArray::Assign(const TOrvIntegerArray& source) {
  if (&source == this) return;
  SetSize(source.ItemCount);
  std::copy_n(source.Items.begin(), source.ItemCount, Items.begin());
}

void TOrvIntegerArray::Append(int32_t value) {
  // Tested before the addition, since ItemCount + 1 would overflow a signed 32-bit integer.
  if (ItemCount == INT32_MAX) throw EIntOverflow();
  SetSize(ItemCount + 1);
  Items[ItemCount - 1] = value;
}

// A position past the end is not an error: inserting at 9 into three items appends at index 3.
void TOrvIntegerArray::Insert(int32_t itemNo, int32_t value) {
  if (itemNo < 0) throw ERangeError();
  if (itemNo >= ItemCount) {
    Append(value);
    return;
  }
  if (ItemCount == INT32_MAX) throw EIntOverflow();
  SetSize(ItemCount + 1);
  // The array has already grown, so the old last item sits at ItemCount - 2. Copying from the back
  // keeps the overlapping ranges from overwriting items not yet moved.
  std::move_backward(Items.begin() + itemNo, Items.begin() + ItemCount - 1,
                     Items.begin() + ItemCount);
  Items[itemNo] = value;
}

void TOrvIntegerArray::Delete(int32_t itemNo) {
  CheckItemNo(itemNo);
  std::move(Items.begin() + itemNo + 1, Items.begin() + ItemCount, Items.begin() + itemNo);
  // The count drops first, so the resize is never a shrink: only an empty array lets go of its
  // storage.
  --ItemCount;
  SetSize(ItemCount);
}

// Moves to a neighbouring place are swaps, longer ones rotate the items in between. From a b c d,
// MoveTo(3, 1) gives a d b c, while MoveTo(0, 3) gives b c a d, with the item at index 2.
// MoveTo(0, 1) and MoveTo(0, 2) both give b a c d.
void TOrvIntegerArray::MoveTo(int32_t itemNo, int32_t newItemNo) {
  if (itemNo == newItemNo) return;
  CheckItemNo(itemNo);
  // A forward move lands one place before newItemNo, so newItemNo may be the count itself.
  if (newItemNo < 0 || newItemNo > ItemCount || (newItemNo == ItemCount && newItemNo - itemNo < 2)) {
    throw ERangeError();
  }
  const auto first = Items.begin();
  if (newItemNo == itemNo + 1 || newItemNo == itemNo - 1) {
    std::swap(Items[itemNo], Items[newItemNo]);
  } else if (newItemNo < itemNo) {
    std::rotate(first + newItemNo, first + itemNo, first + itemNo + 1);
  } else {
    std::rotate(first + itemNo, first + itemNo + 1, first + newItemNo);
  }
}

void TOrvIntegerArray::CopyTo(int32_t* dest, int32_t itemNo, int32_t count) const {
  // An empty array or a count of zero or less returns before the range check, leaving dest
  // untouched whatever itemNo is.
  if (ItemCount == 0 || count <= 0) return;
  // The sum is taken in 64 bits, so a large itemNo and count cannot wrap round and pass the check.
  if (itemNo < 0 || int64_t{itemNo} + count > ItemCount) throw ERangeError();
  std::copy_n(Items.begin() + itemNo, count, dest);
}

int32_t TOrvIntegerArray::IndexOf(int32_t value) const {
  // The search stops at the item count, because the allocated places behind it may hold leftover
  // values.
  const auto end = Items.begin() + ItemCount;
  const auto found = std::find(Items.begin(), end, value);
  return found == end ? -1 : static_cast<int32_t>(found - Items.begin());
}

// ---------------------------------------------------------------------------------------------
// TOrvCompressedStreamBlockHeadersArray

void TOrvCompressedStreamBlockHeadersArray::SetSize(int64_t newSize) {
  if (newSize < 0) throw ERangeError();
  const int64_t allocated =
      GrownAllocation(AllocItemCount, ItemCount, newSize, AllocBy, DeAllocBy, MaxAllocBy);
  if (allocated != AllocItemCount) {
    Items.resize(static_cast<size_t>(allocated));
    Positions.resize(static_cast<size_t>(allocated));
    if (allocated < AllocItemCount) {
      Items.shrink_to_fit();
      Positions.shrink_to_fit();
    }
    AllocItemCount = allocated;
  }
  ItemCount = newSize;
}

void TOrvCompressedStreamBlockHeadersArray::AppendItem(const TOrvCompressedStreamBlockHeader& value,
                                                       int64_t pos) {
  SetSize(ItemCount + 1);
  Items[static_cast<size_t>(ItemCount - 1)] = value;
  Positions[static_cast<size_t>(ItemCount - 1)] = pos;
}

// Finds the last block that starts at or before pos, by binary search, so positions must have been
// appended in ascending order. With starts 0, 100 and 250, pos 99 gives 0, pos 100 gives 1 and pos
// 1000 gives 2. An empty array or a pos before the first start also gives 0, so the caller must
// tell those cases apart.
int32_t TOrvCompressedStreamBlockHeadersArray::FindPosition(int64_t pos) const {
  const auto first = Positions.begin();
  const auto last = first + ItemCount;
  const auto above = std::upper_bound(first, last, pos);
  return above == first ? 0 : static_cast<int32_t>(above - first - 1);
}

// ---------------------------------------------------------------------------------------------
// TOrvBitsArray

namespace {

[[noreturn]] void RaiseInvalidBit(int32_t code, int32_t bitNo, int32_t count) {
  throw EOrvException(code, "Invalid bit no = %d, number of bits = %d", {bitNo, count});
}

}  // namespace

TOrvBitsArray::~TOrvBitsArray() {
  try {
    MemoryManager().FreeMem(FBits);
  } catch (...) {
    // A damaged block is released all the same; a destructor reports nothing.
  }
}

// Forgets the block without freeing it, so it is only for a block that is already gone.
void TOrvBitsArray::Clear() {
  FBits = nullptr;
  FBitCount = 0;
  FNonZeroBitCount = 0;
}

void TOrvBitsArray::FreeBits() {
  void* bits = FBits;
  try {
    MemoryManager().FreeAndNillMem(bits);
  } catch (...) {
    // A null pointer means the block was released before the error, so the fields are reset before
    // it is passed on; otherwise FBits would dangle.
    if (bits == nullptr) Clear();
    throw;
  }
  Clear();
}

// Counts whole bytes at once and the rest bit by bit, so stray bits past bitCount are left out:
// for 20 bits, two bytes and then bits 16 to 19.
int32_t TOrvBitsArray::CountBits(int32_t bitCount) const {
  int32_t count = 0;
  const int32_t fullBytes = bitCount / 8;
  for (int32_t i = 0; i < fullBytes; ++i) count += std::popcount(FBits[i]);
  for (int32_t bit = fullBytes * 8; bit < bitCount; ++bit) {
    if (FBits[bit / 8] & (1u << (bit % 8))) ++count;
  }
  return count;
}

void TOrvBitsArray::SetSize(int32_t size) {
  if (size < 0) throw ERangeError();
  if (size == FBitCount) return;
  if (size == 0) {
    FreeBits();
    return;
  }
  const int32_t oldSize = FBitCount;
  const int32_t newBytes = ByteCount(size);
  // Nothing below clears whole new bytes, so both memory calls must deliver them zeroed; the
  // set-bit count is left unchanged on growth for that reason.
  if (FBits == nullptr) {
    FBits = static_cast<uint8_t*>(MemoryManager().AllocMem(newBytes));
  } else if (newBytes != ByteCount(oldSize)) {
    void* bits = FBits;
    try {
      MemoryManager().ReallocMemAndClearTail(bits, newBytes);
    } catch (...) {
      if (bits == nullptr) Clear();
      throw;
    }
    FBits = static_cast<uint8_t*>(bits);
  }
  FBitCount = size;
  if (size > oldSize) {
    // Bits of the old last byte beyond the old size may hold anything (SetAllBits fills whole
    // bytes); the new bits must read as clear.
    if (oldSize % 8 != 0) FBits[oldSize / 8] &= static_cast<uint8_t>((1u << (oldSize % 8)) - 1);
  } else {
    // Set bits may have been cut off, so the count is taken again over what remains.
    FNonZeroBitCount = CountBits(size);
  }
}

bool TOrvBitsArray::GetBit(int32_t bitNo) const {
  if (bitNo < 0 || bitNo >= FBitCount) RaiseInvalidBit(10394, bitNo, FBitCount);
  return (FBits[bitNo / 8] & (1u << (bitNo % 8))) != 0;
}

void TOrvBitsArray::SetBit(int32_t bitNo, bool value) {
  if (bitNo < 0 || bitNo >= FBitCount) RaiseInvalidBit(10395, bitNo, FBitCount);
  uint8_t& byte = FBits[bitNo / 8];
  const auto mask = static_cast<uint8_t>(1u << (bitNo % 8));
  // An unchanged bit must return here, or the set-bit count would drift.
  if (((byte & mask) != 0) == value) return;
  if (value) {
    byte |= mask;
    ++FNonZeroBitCount;
  } else {
    byte &= static_cast<uint8_t>(~mask);
    --FNonZeroBitCount;
  }
}

void TOrvBitsArray::SetAllBits() {
  if (FBitCount == 0) return;
  std::memset(FBits, 0xFF, static_cast<size_t>(ByteCount(FBitCount)));
  FNonZeroBitCount = FBitCount;
}

bool TOrvBitsArray::FindBit(bool value, int32_t& bitNo) const {
  for (int32_t i = 0; i < FBitCount; ++i) {
    // Whole bytes that cannot hold the wanted value are skipped.
    if (i % 8 == 0 && FBits[i / 8] == (value ? 0x00 : 0xFF) && i + 8 <= FBitCount) {
      i += 7;
      continue;
    }
    if (((FBits[i / 8] & (1u << (i % 8))) != 0) == value) {
      bitNo = i;
      return true;
    }
  }
  return false;
}

// Looks for a set bit in either direction. Without restart, the walk begins next to curBitNo, so
// passing the last result back in steps through the set bits.
bool TOrvBitsArray::Find(bool restart, bool goForward, int32_t curBitNo,
                         int32_t& foundBitNo) const {
  int64_t bit;
  if (restart) {
    bit = goForward ? 0 : int64_t{FBitCount} - 1;
  } else {
    bit = goForward ? int64_t{curBitNo} + 1 : int64_t{curBitNo} - 1;
  }
  const int64_t step = goForward ? 1 : -1;
  for (; bit >= 0 && bit < FBitCount; bit += step) {
    const uint8_t byte = FBits[bit / 8];
    if (byte == 0) {
      // No bit of this byte is set: the walk goes on at the next byte in its direction.
      bit = goForward ? bit | 7 : bit & ~int64_t{7};
      continue;
    }
    if (byte & (1u << (bit % 8))) {
      foundBitNo = static_cast<int32_t>(bit);
      return true;
    }
  }
  return false;
}

// Gives the number of the set bit that has bitPosition set bits before it. With bits 1, 4 and 9
// set out of 12, position 2 skips byte 0, which holds two, and finds bit 9.
int32_t TOrvBitsArray::GetBitNoByBitPosition(int32_t bitPosition) const {
  if (bitPosition < 0 || bitPosition >= FNonZeroBitCount) {
    RaiseInvalidBit(10428, bitPosition, FNonZeroBitCount);
  }
  if (FNonZeroBitCount == FBitCount) return bitPosition;
  const int32_t bytes = ByteCount(FBitCount);
  int32_t rank = 0;
  int32_t byteNo = 0;
  // Only the last byte can hold bits beyond the size; they only make the skip stop sooner.
  while (byteNo < bytes - 1 && rank + std::popcount(FBits[byteNo]) <= bitPosition) {
    rank += std::popcount(FBits[byteNo]);
    ++byteNo;
  }
  for (; byteNo < bytes; ++byteNo) {
    const int32_t firstBit = byteNo * 8;
    const int32_t lastBit = std::min(firstBit + 8, FBitCount);
    for (int32_t bit = firstBit; bit < lastBit; ++bit) {
      if (FBits[byteNo] & (1u << (bit % 8))) {
        if (rank == bitPosition) return bit;
        ++rank;
      }
    }
  }
  // Unreachable while the count matches the bits.
  RaiseInvalidBit(10428, bitPosition, FNonZeroBitCount);
}

// The inverse of GetBitNoByBitPosition for a set bit: with bits 1, 4 and 9 set, bit 9 gives 2. A
// clear bit gives the position of the nearest set bit below it, so bit 5 gives 1 and bit 0 gives
// -1.
int32_t TOrvBitsArray::GetBitPositionByBitNo(int32_t bitNo) const {
  if (bitNo < 0 || bitNo >= FBitCount) RaiseInvalidBit(10429, bitNo, FBitCount);
  if (FNonZeroBitCount == FBitCount) return bitNo;
  int32_t count = 0;
  for (int32_t i = 0; i < bitNo / 8; ++i) count += std::popcount(FBits[i]);
  const uint8_t byte = FBits[bitNo / 8];
  for (int32_t bit = 0; bit <= bitNo % 8; ++bit) {
    if (byte & (1u << bit)) ++count;
  }
  return count - 1;
}

// Writes the bit count, the set-bit count and then the bytes, the order LoadFromStream reads them
// in. An empty array is the two counts alone.
void TOrvBitsArray::SaveToStream(TStream& stream) const {
  WriteStreamExact(&FBitCount, 4, stream, 10398);
  WriteStreamExact(&FNonZeroBitCount, 4, stream, 10427);
  if (FBitCount == 0) return;
  if (FBits == nullptr) throw EOrvException(10399, "Nil pointer occured");
  WriteStreamExact(FBits, ByteCount(FBitCount), stream, 10400);
}

void TOrvBitsArray::LoadFromStream(TStream& stream) {
  int32_t bitCount = 0;
  int32_t nonZeroBitCount = 0;
  ReadStreamExact(&bitCount, 4, stream, 10401);
  if (bitCount < 0) throw EOrvException(10401, "Invalid number of bits = %d", {bitCount});
  ReadStreamExact(&nonZeroBitCount, 4, stream, 10426);
  if (nonZeroBitCount < 0 || nonZeroBitCount > bitCount) {
    throw EOrvException(10426, "Invalid number of set bits = %d, number of bits = %d",
                        {nonZeroBitCount, bitCount});
  }
  // The bits are read into a separate block, so an error while reading leaves the present contents
  // as they were.
  TOrvMemoryBlock bits;
  if (bitCount > 0) {
    const int32_t bytes = ByteCount(bitCount);
    // A damaged count must not make us take more memory than the stream could ever fill.
    const int64_t position = stream.GetPosition();
    const int64_t size = stream.GetSize();
    if (size - position < bytes) {
      throw EOrvException(10402,
                          "Cannot read from stream. Position = %d, Stream size = %d, Block size = "
                          "%d, Bytes Read = %d",
                          {position, size, bytes, 0});
    }
    bits = TOrvMemoryBlock(bytes, /*zeroed=*/true);
    ReadStreamExact(bits.Get(), bytes, stream, 10402);
  }
  FreeBits();
  // Release hands the block over to this array, which frees it from now on.
  FBits = static_cast<uint8_t*>(bits.Release());
  FBitCount = bitCount;
  // The stored count is only a hint; the bits themselves are the truth.
  FNonZeroBitCount = bitCount > 0 ? CountBits(bitCount) : 0;
}

}  // namespace orv
