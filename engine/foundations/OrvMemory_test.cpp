/*
 * Exercises the engine's block allocator, the move-only owner built on it and the overlapping
 * copy. Most allocator tests make their own manager, so its total starts at 0 and can be compared
 * with exact sums. The owner works on the global manager, so its tests compare with the total
 * taken at their start. A total back at its first value shows that no block of the test is still
 * counted as live. Expected errors are caught through Raised and NativeErrorOf, and damage is made
 * by writing into the marks around the user bytes.
 */
#include "engine/foundations/OrvMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::NativeErrorOf;
using testing::Raised;

// The values wrap at 256: with first 7, byte 249 is 0 again. HoldsSequence applies the same cast,
// so the two agree for blocks longer than 256 bytes.
void Fill(void* buffer, size_t count, uint8_t first) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
}

bool HoldsSequence(const void* buffer, size_t count, uint8_t first) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != static_cast<uint8_t>(first + i)) return false;
  return true;
}

bool AllZero(const void* buffer, size_t from, size_t to) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (size_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(MemoryManagerTest, ZeroBytesAreRefused) {
  TOrvMemoryManager manager;
  for (auto allocate : {&TOrvMemoryManager::GetMem, &TOrvMemoryManager::AllocMem}) {
    const EOrvException e = Raised([&] { (manager.*allocate)(0); });
    EXPECT_EQ(e.NativeError, 30286);
    EXPECT_EQ(e.Message, "Cannot allocate 0 bytes - Native error: 30286");
  }
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, NegativeAndOversizedRequestsRaiseGetMemError) {
  TOrvMemoryManager manager;
  // 0x7FFFFFFF - 13 + 1 is the first size over the maximum: with 13 bytes of overhead it comes to
  // 2147483648, one more than a signed 32-bit size holds. Without a limit these sizes reach the
  // size test and fail there; nothing was reserved for them, so the total stays 0.
  const int64_t sizes[] = {-1, -1000, std::numeric_limits<int64_t>::min(), 0x7FFFFFFF - 13 + 1,
                           0x7FFFFFFF, int64_t{1} << 40, std::numeric_limits<int64_t>::max()};
  for (int64_t size : sizes) {
    for (auto allocate : {&TOrvMemoryManager::GetMem, &TOrvMemoryManager::AllocMem}) {
      const EOrvException e = Raised([&] { (manager.*allocate)(size); });
      EXPECT_EQ(e.NativeError, 30015) << size;
      EXPECT_THAT(e.Message, StartsWith("GetMem error: ")) << size;
      EXPECT_THAT(e.Message, HasSubstr(" - Native error: 30015")) << size;
    }
  }
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, AllocMemZeroesTheBlockAndTheTotalFollowsTheBlocks) {
  TOrvMemoryManager manager;
  void* a = manager.GetMem(37);
  void* b = manager.AllocMem(100);
  EXPECT_TRUE(AllZero(b, 0, 100));
  EXPECT_EQ(manager.GetTotalMemAllocated(), 137);
  EXPECT_EQ(manager.GetMemoryBufferSize(a), 37);
  EXPECT_EQ(manager.GetMemoryBufferSize(b), 100);
  EXPECT_EQ(manager.GetMemoryBufferSize(nullptr), 0);
  manager.FreeAndNillMem(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 100);
  manager.FreeMem(b);  // the caller's variable is left as it was
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, FreeingNilDoesNothing) {
  TOrvMemoryManager manager;
  void* nil = nullptr;
  manager.FreeAndNillMem(nil);
  manager.FreeMem(nullptr);
  EXPECT_EQ(nil, nullptr);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, LimitRefusesTheBlockThatWouldPassIt) {
  TOrvMemoryManager manager(1000);
  void* a = manager.GetMem(600);
  // 400 fits exactly, since the test 400 > 1000 - 600 is false. The next request compares 1 > 0
  // and is refused.
  void* b = manager.GetMem(400);
  const EOrvException e = Raised([&] { manager.GetMem(1); });
  EXPECT_EQ(e.NativeError, 30004);
  EXPECT_EQ(e.Message, "Memory limit exceeded (Limit = 1000 bytes) - Native error: 30004");
  EXPECT_EQ(manager.GetTotalMemAllocated(), 1000);

  manager.FreeAndNillMem(b);
  b = manager.GetMem(400);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 1000);
  manager.FreeAndNillMem(a);
  manager.FreeAndNillMem(b);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, HugeRequestUnderALimitRaisesWithoutOverflowingTheTotal) {
  TOrvMemoryManager manager(1000);
  void* a = manager.GetMem(10);
  // The manager compares by subtraction, size > 1000 - 10, which does not overflow; adding the
  // total to this size would. The limit is tested before the size is judged invalid, so the error
  // is 30004 and not 30015.
  const EOrvException e = Raised([&] { manager.GetMem(std::numeric_limits<int64_t>::max()); });
  EXPECT_EQ(e.NativeError, 30004);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 10);
  manager.FreeAndNillMem(a);
}

