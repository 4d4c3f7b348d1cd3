/*
 * Checks the locks file of one table through two objects, FA and FB, that open the same start page
 * over separate page managers, so that a lock taken through one is looked for through the other.
 * The fixture makes the file and opens it twice before a test body runs. The tests then cover the
 * byte layout, a record id split over two pages, the view other sessions get of a lock, and the
 * error codes. Where the stored bytes themselves matter, they are read through a raw direct-access
 * file.
 */
#include "engine/file/OrvTableLocksFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::Raised;
using testing::TTestDatabase;

// A table's locks file for 500 sessions, seen by two programs.
class TableLocksFileTest : public ::testing::Test {
protected:
  TableLocksFileTest()
      : FStartPageNo(FDatabase.CreateLocksFile(500)),
        FManagerA(FDatabase.Open()),
        FManagerB(FDatabase.Open()),
        FA(*FManagerA),
        FB(*FManagerB) {
    FA.OpenFile(FStartPageNo);
    FB.OpenFile(FStartPageNo);
  }

  // Construction follows this order: the database comes first because the start page and both
  // managers are taken from it. Destruction runs backwards, so FA and FB go before the managers
  // they refer to.
  TTestDatabase FDatabase;
  int32_t FStartPageNo;
  std::unique_ptr<TOrvDiskPageManager> FManagerA, FManagerB;
  TOrvTableLocksFile FA, FB;
};

TEST_F(TableLocksFileTest, FileForFiveHundredSessionsHoldsTwelveBytesEachOnTwoPages) {
  EXPECT_EQ(FA.GetMaxSessionCount(), 500);
  EXPECT_EQ(FA.GetStartPageNo(), FStartPageNo);
  TOrvInternalDBDirectAccessFile raw(*FManagerA, ptTableLocks);
  raw.OpenFile(FStartPageNo);
  EXPECT_EQ(raw.GetSize(), 6000);
  // 6000 bytes do not fit one page: the first takes content bytes 0 to 4045, the second the
  // remaining 1954.
  EXPECT_EQ(raw.GetFilePages().ItemCount, 2);
  // With N = 500: 4 x 500 + 7 = 2007, 5 x 500 + 7 = 2507 and 6 x 500 + 6 x 7 = 3042.
  EXPECT_EQ(FA.GetTableLockByteNo(7, ltRW), 2007);
  EXPECT_EQ(FA.GetRecordLockByteNo(7), 2507);
  EXPECT_EQ(FA.GetLockedRecordPosition(7), 3042);
}

TEST_F(TableLocksFileTest, RecordSlotCrossingAPageIsWrittenAndReadBackWhole) {
  // Session 174's slot is content bytes 4044 to 4049: the first page ends after byte 4045.
  const TOrvPageItemID record{0x01020304, 0x0506};
  ASSERT_TRUE(FA.LockRecord(174, record));
  TOrvInternalDBDirectAccessFile raw(*FManagerB, ptTableLocks);
  raw.OpenFile(FStartPageNo);
  std::vector<uint8_t> slot(6);
  raw.ReadBuffer(slot.data(), 6, FA.GetLockedRecordPosition(174));
  // Both numbers are stored low byte first. Bytes 04 03 end the first page; 02 01 06 05 begin the
  // second.
  EXPECT_EQ(slot, HexToBytes("04030201 0605"));
  EXPECT_TRUE(FB.IsRecordLockedByAnyOtherSession(3, record));
  EXPECT_FALSE(FB.IsRecordLockedByAnyOtherSession(3, {0x01020304, 0x0507}));
  EXPECT_FALSE(FA.IsRecordLockedByAnyOtherSession(174, record));
  // The slot keeps the record after the unlock; the free record-lock byte makes it stale.
  ASSERT_TRUE(FA.UnlockRecord(174, record));
  raw.ReadBuffer(slot.data(), 6, FA.GetLockedRecordPosition(174));
  EXPECT_EQ(slot, HexToBytes("04030201 0605"));
  EXPECT_FALSE(FB.IsRecordLockedByAnyOtherSession(3, record));
}

TEST_F(TableLocksFileTest, TableLockBytesAreSeenByOtherSessionsOnly) {
  ASSERT_TRUE(FA.LockTable(0, ltS));
  EXPECT_FALSE(FA.IsTableLockedByAnyOtherSession(0, ltS));
  EXPECT_TRUE(FB.IsTableLockedByAnyOtherSession(499, ltS));
  // Session 0's ltS forbids ltRW to session 499, the highest id in the file, but not ltSIRW.
  EXPECT_FALSE(FB.IsTableLockAllowed(499, ltRW, false));
  EXPECT_TRUE(FB.IsTableLockAllowed(499, ltSIRW, false));
  // ltX has no byte: it is neither taken nor seen here.
  EXPECT_FALSE(FB.LockTable(1, ltX));
  EXPECT_FALSE(FB.IsTableLockedByAnyOtherSession(1, ltX));
  EXPECT_TRUE(FA.UnlockTable(0, ltS));
  EXPECT_TRUE(FB.IsTableLockAllowed(499, ltX, false));
}

TEST_F(TableLocksFileTest, SessionOutsideTheFileOrAMissingFileIsRefused) {
  const EOrvException e = Raised([&] { FA.LockTable(500, ltS); });
  EXPECT_EQ(e.NativeError, 20200);
  EXPECT_EQ(e.Message,
            "Cannot set table lock. Try to repair the database or increase number of allowed "
            "connections - Native error: 20200");
  EXPECT_EQ(NativeErrorOf([&] { FA.LockRecord(-2, {}); }), 20200);

  TOrvTableLocksFile closed(*FManagerA);
  // A closed object has N = 0, so session 0 is out of range as well; expecting these codes and not
  // 20200 fixes that the open file is checked before the session id.
  const std::pair<int32_t, std::function<void()>> calls[] = {
      {10483, [&] { closed.GetStartPageNo(); }},
      {10489, [&] { closed.LockTable(0, ltS); }},
      {10490, [&] { closed.IsTableLockedByAnyOtherSession(0, ltS); }},
      {10491, [&] { closed.LockRecord(0, {}); }},
      {10492, [&] { closed.UnlockRecord(0, {}); }},
      {10493, [&] { closed.IsRecordLockedByAnyOtherSession(0, {}); }},
      {10494, [&] { closed.UnlockTable(0, ltS); }},
  };
  for (const auto& [code, call] : calls) EXPECT_EQ(NativeErrorOf(call), code);
}

}  // namespace
}  // namespace orv
