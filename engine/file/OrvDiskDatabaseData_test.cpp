/*
 * Runs TOrvDiskDatabaseData against a real database file in a scratch folder, from creation
 * through session connections, page changes, commits and truncation. A database object opens the
 * file with its first connected session and closes it when its last one leaves, so
 * GetDiskPageManager() is null outside that span and tests read the header before disconnecting.
 * Where two programs are needed, a second object is opened on the same file; the two share session
 * slots, open modes and the table list through that file.
 */
#include "engine/file/OrvDiskDatabaseData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvRollbackJournal.h"
#include "engine/storage/OrvPage.h"
#include "testing/FakeClock.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TestDatabase.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TTestSession;

constexpr int32_t kMaxSessions = 4;

// GoogleTest builds a new fixture object for each test, so each test gets its own folder member
// and creates its own database in it.
class DiskDatabaseDataTest : public ::testing::Test {
protected:
  // A database object on the test file with the settings a session gives it.
  std::unique_ptr<TOrvDiskDatabaseData> NewDatabase(const TOrvPassword& password = {}) const {
    // The page size set here is the 4096 in the file-size formulas of the truncation tests, so
    // changing it means changing them too.
    auto database = std::make_unique<TOrvDiskDatabaseData>();
    database->SetDatabaseName(FFileName);
    database->SetMaxSessionCount(kMaxSessions);
    database->SetPassword(password);
    database->SetPageSize(4096);
    database->SetPageCountInExtent(8);
    return database;
  }
  // The returned object has created the file but holds it closed. A caller may drop the object and
  // keep only the file, as the failed-connection test does.
  std::unique_ptr<TOrvDiskDatabaseData> Created(const TOrvPassword& password = {}) const {
    auto database = NewDatabase(password);
    database->CreateDatabase();
    return database;
  }
  // Adds a page for the session and leaves it uncommitted.
  static void ChangeAPage(TOrvDiskDatabaseData& database, int32_t sessionID) {
    // A session must be connected first, because the page manager dereferenced here is null while
    // the file is closed.
    TOrvPageGuard::Add(*database.GetDiskPageManager(), sessionID, ptTableRecord);
  }
  // Asks the file system rather than the database header, so a truncation is measured by what
  // happened to the file itself.
  int64_t FileSize() const { return static_cast<int64_t>(std::filesystem::file_size(FFileName)); }

  // Must stay declared before FFileName, whose initializer calls it; members are initialized in
  // declaration order.
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("data.orv");
};

TEST_F(DiskDatabaseDataTest, CreatingWritesTheSystemFilesAndLeavesTheFileClosed) {
  auto database = Created();
  EXPECT_EQ(database->GetDiskPageManager(), nullptr);
  {
    // Another open of the file finds the directory with both system files.
    auto manager = testing::OpenDatabaseFile(FFileName, false);
    // Page 0 is the fixed first PFS page, so a system file that exists starts at a page above 0.
    EXPECT_GT(testing::TTestDatabase::FirstPageOf(*manager, dbftActiveSessionsList), 0);
    EXPECT_GT(testing::TTestDatabase::FirstPageOf(*manager, dbftTablesList), 0);
  }
  // The session starts with id -1, and ConnectSession gives it the id of its slot. The second
  // argument selects multi-user mode.
  TTestSession session(-1, true);
  database->ConnectSession(session);
  ASSERT_NE(database->GetDiskPageManager(), nullptr);
  std::vector<std::string> tables;
  database->GetTablesList(tables);
  EXPECT_TRUE(tables.empty());
  EXPECT_EQ(database->GetMaxSessionCount(), kMaxSessions);
  EXPECT_FALSE(session.GetRepairNeeded());
  database->DisconnectSession(session);
  EXPECT_EQ(database->GetDiskPageManager(), nullptr);
}

