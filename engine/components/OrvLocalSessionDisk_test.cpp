// The local session on database files: creating a file, connecting to it however its name is
// spelt, the password of an encrypted file, and the settings a session takes from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/components/OrvLocalSession.h"
#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "testing/DiskTableSample.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;

// Members are built in declaration order and destroyed in reverse. The folder therefore exists
// before its path is used, and it goes before the engine databases do. Sessions are locals of the
// test bodies, so they are gone before either.
class LocalSessionDisk : public ::testing::Test {
protected:
  // The lock is held until the size has been copied out. The tests compare two readings rather
  // than a fixed number, because MEMORY and TEMP may be in the list too.
  size_t ListSize() const {
    TOrvDatabaseDataListLock listLock;
    return DatabaseDataList().GetItems().size();
  }
  // A session set up as the database component sets it up: its defaults and the file's name.
  static void Prepare(TOrvLocalSession& session, const std::string& fileName,
                      const std::string& password = "", bool multiUser = false) {
    // Anything but exactly "MEMORY" or "TEMP" makes the session look for a database file, so "DB"
    // leaves the choice to the file name.
    session.SetDatabaseName("DB");
    session.SetDatabaseFileName(fileName);
    session.SetMultiUser(multiUser);
    session.SetPageSize(4096);
    session.SetPageCountInExtent(8);
    session.SetMaxSessionCount(10);
    // The password has to be in place before creating or connecting, since both take it from the
    // session.
    session.GetPassword().Password = AnsiString(password);
  }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("db.orv");
};

TEST_F(LocalSessionDisk, ACreatedFileIsLeftClosedAndSessionsTakeItsSettings) {
  const size_t objects = ListSize();
  TOrvLocalSession creator;
  Prepare(creator, FFileName);
  // Replaces the 10 from Prepare. The session below starts with 10 again, so reading 6 after
  // connecting shows that the value came from the file.
  creator.SetMaxSessionCount(6);
  creator.CreateDatabase();
  EXPECT_TRUE(std::filesystem::exists(FFileName));
  EXPECT_EQ(ListSize(), objects);

  TOrvLocalSession session;
  Prepare(session, FFileName);
  session.SetPageSize(1024);  // the file's own settings win
  session.SetConnected(true);
  EXPECT_EQ(ListSize(), objects + 1);
  EXPECT_EQ(session.GetSessionID(), 0);
  EXPECT_EQ(session.GetPageSize(), 4096);
  EXPECT_EQ(session.GetMaxSessionCount(), 6);
  EXPECT_FALSE(session.GetReadOnly());
  TOrvLocalSession again;
  Prepare(again, FFileName);
  // The object held by the connected session already serves this name, so creation is refused
  // instead of overwriting the open file.
  EXPECT_EQ(NativeErrorOf([&] { again.CreateDatabase(); }), 20092);
  session.SetConnected(false);
  // The only session on the file has left, so its object is freed and the count falls back to the
  // starting value.
  EXPECT_EQ(ListSize(), objects);
}

TEST_F(LocalSessionDisk, EverySpellingOfTheFileGivesOneDatabaseData) {
  TOrvLocalSession creator;
  Prepare(creator, FFileName);
  creator.CreateDatabase();
  const std::string link = FFolder.File("link");
  // The link points at the folder that contains it, so link/db.orv is the same file by another
  // path.
  std::filesystem::create_directory_symlink(FFolder.Path(), link);
  const std::string relative =
      std::filesystem::relative(FFileName, std::filesystem::current_path()).string();
  // The last spelling depends on ".." being cancelled as text against the name before it.
  // Following the link first would lead to the scratch folder's parent, where this db.orv is not.
  const std::string spellings[] = {FFileName, link + "/db.orv", relative,
                                   FFolder.Path() + "/./link/../db.orv"};
  TOrvLocalSession sessions[4];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(spellings[i]);
    // Multi-user mode also compares session names. None is set here, so only the file name could
    // separate the four sessions.
    Prepare(sessions[i], spellings[i], "", true);
    sessions[i].SetConnected(true);
    EXPECT_EQ(sessions[i].GetDatabaseData(), sessions[0].GetDatabaseData());
    // Ids are given out by the shared object in order of connecting, here 0 to 3. A second object
    // would start again at 0.
    EXPECT_EQ(sessions[i].GetSessionID(), i);
  }
  for (TOrvLocalSession& session : sessions) session.SetConnected(false);
}

