// Record conflicts between two tables: on one single-user database (two datasets of one
// program), and on two multi-user database objects of one file (as two programs meet), where an
// edit holds its record until the post, the cancel or the table's close. Every wait runs on the
// fake clock, the forked program's on the scaled clock.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <tuple>
#include <memory>
#include <string>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvEngineError.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "platform/os/Abort.h"
#include "testing/ChildProcess.h"
#include "testing/DataSetTables.h"
#include "testing/EngineErrorOf.h"
#include "testing/ErrorText.h"
#include "testing/ScaledClock.h"

namespace orv {
namespace {

using testing::EngineErrorOf;
using testing::MessageOf;
using testing::NewTable;

// Checks which engine error a table gets when another table has changed, deleted or locked its
// record, and what state and data remain afterwards. The helpers build STAFF and open tables
// standing on a chosen record. In the conflict tests both tables read the record before one of
// them changes it, so the other holds an outdated copy. The single-user tests meet the conflict at
// Post or Delete; the derived fixture adds a second program, where Edit already reports it or
// finds the record locked.
class OrvDataSetConflictsTest : public testing::TDataSetTablesTest {
protected:
  // STAFF (ID, NAME, AGE 0..150) with rows 1 Anna 30 and 2 Bruno 40, in the database named.
  static void MakeStaff(const std::string& databaseName) {
    // Called again for the same database when a test needs its rows back, so each call must leave
    // exactly the two starting rows.
    auto table = NewTable(databaseName, "STAFF");
    table->AdvFieldDefs().Add("ID", aftInteger, 0, true);
    table->AdvFieldDefs().Add("NAME", aftString, 20, false);
    TOrvAdvFieldDef* age = table->AdvFieldDefs().Add("AGE", aftInteger, 0, false);
    age->GetMinValue().SetAsInteger(0);
    // The upper bound is what a later test breaks with an age of 200 to get a refused post.
    age->GetMaxValue().SetAsInteger(150);
    table->AdvIndexDefs().Add("PK", "ID", ixPrimary);
    table->CreateTable();
    table->Open();
    for (const auto& [id, name, years] : {std::tuple{1, "Anna", 30}, {2, "Bruno", 40}}) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(id);
      table->FieldByName("NAME")->SetAsString(name);
      table->FieldByName("AGE")->SetAsInteger(years);
      table->Post();
    }
  }
  // A table on STAFF standing on the record with the ID.
  static std::unique_ptr<TOrvTable> OnRecord(const std::string& databaseName, int id,
                                             const std::string& sessionName = "") {
    auto table = NewTable(databaseName, "STAFF");
    // The session decides which program's database object the name refers to, so it is set before
    // the table opens. An empty name leaves the table in the first program.
    table->SetSessionName(sessionName);
    table->SetIndexName("PK");
    table->Open();
    EXPECT_TRUE(table->Locate("ID", TVariant::FromInteger(id), 0));
    return table;
  }
  // A complete edit cycle: once Post returns, this table no longer holds the record.
  static void Rename(TOrvTable& table, const std::string& name) {
    table.Edit();
    table.FieldByName("NAME")->SetAsString(name);
    table.Post();
  }
  static std::string Name(TOrvTable& table) { return table.FieldByName("NAME")->AsString(); }
};

TEST_F(OrvDataSetConflictsTest, SingleUserConflictsAsATable) {
  struct Case {
    int Code;
    bool OtherDeletes;  // else the other table renames the record
    bool WeDelete;      // else we post an edit
    const char* Text;
  };
  // The code depends on both sides: our post fails with -4 after a rename and -6 after a deletion,
  // our delete with -5 and -7.
  const Case cases[] = {
      {-4, false, false, "Error updating record - record was modified by another process"},
      {-6, true, false, "Error updating record - record was deleted by another process"},
      {-5, false, true, "Error deleting record - record was modified by another process"},
      {-7, true, true, "Error deleting record - record was deleted by another process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    // Rebuilt for each case, because the one before has renamed or deleted record 1.
    MakeStaff("DB");
    auto mine = OnRecord("DB", 1);
    auto theirs = OnRecord("DB", 1);
    // Our edit begins before the other table acts. On a single-user database it does not hold the
    // record, so the other table's change goes through and the conflict appears only at our Post.
    if (!c.WeDelete) {
      mine->Edit();
      mine->FieldByName("NAME")->SetAsString("Mine");
    }
    if (c.OtherDeletes) {
      theirs->Delete();
    } else {
      Rename(*theirs, "Theirs");
    }
    const EOrvEngineError error =
        EngineErrorOf([&] { c.WeDelete ? mine->Delete() : mine->Post(); });
    EXPECT_EQ(error.ErrorCode(), c.Code);
    EXPECT_EQ(error.Message, "Orvantis Engine Error # " + std::to_string(c.Code) + " " + c.Text);
    // A refused post keeps the edit open with the typed name still in it, so the user can correct
    // or cancel; a refused delete never leaves browsing.
    EXPECT_EQ(mine->State(), c.WeDelete ? dsBrowse : dsEdit);
    if (!c.WeDelete) {
      EXPECT_EQ(Name(*mine), "Mine");
      mine->Cancel();
    }
    // Reopening reads the stored rows instead of the buffers. After case -5 the record must still
    // be there, and after case -4 it must carry the other table's name, which shows that our
    // refused call wrote nothing.
    mine->Close();
    mine->Open();
    EXPECT_EQ(mine->Locate("ID", TVariant::FromInteger(1), 0), !c.OtherDeletes);
    if (!c.OtherDeletes) {
      EXPECT_EQ(Name(*mine), "Theirs");
    }
  }
}

TEST_F(OrvDataSetConflictsTest, PostErrorEventRetriesOrAborts) {
  MakeStaff("DB");
  auto mine = OnRecord("DB", 1);
  auto theirs = OnRecord("DB", 1);
  mine->Edit();
  mine->FieldByName("NAME")->SetAsString("Mine");
  Rename(*theirs, "Theirs");
  int calls = 0;
  mine->SetOnPostError([&](TDataSet&, EDatabaseError& error, TDataAction& action) {
    ++calls;
    EXPECT_EQ(static_cast<EOrvEngineError&>(error).ErrorCode(), -4);
    // The first answer makes Post try again. The record is still changed, so the handler is called
    // a second time, and daFail then lets the engine error out: two calls, one exception.
    action = calls == 1 ? daRetry : daFail;
  });
  EXPECT_EQ(EngineErrorOf([&] { mine->Post(); }).ErrorCode(), -4);
  EXPECT_EQ(calls, 2);
  // daAbort replaces the engine error with EAbort, and the edit stays open as after any refused
  // post.
  mine->SetOnPostError([](TDataSet&, EDatabaseError&, TDataAction& action) { action = daAbort; });
  EXPECT_THROW(mine->Post(), EAbort);
  EXPECT_EQ(mine->State(), dsEdit);
  EXPECT_EQ(Name(*mine), "Mine");
  mine->Cancel();
  // Cancelling drops our text and shows the record as the other table stored it.
  EXPECT_EQ(Name(*mine), "Theirs");
}

TEST_F(OrvDataSetConflictsTest, BookmarkOfADeletedRecord) {
  MakeStaff("DB");
  auto mine = OnRecord("DB", 1);
  const TBookmark anna = mine->GetBookmark();
  // Moves off record 1, so the deletion hits a record that only the bookmark refers to. The failed
  // jump must then leave the table on Bruno.
  mine->Next();
  auto theirs = OnRecord("DB", 1);
  theirs->Delete();
  EXPECT_FALSE(mine->BookmarkValid(anna));
  EXPECT_EQ(MessageOf([&] { mine->GotoBookmark(anna); }), "Record not found");
  EXPECT_EQ(Name(*mine), "Bruno");
}

// Two programs on one file: each its own session and multi-user database object.
class OrvDataSetProgramsTest : public OrvDataSetConflictsTest {
protected:
  OrvDataSetProgramsTest() {
    AddOtherProgram();
    MakeStaff("DB");
  }
  // Same database name, but reached through the second program's session.
  std::unique_ptr<TOrvTable> Theirs(int id) { return OnRecord("DB", id, "OTHER"); }
};

TEST_F(OrvDataSetProgramsTest, ConflictsAsATable) {
  struct Case {
    int Code;
    bool OtherDeletes;
    bool WeDelete;
  };
  for (const Case& c : {Case{-4, false, false}, Case{-6, true, false}, Case{-5, false, true},
                        Case{-7, true, true}}) {
    SCOPED_TRACE(c.Code);
    auto mine = OnRecord("DB", 1);
    {
      auto theirs = Theirs(1);
      if (c.OtherDeletes) {
        theirs->Delete();
      } else {
        Rename(*theirs, "Theirs " + std::to_string(c.Code));
      }
    }
    // Unlike on the single-user database, an edit is refused as soon as it starts, with the code a
    // post would give there, and the table stays in browse state.
    EXPECT_EQ(EngineErrorOf([&] { c.WeDelete ? mine->Delete() : mine->Edit(); }).ErrorCode(),
              c.Code);
    EXPECT_EQ(mine->State(), dsBrowse);
    // Nothing stays locked: the other program edits the record it changed at once.
    if (!c.OtherDeletes) {
      auto theirs = Theirs(1);
      // Would raise -12 if our refused call had left the record locked.
      theirs->Edit();
      theirs->Cancel();
    }
    mine.reset();
    // Only a deletion needs the table rebuilt: a renamed record keeps ID 1, so the next case finds
    // it. Our table is closed first, since the table is created anew.
    if (c.OtherDeletes) MakeStaff("DB");
  }
}

TEST_F(OrvDataSetProgramsTest, RefusedCheckKeepsTheRecordUntilTheCorrectedPost) {
  auto mine = OnRecord("DB", 1);
  mine->Edit();
  // 200 is above the maximum of 150, so the post fails with -8. The edit goes on and keeps its
  // lock, which the other program sees as -12.
  mine->FieldByName("AGE")->SetAsInteger(200);
  const EOrvEngineError refused = EngineErrorOf([&] { mine->Post(); });
  EXPECT_EQ(refused.ErrorCode(), -8);
  EXPECT_EQ(mine->State(), dsEdit);
  auto theirs = Theirs(1);
  EXPECT_EQ(EngineErrorOf([&] { theirs->Edit(); }).ErrorCode(), -12);
  mine->FieldByName("AGE")->SetAsInteger(31);
  mine->Post();
  // The other table read the record before our post, so without a refresh its Edit would report -4
  // for a changed record.
  theirs->Refresh();
  theirs->Edit();
  EXPECT_EQ(theirs->FieldByName("AGE")->AsInteger(), 31);
  theirs->Cancel();
}

TEST_F(OrvDataSetProgramsTest, EveryEndOfAnEditFreesTheRecord) {
  // Closing the table, destroying it and cancelling the edit must each release the lock without a
  // post.
  const std::function<void(std::unique_ptr<TOrvTable>&)> ends[] = {
      [](std::unique_ptr<TOrvTable>& mine) { mine->Close(); },
      [](std::unique_ptr<TOrvTable>& mine) { mine.reset(); },
      [](std::unique_ptr<TOrvTable>& mine) { mine->Cancel(); },
  };
  for (size_t i = 0; i < std::size(ends); ++i) {
    SCOPED_TRACE(i);
    auto mine = OnRecord("DB", 1);
    mine->Edit();
    auto theirs = Theirs(1);
    const int64_t slept = FClock.GetSleptMilliseconds();
    EXPECT_EQ(EngineErrorOf([&] { theirs->Edit(); }).ErrorCode(), -12);
    // The refused edit waits for the lock before giving up, at least 1400 milliseconds on the fake
    // clock.
    EXPECT_GE(FClock.GetSleptMilliseconds() - slept, 14 * 100);
    ends[i](mine);
    const int64_t before = FClock.GetSleptMilliseconds();
    theirs->Edit();
    // No time slept means the lock was free at the first attempt, not released during a wait.
    EXPECT_EQ(FClock.GetSleptMilliseconds(), before);
    theirs->Cancel();
  }
}

TEST_F(OrvDataSetProgramsTest, CancelAfterAChangedRecordHoldsNothing) {
  auto mine = OnRecord("DB", 1);
  // The temporary table is destroyed at the end of this statement, so the other program holds
  // nothing when our edit starts.
  Rename(*Theirs(1), "Theirs");
  EXPECT_EQ(EngineErrorOf([&] { mine->Edit(); }).ErrorCode(), -4);
  // The refused Edit started no editing, so this Cancel has nothing to undo; it must not leave a
  // lock behind either.
  mine->Cancel();
  auto theirs = Theirs(1);
  const int64_t before = FClock.GetSleptMilliseconds();
  theirs->Edit();
  EXPECT_EQ(FClock.GetSleptMilliseconds(), before);
  theirs->Cancel();
}

TEST_F(OrvDataSetProgramsTest, AForkedProgramsCloseFreesTheRecord) {
  // Everything on the database is closed before the fork, because a child process inherits the
  // files its parent has open. Each process then opens the database for itself.
  FOther.reset();
  FOtherSession.reset();
  FDatabase->Close();
  testing::TScaledClock clock;
  // The child signals twice: once while it holds the record in an edit, and once after closing its
  // table.
  testing::TChildProcess other([&](testing::TChildProcess& child) {
    FDatabase->Open();
    auto table = OnRecord("DB", 1);
    table->Edit();
    child.SignalReady();
    child.WaitGo();
    table->Close();
    child.SignalReady();
    // Keeps the child alive with its database open while the parent edits, so it is the table's
    // close that frees the record and not the end of the process.
    child.WaitGo();
  });
  ASSERT_TRUE(other.WaitReady());
  FDatabase->Open();
  auto mine = OnRecord("DB", 1);
  EXPECT_EQ(EngineErrorOf([&] { mine->Edit(); }).ErrorCode(), -12);
  other.Go();
  // Waits for the second signal; an edit before it could still meet the child's lock.
  ASSERT_TRUE(other.WaitReady());
  mine->Edit();
  EXPECT_EQ(mine->State(), dsEdit);
  mine->Cancel();
  mine.reset();
  // Lets the child pass its last wait and end, so that its exit code can be checked.
  other.Go();
  EXPECT_EQ(other.Wait(), 0);
}

}  // namespace
}  // namespace orv
