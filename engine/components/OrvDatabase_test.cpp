// The database component on database files: creating, opening and closing, the settings read
// back from a file, misuse with its texts, transactions, shared handles and listing tables.
#include "engine/components/OrvDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components/OrvSession.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "platform/os/FileSystem.h"
#include "platform/os/FormatSettings.h"
#include "testing/ChildProcess.h"
#include "testing/DatabaseComponents.h"
#include "testing/ErrorText.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MessageOf;
using testing::NativeErrorOf;

class Database : public testing::TDatabaseComponentTest {};

size_t DatabaseDataCount() {
  TOrvDatabaseDataListLock listLock;
  return DatabaseDataList().GetItems().size();
}

TEST_F(Database, CreatesOpensAndClosesAFile) {
  auto database = NewDatabase(File());
  EXPECT_FALSE(database->Exists());
  database->CreateDatabase();
  EXPECT_TRUE(database->Exists());
  EXPECT_FALSE(database->GetConnected());
  const size_t builtIn = DatabaseDataCount();
  std::vector<TOrvDatabaseEvent> events;
  GetDefaultSession()->SetOnDBNotify(
      [&events](TOrvDatabaseEvent event, TOrvDatabase*) { events.push_back(event); });
  database->Open();
  EXPECT_TRUE(database->GetConnected());
  EXPECT_TRUE(GetDefaultSession()->GetActive());
  EXPECT_EQ(DatabaseDataCount(), builtIn + 1);
  EXPECT_FALSE(database->GetReadOnly());
  database->Close();
  database->Close();
  EXPECT_FALSE(database->GetConnected());
  EXPECT_EQ(DatabaseDataCount(), builtIn);
  EXPECT_EQ(events, (std::vector<TOrvDatabaseEvent>{dbOpen, dbClose}));
  GetDefaultSession()->SetOnDBNotify(nullptr);
}

TEST_F(Database, MissingFile) {
  auto database = NewDatabase(File("missing.orv"));
  EXPECT_EQ(MessageOf([&] { database->Open(); }),
            "Database file '" + File("missing.orv") + "' does not exist");
  // A temporary database skips the check and meets the engine's failure to open the file.
  database->SetTemporary(true);
  EXPECT_EQ(NativeErrorOf([&] { database->Open(); }), 30364);
  EXPECT_FALSE(database->GetConnected());
}

// A file made with other settings than the defaults gives them to the database that opens it.
TEST_F(Database, SettingsAreReadBackFromTheFile) {
  auto creator = NewDatabase(File());
  creator->SetPageSize(1024);
  creator->SetPageCountInExtent(4);
  creator->SetMaxConnections(20);
  creator->SetCryptoAlgorithm(craBlowfish);
  creator->SetPassword("secret");
  creator->CreateDatabase();
  auto database = NewDatabase(File(), "Reader");
  database->SetPassword("secret");
  database->Open();
  EXPECT_EQ(database->GetPageSize(), 1024);
  EXPECT_EQ(database->GetPageCountInExtent(), 4);
  EXPECT_EQ(database->GetMaxConnections(), 20);
  EXPECT_EQ(database->GetCryptoAlgorithm(), craBlowfish);
}

TEST_F(Database, CurrentVersionIgnoresTheDecimalComma) {
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(TOrvDatabase::CurrentVersion(), "7.96 ");
}

