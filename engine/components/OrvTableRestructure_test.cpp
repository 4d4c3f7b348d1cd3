// Restructuring a table, and the autoinc counter that a restructure, a copy and a compaction
// carry on from the old table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "testing/DataSetTables.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NativeErrorOf;
using testing::NewTable;

struct TPerson {
  int Id;
  std::string Name;
  std::string Photo;
  bool operator==(const TPerson&) const = default;
};

// PEOPLE: ID autoinc key, NAME, AGE, PHOTO (a BLOB), filled with IDs 1..10 of which 4, 9 and
// 10 are deleted again: the counter stands at 10, above the largest ID left.
class TableRestructureTest : public testing::TDataSetTablesTest {
protected:
  void SetUp() override {
    MakeTable("DB", "PEOPLE",
              {{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"AGE", ftInteger}, {"PHOTO", ftBlob}},
              {{"PK", "ID", ixPrimary}});
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    for (int i = 1; i <= 10; ++i) {
      table->Append();
      table->FieldByName("NAME")->SetAsString("P" + std::to_string(i));
      table->FieldByName("AGE")->SetAsInteger(20 + i);
      table->FieldByName("PHOTO")->SetAsString(std::string(500 + i, static_cast<char>('a' + i)));
      table->Post();
    }
    for (int id : {4, 9, 10}) {
      ASSERT_TRUE(table->Locate("ID", TVariant::FromInteger(id), 0));
      table->Delete();
    }
  }
  static std::vector<TPerson> Expected(const std::vector<int>& ids) {
    std::vector<TPerson> people;
    for (int i : ids)
      people.push_back({i, "P" + std::to_string(i), std::string(500 + i, static_cast<char>('a' + i))});
    return people;
  }
  // The rows of a table, the name read from nameColumn.
  static std::vector<TPerson> People(const std::string& table, const std::string& nameColumn) {
    auto people = NewTable("DB", table);
    people->SetIndexName("PK");
    people->Open();
    std::vector<TPerson> rows;
    for (people->First(); !people->Eof(); people->Next()) {
      rows.push_back({people->FieldByName("ID")->AsInteger(),
                      people->FieldByName(nameColumn)->AsString(),
                      people->FieldByName("PHOTO")->AsString()});
    }
    return rows;
  }
  // The ID a new row of the table gets.
  static int NextId(const std::string& table) {
    auto people = NewTable("DB", table);
    people->Open();
    people->Append();
    people->Post();
    return people->FieldByName("ID")->AsInteger();
  }
  std::vector<std::string> Tables() {
    std::vector<std::string> names;
    FDatabase->GetTablesList(names);
    std::sort(names.begin(), names.end());
    return names;
  }
  // NAME renamed COGNOME, AGE dropped, NOTE added; the indexes kept.
  static void Reshape(TOrvTable& table) {
    table.UpdateIndexDefs();
    TOrvAdvFieldDefs& defs = table.RestructureFieldDefs();
    defs.Find("NAME")->SetName("COGNOME");
    defs.DeleteFieldDef("AGE");
    defs.Add("NOTE", aftString, 10, false);
  }
};

TEST_F(TableRestructureTest, ColumnsRenamedAddedAndDroppedKeepTheRowsAndTheCounter) {
  auto table = NewTable("DB", "PEOPLE");
  Reshape(*table);
  std::string log;
  EXPECT_TRUE(table->RestructureTable(log));
  EXPECT_EQ(log, "");
  EXPECT_EQ(table->GetTableName(), "PEOPLE");
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(Tables(), (std::vector<std::string>{"PEOPLE"}));
  EXPECT_EQ(People("PEOPLE", "COGNOME"), Expected({1, 2, 3, 5, 6, 7, 8}));
  table->Open();
  EXPECT_EQ(table->FindField("AGE"), nullptr);
  EXPECT_TRUE(table->FieldByName("NOTE")->IsNull());
  table->Close();
  EXPECT_EQ(NextId("PEOPLE"), 11);
}

TEST_F(TableRestructureTest, ACopyAndACompactionCarryTheCounterOnToo) {
  auto table = NewTable("DB", "PEOPLE");
  EXPECT_TRUE(table->CopyTable("COPIED"));
  EXPECT_EQ(People("COPIED", "NAME"), Expected({1, 2, 3, 5, 6, 7, 8}));
  EXPECT_EQ(NextId("COPIED"), 11);
  FDatabase->Close();
  EXPECT_TRUE(FDatabase->CompactDatabase());
  EXPECT_EQ(NextId("PEOPLE"), 11);
  EXPECT_EQ(NextId("COPIED"), 12);
}

TEST_F(TableRestructureTest, AFailingRestructureLeavesTheOldTableUnderItsName) {
  const std::vector<TPerson> before = People("PEOPLE", "NAME");
  struct TCase {
    const char* Scenario;
    int32_t Error;  // the code raised; -1 for the failed post's error
  } cases[] = {{"a new NOT NULL column the rows lack", -1}, {"in a transaction", 20180}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scenario);
    auto table = NewTable("DB", "PEOPLE");
    Reshape(*table);
    std::string log;
    if (c.Error == -1) {
      table->RestructureFieldDefs().Add("CF", aftString, 16, true);
      EXPECT_THROW(table->RestructureTable(log), std::exception);
    } else {
      FDatabase->StartTransaction();
      EXPECT_EQ(NativeErrorOf([&] { table->RestructureTable(log); }), c.Error);
      FDatabase->Rollback();
    }
    EXPECT_EQ(table->GetTableName(), "PEOPLE");
    EXPECT_EQ(Tables(), (std::vector<std::string>{"PEOPLE"}));
    EXPECT_EQ(People("PEOPLE", "NAME"), before);
  }
  EXPECT_EQ(NextId("PEOPLE"), 11);
}

// The old table is not deleted while another program holds it open: the new table goes, and the
// old one, which the holder keeps from being renamed too, takes its name back at the next open.
TEST_F(TableRestructureTest, AnOldTableThatCannotBeDeletedIsKept) {
  const std::vector<TPerson> before = People("PEOPLE", "NAME");
  AddOtherProgram();
  auto table = NewTable("DB", "PEOPLE");
  Reshape(*table);
  std::unique_ptr<TOrvTable> holder;
  std::string oldName;
  table->SetBeforeRestructure([&](TComponent& sender) {
    oldName = static_cast<TOrvTable&>(sender).GetTableName();
    holder = NewTable("DB", oldName);
    holder->SetSessionName("OTHER");
    holder->Open();
  });
  std::string log;
  EXPECT_EQ(NativeErrorOf([&] { table->RestructureTable(log); }), 20208);
  EXPECT_EQ(log.rfind("Error restructuring table. Cannot delete table due to error: ", 0), 0u)
      << log;
  EXPECT_EQ(Tables(), (std::vector<std::string>{oldName}));
  holder.reset();
  FOther->Close();
  FDatabase->Close();
  FDatabase->Open();
  EXPECT_EQ(Tables(), (std::vector<std::string>{"PEOPLE"}));
  EXPECT_EQ(People("PEOPLE", "NAME"), before);
  EXPECT_EQ(NextId("PEOPLE"), 11);
}

}  // namespace
}  // namespace orv
