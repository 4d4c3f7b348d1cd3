// The local cursor on a database file shared by two programs: two multi-user database objects on
// one file, each with its own session and cursor, meet each other's table and record locks exactly
// as two programs do. Every wait runs on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/components/OrvLocalSession.h"
#include "engine/file/OrvDiskBlobManager.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvIndexConstraint.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/FakeClock.h"
#include "testing/FaultFileSystem.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "testing/StaffDatabase.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TFakeClock;
using testing::TMemoryTableCursor;

constexpr int32_t Doc = testing::StaffDoc;
using testing::DefineStaff;

class LocalCursorDisk : public ::testing::Test {
protected:
  LocalCursorDisk() {
    TOrvLocalSession creator;
    Prepare(creator, "", false);
    creator.CreateDatabase();
  }
  ~LocalCursorDisk() override {
    FMine.Close();
    FTheirs.Close();
  }

  void Prepare(TOrvLocalSession& session, const std::string& name, bool multiUser) {
    testing::PrepareStaffSession(session, FFileName, name, multiUser);
  }
  // Both sessions connected (each with its database object when multi-user), the table made and
  // open on both cursors.
  void OpenBoth(bool multiUser = true) {
    Prepare(FMineSession, "MINE", multiUser);
    Prepare(FTheirsSession, "THEIRS", multiUser);
    FMineSession.SetConnected(true);
    FTheirsSession.SetConnected(true);
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    DefineStaff(fields, indexes, constraints);
    FMine->CreateTable(fields, indexes, constraints);
    FMine.Open();
    FTheirs.Open();
  }
  // Both open, one record (ID 1, Anna, 30) that both cursors stand on.
  void OneRecordReadByBoth() {
    OpenBoth();
    ASSERT_EQ(Add(FMine, "Anna", 30), 0);
    ASSERT_TRUE(FMine.Find("ID", 1));
    ASSERT_TRUE(FTheirs.Find("ID", 1));
  }
  static int32_t Add(TMemoryTableCursor& table, const std::string& name, int32_t age) {
    return testing::AddStaff(table, name, age);
  }
  // Stores a change of AGE without an edit before it, as a statement's update does: under the
  // table's write lock, without the record lock.
  static int32_t UpdateWithoutEdit(TMemoryTableCursor& table, int32_t age) {
    std::memcpy(table.EditBuffer(), table.Current(), table->GetRecordBufferSize());
    table.SetInt("AGE", age);
    return table.Post();
  }
  static size_t TableDataCount(TOrvLocalSession& session) {
    return session.GetDatabaseData()->GetTableDataList().size();
  }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("staff.orv");
  TOrvLocalSession FMineSession;
  TOrvLocalSession FTheirsSession;
  TMemoryTableCursor FMine{FMineSession, "STAFF"};
  TMemoryTableCursor FTheirs{FTheirsSession, "STAFF"};
};

// An edit holds the record: the other program's edit and delete give -12 after 15 tries 100 ms
// apart, and see the record locked, until the post lets it go.
TEST_F(LocalCursorDisk, AnEditedRecordIsLockedUntilThePost) {
  OneRecordReadByBoth();
  ASSERT_EQ(FMine.Edit(), 0);
  FMine.SetInt("AGE", 31);
  EXPECT_TRUE(FTheirs->IsRecordLocked());
  EXPECT_FALSE(FMine->IsRecordLocked()) << "its own lock";
  {
    TFakeClock clock;
    EXPECT_EQ(FTheirs.Edit(), -12);
    EXPECT_EQ(clock.GetSleptMilliseconds(), 1500);
  }
  {
    TFakeClock clock;
    EXPECT_EQ(FTheirs.Delete(), -12);
    EXPECT_EQ(clock.GetSleptMilliseconds(), 1500);
  }
  ASSERT_EQ(FMine.Post(), 0);
  EXPECT_FALSE(FTheirs->IsRecordLocked());

  // Theirs still shows the record as it was read: its edit finds it changed and holds nothing
  // afterwards, so Mine edits again at once.
  EXPECT_EQ(FTheirs.Edit(), -4);
  EXPECT_EQ(FTheirs.GetInt("AGE"), 30);
  ASSERT_TRUE(FMine.Find("ID", 1));
  EXPECT_EQ(FMine.Edit(), 0);
  FMine.Cancel(false);
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  EXPECT_EQ(FTheirs.GetInt("AGE"), 31);
  EXPECT_EQ(FTheirs.Edit(), 0);
  FTheirs.Cancel(false);
  EXPECT_FALSE(FMine->IsRecordLocked());
}

