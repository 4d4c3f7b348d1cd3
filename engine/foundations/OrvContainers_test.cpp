/*
 * Pins down the contract of the containers with small literal cases: NULL flags, unique names, the
 * integer array, the block headers and the bit array. Each test builds its own objects and
 * compares both the visible contents and the bookkeeping beside them, such as counts, allocation
 * and growth steps. Refused calls are checked by exception type for the integer array and by
 * native error number for the bit array. The stream tests write through a memory stream, which has
 * to be rewound before it is read back. Several tables run on one shared object, so the order of
 * their rows matters.
 */
#include "engine/foundations/OrvContainers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "platform/os/Exception.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::NativeErrorOf;

// ---------------------------------------------------------------------------------------------
// NULL flags and names

TEST(NullFlagTest, ReadsAndWritesOneBitOfTheBitmap) {
  // 0x04 is the bit of value 1 << 2 in byte 0, so field 2 alone is NULL. Fields 8 and 15 are
  // probed as the two ends of byte 1.
  uint8_t buffer[2] = {0x04, 0x00};
  EXPECT_TRUE(GetNullFlag(2, buffer));
  for (int field : {0, 1, 3, 8, 15}) EXPECT_FALSE(GetNullFlag(field, buffer)) << field;
  SetNullFlag(false, 2, buffer);
  EXPECT_EQ(buffer[0], 0x00);
  // Field 9 lies in byte 9 / 8 = 1 at bit 9 % 8 = 1, hence the value 0x02 there and an untouched
  // byte 0.
  SetNullFlag(true, 9, buffer);
  EXPECT_EQ(buffer[1], 0x02);
  EXPECT_EQ(buffer[0], 0x00);
  // Setting a flag that is already set must leave it set; an implementation that toggled the bit
  // would fail here.
  SetNullFlag(true, 9, buffer);
  EXPECT_EQ(buffer[1], 0x02);
  EXPECT_THROW(GetNullFlag(-1, buffer), ERangeError);
}

TEST(AppendNewGUIDStringTest, PrefixFollowedByAFreshBracedGuid) {
  const std::string a = AppendNewGUIDString("TEMPORARY_INDEX_");
  const std::string b = AppendNewGUIDString("TEMPORARY_INDEX_");
  // The prefix has 16 characters; a braced GUID has 32 hex digits, 4 hyphens and 2 braces, 38 in
  // all.
  ASSERT_EQ(a.size(), 16u + 38u);
  EXPECT_EQ(a.substr(0, 17), "TEMPORARY_INDEX_{");
  EXPECT_EQ(a.back(), '}');
  EXPECT_NE(a, b);
}

// ---------------------------------------------------------------------------------------------
// Integer array

std::vector<int32_t> InUse(const TOrvIntegerArray& a) {
  // Items also holds the spare entries up to AllocItemCount, so a comparison of the whole vector
  // would depend on the growth steps. Only the first ItemCount entries are copied.
  return std::vector<int32_t>(a.Items.begin(), a.Items.begin() + a.ItemCount);
}

TEST(IntegerArrayTest, GrowthStepDoublesBeforeUseUpToTheMaximum) {
  // The step doubles before it is used, so the first growth adds 20 and not 10. Later ones add 40,
  // 80, 160 and 320, which gives 20, 60, 140, 300 and 620.
  TOrvIntegerArray a(0, 10, 10000);
  EXPECT_EQ(a.AllocItemCount, 0);
  // Appends at which the allocation grows, and what it grows to.
  const struct {
    int appendNo;
    int32_t allocation;
  } steps[] = {{1, 20}, {21, 60}, {61, 140}, {141, 300}, {301, 620}};
  // Serves both as the number of appends made and as the next value to append, so the final array
  // must hold 0 to 300 in order.
  int done = 0;
  for (const auto& step : steps) {
    while (done < step.appendNo - 1) a.Append(done++);
    // Taken just before the decisive append, to show that the storage grows at exactly this append
    // and not earlier.
    const int32_t before = a.AllocItemCount;
    a.Append(done++);
    EXPECT_GT(a.AllocItemCount, before);
    EXPECT_EQ(a.AllocItemCount, step.allocation) << "append " << step.appendNo;
    EXPECT_EQ(static_cast<int32_t>(a.Items.size()), a.AllocItemCount);
  }
  EXPECT_EQ(a.ItemCount, 301);
  for (int32_t i = 0; i < a.ItemCount; ++i) ASSERT_EQ(a.Items[i], i);
}

