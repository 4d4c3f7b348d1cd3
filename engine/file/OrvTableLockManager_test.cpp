/*
 * Exercises the lock manager against a real locks file, mostly with two TProgram objects that
 * stand for two programs on one database and meet only through the file's system byte locks. A
 * test takes locks in one program and reads the outcome from the other's answers or from the first
 * one's session list. The session ids used by the two programs differ, because lock bytes are
 * numbered by session across all programs. Many tests end with Close or with a conflicting lock
 * from the other program, which shows that nothing stayed behind.
 */
#include "engine/file/OrvTableLockManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvTableLocksFile.h"
#include "testing/ChildProcess.h"
#include "testing/FakeClock.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TChildProcess;
using testing::TFakeClock;
using testing::TTestDatabase;

constexpr int32_t kSessions = 10;
// kAllowed is indexed by the enum values themselves, so this order must match its rows and
// columns: kAllowed[ltS][ltRW] is row 1, column 4, a 0. A new type needs an entry here, a row and
// a column there, and a wider range in the random test.
constexpr TOrvLockType kTypes[] = {ltIS, ltS, ltSIRW, ltXIRW, ltRW, ltU, ltX};

// Which type (column) another session may take while one holds a type (row), written from the
// engine's compatibility table.
constexpr bool kAllowed[7][7] = {
    {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 1, 1, 0}, {1, 1, 0, 0, 0, 1, 0},
    {1, 0, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0},
};

// One program on the database: its page manager, its lock manager and the table's locks file.
struct TProgram {
  TProgram(const TTestDatabase& database, int32_t locksFilePageNo, bool exclusive = false)
      : Manager(database.Open(!exclusive, exclusive)), Locks(kSessions, *Manager), Table(*Manager) {
    Table.OpenFile(locksFilePageNo);
  }
  // One try with no delay by default, so a refusal comes back at once and a test reads it as the
  // compatibility answer.
  bool Lock(int32_t sessionID, TOrvLockType lockType, int32_t tries = 1, bool allow = false) {
    return Locks.LockTable(sessionID, lockType, Table, tries, 0, false, allow);
  }
  // Gives back a single take. With ignoreIfNoLock False, a lock the session does not hold raises
  // 20202 instead of passing quietly.
  bool Unlock(int32_t sessionID, TOrvLockType lockType) {
    return Locks.UnlockTable(sessionID, lockType, Table, false, false);
  }
  // nullptr when the session does not hold the type on this table. The pointer leads into the
  // session's list, so use it before the next call that changes the list.
  const TOrvTableLockItem* Item(int32_t sessionID, TOrvLockType lockType) {
    return Locks.GetSessionLockList(sessionID).Find(lockType, Table.GetStartPageNo());
  }

  // Declared first because Locks and Table are built on *Manager; members are destroyed in reverse
  // order, so the page manager also outlives both.
  std::unique_ptr<TOrvDiskPageManager> Manager;
  TOrvDatabaseTableLockManager Locks;
  TOrvTableLocksFile Table;
};

class TableLockManagerTest : public ::testing::Test {
protected:
  TableLockManagerTest() : FLocksFilePageNo(FDatabase.CreateLocksFile(kSessions)) {}

  // Must stay ahead of FLocksFilePageNo, whose initializer already creates the locks file in this
  // database.
  TTestDatabase FDatabase;
  int32_t FLocksFilePageNo;
  TFakeClock FClock;
};

// Runs all 49 pairs of held and requested type. Each round gives both locks back, so a pair never
// sees the locks of the one before.
TEST_F(TableLockManagerTest, CompatibilityBetweenTwoProgramsFollowsTheTable) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  for (TOrvLockType held : kTypes) {
    for (TOrvLockType requested : kTypes) {
      SCOPED_TRACE(::testing::Message() << "held " << int(held) << " requested " << int(requested));
      ASSERT_TRUE(a.Lock(0, held));
      const bool granted = b.Lock(1, requested);
      EXPECT_EQ(granted, kAllowed[held][requested]);
      if (granted) {
        EXPECT_TRUE(b.Unlock(1, requested));
      }
      EXPECT_TRUE(a.Unlock(0, held));
    }
  }
  ASSERT_TRUE(a.Lock(0, ltSIRW));
  // The table refuses ltXIRW beside another session's ltSIRW; only the allow argument lets it
  // through, and the item keeps that flag.
  EXPECT_TRUE(b.Lock(1, ltXIRW, 1, true));
  EXPECT_TRUE(b.Item(1, ltXIRW)->IsXIRWAfterSIRWAllowed);
  // Clearing removes ltXIRW and ltRW only. Session 0 therefore still holds its ltSIRW and needs
  // the explicit Unlock below, while session 1 is left with nothing.
  a.Locks.ClearTransactionLocks(0);
  b.Locks.ClearTransactionLocks(1);
  EXPECT_TRUE(a.Unlock(0, ltSIRW));
  a.Locks.Close();
  b.Locks.Close();
}

