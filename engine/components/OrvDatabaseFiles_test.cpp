// One database file under many names and in many programs: the spellings that share one database
// data object, multi-user sessions with objects of their own, and creating, deleting and renaming
// a file that this or another program holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "testing/ChildProcess.h"
#include "testing/DatabaseComponents.h"
#include "testing/ErrorText.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

class DatabaseFiles : public testing::TDatabaseComponentTest {};

// Single-user: aliases through a linked folder, a relative and an absolute path are one file and
// share one database data object.
TEST_F(DatabaseFiles, SpellingsOfOneFileShareItsObject) {
  testing::CreateDatabaseWithTable(File());
  std::filesystem::create_directory_symlink(FFolder.Path(), File("link"));
  const std::string relative =
      std::filesystem::relative(File(), std::filesystem::current_path()).string();
  auto a = NewDatabase(File("link") + "/db.orv", "A");
  auto b = NewDatabase(relative, "B");
  auto c = NewDatabase(File(), "C");
  for (TOrvDatabase* database : {a.get(), b.get(), c.get()}) database->Open();
  EXPECT_EQ(&DataOf(*a), &DataOf(*b));
  EXPECT_EQ(&DataOf(*a), &DataOf(*c));
  InsertRows(*a, 1, 2);
  EXPECT_EQ(RowCount(*c), 2);

  // Creating the file under yet another spelling is refused; the connections go on.
  auto creator = NewDatabase(File("link") + "/./db.orv", "Creator");
  EXPECT_EQ(NativeErrorOf([&] { creator->CreateDatabase(); }), 20092);
  EXPECT_FALSE(creator->GetConnected());
  InsertRows(*b, 3, 1);
  EXPECT_EQ(RowCount(*a), 3);
}

// Multi-user: each session component has an object of its own for the file, and both write.
TEST_F(DatabaseFiles, MultiUserSessionsHaveObjectsOfTheirOwn) {
  testing::CreateDatabaseWithTable(File());
  TOrvSession first(nullptr);
  first.SetSessionName("First");
  TOrvSession second(nullptr);
  second.SetSessionName("Second");
  std::vector<TOrvDatabase*> databases;
  for (TOrvSession* session : {&first, &second}) {
    auto* database = new TOrvDatabase(session);
    database->SetDatabaseName("DB");
    database->SetDatabaseFileName(File());
    database->SetMultiUser(true);
    database->Open();
    databases.push_back(database);
  }
  EXPECT_NE(&DataOf(*databases[0]), &DataOf(*databases[1]));
  InsertRows(*databases[0], 1, 1);
  InsertRows(*databases[1], 2, 1);
  EXPECT_EQ(RowCount(*databases[0]), 2);
  EXPECT_EQ(databases[0]->GetDBFileConnectionsCount(), 2);
}

// While another program holds the file, it is neither made anew, deleted nor renamed, and keeps
// its bytes; the program counts among the file's connections.
TEST_F(DatabaseFiles, AFileAnotherProgramHoldsIsNotReplacedDeletedOrRenamed) {
  testing::CreateDatabaseWithTable(File());
  testing::TChildProcess child([&](testing::TChildProcess& self) {
    TOrvSession session(nullptr);
    session.SetSessionName("Child");
    auto* holder = new TOrvDatabase(&session);
    holder->SetDatabaseName("DB");
    holder->SetDatabaseFileName(File());
    holder->SetMultiUser(true);
    holder->Open();
    self.SignalReady();
    testing::TChildProcess::Hold();
  });
  ASSERT_TRUE(child.WaitReady());
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
  auto database = NewDatabase(File());
  EXPECT_EQ(NativeErrorOf([&] { database->CreateDatabase(); }), 30361);
  EXPECT_EQ(NativeErrorOf([&] { database->DeleteDatabase(); }), 20502);
  EXPECT_EQ(NativeErrorOf([&] { database->RenameDatabase(File("new.orv")); }), 20503);
  EXPECT_EQ(database->GetDatabaseFileName(), File());
  EXPECT_FALSE(std::filesystem::exists(File("new.orv")));
  EXPECT_EQ(testing::ReadFileBytes(File()), bytes);

  database->SetMultiUser(true);
  database->Open();
  EXPECT_EQ(database->GetDBFileConnectionsCount(), 2);
  database->Close();
  child.Kill();
  database->DeleteDatabase();
  EXPECT_FALSE(database->Exists());
}

TEST_F(DatabaseFiles, DeletesAndRenamesAClosedFileWithItsJournal) {
  testing::CreateDatabaseWithTable(File());
  auto database = NewDatabase(File());
  database->Open();
  InsertRows(*database, 1, 2);
  EXPECT_EQ(testing::MessageOf([&] { database->DeleteDatabase(); }),
            "Cannot perform this operation on an open database");
  database->Close();
  ASSERT_TRUE(std::filesystem::exists(File("db.orv-journal")));

  // A rename never replaces a file, nor takes a journal that is not its own.
  testing::WriteFileBytes(File("taken.orv"), {1, 2, 3});
  EXPECT_EQ(NativeErrorOf([&] { database->RenameDatabase(File("taken.orv")); }), 20504);
  testing::WriteFileBytes(File("stale.orv-journal"), {1, 2, 3});
  EXPECT_EQ(NativeErrorOf([&] { database->RenameDatabase(File("stale.orv")); }), 20504);
  EXPECT_EQ(testing::ReadFileBytes(File("taken.orv")), (std::vector<uint8_t>{1, 2, 3}));

  database->RenameDatabase(File("renamed.orv"));
  EXPECT_EQ(database->GetDatabaseFileName(), File("renamed.orv"));
  EXPECT_TRUE(std::filesystem::exists(File("renamed.orv-journal")));
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_FALSE(std::filesystem::exists(File("db.orv-journal")));
  database->Open();
  EXPECT_EQ(RowCount(*database), 2);
  database->Close();

  database->DeleteDatabase();
  EXPECT_FALSE(std::filesystem::exists(File("renamed.orv")));
  EXPECT_FALSE(std::filesystem::exists(File("renamed.orv-journal")));
  // Deleting a file that is not there does nothing.
  database->DeleteDatabase();
  EXPECT_EQ(NativeErrorOf([&] { database->RenameDatabase(File("other.orv")); }), 20503);
}

}  // namespace
}  // namespace orv
