// Memory pages: slots reused lowest first, changes that are storage at once, and the stream form
// that gives every byte back.
#include "engine/storage/OrvMemoryPageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "testing/BytesStream.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

class MemoryPageManagerTest : public ::testing::Test {
protected:
  // Adds a page holding value in its first bytes and applies it; answers its number.
  int32_t AddPage(int32_t value) {
    TOrvPageGuard page = TOrvPageGuard::Add(Pages, 0, 0);
    StoreValue(page->GetPageData(), value);
    const int32_t pageNo = page->GetPageNo();
    page.Put();
    Pages.ApplyChanges(0);
    return pageNo;
  }
  void RemovePage(int32_t pageNo) {
    Pages.RemovePage(0, pageNo);
    Pages.ApplyChanges(0);
  }
  int32_t ValueOf(TOrvMemoryPageManager& pages, int32_t pageNo) {
    return LoadValue<int32_t>(TOrvPageGuard::Get(pages, 0, pageNo, 0)->GetPageData());
  }

  TOrvMemoryPageManager Pages;
};

TEST_F(MemoryPageManagerTest, PagesHaveNoHeaderAndStartEmpty) {
  EXPECT_EQ(Pages.GetPageSize(), 4096);
  EXPECT_EQ(Pages.GetPageHeaderSize(), 0);
  EXPECT_EQ(Pages.GetPageDataSize(), 4096);
  EXPECT_EQ(Pages.GetPageCount(), 0);
  TOrvPageGuard page = TOrvPageGuard::Add(Pages, 0, 12);
  EXPECT_FALSE(page->GetOwnBuffer());
  EXPECT_EQ(std::vector<uint8_t>(page->GetPageBuffer(), page->GetPageBuffer() + 4096),
            std::vector<uint8_t>(4096, 0));
  page.Put();
  Pages.CancelChanges(0);
}

TEST_F(MemoryPageManagerTest, TheLowestFreeSlotIsReused) {
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(AddPage(i), i);
  RemovePage(3);
  RemovePage(1);
  EXPECT_EQ(Pages.GetPageCount(), 3);
  EXPECT_EQ(AddPage(10), 1);
  EXPECT_EQ(AddPage(11), 3);
  EXPECT_EQ(AddPage(12), 5);
  EXPECT_EQ(Pages.GetLastAllocatedPageNo(), 5);
  EXPECT_EQ(ValueOf(Pages, 4), 4);
  // A slot given back keeps its buffer: the new page sees the old bytes, as storage kept them.
  EXPECT_EQ(ValueOf(Pages, 3), 11);
}

TEST_F(MemoryPageManagerTest, SlotsGrowInStepsOfFiftyAndKeepTheirPages) {
  for (int32_t i = 0; i < 120; ++i) AddPage(i * 7);
  EXPECT_EQ(Pages.GetAllocatedPageCount(), 150);
  EXPECT_EQ(Pages.GetPageCount(), 120);
  for (int32_t i = 0; i < 120; ++i) ASSERT_EQ(ValueOf(Pages, i), i * 7);
}

// A manager's slots go back to the memory manager's kept blocks when it goes, uncounted, and the
// next manager's first slots are taken from them, cleared.
TEST(MemoryPageManagerReuseTest, TheSlotsOfAManagerGoneAreTheNextManagersFirstSlots) {
  constexpr size_t kSlots = 50;
  const int64_t heldBefore = MemoryManager().GetTotalMemAllocated();
  const size_t keptBefore = MemoryManager().GetPooledBlockCount();
  {
    TOrvMemoryPageManager first;
    TOrvPageGuard page = TOrvPageGuard::Add(first, 0, 0);
    std::memset(page->GetPageBuffer(), 0xA5, first.GetPageSize());
    page.Put();
    first.ApplyChanges(0);
  }
  // The first manager's slots came from the kept blocks as far as there were any.
  const size_t kept = MemoryManager().GetPooledBlockCount();
  EXPECT_EQ(kept, std::max(keptBefore, kSlots));
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), heldBefore);

  TOrvMemoryPageManager second;
  TOrvPageGuard page = TOrvPageGuard::Add(second, 0, 0);
  EXPECT_EQ(MemoryManager().GetPooledBlockCount(), kept - kSlots);
  EXPECT_EQ(std::vector<uint8_t>(page->GetPageBuffer(), page->GetPageBuffer() + 4096),
            std::vector<uint8_t>(4096, 0));
  page.Put();
  second.CancelChanges(0);
}