// Slots are numbered from 0 across both objects, so the three sessions get 0, 1 and 2. After the
// first leaves, the next connection gets 0 again rather than 3.
TEST_F(DiskDatabaseDataTest, MultiUserSessionsTakeFreeSlotsAndGiveThemBack) {
  auto database = Created();
  auto other = NewDatabase();
  TTestSession first(-1, true), second(-1, true), third(-1, true);
  database->ConnectSession(first);
  other->ConnectSession(second);  // another database object counts like another program
  database->ConnectSession(third);
  EXPECT_EQ(first.GetSessionID(), 0);
  EXPECT_EQ(second.GetSessionID(), 1);
  EXPECT_EQ(third.GetSessionID(), 2);
  // The count covers the whole file: two sessions of this object and one of the other.
  EXPECT_EQ(database->GetDBFileConnectionsCount(), 3);
  database->DisconnectSession(first);
  TTestSession again(-1, true);
  database->ConnectSession(again);
  EXPECT_EQ(again.GetSessionID(), 0);
  database->DisconnectSession(again);
  database->DisconnectSession(third);
  // Both remaining sessions of this object have left, so its file is closed, while the other
  // object keeps its own open with one connection.
  EXPECT_EQ(database->GetDiskPageManager(), nullptr);
  EXPECT_EQ(other->GetDBFileConnectionsCount(), 1);
  other->DisconnectSession(second);
}

TEST_F(DiskDatabaseDataTest, ASecondSingleUserOpenReadsOnlyAndModesDoNotMix) {
  auto database = Created();
  auto other = NewDatabase();
  TTestSession owner(-1, false), reader(-1, false), mixed(-1, true);
  database->ConnectSession(owner);
  EXPECT_FALSE(database->GetReadOnly());
  EXPECT_EQ(owner.GetSessionID(), 0);
  other->ConnectSession(reader);
  EXPECT_TRUE(other->GetReadOnly());
  // Both single-user sessions have id 0, so in this mode the id does not tell the two objects'
  // sessions apart.
  EXPECT_EQ(reader.GetSessionID(), 0);
  const EOrvException error = Raised([&] { database->ConnectSession(mixed); });
  EXPECT_EQ(error.NativeError, 20235);
  // The refused session must not stay in the list, or the object would count a user that never
  // connected.
  EXPECT_EQ(database->GetSessionList().size(), 1u);
  EXPECT_NE(database->GetDiskPageManager(), nullptr);  // the failure left the open file alone
  other->DisconnectSession(reader);
  database->DisconnectSession(owner);
  // With the holder gone, the next single-user object may write.
  TTestSession writer(-1, false);
  // The reader's connection turned this object read-only. Clearing the setting before the next
  // open makes the later check depend on that open alone.
  other->SetReadOnly(false);
  other->ConnectSession(writer);
  EXPECT_FALSE(other->GetReadOnly());
  other->DisconnectSession(writer);
}

TEST_F(DiskDatabaseDataTest, AFailedFirstConnectionClosesTheFile) {
  TOrvPassword password;
  password.Password = AnsiString("secret");
  // Only the file is wanted here; the returned object is destroyed at the end of the statement.
  Created(password);
  struct TCase {
    const char* Name;
    TOrvPassword Password;
    bool MultiUser;
    int32_t Code;
  };
  // With every session slot held by a single-user holder, a multi-user session finds none free.
  auto holder = NewDatabase(password);
  TTestSession held(-1, false);
  holder->ConnectSession(held);
  // Each case can fail for one reason only. The wrong password is tried in single-user mode, which
  // may open beside the holder, and the slot case uses the right password in multi-user mode.
  const TCase cases[] = {
      {"wrong password", {AnsiString("wrong"), craRijndael_128}, false, 30445},
      {"no free session slot", password, true, 20094},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto database = NewDatabase(c.Password);
    TTestSession session(-1, c.MultiUser);
    EXPECT_EQ(NativeErrorOf([&] { database->ConnectSession(session); }), c.Code);
    // A failed first connection has to undo both steps, the opened file and the session's entry in
    // the list.
    EXPECT_EQ(database->GetDiskPageManager(), nullptr);
    EXPECT_TRUE(database->GetSessionList().empty());
  }
  holder->DisconnectSession(held);
}