TEST_F(TableLockManagerTest, CompatibilityWithALockHeldByAnotherProcessFollowsTheTable) {
  TProgram parent(FDatabase, FLocksFilePageNo);
  for (TOrvLockType held : kTypes) {
    TChildProcess child([&](TChildProcess& self) {
      TProgram program(FDatabase, FLocksFilePageNo);
      // A child that cannot take its lock ends without signalling ready, and _exit skips the exit
      // handlers of the test program.
      if (!program.Lock(0, held)) ::_exit(3);
      self.SignalReady();
      TChildProcess::Hold();
    });
    ASSERT_TRUE(child.WaitReady());
    for (TOrvLockType requested : kTypes) {
      SCOPED_TRACE(::testing::Message() << "held " << int(held) << " requested " << int(requested));
      const bool granted = parent.Lock(1, requested);
      EXPECT_EQ(granted, kAllowed[held][requested]);
      if (granted) {
        EXPECT_TRUE(parent.Unlock(1, requested));
      }
    }
    // The child never unlocks. The next round's answers are right only if the system drops the
    // lock together with the process.
    child.Kill();
  }
  // The lock of a process that ended is gone with it.
  EXPECT_TRUE(parent.Lock(1, ltX));
  EXPECT_TRUE(parent.Unlock(1, ltX));
}

TEST_F(TableLockManagerTest, CoveredLockIsLogicalAndBecomesPhysicalWhenItsCoverGoes) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  ASSERT_TRUE(a.Lock(0, ltX));
  ASSERT_TRUE(a.Lock(0, ltS));
  // ltX covers ltS, so the take is only listed. The file shows no ltS byte, which is what the
  // query for session 1 confirms below.
  EXPECT_FALSE(a.Item(0, ltS)->HasPhysicalLock);
  EXPECT_TRUE(a.Item(0, ltX)->HasPhysicalLock);
  EXPECT_FALSE(a.Table.IsTableLockedByAnyOtherSession(1, ltS));
  // Before the whole-file lock goes, ltS takes its own byte; without that step the other program
  // could get ltRW while session 0 still counts on its ltS.
  ASSERT_TRUE(a.Unlock(0, ltX));
  EXPECT_TRUE(a.Item(0, ltS)->HasPhysicalLock);
  EXPECT_FALSE(b.Lock(1, ltRW));
  EXPECT_TRUE(b.Lock(1, ltS));
  EXPECT_TRUE(b.Unlock(1, ltS));
  EXPECT_TRUE(a.Unlock(0, ltS));
  EXPECT_TRUE(b.Lock(1, ltRW));
  EXPECT_TRUE(b.Unlock(1, ltRW));
  // A lock taken before ltX is released under the whole-file lock that ltX holds.
  ASSERT_TRUE(a.Lock(0, ltRW));
  ASSERT_TRUE(a.Lock(0, ltX));
  EXPECT_TRUE(a.Unlock(0, ltRW));
  // Releasing ltRW must not give up the whole-file lock, which belongs to the session's ltX here.
  // Even ltIS, the type that goes with all others but ltX, is still refused.
  EXPECT_FALSE(b.Lock(1, ltIS));
  EXPECT_TRUE(a.Unlock(0, ltX));
  EXPECT_TRUE(b.Lock(1, ltRW));
  EXPECT_TRUE(b.Unlock(1, ltRW));
}