TEST(IntegerArrayTest, StepStopsAtTheMaximumAndNeverFallsBack) {
  TOrvIntegerArray a(0, 10, 50);
  a.SetSize(1);    // step 20
  a.SetSize(21);   // step 40
  a.SetSize(61);   // step 50 (cut)
  EXPECT_EQ(a.AllocBy, 50);
  EXPECT_EQ(a.AllocItemCount, 110);
  // The step already stands at its maximum, so the storage grows from 110 by 50 once more. In the
  // next call 160 + 50 = 210 does not cover 1000, so the exact size is taken.
  a.SetSize(111);
  EXPECT_EQ(a.AllocItemCount, 160);
  a.SetSize(1000);  // more than one step ahead: exactly the size
  EXPECT_EQ(a.AllocItemCount, 1000);
}

TEST(IntegerArrayTest, ShrinkKeepsStorageUnlessTheDropExceedsTheThreshold) {
  TOrvIntegerArray a(0, 10, 10000);
  for (int i = 0; i < 25; ++i) a.Append(i);  // allocation 60
  ASSERT_EQ(a.AllocItemCount, 60);
  a.SetSize(20);  // 60 - 20 > 10: cut to exactly 20, threshold doubles
  EXPECT_EQ(a.AllocItemCount, 20);
  EXPECT_EQ(a.deAllocBy, 20);
  EXPECT_EQ(InUse(a), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                            15, 16, 17, 18, 19}));
  a.SetSize(5);  // 20 - 5 = 15, not above 20: kept
  EXPECT_EQ(a.AllocItemCount, 20);
  EXPECT_EQ(a.ItemCount, 5);
}

TEST(IntegerArrayTest, DeletingDownToOneKeepsTheAllocationAndTheLastReleasesIt) {
  TOrvIntegerArray a(0, 10, 10000);
  // Five items fit the first allocation of 20.
  for (int i = 0; i < 5; ++i) a.Append(i * 10);
  a.Delete(1);
  EXPECT_EQ(InUse(a), (std::vector<int32_t>{0, 20, 30, 40}));
  while (a.ItemCount > 1) a.Delete(0);
  EXPECT_EQ(InUse(a), (std::vector<int32_t>{40}));
  // A SetSize to 1 would cut the storage here, since 20 - 1 = 19 exceeds the threshold of 10.
  // Delete is expected to leave the allocation alone until the last item goes.
  EXPECT_EQ(a.AllocItemCount, 20);
  a.Delete(0);
  EXPECT_EQ(a.ItemCount, 0);
  EXPECT_EQ(a.AllocItemCount, 0);
  EXPECT_TRUE(a.Items.empty());
}

TEST(IntegerArrayTest, InsertMoveToAndSearch) {
  TOrvIntegerArray a(0, 10, 10000);
  // The array grows as {1}, {0, 1}, {0, 7, 1} and {0, 7, 1, 9}. The first call shows that an item
  // number past the count leaves no gap.
  a.Insert(5, 1);  // beyond the count: goes last
  a.Insert(0, 0);
  a.Insert(1, 7);
  a.Insert(3, 9);  // at the count: last
  EXPECT_EQ(InUse(a), (std::vector<int32_t>{0, 7, 1, 9}));

  const struct {
    int32_t from, to;
    std::vector<int32_t> expected;
  } moves[] = {
      {1, 1, {0, 7, 1, 9}},  // nothing
      {1, 2, {0, 1, 7, 9}},  // neighbours swap
      {2, 1, {0, 7, 1, 9}},
      {3, 0, {9, 0, 7, 1}},  // backwards: lands at the new number
      {0, 3, {0, 7, 9, 1}},  // forwards by two or more: lands one before
      {0, 4, {7, 9, 1, 0}},  // forwards to the count: lands last
  };
  // The moves run one after another on the same array, so each expected row is the starting state
  // of the next. Reordering or removing a row changes what the later ones must give.
  for (const auto& m : moves) {
    a.MoveTo(m.from, m.to);
    EXPECT_EQ(InUse(a), m.expected) << m.from << " -> " << m.to;
  }
  EXPECT_EQ(a.IndexOf(1), 2);
  EXPECT_EQ(a.IndexOf(42), -1);
  EXPECT_TRUE(a.IsValueExists(0));
  EXPECT_FALSE(a.IsValueExists(5));

  int32_t out[2] = {};
  a.CopyTo(out, 1, 2);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[1], 1);

  // The starting step of 100 lies above the maximum of 10; the copy must hold the same items even
  // so.
  TOrvIntegerArray b(0, 100, 10);
  b.Assign(a);
  EXPECT_EQ(InUse(b), InUse(a));
}