TEST_F(LocalCursorDisk, EditAndPostOfARecordChangedOrDeletedByTheOtherProgram) {
  OpenBoth();
  ASSERT_EQ(Add(FMine, "Anna", 30), 0);
  ASSERT_EQ(Add(FMine, "Bruno", 40), 0);

  // Deleted by Mine after Theirs read it.
  ASSERT_TRUE(FTheirs.Find("ID", 2));
  ASSERT_TRUE(FMine.Find("ID", 2));
  ASSERT_EQ(FMine.Delete(), 0);
  EXPECT_EQ(FTheirs.Edit(), -6);
  EXPECT_EQ(FTheirs.GetText("NAME"), "Bruno");

  // Changed without the record lock while Mine edits: Mine's post finds it changed and keeps the
  // values it edited, then lets the record go.
  ASSERT_TRUE(FMine.Find("ID", 1));
  ASSERT_EQ(FMine.Edit(), 0);
  FMine.SetText("NAME", "Edited");
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  ASSERT_EQ(UpdateWithoutEdit(FTheirs, 50), 0);
  EXPECT_EQ(FMine.Post(), -4);
  EXPECT_EQ(FMine.GetText("NAME"), "Edited");
  EXPECT_FALSE(FTheirs->IsRecordLocked());
  FMine.Cancel(false);
  ASSERT_TRUE(FMine.Find("ID", 1));
  EXPECT_EQ(FMine.GetInt("AGE"), 50);
  EXPECT_EQ(FMine.GetText("NAME"), "Anna");
}

// A post refused by a constraint keeps the edit's record lock; the corrected post stores the
// record and lets the lock go.
TEST_F(LocalCursorDisk, ARefusedPostKeepsTheRecordLockUntilTheCorrectedPost) {
  OneRecordReadByBoth();
  ASSERT_EQ(FMine.Edit(), 0);
  FMine.SetInt("AGE", 5);
  EXPECT_EQ(FMine.Post(), -8);
  EXPECT_NE(FMine->GetErrorMessage().find("CK_AGE"), std::string::npos)
      << FMine->GetErrorMessage();
  EXPECT_TRUE(FTheirs->IsRecordLocked());
  FMine.SetInt("AGE", 55);
  EXPECT_EQ(FMine.Post(), 0);
  EXPECT_FALSE(FTheirs->IsRecordLocked());
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  EXPECT_EQ(FTheirs.GetInt("AGE"), 55);
}

// Inside a transaction the edit and the write take ltXIRW until the transaction ends: the other
// program's edit, post and delete wait for the table and give -13.
TEST_F(LocalCursorDisk, ATableHeldByATransactionIsWaitedForThenRefused) {
  OpenBoth();
  ASSERT_EQ(Add(FMine, "Anna", 30), 0);
  FMineSession.StartTransaction();
  ASSERT_TRUE(FMine.Find("ID", 1));
  ASSERT_EQ(FMine.Edit(), 0);
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  {
    TFakeClock clock;
    EXPECT_EQ(FTheirs.Edit(), -13);
    // 900 tries, each pause between half the delay and the delay.
    EXPECT_GE(clock.GetSleepCount(), 899);
    EXPECT_GE(clock.GetSleptMilliseconds(), 899 * 50);
    EXPECT_LE(clock.GetSleptMilliseconds(), 900 * 100);
  }
  {
    TFakeClock clock;
    EXPECT_EQ(Add(FTheirs, "Carla", 25), -13);
    EXPECT_EQ(clock.GetSleptMilliseconds(), 2250 * 40);
  }
  {
    TFakeClock clock;
    EXPECT_EQ(FTheirs.Delete(), -13);
    EXPECT_EQ(clock.GetSleptMilliseconds(), 900 * 100);
  }
  FMine.SetInt("AGE", 33);
  ASSERT_EQ(FMine.Post(), 0);
  FMineSession.Commit(false);
  EXPECT_EQ(Add(FTheirs, "Carla", 25), 0);
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  EXPECT_EQ(FTheirs.GetInt("AGE"), 33);
  EXPECT_EQ(FTheirs.Edit(), 0);
  FTheirs.Cancel(false);
}

