// The local cursor between two programs on one database file: a forked child opens the file
// through the database component as another program and edits, locks, changes or deletes the record we stand on, step by step with
// us. Every wait keeps its counts and delays on the scaled clock, which the child shares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/file/OrvLockTypes.h"
#include "testing/ChildProcess.h"
#include "testing/MemoryTableCursor.h"
#include "testing/ScaledClock.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "testing/StaffDatabase.h"

namespace orv {
namespace {

using testing::TChildProcess;
using testing::TMemoryTableCursor;

// In the child: a failed expectation ends it with status 1.
void Require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

// The other program's script, run on its own cursor standing on record 1.
using TChildScript = std::function<void(TChildProcess& child, TMemoryTableCursor& table)>;

class LocalCursorPrograms : public ::testing::Test {
protected:
  LocalCursorPrograms() {
    testing::CreateStaffDatabase(FFileName);
    auto setup = OpenDatabase(FFileName);
    TMemoryTableCursor table(SessionOf(*setup), "STAFF");
    table.Open();
    if (testing::AddStaff(table, "Anna", 30) != 0) ADD_FAILURE() << "record 1 not added";
    table.Close();
  }
  ~LocalCursorPrograms() override {
    if (FOurs) FOurs->Close();
    FOurs.reset();
    FOursDatabase.reset();
    GetDefaultSession()->Close();
  }

  // Opens the file as one program does: a multi-user database component in the default session.
  static std::unique_ptr<TOrvDatabase> OpenDatabase(const std::string& fileName) {
    auto database = std::make_unique<TOrvDatabase>(nullptr);
    database->SetDatabaseName("DB");
    database->SetDatabaseFileName(fileName);
    database->SetMultiUser(true);
    database->Open();
    return database;
  }
  static TOrvLocalSession& SessionOf(const TOrvDatabase& database) {
    return *static_cast<TOrvLocalSession*>(database.GetHandle());
  }
  // Forks the other program before we open the file, so it shares none of our open files.
  std::unique_ptr<TChildProcess> StartChild(const TChildScript& script) {
    const std::string fileName = FFileName;
    return std::make_unique<TChildProcess>([fileName, script](TChildProcess& self) {
      try {
        auto database = OpenDatabase(fileName);
        TMemoryTableCursor table(SessionOf(*database), "STAFF");
        table.Open();
        Require(table.Find("ID", 1), "record 1");
        script(self, table);
        table.Close();
      } catch (const std::exception& e) {
        // The parent's test fails on the child's status; the reason goes to the test's output.
        std::fprintf(stderr, "other program: %s\n", e.what());
        throw;
      }
    });
  }
  // Our program's database and cursor, standing on record 1.
  void OpenOurs() {
    FOursDatabase = OpenDatabase(FFileName);
    FOurs = std::make_unique<TMemoryTableCursor>(SessionOf(*FOursDatabase), "STAFF");
    FOurs->Open();
    ASSERT_TRUE(FOurs->Find("ID", 1));
  }
  TMemoryTableCursor& Ours() { return *FOurs; }
  int32_t Age() { return Ours().GetInt("AGE").value_or(-1); }
  const std::string& Message() { return Ours()->GetErrorMessage(); }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("staff.orv");
  testing::TScaledClock FClock;
  std::unique_ptr<TOrvDatabase> FOursDatabase;
  std::unique_ptr<TMemoryTableCursor> FOurs;
};

// The child's edit holds record 1: our edit tries the record 15 times 100 ms apart, gives -12 and
// keeps no table lock, so the child posts and takes the whole table.
TEST_F(LocalCursorPrograms, RecordEditedByTheOtherProgram) {
  auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
    Require(table.Edit() == 0, "child edit");
    table.SetInt("AGE", 31);
    self.SignalReady();
    self.WaitGo();
    Require(table.Post() == 0, "child post");
    Require(table->LockTable(ltXIRW, 1, 0, false), "the table is free");
    table->UnlockTable(ltXIRW, false);
    self.SignalReady();
  });
  OpenOurs();
  ASSERT_TRUE(child->WaitReady());
  EXPECT_TRUE(Ours()->IsRecordLocked());
  FClock.ResetSlept();
  EXPECT_EQ(Ours().Edit(), -12);
  EXPECT_EQ(Message(), "");
  EXPECT_GE(FClock.GetSleptMilliseconds(), 15 * 100);
  EXPECT_EQ(Age(), 30);
  child->Go();
  ASSERT_TRUE(child->WaitReady());
  EXPECT_FALSE(Ours()->IsRecordLocked());
  EXPECT_EQ(child->Wait(), 0);
  ASSERT_TRUE(Ours().Find("ID", 1));
  EXPECT_EQ(Age(), 31);
}

