// Running queries: live and read-only results, results in TEMP, INTO IMMEDIATE, the statement's
// life through the processor, TOP and DISTINCT, and the shared table locks on the fake clock.
#include "engine/sql/OrvSQLCursorCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/Field.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/storage/OrvCursor.h"
#include "testing/FakeClock.h"
#include "testing/ForwardingSQLTable.h"
#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

class QueryRunTest : public testing::TQueryTest {
protected:
  QueryRunTest() {
    testing::MakeTable("DB", "T", {{"A", ftInteger}, {"S", ftString, 40}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "uno"}, {"2", "due"}, {"1", "uno"}, {"3", "tre"}, {"2", "due"}, {"1", "UNO"}}) {
      AddRow("T", row);
    }
  }
  // The tables of TEMP.
  static std::vector<std::string> TempTables() {
    std::vector<std::string> names;
    GetDefaultSession()->GetTableNames("TEMP", names);
    return names;
  }
};

TEST_F(QueryRunTest, LiveResultIsTheTableItself) {
  ASSERT_NE(Open("SELECT * FROM T WHERE A = 1", true), nullptr);
  EXPECT_FALSE(Processor.GetReadOnly());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|uno", "1|uno", "1|UNO"}));
  TDataSet& live = Result();
  live.First();
  live.Edit();
  live.FieldByName("S")->SetAsString("UNO!");
  live.Post();
  Open("SELECT S FROM T WHERE A = 1 ORDER BY S");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"uno", "UNO", "UNO!"}));
}

TEST_F(QueryRunTest, ReadOnlyResultsRefuseEdits) {
  for (const char* sql : {"SELECT * FROM T WHERE A = 1", "SELECT TOP 2 * FROM T",
                          "SELECT DISTINCT A FROM T"}) {
    for (const bool live : {false, true}) {
      if (live && std::string(sql) == "SELECT * FROM T WHERE A = 1") continue;
      SCOPED_TRACE(std::string(sql) + (live ? " live" : ""));
      Open(sql, live);
      EXPECT_TRUE(Processor.GetReadOnly());
      Result().First();
      EXPECT_ANY_THROW(Result().Edit());
      EXPECT_ANY_THROW(Result().Delete());
    }
  }
}

TEST_F(QueryRunTest, ReadOnlyQueryInsideATransactionLeavesTheRollbackIntact) {
  FDatabase->StartTransaction();
  AddRow("T", {"9", "nove"});
  Open("SELECT S FROM T WHERE A = 9");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nove"}));
  FDatabase->Rollback();
  Open("SELECT S FROM T WHERE A = 9");
  EXPECT_TRUE(Rows().empty());
}

TEST_F(QueryRunTest, TopKeepsRowsFromItsFirstRowOn) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {"SELECT TOP 0 A FROM T", {}},
      {"SELECT TOP 100 A FROM T ORDER BY A DESC", {"3", "2", "2", "1", "1", "1"}},
      {"SELECT TOP 2, 3 A, S FROM T", {"1|uno", "3|tre"}},
      // The first row counts rows that passed WHERE.
      {"SELECT TOP 2, 2 S FROM T WHERE A < 3 ORDER BY S", {"due", "uno"}},
      {"SELECT TOP 3 A + 10 AS B FROM T ORDER BY B", {"11", "11", "11"}},
      {"SELECT TOP 1, 2 A * 2 FROM T", {"4"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    Open(c.Sql);
    EXPECT_EQ(Rows(), c.Rows);
  }
}

TEST_F(QueryRunTest, DistinctKeepsOneOfEachRowWhereverItsRepeatsStand) {
  AddRow("T", {"5", std::string(30, 'x') + "a"});
  AddRow("T", {"5", std::string(30, 'x') + "b"});
  Open("SELECT DISTINCT A, S FROM T ORDER BY A, S");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|uno", "1|UNO", "2|due", "3|tre",
                                              "5|" + std::string(30, 'x') + "a",
                                              "5|" + std::string(30, 'x') + "b"}));
  Open("SELECT DISTINCT A FROM T", true);
  EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(QueryRunTest, IntoImmediateMakesTheTableWithTheRows) {
  Open("SELECT * INTO MEMORY IMMEDIATE R FROM T WHERE A = 2");
  auto copy = testing::NewTable("MEMORY", "R");
  copy->SetInMemory(true);
  copy->SetTableName("R");
  copy->Open();
  EXPECT_EQ(copy->RecordCount(), 2);
  EXPECT_EQ(copy->FieldByName("S")->AsString(), "due");
}