// Each insert numbers from the counters of the last commit of either program, and a refused one
// uses up no number.
TEST_F(LocalCursorDisk, InsertsOfTwoProgramsTakeUniqueAutoincValues) {
  OpenBoth();
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 40; ++i) {
    TMemoryTableCursor& table = (i % 3 == 0) ? FTheirs : FMine;
    if (i == 17) {
      ASSERT_EQ(Add(table, "too young", 3), -8);
    }
    ASSERT_EQ(Add(table, "N" + std::to_string(i), 20 + i), 0);
    ids.push_back(*table.GetInt("ID"));
  }
  std::vector<int32_t> expected(40);
  for (int32_t i = 0; i < 40; ++i) expected[i] = i + 1;
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(FMine->GetRecordCount(), 40);
  EXPECT_EQ(FTheirs->GetRecordCount(), 40);
  EXPECT_EQ(FTheirs.Column("ID", "PK_STAFF"), expected);
}

// A browsed record's BLOB is read as the file has it now: changed by the other program it reads
// the new value, deleted it reads nothing.
TEST_F(LocalCursorDisk, ABlobIsReadAsTheOtherProgramLeftIt) {
  OpenBoth();
  FMine.NewRecord();
  FMine.SetText("NAME", "Anna");
  FMine.SetInt("AGE", 30);
  TOrvStream* stream = FMine->InternalCreateBlobStream(true, false, Doc, bomWrite, false);
  ASSERT_NE(stream, nullptr);
  stream->Write("first", 5);
  stream->SetModified(true);
  FMine->InternalCloseBLOB(Doc);
  ASSERT_EQ(FMine.Insert(), 0);

  ASSERT_TRUE(FTheirs.Find("ID", 1));
  EXPECT_EQ(FTheirs.ReadBlob(Doc), "first");
  // A closed reading stream leaves no cached value in the record buffer.
  const int32_t handleAt = FTheirs->GetFieldDefs().GetDef(Doc)->GetMemoryOffset() +
                           BLOBCacheHandleOffset;
  uint32_t handle = 1;
  std::memcpy(&handle, FTheirs.Current() + handleAt, sizeof handle);
  EXPECT_EQ(handle, 0u);

  ASSERT_TRUE(FMine.Find("ID", 1));
  ASSERT_EQ(FMine.Edit(), 0);
  FMine.WriteBlob(Doc, std::string(20000, 's'), false);
  ASSERT_EQ(FMine.Post(), 0);
  EXPECT_EQ(FTheirs.ReadBlob(Doc), std::string(20000, 's'));

  ASSERT_TRUE(FMine.Find("ID", 1));
  ASSERT_EQ(FMine.Delete(), 0);
  EXPECT_EQ(FTheirs.ReadBlob(Doc), "<none>");
}