// Each misuse, with its exact text: the component's name comes first, except for a second
// transaction.
TEST_F(Database, RefusesMisuseWithItsText) {
  testing::CreateDatabaseWithTable(File());
  auto database = NewDatabase(File());
  database->SetName("Data");
  auto other = NewDatabase(File(), "Other");
  struct Case {
    const char* name;
    std::function<void()> misuse;
    const char* message;
  };
  const Case cases[] = {
      {"an open without a name",
       [&] {
         auto unnamed = NewDatabase(File(), "");
         unnamed->Open();
       },
       "Database name missing"},
      {"a name another database has", [&] { other->SetDatabaseName("db"); },
       "Duplicate database name 'db'"},
      {"a transaction while closed", [&] { database->StartTransaction(); },
       "Data: Cannot perform this operation on a closed database"},
      {"a commit while closed", [&] { database->Commit(true); },
       "Data: Cannot perform this operation on a closed database"},
      {"a flush while closed", [&] { database->FlushBuffers(); },
       "Data: Cannot perform this operation on a closed database"},
      {"a second transaction",
       [&] {
         database->Open();
         database->StartTransaction();
         database->StartTransaction();
       },
       "Database is already within a transaction"},
      {"a create while open", [&] { database->CreateDatabase(); },
       "Data: Cannot perform this operation on an open database"},
      {"a rename of the database while open", [&] { database->SetDatabaseName("New"); },
       "Data: Cannot perform this operation on an open database"},
      {"a session change while open", [&] { database->SetSessionName("Default"); },
       "Data: Cannot perform this operation on an open database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageOf(c.misuse), c.message);
  }
  EXPECT_TRUE(database->InTransaction());
  EXPECT_EQ(other->GetDatabaseName(), "Other");
}

TEST_F(Database, TransactionsCommitAndRollBack) {
  testing::CreateDatabaseWithTable(File());
  auto database = NewDatabase(File());
  database->Open();
  EXPECT_EQ(NativeErrorOf([&] { database->Commit(false); }), 20229);
  EXPECT_EQ(NativeErrorOf([&] { database->Rollback(); }), 20229);

  database->StartTransaction();
  InsertRows(*database, 1, 100);
  EXPECT_EQ(RowCount(*database), 100);
  database->Rollback();
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(RowCount(*database), 0);

  // Closing in a transaction rolls it back.
  database->StartTransaction();
  InsertRows(*database, 1, 3);
  database->Close();
  database->Open();
  EXPECT_EQ(RowCount(*database), 0);
}

// A commit with the flush reaches the disk: the file system is asked to flush, and another
// program opening the file afterwards sees the rows.
TEST_F(Database, ACommitWithTheFlushIsSeenByAnotherProgram) {
  testing::CreateDatabaseWithTable(File());
  testing::TFaultFileSystem fileSystem;
  TScopedInstall<TFileSystem, SetFileSystem> install(fileSystem);
  auto database = NewDatabase(File());
  database->SetMultiUser(true);
  database->Open();
  database->StartTransaction();
  InsertRows(*database, 1, 5);
  const int64_t flushesBefore = fileSystem.GetFlushCount();
  database->Commit(true);
  EXPECT_GT(fileSystem.GetFlushCount(), flushesBefore);
  EXPECT_EQ(fileSystem.GetUnflushedCount(File()), 0);

  testing::TChildProcess child([&](testing::TChildProcess&) {
    // A session of its own, so the child opens the file anew rather than through its copy of
    // this program's object.
    TOrvSession session(nullptr);
    session.SetSessionName("Child");
    auto* reader = new TOrvDatabase(&session);
    reader->SetDatabaseName("Reader");
    reader->SetDatabaseFileName(File());
    reader->SetMultiUser(true);
    reader->Open();
    if (RowCount(*reader) != 5) throw std::runtime_error("rows not seen");
  });
  EXPECT_EQ(child.Wait(), 0);
}

// Databases of one name that share their handle: the second open takes the first one's engine
// session; closing the second leaves the first; closing the first closes the second.
TEST_F(Database, SharedHandles) {
  testing::CreateDatabaseWithTable(File());
  TOrvSession session(nullptr);
  session.SetSessionName("Shared");
  auto* first = new TOrvDatabase(&session);
  auto* second = new TOrvDatabase(&session);
  for (TOrvDatabase* database : {first, second}) {
    database->SetHandleShared(true);
    database->SetDatabaseFileName(File());
  }
  first->SetDatabaseName("DB");
  second->SetDatabaseName("db");
  first->Open();
  second->Open();
  EXPECT_EQ(second->GetHandle(), first->GetHandle());
  EXPECT_EQ(DataOf(*first).GetSessionList().size(), 1u);
  second->Close();
  EXPECT_TRUE(first->GetConnected());
  EXPECT_EQ(RowCount(*first), 0);
  second->Open();
  first->Close();
  EXPECT_FALSE(second->GetConnected());
  // Destroying the owner of the handle closes its sharers first as well.
  first->Open();
  second->Open();
  delete first;
  EXPECT_FALSE(second->GetConnected());
}

// A handle may be given to a database of the same session only.
TEST_F(Database, HandleOfAnotherSessionIsRefused) {
  testing::CreateDatabaseWithTable(File());
  auto owner = NewDatabase(File());
  owner->Open();
  TOrvSession other(nullptr);
  other.SetSessionName("Other");
  auto* foreign = new TOrvDatabase(&other);
  foreign->SetDatabaseName("Foreign");
  EXPECT_EQ(MessageOf([&] { foreign->SetHandle(owner->GetHandle()); }),
            "Database handle owned by a different session");
  EXPECT_FALSE(foreign->GetConnected());
  // A database given its own handle keeps it.
  owner->SetHandle(owner->GetHandle());
  EXPECT_TRUE(owner->GetConnected());
  auto same = NewDatabase(File(), "Same");
  same->SetHandle(owner->GetHandle());
  EXPECT_TRUE(same->GetConnected());
  owner->Close();
  EXPECT_FALSE(same->GetConnected());
}

TEST_F(Database, ListsTables) {
  testing::CreateDatabaseWithTable(File());
  auto database = NewDatabase(File());
  std::vector<std::string> tables{"left over"};
  database->GetTablesList(tables);
  EXPECT_EQ(tables, std::vector<std::string>{"Rows"});
  EXPECT_FALSE(database->GetConnected());
  EXPECT_TRUE(database->TableExists("ROWS"));
  EXPECT_TRUE(database->GetConnected());
  EXPECT_FALSE(database->TableExists("Other"));
  // A database that cannot be opened lists nothing.
  auto missing = NewDatabase(File("missing.orv"), "Missing");
  missing->GetTablesList(tables);
  EXPECT_TRUE(tables.empty());
}

}  // namespace
}  // namespace orv
