// Records of a MEMORY table in slots: placement, deletion, physical navigation and record numbers,
// against a plain vector of slots.
#include "engine/storage/OrvMemoryRecordManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/storage/OrvDesignTimeMode.h"
#include "platform/os/Exception.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// The value takes the first 4 bytes; the other 8 keep the filler byte.
constexpr int32_t kRecordSize = 12;

// Gives each test an empty manager of 12-byte records that grows by 4 slots, so adding a fifth
// record already copies both blocks into larger ones. The helpers hide the record id handling and
// the navigation structure.
class MemoryRecordManagerTest : public ::testing::Test {
protected:
  // A record whose first bytes hold value.
  static std::vector<uint8_t> Record(int32_t value) {
    std::vector<uint8_t> record(kRecordSize, 0xAB);
    StoreValue(record.data(), value);
    return record;
  }
  int32_t Add(int32_t value) {
    // The id starts with values no add can answer, so the checks show that AddRecord sets both
    // parts.
    TOrvPageItemID id{-7, 3};
    EXPECT_TRUE(Records.AddRecord(0, Record(value).data(), id));
    EXPECT_EQ(id.PageItemNo, 0);
    return id.PageNo;
  }
  bool Delete(int32_t slot) {
    // The id is a local copy, so a move to the prior live slot is lost here; the test that needs
    // it calls DeleteRecord itself.
    TOrvPageItemID id{slot, 0};
    return Records.DeleteRecord(0, id);
  }
  // Reads one record; answers the result and, for grrOK, the slot and value read.
  TOrvGetRecordResult Read(TOrvGetRecordMode mode, int32_t from, bool first, bool last,
                           int32_t* slot = nullptr, int32_t* value = nullptr) {
    std::vector<uint8_t> buffer(kRecordSize);
    TOrvNavigationInfo info;
    info.GetRecordMode = mode;
    info.RecordID = {from, 0};
    info.RecordBuffer = buffer.data();
    info.FirstPosition = first;
    info.LastPosition = last;
    Records.GetRecordBuffer(0, info);
    if (info.GetRecordResult == grrOK) {
      // A successful read must clear both flags, or the next read would start from the end again
      // instead of from RecordID.
      EXPECT_FALSE(info.FirstPosition);
      EXPECT_FALSE(info.LastPosition);
      if (slot) *slot = info.RecordID.PageNo;
      if (value) *value = LoadValue<int32_t>(buffer.data());
    }
    return info.GetRecordResult;
  }

  TOrvMemoryRecordManager Records{kRecordSize, 4};
};

TEST_F(MemoryRecordManagerTest, FirstRecordTakesSlotZeroAgainAfterAllAreDeleted) {
  EXPECT_EQ(Read(grmNext, 0, true, false), grrEOF);
  EXPECT_EQ(Add(1), 0);
  EXPECT_EQ(Add(2), 1);
  EXPECT_TRUE(Delete(0));
  EXPECT_TRUE(Delete(1));
  EXPECT_EQ(Records.GetRecordCount(), 0);
  EXPECT_EQ(Records.GetFirstRecordID(), 0);
  EXPECT_EQ(Records.GetLastRecordID(), 0);
  EXPECT_EQ(Add(3), 0);
}

TEST_F(MemoryRecordManagerTest, DeletingTheLastSlotHandsBackThePriorLiveSlot) {
  for (int32_t i = 0; i < 5; ++i) Add(i);
  // Slot 3 goes first, so that deleting slot 4 has to step over a deleted slot before it reaches
  // 2.
  ASSERT_TRUE(Delete(3));
  TOrvPageItemID id{4, 0};
  ASSERT_TRUE(Records.DeleteRecord(0, id));
  EXPECT_EQ(id.PageNo, 2);
  EXPECT_EQ(Records.GetLastRecordID(), 2);
  EXPECT_EQ(Add(9), 3);  // the slot after the highest live one
}

