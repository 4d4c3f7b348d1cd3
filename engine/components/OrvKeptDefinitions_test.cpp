// A table's definitions read again at each open of a table no cursor holds, or kept from the last
// open while nothing has changed the file since: either way an open shows the table as it is now,
// after a change by this connection, a rolled-back one, or one by another database object or
// program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "testing/QueryComponentTests.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;

class OrvKeptDefinitionsTest : public testing::TQueryComponentTest {
protected:
  // The answer's column names and its rows, as "name name" and "value|value".
  static std::vector<std::string> Answer(const std::string& sql, const std::string& session = "") {
    auto query = NewQuery(sql);
    if (!session.empty()) query->SetSessionName(session);
    query->Open();
    std::vector<std::string> answer;
    std::string names;
    for (int i = 0; i < query->FieldCount(); ++i)
      names += (i ? " " : "") + query->Fields()[i]->FieldName();
    answer.push_back(names);
    for (query->First(); !query->Eof(); query->Next()) {
      std::string row;
      for (int i = 0; i < query->FieldCount(); ++i) {
        row += (i ? "|" : "") + (query->Fields()[i]->IsNull() ? std::string("NULL")
                                                              : query->Fields()[i]->AsString());
      }
      answer.push_back(row);
    }
    return answer;
  }

  static std::vector<std::string> IndexNames(const std::string& tableName) {
    auto table = NewTable("DB", tableName);
    table->Open();
    table->IndexDefs().Update();
    std::vector<std::string> names;
    for (int i = 0; i < table->IndexDefs().Count(); ++i) {
      names.push_back(table->IndexDefs().Items(i).Name());
    }
    return names;
  }
};

// Rows written inside a transaction (new record pages, and the table's page index grown with
// them) are seen by the opens within it, and are gone from the first open after the rollback.
TEST_F(OrvKeptDefinitionsTest, ARolledBackTransactionsRowsAreGoneAtTheNextOpen) {
  MakeTable("DB", "K", {{"ID", ftInteger}, {"T", ftString, 200}});
  Exec("INSERT INTO K (ID, T) VALUES (1, 'uno')");
  const std::vector<std::string> before{"ID T", "1|uno"};
  EXPECT_EQ(Answer("SELECT * FROM K"), before);
  FDatabase->StartTransaction();
  {
    auto table = NewTable("DB", "K");
    table->Open();
    for (int id = 2; id <= 400; ++id) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(id);
      table->FieldByName("T")->SetAsString(std::string(150, 'x'));
      table->Post();
    }
  }
  EXPECT_EQ(Answer("SELECT ID FROM K WHERE ID >= 399"),
            (std::vector<std::string>{"ID", "399", "400"}));
  EXPECT_EQ(Answer("SELECT * FROM K WHERE ID = 1"), before);
  FDatabase->Rollback();
  EXPECT_EQ(Answer("SELECT * FROM K"), before);
}

// A column added and an index made and dropped by this connection, between two reads of the table.
TEST_F(OrvKeptDefinitionsTest, ThisConnectionsChangesAreSeenAtTheNextOpen) {
  Exec("CREATE TABLE S (ID INTEGER, N INTEGER)");
  Exec("INSERT INTO S (ID, N) VALUES (1, 10)");
  EXPECT_EQ(Answer("SELECT * FROM S"), (std::vector<std::string>{"ID N", "1|10"}));
  Exec("ALTER TABLE S ADD (NOTA VARCHAR(10))");
  EXPECT_EQ(Answer("SELECT * FROM S"), (std::vector<std::string>{"ID N NOTA", "1|10|NULL"}));
  Exec("CREATE INDEX S_N ON S (N)");
  EXPECT_EQ(IndexNames("S"), std::vector<std::string>{"S_N"});
  Exec("DROP INDEX S.S_N");
  EXPECT_EQ(IndexNames("S"), std::vector<std::string>{});
  EXPECT_EQ(Answer("SELECT N, ID FROM S WHERE N = 10"), (std::vector<std::string>{"N ID", "10|1"}));
}

// Another database object on the file (as another program would) adds a column once this one has
// closed the file: this one, opened again, reads the table as the other left it.
TEST_F(OrvKeptDefinitionsTest, AChangeByAnotherDatabaseObjectIsSeenAfterTheFileIsOpenedAgain) {
  Exec("CREATE TABLE S (ID INTEGER)");
  Exec("INSERT INTO S (ID) VALUES (1)");
  EXPECT_EQ(Answer("SELECT * FROM S"), (std::vector<std::string>{"ID", "1"}));
  FDatabase->Close();
  {
    TOrvDatabase other(nullptr);
    other.SetDatabaseName("OTHERDB");
    other.SetDatabaseFileName(File());
    other.Open();
    NewQuery("ALTER TABLE S ADD (NOTA VARCHAR(10))", "OTHERDB")->ExecSQL();
    NewQuery("UPDATE S SET NOTA = 'x'", "OTHERDB")->ExecSQL();
    other.Close();
  }
  FDatabase->Open();
  EXPECT_EQ(Answer("SELECT * FROM S"), (std::vector<std::string>{"ID NOTA", "1|x"}));
}

// Two programs on the file in multi-user mode: what one adds to a table, the other's next read
// shows, while its own read before had the table open and closed.
TEST_F(OrvKeptDefinitionsTest, AnotherProgramsChangeIsSeenAtTheNextOpen) {
  Exec("CREATE TABLE S (ID INTEGER)");
  Exec("INSERT INTO S (ID) VALUES (1)");
  AddOtherProgram();
  EXPECT_EQ(Answer("SELECT * FROM S"), (std::vector<std::string>{"ID", "1"}));
  auto alter = NewQuery("ALTER TABLE S ADD (NOTA VARCHAR(10))");
  alter->SetSessionName("OTHER");
  alter->ExecSQL();
  EXPECT_EQ(Answer("SELECT * FROM S"), (std::vector<std::string>{"ID NOTA", "1|NULL"}));
  auto index = NewQuery("CREATE INDEX S_NOTA ON S (NOTA)");
  index->SetSessionName("OTHER");
  index->ExecSQL();
  EXPECT_EQ(IndexNames("S"), std::vector<std::string>{"S_NOTA"});
}

}  // namespace
}  // namespace orv
