// The small containers the storage engine stands on: a growable integer array, the block headers
// of a compressed BLOB stream with a position lookup, and a bit array that keeps a count of its set
// bits and maps between bit numbers and the ranks of set bits. Beside them, the NULL flags of a
// record buffer and unique names for temporary objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvCompression.h"

namespace orv {

class TStream;

// The NULL bitmap at the start of a record buffer: the flag of field n is the bit of value
// 1 << (n % 8) in byte n / 8; a set bit means the field is NULL.
bool GetNullFlag(int32_t fieldNo, const void* recordBuffer);
// Sets (isNull) or clears the flag of the field; no other bit changes.
void SetNullFlag(bool isNull, int32_t fieldNo, void* recordBuffer);

// prefix followed by a new GUID in its braced upper-case text form; names temporary objects.
std::string AppendNewGUIDString(std::string_view prefix);

// A growable array of 32-bit integers whose storage grows in doubling steps. Callers read Items
// and ItemCount directly; Items has AllocItemCount entries, of which the first ItemCount are in
// use.
//
// Growth (SetSize): a size of 0 releases the storage. Growing doubles AllocBy first (up to
// MaxAllocBy) and allocates AllocItemCount + AllocBy items when that covers the new size, else
// exactly the new size. Shrinking keeps the storage unless it exceeds the new size by more than
// deAllocBy; then deAllocBy doubles (up to MaxAllocBy) and the storage is cut to the new size.
// Item numbers out of range and sizes below 0 raise ERangeError.
class TOrvIntegerArray {
public:
  TOrvIntegerArray(int32_t size, int32_t defaultAllocBy, int32_t maximumAllocBy);

  void SetSize(int32_t newSize);
  void Assign(const TOrvIntegerArray& source);
  void Append(int32_t value);
  // Stores value at itemNo, moving the items from there up one place; an itemNo at or beyond the
  // count appends.
  void Insert(int32_t itemNo, int32_t value);
  // Removes the item; the items behind it move down one place.
  void Delete(int32_t itemNo);
  // Moves one item to a new place: backwards, it lands at newItemNo; forwards by two or more, it
  // lands at newItemNo - 1; next-door neighbours swap.
  void MoveTo(int32_t itemNo, int32_t newItemNo);
  // Copies count items from itemNo into dest; nothing when the array is empty.
  void CopyTo(int32_t* dest, int32_t itemNo, int32_t count) const;
  bool IsValueExists(int32_t value) const { return IndexOf(value) >= 0; }
  // The first index holding value, or -1.
  int32_t IndexOf(int32_t value) const;

  std::vector<int32_t> Items;
  int32_t ItemCount = 0;
  int32_t AllocBy;
  int32_t deAllocBy;
  int32_t MaxAllocBy;
  int32_t AllocItemCount = 0;

private:
  void CheckItemNo(int32_t itemNo) const;
};

// The block headers of one compressed BLOB stream in stream order, each with the carrier position
// where that block's header begins (ascending). Grows by the rule of TOrvIntegerArray, on 64-bit
// counts, starting with steps of 10 and a maximum of 10000.
class TOrvCompressedStreamBlockHeadersArray {
public:
  TOrvCompressedStreamBlockHeadersArray() = default;

  void SetSize(int64_t newSize);
  void AppendItem(const TOrvCompressedStreamBlockHeader& value, int64_t pos);
  // The number of the last block whose kept position is at or below pos; 0 when pos lies before
  // the first block or there are no blocks.
  int32_t FindPosition(int64_t pos) const;

  std::vector<TOrvCompressedStreamBlockHeader> Items;
  std::vector<int64_t> Positions;
  int64_t ItemCount = 0;

private:
  int64_t AllocBy = 10;
  int64_t DeAllocBy = 10;
  int64_t MaxAllocBy = 10000;
  int64_t AllocItemCount = 0;
};

// An array of bits that keeps the number of its set bits. Bit n is the bit of value 1 << (n % 8)
// in byte n / 8. The bytes come from the engine memory manager.
class TOrvBitsArray {
public:
  TOrvBitsArray() = default;
  ~TOrvBitsArray();
  TOrvBitsArray(const TOrvBitsArray&) = delete;
  TOrvBitsArray& operator=(const TOrvBitsArray&) = delete;

  int32_t GetSize() const { return FBitCount; }
  // Growing adds clear bits and keeps the count; shrinking recounts the remaining bits; 0 frees
  // the bytes. A negative size raises ERangeError.
  void SetSize(int32_t size);
  int32_t GetNonZeroBitCount() const { return FNonZeroBitCount; }

  // Bit numbers outside 0..Size-1 raise 10394 (GetBit) or 10395 (SetBit).
  bool GetBit(int32_t bitNo) const;
  void SetBit(int32_t bitNo, bool value);
  // Every byte becomes 0xFF and the count equals Size.
  void SetAllBits();
  // The lowest bit number whose bit equals value; false when there is none.
  bool FindBit(bool value, int32_t& bitNo) const;
  // The next set bit from curBitNo (exclusive) in the given direction, or from the first
  // (forward) or last (backward) bit inclusive when restart; false when the search leaves the
  // array.
  bool Find(bool restart, bool goForward, int32_t curBitNo, int32_t& foundBitNo) const;

  // The bit number of the set bit that has bitPosition set bits before it. A position outside
  // 0..NonZeroBitCount-1 raises 10428.
  int32_t GetBitNoByBitPosition(int32_t bitPosition) const;
  // The number of set bits among bits 0..bitNo, minus one: the rank of a set bit, or that of the
  // nearest set bit below a clear one (-1 when there is none). A bit number outside 0..Size-1
  // raises 10429.
  int32_t GetBitPositionByBitNo(int32_t bitNo) const;

  // Stream form, little-endian: the bit count (4 bytes, signed), the set-bit count (4 bytes,
  // signed), then ceil(bit count / 8) bytes of bits (none for an empty array). Saving raises
  // 10398, 10427, 10400 for short writes of the three parts.
  void SaveToStream(TStream& stream) const;
  // Short reads raise 10401, 10426, 10402. A negative bit count raises 10401 and a set-bit count
  // outside 0..bit count raises 10426 before any memory is taken; after the bytes are read the
  // set bits are counted again, so a damaged count never misleads the rank mappings. On an error
  // the array keeps its previous contents, unless its old bytes turn out damaged when released
  // (30137): the array is then empty.
  void LoadFromStream(TStream& stream);

private:
  static int32_t ByteCount(int32_t bitCount) {
    return static_cast<int32_t>((int64_t{bitCount} + 7) / 8);
  }
  int32_t CountBits(int32_t bitCount) const;
  // Forgets the bytes (without releasing them) and empties the array.
  void Clear();
  // Releases the bytes and empties the array. The memory manager releases a block whose tail mark
  // it finds damaged before raising: the array is then emptied all the same, so that it never
  // keeps a freed block. Any other failure leaves the array as it was.
  void FreeBits();

  uint8_t* FBits = nullptr;   // ByteCount(FBitCount) bytes; nil when there are no bits
  int32_t FBitCount = 0;
  int32_t FNonZeroBitCount = 0;
};

}  // namespace orv
