// The table and database components a statement makes to reach a stored table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvTable.h"
#include "engine/sql/OrvSQLCommand.h"
#include "platform/data/DatabaseError.h"
#include "testing/DataSetTables.h"

namespace orv {
namespace {

// A statement that only opens the table-object routines to the tests.
class TTablesStatement : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;
  void Parse() override {}
  void ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) override {}
  using TOrvSQLCommand::CreateTableObjects;
  using TOrvSQLCommand::FreeTableObjects;
  using TOrvSQLCommand::TemporaryNameTries;
};

class TableObjectsTest : public testing::TDataSetTablesTest {
protected:
  // The statement keeps a reference to the lexer, so Lexer is declared first: it is built before
  // Statement and destroyed after it.
  TableObjectsTest() : Lexer("", nullptr, false), Statement(Lexer, nullptr) {
    // A query of the database "DB", as the query component sets one up.
    Query.SetDatabaseName("DB");
  }

  TOrvLexer Lexer;
  TTablesStatement Statement;
  TOrvTable Query;
  // Declared before Table, so that at the end of a test the table is destroyed before the
  // database, the order the resets below also follow.
  std::unique_ptr<TOrvDatabase> Database;
  std::unique_ptr<TOrvTable> Table;
};

TEST_F(TableObjectsTest, TablesBelongToTheQuerysDatabaseOrToTheirFile) {
  Statement.CreateTableObjects(&Query, "", Database, Table, false, "", "DATORI");
  ASSERT_NE(Database, nullptr);
  // rfind from position 0 tests for a prefix; the rest of the temporary name is drawn and differs
  // between calls.
  EXPECT_EQ(Database->GetDatabaseName().rfind("TEMP_DB{", 0), 0u);
  // Without a file name the table stays on the query's own database, although a temporary database
  // component is made as well.
  EXPECT_EQ(Table->GetDatabaseName(), "DB");
  EXPECT_EQ(Table->GetTableName(), "DATORI");
  EXPECT_FALSE(Table->GetInMemory());
  EXPECT_FALSE(Table->Active());
  TTablesStatement::FreeTableObjects(Table, Database);
  EXPECT_EQ(Table, nullptr);
  EXPECT_EQ(Database, nullptr);

  // Given a file, the table is tied to the temporary database by name, and that database carries
  // the file.
  Statement.CreateTableObjects(&Query, File("other.orv"), Database, Table, false, "pw", "T");
  EXPECT_EQ(Table->GetDatabaseName(), Database->GetDatabaseName());
  EXPECT_EQ(Database->GetDatabaseFileName(), File("other.orv"));

  Statement.CreateTableObjects(&Query, "", Database, Table, true, "", "T");
  EXPECT_TRUE(Table->GetInMemory());
}

TEST_F(TableObjectsTest, OnlyADuplicateNameIsDrawnAgainAndAtMostThreeTimes) {
  // Occupies the name that the first draw produces, so the collision is certain instead of left to
  // chance.
  TOrvDatabase holder(nullptr);
  holder.SetDatabaseName("TEMP_DB{TAKEN}");
  int32_t draws = 0;
  // The first draw gives the taken name and the second a free one, so two draws show that a single
  // collision costs one retry.
  const auto takenThenFree = [&] { return ++draws == 1 ? "{TAKEN}" : "{FREE}"; };
  Statement.CreateTableObjects(&Query, "", Database, Table, false, "", "T", takenThenFree);
  EXPECT_EQ(Database->GetDatabaseName(), "TEMP_DB{FREE}");
  EXPECT_EQ(draws, 2);
  Table.reset();
  Database.reset();

  draws = 0;
  // Never yields a free name, so the retries run out and the duplicate-name error reaches the
  // caller; the count then shows that drawing stopped at the limit.
  const auto alwaysTaken = [&] {
    ++draws;
    return std::string("{TAKEN}");
  };
  EXPECT_THROW(
      Statement.CreateTableObjects(&Query, "", Database, Table, false, "", "T", alwaysTaken),
      EDatabaseError);
  EXPECT_EQ(draws, TTablesStatement::TemporaryNameTries);
}

}  // namespace
}  // namespace orv