TEST_F(TableLockManagerTest, EachTakeNeedsItsOwnRelease) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  ASSERT_TRUE(a.Lock(0, ltS));
  ASSERT_TRUE(a.Lock(0, ltS));
  EXPECT_EQ(a.Item(0, ltS)->LockCount, 2);
  EXPECT_TRUE(a.Unlock(0, ltS));
  // One of two takes is left, so the ltS byte must still be held.
  EXPECT_FALSE(b.Lock(1, ltRW));
  EXPECT_TRUE(a.Unlock(0, ltS));
  EXPECT_TRUE(b.Lock(1, ltRW));
  EXPECT_TRUE(b.Unlock(1, ltRW));
  // ltSIRW is not taken twice.
  ASSERT_TRUE(a.Lock(0, ltSIRW));
  // The refusal leaves the count at 1: the single Unlock below removes the item, and the one after
  // it raises 20202.
  EXPECT_FALSE(a.Lock(0, ltSIRW));
  EXPECT_TRUE(a.Unlock(0, ltSIRW));
  const EOrvException e = Raised([&] { a.Unlock(0, ltSIRW); });
  EXPECT_EQ(e.NativeError, 20202);
  EXPECT_EQ(e.Message, "Cannot remove table lock. Lock not found - Native error: 20202");
  EXPECT_TRUE(a.Locks.UnlockTable(0, ltSIRW, a.Table, true, false));
}

TEST_F(TableLockManagerTest, RefusedLockBacksOffAfterEveryTry) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  ASSERT_TRUE(a.Lock(0, ltS));
  const int64_t sleeps = FClock.GetSleepCount();
  const int64_t slept = FClock.GetSleptMilliseconds();
  // Each pause is 50 ms plus a random 0 to 49 ms, so three pauses add up to between 150 and 297
  // ms. The last refused try is followed by a pause too.
  EXPECT_FALSE(b.Locks.LockTable(1, ltRW, b.Table, 3, 100, false, false));
  EXPECT_EQ(FClock.GetSleepCount() - sleeps, 3);
  EXPECT_GE(FClock.GetSleptMilliseconds() - slept, 150);
  EXPECT_LE(FClock.GetSleptMilliseconds() - slept, 3 * 99);
  // With a delay of 1 ms half of it is 0: no random part is asked for.
  EXPECT_FALSE(b.Locks.LockTable(1, ltRW, b.Table, 2, 1, false, false));
  EXPECT_TRUE(a.Unlock(0, ltS));
}

TEST_F(TableLockManagerTest, OneRecordPerSessionAndTableAndOthersWaitForIt) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  const TOrvPageItemID record{12, 3};
  ASSERT_TRUE(a.Locks.LockRecord(0, a.Table, record, 5, 100));
  // Refused because session 0 already has a record on this table, not because {12, 4} is taken:
  // session 1 gets that same record further down.
  EXPECT_FALSE(a.Locks.LockRecord(0, a.Table, {12, 4}, 5, 100));
  EXPECT_TRUE(b.Locks.IsRecordLocked(1, b.Table, record));
  const int64_t sleeps = FClock.GetSleepCount();
  // The limit is 5 x 100 = 500 ms and the pauses are 100 ms each, which gives the five sleeps
  // counted below.
  EXPECT_FALSE(b.Locks.LockRecord(1, b.Table, record, 5, 100));
  EXPECT_EQ(FClock.GetSleepCount() - sleeps, 5);
  // The refused tries left the whole-file lock free.
  EXPECT_TRUE(b.Locks.LockRecord(1, b.Table, {12, 4}, 1, 0));
  EXPECT_TRUE(b.Locks.UnlockRecord(1, b.Table, {12, 4}));
  EXPECT_TRUE(a.Locks.UnlockRecord(0, a.Table, record));
  // A record that is not locked answers False, unlike UnlockTable, which raises 20202.
  EXPECT_FALSE(a.Locks.UnlockRecord(0, a.Table, record));
  EXPECT_TRUE(b.Locks.LockRecord(1, b.Table, record, 1, 0));
  EXPECT_TRUE(b.Locks.UnlockRecord(1, b.Table, record));
}