TEST_F(MemoryPageManagerTest, ChangesAreStorageAtOnceAndCancelCannotUndoThem) {
  const int32_t pageNo = AddPage(1);
  {
    TOrvPageGuard page = TOrvPageGuard::Get(Pages, 0, pageNo, 0);
    StoreValue(page->GetPageData(), 2);
    page->SetIsDirty(true);
  }
  Pages.CancelChanges(0);
  EXPECT_EQ(ValueOf(Pages, pageNo), 2);
}

TEST_F(MemoryPageManagerTest, AnEnlargedPageIsCopiedBackOnWrite) {
  const int32_t pageNo = AddPage(1);
  {
    TOrvPageGuard page = TOrvPageGuard::Get(Pages, 0, pageNo, 0);
    page->EnlargePageBuffer(8192);
    EXPECT_TRUE(page->GetOwnBuffer());
    StoreValue(page->GetPageData(), 5);
    page->SetIsDirty(true);
  }
  EXPECT_EQ(Pages.FindSessionInfo(0)->DirtyPages.GetItemCount(), 1);
  Pages.ApplyChanges(0);
  Pages.SetCacheCapacity(0);
  TOrvPageGuard::Get(Pages, 0, pageNo, 0);  // the released page leaves the cache
  EXPECT_EQ(Pages.GetSharedPages().GetItemCount(), 0);
  EXPECT_EQ(ValueOf(Pages, pageNo), 5);
}

// Another session may read a page added and not yet applied (memory slots are storage at once);
// once the add is cancelled that shared copy is stale, and the next add of the number drops it.
TEST_F(MemoryPageManagerTest, AStaleSharedCopyGivesWayToTheNextAddOfItsNumber) {
  TOrvPageGuard::Add(Pages, 0, 0);
  TOrvPageGuard::Get(Pages, 1, 0, 0);
  Pages.CancelChanges(0);
  ASSERT_NE(Pages.GetSharedPages().Find(0), nullptr);

  TOrvPageGuard stale = TOrvPageGuard::Get(Pages, 1, 0, 0);
  EXPECT_EQ(NativeErrorOf([&] { Pages.AddPage(0, 0); }), 20090);
  EXPECT_FALSE(Pages.IsPageAllocated(0));  // the number went back
  EXPECT_EQ(Pages.GetPageCount(), 0);
  stale.Put();

  TOrvPageGuard added = TOrvPageGuard::Add(Pages, 0, 0);
  EXPECT_EQ(added->GetPageNo(), 0);
  EXPECT_EQ(Pages.GetSharedPages().Find(0), nullptr);
  added.Put();
  Pages.ApplyChanges(0);
  EXPECT_EQ(Pages.GetSharedPages().GetItemCount(), 1);
}

TEST_F(MemoryPageManagerTest, NumbersNotInUseAreRefused) {
  const int32_t pageNo = AddPage(1);
  RemovePage(pageNo);
  Pages.RemovePage(0, pageNo);
  EXPECT_EQ(NativeErrorOf([&] { Pages.ApplyChanges(0); }), 20334);
  EXPECT_EQ(NativeErrorOf([&] { TOrvPageGuard::Get(Pages, 0, pageNo, 0); }), 10392);
  EXPECT_EQ(NativeErrorOf([&] { TOrvPageGuard::Get(Pages, 0, 4000, 0); }), 10392);
}

