// The table component over a database file and over the MEMORY database: open, navigation, the
// road of a registry form (Append, Locate on ID, Edit, Post, a fresh read), Delete, record
// numbers and bookmarks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/DatabaseError.h"
#include "testing/DataSetTables.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;

// GetParam() goes into every MakeTable and NewTable call below, so each test body runs unchanged
// against a database file and against the MEMORY database.
class OrvTableTest : public testing::TDataSetTablesTest,
                     public ::testing::WithParamInterface<const char*> {
protected:
  // PEOPLE (ID, NAME, PAY) with a primary index on ID and one on NAME, rows as given.
  void MakePeople(const std::vector<std::string>& names) {
    MakeTable(GetParam(), "PEOPLE",
              {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}, {"PAY", ftCurrency}},
              {{"PK", "ID", ixPrimary}, {"BYNAME", "NAME"}});
    auto table = Open();
    // IDs count up from 1 in the order given, so {Carla, Anna, Bruno} stays in that order by ID
    // but reads Anna, Bruno, Carla by NAME; the tests tell the two indexes apart by that
    // difference.
    int id = 0;
    for (const std::string& name : names) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(++id);
      table->FieldByName("NAME")->SetAsString(name);
      table->Post();
    }
  }
  std::unique_ptr<TOrvTable> Open(const std::string& indexFieldNames = "") {
    auto table = NewTable(GetParam(), "PEOPLE");
    table->SetIndexFieldNames(indexFieldNames);
    table->Open();
    return table;
  }
  // Walks to Eof in the order of the index in use, which moves the cursor; check the current row
  // before calling it.
  static std::vector<std::string> Names(TOrvTable& table) {
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next())
      names.push_back(table.FieldByName("NAME")->AsString());
    return names;
  }
};

TEST_P(OrvTableTest, AppendedRowsReadBackInEachOrder) {
  MakePeople({"Carla", "Anna", "Bruno"});
  auto table = Open();
  EXPECT_EQ(table->RecordCount(), 3);
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"Carla", "Anna", "Bruno"}));
  table->SetIndexFieldNames("NAME");
  EXPECT_EQ(table->GetIndexName(), "");
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"Anna", "Bruno", "Carla"}));
  // The index name and the index field list replace each other: setting one leaves the other
  // empty, and the open table is reordered without being reopened.
  table->SetIndexName("PK");
  EXPECT_EQ(table->GetIndexFieldNames(), "");
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"Carla", "Anna", "Bruno"}));
}

TEST_P(OrvTableTest, LocateEditPostShowsInAFreshRead) {
  MakePeople({"Carla", "Anna", "Bruno"});
  {
    auto table = Open();
    ASSERT_TRUE(table->Locate("ID", TVariant::FromInteger(2), 0));
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Anna");
    table->Edit();
    table->FieldByName("NAME")->SetAsString("Annalisa");
    table->FieldByName("PAY")->SetAsCurrency(Currency::FromDouble(1234.5));
    table->Post();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 2);
  }
  auto fresh = Open();
  ASSERT_TRUE(fresh->Locate("ID", TVariant::FromInteger(2), 0));
  EXPECT_EQ(fresh->FieldByName("NAME")->AsString(), "Annalisa");
  EXPECT_EQ(fresh->FieldByName("PAY")->AsCurrency(), Currency::FromDouble(1234.5));
  // The IDs are 1 to 3, so 9 is not found, and a failed Locate must leave the cursor where it was,
  // on 2.
  EXPECT_FALSE(fresh->Locate("ID", TVariant::FromInteger(9), 0));
  EXPECT_EQ(fresh->FieldByName("ID")->AsInteger(), 2);
}

TEST_P(OrvTableTest, DeleteLeavesTheOthers) {
  MakePeople({"Carla", "Anna", "Bruno"});
  auto table = Open("NAME");
  ASSERT_TRUE(table->Locate("NAME", TVariant::FromString(AnsiString("Bruno")), 0));
  table->Delete();
  // With Bruno gone from Anna, Bruno, Carla, the cursor stands on the row that followed. Names
  // moves the cursor, so this check comes before it.
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Carla");
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"Anna", "Carla"}));
  EXPECT_EQ(Open()->RecordCount(), 2);
}

TEST_P(OrvTableTest, RecNoAndBookmarksFollowTheIndex) {
  MakePeople({"Carla", "Anna", "Bruno"});
  auto table = Open("NAME");
  EXPECT_EQ(table->RecNo(), 1);
  table->Last();
  // Positions are those of the NAME index: Carla is row 3 here though her ID is 1.
  EXPECT_EQ(table->RecNo(), 3);
  TBookmark carla = table->GetBookmark();
  table->SetRecNo(2);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Bruno");
  TBookmark bruno = table->GetBookmark();
  EXPECT_EQ(table->CompareBookmarks(bruno, carla), -1);
  EXPECT_EQ(table->CompareBookmarks(carla, bruno), 1);
  // An empty bookmark on the left compares as greater than a set one.
  EXPECT_EQ(table->CompareBookmarks({}, bruno), 1);
  EXPECT_TRUE(table->BookmarkValid(carla));
  table->GotoBookmark(carla);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Carla");
  table->Append();
  // A row not yet posted has no place in the index, hence -1 rather than 4.
  EXPECT_EQ(table->RecNo(), -1);
  table->Cancel();
}

TEST_P(OrvTableTest, ClosedTableCountsNothing) {
  MakePeople({"Anna"});
  auto table = NewTable(GetParam(), "PEOPLE");
  // One row is stored but Open was not called, so 0 comes from the closed state and not from an
  // empty table.
  EXPECT_EQ(table->RecordCount(), 0);
  EXPECT_FALSE(table->IsRecordLocked());
}

INSTANTIATE_TEST_SUITE_P(Databases, OrvTableTest, ::testing::Values("DB", "MEMORY"));

}  // namespace
}  // namespace orv