// The limit test and the count of a block are one step: threads racing for the last bytes of a
// limit never hold more than it between them.
TEST(MemoryManagerTest, ThreadsNeverPassTheLimitTogether) {
  // Room for 64 blocks, against 8 * 200 = 1600 attempts. No thread frees anything before the
  // joins, so the total only grows and a refusal means that the limit is full; the number held is
  // then 64 however the threads interleave.
  constexpr int64_t kLimit = 64 * 100;
  TOrvMemoryManager manager(kLimit);
  std::array<std::vector<void*>, 8> held;
  std::vector<std::thread> threads;
  for (auto& blocks : held)
    threads.emplace_back([&manager, &blocks] {
      for (int i = 0; i < 200; ++i) {
        try {
          blocks.push_back(manager.GetMem(100));
        } catch (const EOrvException& e) {
          EXPECT_EQ(e.NativeError, 30004);
        }
      }
    });
  for (auto& thread : threads) thread.join();
  size_t count = 0;
  for (auto& blocks : held) {
    count += blocks.size();
    for (void* block : blocks) manager.FreeMem(block);
  }
  EXPECT_EQ(count, 64u);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, WriteOneBytePastTheEndIsDetectedAtFree) {
  TOrvMemoryManager manager;
  void* keep = manager.GetMem(8);
  void* block = manager.GetMem(16);
  // Byte 16 is the first byte of the tail mark. No byte of the mark is 0, so this write is certain
  // to damage it, and it stays inside the manager's own allocation. The error is raised after the
  // release, which is why block is nil and only the 8 bytes of keep still count.
  static_cast<uint8_t*>(block)[16] = 0;
  const EOrvException e = Raised([&] { manager.FreeAndNillMem(block); });
  EXPECT_EQ(e.NativeError, 30137);
  EXPECT_EQ(e.Message, "Memory overrun detected - Native error: 30137");
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 8);
  manager.FreeMem(keep);
}

