// The dataset's binding and checks: which database a name opens, the texts of misuse, Exists,
// datasets closed with their database, a read-only database refusing changes, and datasets
// destroyed in any state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "testing/ChildProcess.h"
#include "testing/DataSetTables.h"
#include "testing/ErrorText.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::MessageOf;
using testing::NativeErrorOf;
using testing::NewTable;

// MakeNamed gives each database a table of the same name but a different text, so the row read
// back tells which database a dataset really opened.
class OrvDataSetTest : public testing::TDataSetTablesTest {
protected:
  // Table T (NAME) holding one row with the text.
  static void MakeNamed(const std::string& databaseName, const std::string& text) {
    MakeTable(databaseName, "T", {{"NAME", ftString, 20}});
    // The local table closes when the function returns, so it does not count among the datasets a
    // test later looks at.
    auto table = NewTable(databaseName, "T");
    table->Open();
    table->Append();
    table->FieldByName("NAME")->SetAsString(text);
    table->Post();
  }
};

TEST_F(OrvDataSetTest, OnlyMemoryWrittenSoMeansTheBuiltInDatabase) {
  struct Case {
    const char* DatabaseName;  // nullptr: InMemory set instead
    bool ExpectInMemory;
    const char* ExpectName;
    const char* ExpectRow;  // nullptr: the open fails
  };
  const Case cases[] = {
      {"MEMORY", true, "MEMORY", "in memory"},
      {"memory", false, "memory", "on disk"},
      {"Memory", false, "Memory", "on disk"},
      {nullptr, true, "MEMORY", "in memory"},
  };
  // Made once before the loop, so a wrongly resolved name would still find a T, and the text shows
  // the mistake.
  MakeNamed("MEMORY", "in memory");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.DatabaseName ? c.DatabaseName : "InMemory");
    // A database component called "memory" on a file: the ordinary name opens it.
    std::unique_ptr<TOrvDatabase> named;
    // The exact spelling MEMORY and the InMemory case run without this component. For "Memory" the
    // component is still called "memory", so finding it shows that ordinary names match without
    // regard to case.
    if (c.DatabaseName && std::string(c.DatabaseName) != "MEMORY") {
      named = std::make_unique<TOrvDatabase>(nullptr);
      named->SetDatabaseName("memory");
      named->SetDatabaseFileName(File("memory.orv"));
      // The round for "memory" leaves its file behind, and the round for "Memory" finds it there
      // and skips the creation.
      if (!named->Exists()) named->CreateDatabase();
      named->Open();
      MakeNamed("memory", "on disk");
    }
    // Declared after the database component, so it is destroyed before it.
    TOrvTable table(nullptr);
    if (c.DatabaseName) {
      table.SetDatabaseName(c.DatabaseName);
    } else {
      table.SetInMemory(true);
    }
    table.SetTableName("T");
    EXPECT_EQ(table.GetInMemory(), c.ExpectInMemory);
    // The name is given back as it was written, and setting InMemory fills in MEMORY.
    EXPECT_EQ(table.GetDatabaseName(), c.ExpectName);
    table.Open();
    EXPECT_EQ(table.FieldByName("NAME")->AsString(), c.ExpectRow);
    table.Close();
    // Naming another database must switch InMemory off again. The table is closed first, since an
    // open dataset refuses a new name.
    table.SetDatabaseName("DB");
    EXPECT_FALSE(table.GetInMemory());
  }
}