TEST_F(MemoryRecordManagerTest, RecordNumbersSkipDeletedSlots) {
  for (int32_t i = 0; i < 10; ++i) Add(i);
  EXPECT_EQ(Records.RecNoToRecordID(9), 8);  // no deletion yet: slot + 1 both ways
  EXPECT_EQ(Records.RecordIDToRecNo(8), 9);
  // Slot 8 is the first bit of the second flag byte, so the lookups below cross a full byte of
  // eight live records and then meet a deleted slot.
  ASSERT_TRUE(Delete(8));
  EXPECT_EQ(Records.RecNoToRecordID(9), 9);
  EXPECT_EQ(Records.RecordIDToRecNo(9), 9);
  // Nine records are left, so number 10 is past the end although slot 9 is live.
  EXPECT_EQ(Records.RecNoToRecordID(10), -1);
  EXPECT_EQ(Records.RecNoToRecordID(0), -1);
  EXPECT_EQ(Records.RecordIDToRecNo(10), -1);
}

TEST_F(MemoryRecordManagerTest, NavigationStopsAtBothEnds) {
  for (int32_t i = 0; i < 3; ++i) Add(i);
  EXPECT_EQ(Read(grmNext, 2, false, false), grrEOF);
  EXPECT_EQ(Read(grmPrior, 0, false, false), grrBOF);
  EXPECT_EQ(Read(grmPrior, 0, true, false), grrBOF);
  // Before the first record or after the last there is no current one, so this is an error and not
  // an end of the table.
  EXPECT_EQ(Read(grmCurrent, 0, true, false), grrError);
  EXPECT_EQ(Read(grmNext, 0, false, true), grrEOF);
  EXPECT_EQ(Read(grmCurrent, 0, false, true), grrError);
  int32_t slot = -1;
  EXPECT_EQ(Read(grmPrior, 0, false, true, &slot), grrOK);
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(Read(grmCurrent, 3, false, false), grrError);
  EXPECT_EQ(Read(grmNext, -100, false, false, &slot), grrOK);
  EXPECT_EQ(slot, 0);
}

TEST_F(MemoryRecordManagerTest, UpdateNeedsALiveSlot) {
  for (int32_t i = 0; i < 3; ++i) Add(i);
  ASSERT_TRUE(Delete(1));
  // Refused updates must leave the table state alone, and one accepted update moves it by exactly
  // 1.
  const int32_t state = Records.GetTableState();
  EXPECT_FALSE(Records.UpdateRecord(0, Record(5).data(), {1, 0}));  // deleted
  EXPECT_FALSE(Records.UpdateRecord(0, Record(5).data(), {3, 0}));  // past the last
  EXPECT_FALSE(Records.UpdateRecord(0, Record(5).data(), {-1, 0}));
  EXPECT_EQ(Records.GetTableState(), state);
  EXPECT_TRUE(Records.UpdateRecord(0, Record(5).data(), {2, 0}));
  EXPECT_EQ(Records.GetTableState(), state + 1);
  int32_t value = 0;
  EXPECT_EQ(Read(grmCurrent, 2, false, false, nullptr, &value), grrOK);
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(Delete(1));
  EXPECT_FALSE(Delete(7));
}

TEST_F(MemoryRecordManagerTest, ApproximateRecordNumbersSpreadOverTheLiveRange) {
  EXPECT_EQ(Records.GetApproximateRecNo(0, {0, 0}), -1);
  Add(0);
  EXPECT_EQ(Records.GetApproximateRecNo(0, {0, 0}), 1);
  for (int32_t i = 1; i < 11; ++i) Add(i);
  ASSERT_TRUE(Delete(0));
  // Live slots 1..10, ten records: slot s is about record s.
  EXPECT_EQ(Records.GetApproximateRecNo(0, {1, 0}), 1);
  EXPECT_EQ(Records.GetApproximateRecNo(0, {10, 0}), 10);
  EXPECT_EQ(Records.GetApproximateRecNo(0, {5, 0}), 5);  // 4/9 x 9 + 1
  // Slot 0 was deleted and the first live slot is now 1, so slot 0 lies outside the range.
  EXPECT_EQ(Records.GetApproximateRecNo(0, {0, 0}), -1);
  EXPECT_EQ(Records.GetApproximateRecNo(0, {11, 0}), -1);
}

