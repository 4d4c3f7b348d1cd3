/*
 * Drives the disk table data through real files in a scratch folder and checks what rows, record
 * counts, counters and error codes come back. Three fixtures set the scene: a bare file for tests
 * that open it themselves, one file shared by two database objects that stand for two programs,
 * and one single-user database with its session connected. Rows are made and checked by the same
 * numbering, so the generated IDs must run 1, 2, 3 without a gap for a comparison to hold. Claims
 * about what is stored are checked through a new database object, a separate page manager or
 * another process, so that cached pages cannot answer for the file. A cursor has to go before its
 * session is disconnected, and the tear-downs rely on that order.
 */
#include "engine/file/OrvDiskTableData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskRecordManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvIndexManager.h"
#include "testing/ChildProcess.h"
#include "testing/DiskTableCursor.h"
#include "testing/DiskTableSample.h"
#include "testing/FakeClock.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TDiskTableCursor;
using testing::TTestSession;
using TBytes = std::vector<uint8_t>;

// Page size in bytes that the file-length and bytes-read checks below calculate with; it has to
// agree with the sample database's own page size.
constexpr int32_t kPageSize = 4096;

// The message of an engine error as raised: its text, then its code.
std::string MessageOf(int32_t code, const std::string& text) {
  // Lets a test compare the whole message: code 20176 with "Pointer is nil" gives "Pointer is nil
  // - Native error: 20176".
  return text + " - Native error: " + std::to_string(code);
}

using testing::BlobOf;
using testing::DefineTable;
using testing::NameOf;

// The test framework builds a new fixture object per test, so each test has its own scratch folder
// and path. No database exists at that path until CreateDatabaseWithTable runs. Rows and Expected
// are public because the free function ReadsBackWhole calls them.
class DiskTableDataTest : public ::testing::Test {
protected:
  std::unique_ptr<TOrvDiskDatabaseData> NewDatabase(const TOrvPassword& password = {}) const {
    return testing::NewDatabase(FFileName, password);
  }
  void CreateDatabaseWithTable(const TOrvPassword& password = {}) const {
    testing::CreateDatabaseWithTable(FFileName, password);
  }
public:
  // A fatal assertion returns from this helper and not from the calling test, so after a refused
  // insert the test is marked failed but runs on.
  static void InsertRow(TDiskTableCursor& cursor, int32_t i) {
    ASSERT_TRUE(testing::InsertRow(cursor, i));
  }
  // Every row as (ID, NAME, BLOB) in the cursor's order.
  static std::vector<std::tuple<int32_t, std::string, TBytes>> Rows(TDiskTableCursor& cursor) {
    // The cursor's chosen index decides the order, so the same call checks physical order, key
    // order or name order.
    return cursor.ReadAll([&] {
      return std::make_tuple(cursor.GetInt("ID"), cursor.GetText("NAME"), cursor.GetBlob("DATA"));
    });
  }
  // Expected(2) is (1, NameOf(1), BlobOf(1)), (2, NameOf(2), BlobOf(2)). The ID is taken to equal
  // the row number, which holds while the table's counter started at the beginning and no value
  // was skipped.
  static std::vector<std::tuple<int32_t, std::string, TBytes>> Expected(int32_t count) {
    std::vector<std::tuple<int32_t, std::string, TBytes>> rows;
    for (int32_t i = 1; i <= count; ++i) rows.emplace_back(i, NameOf(i), BlobOf(i));
    return rows;
  }

protected:
  // The rows of the file as a new database object reads them.
  std::vector<std::tuple<int32_t, std::string, TBytes>> RowsOfTheFile(
      const TOrvPassword& password = {}, bool* repairNeeded = nullptr) const {
    // The database object opened here lives for this call alone, so the rows come from the file
    // and not from what the test's own object has cached.
    testing::TOpenSampleTable open(FFileName, false, password);
    if (repairNeeded) *repairNeeded = open.Session().GetRepairNeeded();
    return Rows(open.Cursor());
  }
  int64_t FileSize() const { return static_cast<int64_t>(std::filesystem::file_size(FFileName)); }
  // Reads the header's State from the file through a page manager of its own. An open database's
  // uncommitted changes therefore do not show in it, which is what the rollback test depends on.
  int32_t StoredState() const {
    auto manager = std::make_unique<TOrvDiskPageManager>();
    TOrvPassword password;
    // Asks for a read-only open without repair, so that looking at the state does not alter the
    // file while a test has it open.
    bool readOnly = true, repair = false, multiUser = false;
    manager->OpenDatabase(FFileName, password, readOnly, repair, false, multiUser);
    return manager->GetDBHeader().State;
  }

  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("rows.orv");
};

// Reads the table back in physical, key and name order; each must hold exactly the rows 1..count.
bool ReadsBackWhole(TDiskTableCursor& cursor, int32_t count) {
  // Starts in ID order, which is also the physical order as long as the rows were inserted one
  // after another and none was deleted.
  auto expected = DiskTableDataTest::Expected(count);
  bool whole = cursor.RecordCount() == count && DiskTableDataTest::Rows(cursor) == expected;
  cursor.UseIndex("PK_ID");
  // The short circuit skips the remaining passes once one has differed.
  whole = whole && DiskTableDataTest::Rows(cursor) == expected;
  cursor.UseIndex("IX_NAME");
  // IX_NAME is expected to give the names in plain byte order, so the list is sorted by NAME
  // before the last comparison; the ID and the BLOB travel along and show that an index entry
  // leads to its own record.
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
  return whole && DiskTableDataTest::Rows(cursor) == expected;
}

