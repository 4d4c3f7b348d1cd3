// One page: its fresh header in stored bytes, buffers owned and lent, enlarging, and the table-state
// stamps per session.
#include "engine/storage/OrvPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "testing/FakePageManager.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

std::vector<uint8_t> Bytes(const uint8_t* p, size_t n) { return {p, p + n}; }

TEST(DiskPageHeaderTest, FreshHeaderHasItsStoredBytes) {
  const std::vector<uint8_t> expected = {
      'O',  'R',  'V',  'P',                     // Signature
      0x00, 0x00, 0x00, 0x00,                    // State 0
      0x00, 0x00,                                // PageType 0
      0xFF, 0xFF, 0xFF, 0xFF,                    // NextPageNo -1
      0x00, 0x00, 0x00, 0x00,                    // CRC32 0
      0x00, 0x00, 0x00, 0x00,                    // CRCType, HashType, Cipherype, MACType
      0xFF, 0xFF, 0xFF, 0xFF,                    // ObjectID -1
      0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,        // RecordID (-1, 0)
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Reserved
  };
  std::vector<uint8_t> stored(40, 0xEE);
  TOrvDiskPageHeader::Fresh().Store(stored.data());
  EXPECT_EQ(stored, expected);
}

TEST(DiskPageHeaderTest, EveryFieldHasItsPlace) {
  TOrvDiskPageHeader header = TOrvDiskPageHeader::Fresh();
  header.State = 0x11223344;
  header.PageType = 0x5566;
  header.NextPageNo = 0x778899AA;
  header.CRC32 = 0xBBCCDDEE;
  header.CRCType = 1;
  header.HashType = 2;
  header.Cipherype = 3;
  header.MACType = 4;
  header.ObjectID = 0x01020304;
  header.RecordID = {0x05060708, 0x090A};
  header.Reserved = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> stored(40);
  header.Store(stored.data());
  // Signature, State, PageType, NextPageNo, CRC32, the four type bytes, ObjectID, RecordID
  // (PageNo, PageItemNo), Reserved.
  EXPECT_EQ(stored, testing::HexToBytes("4F525650 44332211 6655 AA998877 EEDDCCBB 01 02 03 04 "
                                        "04030201 08070605 0A09 0102030405060708"));
  const TOrvDiskPageHeader back = TOrvDiskPageHeader::Load(stored.data());
  std::vector<uint8_t> again(40);
  back.Store(again.data());
  EXPECT_EQ(again, stored);
}

class PageTest : public ::testing::Test {
protected:
  testing::TFakePageManager Cache{64, 40};
  TOrvPage Page{Cache};
};

TEST_F(PageTest, ANewBufferHoldsAFreshHeaderAndKeepsReservedBytesOnInit) {
  EXPECT_EQ(Page.GetPageNo(), -1);
  EXPECT_TRUE(Page.GetOwnBuffer());
  EXPECT_TRUE(Page.GetEncryptionEnabled());
  Page.AllocPageBuffer();
  std::vector<uint8_t> fresh(40);
  TOrvDiskPageHeader::Fresh().Store(fresh.data());
  EXPECT_EQ(Bytes(Page.GetPageBuffer(), 40), fresh);
  EXPECT_EQ(Bytes(Page.GetPageData(), 24), std::vector<uint8_t>(24, 0));
  EXPECT_EQ(Page.GetPageDataSize(), 24);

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
  EXPECT_EQ(MemoryManager().GetMemoryBufferSize(buffer), 64);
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
  EXPECT_FALSE(info.Matches(11, 5, 1));  // another table
  EXPECT_FALSE(info.Matches(10, 5, 2));  // a table state that started again
  EXPECT_FALSE(Page.GetTableState(-2, info));  // grown slots are unassigned
  EXPECT_FALSE(Page.GetTableState(2, info));
  Page.SetTableState(-2, 10, 6, 1);
  ASSERT_TRUE(Page.GetTableState(-2, info));
  EXPECT_EQ(info.TableState, 6);
  EXPECT_EQ(NativeErrorOf([&] { Page.SetTableState(-3, 1, 1, 1); }), 20330);
}

}  // namespace
}  // namespace orv
