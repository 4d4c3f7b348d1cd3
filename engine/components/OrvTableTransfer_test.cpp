// Copying a table within its database, into another database file and into MEMORY.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDefs.h"
#include "testing/DataSetTables.h"
#include "testing/FileBytes.h"
#include "testing/MemoryDataSet.h"
#include "testing/RaisedErrors.h"
#include "testing/ScriptedEngineUi.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NativeErrorOf;
using testing::NewTable;

class TableCopyTest : public testing::TDataSetTablesTest {
protected:
  // PEOPLE (ID, NAME) in DB with a primary index, `rows` rows.
  void MakePeople(int rows) {
    MakeTable("DB", "PEOPLE", {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}},
              {{"PK", "ID", ixPrimary}});
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    for (int id = 1; id <= rows; ++id) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(id);
      table->FieldByName("NAME")->SetAsString("n" + std::to_string(id));
      table->Post();
    }
  }
  static std::vector<std::string> Names(const std::string& databaseName,
                                        const std::string& tableName) {
    auto table = NewTable(databaseName, tableName);
    table->SetIndexName("PK");
    table->Open();
    std::vector<std::string> names;
    for (table->First(); !table->Eof(); table->Next())
      names.push_back(table->FieldByName("NAME")->AsString());
    return names;
  }
};

TEST_F(TableCopyTest, CopiesRowsAndIndexesWithinTheDatabaseAndIntoAnotherFile) {
  MakePeople(3);
  const std::vector<std::string> rows{"n1", "n2", "n3"};
  auto people = NewTable("DB", "PEOPLE");
  people->Open();
  people->SetRecNo(2);
  EXPECT_TRUE(people->CopyTable("COPY"));
  EXPECT_TRUE(people->Active()) << "left as it was found";
  EXPECT_EQ(people->RecNo(), 2);
  EXPECT_EQ(Names("DB", "COPY"), rows);

  TOrvDatabase other(nullptr);
  other.SetDatabaseName("OTHER");
  other.SetDatabaseFileName(File("other.orv"));
  other.CreateDatabase();
  people->Close();
  EXPECT_TRUE(people->CopyTable("PEOPLE", File("other.orv")));
  EXPECT_FALSE(people->Active());
  EXPECT_EQ(Names("OTHER", "PEOPLE"), rows);
}