TEST(MemoryManagerTest, WrongHeadMarkIsRefusedAndLeavesTheBlockAlone) {
  TOrvMemoryManager manager;
  void* block = manager.GetMem(24);
  // The byte just before the user bytes is the last one of the head mark, and flipping all its
  // bits is certain to change it. The mark is restored from saved further down, since the block
  // could not be freed otherwise.
  auto* headByte = static_cast<uint8_t*>(block) - 1;
  const uint8_t saved = *headByte;
  *headByte ^= 0xFF;

  void* const original = block;
  for (auto release : {std::function<void()>([&] { manager.FreeAndNillMem(block); }),
                       std::function<void()>([&] { manager.FreeMem(block); })}) {
    const EOrvException e = Raised(release);
    EXPECT_EQ(e.NativeError, 30001);
    EXPECT_EQ(e.Message, "Invalid pointer - Native error: 30001");
    EXPECT_EQ(block, original);
    EXPECT_EQ(manager.GetTotalMemAllocated(), 24);
  }
  const EOrvException sizeError = Raised([&] { manager.GetMemoryBufferSize(block); });
  EXPECT_EQ(sizeError.NativeError, 30005);
  EXPECT_EQ(sizeError.Message, "Invalid pointer - Native error: 30005");

  *headByte = saved;
  manager.FreeAndNillMem(block);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, ReallocMemKeepsTheContents) {
  TOrvMemoryManager manager;
  void* block = manager.GetMem(10);
  Fill(block, 10, 1);

  manager.ReallocMem(block, 20, true);
  EXPECT_EQ(manager.GetMemoryBufferSize(block), 20);
  EXPECT_TRUE(HoldsSequence(block, 10, 1));
  EXPECT_TRUE(AllZero(block, 10, 20));
  EXPECT_EQ(manager.GetTotalMemAllocated(), 20);

  // New values go in before the next resize, so that bytes left from the step before cannot
  // satisfy the check. Shrinking copies the smaller of the two sizes, here 10 of 20 bytes.
  Fill(block, 20, 50);
  manager.ReallocMem(block, 10);
  EXPECT_EQ(manager.GetMemoryBufferSize(block), 10);
  EXPECT_TRUE(HoldsSequence(block, 10, 50));

  manager.ReallocMem(block, 30);  // the new tail is not cleared, only the old bytes count
  EXPECT_TRUE(HoldsSequence(block, 10, 50));
  EXPECT_EQ(manager.GetMemoryBufferSize(block), 30);

  Fill(block, 30, 7);
  manager.ReallocMemAndClearTail(block, 40);
  EXPECT_TRUE(HoldsSequence(block, 30, 7));
  EXPECT_TRUE(AllZero(block, 30, 40));
  EXPECT_EQ(manager.GetTotalMemAllocated(), 40);
  manager.FreeAndNillMem(block);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, ReallocMemWrapsEveryFailure) {
  TOrvMemoryManager manager;
  // The pointer lies 16 bytes into a zeroed array, so the check of the 4 bytes before it stays
  // inside the array and finds no head mark.
  std::array<uint8_t, 32> foreignArea{};
  void* foreign = foreignArea.data() + 16;
  void* nil = nullptr;

  struct Case {
    void** buffer;
    const char* message;
  };
  const Case cases[] = {
      {&foreign,
       "ReallocMem error: Invalid pointer - Native error: 30002 - Native error: 30014"},
      {&nil, "ReallocMem error: Invalid pointer - Native error: 30002 - Native error: 30014"},
  };
  for (const Case& c : cases) {
    void* const before = *c.buffer;
    const EOrvException e = Raised([&] { manager.ReallocMem(*c.buffer, 8); });
    EXPECT_EQ(e.NativeError, 30014);
    EXPECT_EQ(e.Message, c.message);
    EXPECT_EQ(*c.buffer, before);
  }
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, ReallocMemOverTheLimitKeepsTheOldBlock) {
  TOrvMemoryManager manager(100);
  void* block = manager.GetMem(60);
  Fill(block, 60, 3);
  void* const original = block;
  // 90 alone would fit under 100, but the old 60 bytes still count while the new block is taken,
  // and 90 > 100 - 60 is refused. GetMem fails before anything is copied or released, so the old
  // block and its contents stay.
  const EOrvException e = Raised([&] { manager.ReallocMem(block, 90); });
  EXPECT_EQ(e.NativeError, 30014);
  EXPECT_EQ(e.Message,
            "ReallocMem error: Memory limit exceeded (Limit = 100 bytes) - Native error: 30004"
            " - Native error: 30014");
  EXPECT_EQ(block, original);
  EXPECT_TRUE(HoldsSequence(block, 60, 3));
  EXPECT_EQ(manager.GetTotalMemAllocated(), 60);
  manager.FreeAndNillMem(block);
}

TEST(MemoryManagerTest, ReallocMemOfAnOverrunBlockReleasesBothBlocks) {
  TOrvMemoryManager manager;
  void* block = manager.GetMem(12);
  static_cast<uint8_t*>(block)[12] ^= 0xFF;
  // The damage is found only when the old block is released, after the new one was filled. By then
  // block is nil, and the scope guard frees the new block, so the total goes from 36 to 24 to 0.
  const EOrvException e = Raised([&] { manager.ReallocMem(block, 24); });
  EXPECT_EQ(e.NativeError, 30014);
  EXPECT_THAT(e.Message, HasSubstr("Memory overrun detected - Native error: 30137"));
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, FreeMemorySizeFitsThirtyTwoBitsAndTheLimit) {
  constexpr int64_t kMax32 = 0x7FFFFFFF;
  TOrvMemoryManager unlimited;
  const int64_t free = unlimited.GetFreeMemorySize();
  EXPECT_GT(free, 0);
  EXPECT_LE(free, kMax32);

  TOrvMemoryManager small(1000);
  EXPECT_EQ(small.GetFreeMemorySize(), std::min<int64_t>(1000, free));

  // Free memory can change between calls, so the manager whose limit lies beyond 32 bits is held
  // to an upper bound only.
  TOrvMemoryManager large(int64_t{1} << 40);
  EXPECT_LE(large.GetFreeMemorySize(), kMax32);
}

TEST(MemoryManagerTest, GlobalManagerCountsItsBlocks) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  void* block = MemoryManager().AllocMem(64);
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 64);
  MemoryManager().FreeAndNillMem(block);
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
}

// ---- Page-sized blocks kept for reuse -----------------------------------------------------------

