// Emptying and renaming tables, renaming fields and dropping indexes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "testing/DataSetTables.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NativeErrorOf;
using testing::NewTable;

// Checks the operations that change a table's definition or empty it, on tables made through the
// shared fixture. Every test starts from the same three rows, added out of name order so that
// index order can be told from insertion order. Emptying and renaming need the table closed, while
// the index drops are tried both closed and open.
class TableStructureTest : public testing::TDataSetTablesTest {
protected:
  // PEOPLE (ID, NAME) with indexes PK and BYNAME, three rows.
  void MakePeople() {
    MakeTable("DB", "PEOPLE", {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}},
              {{"PK", "ID", ixPrimary}, {"BYNAME", "NAME"}});
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    for (const char* name : {"Carla", "Anna", "Bruno"}) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(table->RecordCount() + 1);
      table->FieldByName("NAME")->SetAsString(name);
      table->Post();
    }
  }
  static std::vector<std::string> IndexNames(TOrvTable& table) {
    // Reads the definitions again after a drop, which has marked them as out of date.
    table.IndexDefs().Update();
    std::vector<std::string> names;
    for (int i = 0; i < table.IndexDefs().Count(); ++i)
      names.push_back(table.IndexDefs().Items(i).Name());
    return names;
  }
};

TEST_F(TableStructureTest, EmptyRenameAndRenameFieldKeepWhatTheyShould) {
  MakePeople();
  auto people = NewTable("DB", "PEOPLE");
  people->RenameField("NAME", "COGNOME");
  // BYNAME was built on NAME, so getting Anna, Bruno, Carla through it shows that the index
  // followed the renamed field.
  people->SetIndexName("BYNAME");
  people->Open();
  std::vector<std::string> names;
  for (people->First(); !people->Eof(); people->Next())
    names.push_back(people->FieldByName("COGNOME")->AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Bruno", "Carla"}));
  people->Close();

  people->RenameTable("PERSONE");
  EXPECT_EQ(people->GetTableName(), "PERSONE");
  EXPECT_FALSE(NewTable("DB", "PEOPLE")->Exists());
  people->EmptyTable();
  people->Open();
  EXPECT_EQ(people->RecordCount(), 0);
}

TEST_F(TableStructureTest, IndexesAreDroppedOneOrAllThroughEitherCursor) {
  MakePeople();
  auto people = NewTable("DB", "PEOPLE");
  people->DeleteIndex("BYNAME");
  EXPECT_EQ(NativeErrorOf([&] { people->DeleteIndex("BYNAME"); }), 20021);
  people->Open();
  EXPECT_EQ(IndexNames(*people), (std::vector<std::string>{"PK"}));
  // The table is open here, so the drop goes through its own cursor instead of the temporary one
  // used above.
  people->DeleteAllIndexes();
  EXPECT_TRUE(IndexNames(*people).empty());
  EXPECT_EQ(people->RecordCount(), 3);
}

TEST_F(TableStructureTest, DefinitionChangesAreRefusedInATransaction) {
  MakePeople();
  auto people = NewTable("DB", "PEOPLE");
  FDatabase->StartTransaction();
  EXPECT_EQ(NativeErrorOf([&] { people->RenameTable("X"); }), 20181);
  // RenameField opens the table before it checks for the transaction, so its failure path has to
  // close it again, which Active() confirms below.
  EXPECT_EQ(NativeErrorOf([&] { people->RenameField("NAME", "X"); }), 20179);
  EXPECT_EQ(NativeErrorOf([&] { people->DeleteIndex("PK"); }), 20177);
  EXPECT_EQ(NativeErrorOf([&] { people->DeleteAllIndexes(); }), 20178);
  FDatabase->Rollback();
  EXPECT_EQ(people->GetTableName(), "PEOPLE");
  EXPECT_FALSE(people->Active());
}

}  // namespace
}  // namespace orv