// A cancelled edit drops the BLOB value it wrote; the record read again has the stored one.
TEST_F(LocalCursorDisk, ACancelledEditLetsGoOfTheBlobItWrote) {
  OpenBoth(false);
  FMine.NewRecord();
  FMine.SetText("NAME", "Anna");
  FMine.SetInt("AGE", 30);
  ASSERT_EQ(FMine.Insert(), 0);
  ASSERT_TRUE(FMine.Find("ID", 1));
  ASSERT_EQ(FMine.Edit(), 0);
  // A file held by one program takes no record locks: its table calls every record locked, the
  // cursor none, since no other session can hold one.
  auto& table = *static_cast<TOrvDiskTableData*>(FMine->GetTableData());
  EXPECT_TRUE(table.IsRecordLocked(FMine->GetSessionID(), FMine->CurrentRecordID));
  EXPECT_FALSE(FMine->IsRecordLocked());
  FMine.WriteBlob(Doc, "never stored", false);
  const TOrvDiskBlobManager& blobs =
      *static_cast<TOrvDiskTableData*>(FMine->GetTableData())->GetBlobManager();
  EXPECT_EQ(blobs.GetBlobCacheCount(), 1);
  FMine.Cancel(false);
  EXPECT_EQ(blobs.GetBlobCacheCount(), 0);
  ASSERT_TRUE(FMine.Find("ID", 1));
  EXPECT_EQ(FMine.ReadBlob(Doc), "");
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  EXPECT_EQ(FTheirs.ReadBlob(Doc), "");
}

// The cursor's table locks go to the file's table; a table of a file lives while a cursor has it
// open, and a refused open leaves nothing behind.
TEST_F(LocalCursorDisk, TableLocksAndTheLifeOfAFilesTable) {
  OpenBoth();
  EXPECT_TRUE(FMine->LockTable(ltRW, 1, 0, true));
  {
    TFakeClock clock;
    EXPECT_FALSE(FTheirs->LockTable(ltRW, 3, 100, true));
  }
  EXPECT_TRUE(FMine->UnlockTable(ltRW, false));
  EXPECT_TRUE(FTheirs->LockTable(ltRW, 1, 0, true));
  EXPECT_TRUE(FTheirs->UnlockTable(ltRW, false));

  EXPECT_EQ(TableDataCount(FMineSession), 1u);
  FMine.Close();
  EXPECT_EQ(TableDataCount(FMineSession), 0u);
  EXPECT_EQ(NativeErrorOf([&] { FMine->LockTable(ltS, 1, 0, true); }), 20221);
  EXPECT_EQ(NativeErrorOf([&] { FMine->UnlockTable(ltS, false); }), 20222);
  FMine->SetExclusive(true);
  {
    TFakeClock clock;
    EXPECT_EQ(NativeErrorOf([&] { FMine.Open(); }), 20208);
  }
  EXPECT_EQ(TableDataCount(FMineSession), 0u);
  FMine->SetExclusive(false);

  FTheirs.Close();
  FMine->EmptyTable();
  FMine->RenameTable("CREW");
  FMine->DeleteTable();
  EXPECT_EQ(TableDataCount(FMineSession), 0u);
  EXPECT_FALSE(FMineSession.TableExists("CREW"));
}

// An insert whose write fails raises, gives the write lock back and leaves nothing half-written:
// the other program inserts next with the number the failed one did not use, and the file opens
// afterwards whole, without a repair.
TEST_F(LocalCursorDisk, AnInsertThatCannotBeWrittenLeavesNothingForTheNextCommit) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  OpenBoth();
  for (int32_t age = 20; age < 23; ++age) ASSERT_EQ(Add(FMine, "Anna", age), 0);
  faults.FailWritesFrom(faults.GetWriteCount() + 1);
  EXPECT_NE(NativeErrorOf([&] { Add(FMine, "lost", 50); }), 0);
  faults.FailWritesFrom(0);
  EXPECT_EQ(FMine->GetRecordCount(), 3);
  ASSERT_EQ(Add(FTheirs, "Bruno", 30), 0);
  EXPECT_EQ(FTheirs.GetInt("ID"), 4);
  ASSERT_EQ(Add(FMine, "Carla", 40), 0);
  EXPECT_EQ(FMine.GetInt("ID"), 5);
  FMine.Close();
  FTheirs.Close();
  FMineSession.SetConnected(false);
  FTheirsSession.SetConnected(false);

  TOrvLocalSession reader;
  Prepare(reader, "", false);
  reader.SetConnected(true);
  EXPECT_FALSE(reader.GetRepairNeeded());
  TMemoryTableCursor table(reader, "STAFF");
  table.Open();
  EXPECT_EQ(table.Column("ID", "PK_STAFF"), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(table.Column("AGE", "PK_STAFF"), (std::vector<int32_t>{20, 21, 22, 30, 40}));
}