TEST(MemoryManagerTest, AFreedPageSizedBlockIsKeptUncountedAndHandedOutAgain) {
  TOrvMemoryManager manager;
  void* block = manager.GetMem(PooledBlockSize);
  Fill(block, PooledBlockSize, 7);
  void* const first = block;
  manager.FreeAndNillMem(block);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
  EXPECT_EQ(manager.GetPooledBlockCount(), 1u);

  // AllocMem of a kept block clears what the last holder left in it.
  void* again = manager.AllocMem(PooledBlockSize);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(AllZero(again, 0, PooledBlockSize));
  EXPECT_EQ(manager.GetMemoryBufferSize(again), PooledBlockSize);
  EXPECT_EQ(manager.GetTotalMemAllocated(), PooledBlockSize);
  EXPECT_EQ(manager.GetPooledBlockCount(), 0u);
  // Its marks are whole again: writing its last byte and freeing it raises nothing.
  static_cast<uint8_t*>(again)[PooledBlockSize - 1] = 1;
  manager.FreeMem(again);
  EXPECT_EQ(manager.GetPooledBlockCount(), 1u);
}

TEST(MemoryManagerTest, OnlyIntactBlocksOfThePooledSizeAreKept) {
  TOrvMemoryManager manager;
  for (const int64_t size : {int64_t{1}, PooledBlockSize - 1, PooledBlockSize + 1,
                             2 * PooledBlockSize}) {
    void* block = manager.GetMem(size);
    manager.FreeMem(block);
    EXPECT_EQ(manager.GetPooledBlockCount(), 0u) << size;
  }
  void* overrun = manager.GetMem(PooledBlockSize);
  // The size is right here, but the damaged tail mark sends the block back to the heap and not to
  // the list.
  static_cast<uint8_t*>(overrun)[PooledBlockSize] = 0;
  EXPECT_EQ(NativeErrorOf([&] { manager.FreeMem(overrun); }), 30137);
  EXPECT_EQ(manager.GetPooledBlockCount(), 0u);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
}

TEST(MemoryManagerTest, AKeptBlockIsNotLiveAndIsTakenOnlyWithinTheLimit) {
  TOrvMemoryManager manager;
  void* block = manager.GetMem(PooledBlockSize);
  void* const kept = block;
  manager.FreeMem(block);
  // Keeping a block clears its head mark, so a second free and a size query are both refused. The
  // header can still be read because the memory still belongs to the manager.
  EXPECT_EQ(NativeErrorOf([&] { manager.FreeMem(kept); }), 30001);
  EXPECT_EQ(NativeErrorOf([&] { manager.GetMemoryBufferSize(kept); }), 30005);
  EXPECT_EQ(manager.GetPooledBlockCount(), 1u);

  // With a limit of 4095 the test 4096 > 4095 - 0 refuses the request before the list is looked
  // at, so the block stays kept. At 4096 the test is false and the same block is handed out.
  manager.SetMaxMemorySize(PooledBlockSize - 1);
  EXPECT_EQ(NativeErrorOf([&] { manager.GetMem(PooledBlockSize); }), 30004);
  EXPECT_EQ(manager.GetPooledBlockCount(), 1u);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
  manager.SetMaxMemorySize(PooledBlockSize);
  void* taken = manager.GetMem(PooledBlockSize);
  EXPECT_EQ(taken, kept);
  manager.FreeMem(taken);
}

// The blocks beyond the bound go back to the heap at once, the kept ones when the manager goes
// (the leak checker of the sanitizer build sees any it would not give back).
TEST(MemoryManagerTest, KeptBlocksStopAtTheBound) {
  TOrvMemoryManager manager;
  std::vector<void*> blocks;
  // All 4099 blocks have to be live at once: a block freed earlier would be taken again by the
  // next GetMem, and the list would not fill.
  for (size_t i = 0; i < PooledBlockLimit + 3; ++i) blocks.push_back(manager.GetMem(PooledBlockSize));
  for (void* block : blocks) manager.FreeMem(block);
  EXPECT_EQ(manager.GetPooledBlockCount(), PooledBlockLimit);
  EXPECT_EQ(manager.GetTotalMemAllocated(), 0);
  // The blocks kept last are handed out first.
  void* taken = manager.GetMem(PooledBlockSize);
  EXPECT_EQ(taken, blocks[PooledBlockLimit - 1]);
  manager.FreeMem(taken);
}

// ---- The block owner ----------------------------------------------------------------------------

TEST(MemoryBlockTest, GivesItsBlockBackHoweverTheScopeEnds) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  {
    TOrvMemoryBlock zeroed(32, /*zeroed=*/true);
    EXPECT_TRUE(AllZero(zeroed.Get(), 0, 32));
    EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 32);
  }
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
  try {
    TOrvMemoryBlock block(16);
    throw EOrvException(1, "the scope fails");
  } catch (const EOrvException&) {
  }
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
  // GetMem raises inside the constructor, so no owner comes to exist and the error number arrives
  // unchanged.
  EXPECT_EQ(NativeErrorOf([] { TOrvMemoryBlock block(0); }), 30286);
}

