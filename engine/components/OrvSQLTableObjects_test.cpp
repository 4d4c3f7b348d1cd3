// The table and database components a statement makes to reach a stored table.
#include "engine/components/OrvSQLTableObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvTable.h"
#include "platform/data/DatabaseError.h"
#include "testing/DataSetTables.h"

namespace orv {
namespace {

class TableObjectsTest : public testing::TDataSetTablesTest {
protected:
  // A query of the database "DB", as the query component sets one up.
  TableObjectsTest() { Query.SetDatabaseName("DB"); }

  // Members are destroyed in reverse order, so Table goes before Database, the same order
  // FreeSQLTableObjects keeps.
  TOrvTable Query;
  std::unique_ptr<TOrvDatabase> Database;
  std::unique_ptr<TOrvTable> Table;
};

TEST_F(TableObjectsTest, TablesBelongToTheQuerysDatabaseOrToTheirFile) {
  CreateSQLTableObjects(&Query, "", Database, Table, false, "", "DATORI");
  ASSERT_NE(Database, nullptr);
  // A search from position 0 that returns 0 makes this a prefix test; the GUID behind the brace
  // differs on each run.
  EXPECT_EQ(Database->GetDatabaseName().rfind("TEMP_DB{", 0), 0u);
  EXPECT_EQ(Table->GetDatabaseName(), "DB");
  EXPECT_EQ(Table->GetTableName(), "DATORI");
  EXPECT_FALSE(Table->GetInMemory());
  EXPECT_FALSE(Table->Active());
  FreeSQLTableObjects(Table, Database);
  EXPECT_EQ(Table, nullptr);
  EXPECT_EQ(Database, nullptr);

  // With a file name the table follows the new database object, whatever its drawn name is,
  // instead of "DB".
  CreateSQLTableObjects(&Query, File("other.orv"), Database, Table, false, "pw", "T");
  EXPECT_EQ(Table->GetDatabaseName(), Database->GetDatabaseName());
  EXPECT_EQ(Database->GetDatabaseFileName(), File("other.orv"));

  CreateSQLTableObjects(&Query, "", Database, Table, true, "", "T");
  EXPECT_TRUE(Table->GetInMemory());
}

TEST_F(TableObjectsTest, OnlyADuplicateNameIsDrawnAgainAndAtMostThreeTimes) {
  TOrvDatabase holder(nullptr);
  // The holder occupies the name that the first draw below produces, which forces the duplicate
  // error.
  holder.SetDatabaseName("TEMP_DB{TAKEN}");
  int32_t draws = 0;
  // Draw 1 gives the taken name and draw 2 a free one, so the call succeeds with draws at 2.
  const auto takenThenFree = [&] { return ++draws == 1 ? "{TAKEN}" : "{FREE}"; };
  CreateSQLTableObjects(&Query, "", Database, Table, false, "", "T", takenThenFree);
  EXPECT_EQ(Database->GetDatabaseName(), "TEMP_DB{FREE}");
  EXPECT_EQ(draws, 2);
  Table.reset();
  Database.reset();

  draws = 0;
  const auto alwaysTaken = [&] {
    ++draws;
    return std::string("{TAKEN}");
  };
  // Attempts 1 and 2 swallow the duplicate error and attempt 3 passes it on, so three draws are
  // counted.
  EXPECT_THROW(
      CreateSQLTableObjects(&Query, "", Database, Table, false, "", "T", alwaysTaken),
      EDatabaseError);
  EXPECT_EQ(draws, SQLTemporaryNameTries);
}

}  // namespace
}  // namespace orv