TEST_F(DiskDatabaseDataTest, ObjectIdsAreNewEachTime) {
  auto database = Created();
  TTestSession session(-1, true);
  database->ConnectSession(session);
  // Only inequality is checked, so the test does not fix the step or the order of the ids.
  const int32_t first = database->GetNewObjectId();
  EXPECT_NE(database->GetNewObjectId(), first);
  database->DisconnectSession(session);
}

TEST_F(DiskDatabaseDataTest, ACommitWritesTheSessionsPagesAndFlushesOnlyWhenAsked) {
  testing::TFaultFileSystem faults;
  // Installed before the database is created so that its file calls are counted. Locals are
  // destroyed in reverse order, so the database goes first, then the override, then the file
  // system it refers to.
  testing::TFileSystemOverride installed(faults);
  auto database = Created();
  // Without the journal the commit leaves its last header write unflushed; with it the commit is
  // durable already and an asked flush finds nothing to do.
  database->SetUseJournal(false);
  TTestSession session(-1, true);
  database->ConnectSession(session);
  const int32_t stateBefore = database->GetDiskPageManager()->GetDBHeader().State;
  ChangeAPage(*database, session.GetSessionID());
  int64_t flushes = faults.GetFlushCount();
  database->Commit(session.GetSessionID(), false);
  const int64_t commitFlushes = faults.GetFlushCount() - flushes;
  EXPECT_EQ(database->GetDiskPageManager()->GetDBHeader().State, stateBefore + 1);
  // The second commit gets the same amount of work as the first, one added page, so the two flush
  // counts differ only by the flag.
  ChangeAPage(*database, session.GetSessionID());
  flushes = faults.GetFlushCount();
  database->Commit(session.GetSessionID(), true);
  // Compared with the first commit rather than with a fixed number, because a commit may flush on
  // its own account as well.
  EXPECT_EQ(faults.GetFlushCount() - flushes, commitFlushes + 1);
  database->DisconnectSession(session);
}

// The journal is on by default; turned off before the open, a commit leaves no journal beside the
// file, and turned off on the open file it reaches the file's page manager at once.
TEST_F(DiskDatabaseDataTest, TheJournalSettingReachesThePageManager) {
  for (const bool useJournal : {true, false}) {
    SCOPED_TRACE(useJournal);
    auto database = Created();
    // With the creation's journal gone, the existence check after the commit tells only about that
    // commit. Removing a file that does not exist is not an error for std::filesystem::remove.
    std::filesystem::remove(JournalFileName(FFileName));  // left ended by the creation
    EXPECT_TRUE(database->GetUseJournal());
    if (!useJournal) database->SetUseJournal(false);
    TTestSession session(-1, false);
    database->ConnectSession(session);
    EXPECT_EQ(database->GetDiskPageManager()->GetUseJournal(), useJournal);
    ChangeAPage(*database, session.GetSessionID());
    database->Commit(session.GetSessionID(), true);
    EXPECT_EQ(std::filesystem::exists(JournalFileName(FFileName)), useJournal);
    database->SetUseJournal(!useJournal);
    EXPECT_EQ(database->GetDiskPageManager()->GetUseJournal(), !useJournal);
    database->DisconnectSession(session);
  }
}

TEST_F(DiskDatabaseDataTest, LeavingInATransactionTakesTheSessionsChangesAlong) {
  auto database = Created();
  TTestSession staying(-1, true), leaving(-1, true);
  database->ConnectSession(leaving);
  // This second session keeps the file open when the other leaves. Without it the disconnect would
  // close the page manager, and nothing could be left over to test.
  database->ConnectSession(staying);
  leaving.StartTransaction();
  ChangeAPage(*database, leaving.GetSessionID());
  database->DisconnectSession(leaving);
  EXPECT_FALSE(leaving.GetInTransaction());
  // Measured after the leaving session's pages went back, with the reserve it took them from.
  const int64_t size = FileSize();
  // A new session with the same id has nothing of the old one to commit.
  TTestSession next(-1, true);
  database->ConnectSession(next);
  // The rest proves something only if the id is reused, since Commit selects the changes by
  // session id; hence an assertion that stops the test.
  ASSERT_EQ(next.GetSessionID(), 0);
  database->Commit(next.GetSessionID(), false);
  EXPECT_EQ(FileSize(), size);
  database->DisconnectSession(next);
  database->DisconnectSession(staying);
}