TEST_F(OrvDataSetTest, MisuseIsNamed) {
  TOrvTable table(nullptr);
  table.SetName("Workers");
  // The component's name leads the message, which tells the user which of many datasets is meant.
  EXPECT_EQ(MessageOf([&] { table.Open(); }), "Workers: DatabaseName property is blank");
  table.SetDatabaseName("DB");
  // A name of blanks alone counts as missing.
  table.SetTableName("  ");
  EXPECT_EQ(MessageOf([&] { table.Open(); }), "Workers: Missing TableName property");
  MakeNamed("DB", "x");
  table.SetTableName("T");
  table.Open();
  // The three properties that decide what is opened are refused while the table is open.
  EXPECT_EQ(MessageOf([&] { table.SetDatabaseName("MEMORY"); }),
            "Workers: Cannot perform this operation on an open dataset");
  EXPECT_EQ(MessageOf([&] { table.SetSessionName("Other"); }),
            "Workers: Cannot perform this operation on an open dataset");
  EXPECT_EQ(MessageOf([&] { table.SetTableName("U"); }),
            "Workers: Cannot perform this operation on an open dataset");
  EXPECT_EQ(TOrvDataSet::CurrentVersion(), "7.96 ");
  // A dataset whose kind makes no cursor.
  TOrvDataSet bare(nullptr);
  bare.SetDatabaseName("MEMORY");
  EXPECT_EQ(NativeErrorOf([&] { bare.Open(); }), 20001);
  // A failed open must not leave the dataset bound to the database it had found.
  EXPECT_EQ(bare.GetDatabase(), nullptr);
  std::vector<std::string> names;
  bare.GetDatabaseNameList(names);
  EXPECT_NE(std::find(names.begin(), names.end(), "DB"), names.end());
}

TEST_F(OrvDataSetTest, AMissingTableRaisesItsDatabasesCode) {
  // The same mistake has a different code by the kind of database: 30396 for the one on file,
  // 10028 for the one in memory.
  for (const auto& [databaseName, code] :
       {std::pair<std::string, int32_t>{"DB", 30396}, {"MEMORY", 10028}}) {
    SCOPED_TRACE(databaseName);
    auto table = NewTable(databaseName, "NOPE");
    EXPECT_EQ(NativeErrorOf([&] { table->Open(); }), code);
    EXPECT_FALSE(table->Active());
    // As after any failed open here, the binding is undone.
    EXPECT_EQ(table->GetDatabase(), nullptr);
  }
}

TEST_F(OrvDataSetTest, ExistsNeverRaises) {
  MakeNamed("DB", "x");
  auto unopenable = std::make_unique<TOrvDatabase>(nullptr);
  unopenable->SetDatabaseName("GONE");
  // The component is registered under GONE, but its file is not created, so the database is known
  // by name and cannot be opened.
  unopenable->SetDatabaseFileName(File("gone.orv"));
  struct Case {
    const char* DatabaseName;
    const char* TableName;
    bool Expected;
  };
  for (const Case& c : {Case{"", "T", false}, Case{"GONE", "T", false},
                        Case{"DB", "NOPE", false}, Case{"DB", "T", true}}) {
    SCOPED_TRACE(std::string(c.DatabaseName) + "." + c.TableName);
    auto table = NewTable(c.DatabaseName, c.TableName);
    // A blank database name makes Open raise, as MisuseIsNamed shows; Exists turns the same state
    // into false.
    EXPECT_EQ(table->Exists(), c.Expected);
    // Even when the table is found, asking leaves the dataset unbound.
    EXPECT_EQ(table->GetDatabase(), nullptr);
  }
}

TEST_F(OrvDataSetTest, ClosingTheDatabaseClosesItsDatasets) {
  MakeNamed("DB", "x");
  auto first = NewTable("DB", "T");
  auto second = NewTable("DB", "T");
  first->Open();
  second->Open();
  // One dataset is left in the middle of an edit, so closing has to end that as well.
  second->Edit();
  // Two, because the table that MakeNamed filled is already gone.
  ASSERT_EQ(FDatabase->GetDataSetCount(), 2);
  FDatabase->Close();
  EXPECT_FALSE(first->Active());
  EXPECT_FALSE(second->Active());
  EXPECT_EQ(FDatabase->GetDataSetCount(), 0);
  EXPECT_EQ(first->GetDatabase(), nullptr);
}