// A renamed field keeps its CHECK constraint in the file: the table opens again and still
// refuses what the constraint refuses.
TEST_F(LocalCursorDisk, ARenamedFieldKeepsItsCheckInTheFile) {
  OpenBoth(false);
  FTheirs.Close();
  FMine->RenameField("AGE", "YEARS");
  FMine.Close();
  FMine.Open();
  FMine.NewRecord();
  FMine.SetText("NAME", "Anna");
  FMine.SetInt("YEARS", 5);
  EXPECT_EQ(FMine.Insert(), -8);
  FMine.SetInt("YEARS", 30);
  EXPECT_EQ(FMine.Insert(), 0);
}

// The constraints of renamed fields name them by their new names in the file: read back by
// another session, the definitions show only the new names, and still bind the columns.
TEST_F(LocalCursorDisk, RenamedFieldsAreNamedAnewInTheConstraintsOfTheFile) {
  OpenBoth(false);
  FTheirs.Close();
  FMine->RenameField("AGE", "YEARS");
  FMine->RenameField("ID", "NO");
  FMine.Close();
  FMineSession.SetConnected(false);
  FTheirsSession.SetConnected(false);

  TOrvLocalSession reader;
  Prepare(reader, "", false);
  reader.SetConnected(true);
  TMemoryTableCursor table(reader, "STAFF");
  table.Open();
  std::vector<std::string> columns;
  const TOrvConstraintDefs& constraints = table->GetConstraintDefs();
  for (int32_t i = 0; i < constraints.GetCount(); ++i) {
    const TOrvConstraintDef* constraint = constraints.GetDef(i);
    if (constraint->GetConstraintType() == ctCheck) {
      columns.push_back(static_cast<const TOrvConstraintDefCheck*>(constraint)->GetColumnName());
    } else {
      for (const TOrvConstraintColumn& column :
           static_cast<const TOrvConstraintDefUnique*>(constraint)->GetColumns())
        columns.push_back(column.ColumnName);
    }
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"NO", "YEARS"}));
  table.NewRecord();
  table.SetText("NAME", "Anna");
  table.SetInt("YEARS", 5);
  EXPECT_EQ(table.Insert(), -8);
  table.SetInt("YEARS", 30);
  EXPECT_EQ(table.Insert(), 0);
  EXPECT_EQ(table.Column("NO", "PK_STAFF"), (std::vector<int32_t>{1}));
  table.Close();
}

// The codes and messages of the cursor's table-level work and locks on a database file, each
// leaving the cursor closed and no table data behind.
TEST_F(LocalCursorDisk, CodesAndMessagesOfTheCursorOnAFile) {
  OpenBoth();
  TMemoryTableCursor missing(FMineSession, "NONE");
  TMemoryTableCursor other(FMineSession, "OTHER");
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  DefineStaff(fields, indexes, constraints);
  other->CreateTable(fields, indexes, constraints);
  TMemoryTableCursor exclusive(FMineSession, "STAFF");
  exclusive->SetExclusive(true);
  TMemoryTableCursor closed(FMineSession, "STAFF");
  TFakeClock clock;  // the refused exclusive opens wait on it
  const struct {
    const char* Name;
    std::function<void()> Action;
    const char* Message;
  } cases[] = {
      {"open a missing table", [&] { missing.Open(); },
       "Table 'NONE' does not exist. - Native error: 30396"},
      {"delete a missing table", [&] { missing->DeleteTable(); },
       "Table 'NONE' not found - Native error: 20132"},
      {"empty a missing table", [&] { missing->EmptyTable(); },
       "Table 'NONE' not found - Native error: 20133"},
      {"rename a missing table", [&] { missing->RenameTable("X"); },
       "Table 'NONE' not found - Native error: 20134"},
      {"rename onto another table", [&] { other->RenameTable("staff"); },
       "Table staff already exists - Native error: 30451"},
      {"rename into itself", [&] { other->RenameTable("OTHER"); },
       "Cannot rename table 'OTHER' into itself - Native error: 30452"},
      {"exclusive beside a cursor of this program", [&] { exclusive.Open(); },
       "Cannot access table 'STAFF' in exclusive mode. Table is open by other cursors - Native "
       "error: 20242"},
      {"lock on a closed cursor", [&] { closed->LockTable(ltS, 1, 0, true); },
       "Pointer is nil - Native error: 20221"},
      {"unlock on a closed cursor", [&] { closed->UnlockTable(ltS, false); },
       "Pointer is nil - Native error: 20222"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Raised(c.Action).Message, c.Message);
  }
  EXPECT_FALSE(missing->GetIsOpen());
  EXPECT_FALSE(exclusive->GetIsOpen());
  EXPECT_EQ(TableDataCount(FMineSession), 1u) << "the open cursor's table only";
  FMine.Close();
  EXPECT_EQ(Raised([&] { exclusive.Open(); }).Message,
            "Cannot access table 'STAFF' in exclusive mode. Table is open by another user - "
            "Native error: 20208");
  EXPECT_EQ(TableDataCount(FMineSession), 0u);
}