TEST_F(QueryRunTest, EachRunFreesThePreviousResultAndFailuresLeaveNothing) {
  const std::vector<std::string> before = TempTables();
  const int64_t memory = MemoryManager().GetTotalMemAllocated();
  for (int32_t run = 0; run < 1000; ++run) {
    if (run % 10 == 9) {
      EXPECT_ANY_THROW(Open("SELECT A FROM T WHERE S / 2 = 1"));
    } else {
      // Read in place, and copied to be ordered.
      Open(run % 2 == 0 ? "SELECT A, S FROM T WHERE A = 2"
                        : "SELECT A, S FROM T WHERE A = 2 ORDER BY S");
    }
  }
  Processor.PrepareStatement("SELECT A FROM T; SELECT S FROM T WHERE A = 3 ORDER BY S");
  ASSERT_NE(Processor.OpenQuery(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"tre"}));
  EXPECT_EQ(TempTables().size(), before.size() + 1);
  Processor.PrepareStatement("SELECT A FROM T WHERE S / 2 = 1");
  EXPECT_ANY_THROW(Processor.OpenQuery());
  EXPECT_EQ(TempTables(), before);
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), memory);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using testing::Raised;

// A fake clock that counts the query's lock attempts (its 100 ms pauses) and has the other
// program release its lock after the given number of attempts.
class TLockAttemptClock : public testing::TFakeClock {
public:
  void Sleep(uint32_t milliseconds) override {
    if (milliseconds == 100 && ++Attempts == ReleaseAfter && Release) Release();
    TFakeClock::Sleep(milliseconds);
  }
  int32_t Attempts = 0;
  int32_t ReleaseAfter = -1;
  std::function<void()> Release;
};

// A table before whose first lock the given step runs (another program starts writing).
class TBeforeLockTable : public testing::TForwardingSQLTable {
public:
  TBeforeLockTable(std::unique_ptr<TOrvSQLTable> inner, std::function<void()> beforeLock)
      : TForwardingSQLTable(std::move(inner)), FBeforeLock(std::move(beforeLock)) {}
  bool LockTable(int32_t tryCount, int32_t delay) override {
    if (FBeforeLock) std::exchange(FBeforeLock, nullptr)();
    return TForwardingSQLTable::LockTable(tryCount, delay);
  }

private:
  std::function<void()> FBeforeLock;
};

class QueryLocksTest : public testing::TQueryTest {
protected:
  QueryLocksTest() {
    AddOtherProgram();
    testing::MakeTable("DB", "T", {{"A", ftInteger}, {"S", ftString, 10}});
    AddRow("T", {"1", "uno"});
    Theirs = testing::NewTable("DB", "T");
    Theirs->SetSessionName("OTHER");
    Theirs->Open();
  }
  // The other program's write lock, which a share of the table cannot be granted beside.
  bool TheyLockForWriting() { return Theirs->Handle()->LockTable(ltRW, 1, 0, false); }
  void TheyUnlock() { Theirs->Handle()->UnlockTable(ltRW, true); }

  // The other program takes its write lock just before the query's first lock attempt.
  testing::TScopedStatementTableWrapper TheyWriteBeforeTheQueryLocks() {
    return testing::TScopedStatementTableWrapper([this](std::unique_ptr<TOrvSQLTable> table) {
      return std::make_unique<TBeforeLockTable>(std::move(table),
                                                [this] { ASSERT_TRUE(TheyLockForWriting()); });
    });
  }

  std::unique_ptr<TOrvTable> Theirs;
  TLockAttemptClock Clock;
};

TEST_F(QueryLocksTest, AWriteLockMakesTheQueryRetryThenGiveUpHoldingNothing) {
  const testing::TScopedStatementTableWrapper wrapper = TheyWriteBeforeTheQueryLocks();
  EXPECT_EQ(Raised([&] { Open("SELECT S FROM T"); }).Message,
            "Table is locked - Native error: 20225");
  EXPECT_EQ(Clock.Attempts, 899);
  TheyUnlock();
  // The query holds no share of the table: the other program locks it for writing again at once.
  EXPECT_TRUE(TheyLockForWriting());
  TheyUnlock();
}

TEST_F(QueryLocksTest, ALockReleasedAfterTheTenthAttemptLetsTheEleventhSucceed) {
  const testing::TScopedStatementTableWrapper wrapper = TheyWriteBeforeTheQueryLocks();
  Clock.ReleaseAfter = 10;
  Clock.Release = [&] { TheyUnlock(); };
  ASSERT_NE(Open("SELECT S FROM T"), nullptr);
  EXPECT_EQ(Clock.Attempts, 10);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"uno"}));
}