TEST_F(DiskDatabaseDataTest, TruncatingCutsTheFileAfterTheLastUsedPage) {
  auto database = Created();
  TTestSession session(-1, false);
  database->ConnectSession(session);
  // A single-user session has id 0, which is why the literal is used here and in the commit.
  for (int i = 0; i < 20; ++i) ChangeAPage(*database, 0);
  database->Commit(0, false);
  database->TruncateDatabase();
  const TOrvDBHeader& header = database->GetDiskPageManager()->GetDBHeader();
  // Pages 0 to LastUsedPageNo remain, one more than the number itself, behind the 380 bytes of the
  // header chain. A last used page of 25 would give 380 + 26 x 4096 = 106876 bytes. The widening
  // to 64 bits comes before the multiplication, so a large page number cannot overflow.
  EXPECT_EQ(FileSize(), 380 + (int64_t{header.LastUsedPageNo} + 1) * 4096);
  database->DisconnectSession(session);
}

// A header whose LastUsedPageNo was damaged below the true last used page (down to 2, or one
// below) still opens; a truncation then finds a page it would cut marked in use by the maps and
// refuses with nothing cut. With the header mended the same truncation cuts nothing in use.
TEST_F(DiskDatabaseDataTest, ATruncationRefusesToCutPagesInUseBelowADamagedLastUsedPageNo) {
  int32_t lastUsed = 0;
  {
    auto database = Created();
    TTestSession session(-1, false);
    database->ConnectSession(session);
    for (int i = 0; i < 20; ++i) ChangeAPage(*database, 0);
    database->Commit(0, false);
    lastUsed = database->GetDiskPageManager()->GetDBHeader().LastUsedPageNo;
    database->DisconnectSession(session);
  }
  // Guarantees that both damaged values, 2 and lastUsed - 1, lie below the true one and differ
  // from each other.
  ASSERT_GT(lastUsed, 20);
  // Taken with the database closed; each pass damages a fresh copy, so the damage of one pass
  // never reaches the next.
  const std::vector<uint8_t> whole = testing::ReadFileBytes(FFileName);
  for (const int32_t damaged : {2, lastUsed - 1}) {
    SCOPED_TRACE(damaged);
    std::vector<uint8_t> bytes = whole;
    // Bytes 34 to 37 hold LastUsedPageNo in little-endian order, so a damaged value of 2 is
    // written as 02 00 00 00.
    for (int i = 0; i < 4; ++i) bytes[34 + i] = static_cast<uint8_t>(damaged >> (8 * i));
    testing::WriteFileBytes(FFileName, bytes);
    // A new object in each pass has to read the header from the damaged file instead of using one
    // it already holds.
    auto database = NewDatabase();
    TTestSession session(-1, false);
    database->ConnectSession(session);
    EXPECT_EQ(NativeErrorOf([&] { database->TruncateDatabase(); }), 20560);
    database->DisconnectSession(session);
    EXPECT_EQ(FileSize(), static_cast<int64_t>(whole.size()));
  }
  testing::WriteFileBytes(FFileName, whole);
  auto database = NewDatabase();
  TTestSession session(-1, false);
  database->ConnectSession(session);
  database->TruncateDatabase();
  // Here the header number agrees with the maps, so the truncation goes through, keeps the number
  // and ends the file right after that page.
  EXPECT_EQ(database->GetDiskPageManager()->GetDBHeader().LastUsedPageNo, lastUsed);
  EXPECT_EQ(FileSize(), 380 + (int64_t{lastUsed} + 1) * 4096);
  database->DisconnectSession(session);
}