TEST_F(TableLockManagerTest, RecordLockUnderAnExclusiveTableLockStaysInTheProgram) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  const TOrvPageItemID record{20, 1};
  ASSERT_TRUE(a.Lock(0, ltX));
  ASSERT_TRUE(a.Locks.LockRecord(0, a.Table, record, 1, 0));
  // The session's own ltX already keeps the other program out, so the record lock is only listed.
  EXPECT_FALSE(a.Item(0, ltU)->HasPhysicalLock);
  // When the exclusive lock goes, the record lock takes its byte and its slot names the record.
  ASSERT_TRUE(a.Unlock(0, ltX));
  EXPECT_TRUE(a.Item(0, ltU)->HasPhysicalLock);
  EXPECT_TRUE(b.Locks.IsRecordLocked(1, b.Table, record));
  EXPECT_TRUE(a.Locks.UnlockRecord(0, a.Table, record));
}

TEST_F(TableLockManagerTest, TransactionLocksGoAndRecordTablesKeepAnIntentLock) {
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  ASSERT_TRUE(a.Locks.LockRecord(0, a.Table, {5, 1}, 1, 0));
  ASSERT_TRUE(a.Lock(0, ltXIRW));
  ASSERT_TRUE(a.Locks.AddRWLocksBeforeCommit(0));
  ASSERT_NE(a.Item(0, ltRW), nullptr);
  // ltXIRW and ltU would both let ltS in, so this refusal proves that ltRW is really held in the
  // file.
  EXPECT_FALSE(b.Lock(1, ltS));
  EXPECT_TRUE(a.Locks.ClearTransactionLocks(0));
  EXPECT_NE(a.Item(0, ltU), nullptr);
  // Added by the clearing because a record on the table is still locked. ltSIRW and ltU both allow
  // ltS, hence the grant to session 1 below.
  EXPECT_NE(a.Item(0, ltSIRW), nullptr);
  EXPECT_EQ(a.Item(0, ltXIRW), nullptr);
  EXPECT_EQ(a.Item(0, ltRW), nullptr);
  EXPECT_TRUE(b.Lock(1, ltS));
  EXPECT_TRUE(b.Unlock(1, ltS));
  // Commit locks that cannot be had are given back.
  ASSERT_TRUE(a.Lock(0, ltXIRW));
  ASSERT_TRUE(b.Lock(1, ltS));
  // Session 1's ltS rules out ltRW. The ltXIRW stays until the transaction locks are cleared.
  EXPECT_FALSE(a.Locks.AddRWLocksBeforeCommit(0));
  EXPECT_EQ(a.Item(0, ltRW), nullptr);
  EXPECT_TRUE(b.Unlock(1, ltS));
  // Session 0 still has ltSIRW from the first clearing. That does not count as a failure, and one
  // Unlock is enough for it afterwards.
  EXPECT_TRUE(a.Locks.ClearTransactionLocks(0));
  EXPECT_TRUE(a.Locks.UnlockRecord(0, a.Table, {5, 1}));
  EXPECT_TRUE(a.Unlock(0, ltSIRW));
  a.Locks.Close();
}

TEST_F(TableLockManagerTest, LockCallsTheSystemRefusesGrantNothingAndRecordNothing) {
  testing::TFaultFileSystem faults;
  // Installed before the programs open their files and, being declared earlier, removed only after
  // they are destroyed.
  testing::TFileSystemOverride installed(faults);
  TProgram a(FDatabase, FLocksFilePageNo), b(FDatabase, FLocksFilePageNo);
  // The count so far plus one makes the very next lock call fail, and those after it, until
  // FailFrom with 0 ends the fault.
  faults.FailFrom(testing::TFileOp::Lock, faults.GetCount(testing::TFileOp::Lock) + 1, ENOLCK);
  EXPECT_FALSE(a.Lock(0, ltS, 3));
  EXPECT_FALSE(a.Locks.LockRecord(0, a.Table, {1, 1}, 3, 10));
  EXPECT_TRUE(a.Locks.GetSessionLockList(0).GetItems().empty());
  faults.FailFrom(testing::TFileOp::Lock, 0);
  ASSERT_TRUE(a.Lock(0, ltS));
  EXPECT_FALSE(b.Lock(1, ltRW));
  // A program whose file handle dies loses its locks with it, as one that ended.
  faults.KillHandles();
  TProgram c(FDatabase, FLocksFilePageNo);
  EXPECT_TRUE(c.Lock(1, ltRW));
  EXPECT_TRUE(c.Unlock(1, ltRW));
}