TEST(IntegerArrayTest, OutOfRangeItemNumbersRaise) {
  TOrvIntegerArray a(3, 10, 10000);
  int32_t out[4];
  EXPECT_THROW(a.Delete(3), ERangeError);
  EXPECT_THROW(a.Delete(-1), ERangeError);
  EXPECT_THROW(a.Insert(-1, 0), ERangeError);
  EXPECT_THROW(a.MoveTo(3, 0), ERangeError);
  // Moving item 2 to 3 would be a swap with its neighbour, but with three items there is no item
  // 3. A target equal to the count is accepted only from further away, as with the move from 0 to
  // 4 in the four-item array above.
  EXPECT_THROW(a.MoveTo(2, 3), ERangeError);
  EXPECT_THROW(a.MoveTo(0, 4), ERangeError);
  // Items 1 to 3 are asked for and item 3 does not exist. The destination has room for four, so
  // the source range is what gets refused.
  EXPECT_THROW(a.CopyTo(out, 1, 3), ERangeError);
  EXPECT_THROW(a.SetSize(-1), ERangeError);
  EXPECT_EQ(a.ItemCount, 3);
}

// ---------------------------------------------------------------------------------------------
// Block headers array

TEST(BlockHeadersArrayTest, FindPositionGivesTheLastBlockAtOrBelow) {
  TOrvCompressedStreamBlockHeadersArray headers;
  // An empty array answers 0, the same as a hit on block 0, so a caller has to look at ItemCount
  // to tell them apart.
  EXPECT_EQ(headers.FindPosition(0), 0);
  EXPECT_EQ(headers.FindPosition(500), 0);
  for (int64_t pos : {0, 100, 200}) headers.AppendItem({}, pos);
  const struct {
    int64_t pos;
    int32_t block;
  } cases[] = {{-5, 0}, {0, 0}, {99, 0}, {100, 1}, {199, 1}, {200, 2}, {250, 2}};
  for (const auto& c : cases) EXPECT_EQ(headers.FindPosition(c.pos), c.block) << c.pos;
}

TEST(BlockHeadersArrayTest, KeepsHeadersAndPositionsTogetherAcrossGrowthAndCuts) {
  TOrvCompressedStreamBlockHeadersArray headers;
  for (int32_t i = 0; i < 1000; ++i) {
    TOrvCompressedStreamBlockHeader h;
    h.CompressedSize = i;
    headers.AppendItem(h, int64_t{i} * 37 + 5);
  }
  ASSERT_EQ(headers.ItemCount, 1000);
  for (int32_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(headers.Items[i].CompressedSize, i);
    // Blocks start 37 apart, so adding 36 gives the last position before the next block: for block
    // 0 that is 41, while block 1 starts at 42.
    ASSERT_EQ(headers.FindPosition(int64_t{i} * 37 + 5 + 36), i);
  }
  headers.SetSize(3);
  // Before the cut this position belonged to block 999. Finding block 2 shows that the search is
  // bounded by the new count.
  EXPECT_EQ(headers.FindPosition(1000000), 2);
  EXPECT_EQ(headers.Items[2].CompressedSize, 2);
  headers.SetSize(0);
  EXPECT_EQ(headers.ItemCount, 0);
  EXPECT_TRUE(headers.Items.empty());
  EXPECT_TRUE(headers.Positions.empty());
}

// ---------------------------------------------------------------------------------------------
// Bit array

// A bit array of the given size with the listed bits set.
void Fill(TOrvBitsArray& bits, int32_t size, std::initializer_list<int32_t> set) {
  // Growing keeps the bits already there, so the result has just the listed bits only when the
  // array was empty before.
  bits.SetSize(size);
  for (int32_t b : set) bits.SetBit(b, true);
}