TEST_F(DiskDatabaseDataTest, TheTableListIsSharedThroughTheFile) {
  auto database = Created();
  auto other = NewDatabase();
  TTestSession session(-1, true), otherSession(-1, true);
  database->ConnectSession(session);
  other->ConnectSession(otherSession);
  database->LockTables();
  database->AddTableToList(7, "Clienti", 11, 12, 13);
  // The list change is applied under -2, not under the session's id, and needs no Commit to become
  // visible to the other object. It comes before the unlock, so whoever takes the lock next finds
  // the finished list in the file.
  database->GetDiskPageManager()->ApplyChanges(-2);
  database->UnlockTables();
  // The name was added as "Clienti"; the lookups, the rename and the existence check all ignore
  // case.
  const TOrvTableListItem item = other->FindTableInList("CLIENTI");
  EXPECT_EQ(item.TableID, 7);
  EXPECT_EQ(item.LocksFilePageNo, 11);
  EXPECT_EQ(item.MostUpdatedFilePageNo, 12);
  EXPECT_EQ(item.MetaDataFilePageNo, 13);
  other->RenameTableInList("clienti", "Fornitori");
  other->GetDiskPageManager()->ApplyChanges(-2);
  std::vector<std::string> names;
  database->GetTablesList(names);
  EXPECT_EQ(names, std::vector<std::string>{"Fornitori"});
  EXPECT_TRUE(database->TableExists("FORNITORI"));
  database->RemoveTableFromList("Fornitori");
  database->GetDiskPageManager()->ApplyChanges(-2);
  names.clear();
  other->GetTablesList(names);
  EXPECT_TRUE(names.empty());
  other->DisconnectSession(otherSession);
  database->DisconnectSession(session);
}

// Every code and message the disk database data raises itself.
TEST_F(DiskDatabaseDataTest, CodesAndMessages) {
  auto database = Created();
  auto other = NewDatabase();
  TTestSession session(-1, true), otherSession(-1, true), single(-1, false);
  // Never connected, so it has neither a table list nor an open file for the first five cases.
  auto closed = NewDatabase();
  struct TCase {
    const char* Name;
    std::function<void()> Call;
    int32_t Code;
    const char* Message;
  };
  testing::TFakeClock clock;
  // The calls capture the objects by reference and run only in the loop below, after the sessions
  // are connected and the tables locked, so they meet that later state.
  const TCase cases[] = {
      {"find without a list", [&] { closed->FindTableInList("A"); }, 20129, "Pointer is nil"},
      {"remove without a list", [&] { closed->RemoveTableFromList("A"); }, 20130,
       "Pointer is nil"},
      {"rename without a list", [&] { closed->RenameTableInList("A", "B"); }, 20131,
       "Pointer is nil"},
      {"add without a list", [&] { closed->AddTableToList(1, "A", 1, 2, 3); }, 20431,
       "Pointer is nil"},
      {"closed file", [&] { closed->GetNewObjectId(); }, 20430,
       "Error - database file is not opened."},
      {"tables locked", [&] { other->LockTables(); }, 20210, "Database tables are locked"},
      {"tables not locked", [&] { other->UnlockTables(); }, 20211,
       "Cannot unlock database tables"},
      {"modes mixed", [&] { database->ConnectSession(single); }, 20235,
       "Cannot open database in multi-user and signle-user mode at the same time"},
  };
  database->ConnectSession(session);
  other->ConnectSession(otherSession);
  // Held through the whole loop: the other object's lock attempt fails because of it, and that
  // object, holding no lock, has nothing to unlock in the case after.
  database->LockTables();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const EOrvException error = Raised(c.Call);
    EXPECT_EQ(error.NativeError, c.Code);
    // The expected text may be just a part of the message, so only its presence is checked.
    EXPECT_NE(error.Message.find(c.Message), std::string::npos) << error.Message;
  }
  database->UnlockTables();
  other->DisconnectSession(otherSession);
  database->DisconnectSession(session);
}

}  // namespace
}  // namespace orv