// Ten transactions of 1000 rows fill the table, a child process reads it, and then the table is
// emptied, dropped and the file shortened.
TEST_F(DiskTableDataTest, TenThousandRowsReadBackInAnotherProcessInEveryOrder) {
  constexpr int32_t kRows = 10000;
  CreateDatabaseWithTable();
  {
    testing::TOpenSampleTable open(FFileName);
    TDiskTableCursor& cursor = open.Cursor();
    TTestSession& session = open.Session();
    for (int32_t i = 1; i <= kRows; ++i) {
      // Transactions start at rows 1, 1001, 2001 and are committed at 1000, 2000, 3000. The row
      // total must stay a multiple of 1000, or the last rows would be left in an open transaction.
      if (i % 1000 == 1) session.StartTransaction();
      InsertRow(cursor, i);
      if (i % 1000 == 0) {
        // The database commits the session's pages first, and then the session itself leaves its
        // transaction; the two calls belong together in this order.
        open.Database().Commit(session.GetSessionID(), false);
        session.Commit(false);
      }
    }
  }
  // The writer's scope has ended, so the child starts from the closed file. It reports a
  // difference by throwing, which the parent sees as an exit code other than 0.
  testing::TChildProcess reader([&](testing::TChildProcess&) {
    testing::TOpenSampleTable open(FFileName);
    if (!ReadsBackWhole(open.Cursor(), kRows)) throw std::runtime_error("rows differ");
  });
  EXPECT_EQ(reader.Wait(), 0);

  testing::TOpenSampleTable open(FFileName);
  TDiskTableCursor& cursor = open.Cursor();
  cursor.Close();
  cursor.EmptyTable();
  cursor.Open();
  EXPECT_EQ(cursor.RecordCount(), 0);
  // An open table refuses to be deleted (20017, see the renaming test), so the cursor is closed
  // again first.
  cursor.Close();
  cursor.DeleteTable();
  TOrvDiskDatabaseData& database = open.Database();
  EXPECT_FALSE(database.TableExists("ROWS"));
  database.TruncateDatabase();
  // Page numbers start at 0, hence the + 1. With a LastUsedPageNo of 9 the file must be 380 + 10 x
  // 4096 = 41340 bytes long; a longer file would mean that the pages freed by the drop were not
  // cut off. The product is worked out in 64 bits.
  EXPECT_EQ(FileSize(),
            380 + (int64_t{database.GetDiskPageManager()->GetDBHeader().LastUsedPageNo} + 1) *
                      kPageSize);
}

// Follows the State number in the file's header: it stands still through a transaction and its
// rollback, then rises by one for a commit, however many rows that commit holds.
TEST_F(DiskTableDataTest, ARollbackPersistsNothingAndACommitPersistsAllWithOneStateMore) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  CreateDatabaseWithTable();
  const int32_t state = StoredState();
  {
    testing::TOpenSampleTable open(FFileName);
    TDiskTableCursor& cursor = open.Cursor();
    TTestSession& session = open.Session();
    TOrvDiskDatabaseData& database = open.Database();
    session.StartTransaction();
    for (int32_t i = 1; i <= 100; ++i) InsertRow(cursor, i);
    // The session sees its own 100 uncommitted rows, while the header in the file has not moved.
    EXPECT_EQ(cursor.RecordCount(), 100);
    EXPECT_EQ(StoredState(), state);  // nothing reaches the file before the commit
    // The database drops the session's changes before the session leaves its transaction, the same
    // order as for a commit.
    database.Rollback(session.GetSessionID());
    session.Rollback();
    EXPECT_EQ(cursor.RecordCount(), 0);
    EXPECT_EQ(StoredState(), state);

    // The rolled-back rows gave their AUTOINC values back.
    session.StartTransaction();
    for (int32_t i = 1; i <= 100; ++i) InsertRow(cursor, i);
    // The flush count is taken just before the commit, because the commit called with true must
    // add at least one flush.
    const int64_t flushes = faults.GetFlushCount();
    database.Commit(session.GetSessionID(), true);
    session.Commit(true);
    EXPECT_GT(faults.GetFlushCount(), flushes);
    EXPECT_EQ(StoredState(), state + 1);
  }
  // Also proves that the counter went back with the rollback: had it stayed at 100, these rows
  // would carry the IDs 101 to 200.
  EXPECT_EQ(RowsOfTheFile(), Expected(100));
}

TEST_F(DiskTableDataTest, AFailedInsertLeavesNothingForTheNextCommit) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  CreateDatabaseWithTable();
  {
    testing::TOpenSampleTable open(FFileName);
    TDiskTableCursor& cursor = open.Cursor();
    for (int32_t i = 1; i <= 3; ++i) InsertRow(cursor, i);
    // The commit of the next insert cannot write.
    cursor.NewRecord();
    cursor.SetText("NAME", "lost");
    cursor.SetBlob("DATA", BlobOf(4));
    // Failing from the current count + 1 hits the very next write, so the insert prepares its
    // pages but cannot commit them. Passing 0 afterwards lets writes through again.
    faults.FailWritesFrom(faults.GetWriteCount() + 1);
    // Which error is raised is left open; a code other than 0 shows that the failure reached the
    // caller.
    EXPECT_NE(NativeErrorOf([&] { cursor.Insert(); }), 0);
    faults.FailWritesFrom(0);
    EXPECT_EQ(cursor.RecordCount(), 3);
    // This row must get ID 4, the value the failed insert had already drawn. If the counter, the
    // count or a page of the "lost" row had survived, the comparison with Expected(4) below would
    // fail.
    InsertRow(cursor, 4);
  }
  // Starts as true so that the check for false can pass only when the open has really set it.
  bool repairNeeded = true;
  EXPECT_EQ(RowsOfTheFile({}, &repairNeeded), Expected(4));
  EXPECT_FALSE(repairNeeded);
}