TEST(BitsArrayTest, RankMappingsOfASparseArray) {
  TOrvBitsArray bits;
  Fill(bits, 10, {1, 3, 9});
  EXPECT_EQ(bits.GetNonZeroBitCount(), 3);
  EXPECT_EQ(bits.GetBitNoByBitPosition(0), 1);
  EXPECT_EQ(bits.GetBitNoByBitPosition(1), 3);
  EXPECT_EQ(bits.GetBitNoByBitPosition(2), 9);
  // Bit 0 has no set bit at or below it and gives -1. Clear bits take the rank of the set bit
  // below them: bits 4 to 8 share rank 1 with bit 3.
  const int32_t ranks[10] = {-1, 0, 0, 1, 1, 1, 1, 1, 1, 2};
  for (int32_t b = 0; b < 10; ++b) EXPECT_EQ(bits.GetBitPositionByBitNo(b), ranks[b]) << b;
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBitNoByBitPosition(3); }), 10428);
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBitNoByBitPosition(-1); }), 10428);
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBitPositionByBitNo(10); }), 10429);
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBitPositionByBitNo(-1); }), 10429);
}

// The mappings are inverse to each other on a large random array (whole bytes skipped).
TEST(BitsArrayTest, RankMappingsAgreeWithACountOnARandomArray) {
  // The fixed seed makes the generator give the same bits on each run, so a failure can be
  // repeated.
  std::mt19937 rng(17);
  TOrvBitsArray bits;
  // 1003 is 125 * 8 + 3, so the last byte is only partly used.
  bits.SetSize(1003);
  std::vector<int32_t> set;
  for (int32_t b = 0; b < 1003; ++b) {
    if (rng() % 5 == 0) {
      bits.SetBit(b, true);
      set.push_back(b);
    }
  }
  ASSERT_EQ(bits.GetNonZeroBitCount(), static_cast<int32_t>(set.size()));
  for (size_t rank = 0; rank < set.size(); ++rank) {
    ASSERT_EQ(bits.GetBitNoByBitPosition(static_cast<int32_t>(rank)), set[rank]);
    ASSERT_EQ(bits.GetBitPositionByBitNo(set[rank]), static_cast<int32_t>(rank));
  }
}

TEST(BitsArrayTest, AllBitsSetMapsEveryBitToItself) {
  TOrvBitsArray bits;
  // 13 bits take two bytes, and SetAllBits fills both with 0xFF. Memory then holds 16 ones, of
  // which only 13 may count.
  bits.SetSize(13);
  bits.SetAllBits();
  EXPECT_EQ(bits.GetNonZeroBitCount(), 13);
  for (int32_t k = 0; k < 13; ++k) {
    EXPECT_EQ(bits.GetBitNoByBitPosition(k), k);
    EXPECT_EQ(bits.GetBitPositionByBitNo(k), k);
  }
  // After clearing one bit the walk must not count the filler bits past the size.
  bits.SetBit(0, false);
  EXPECT_EQ(bits.GetBitNoByBitPosition(11), 12);
  EXPECT_EQ(bits.GetBitPositionByBitNo(12), 11);
}

TEST(BitsArrayTest, SetBitCountsOnlyRealChangesAndChecksTheBitNumber) {
  TOrvBitsArray bits;
  bits.SetSize(9);
  bits.SetBit(8, true);
  bits.SetBit(8, true);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 1);
  // Clearing a bit that is already clear must not lower the count, just as setting bit 8 twice
  // raised it once.
  bits.SetBit(7, false);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 1);
  bits.SetBit(8, false);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 0);
  EXPECT_EQ(NativeErrorOf([&] { bits.SetBit(9, true); }), 10395);
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBit(9); }), 10394);
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBit(-1); }), 10394);
}

