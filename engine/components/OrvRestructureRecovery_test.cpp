// The open of a file that a cut restructure left with its old table under the temporary name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "testing/DataSetTables.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;

// RestructuredTableName cuts this to PEOPLE: the "OLD_" prefix, the name, an underscore and a
// 38-character GUID in braces. Its hex digits must stay upper case, since IsGuidText accepts only
// 0-9 and A-F.
const std::string OldName = "OLD_PEOPLE_{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}";

class RestructureRecoveryTest : public testing::TDataSetTablesTest {
protected:
  // A table of ID values (and a NAME column when wide).
  static void MakeRows(const std::string& name, int rows, bool wide) {
    std::vector<testing::TTableColumn> columns{{"ID", ftInteger}};
    if (wide) columns.push_back({"NAME", ftString, 10});
    MakeTable("DB", name, columns);
    auto table = NewTable("DB", name);
    table->Open();
    for (int id = 1; id <= rows; ++id) {
      table->Append();
      // The two shapes get different IDs, 1, 2, 3 when wide and 100, 200, 300 when narrow, so
      // Ids() tells whose rows a table holds after the reopen.
      table->FieldByName("ID")->SetAsInteger(id * (wide ? 1 : 100));
      table->Post();
    }
  }
  std::vector<std::string> Tables() {
    std::vector<std::string> names;
    FDatabase->GetTablesList(names);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<int> Ids(const std::string& name) {
    auto table = NewTable("DB", name);
    table->Open();
    std::vector<int> ids;
    for (table->First(); !table->Eof(); table->Next())
      ids.push_back(table->FieldByName("ID")->AsInteger());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(RestructureRecoveryTest, TheOldTableTakesItsNameBackAtOpen) {
  struct TCase {
    const char* Scenario;
    int NewRows;  // -1: no new table was made
  } cases[] = {{"old table alone", -1}, {"a partial new table", 1}, {"a complete new table", 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scenario);
    // Each case starts from an empty file; the tables the case before left would otherwise clash
    // with the ones made below.
    for (const std::string& name : Tables()) NewTable("DB", name)->DeleteTable();
    MakeRows(OldName, 3, true);
    if (c.NewRows >= 0) MakeRows("PEOPLE", c.NewRows, false);
    // A name with the prefix but no GUID: at 14 characters it is under the minimum length, so
    // recovery must pass it by.
    MakeRows("OLD_X_NOTAGUID", 1, false);
    // Recovery runs when the database opens, so the tables made above are only looked at after
    // this close and open.
    FDatabase->Close();
    FDatabase->Open();
    EXPECT_EQ(Tables(), (std::vector<std::string>{"OLD_X_NOTAGUID", "PEOPLE"}));
    // These are the old table's rows; a new table left in place would give 100, or 100, 200, 300.
    EXPECT_EQ(Ids("PEOPLE"), (std::vector<int>{1, 2, 3}));
  }
}

TEST_F(RestructureRecoveryTest, AFileWithAnotherConnectionOrReadOnlyIsLeftAlone) {
  FDatabase->Close();
  FDatabase->SetMultiUser(true);
  TOrvSession other(nullptr);
  other.SetSessionName("Other");
  auto* second = new TOrvDatabase(&other);
  second->SetDatabaseName("DB2");
  second->SetDatabaseFileName(File());
  second->SetMultiUser(true);
  // The second connection is open before FDatabase opens, so the count is 2 at both opens of
  // FDatabase that follow and recovery returns early.
  second->Open();
  FDatabase->Open();
  MakeRows(OldName, 3, true);
  MakeRows("PEOPLE", 1, false);
  FDatabase->Close();
  FDatabase->Open();
  EXPECT_EQ(Tables(), (std::vector<std::string>{OldName, "PEOPLE"}));
  // The single narrow row shows that PEOPLE was not replaced.
  EXPECT_EQ(Ids("PEOPLE"), (std::vector<int>{100}));
  // Alone but read-only, it is left alone too; alone and writable, it is recovered.
  second->Close();
  FDatabase->Close();
  FDatabase->SetReadOnly(true);
  FDatabase->Open();
  EXPECT_EQ(Tables(), (std::vector<std::string>{OldName, "PEOPLE"}));
  FDatabase->Close();
  FDatabase->SetReadOnly(false);
  // Still multi-user, but now the only connection counted and writable, so neither early return
  // applies.
  FDatabase->Open();
  EXPECT_EQ(Tables(), (std::vector<std::string>{"PEOPLE"}));
  EXPECT_EQ(Ids("PEOPLE"), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace orv