TEST(MemoryBlockTest, MovesWithItsOwnerAndLeavesNothingBehind) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  TOrvMemoryBlock first(8);
  uint8_t* const bytes = first.Get();
  TOrvMemoryBlock second(std::move(first));
  // The move leaves nullptr in the old owner, so it can still be tested and its destructor does
  // not free the block a second time.
  EXPECT_FALSE(first);
  EXPECT_EQ(second.Get(), bytes);

  TOrvMemoryBlock third(24);
  third = std::move(second);  // the 24-byte block goes back
  EXPECT_EQ(third.Get(), bytes);
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 8);
  TOrvMemoryBlock& same = third;
  third = std::move(same);  // moving onto itself keeps the block
  EXPECT_EQ(third.Get(), bytes);

  std::vector<TOrvMemoryBlock> pages;
  for (int i = 0; i < 5; ++i) pages.emplace_back(100);  // moved as the vector grows
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 8 + 500);
  pages.clear();
  third.Reset();
  EXPECT_FALSE(third);
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
}

TEST(MemoryBlockTest, ReleaseHandsTheBlockOnAndAdoptTakesItBack) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  TOrvMemoryBlock owner(12);
  void* block = owner.Release();
  EXPECT_FALSE(owner);
  // The total counts blocks and not owners, so a released block stays in it until someone frees
  // it.
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 12);

  TOrvMemoryBlock adopted = TOrvMemoryBlock::Adopt(block);
  EXPECT_EQ(adopted.Get(), block);
  // Reset compares the new pointer with the one it holds; without that it would free the block and
  // go on pointing to it.
  adopted.Reset(adopted.Get());  // its own block stays
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 12);
  adopted.Reset(MemoryManager().GetMem(3));
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 3);
  adopted.Reset();
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
  EXPECT_FALSE(TOrvMemoryBlock::Adopt(nullptr));
}

TEST(MemoryBlockTest, ReleasesAnOverrunBlockQuietly) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  {
    TOrvMemoryBlock block(10);
    block.Get()[10] = 0;  // over the tail mark
  }
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
  TOrvMemoryBlock reset(10);
  reset.Get()[10] = 0;
  // Reset meets the same damage as the destructor above. The manager raises 30137 only after
  // releasing the block, so swallowing the error loses no memory and the total returns to its
  // start.
  reset.Reset();
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
}

// ---- MoveOverlapped -----------------------------------------------------------------------------

// The copy as its definition states it: every byte of the source is read before any is written.
void ModelMove(const uint8_t* source, uint8_t* dest, int32_t count) {
  // With a single loop an overlapping copy could read bytes it had already written: 1 2 3 moved up
  // by one place would arrive as 1 1 1.
  std::vector<uint8_t> taken;
  for (int32_t i = 0; i < count; ++i) taken.push_back(source[i]);
  for (int32_t i = 0; i < count; ++i) dest[i] = taken[static_cast<size_t>(i)];
}

// Every distance between source and dest from one side of the source to the other, for counts
// around the byte-wise and block-wise paths.
TEST(MoveOverlappedTest, MatchesAByteByByteModelForEveryOverlap) {
  // The source starts at byte 42 of 124. The largest shift, 41 with count 40, writes bytes 83 to
  // 122, and the smallest, -41, starts at byte 1, so both ends keep a spare byte that shows a
  // write just outside the range.
  constexpr int32_t kMaxCount = 40;
  constexpr ptrdiff_t kSource = kMaxCount + 2;
  constexpr size_t kArea = 2 * kSource + kMaxCount;
  for (int32_t count = 0; count <= kMaxCount; ++count) {
    // At a shift of count the two areas just touch, and at count + 1 they are one byte apart. For
    // count 0 the shifts -1 to 1 must change nothing.
    for (ptrdiff_t offset = -(count + 1); offset <= count + 1; ++offset) {
      std::array<uint8_t, kArea> expected;
      std::iota(expected.begin(), expected.end(), uint8_t{1});
      std::array<uint8_t, kArea> actual = expected;
      ModelMove(expected.data() + kSource, expected.data() + kSource + offset, count);
      MoveOverlapped(actual.data() + kSource, actual.data() + kSource + offset, count);
      ASSERT_EQ(actual, expected) << "offset " << offset << " count " << count;
    }
  }
}

}  // namespace
}  // namespace orv