TEST_F(MemoryRecordManagerTest, EmptyingFreesEverythingAndMovesTheTableStateOn) {
  // Nine records take three growths, to 4, 8 and 12 slots, and two bytes of flags.
  for (int32_t i = 0; i < 9; ++i) Add(i);
  const int32_t state = Records.GetTableState();
  Records.Empty(0);
  EXPECT_EQ(Records.GetRecordCount(), 0);
  EXPECT_EQ(Records.GetAllocatedRecordCount(), 0);
  EXPECT_NE(Records.GetTableState(), state);
  EXPECT_EQ(Add(1), 0);
}

TEST(MemoryRecordManagerCreate, RecordSizeZeroIsAcceptedOnlyInDesignTime) {
  EXPECT_EQ(testing::Raised([] { TOrvMemoryRecordManager(0, 10); }).Message,
            "Invalid record size = 0 - Native error: 10011");
  EXPECT_EQ(NativeErrorOf([] { TOrvMemoryRecordManager(-4, 10); }), 10011);
  // The flag is global and the constructor is what checks it, so it is set for just that call and
  // put back before anything else runs.
  DesignTimeMode = true;
  TOrvMemoryRecordManager empty(0, 10);
  DesignTimeMode = false;
  TOrvPageItemID id;
  // With a record size of 0 there is nothing to copy, so a null buffer is accepted and the slot is
  // still counted.
  EXPECT_TRUE(empty.AddRecord(0, nullptr, id));
  EXPECT_EQ(empty.GetRecordCount(), 1);
}

TEST(MemoryRecordManagerCreate, RecordsThatCannotFitOneBlockAreRefusedWithFalse) {
  // Four records of 0x40000000 bytes make 4294967296 bytes, a product that would wrap to 0 in 32
  // bits.
  TOrvMemoryRecordManager huge(0x40000000, 4);
  TOrvPageItemID id;
  // One byte is enough, because the add fails in Grow before it copies from the buffer.
  std::vector<uint8_t> record(1);
  EXPECT_FALSE(huge.AddRecord(0, record.data(), id));
  EXPECT_EQ(huge.GetRecordCount(), 0);
}

TEST(MemoryRecordManagerBase, AbstractOperationsRaise) {
  TOrvBaseRecordManager base(4);
  TOrvPageItemID id;
  EXPECT_THROW(base.Empty(0), EAbstractError);
  EXPECT_THROW(base.AddRecord(0, nullptr, id), EAbstractError);
  EXPECT_THROW(base.GetApproximateRecNo(0, id), EAbstractError);
}

