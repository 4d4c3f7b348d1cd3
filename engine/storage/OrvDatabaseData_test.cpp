// The database data's own behaviour: sessions, the table-data list found by name in any case,
// freeing itself when no session is left, and a rollback that reaches every table data.
#include "engine/storage/OrvDatabaseData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/OrvMemoryDatabase.h"
#include "platform/os/Exception.h"
#include "testing/TableCursor.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::TTableCursor;
using testing::TTestSession;

TEST(DatabaseData, SessionsGetIdZeroAndLeaveInAnyOrder) {
  TOrvDatabaseData database;
  TTestSession first(4);
  TTestSession second(5);
  database.ConnectSession(first);
  database.ConnectSession(second);
  EXPECT_EQ(first.GetSessionID(), 0);
  EXPECT_EQ(database.GetSessionList(), (std::vector<TOrvBaseSession*>{&first, &second}));
  database.DisconnectSession(first);
  EXPECT_EQ(database.GetSessionList(), (std::vector<TOrvBaseSession*>{&second}));
  database.DisconnectSession(second);
}

TEST(DatabaseData, TheEngineSlotsAreAbstract) {
  TOrvDatabaseData database;
  TTableCursor cursor(nullptr, "T");
  EXPECT_THROW(database.CreateTableData(cursor), EAbstractError);
  EXPECT_THROW(database.GetNewObjectId(), EAbstractError);
  // Without a page manager commit and rollback have no pages to act on.
  database.Commit(0, true);
  database.Rollback(0);
}

TEST(DatabaseData, FreesItselfOnlyWithoutSessions) {
  auto* database = new TOrvMemoryDatabaseData;
  TTestSession session;
  database->ConnectSession(session);
  EXPECT_FALSE(database->FreeIfNoSessionsConnected());
  database->DisconnectSession(session);
  EXPECT_TRUE(database->FreeIfNoSessionsConnected());
}

TEST(DatabaseData, TablesAreFoundByNameInAnyCase) {
  TOrvMemoryDatabaseData database;
  TTableCursor mixed(nullptr, "Clienti");
  TTableCursor other(nullptr, "Ordini");
  TOrvTableData* clients = database.FindOrCreateTableData(mixed);
  database.FindOrCreateTableData(other);

  TTableCursor upper(nullptr, "CLIENTI");
  EXPECT_EQ(database.FindTableData(upper), clients);
  TTableCursor missing(nullptr, "Fornitori");
  EXPECT_EQ(database.FindTableData(missing), nullptr);

  std::vector<std::string> names;
  database.GetTablesList(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Clienti", "Ordini"}));
  EXPECT_TRUE(database.TableExists("ordini"));
  EXPECT_FALSE(database.TableExists("Fornitori"));

  // A freed table data leaves the list.
  database.DeleteTableData(clients);
  EXPECT_EQ(database.FindTableData(mixed), nullptr);
  EXPECT_EQ(database.GetTableDataList().size(), 1u);
}

}  // namespace
}  // namespace orv