TEST_F(OrvDataSetTest, DestroyedInAnyStateFreesQuietly) {
  MakeTable("DB", "T", {{"ID", ftInteger}, {"NAME", ftString, 20}}, {{"PK", "ID", ixPrimary}});
  // The states are 0 browsing, 1 inserting, 2 editing and 3 filling a search key. The table is
  // destroyed at the end of the loop's body with the change still pending.
  for (int state = 0; state < 4; ++state) {
    SCOPED_TRACE(state);
    auto table = NewTable("DB", "T");
    table->SetIndexName("PK");
    table->Open();
    if (state == 1) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(1);
    }
    if (state == 2) {
      table->Edit();
      table->FieldByName("ID")->SetAsInteger(2);
    }
    if (state == 3) {
      table->SetKey();
      table->FieldByName("ID")->SetAsInteger(3);
    }
  }
  // A destroyed dataset has to take itself off the database's list, or the database would keep a
  // pointer to freed memory.
  EXPECT_EQ(FDatabase->GetDataSetCount(), 0);
  // Nothing was posted.
  EXPECT_EQ(NewTable("DB", "T")->Exists(), true);
  auto table = NewTable("DB", "T");
  table->Open();
  // A pending insert or edit is dropped on destruction, not posted.
  EXPECT_EQ(table->RecordCount(), 0);
}

// A database another program holds is opened reading only: every change is refused before any
// buffer changes, with the framework's text.
TEST_F(OrvDataSetTest, AReadOnlyDatabaseRefusesChanges) {
  MakeNamed("DB", "x");
  // Closed first so that the holder gets the file for writing; the parent, opening second, then
  // gets it for reading.
  FDatabase->Close();
  testing::TChildProcess holder([&](testing::TChildProcess& child) {
    TOrvDatabase database(nullptr);
    database.SetDatabaseName("HOLDER");
    database.SetDatabaseFileName(File());
    database.Open();
    // Signalled after Open, so the parent cannot reach the file first. WaitGo keeps the child's
    // database open during the checks.
    child.SignalReady();
    child.WaitGo();
  });
  ASSERT_TRUE(holder.WaitReady());
  FDatabase->Open();
  // Without this the refusals below would prove nothing about a read-only database.
  ASSERT_TRUE(FDatabase->GetReadOnly());
  auto table = NewTable("DB", "T");
  table->Open();
  EXPECT_FALSE(table->CanModify());
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { table->Edit(); }, [&] { table->Append(); }, [&] { table->Delete(); }}) {
    EXPECT_EQ(MessageOf(change), "Cannot modify a read-only dataset");
    // The refusal comes before the state changes, so the next change in the list starts from
    // browsing again.
    EXPECT_EQ(table->State(), dsBrowse);
  }
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "x");
  table->Close();
  // Releases the child from WaitGo; Wait then confirms that it ended without an error.
  holder.Go();
  EXPECT_EQ(holder.Wait(), 0);
}

// A session that names itself after its form gives its name to the form's datasets, those made
// before it and those made after.
TEST_F(OrvDataSetTest, TheFormsSessionNamesItsDatasets) {
  // The form owns the components created with it and frees them, so the test deletes none of them.
  TComponent form(nullptr);
  auto* before = new TOrvTable(&form);
  auto* session = new TOrvSession(&form);
  session->SetName("Module");
  session->SetAutoSessionName(true);
  auto* after = new TOrvTable(&form);
  EXPECT_EQ(before->GetSessionName(), session->GetSessionName());
  EXPECT_EQ(after->GetSessionName(), session->GetSessionName());
  // The names are compared with the session's current one, so a later rename must reach the
  // datasets too.
  session->SetName("Renamed");
  EXPECT_EQ(before->GetSessionName(), session->GetSessionName());
  EXPECT_EQ(after->GetSessionName(), session->GetSessionName());
}

}  // namespace
}  // namespace orv
