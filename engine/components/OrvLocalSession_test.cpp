// The local session: binding MEMORY by its exact name, database files by their canonical name
// and session name, connecting and disconnecting, creating, listing tables, and transactions.
#include "engine/components/OrvLocalSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "platform/os/FileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;

// Stands in for the object of one open database file: named by the file's canonical name.
class TFileDatabaseStandIn : public TOrvDatabaseData {
public:
  TFileDatabaseStandIn(const std::string& canonicalName, const std::string& sessionName) {
    FDatabaseName = canonicalName;
    FSessionName = sessionName;
  }
};

bool InList(const TOrvDatabaseData* databaseData) {
  TOrvDatabaseDataListLock listLock;
  for (const TOrvDatabaseData* item : DatabaseDataList().GetItems()) {
    if (item == databaseData) return true;
  }
  return false;
}

class LocalSession : public ::testing::Test {
protected:
  testing::TScopedEngineDatabases FDatabases;

  static size_t ListSize() {
    TOrvDatabaseDataListLock listLock;
    return DatabaseDataList().GetItems().size();
  }
  static TOrvDatabaseData& Memory() {
    TOrvDatabaseDataListLock listLock;
    return *DatabaseDataList().GetItems().front();
  }
  // A session set up as the database component sets it up before connecting.
  static void Name(TOrvLocalSession& session, const std::string& databaseName,
                   const std::string& fileName = "", const std::string& sessionName = "") {
    session.SetDatabaseName(databaseName);
    session.SetDatabaseFileName(fileName);
    session.SetSessionName(sessionName);
  }
};

TEST_F(LocalSession, BuiltInDatabasesComeFirstInTheListAndStartOnce) {
  InitializeEngineDatabases();
  InitializeEngineDatabases();
  TOrvDatabaseDataListLock listLock;
  ASSERT_EQ(DatabaseDataList().GetItems().size(), 2u);
  EXPECT_EQ(DatabaseDataList().GetItems()[0]->GetDatabaseName(), "MEMORY");
  EXPECT_EQ(DatabaseDataList().GetItems()[1]->GetDatabaseName(), "TEMP");
}

TEST_F(LocalSession, TempIsBoundByItsExactName) {
  TOrvLocalSession temp;
  Name(temp, "TEMP", "/no/such/folder/x.orv");
  temp.SetConnected(true);
  TOrvDatabaseData* bound = temp.GetDatabaseData();
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetDatabaseName(), "TEMP");
  EXPECT_NE(bound, &Memory());
  temp.SetConnected(false);
  EXPECT_TRUE(InList(bound));
}

TEST_F(LocalSession, MemoryIsBoundByItsExactNameWhateverTheFileName) {
  TOrvLocalSession first;
  TOrvLocalSession second;
  Name(first, "MEMORY", "/no/such/folder/x.orv");
  Name(second, "MEMORY");
  first.SetConnected(true);
  second.SetConnected(true);
  EXPECT_TRUE(first.GetConnected());
  EXPECT_EQ(first.GetDatabaseData(), &Memory());
  EXPECT_EQ(second.GetDatabaseData(), &Memory());
  EXPECT_EQ(first.GetSessionID(), 0);
  EXPECT_EQ(second.GetSessionID(), 0);
  EXPECT_EQ(Memory().GetSessionList().size(), 2u);

  first.SetConnected(false);
  EXPECT_FALSE(first.GetConnected());
  EXPECT_TRUE(InList(&Memory()));
  EXPECT_EQ(Memory().GetSessionList().size(), 1u);
}

// Any other name is a database file: "memory" in lower case, or MEMORY with blanks, is a file
// name, not the built-in database. A file that cannot be opened leaves no object behind.
TEST_F(LocalSession, OtherNamesAreDatabaseFiles) {
  testing::TScratchFolder folder;
  const size_t objects = ListSize();
  for (const char* name : {"memory", "Memory", " MEMORY", "DATA"}) {
    SCOPED_TRACE(name);
    TOrvLocalSession session;
    Name(session, name, folder.File("missing.orv"));
    EXPECT_EQ(NativeErrorOf([&] { session.SetConnected(true); }), 30364);
    EXPECT_FALSE(session.GetConnected());
    EXPECT_EQ(Memory().GetSessionList().size(), 0u);
    EXPECT_EQ(ListSize(), objects);
  }
}