// The cursor releases the locks its edit took, and only those: a cancel after a refused edit takes
// nothing from the other program, and a close or the end of a cursor in the middle of an edit
// frees the record.
TEST_F(LocalCursorDisk, EditLocksGoWithThePostTheCancelOrTheClose) {
  OneRecordReadByBoth();
  TFakeClock clock;
  ASSERT_EQ(FMine.Edit(), 0);
  EXPECT_EQ(FTheirs.Edit(), -12);
  FTheirs.Cancel(false);
  EXPECT_TRUE(FTheirs->IsRecordLocked()) << "Theirs' cancel releases nothing of Mine's";
  FMine.Close();
  EXPECT_FALSE(FTheirs->IsRecordLocked()) << "closed in the middle of an edit";
  ASSERT_EQ(FTheirs.Edit(), 0);
  FTheirs.Cancel(false);

  {
    TMemoryTableCursor passing(FMineSession, "STAFF");
    passing.Open();
    ASSERT_TRUE(passing.Find("ID", 1));
    ASSERT_EQ(passing.Edit(), 0);
    EXPECT_TRUE(FTheirs->IsRecordLocked());
  }
  EXPECT_FALSE(FTheirs->IsRecordLocked()) << "a cursor ended in the middle of an edit";

  // A post that finds the record changed ends the edit; a second post holds nothing to release,
  // while Theirs edits.
  FMine.Open();
  ASSERT_TRUE(FMine.Find("ID", 1));
  ASSERT_EQ(FMine.Edit(), 0);
  ASSERT_EQ(UpdateWithoutEdit(FTheirs, 40), 0);
  FMine.SetInt("AGE", 41);
  EXPECT_EQ(FMine.Post(), -4);
  ASSERT_TRUE(FTheirs.Find("ID", 1));
  ASSERT_EQ(FTheirs.Edit(), 0);
  EXPECT_EQ(FMine.Post(), -4);
  EXPECT_TRUE(FMine->IsRecordLocked());
  FMine.Cancel(false);
  EXPECT_TRUE(FMine->IsRecordLocked());
  FTheirs.Cancel(false);
  EXPECT_FALSE(FMine->IsRecordLocked());
}