// A table whose lock cannot be released.
class TUnlockFailingTable : public testing::TForwardingSQLTable {
public:
  using TForwardingSQLTable::TForwardingSQLTable;
  bool UnlockTable() override {
    TForwardingSQLTable::UnlockTable();
    return false;
  }
};

TEST_F(QueryLocksTest, TheRunsOwnFailureWinsOverAFailedUnlock) {
  testing::TScopedStatementTableWrapper wrapper([](std::unique_ptr<TOrvSQLTable> table) {
    return std::make_unique<TUnlockFailingTable>(std::move(table));
  });
  EXPECT_EQ(Raised([&] { Open("SELECT S FROM T WHERE A / 0 = 1"); }).NativeError, 30128);
  // A live result keeps its table, whose lock is released after the run.
  EXPECT_EQ(Raised([&] { Open("SELECT S FROM T", true); }).Message,
            "Cannot unlock table - Native error: 20227");
  EXPECT_TRUE(TheyLockForWriting());
  TheyUnlock();
}

// A table that counts the lock calls made on it by name.
class TLockCountingTable : public testing::TForwardingSQLTable {
public:
  TLockCountingTable(std::unique_ptr<TOrvSQLTable> inner, std::string name, int32_t& locks,
                     int32_t& unlocks)
      : TForwardingSQLTable(std::move(inner)),
        FName(std::move(name)),
        FLocks(locks),
        FUnlocks(unlocks) {}
  bool LockTable(int32_t tryCount, int32_t delay) override {
    if (GetTableName() == FName) ++FLocks;
    return TForwardingSQLTable::LockTable(tryCount, delay);
  }
  bool UnlockTable() override {
    if (GetTableName() == FName) ++FUnlocks;
    return TForwardingSQLTable::UnlockTable();
  }

private:
  std::string FName;
  int32_t& FLocks;
  int32_t& FUnlocks;
};

// A correlated sub-query read again for every outer row shares its table once for the run around
// it, not once per row, and lets it go when the run ends, also when the run fails on a later row.
TEST_F(QueryLocksTest, ASubqueryReadPerRowSharesItsTableOnceForTheRun) {
  testing::MakeTable("DB", "K", {{"ID", ftInteger}}, {{"PK", "ID", ixPrimary | ixUnique}});
  for (int id = 2; id <= 40; id += 2) AddRow("K", {std::to_string(id)});
  for (int n = 2; n <= 30; ++n) AddRow("T", {std::to_string(n), "x"});
  std::unique_ptr<TOrvTable> theirK = testing::NewTable("DB", "K");
  theirK->SetSessionName("OTHER");
  theirK->Open();
  const auto theyCanWriteK = [&] {
    const bool locked = theirK->Handle()->LockTable(ltRW, 1, 0, false);
    if (locked) theirK->Handle()->UnlockTable(ltRW, true);
    return locked;
  };
  int32_t locks = 0;
  int32_t unlocks = 0;
  const testing::TScopedStatementTableWrapper wrapper(
      [&](std::unique_ptr<TOrvSQLTable> table) {
        return std::make_unique<TLockCountingTable>(std::move(table), "K", locks, unlocks);
      });
  struct TCase {
    const char* Sql;
    size_t Rows;
  };
  for (const TCase& c : {
           TCase{"SELECT A FROM T WHERE NOT EXISTS (SELECT ID FROM K WHERE K.ID = T.A)", 15},
           TCase{"SELECT A FROM T WHERE A IN (SELECT ID FROM K WHERE K.ID = T.A)", 15},
           TCase{"SELECT A, (SELECT ID FROM K WHERE K.ID = T.A) AS X FROM T", 30},
           TCase{"SELECT A FROM T WHERE A > ALL (SELECT ID FROM K WHERE K.ID < T.A)", 30},
       }) {
    SCOPED_TRACE(c.Sql);
    locks = unlocks = 0;
    EXPECT_EQ(SortedRows(c.Sql).size(), c.Rows);
    // The first outer row runs the query whole (its own lock), the plan's lock serves the rest.
    EXPECT_EQ(locks, unlocks);
    EXPECT_LE(locks, 2);
    EXPECT_TRUE(theyCanWriteK());
  }
  // Two rows where one is required, met on the third outer row: the run fails holding nothing.
  locks = unlocks = 0;
  EXPECT_EQ(
      Raised([&] { Open("SELECT A FROM T WHERE 2 = (SELECT ID FROM K WHERE K.ID < T.A + 2)"); })
          .NativeError,
      20247);
  EXPECT_EQ(locks, unlocks);
  EXPECT_TRUE(theyCanWriteK());
}

}  // namespace
}  // namespace orv