// A drop touches the table list as well as the table's pages, so after a failed write both have to
// be back as they were, in memory and in the file.
TEST_F(DiskTableDataTest, ADropThatCannotBeWrittenLeavesTheTableListedAndWhole) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  CreateDatabaseWithTable();
  testing::TOpenSampleTable open(FFileName);
  TDiskTableCursor& cursor = open.Cursor();
  for (int32_t i = 1; i <= 5; ++i) InsertRow(cursor, i);
  cursor.Close();
  faults.FailWritesFrom(faults.GetWriteCount() + 1);
  EXPECT_NE(NativeErrorOf([&] { cursor.DeleteTable(); }), 0);
  faults.FailWritesFrom(0);
  // The list in memory is the file's again, and the table is as it was.
  std::vector<std::string> tables;
  open.Database().GetTablesList(tables);
  EXPECT_EQ(tables, std::vector<std::string>{"Rows"});
  cursor.Open();
  EXPECT_EQ(Rows(cursor), Expected(5));
  cursor.Close();
  // The session leaves before the file is opened through a second database object, because this
  // one stays in scope until the test ends.
  open.Database().DisconnectSession(open.Session());
  EXPECT_EQ(RowsOfTheFile(), Expected(5));
}

TEST_F(DiskTableDataTest, ADeletedRecordLeavesTheCursorOnItsNeighbour) {
  CreateDatabaseWithTable();
  testing::TOpenSampleTable open(FFileName);
  TDiskTableCursor& cursor = open.Cursor();
  for (int32_t i = 1; i <= 3; ++i) InsertRow(cursor, i);
  // First puts the cursor before the first record, so the first Next reads ID 1 and the second
  // reads ID 2.
  cursor.First();
  cursor.Next();
  cursor.Next();
  ASSERT_EQ(cursor.GetInt("ID"), 2);
  ASSERT_TRUE(cursor.Delete());  // a middle record: on the next one
  // Neither flag may be set: the cursor stands on a record, not before the first or after the
  // last.
  EXPECT_FALSE(cursor.FirstPosition || cursor.LastPosition);
  // Delete moves the position; the record at that position is then read with grmCurrent before its
  // fields are looked at.
  ASSERT_EQ(cursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(cursor.GetInt("ID"), 3);
  ASSERT_TRUE(cursor.Delete());  // the last record: on the prior one
  ASSERT_EQ(cursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(cursor.GetInt("ID"), 1);
  ASSERT_TRUE(cursor.Delete());  // the only record: before the first
  EXPECT_TRUE(cursor.FirstPosition);
  EXPECT_EQ(cursor.RecordCount(), 0);
  // With no record left, a step forward from before the first has nothing to find and ends at
  // once.
  EXPECT_EQ(cursor.Next(), grrEOF);
}

TEST_F(DiskTableDataTest, AnUpdateRewritesTheRecordItsIndexEntryAndItsBlob) {
  CreateDatabaseWithTable();
  testing::TOpenSampleTable open(FFileName);
  TDiskTableCursor& cursor = open.Cursor();
  for (int32_t i = 1; i <= 3; ++i) InsertRow(cursor, i);
  cursor.First();
  cursor.Next();
  // The cursor is on ID 1, whose name sorts first; "ZZZ" moves it behind the other two, so a stale
  // index entry would show.
  cursor.Edit();
  cursor.SetText("NAME", "ZZZ");
  cursor.SetBlob("DATA", TBytes(5000, 0x5A));
  ASSERT_TRUE(cursor.Update());
  cursor.UseIndex("IX_NAME");
  const auto names = cursor.ReadAll([&] { return cursor.GetText("NAME"); });
  EXPECT_EQ(names.back(), "ZZZ");
  // Last stands behind the last record, so Prior reads the record with the highest name. That must
  // now be ID 1, reached through the index entry written by the update.
  cursor.Last();
  ASSERT_EQ(cursor.Prior(), grrOK);
  EXPECT_EQ(cursor.GetInt("ID"), 1);
  EXPECT_EQ(cursor.GetBlob("DATA"), TBytes(5000, 0x5A));
  // A value emptied through its stream leaves the field NULL.
  cursor.Edit();
  cursor.SetBlob("DATA", {});
  // Seen in the edited buffer before anything is stored; the same check after Update and
  // grmCurrent is made on the record as read back.
  EXPECT_TRUE(cursor.IsNull("DATA"));
  ASSERT_TRUE(cursor.Update());
  ASSERT_EQ(cursor.Move(grmCurrent), grrOK);
  EXPECT_TRUE(cursor.IsNull("DATA"));
}

TEST_F(DiskTableDataTest, EveryPageCipherKeepsTheRowsAndHidesThem) {
  // Counts through the enumeration from the first to the last cipher, so a cipher added between
  // these two is covered without a change here.
  for (int algorithm = craRijndael_128; algorithm <= craSquare; ++algorithm) {
    SCOPED_TRACE(OrvCryptoAlgorithmNames[algorithm]);
    // Each round needs a new file under the same name. In the first round there is nothing to
    // remove, which this call accepts without an error.
    std::filesystem::remove(FFileName);
    TOrvPassword password{AnsiString("Password1"), static_cast<TOrvCryptoAlgorithm>(algorithm)};
    CreateDatabaseWithTable(password);
    {
      testing::TOpenSampleTable open(FFileName, false, password);
      for (int32_t i = 1; i <= 30; ++i) InsertRow(open.Cursor(), i);
    }
    const std::vector<uint8_t> bytes = testing::ReadFileBytes(FFileName);
    const std::string marker = NameOf(7);
    // The file is searched byte by byte for the plain text of row 7's name, after the database has
    // been closed. Reaching the end means that it was not found.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()), bytes.end());
    EXPECT_EQ(RowsOfTheFile(password), Expected(30));
  }
}

// Two database objects of one process on one file, each with a multi-user session and a cursor on
// the table: they share it as two programs do.
class TwoProgramsTest : public DiskTableDataTest {
protected:
  // The file is made before the counting file system is installed and opened after it, so the
  // reads of both sides are counted but not those of the creation.
  void SetUp() override {
    CreateDatabaseWithTable();
    FInstalled.emplace(FFaults);
    for (int side = 0; side < 2; ++side) {
      FDatabases[side] = NewDatabase();
      FDatabases[side]->ConnectSession(FSessions[side]);
      FCursors[side] = std::make_unique<TDiskTableCursor>(*FDatabases[side], FSessions[side],
                                                          "Rows");
      FCursors[side]->Open();
    }
  }
  void TearDown() override {
    // Needs both sides connected; a test that takes a cursor or a session away must put it back. A
    // closed cursor is fine here.
    for (int side = 0; side < 2; ++side) {
      FCursors[side].reset();
      FDatabases[side]->DisconnectSession(FSessions[side]);
    }
  }
  TDiskTableCursor& Cursor(int side) { return *FCursors[side]; }

  // Declared before the override and the databases because members are destroyed in reverse order:
  // the databases go first, then the override, and last the file system it points to.
  testing::TFaultFileSystem FFaults;  // counts what the two sides read
  std::optional<testing::TFileSystemOverride> FInstalled;
  std::unique_ptr<TOrvDiskDatabaseData> FDatabases[2];
  TTestSession FSessions[2] = {TTestSession(-1, true), TTestSession(-1, true)};
  std::unique_ptr<TDiskTableCursor> FCursors[2];
};

TEST_F(TwoProgramsTest, InterleavedInsertsGetUniqueKeysAndBothSidesCountThemAll) {
  // Both sessions were built with -1, so distinct numbers can only come from connecting. Locks are
  // held per session, and two sessions with one number could not keep each other out.
  EXPECT_NE(FSessions[0].GetSessionID(), FSessions[1].GetSessionID());
  // Odd rows go in through side 1 and even rows through side 0. Side 0 must therefore see the
  // counter at 1 before it gives out 2; a side that used its own remembered counter would repeat a
  // key.
  for (int32_t i = 1; i <= 40; ++i) InsertRow(Cursor(i % 2), i);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(Cursor(side).RecordCount(), 40);
    Cursor(side).UseIndex("PK_ID");
    EXPECT_EQ(Rows(Cursor(side)), Expected(40));
  }
}

TEST_F(TwoProgramsTest, AReadSeesTheOtherSidesCommitWithoutReadingUnchangedPagesAgain) {
  for (int32_t i = 1; i <= 300; ++i) InsertRow(Cursor(1), i);
  // Measures the bytes read from files during one full pass by side 0. Side 1 is idle meanwhile,
  // so the shared counter shows side 0's reads alone.
  auto bytesOfAPass = [&] {
    const int64_t before = FFaults.GetBytesRead();
    EXPECT_EQ(Rows(Cursor(0)).size(), Cursor(0).RecordCount());
    return FFaults.GetBytesRead() - before;
  };
  const int64_t first = bytesOfAPass();
  const int64_t unchanged = bytesOfAPass();
  // Changes a few pages through side 1, which side 0 has to notice although it holds all the pages
  // of the last pass.
  InsertRow(Cursor(1), 301);
  EXPECT_EQ(Cursor(0).RecordCount(), 301);
  const int64_t afterChange = bytesOfAPass();
  // Nothing changed: each read checks the table's state and no page is read again.
  EXPECT_LT(unchanged, first / 3);
  // The pages the insert changed are read again, and not the others.
  EXPECT_GE(afterChange - unchanged, kPageSize);
  // For example, with 300000 bytes for the first pass and 30000 for the unchanged one, the second
  // figure must be below 100000, and the extra bytes after the insert must lie between 4096 and
  // 135000. Below one page the change was missed; near the top the whole table was read again.
  EXPECT_LT(afterChange - unchanged, (first - unchanged) / 2);
}

TEST_F(TwoProgramsTest, ACommitWhoseTablesCannotBeLockedFailsAndRollsBackWhole) {
  // Waiting for a refused lock sleeps on the clock, so the fake clock keeps the retries from
  // costing real time.
  testing::TFakeClock clock;
  FSessions[0].StartTransaction();
  InsertRow(Cursor(0), 1);
  // The other side reads: its shared lock keeps the commit lock out.
  TOrvDiskTableData& reader = Cursor(1).DiskTable();
  // One try without delay: the lock has to be granted at once, since the writer's open transaction
  // does not keep readers out before it commits.
  ASSERT_TRUE(reader.LockTable(FSessions[1].GetSessionID(), ltS, 1, 0, true));
  const EOrvException error =
      Raised([&] { FDatabases[0]->Commit(FSessions[0].GetSessionID(), false); });
  EXPECT_EQ(error.NativeError, 20233);
  EXPECT_EQ(error.Message,
            MessageOf(20233, "Cannot commit changes. Locks of modified tables failed"));
  ASSERT_TRUE(reader.UnlockTable(FSessions[1].GetSessionID(), ltS, false));
  // The failed commit leaves the transaction to the caller, who rolls back both the database's
  // pages and the session. After that neither side may count the row.
  FDatabases[0]->Rollback(FSessions[0].GetSessionID());
  FSessions[0].Rollback();
  EXPECT_EQ(Cursor(0).RecordCount(), 0);
  EXPECT_EQ(Cursor(1).RecordCount(), 0);
}

TEST_F(TwoProgramsTest, ASessionLeavingInATransactionFreesTheTableForTheOthers) {
  testing::TFakeClock clock;
  FSessions[0].StartTransaction();
  InsertRow(Cursor(0), 1);  // holds the table's transaction write lock
  // The transaction is neither committed nor rolled back; disconnecting the session has to discard
  // it.
  FCursors[0].reset();
  FDatabases[0]->DisconnectSession(FSessions[0]);
  // The other side writes at once: nothing of the leaver stays, neither its lock nor its row.
  const int64_t sleeps = clock.GetSleepCount();
  InsertRow(Cursor(1), 1);
  // A lock left behind would have made the insert wait and retry, so an unchanged sleep count
  // proves that it got its locks at the first try.
  EXPECT_EQ(clock.GetSleepCount(), sleeps);
  EXPECT_EQ(Cursor(1).RecordCount(), 1);
  // Back as the fixture left it, for its tear-down.
  FDatabases[0]->ConnectSession(FSessions[0]);
  FCursors[0] = std::make_unique<TDiskTableCursor>(*FDatabases[0], FSessions[0], "Rows");
}

// Two programs inserting and reading at once: each child inserts its own rows and checks, after
// every insert, that it sees at least all of its own.
TEST_F(DiskTableDataTest, TwoProcessesInsertingAtOnceLoseNoRowAndShareNoKey) {
  constexpr int32_t kRowsEach = 150;
  CreateDatabaseWithTable();
  // Builds the body of a child: writer(1) inserts rows 1 to 150 and writer(151) rows 151 to 300.
  // Each child opens the file itself, so the two share nothing but the file.
  auto writer = [&](int32_t first) {
    return [this, first](testing::TChildProcess& child) {
      testing::TOpenSampleTable open(FFileName, true);
      TDiskTableCursor& cursor = open.Cursor();
      child.SignalReady();
      for (int32_t i = first; i < first + kRowsEach; ++i) {
        if (!testing::InsertRow(cursor, i)) throw std::runtime_error("insert refused");
        // A lower bound, because the other program's rows may be counted too. For first = 151 and
        // i = 153 the child has inserted three rows and must see at least 3.
        if (cursor.RecordCount() < i - first + 1) throw std::runtime_error("own row missing");
      }
    };
  };
  testing::TChildProcess one(writer(1));
  testing::TChildProcess two(writer(1 + kRowsEach));
  ASSERT_TRUE(one.WaitReady());
  ASSERT_TRUE(two.WaitReady());
  EXPECT_EQ(one.Wait(), 0);
  EXPECT_EQ(two.Wait(), 0);

  testing::TOpenSampleTable open(FFileName, true);
  TDiskTableCursor& cursor = open.Cursor();
  EXPECT_EQ(cursor.RecordCount(), 2 * kRowsEach);
  cursor.UseIndex("PK_ID");
  const auto ids = cursor.ReadAll([&] { return cursor.GetInt("ID"); });
  std::vector<int32_t> wanted(2 * kRowsEach);
  for (int32_t i = 0; i < 2 * kRowsEach; ++i) wanted[i] = i + 1;
  EXPECT_EQ(ids, wanted);  // every key once, none skipped
  auto names = cursor.ReadAll([&] { return cursor.GetText("NAME"); });
  std::vector<std::string> wantedNames;
  for (int32_t i = 1; i <= 2 * kRowsEach; ++i) wantedNames.push_back(NameOf(i));
  // Which name got which ID depends on how the two programs interleaved, so both lists are sorted.
  // Equality then means that each row is there exactly once.
  std::sort(names.begin(), names.end());
  std::sort(wantedNames.begin(), wantedNames.end());
  EXPECT_EQ(names, wantedNames);
}

TEST_F(TwoProgramsTest, ExclusiveOpensAreRefusedWhileOthersHaveTheTableOpen) {
  testing::TFakeClock clock;
  // Another cursor on side 0's own database object, where the fixture's cursor has the table open;
  // this refusal is the 20242 of the object itself.
  TDiskTableCursor sameObject(*FDatabases[0], FSessions[0], "Rows");
  EXPECT_EQ(NativeErrorOf([&] { sameObject.Open(true); }), 20242);
  // Side 1 must have no cursor of its own on the table, or the next open would end in 20242 too.
  // This way it meets the lock that side 0 holds through the file.
  Cursor(1).Close();
  TTestSession otherSession(-1, true);
  FDatabases[1]->ConnectSession(otherSession);
  TDiskTableCursor otherObject(*FDatabases[1], otherSession, "Rows");
  EXPECT_EQ(NativeErrorOf([&] { otherObject.Open(true); }), 20208);
  // The lock was asked for again after pauses before the open gave up, which a lower bound on the
  // sleeps shows.
  EXPECT_GE(clock.GetSleepCount(), 49);
  // The refused cursors left nothing behind: with the others closed, an exclusive open works and
  // keeps everyone else out.
  Cursor(0).Close();
  otherObject.Open(true);
  EXPECT_EQ(NativeErrorOf([&] { Cursor(0).Open(); }), 20209);
  otherObject.Close();
  // Both cursors are opened again to show that the exclusive lock is gone after the close.
  Cursor(0).Open();
  Cursor(1).Open();
  FDatabases[1]->DisconnectSession(otherSession);
}

TEST_F(TwoProgramsTest, ReadsWaitForAWriterAndThenGiveUp) {
  testing::TFakeClock clock;
  InsertRow(Cursor(0), 1);
  // The other side is writing: its ltRW lock keeps every shared read lock out.
  auto& writer = Cursor(1).DiskTable();
  ASSERT_TRUE(writer.LockTable(FSessions[1].GetSessionID(), ltRW, 1, 0, true));
  // Each read entry point has its own code for the same refusal, so the code tells which call met
  // the lock.
  struct TCase {
    const char* Name;
    std::function<void()> Call;
    int32_t Code;
  };
  const TCase cases[] = {
      {"record count", [&] { Cursor(0).RecordCount(); }, 20218},
      {"record number", [&] { Cursor(0).DiskTable().GetRecNo(Cursor(0)); }, 20217},
      {"set record number", [&] { Cursor(0).DiskTable().SetRecNo(Cursor(0), 1); }, 20216},
      {"physical record number", [&] { Cursor(0).DiskTable().InternalGetRecNo(Cursor(0)); }, 20220},
      {"set physical record number",
       [&] { Cursor(0).DiskTable().InternalSetRecNo(Cursor(0), 1); }, 20219},
      {"locate",
       [&] {
         // The search expression is left empty: the lock is refused before the search would use
         // it.
         TOrvExpression search;
         Cursor(0).DiskTable().Locate(Cursor(0), &search);
       },
       20214},
      {"find key", [&] { Cursor(0).DiskTable().FindKey(Cursor(0), scEqual); }, 20215},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const EOrvException error = Raised(c.Call);
    EXPECT_EQ(error.NativeError, c.Code);
    EXPECT_EQ(error.Message, MessageOf(c.Code, "Table is locked"));
  }
  // A record step answers grrError where the calls above raise an error.
  EXPECT_EQ(Cursor(0).Next(), grrError);
  // Total for the eight refused reads, the seven cases and the step above; it shows that they
  // waited before giving up.
  EXPECT_GE(clock.GetSleepCount(), 2249);
  EXPECT_TRUE(writer.UnlockTable(FSessions[1].GetSessionID(), ltRW, false));
  Cursor(0).First();
  EXPECT_EQ(Cursor(0).Next(), grrOK);
}

// A foreign key, which the disk engine does not support.
class TForeignKeyDef : public TOrvTableConstraintDef {
public:
  TForeignKeyDef() : TOrvTableConstraintDef(ctFK, 255) {}
};

// A single-user database with the test table and a session on it.
class OpenDatabaseTest : public DiskTableDataTest {
protected:
  void SetUp() override {
    CreateDatabaseWithTable();
    FDatabase = NewDatabase();
    FDatabase->ConnectSession(FSession);
  }
  // The cursors of these tests are locals, destroyed before the tear-down disconnects the session.
  void TearDown() override { FDatabase->DisconnectSession(FSession); }
  // Adds up the allocation entry of each page in the file. Equal sums before and after an
  // operation show that it gave back as many pages as it took.
  int32_t UsedPages() const {
    TOrvDiskPageManager& pages = *FDatabase->GetDiskPageManager();
    int32_t used = 0;
    for (int32_t pageNo = 0; pageNo < pages.GetPageCount(); ++pageNo)
      used += pages.GetFreeSpaceManager().GetPageUsageFromPFS(pageNo);
    return used;
  }
  std::vector<std::string> Tables() const {
    std::vector<std::string> names;
    FDatabase->GetTablesList(names);
    return names;
  }

  std::unique_ptr<TOrvDiskDatabaseData> FDatabase;
  TTestSession FSession{-1, false};
};

TEST_F(OpenDatabaseTest, AFailedCreateLeavesNoListEntryAndNoPages) {
  const int32_t used = UsedPages();
  struct TCase {
    const char* Name;
    // A plain function pointer, so the definitions below cannot capture anything and work on the
    // three lists passed in.
    void (*Define)(TOrvFieldDefs&, TOrvIndexDefs&, TOrvConstraintDefs&);
    int32_t Code;
    const char* Message;
  };
  const TCase cases[] = {
      {"no fields", [](TOrvFieldDefs&, TOrvIndexDefs&, TOrvConstraintDefs&) {}, 20128,
       "Error creating table - no fields were specified"},
      {"a foreign key",
       [](TOrvFieldDefs& fields, TOrvIndexDefs& indexes, TOrvConstraintDefs& constraints) {
         DefineTable(fields, indexes);
         constraints.Insert(0, std::make_unique<TForeignKeyDef>());
       },
       30040, "Not implemented yet"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    c.Define(fields, indexes, constraints);
    TDiskTableCursor cursor(*FDatabase, FSession, "Broken");
    // The first case has nothing to build a record from. The second has valid fields and indexes
    // and is refused for its constraint, so a failure at a later stage is covered too.
    const EOrvException error = Raised([&] { cursor.CreateTable(fields, indexes, constraints); });
    EXPECT_EQ(error.NativeError, c.Code);
    EXPECT_EQ(error.Message, MessageOf(c.Code, c.Message));
    EXPECT_EQ(Tables(), std::vector<std::string>{"Rows"});
    EXPECT_EQ(UsedPages(), used);
    // The table data object made for the attempt must be gone as well, or a later table of that
    // name would find its remains.
    EXPECT_TRUE(FDatabase->GetTableDataList().empty());
  }
}

TEST_F(OpenDatabaseTest, RenamingMovesTheTableAndRefusesATakenName) {
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  DefineTable(fields, indexes);
  TDiskTableCursor(*FDatabase, FSession, "Other").CreateTable(fields, indexes, constraints);
  TDiskTableCursor rows(*FDatabase, FSession, "Rows");
  rows.Open();
  InsertRow(rows, 1);
  rows.Close();
  // The taken name is given in other letter case than "Other", which shows that names are compared
  // without regard to case.
  const EOrvException taken = Raised([&] { rows.RenameTable("OTHER"); });
  EXPECT_EQ(taken.NativeError, 20433);
  EXPECT_EQ(taken.Message,
            MessageOf(20433, "Cannot rename table 'Rows'. Table 'OTHER' already exists"));
  rows.RenameTable("Renamed");
  // The renamed table keeps its place in the list, ahead of the one created after it.
  EXPECT_EQ(Tables(), (std::vector<std::string>{"Renamed", "Other"}));
  TDiskTableCursor renamed(*FDatabase, FSession, "RENAMED");
  renamed.Open();
  EXPECT_EQ(Rows(renamed), Expected(1));
  // Open tables are neither renamed nor deleted.
  TDiskTableCursor second(*FDatabase, FSession, "Renamed");
  // Renaming proves by an exclusive open that nobody uses the table, hence the code of a refused
  // exclusive open; deletion answers with a code of its own.
  EXPECT_EQ(NativeErrorOf([&] { second.RenameTable("Again"); }), 20242);
  EXPECT_EQ(NativeErrorOf([&] { second.DeleteTable(); }), 20017);
  renamed.Close();
  second.DeleteTable();
  EXPECT_EQ(Tables(), std::vector<std::string>{"Other"});
}

// A stored record count that disagrees with the record pages: an ordinary open believes it, an
// open for repair rebuilds the record page index and writes the table's state afresh, keeping the
// count it found for the repair to tell.
TEST_F(OpenDatabaseTest, AnOpenForRepairMendsAWrongRecordCount) {
  {
    TDiskTableCursor cursor(*FDatabase, FSession, "Rows");
    cursor.Open();
    for (int32_t i = 1; i <= 4; ++i) InsertRow(cursor, i);
    // The count in memory goes wrong, and the next write stores it.
    std::vector<uint8_t> block(TOrvDiskRecordManager::MostUpdatedSize);
    // The block holds the table state followed by the record count. The state is passed on
    // unchanged and the true count of 4 is replaced by 999.
    const int32_t wrong[2] = {cursor.DiskTable().GetRecordManager()->GetTableState(), 999};
    std::memcpy(block.data(), wrong, sizeof wrong);
    int32_t offset = 0;
    static_cast<TOrvDiskRecordManager*>(cursor.DiskTable().GetRecordManager())
        ->LoadMostUpdated(block.data(), static_cast<int32_t>(block.size()), offset);
    cursor.NewRecord();
    cursor.SetText("NAME", NameOf(5));
    cursor.SetBlob("DATA", BlobOf(5));
    // The table's InsertRecord is called directly below, so the ID has to be drawn by hand here;
    // row 5 would otherwise lack its key.
    cursor.DiskTable().GetFieldManager()->ApplyAutoincsToRecordBuffer(
        FSession, cursor.GetCurrentRecordBuffer());
    ASSERT_TRUE(cursor.DiskTable().InsertRecord(cursor));  // without reloading the state first
    // 999 + 1 = 1000 is what the write stored, while the record pages hold 5 rows.
    EXPECT_EQ(cursor.RecordCount(), 1000);
  }
  {
    TDiskTableCursor repairing(*FDatabase, FSession, "Rows");
    // Has to be set before Open, on the same table data object that the cursor will then open,
    // because the rebuilding happens during the open.
    FDatabase->FindOrCreateTableData(repairing)->SetIsRepairing(true);
    repairing.Open();
    EXPECT_EQ(repairing.RecordCount(), 5);
    EXPECT_EQ(repairing.DiskTable().GetRecordCountBeforeRepair(), 1000);
  }
  // An ordinary open does not count the records, so a count of 5 here proves that the repair
  // stored it in the file.
  TDiskTableCursor cursor(*FDatabase, FSession, "Rows");
  cursor.Open();
  EXPECT_EQ(cursor.RecordCount(), 5);
  EXPECT_EQ(Rows(cursor), Expected(5));
}

// The local cursor creates a table and opens it on the same table data.
TEST_F(OpenDatabaseTest, ATableOpensOnTheObjectThatCreatedIt) {
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  DefineTable(fields, indexes);
  TDiskTableCursor cursor(*FDatabase, FSession, "Fresh");
  // Creates the table on the table data itself and keeps the pointer, so that the open can be
  // checked to use the same object and not a second one for the same table.
  TOrvTableData* created = FDatabase->FindOrCreateTableData(cursor);
  created->CreateTable(cursor, fields, indexes, constraints);
  cursor.Open();
  EXPECT_EQ(&cursor.Table(), created);
  InsertRow(cursor, 1);
  InsertRow(cursor, 2);
  EXPECT_EQ(Rows(cursor), Expected(2));
  cursor.Close();
}

// The codes and messages of the disk table data that the scenarios above do not raise.
TEST_F(OpenDatabaseTest, CodesAndMessages) {
  TDiskTableCursor cursor(*FDatabase, FSession, "Rows");
  cursor.Open();
  // Has neither managers nor files, which brings out the codes for a missing record manager and a
  // missing state file.
  auto closedTable = std::make_unique<TOrvDiskTableData>(FDatabase.get());  // never opened
  // Never successfully opened, so it has no record buffer. Against the closed table it lacks both,
  // and 20135 instead of 20136 shows that the record manager is checked first.
  TDiskTableCursor plain(*FDatabase, FSession, "Rows");
  TOrvMemoryStream notABlobStream;
  struct TCase {
    const char* Name;
    std::function<void()> Call;
    int32_t Code;
    const char* Message;
  };
  const TCase cases[] = {
      {"insert, no records", [&] { closedTable->InsertRecord(plain); }, 20135,
       "Nil pointer occured"},
      {"insert, no buffer", [&] { cursor.DiskTable().InsertRecord(plain); }, 20136,
       "Nil pointer occured"},
      {"delete, no records", [&] { closedTable->DeleteRecord(plain); }, 20137,
       "Nil pointer occured"},
      {"update, no records", [&] { closedTable->UpdateRecord(plain); }, 20138,
       "Nil pointer occured"},
      {"update, no buffer", [&] { cursor.DiskTable().UpdateRecord(plain); }, 20139,
       "Nil pointer occured"},
      {"shared state of a closed table", [&] { closedTable->LoadMostUpdated(0); }, 20176,
       "Pointer is nil"},
      {"empty without a cursor", [&] { closedTable->EmptyTable(nullptr); }, 20432,
       "Nil pointer occured"},
      {"not a BLOB stream",
       [&] { cursor.DiskTable().WriteBLOBFieldToRecordBuffer(cursor, 2, notABlobStream); }, 20434,
       "Invalid BLOB stream"},
      {"exclusive beside an open cursor", [&] { plain.Open(true); }, 20242,
       "Cannot access table 'Rows' in exclusive mode. Table is open by other cursors"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const EOrvException error = Raised(c.Call);
    EXPECT_EQ(error.NativeError, c.Code);
    EXPECT_EQ(error.Message, MessageOf(c.Code, c.Message));
  }
  cursor.Close();
}

// Single-user, a load leaves the read of the file out while the state held is the session's.
// After every step, what a load leaves in memory (the ID counter, the table state, the record
// count) must be what a read of the file gives that session.
TEST_F(OpenDatabaseTest, ALoadGivesWhatTheFileHoldsForTheSessionAfterEveryChange) {
  constexpr int32_t kEngine = -2;
  TDiskTableCursor cursor(*FDatabase, FSession, "Rows");
  cursor.Open();
  TOrvDiskTableData& table = cursor.DiskTable();
  const int32_t session = FSession.GetSessionID();
  // The three values that the most-updated file carries, taken from memory as the last load left
  // them.
  const auto stateOf = [&] {
    return std::make_tuple(table.GetFieldManager()->GetAutoincCounter(0),
                           table.GetRecordManager()->GetTableState(),
                           table.GetRecordManager()->GetRecordCount());
  };
  // A second session on the same database object shares the table data, so its insert replaces the
  // state that the first session left in memory.
  TTestSession second{-1, false};
  FDatabase->ConnectSession(second);
  TDiskTableCursor other(*FDatabase, second, "Rows");
  other.Open();
  // Run changes something, and Reader is the session for which the state is then loaded.
  struct TStep {
    const char* Name;
    std::function<void()> Run;
    int32_t Reader;
  };
  // The steps build on each other and must keep their order: the transaction started in the second
  // step stays open until the rollback several steps later.
  const TStep steps[] = {
      {"inserts, each applied", [&] { for (int32_t i = 1; i <= 3; ++i) InsertRow(cursor, i); },
       session},
      {"inserts in a transaction",
       [&] {
         FSession.StartTransaction();
         for (int32_t i = 4; i <= 6; ++i) InsertRow(cursor, i);
       },
       session},
      {"the engine's session reads during the transaction", [] {}, kEngine},
      {"the transaction's session reads after it", [] {}, session},
      {"the session's pages are cancelled under the table",
       [&] { FDatabase->GetDiskPageManager()->CancelChanges(session); }, session},
      {"inserts, then a rollback",
       [&] {
         for (int32_t i = 8; i <= 9; ++i) InsertRow(cursor, i);
         FDatabase->Rollback(session);
         FSession.Rollback();
       },
       session},
      {"another session's cursor inserts", [&] { InsertRow(other, 7); }, session},
      {"inserts and a commit",
       [&] {
         FSession.StartTransaction();
         for (int32_t i = 10; i <= 11; ++i) InsertRow(cursor, i);
         FDatabase->Commit(session, true);
         FSession.Commit(true);
       },
       session},
      {"the engine's session reads after the commit", [] {}, kEngine},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Run();
    // This load may answer from memory. What it leaves is noted first and then compared with a
    // forced read of the file for the same session; a difference would mean that a held state was
    // taken for current after it had become stale.
    table.LoadMostUpdated(step.Reader);
    const auto held = stateOf();
    table.ReloadMostUpdated(step.Reader);
    EXPECT_EQ(held, stateOf());
  }
  other.Close();
  FDatabase->DisconnectSession(second);
  cursor.Close();
}

TEST_F(OpenDatabaseTest, SingleUserRecordLocksAlwaysAnswerLocked) {
  TDiskTableCursor cursor(*FDatabase, FSession, "Rows");
  cursor.Open();
  TOrvDiskTableData& table = cursor.DiskTable();
  // A place in a table that is still empty: in single-user mode the answers do not depend on a
  // record being there.
  const TOrvPageItemID record{5, 3};
  EXPECT_TRUE(table.IsRecordLocked(0, record));
  EXPECT_TRUE(table.LockRecord(0, record, 1, 0));
  EXPECT_TRUE(table.UnlockRecord(0, record));
  EXPECT_TRUE(table.LockTable(0, ltX, 1, 0, false));
  // Bit numbers of a record bitmap: page times slots per page plus the slot, and back.
  InsertRow(cursor, 1);
  // The bitmap covers the pages up to the one holding the only record, so its size is (PageNo + 1)
  // x slots per page, and dividing gives the slots.
  const int64_t slots = table.GetRecordBitmapSize(0) / (cursor.CurrentRecordID.PageNo + 1);
  const TOrvPageItemID middle{3, 7};
  // With 20 slots per page, for example, page 3 and slot 7 give bit 67, and back again 67 / 20 = 3
  // with remainder 7. The way back is exact as long as the slot number is below the slots per
  // page.
  EXPECT_EQ(table.GetBitmapRecNoByRecordID(middle), 3 * slots + 7);
  EXPECT_EQ(table.GetRecordIDByBitmapRecNo(3 * slots + 7), middle);
  cursor.Close();
}

}  // namespace
}  // namespace orv