// A single-user file: nobody else can hold a record, and two cursors of the program still see
// each other's changes and deletions.
TEST_F(LocalCursorDisk, TwoCursorsOnASingleUserFile) {
  OpenBoth(false);
  ASSERT_EQ(Add(FMine, "Anna", 30), 0);
  ASSERT_EQ(Add(FMine, "Bruno", 40), 0);
  ASSERT_TRUE(FMine.Find("ID", 1));
  EXPECT_FALSE(FMine->IsRecordLocked());
  ASSERT_EQ(FMine.Edit(), 0);
  EXPECT_FALSE(FTheirs->IsRecordLocked());

  struct TCase {
    const char* What;
    int32_t Id;
    std::function<int32_t()> Theirs;  // after Theirs read the record and, for a post, edited it
    std::function<int32_t()> Mine;    // the change by the other cursor meanwhile
    int32_t Code;
  };
  const std::vector<TCase> cases = {
      {"post of a changed record", 1, [&] { FTheirs.SetInt("AGE", 31); return FTheirs.Post(); },
       [&] { FMine.SetInt("AGE", 32); return FMine.Post(); }, -4},
      {"delete of a changed record", 1, [&] { return FTheirs.Delete(); },
       [&] {
         FMine.SetInt("AGE", 33);
         return FMine.Post();
       },
       -5},
      {"post of a deleted record", 2, [&] { FTheirs.SetInt("AGE", 41); return FTheirs.Post(); },
       [&] { return FMine.Delete(); }, -6},
  };
  FMine.Cancel(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(FTheirs.Find("ID", c.Id));
    ASSERT_TRUE(FMine.Find("ID", c.Id));
    if (c.Code != -5) {
      ASSERT_EQ(FTheirs.Edit(), 0);
    }
    if (c.Code != -6) {
      ASSERT_EQ(FMine.Edit(), 0);
    }
    ASSERT_EQ(c.Mine(), 0);
    EXPECT_EQ(c.Theirs(), c.Code);
  }
  // Theirs still shows record 2, which is gone.
  EXPECT_EQ(FTheirs.Delete(), -7);
  EXPECT_EQ(FMine.Column("ID"), std::vector<int32_t>{1});
}

// The cursor forgets the edit buffer the data set gave it after every post and cancel: a data set
// frees it after an edit's post, and an insert passes no old record to the constraint check.
TEST_F(LocalCursorDisk, TheEditBufferIsForgottenAfterEveryPostAndCancel) {
  OpenBoth(false);
  ASSERT_EQ(Add(FMine, "Anna", 30), 0);
  TOrvLocalCursor& cursor = FMine.Cursor();
  for (const bool post : {true, false}) {
    ASSERT_TRUE(FMine.Find("ID", 1));
    uint8_t* edit = cursor.AllocateRecordBuffer();
    std::memcpy(edit, FMine.Current(), cursor.GetRecordBufferSize());
    cursor.SetEditRecordBuffer(edit);
    cursor.InternalEdit();
    ASSERT_EQ(cursor.GetErrorCode(), 0);
    FMine.SetInt("AGE", 50);
    if (post) {
      cursor.InternalPost(false);
      EXPECT_EQ(cursor.GetErrorCode(), 0);
    } else {
      cursor.InternalCancel(false);
    }
    EXPECT_EQ(cursor.GetEditRecordBuffer(), nullptr);
    cursor.FreeRecordBuffer(edit);
    // An insert now meets the PRIMARY KEY and CHECK constraints without any old record.
    FMine.NewRecord();
    FMine.SetText("NAME", "Bea");
    FMine.SetInt("AGE", 20);
    cursor.InternalPost(true);
    EXPECT_EQ(cursor.GetErrorCode(), 0);
    EXPECT_EQ(cursor.GetEditRecordBuffer(), nullptr);
  }
  EXPECT_EQ(FMine.Column("AGE"), (std::vector<int32_t>{50, 20, 20}));
}

// A clock whose every pause (a sleep of some time: the lock manager's own tries sleep for none)
// lets another thread take the database's lock, as another cursor of the program would; release
// runs at the given pause to let the waiting operation go on.
class TDatabaseProbeClock : public TFakeClock {
public:
  TDatabaseProbeClock(TOrvDatabaseData& database, int64_t releaseAt, std::function<void()> release)
      : FDatabase(database), FReleaseAt(releaseAt), FRelease(std::move(release)) {}
  void Sleep(uint32_t milliseconds) override {
    TFakeClock::Sleep(milliseconds);
    if (milliseconds == 0) return;
    ++FPauses;
    std::promise<void> taken;
    std::future<void> done = taken.get_future();
    FProbes.emplace_back([&database = FDatabase, taken = std::move(taken)]() mutable {
      database.Lock();
      database.Unlock();
      taken.set_value();
    });
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) ++FFreeSleeps;
    if (FPauses == FReleaseAt) FRelease();
  }
  // Joins the probes once the operation has left the lock.
  int64_t FreeSleeps() {
    for (std::thread& probe : FProbes) probe.join();
    FProbes.clear();
    return FFreeSleeps;
  }

