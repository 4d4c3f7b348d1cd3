// One page: its fresh header, buffers owned and lent, enlarging, and the table-state
// stamps per session.
#include "engine/storage/OrvPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "testing/FakePageManager.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

std::vector<uint8_t> Bytes(const uint8_t* p, size_t n) { return {p, p + n}; }

class PageTest : public ::testing::Test {
protected:
  // The fake hands out 64-byte pages with a 40-byte header, which leaves the 24 bytes of page data
  // checked below.
  testing::TFakePageManager Cache{64, 40};
  TOrvPage Page{Cache};
};

TEST_F(PageTest, ANewBufferHoldsAFreshHeaderAndKeepsReservedBytesOnInit) {
  EXPECT_EQ(Page.GetPageNo(), -1);
  EXPECT_TRUE(Page.GetOwnBuffer());
  EXPECT_TRUE(Page.GetEncryptionEnabled());
  Page.AllocPageBuffer();
  // The expected header is stored over 40 zero bytes, so any byte Store leaves alone must be zero
  // in a new page buffer as well.
  std::vector<uint8_t> fresh(40);
  TOrvDiskPageHeader().Store(fresh.data());
  EXPECT_EQ(Bytes(Page.GetPageBuffer(), 40), fresh);
  EXPECT_EQ(Bytes(Page.GetPageData(), 24), std::vector<uint8_t>(24, 0));
  EXPECT_EQ(Page.GetPageDataSize(), 24);

  // Overwriting the whole page with a pattern shows which bytes InitHeader writes: 0 to 31 must
  // come back as the fresh header, while the reserved bytes 32 to 39 must still hold 0x5A.
  std::memset(Page.GetPageBuffer(), 0x5A, 64);
  Page.InitHeader();
  EXPECT_EQ(Bytes(Page.GetPageBuffer(), 32), Bytes(fresh.data(), 32));
  EXPECT_EQ(Bytes(Page.GetPageBuffer() + 32, 8), std::vector<uint8_t>(8, 0x5A));
  EXPECT_EQ(Page.GetHeaderPageType(), 0);
  Page.SetHeaderState(77);
  EXPECT_EQ(Page.GetPageHeader().State, 77);
}

TEST_F(PageTest, WithoutAHeaderInitHeaderWritesNothing) {
  testing::TFakePageManager headerless(64, 0);
  TOrvPage page(headerless);
  std::vector<uint8_t> slot(64, 0x5A);
  page.BorrowPageBuffer(slot.data());
  page.InitHeader();
  EXPECT_EQ(slot, std::vector<uint8_t>(64, 0x5A));
  EXPECT_EQ(page.GetPageData(), slot.data());
}

TEST_F(PageTest, EnlargingKeepsTheContentAndOwnsTheResult) {
  // Without a buffer there is nothing to enlarge (20038); further down, 63 bytes would cut off the
  // end of a 64-byte page (20039).
  EXPECT_EQ(NativeErrorOf([&] { Page.EnlargePageBuffer(128); }), 20038);
  std::vector<uint8_t> slot(64);
  for (int i = 0; i < 64; ++i) slot[i] = static_cast<uint8_t>(i);
  Page.BorrowPageBuffer(slot.data());
  EXPECT_EQ(NativeErrorOf([&] { Page.EnlargePageBuffer(63); }), 20039);
  Page.EnlargePageBuffer(100);
  EXPECT_TRUE(Page.GetOwnBuffer());
  EXPECT_NE(Page.GetPageBuffer(), slot.data());
  EXPECT_EQ(Bytes(Page.GetPageBuffer(), 64), slot);
  EXPECT_EQ(MemoryManager().GetMemoryBufferSize(Page.GetPageBuffer()), 100);
  // Byte 99 is the last one of the 100-byte block. That it survives the next call shows that the
  // whole old block is carried over, not just the 64 bytes of a page.
  Page.GetPageBuffer()[99] = 1;
  Page.EnlargePageBuffer(200);  // owned: resized in place of the old block
  EXPECT_EQ(Bytes(Page.GetPageBuffer(), 64), slot);
  EXPECT_EQ(Page.GetPageBuffer()[99], 1);
  EXPECT_EQ(MemoryManager().GetMemoryBufferSize(Page.GetPageBuffer()), 200);
}

TEST_F(PageTest, OwnershipOfTheBufferCanBeHandedOverAndTakenBack) {
  Page.AllocPageBuffer();
  uint8_t* buffer = Page.GetPageBuffer();
  Page.SetOwnBuffer(false);
  Page.FreeAndNilPageBuffer();  // not owned: only forgotten
  // The memory manager still knows the block with its 64 bytes, so forgetting the pointer did not
  // release it.
  EXPECT_EQ(MemoryManager().GetMemoryBufferSize(buffer), 64);
  // The page has dropped its pointer, so the buffer must be lent again before ownership is taken
  // back; the flag alone would leave the block without anyone to free it.
  Page.BorrowPageBuffer(buffer);
  Page.SetOwnBuffer(true);  // freed with the page
}

TEST_F(PageTest, TableStatesAreStampsPerSessionOfTableStateAndGeneration) {
  TOrvPageTableStateInfo info;
  EXPECT_FALSE(Page.GetTableState(-2, info));
  EXPECT_FALSE(Page.GetTableState(-7, info));
  Page.SetTableState(3, 10, 5, 1);
  ASSERT_TRUE(Page.GetTableState(3, info));
  EXPECT_TRUE(info.Matches(10, 5, 1));
  EXPECT_FALSE(info.Matches(11, 5, 1));        // another table
  EXPECT_FALSE(info.Matches(10, 5, 2));        // a table state that started again
  EXPECT_FALSE(Page.GetTableState(-2, info));  // grown slots are unassigned
  EXPECT_FALSE(Page.GetTableState(2, info));
  // Session -2 has a slot of its own beside the numbers from 0 up. Below it, storing raises 20330,
  // while reading, as with -7 above, just answers false.
  Page.SetTableState(-2, 10, 6, 1);
  ASSERT_TRUE(Page.GetTableState(-2, info));
  EXPECT_EQ(info.TableState, 6);
  EXPECT_EQ(NativeErrorOf([&] { Page.SetTableState(-3, 1, 1, 1); }), 20330);
}

}  // namespace
}  // namespace orv