// The child holds the table for its writes alone through the cursor's table lock (ltXIRW, which
// lets our cursor keep the table open): our edit (900 x 100 ms), insert (2250 x 40 ms) and delete
// (900 x 100 ms) give -13 and change nothing.
TEST_F(LocalCursorPrograms, TableHeldForWritesByTheOtherProgram) {
  auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
    Require(table->LockTable(ltXIRW, 1, 0, false), "child ltXIRW");
    self.SignalReady();
    self.WaitGo();
    table->UnlockTable(ltXIRW, false);
    self.SignalReady();
    self.WaitGo();
  });
  OpenOurs();
  ASSERT_TRUE(child->WaitReady());
  struct TCase {
    const char* What;
    std::function<int32_t()> Operation;
    int64_t MinSleptMS;
  };
  const std::vector<TCase> cases = {
      {"edit", [&] { return Ours().Edit(); }, 899 * 50},
      {"insert", [&] { return testing::AddStaff(Ours(), "Bea", 20); }, 2250 * 40},
      {"delete", [&] { return Ours().Delete(); }, 900 * 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(Ours().Find("ID", 1));
    FClock.ResetSlept();
    EXPECT_EQ(c.Operation(), -13);
    EXPECT_EQ(Message(), "");
    EXPECT_GE(FClock.GetSleptMilliseconds(), c.MinSleptMS);
    EXPECT_LE(FClock.GetSleptMilliseconds(), 90000);
  }
  child->Go();
  ASSERT_TRUE(child->WaitReady());
  EXPECT_EQ(Ours().Column("ID"), std::vector<int32_t>{1});
  ASSERT_TRUE(Ours().Find("ID", 1));
  EXPECT_EQ(Ours().Edit(), 0);
  Ours().Cancel(false);
  child->Go();
  EXPECT_EQ(child->Wait(), 0);
}

// What the child changed or deleted since we read record 1: our edit refuses it, keeps our values
// and holds no lock afterwards.
TEST_F(LocalCursorPrograms, RecordChangedOrDeletedByTheOtherProgram) {
  auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
    self.WaitGo();
    Require(table.Edit() == 0, "child edit");
    table.SetInt("AGE", 44);
    Require(table.Post() == 0, "child post");
    self.SignalReady();
    self.WaitGo();
    // Both our locks are gone: the whole table, then the record.
    Require(table->LockTable(ltXIRW, 1, 0, false), "the table is free");
    table->UnlockTable(ltXIRW, false);
    Require(table.Find("ID", 1), "record 1 again");
    Require(table.Edit() == 0, "the record is free");
    table.Cancel(false);
    Require(table.Delete() == 0, "child delete");
    self.SignalReady();
    self.WaitGo();
  });
  OpenOurs();
  child->Go();
  ASSERT_TRUE(child->WaitReady());
  EXPECT_EQ(Ours().Edit(), -4);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Age(), 30);
  child->Go();
  ASSERT_TRUE(child->WaitReady());

  EXPECT_EQ(Ours().Edit(), -6);
  EXPECT_EQ(Age(), 30);
  EXPECT_EQ(Ours().Delete(), -7);
  EXPECT_EQ(Ours()->InternalCreateBlobStream(false, false, testing::StaffDoc, bomRead, true),
            nullptr);
  child->Go();
  EXPECT_EQ(child->Wait(), 0);
}