// Seeded random takes and releases by four sessions of two programs, each answer checked against a
// model that knows only the counts each session holds and the compatibility table. The suite runs
// a slice; ORV_FULL_CAMPAIGNS=1 runs the long campaign.
TEST_F(TableLockManagerTest, RandomTakesAndReleasesAgreeWithTheCompatibilityTable) {
  // Only the presence of the variable counts, not its value. The slice is 4 x 300 steps, the
  // campaign 50 x 2000.
  const bool full = std::getenv("ORV_FULL_CAMPAIGNS") != nullptr;
  const int seeds = full ? 50 : 4;
  const int steps = full ? 2000 : 300;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    TProgram programs[2] = {{FDatabase, FLocksFilePageNo}, {FDatabase, FLocksFilePageNo}};
    int held[4][7] = {};  // sessions 0, 1 in the first program, 2, 3 in the second
    const auto program = [&](int session) -> TProgram& { return programs[session / 2]; };
    for (int step = 0; step < steps; ++step) {
      const int session = static_cast<int>(random() % 4);
      const auto type = static_cast<TOrvLockType>(random() % 7);
      // A held lock is released about half the time, so counts above 1 build up as well.
      if (held[session][type] > 0 && random() % 2 == 0) {
        ASSERT_TRUE(program(session).Unlock(session, type)) << "step " << step;
        --held[session][type];
        continue;
      }
      bool expected = true;
      // A further take of a held type is not checked against other sessions; ltSIRW alone refuses
      // it. A first take is checked against the other three sessions only, since a session's own
      // locks never conflict.
      if (held[session][type] > 0) {
        expected = type != ltSIRW;
      } else {
        for (int other = 0; other < 4; ++other)
          for (TOrvLockType h : kTypes)
            if (other != session && held[other][h] > 0 && !kAllowed[h][type]) expected = false;
      }
      ASSERT_EQ(program(session).Lock(session, type), expected)
          << "step " << step << " session " << session << " type " << int(type);
      if (expected) ++held[session][type];
    }
    // Releases in an order of their own leave nothing behind.
    for (int session = 0; session < 4; ++session)
      for (TOrvLockType type : kTypes)
        for (; held[session][type] > 0; --held[session][type])
          ASSERT_TRUE(program(session).Unlock(session, type));
    for (TProgram& p : programs) p.Locks.Close();
    // Both programs are still open here, so ltX can be granted only if their releases really freed
    // the file.
    TProgram fresh(FDatabase, FLocksFilePageNo);
    EXPECT_TRUE(fresh.Lock(0, ltX));
    EXPECT_TRUE(fresh.Unlock(0, ltX));
  }
}

TEST_F(TableLockManagerTest, ExclusiveDatabaseGrantsEveryLockAndRecordsNone) {
  TProgram a(FDatabase, FLocksFilePageNo, true);
  EXPECT_TRUE(a.Lock(0, ltX));
  EXPECT_TRUE(a.Lock(0, ltRW));
  EXPECT_TRUE(a.Locks.GetSessionLockList(0).GetItems().empty());
  // Nothing was recorded, yet the release answers True instead of raising 20202.
  EXPECT_TRUE(a.Unlock(0, ltX));
}

TEST_F(TableLockManagerTest, SessionOutsideTheListIsRefusedAndLocksLeftAreReportedAtClose) {
  TProgram a(FDatabase, FLocksFilePageNo);
  // -2 and, below, kSessions lie on either side of the valid ids 0 to 9.
  const EOrvException e = Raised([&] { a.Lock(-2, ltS); });
  EXPECT_EQ(e.NativeError, 20411);
  EXPECT_EQ(e.Message, "Invalid session ID: -2 - Native error: 20411");
  EXPECT_EQ(NativeErrorOf([&] { a.Locks.LockRecord(kSessions, a.Table, {}, 1, 0); }), 20411);
  ASSERT_TRUE(a.Lock(3, ltIS));
  // Close only checks and leaves the list as it is, so the lock can still be released afterwards.
  EXPECT_EQ(NativeErrorOf([&] { a.Locks.Close(); }), 20201);
  EXPECT_TRUE(a.Unlock(3, ltIS));
  a.Locks.Close();
}

}  // namespace
}  // namespace orv