TEST_F(TableCopyTest, RefusalsRaiseOrAreLogged) {
  MakePeople(2);
  MakeTable("DB", "TAKEN", {{"ID", ftInteger}});
  MakeTable("MEMORY", "TAKEN", {{"ID", ftInteger}});
  auto people = NewTable("DB", "PEOPLE");
  struct TCase {
    std::string NewName, File;
    int32_t Code;
    std::string Logged;  // with IgnoreErrors
  } cases[] = {
      {"people", "", 30447, "Cannot copy table '" + File() + ".PEOPLE' into it self"},
      {"TAKEN", "", 30448, "Table '" + File() + ".TAKEN' already exists"},
      {"TAKEN", "MEMORY", 10515, "Table 'MEMORY.TAKEN' already exists"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    std::string log;
    bool go = true;
    EXPECT_EQ(NativeErrorOf([&] {
                people->CopyTable(c.NewName, log, go, c.File, "", false, false, true, 0, 100);
              }),
              c.Code);
    EXPECT_FALSE(people->CopyTable(c.NewName, log, go, c.File, "", true, false, true, 0, 100));
    EXPECT_EQ(log, c.Logged);
  }
  // Overwriting replaces the table by the copy.
  std::string log;
  bool go = true;
  EXPECT_TRUE(people->CopyTable("TAKEN", log, go, "", "", false, true, true, 0, 100));
  EXPECT_EQ(Names("DB", "TAKEN"), (std::vector<std::string>{"n1", "n2"}));
  // A destination file that cannot open: its message logged, False.
  EXPECT_FALSE(people->CopyTable("X", log, go, File("missing.orv"), "", true, false, true, 0, 100));
  EXPECT_NE(log.find("missing.orv"), std::string::npos) << log;
  EXPECT_EQ(log.back(), '\n');
}

TEST_F(TableCopyTest, TheWaitDialogStandsInForUnassignedEventsUnlessTheDatabaseIsSilent) {
  MakePeople(3);
  testing::TScriptedEngineUi ui;
  auto people = NewTable("DB", "PEOPLE");
  EXPECT_TRUE(people->CopyTable("COPY"));
  ASSERT_FALSE(ui.WaitCalls().empty());
  EXPECT_EQ(ui.WaitCalls()[1].Text, "Copy Table...");
  EXPECT_EQ(ui.WaitCalls().back().Call, testing::TWaitDialogCall::Close);
  const size_t shown = ui.WaitCalls().size();
  FDatabase->SetSilentMode(true);
  EXPECT_TRUE(people->CopyTable("COPY2"));
  EXPECT_EQ(ui.WaitCalls().size(), shown);
}

// Any dataset's records come in; a field-less index is logged and skipped, the unnamed one named.
TEST_F(TableCopyTest, ImportTakesAnyDatasetsRecordsAndLogsAFieldlessIndex) {
  testing::TMemoryDataSet source;
  source.FieldDefs().Add("ID", ftInteger, 0, true);
  source.FieldDefs().Add("NAME", ftString, 20);
  source.Open();
  for (int id = 1; id <= 3; ++id) {
    source.Append();
    source.FieldByName("ID")->SetAsInteger(id);
    source.FieldByName("NAME")->SetAsString("n" + std::to_string(id));
    source.Post();
  }
  TIndexDefs indexes(nullptr);
  indexes.Add("NOFIELDS", "", 0);
  indexes.Add("", "ID", ixPrimary);
  auto imported = NewTable("DB", "IMPORTED");
  std::string log;
  EXPECT_FALSE(imported->ImportTable(source, log, &indexes));
  EXPECT_EQ(log, "Cannot import index 'NOFIELDS'. Index type is not supported, index skipped");
  EXPECT_FALSE(imported->Active());
  imported->SetIndexName("idxPrimaryKey");
  imported->Open();
  std::vector<std::string> names;
  for (imported->First(); !imported->Eof(); imported->Next())
    names.push_back(imported->FieldByName("NAME")->AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "n2", "n3"}));
}

// The script of a stored table, written by hand: its columns and key as stored, one INSERT per row.
TEST_F(TableCopyTest, TheSqlScriptOfAStoredTable) {
  MakeTable("DB", "PEOPLE", {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}},
            {{"PK", "ID", ixPrimary}});
  {
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    table->Append();
    table->FieldByName("ID")->SetAsInteger(1);
    table->FieldByName("NAME")->SetAsString("D'Al\xC3\xB2 \xE2\x82\xAC");
    table->Post();
    table->Append();
    table->FieldByName("ID")->SetAsInteger(2);
    table->Post();
  }
  auto people = NewTable("DB", "PEOPLE");
  people->ExportToSqlOptions().SetData(true);
  const std::string script =
      "DROP TABLE PEOPLE;\r\n"
      "CREATE TABLE PEOPLE (\r\n"
      "  ID INTEGER NOT NULL,\r\n"
      "  NAME VARCHAR(20), \r\n"
      "  PRIMARY KEY PK (ID)\r\n"
      ");\r\n"
      "INSERT INTO PEOPLE values (1, 'D''Al\xC3\xB2 \xE2\x82\xAC');\r\n"
      "INSERT INTO PEOPLE values (2, NULL);\r\n"
      "\r\n";
  EXPECT_EQ(people->ExportToSQL(), script);
  EXPECT_FALSE(people->Active());
  people->ExportToSQL(File("people.sql"));
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(File("people.sql"));
  const std::string ansi(bytes.begin(), bytes.end());
  EXPECT_NE(ansi.find("'D''Al\xF2 \x80'"), std::string::npos) << "Windows-1252 in the file";
  EXPECT_EQ(ansi.size(), script.size() - 3);
}

}  // namespace
}  // namespace orv