// Random inserts, updates and deletes against a vector of slots (value, or -1 when deleted).
TEST_F(MemoryRecordManagerTest, RandomChangesAgreeWithAVectorOfSlots) {
  // The suite runs three seeds; ORV_FULL_CAMPAIGNS runs a hundred.
  const int32_t runCount = std::getenv("ORV_FULL_CAMPAIGNS") != nullptr ? 100 : 3;
  for (int32_t run = 0; run < runCount; ++run) {
    SCOPED_TRACE("seed " + std::to_string(run));
    // The run number is the seed, so the number shown in a failure trace repeats the same
    // sequence.
    std::mt19937 rng(run);
    // Growing by 3 gives sizes such as 3, 6 and 9, so most growths end in the middle of a flag
    // byte.
    TOrvMemoryRecordManager records(kRecordSize, 3);
    // The model holds one value per slot and drops deleted slots from its end, so its last element
    // is live whenever it has any.
    std::vector<int32_t> slots;
    auto liveSlots = [&] {
      std::vector<int32_t> live;
      for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s] >= 0) live.push_back(static_cast<int32_t>(s));
      }
      return live;
    };
    for (int32_t step = 0; step < 1500; ++step) {
      std::vector<int32_t> live = liveSlots();
      // Of ten equally likely kinds, 0 to 4 add, 5 and 6 update and 7 to 9 delete. An empty table
      // always adds, since an update needs a live slot to choose.
      const int32_t kind = std::uniform_int_distribution<int32_t>(0, 9)(rng);
      if (kind < 5 || live.empty()) {
        TOrvPageItemID id;
        ASSERT_TRUE(records.AddRecord(0, Record(step).data(), id));
        const size_t expected = live.empty() ? 0 : live.back() + 1;
        ASSERT_EQ(id.PageNo, static_cast<int32_t>(expected));
        slots.resize(std::max(slots.size(), expected + 1), -1);
        slots[expected] = step;
      } else if (kind < 7) {
        const int32_t slot = live[rng() % live.size()];
        // Added values stay below 1500, so a value from 100000 up can only come from an update,
        // and a lost one shows.
        slots[slot] = step + 100000;
        ASSERT_TRUE(records.UpdateRecord(0, Record(slots[slot]).data(), {slot, 0}));
      } else {
        // The range runs from -1 to one past the last slot, so deletes also hit deleted slots and
        // both sides of the range, where the manager must answer false.
        const int32_t slot = std::uniform_int_distribution<int32_t>(-1, slots.size())(rng);
        const bool wasLive =
            slot >= 0 && slot < static_cast<int32_t>(slots.size()) && slots[slot] >= 0;
        TOrvPageItemID id{slot, 0};
        ASSERT_EQ(records.DeleteRecord(0, id), wasLive);
        if (wasLive) slots[slot] = -1;
        while (!slots.empty() && slots.back() < 0) slots.pop_back();
      }

      live = liveSlots();
      ASSERT_EQ(records.GetRecordCount(), static_cast<int64_t>(live.size()));
      if (live.empty()) continue;
      ASSERT_EQ(records.GetFirstRecordID(), live.front());
      ASSERT_EQ(records.GetLastRecordID(), live.back());
      // The first and last slots are compared after each step that leaves records; the full walk
      // below waits for every fiftieth step.
      if (step % 50 != 0) continue;
      // Record numbers both ways, and a walk each way over every live record.
      for (size_t k = 0; k < live.size(); ++k) {
        ASSERT_EQ(records.RecNoToRecordID(k + 1), live[k]);
        ASSERT_EQ(records.RecordIDToRecNo(live[k]), static_cast<int64_t>(k + 1));
      }
      std::vector<uint8_t> buffer(kRecordSize);
      TOrvNavigationInfo info;
      info.RecordBuffer = buffer.data();
      info.GetRecordMode = grmNext;
      // Set once only: the first read clears it, and each later read goes on from the RecordID the
      // one before left in info.
      info.FirstPosition = true;
      for (int32_t slot : live) {
        records.GetRecordBuffer(0, info);
        ASSERT_EQ(info.GetRecordResult, grrOK);
        ASSERT_EQ(info.RecordID.PageNo, slot);
        ASSERT_EQ(LoadValue<int32_t>(buffer.data()), slots[slot]);
      }
      records.GetRecordBuffer(0, info);
      ASSERT_EQ(info.GetRecordResult, grrEOF);
      info.GetRecordMode = grmPrior;
      // RecordID still names the last record after the end was met, so Prior without this flag
      // would skip that record.
      info.LastPosition = true;
      for (auto it = live.rbegin(); it != live.rend(); ++it) {
        records.GetRecordBuffer(0, info);
        ASSERT_EQ(info.GetRecordResult, grrOK);
        ASSERT_EQ(info.RecordID.PageNo, *it);
      }
      records.GetRecordBuffer(0, info);
      ASSERT_EQ(info.GetRecordResult, grrBOF);
    }
  }
}

}  // namespace
}  // namespace orv