TEST(BitsArrayTest, ShrinkRecountsAndGrowingBackLeavesNewBitsClear) {
  TOrvBitsArray bits;
  bits.SetSize(16);
  bits.SetAllBits();
  bits.SetBit(1, false);
  // Bits 0 and 2 remain set, hence the count of 2. Bits 3 to 7 share their byte and were set
  // before the cut, so they would reappear on growing if they were not cleared.
  bits.SetSize(3);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 2);
  bits.SetSize(16);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 2);
  for (int32_t b = 3; b < 16; ++b) EXPECT_FALSE(bits.GetBit(b)) << b;
  EXPECT_TRUE(bits.GetBit(0));
  EXPECT_TRUE(bits.GetBit(2));
  bits.SetSize(0);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 0);
  EXPECT_EQ(bits.GetSize(), 0);
}

// The bytes behind the array's bits: the one member the array starts with (a standard-layout
// class begins with its first member).
uint8_t* BitsOf(TOrvBitsArray& bits) {
  // The cast in the next statement also relies on FBits being the first data member. The assertion
  // does not check that, so a member declared before FBits would make this read the wrong field.
  static_assert(std::is_standard_layout_v<TOrvBitsArray>);
  return *reinterpret_cast<uint8_t**>(&bits);
}

// A write past the bits damages the block's tail mark; the memory manager finds it when the block
// is released, releases it all the same and raises. Whichever step releases it, the array lets go
// of the block and is empty, so its destructor does not release it a second time.
TEST(BitsArrayTest, DamagedBlockIsDroppedWhenItsReleaseFails) {
  const struct {
    const char* what;
    void (*release)(TOrvBitsArray&);
    int32_t code;
  } cases[] = {
      {"emptied", [](TOrvBitsArray& bits) { bits.SetSize(0); }, 30137},
      {"resized", [](TOrvBitsArray& bits) { bits.SetSize(100); }, 30014},
      {"loaded over",
       [](TOrvBitsArray& bits) {
         TOrvMemoryStream stream;
         // A valid stream of 3 bits with bit 1 set, so the error can come only from releasing the
         // old block. The length is given because the text contains zero bytes.
         stream.Write("\x03\0\0\0\x01\0\0\0\x02", 9);
         stream.SetPosition(0);
         bits.LoadFromStream(stream);
       },
       30137},
  };
  for (const auto& c : cases) {
    TOrvBitsArray bits;
    // 12 bits take 2 bytes, so index 2 is the first byte behind them.
    bits.SetSize(12);
    bits.SetBit(3, true);
    BitsOf(bits)[2] ^= 0xFF;  // the first byte of the tail mark
    EXPECT_EQ(NativeErrorOf([&] { c.release(bits); }), c.code) << c.what;
    // The destructor runs at the end of each pass, and a pointer left here would be released
    // again.
    EXPECT_EQ(BitsOf(bits), nullptr) << c.what;
    EXPECT_EQ(bits.GetSize(), 0) << c.what;
    EXPECT_EQ(bits.GetNonZeroBitCount(), 0) << c.what;
  }
}

TEST(BitsArrayTest, FindAndFindBit) {
  TOrvBitsArray bits;
  int32_t found = -7;
  EXPECT_FALSE(bits.FindBit(true, found));
  EXPECT_FALSE(bits.Find(true, true, 0, found));
  Fill(bits, 20, {2, 17, 19});
  EXPECT_TRUE(bits.FindBit(true, found));
  EXPECT_EQ(found, 2);
  EXPECT_TRUE(bits.FindBit(false, found));
  EXPECT_EQ(found, 0);

  const struct {
    bool restart, forward;
    int32_t from;
    bool ok;
    int32_t found;
  } cases[] = {
      {true, true, 99, true, 2},    {true, false, -99, true, 19}, {false, true, 2, true, 17},
      {false, true, 17, true, 19},  {false, true, 19, false, 0},  {false, false, 17, true, 2},
      {false, false, 2, false, 0},  {false, false, 0, false, 0},
  };
  // With restart the starting number is ignored, which is why 99 and -99 are accepted. Without it
  // the search excludes the starting bit: from 17 forwards it gives 19, and from 19 nothing.
  for (const auto& c : cases) {
    int32_t at = -1;
    EXPECT_EQ(bits.Find(c.restart, c.forward, c.from, at), c.ok)
        << c.restart << c.forward << " from " << c.from;
    // The found number is compared only after a successful search; the 0 in the failing rows is a
    // filler.
    if (c.ok) {
      EXPECT_EQ(at, c.found);
    }
  }
  TOrvBitsArray full;
  full.SetSize(16);
  full.SetAllBits();
  EXPECT_FALSE(full.FindBit(false, found));
}

