// Record bitmaps by record id: record numbers as ranks of set bits, records as selections, against
// brute force over a plain vector of visibility.
#include "engine/storage/OrvRecordBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/storage/OrvMemoryRecordManager.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Exception.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// A table whose bit of a record is its slot, as in the MEMORY engine.
class SlotTableData : public TOrvTableData {
public:
  // The bitmap reads the table state through the record manager, so GetOutdated needs a real one
  // here.
  SlotTableData() : TOrvTableData(nullptr) {
    FRecordManager = std::make_unique<TOrvMemoryRecordManager>(4, 10);
  }
  int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) override {
    // The slot travels in PageNo and serves directly as the bit number, so the tests can speak of
    // bits and records interchangeably.
    return recordID.PageNo;
  }
  TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) override {
    return {static_cast<int32_t>(bitmapRecNo), 0};
  }
};

TOrvPageItemID Id(int32_t slot) { return {slot, 0}; }

class RecordBitmapTest : public ::testing::Test {
protected:
  SlotTableData Table;
  TOrvRecordBitmap Bitmap{&Table};
};

TEST_F(RecordBitmapTest, ANewBitmapIsEmptyAndInactive) {
  EXPECT_EQ(Bitmap.GetSize(), 0);
  EXPECT_EQ(Bitmap.GetRecordCount(), 0);
  EXPECT_EQ(Bitmap.GetTableState(), -1);
  EXPECT_FALSE(Bitmap.GetActive());
  EXPECT_FALSE(Bitmap.IsRecordVisible(Id(0)));
  EXPECT_EQ(Bitmap.GetRecNoByRecordID(Id(0)), -1);
  EXPECT_EQ(NativeErrorOf([] { TOrvRecordBitmap nil(nullptr); }), 10425);
}

TEST_F(RecordBitmapTest, RecordNumbersCountTheSetBits) {
  Bitmap.ShowRecord(Id(2));
  Bitmap.ShowRecord(Id(5));
  EXPECT_EQ(Bitmap.GetSize(), 6);
  EXPECT_FALSE(Bitmap.IsRecordVisible(Id(3)));  // grown bits stay clear
  // Bits 2 and 5 are set, so slot 5 is the second visible record; once slot 2 is hidden below, it
  // becomes the first.
  EXPECT_EQ(Bitmap.GetRecNoByRecordID(Id(5)), 2);
  EXPECT_EQ(Bitmap.GetRecordIDByRecNo(1), Id(2));
  // Slot 9 is not below the size of 6, and slot -1 is no bit at all; asking for either number
  // answers -1 without growing the bitmap.
  EXPECT_EQ(Bitmap.GetRecNoByRecordID(Id(9)), -1);
  EXPECT_EQ(Bitmap.GetRecNoByRecordID(Id(-1)), -1);
  // Two bits are set, so 3 and 0 are the nearest numbers outside the valid 1..2.
  EXPECT_EQ(NativeErrorOf([&] { Bitmap.GetRecordIDByRecNo(3); }), 10428);
  EXPECT_EQ(NativeErrorOf([&] { Bitmap.GetRecordIDByRecNo(0); }), 10428);
  Bitmap.HideRecord(Id(2));
  EXPECT_EQ(Bitmap.GetRecNoByRecordID(Id(5)), 1);
  // Reading slot -1 gave an answer, but writing it has no bit to grow to and must raise.
  EXPECT_THROW(Bitmap.ShowRecord(Id(-1)), ERangeError);
}

TEST_F(RecordBitmapTest, AfterSetAllBitsRecordNumberKIsBitKMinusOne) {
  Bitmap.SetSize(10);
  Bitmap.SetAllBits();
  for (int32_t k = 1; k <= 10; ++k) {
    EXPECT_EQ(Bitmap.GetRecordIDByRecNo(k), Id(k - 1));
    EXPECT_EQ(Bitmap.GetRecNoByRecordID(Id(k - 1)), k);
  }
}