private:
  TOrvDatabaseData& FDatabase;
  int64_t FReleaseAt;
  std::function<void()> FRelease;
  std::vector<std::thread> FProbes;
  int64_t FPauses = 0;
  int64_t FFreeSleeps = 0;
};

TEST_F(LocalCursorDisk, PostAndDeleteLeaveTheDatabaseFreeWhileTheySleep) {
  OneRecordReadByBoth();
  const auto holdTable = [&] { ASSERT_TRUE(FTheirs->LockTable(ltRW, 1, 0, true)); };
  const auto releaseTable = [&] { FTheirs->UnlockTable(ltRW, false); };
  TOrvDatabaseData& mine = *FMineSession.GetDatabaseData();
  {
    holdTable();
    TDatabaseProbeClock clock(mine, 3, releaseTable);
    EXPECT_EQ(Add(FMine, "Bea", 20), 0);
    EXPECT_EQ(clock.FreeSleeps(), 3);
  }
  {
    ASSERT_TRUE(FMine.Find("ID", 2));
    holdTable();
    TDatabaseProbeClock clock(mine, 2, releaseTable);
    EXPECT_EQ(FMine.Delete(), 0);
    EXPECT_EQ(clock.FreeSleeps(), 2);
  }
}

// A walk along the primary index that updates records as it goes steps on from the position it
// kept across each update, unless the other program changed the table before the update: its
// delete of a record ahead of the walk and its insert move the index's entries. Both ways walk the
// table exactly as a walk that searches for its record after every update.
TEST_F(LocalCursorDisk, AWalkThatUpdatesMeetsEveryRecordOnceWhateverTheOtherProgramDoes) {
  OpenBoth();
  FMineSession.StartTransaction();
  for (int32_t i = 0; i < 600; ++i) ASSERT_EQ(Add(FMine, "N" + std::to_string(i), 18), 0);
  FMineSession.Commit(false);
  std::map<int32_t, int32_t> ages;  // what the table should hold, by ID
  for (int32_t id = 1; id <= 600; ++id) ages[id] = 18;

  for (const bool searchAfterUpdates : {true, false}) {
    SCOPED_TRACE(searchAfterUpdates);
    std::vector<int32_t> expected;  // the IDs present when the walk starts and those added
    for (const auto& [id, age] : ages) expected.push_back(id);
    std::vector<int32_t> seen;
    FMine.First("PK_STAFF");
    while (FMine.Next()) {
      const int32_t id = *FMine.GetInt("ID");
      seen.push_back(id);
      // The other program takes out a record ahead of the walk and adds one at the end.
      const bool theirs = id % 100 == 10 && ages.count(id + 2);
      if (theirs) {
        ASSERT_TRUE(FTheirs.Find("ID", id + 2));
        ASSERT_EQ(FTheirs.Delete(), 0);
        ages.erase(id + 2);
        expected.erase(std::find(expected.begin(), expected.end(), id + 2));
        ASSERT_EQ(Add(FTheirs, "New", 18), 0);
        ages[ages.rbegin()->first + 1] = 18;
        expected.push_back(ages.rbegin()->first);
      }
      if (id % 4 == 0 || theirs) {
        ASSERT_EQ(FMine.Edit(), 0);
        FMine.SetInt("AGE", ++ages[id]);
        ASSERT_EQ(FMine.Post(), 0);
        if (searchAfterUpdates) FMine->GetIndexPositionCache().TableState = -1;
      }
    }
    EXPECT_EQ(seen, expected);
  }
  std::vector<int32_t> stored;
  for (const auto& [id, age] : ages) stored.push_back(age);
  EXPECT_EQ(FTheirs.Column("AGE", "PK_STAFF"), stored);
}

}  // namespace
}  // namespace orv