// The stored form, byte for byte.
Bytes Saved(const TOrvBitsArray& bits) {
  TOrvMemoryStream stream;
  bits.SaveToStream(stream);
  const auto* data = stream.GetBuffer();
  // An empty result is returned when the stream has no buffer, so no vector is built from a null
  // pointer.
  return data ? Bytes(data, data + stream.GetSize()) : Bytes();
}

TEST(BitsArrayTest, StreamFormIsTheCountsThenTheBytes) {
  TOrvBitsArray bits;
  // An empty array is stored as its two zero counts of 4 bytes each, with no bytes of bits.
  EXPECT_EQ(Saved(bits), Bytes(8, 0));
  Fill(bits, 10, {1, 3, 9});
  // Bits 1 and 3 give 0x02 + 0x08 = 0x0A in the first byte, and bit 9 gives 0x02 in the second.
  EXPECT_EQ(Saved(bits), (Bytes{10, 0, 0, 0, 3, 0, 0, 0, 0x0A, 0x02}));

  TOrvMemoryStream stream;
  bits.SaveToStream(stream);
  stream.SetPosition(0);
  TOrvBitsArray back;
  back.LoadFromStream(stream);
  EXPECT_EQ(back.GetSize(), 10);
  EXPECT_EQ(back.GetNonZeroBitCount(), 3);
  EXPECT_EQ(back.GetBitNoByBitPosition(2), 9);
  // Loading consumes exactly 4 + 4 + 2 bytes, so data stored behind the array could be read next.
  EXPECT_EQ(stream.GetPosition(), 10);
}

// A stored array whose counts are damaged: nothing is taken on trust.
TEST(BitsArrayTest, LoadingDamagedCountsRaisesOrRecounts) {
  auto load = [](const Bytes& stored, TOrvBitsArray& into) {
    TOrvMemoryStream stream;
    stream.Write(stored.data(), static_cast<int32_t>(stored.size()));
    stream.SetPosition(0);
    return NativeErrorOf([&] { into.LoadFromStream(stream); });
  };
  // The code tells which of the three parts was refused. Counts are little-endian: 0xF6 followed
  // by three 0xFF bytes is -10, and the huge one is 2147483647, whose bytes are absent from the
  // stream.
  const struct {
    const char* what;
    Bytes stored;
    int32_t code;
  } refused[] = {
      {"negative bit count", {0xF6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 10401},
      {"negative set-bit count", {10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 10426},
      {"more set bits than bits", {10, 0, 0, 0, 11, 0, 0, 0, 0xFF, 0xFF}, 10426},
      {"set bits in an empty array", {0, 0, 0, 0, 1, 0, 0, 0}, 10426},
      {"bytes missing", {10, 0, 0, 0, 3, 0, 0, 0, 0x0A}, 10402},
      {"huge bit count, no bytes", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, 10402},
      {"counts cut short", {10, 0, 0, 0, 3, 0}, 10426},
      {"nothing", {1, 0}, 10401},
  };
  for (const auto& r : refused) {
    TOrvBitsArray bits;
    // The array starts with contents of its own, so that a failed load which emptied or partly
    // replaced it would show.
    Fill(bits, 4, {1});
    EXPECT_EQ(load(r.stored, bits), r.code) << r.what;
    EXPECT_EQ(bits.GetSize(), 4) << r.what;  // the array is unchanged
    EXPECT_EQ(bits.GetNonZeroBitCount(), 1) << r.what;
  }

  // A count below the real one, with filler bits past the size in the last byte: the bits are
  // counted again, and only those below the size.
  TOrvBitsArray bits;
  // The stored count says 1, but bits 1, 3 and 9 are set. Bits 10 to 15 of 0xFE are filler;
  // counting them too would give 9 instead of 3.
  ASSERT_EQ(load({10, 0, 0, 0, 1, 0, 0, 0, 0x0A, 0xFE}, bits), 0);
  EXPECT_EQ(bits.GetNonZeroBitCount(), 3);
  EXPECT_EQ(bits.GetBitNoByBitPosition(2), 9);
  EXPECT_EQ(NativeErrorOf([&] { bits.GetBitNoByBitPosition(3); }), 10428);
}

}  // namespace
}  // namespace orv