TEST_F(RecordBitmapTest, ChangingARecordDropsAnIndexBasedBitmap) {
  Bitmap.SetSize(8);
  Bitmap.SetAllBits();
  Bitmap.SetActive(true);
  Bitmap.SetIndexBased(true);
  Bitmap.HideRecord(Id(3));
  EXPECT_FALSE(Bitmap.GetActive());
  EXPECT_EQ(Bitmap.GetSize(), 0);
  // The drop switched the bitmap off but kept it index-based, so only the active flag is set again
  // to see ShowRecord drop it too.
  Bitmap.SetActive(true);
  Bitmap.ShowRecord(Id(3));
  EXPECT_FALSE(Bitmap.GetActive());
  EXPECT_EQ(Bitmap.GetSize(), 0);
}

TEST_F(RecordBitmapTest, AFilledBitmapIsOutdatedOnceTheTableChanges) {
  Bitmap.SetTableState(Table.GetRecordManager()->GetTableState());
  EXPECT_FALSE(Bitmap.GetOutdated());
  TOrvPageItemID id;
  const int32_t record = 0;
  // Adding a record raises the manager's table state by one, past the value stored in the bitmap.
  ASSERT_TRUE(Table.GetRecordManager()->AddRecord(0, &record, id));
  EXPECT_TRUE(Bitmap.GetOutdated());
}

TEST_F(RecordBitmapTest, RanksSelectionsAndWalksAgreeWithBruteForce) {
  // The fixed seed repeats the same steps on every run, so a failure can be reproduced.
  std::mt19937 rng(5);
  std::vector<bool> visible(300);
  for (int32_t step = 0; step < 2000; ++step) {
    const int32_t slot = static_cast<int32_t>(rng() % visible.size());
    // Two steps in three show a record, which keeps a mix of set and clear bits; hiding a slot
    // that is already clear or beyond the size occurs as well.
    const bool show = rng() % 3 != 0;
    if (show) {
      Bitmap.ShowRecord(Id(slot));
    } else {
      Bitmap.HideRecord(Id(slot));
    }
    visible[slot] = show;
    // The full comparison runs at steps 0, 100 and so on up to 1900, which is 20 times in all.
    if (step % 100 != 0) continue;
    std::vector<int32_t> set;
    for (int32_t s = 0; s < 300; ++s) {
      if (visible[s]) set.push_back(s);
    }
    ASSERT_EQ(Bitmap.GetRecordCount(), static_cast<int64_t>(set.size()));
    int64_t rank = 0;
    // The bitmap reaches only as far as the highest slot touched so far, so the loop ends at its
    // size and not at 300. The rank is checked at clear slots too, where it stays that of the last
    // visible one.
    for (int32_t s = 0; s < Bitmap.GetSize(); ++s) {
      rank += visible[s] ? 1 : 0;
      ASSERT_EQ(Bitmap.IsRecordVisible(Id(s)), visible[s]);
      ASSERT_EQ(Bitmap.GetRecNoByRecordID(Id(s)), rank) << s;
    }
    for (size_t k = 0; k < set.size(); ++k) {
      ASSERT_EQ(Bitmap.GetRecordIDByRecNo(static_cast<int64_t>(k) + 1), Id(set[k]));
    }
    // Forward and backward walks give the visible records in order.
    TOrvPageItemID found;
    std::vector<int32_t> walked;
    // The same variable is passed as current and found record. That works because FindRecord maps
    // the current id to its bit before it writes the result.
    for (bool more = Bitmap.FindRecord(true, true, Id(0), found); more;
         more = Bitmap.FindRecord(false, true, found, found)) {
      walked.push_back(found.PageNo);
    }
    ASSERT_EQ(walked, set);
    walked.clear();
    for (bool more = Bitmap.FindRecord(true, false, Id(0), found); more;
         more = Bitmap.FindRecord(false, false, found, found)) {
      // Inserting at the front turns the backward walk into ascending order, so it can be compared
      // with the same list.
      walked.insert(walked.begin(), found.PageNo);
    }
    ASSERT_EQ(walked, set);
  }
}

}  // namespace
}  // namespace orv