TEST_F(MemoryPageManagerTest, SaveThenLoadGivesEveryByteBack) {
  for (int32_t i = 0; i < 60; ++i) {
    TOrvPageGuard page = TOrvPageGuard::Add(Pages, 0, 0);
    for (int32_t b = 0; b < 4096; ++b) page->GetPageBuffer()[b] = static_cast<uint8_t>(i * 31 + b);
  }
  Pages.ApplyChanges(0);
  RemovePage(7);
  RemovePage(59);
  testing::TBytesStream saved;
  Pages.SaveToStream(saved);

  TOrvMemoryPageManager loaded;
  saved.SetPosition(0);
  loaded.LoadFromStream(saved);
  EXPECT_EQ(loaded.GetPageCount(), 58);
  EXPECT_EQ(loaded.GetAllocatedPageCount(), 100);
  EXPECT_EQ(loaded.GetLastAllocatedPageNo(), 59);
  EXPECT_FALSE(loaded.IsPageAllocated(7));
  testing::TBytesStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(again.Bytes, saved.Bytes);
  for (int32_t i : {0, 6, 8, 58}) {
    TOrvPageGuard page = TOrvPageGuard::Get(loaded, 0, i, 0);
    for (int32_t b = 0; b < 4096; ++b) {
      ASSERT_EQ(page->GetPageBuffer()[b], static_cast<uint8_t>(i * 31 + b)) << i << " " << b;
    }
  }
  // The next page goes to the lowest free slot, as it would have before saving.
  TOrvPageGuard next = TOrvPageGuard::Add(loaded, 0, 0);
  EXPECT_EQ(next->GetPageNo(), 7);
  next.Put();
  loaded.CancelChanges(0);
}

TEST_F(MemoryPageManagerTest, DamagedOrCutStreamsAreRefusedAndChangeNothing) {
  for (int32_t i = 0; i < 3; ++i) AddPage(i);
  testing::TBytesStream saved;
  Pages.SaveToStream(saved);
  const std::vector<uint8_t> good = saved.Bytes;

  struct TDamage {
    int32_t offset;
    int32_t value;
    int32_t code;
  };
  // Offsets: allocated 0, last 4, step 8, page size 12, header size 14, page count 16, map 20.
  for (const TDamage& d : {TDamage{0, -1, 10369}, TDamage{0, 40, 10369}, TDamage{4, 50, 10370},
                           TDamage{8, 0, 10371}, TDamage{12, 4095, 10372}, TDamage{14, 40, 10373},
                           TDamage{16, 2, 10374}, TDamage{16, 51, 10374}, TDamage{4, 1, 10370}}) {
    std::vector<uint8_t> bytes = good;
    if (d.offset == 12 || d.offset == 14) {
      StoreValue(bytes.data() + d.offset, static_cast<uint16_t>(d.value));
    } else {
      StoreValue(bytes.data() + d.offset, d.value);
    }
    testing::TBytesStream damaged(bytes);
    TOrvMemoryPageManager target;
    EXPECT_EQ(NativeErrorOf([&] { target.LoadFromStream(damaged); }), d.code) << d.offset;
    EXPECT_EQ(target.GetAllocatedPageCount(), 0);
  }
  for (size_t cut : {size_t{0}, size_t{3}, size_t{21}, good.size() - 1}) {
    testing::TBytesStream shortened(std::vector<uint8_t>(good.begin(), good.begin() + cut));
    TOrvMemoryPageManager target;
    EXPECT_NE(NativeErrorOf([&] { target.LoadFromStream(shortened); }), 0) << cut;
    EXPECT_EQ(target.GetPageCount(), 0);
  }
}

TEST_F(MemoryPageManagerTest, LoadingWhilePagesAreCachedIsRefused) {
  AddPage(1);
  testing::TBytesStream saved;
  Pages.SaveToStream(saved);
  saved.SetPosition(0);
  EXPECT_EQ(NativeErrorOf([&] { Pages.LoadFromStream(saved); }), 20335);
}

}  // namespace
}  // namespace orv