// One database file is one object however its name is spelt; in multi-user mode each session
// name has its own. The last session to leave frees the object, which leaves the list.
TEST_F(LocalSession, DatabaseFilesAreKeyedByCanonicalNameAndSessionName) {
  testing::TScratchFolder folder;
  const std::string canonical = FileSystem().CanonicalFileName(folder.File("db.orv"));
  auto* file = new TFileDatabaseStandIn(canonical, "Worker");
  DatabaseDataList().Add(file);

  TOrvLocalSession plain;
  TOrvLocalSession spelt;
  Name(plain, "A", folder.File("db.orv"), "worker");
  Name(spelt, "B", folder.Path() + "/./sub/../db.orv", "WORKER");
  plain.SetConnected(true);
  spelt.SetConnected(true);
  EXPECT_EQ(plain.GetDatabaseData(), file);
  EXPECT_EQ(spelt.GetDatabaseData(), file);

  // Another session name, or another file, gets an object of its own (here: a file that is not
  // there, so the connection fails and the object goes again).
  const size_t objects = ListSize();
  TOrvLocalSession otherName;
  Name(otherName, "C", folder.File("db.orv"), "Other");
  EXPECT_EQ(NativeErrorOf([&] { otherName.SetConnected(true); }), 30364);
  TOrvLocalSession otherCase;
  Name(otherCase, "D", folder.File("DB.orv"), "Worker");
  EXPECT_EQ(NativeErrorOf([&] { otherCase.SetConnected(true); }), 30364);
  EXPECT_EQ(ListSize(), objects);

  TOrvLocalSession creator;
  Name(creator, "E", folder.File("db.orv"), "Worker");
  EXPECT_EQ(Raised([&] { creator.CreateDatabase(); }).Message,
            "Cannot create database. Database is already open - Native error: 20092");
  EXPECT_TRUE(plain.GetConnected());

  plain.SetConnected(false);
  EXPECT_TRUE(InList(file));
  spelt.SetConnected(false);
  EXPECT_FALSE(InList(file));
}

TEST_F(LocalSession, CreatingABuiltInDatabaseOrANewFile) {
  TOrvLocalSession memory;
  Name(memory, "MEMORY");
  EXPECT_EQ(NativeErrorOf([&] { memory.CreateDatabase(); }), 20092);
  TOrvLocalSession temp;
  Name(temp, "TEMP");
  EXPECT_EQ(NativeErrorOf([&] { temp.CreateDatabase(); }), 20092);
  EXPECT_FALSE(memory.GetConnected());
}

TEST_F(LocalSession, ListsTablesWithoutConnecting) {
  TOrvLocalSession session;
  Name(session, "MEMORY");
  std::vector<std::string> tables;
  session.GetTablesList(tables);
  EXPECT_TRUE(tables.empty());
  EXPECT_FALSE(session.TableExists("T"));
  EXPECT_FALSE(session.GetConnected());
}

// Listing the tables of a file that no session has open makes no object for it: there would be
// no table list to read, and the object would stay in the list for good.
TEST_F(LocalSession, ListsTablesOnlyOfAnOpenDatabase) {
  testing::TScratchFolder folder;
  const size_t objects = ListSize();
  TOrvLocalSession session;
  Name(session, "DATA", folder.File("db.orv"));
  std::vector<std::string> tables{"left over"};
  EXPECT_EQ(NativeErrorOf([&] { session.GetTablesList(tables); }), 20501);
  EXPECT_EQ(NativeErrorOf([&] { session.TableExists("T"); }), 20501);
  EXPECT_EQ(ListSize(), objects);
  EXPECT_FALSE(session.GetConnected());
}

// Transactions: the codes of each misuse, and the transaction mark after each call.
TEST_F(LocalSession, TransactionEdgeCases) {
  struct Case {
    const char* name;
    bool connect;
    bool start;
    bool commit;  // else rollback
    int32_t code;
  };
  const Case cases[] = {
      {"commit right after connecting", true, false, true, 20229},
      {"rollback right after connecting", true, false, false, 20229},
      {"commit unconnected", false, false, true, 20229},
      {"rollback unconnected", false, false, false, 20229},
      {"commit in a transaction", true, true, true, 0},
      {"rollback in a transaction", true, true, false, 0},
      {"commit of an unconnected transaction", false, true, true, 20367},
      {"rollback of an unconnected transaction", false, true, false, 20367},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOrvLocalSession session;
    Name(session, "MEMORY");
    if (c.connect) session.SetConnected(true);
    if (c.start) session.StartTransaction();
    const int32_t code = NativeErrorOf([&] { c.commit ? session.Commit(true) : session.Rollback(); });
    EXPECT_EQ(code, c.code);
    EXPECT_FALSE(session.GetInTransaction());
  }
  TOrvLocalSession session;
  EXPECT_EQ(Raised([&] { session.Commit(false); }).Message,
            "Database is not within a transaction. Cannot perform operation - Native error: 20229");
}

TEST_F(LocalSession, DestroyingAConnectedSessionDisconnectsIt) {
  {
    TOrvLocalSession session;
    Name(session, "MEMORY");
    session.SetConnected(true);
    EXPECT_EQ(Memory().GetSessionList().size(), 1u);
  }
  EXPECT_EQ(Memory().GetSessionList().size(), 0u);
}

}  // namespace
}  // namespace orv