TEST_F(LocalSessionDisk, AnEncryptedFileWantsItsPasswordFromEverySession) {
  TOrvLocalSession creator;
  Prepare(creator, FFileName, "secret");
  creator.CreateDatabase();
  const size_t objects = ListSize();

  TOrvLocalSession wrongFirst;
  Prepare(wrongFirst, FFileName, "guess");
  // No object serves the file yet, so the wrong password fails while the file is being opened, and
  // the new object must leave the list again.
  EXPECT_EQ(NativeErrorOf([&] { wrongFirst.SetConnected(true); }), 30445);
  EXPECT_EQ(ListSize(), objects);

  TOrvLocalSession owner;
  Prepare(owner, FFileName, "secret");
  owner.SetConnected(true);
  EXPECT_TRUE(static_cast<TOrvDiskDatabaseData*>(owner.GetDatabaseData())->GetEncrypted());
  TOrvLocalSession wrongSecond;
  Prepare(wrongSecond, FFileName, "guess");
  // The file is already open here, so the password is compared with the one it was opened with.
  // That gives 20298 instead of the 30445 above.
  const EOrvException error = Raised([&] { wrongSecond.SetConnected(true); });
  EXPECT_EQ(error.NativeError, 20298);
  EXPECT_EQ(error.Message, "Database password is invalid. - Native error: 20298");
  EXPECT_FALSE(wrongSecond.GetConnected());
  // The check comes after the session has joined the object, so a refusal has to take it out
  // again. Only the owner may remain.
  EXPECT_EQ(owner.GetDatabaseData()->GetSessionList().size(), 1u);
  TOrvLocalSession second;
  Prepare(second, FFileName, "secret");
  second.SetConnected(true);
  EXPECT_EQ(second.GetDatabaseData(), owner.GetDatabaseData());
  second.SetConnected(false);
  owner.SetConnected(false);
  EXPECT_EQ(ListSize(), objects);
}

// The whole road: a local session on a new file, a local cursor that creates a table and posts
// rows into it, and another session that reads them back from the file.
TEST_F(LocalSessionDisk, RowsPostedThroughALocalCursorAreInTheFile) {
  TOrvLocalSession creator;
  Prepare(creator, FFileName);
  creator.CreateDatabase();
  {
    // Leaving this block with the session disconnected frees the database object, so the reader
    // below has to load the rows from the file rather than find them in memory.
    TOrvLocalSession session;
    Prepare(session, FFileName);
    session.SetConnected(true);
    testing::TMemoryTableCursor table(session, "EMP");
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    testing::DefineTable(fields, indexes);
    table->CreateTable(fields, indexes, constraints);
    table.Open();
    for (int32_t i = 1; i <= 20; ++i) {
      // Only NAME is filled in. The ids 1 to 20 expected below are assigned by the table.
      table.NewRecord();
      table.SetText("NAME", testing::NameOf(i));
      ASSERT_EQ(table.Insert(), 0);
    }
    // The cursor reaches the database through its session, so it is closed before the session
    // disconnects.
    table.Close();
    session.SetConnected(false);
  }
  TOrvLocalSession reader;
  Prepare(reader, FFileName);
  reader.SetConnected(true);
  testing::TMemoryTableCursor table(reader, "EMP");
  table.Open();
  std::vector<int32_t> ids(20);
  std::vector<std::string> names;
  for (int32_t i = 0; i < 20; ++i) {
    ids[i] = i + 1;
    names.push_back(testing::NameOf(i + 1));
  }
  EXPECT_EQ(table.Column("ID", "PK_ID"), ids);
  // Reading through IX_NAME returns rows in name order, not in the order they were posted, so the
  // expected names are sorted as well.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(table.TextColumn("NAME", "IX_NAME"), names);
  table.Close();
  reader.SetConnected(false);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// What only a database file has: the header-error flag, truncation and the count of connected
// sessions of all programs; the built-in databases answer false and 0 and do nothing.
TEST_F(LocalSessionDisk, FileOnlyOperationsReachTheFileAndNothingElse) {
  TOrvLocalSession creator;
  Prepare(creator, FFileName);
  creator.CreateDatabase();

  TOrvLocalSession first, second;
  Prepare(first, FFileName, "", true);
  // Different session names in multi-user mode give one file two database objects in the same
  // process, which the checks below rely on.
  first.SetSessionName("One");
  Prepare(second, FFileName, "", true);
  second.SetSessionName("Two");
  first.SetConnected(true);
  second.SetConnected(true);
  ASSERT_NE(first.GetDatabaseData(), second.GetDatabaseData());
  // Each object has a single session, so 2 can only come from a count shared through the file.
  EXPECT_EQ(first.GetDBFileConnectionsCount(), 2);
  EXPECT_FALSE(first.GetSuppressDBHeaderErrors());
  first.SetSuppressDBHeaderErrors(true);
  EXPECT_TRUE(first.GetSuppressDBHeaderErrors());
  // The flag belongs to one database object, so setting it through the first session leaves the
  // second untouched.
  EXPECT_FALSE(second.GetSuppressDBHeaderErrors());
  second.SetConnected(false);
  EXPECT_EQ(first.GetDBFileConnectionsCount(), 1);
  first.TruncateDatabase();
  // After the cut the file is 380 bytes plus whole pages of 4096, the size set in Prepare. With 3
  // pages it would be 12668 bytes, and 12668 - 380 = 12288 = 3 * 4096.
  EXPECT_EQ((std::filesystem::file_size(FFileName) - 380) % 4096, 0u);
  first.SetConnected(false);

  TOrvLocalSession memory;
  memory.SetDatabaseName("MEMORY");
  memory.SetConnected(true);
  // Setting the flag on a built-in database does nothing and raises no error, so it still reads
  // false afterwards.
  memory.SetSuppressDBHeaderErrors(true);
  EXPECT_FALSE(memory.GetSuppressDBHeaderErrors());
  EXPECT_EQ(memory.GetDBFileConnectionsCount(), 0);
  memory.TruncateDatabase();
  memory.SetConnected(false);
}

}  // namespace
}  // namespace orv
