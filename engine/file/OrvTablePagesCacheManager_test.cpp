/*
 * Drives the cache manager through its public calls alone, without a database or files. Each test
 * builds its own manager, takes and releases locks, records loads with chosen table states and
 * generations, and reads the outcome back through GetWorkTableState or GetIsMostUpdatedLoaded.
 * Together they pin down when a stamp is trusted, when it is dropped, how nested work unwinds and
 * that sessions do not share counts.
 */
#include "engine/file/OrvTablePagesCacheManager.h"

#include <gtest/gtest.h>

#include "testing/RaisedErrors.h"

namespace orv {
namespace {

constexpr int32_t kSession = 3;
constexpr int32_t kTableA = 10;
constexpr int32_t kTableB = 11;

TEST(TablePagesCacheManagerTest, ASessionWorkingWithNoTableTrustsNoPage) {
  TOrvDiskTablePagesCacheManager manager;
  // Values unlike the defaults, so that a write to the stamp would show.
  TOrvDTPCTableStamp stamp{99, 98, 97};
  EXPECT_FALSE(manager.GetWorkTableState(kSession, stamp));
  EXPECT_EQ(stamp.TableID, 99);  // untouched
}

TEST(TablePagesCacheManagerTest, TheWorkTableIsTrustedOnlyWhileLockedAndLoaded) {
  TOrvDiskTablePagesCacheManager manager;
  TOrvDTPCTableStamp stamp;
  manager.BeginWorkWithTable(kSession, kTableA);
  EXPECT_FALSE(manager.GetWorkTableState(kSession, stamp));  // neither locked nor loaded
  EXPECT_EQ(stamp.TableState, -1);

  manager.TableIsSLocked(kSession, kTableA);
  EXPECT_FALSE(manager.GetWorkTableState(kSession, stamp));  // locked, not loaded
  manager.SetIsMostUpdatedLoaded(kSession, kTableA, 7, 2);
  ASSERT_TRUE(manager.GetWorkTableState(kSession, stamp));
  EXPECT_EQ(stamp.TableID, kTableA);
  EXPECT_EQ(stamp.TableState, 7);
  EXPECT_EQ(stamp.Generation, 2);

  // A later load under the same locks keeps the first stamp.
  manager.SetIsMostUpdatedLoaded(kSession, kTableA, 8, 3);
  ASSERT_TRUE(manager.GetWorkTableState(kSession, stamp));
  EXPECT_EQ(stamp.TableState, 7);
  EXPECT_EQ(stamp.Generation, 2);

  // The last lock ending resets the table: the next run loads afresh.
  manager.TableIsSUnlocked(kSession, kTableA);
  EXPECT_FALSE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  EXPECT_FALSE(manager.GetWorkTableState(kSession, stamp));
  // The stamp held 7 from the call before, so -1 shows that a False answer still overwrites it
  // with the reset entry.
  EXPECT_EQ(stamp.TableState, -1);

  // A load while the table is not locked leaves nothing behind: the next load checks the file.
  manager.SetIsMostUpdatedLoaded(kSession, kTableA, 9, 4);
  EXPECT_FALSE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  manager.TableIsSLocked(kSession, kTableA);
  manager.SetIsMostUpdatedLoaded(kSession, kTableA, 10, 5);
  ASSERT_TRUE(manager.GetWorkTableState(kSession, stamp));
  // State 10 and not 9: had the unlocked load been recorded, it would have counted as the first
  // load and kept its stamp.
  EXPECT_EQ(stamp.TableState, 10);
}

TEST(TablePagesCacheManagerTest, LocksOfBothKindsCountAndOnlyTheLastOneResets) {
  TOrvDiskTablePagesCacheManager manager;
  manager.TableIsSLocked(kSession, kTableA);
  manager.TableIsRWLocked(kSession, kTableA);
  manager.SetIsMostUpdatedLoaded(kSession, kTableA, 5, 0);
  // A second lock while one is held keeps what was loaded.
  manager.TableIsSLocked(kSession, kTableA);
  EXPECT_TRUE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  // The ltS count is 2 and the ltRW count 1; these two unlocks leave a sum of 1, so no reset
  // happens.
  manager.TableIsSUnlocked(kSession, kTableA);
  manager.TableIsSUnlocked(kSession, kTableA);
  EXPECT_TRUE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));  // ltRW still held
  // An unlock of a count already 0 stays at 0.
  manager.TableIsSUnlocked(kSession, kTableA);
  // Had the ltS count dropped to -1, the sum with the one ltRW lock would be 0 and the load would
  // be lost.
  EXPECT_TRUE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  manager.TableIsRWUnlocked(kSession, kTableA);
  EXPECT_FALSE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  manager.TableIsRWUnlocked(kSession, kTableA);
  EXPECT_FALSE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  // Had the surplus unlock left the ltRW count at -1, this lock would bring it to 0 and the load
  // below would not be recorded.
  manager.TableIsRWLocked(kSession, kTableA);
  manager.SetIsMostUpdatedLoaded(kSession, kTableA, 6, 0);
  TOrvDTPCTableStamp stamp;
  manager.BeginWorkWithTable(kSession, kTableA);
  ASSERT_TRUE(manager.GetWorkTableState(kSession, stamp));
  EXPECT_EQ(stamp.TableState, 6);
}

TEST(TablePagesCacheManagerTest, NestedWorkTablesUnwindToTheEarlierOne) {
  TOrvDiskTablePagesCacheManager manager;
  // The states become 1000 for kTableA and 1100 for kTableB, so a stamp taken from the wrong table
  // is noticed.
  for (const int32_t table : {kTableA, kTableB}) {
    manager.TableIsSLocked(kSession, table);
    manager.SetIsMostUpdatedLoaded(kSession, table, table * 100, 0);
  }
  TOrvDTPCTableStamp stamp;
  manager.BeginWorkWithTable(kSession, kTableA);
  manager.BeginWorkWithTable(kSession, kTableB);
  ASSERT_TRUE(manager.GetWorkTableState(kSession, stamp));
  EXPECT_EQ(stamp.TableID, kTableB);
  manager.EndWorkWithTable(kSession, kTableB);
  ASSERT_TRUE(manager.GetWorkTableState(kSession, stamp));
  EXPECT_EQ(stamp.TableID, kTableA);
  EXPECT_EQ(stamp.TableState, kTableA * 100);
  manager.EndWorkWithTable(kSession, kTableA);
  // Both tables are still locked and loaded; the empty work list alone makes the answer False.
  EXPECT_FALSE(manager.GetWorkTableState(kSession, stamp));
}

TEST(TablePagesCacheManagerTest, SessionsKeepTheirOwnCountsAndTheEngineSessionHasASlot) {
  TOrvDiskTablePagesCacheManager manager;
  manager.TableIsSLocked(-2, kTableA);
  manager.SetIsMostUpdatedLoaded(-2, kTableA, 1, 0);
  EXPECT_TRUE(manager.GetIsMostUpdatedLoaded(-2, kTableA));
  // Sessions -2, -1 and 3 use slots 0, 1 and 5. Asking about the later ones grows the vector, but
  // their entries start with nothing loaded.
  EXPECT_FALSE(manager.GetIsMostUpdatedLoaded(-1, kTableA));
  EXPECT_FALSE(manager.GetIsMostUpdatedLoaded(kSession, kTableA));
  EXPECT_EQ(testing::Raised([&] { manager.TableIsSLocked(-3, kTableA); }).NativeError, 20404);
}

}  // namespace
}  // namespace orv
