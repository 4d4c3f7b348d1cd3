// One record page: the slots per page, the stored bitmap and slots, slot reuse and the walks over
// occupied slots.
#include "engine/file/OrvSmallRecordPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/OrvPage.h"
#include "testing/FakePageManager.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;

TEST(MaxRecordsOnPage, CountsOneBitAndRBytesPerRecordAndKeepsOneByte) {
  struct TCase {
    int32_t PageDataSize, RecordSize, Slots;
  };
  const TCase cases[] = {
      {4056, 100, 40},     // 32440 / 801
      {24, 3, 7},          // 184 / 25
      {4056, 4054, 1},     // one record and its bit
      {4056, 4055, 0},     // no room for the bit beside the kept byte
      {4056, 0, 32440},    // records of no bytes (design time) cost their bit
      {65495, 0, 0xFFFF},  // never more slots than a page item number counts
      {0, 10, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GetMaxRecordsOnPage(c.PageDataSize, c.RecordSize), c.Slots)
        << c.PageDataSize << " / " << c.RecordSize;
}

// A page of 24 data bytes for records of 3 bytes: 7 slots behind a one-byte bitmap.
class SmallRecordPageTest : public ::testing::Test {
protected:
  SmallRecordPageTest() {
    FPage.AllocPageBuffer();
    FPage.SetPageNo(9);
  }
  TOrvPageItemID Add(const char* record) {
    TOrvPageItemID id;
    FView.AddRecord(record, id);
    return id;
  }
  std::vector<uint8_t> Data() const {
    return {FPage.GetPageData(), FPage.GetPageData() + FPage.GetPageDataSize()};
  }

  testing::TFakePageManager FCache{64, 40};
  TOrvPage FPage{FCache};
  TOrvSmallRecordPage FView{FPage, 3, 7};
};

TEST_F(SmallRecordPageTest, StoresItsBitmapAndSlotsAndReusesTheLowestFreeSlot) {
  EXPECT_EQ(Add("AAA"), (TOrvPageItemID{9, 0}));
  EXPECT_EQ(Add("BBB"), (TOrvPageItemID{9, 1}));
  EXPECT_EQ(Add("CCC"), (TOrvPageItemID{9, 2}));
  EXPECT_TRUE(FView.DeleteRecord({9, 1}));
  EXPECT_FALSE(FView.DeleteRecord({9, 1}));
  FPage.SetIsDirty(false);
  EXPECT_EQ(Add("DDD"), (TOrvPageItemID{9, 1}));
  EXPECT_TRUE(FPage.GetIsDirty());
  EXPECT_EQ(Data(), HexToBytes("07"             // slots 0, 1 and 2 hold records
                               "414141"         // slot 0 "AAA"
                               "444444"         // slot 1 "DDD" over "BBB"
                               "434343"         // slot 2 "CCC"
                               "000000 000000 000000 000000"  // slots 3 to 6
                               "0000"));        // unused
  // A deleted record keeps its bytes until its slot is taken again.
  EXPECT_TRUE(FView.DeleteRecord({9, 2}));
  EXPECT_EQ(Data()[0], 0x03);
  EXPECT_EQ(Data()[7], 'C');
}

TEST_F(SmallRecordPageTest, AFullPageRefusesARecordAndSlotsPastTheLastAreNoRecords) {
  for (int i = 0; i < 7; ++i) Add("xyz");
  EXPECT_EQ(NativeErrorOf([&] { Add("!!!"); }), 20141);
  EXPECT_EQ(FView.GetRecordCount(), 7);
  // Slot 7 is the bitmap's eighth bit, which stays clear; set by damage it still names nothing.
  FPage.GetPageData()[0] = 0xFF;
  EXPECT_EQ(FView.GetRecordData({9, 7}), nullptr);
  EXPECT_EQ(FView.GetRecordData({9, 6}), FPage.GetPageData() + 1 + 6 * 3);
  EXPECT_FALSE(FView.UpdateRecord("abc", {9, 7}));
  EXPECT_FALSE(FView.DeleteRecord({9, 300}));
  EXPECT_EQ(FView.GetRecordCount(), 7);
  // A geometry that does not fit the page is refused.
  EXPECT_EQ(NativeErrorOf([&] { TOrvSmallRecordPage(FPage, 3, 8); }), 20140);
}

TEST_F(SmallRecordPageTest, WalksOccupiedSlotsAndCountsThemForRecordNumbers) {
  TOrvPageItemID id;
  EXPECT_EQ(NativeErrorOf([&] { FView.GetFirstRecordID(id); }), 20143);
  EXPECT_EQ(NativeErrorOf([&] { FView.GetLastRecordID(id); }), 20144);
  for (int i = 0; i < 6; ++i) Add("rec");
  FView.DeleteRecord({9, 0});
  FView.DeleteRecord({9, 3});
  FView.DeleteRecord({9, 5});  // slots 1, 2, 4 hold records
  FView.GetFirstRecordID(id);
  EXPECT_EQ(id, (TOrvPageItemID{9, 1}));
  FView.GetLastRecordID(id);
  EXPECT_EQ(id, (TOrvPageItemID{9, 4}));

  id = {123, 2};  // the page number is taken from the page
  EXPECT_TRUE(FView.GetNextRecordID(id));
  EXPECT_EQ(id, (TOrvPageItemID{9, 4}));
  EXPECT_FALSE(FView.GetNextRecordID(id));
  EXPECT_EQ(id, (TOrvPageItemID{9, 4}));
  id = {9, 1};
  EXPECT_FALSE(FView.GetPriorRecordID(id));
  id = {9, 0xFFFF};  // from past the last slot back to the highest record
  EXPECT_TRUE(FView.GetPriorRecordID(id));
  EXPECT_EQ(id, (TOrvPageItemID{9, 4}));

  const uint16_t slots[] = {1, 2, 4};
  for (int32_t n = 0; n < 3; ++n) {
    FView.GetRecordID(n, id);
    EXPECT_EQ(id, (TOrvPageItemID{9, slots[n]}));
    EXPECT_EQ(FView.GetRecNoOnPage(id), n);
  }
  EXPECT_EQ(NativeErrorOf([&] { FView.GetRecordID(3, id); }), 20146);
  EXPECT_EQ(FView.GetRecordCount(), 3);
}

}  // namespace
}  // namespace orv