// Our post refused by the CHECK keeps the record locked against the child; the corrected post
// stores it and lets it go.
TEST_F(LocalCursorPrograms, RefusedPostKeepsTheRecordUntilTheCorrectedPost) {
  auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
    self.WaitGo();
    Require(table.Edit() == -12, "child edit refused");
    self.SignalReady();
    self.WaitGo();
    Require(table.Edit() == -4, "our post changed the record");
    Require(table.Find("ID", 1), "record 1 again");
    Require(table.Edit() == 0, "child edit");
    Require(table.GetInt("AGE") == 55, "our value");
    table.Cancel(false);
    self.SignalReady();
  });
  OpenOurs();
  ASSERT_EQ(Ours().Edit(), 0);
  Ours().SetInt("AGE", 5);
  EXPECT_EQ(Ours().Post(), -8);
  EXPECT_EQ(Message(),
            "Constraint 'CK_AGE' violated. Value in field 'AGE' cannot be lower than '18' - Native "
            "error: 30029");
  EXPECT_EQ(Age(), 5);
  child->Go();
  ASSERT_TRUE(child->WaitReady());
  Ours().SetInt("AGE", 55);
  EXPECT_EQ(Ours().Post(), 0);
  EXPECT_EQ(Message(), "");
  child->Go();
  ASSERT_TRUE(child->WaitReady());
  EXPECT_EQ(child->Wait(), 0);
}

// Every way our edit can end frees record 1 for the child: cancel, close, the end of the cursor.
TEST_F(LocalCursorPrograms, EveryEndOfOurEditFreesTheRecord) {
  struct TCase {
    const char* What;
    bool ByPassingCursor;  // the edit is made by a cursor that ends with it
    std::function<void()> End;
  };
  std::unique_ptr<TMemoryTableCursor> passing;
  const std::vector<TCase> cases = {
      {"cancel", false, [&] { Ours().Cancel(false); }},
      {"close", false, [&] { Ours().Close(); }},
      {"destruction", true, [&] { passing.reset(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
      self.WaitGo();
      Require(table.Edit() == -12, "child edit refused");
      self.SignalReady();
      self.WaitGo();
      Require(table.Edit() == 0, "child edit");
      table.Cancel(false);
      self.SignalReady();
    });
    OpenOurs();
    passing = std::make_unique<TMemoryTableCursor>(SessionOf(*FOursDatabase), "STAFF");
    passing->Open();
    ASSERT_TRUE(passing->Find("ID", 1));
    TMemoryTableCursor& editor = c.ByPassingCursor ? *passing : Ours();
    ASSERT_EQ(editor.Edit(), 0);
    child->Go();
    ASSERT_TRUE(child->WaitReady());
    c.End();
    child->Go();
    ASSERT_TRUE(child->WaitReady());
    EXPECT_EQ(child->Wait(), 0);
    passing.reset();
    Ours().Close();
    FOurs.reset();
    FOursDatabase.reset();
  }
}

// The child killed in the middle of an edit leaves no lock behind.
TEST_F(LocalCursorPrograms, KilledProgramFreesTheRecord) {
  auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
    Require(table.Edit() == 0, "child edit");
    self.SignalReady();
    TChildProcess::Hold();
  });
  OpenOurs();
  ASSERT_TRUE(child->WaitReady());
  EXPECT_TRUE(Ours()->IsRecordLocked());
  EXPECT_EQ(Ours().Edit(), -12);
  child->Kill();
  EXPECT_FALSE(Ours()->IsRecordLocked());
  EXPECT_EQ(Ours().Edit(), 0);
  Ours().SetInt("AGE", 32);
  EXPECT_EQ(Ours().Post(), 0);
}

// A table lock the child lets go while our insert waits for it is taken at the next try.
TEST_F(LocalCursorPrograms, LockReleasedDuringTheWaitIsObtained) {
  auto child = StartChild([](TChildProcess& self, TMemoryTableCursor& table) {
    Require(table->LockTable(ltXIRW, 1, 0, false), "child ltXIRW");
    self.SignalReady();
    ::usleep(150 * 1000);
    table->UnlockTable(ltXIRW, false);
    self.WaitGo();
  });
  OpenOurs();
  ASSERT_TRUE(child->WaitReady());
  FClock.ResetSlept();
  EXPECT_EQ(testing::AddStaff(Ours(), "Bea", 20), 0);
  EXPECT_GT(FClock.GetSleptMilliseconds(), 0);
  EXPECT_LT(FClock.GetSleptMilliseconds(), 2250 * 40);
  child->Go();
  EXPECT_EQ(child->Wait(), 0);
  EXPECT_EQ(Ours().Column("ID"), (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace orv
