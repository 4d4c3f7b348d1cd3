// A detail query whose parameters come from its master's current row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "testing/QueryComponentTests.h"
#include "testing/ErrorText.h"

namespace orv {
namespace {

using testing::MessageOf;

// Links a detail query to a master query through one data source and checks when the detail's rows
// change. The parameter :ID has the name of the master's field ID, and that match supplies its
// value. The tests move the master, then read the detail again through DetailIds.
class OrvQueryDataLinkTest : public testing::TQueryComponentTest {
protected:
  // Masters 1..3; details 11, 12 of master 1, 21 of master 2, none of master 3.
  OrvQueryDataLinkTest() {
    Exec("CREATE TABLE M (ID INTEGER, PRIMARY KEY (ID))");
    Exec("CREATE TABLE D (ID INTEGER, MID INTEGER, PRIMARY KEY (ID))");
    for (int id : {1, 2, 3}) Exec("INSERT INTO M (ID) VALUES (" + std::to_string(id) + ")");
    for (const char* row : {"11, 1", "12, 1", "21, 2"})
      Exec(std::string("INSERT INTO D (ID, MID) VALUES (") + row + ")");
    Master = NewQuery("SELECT * FROM M ORDER BY ID");
    Source.SetDataSet(Master.get());
    Detail = NewQuery("SELECT ID FROM D WHERE MID=:ID ORDER BY ID");
    Detail->SetDataSource(&Source);
  }
  std::vector<int> DetailIds() {
    std::vector<int> ids;
    // Starts from First on each call, so a test can read the detail repeatedly without reopening
    // it.
    for (Detail->First(); !Detail->Eof(); Detail->Next())
      ids.push_back(Detail->FieldByName("ID")->AsInteger());
    return ids;
  }

  // Members are destroyed in reverse order: Detail goes first, while the Source it is linked to
  // still exists, and Master last.
  std::unique_ptr<TOrvQuery> Master;
  TDataSource Source{nullptr};
  std::unique_ptr<TOrvQuery> Detail;
};

TEST_F(OrvQueryDataLinkTest, TheDetailFollowsItsMastersRow) {
  Master->Open();
  Detail->Open();
  EXPECT_EQ(DetailIds(), (std::vector<int>{11, 12}));
  Master->Next();
  EXPECT_EQ(DetailIds(), (std::vector<int>{21}));
  // A value taken from the master's row leaves the parameter unbound, so the next move may replace
  // it.
  EXPECT_FALSE(Detail->ParamByName("ID").Bound());
  Master->Next();
  EXPECT_EQ(DetailIds(), std::vector<int>{});
  Master->First();
  EXPECT_EQ(DetailIds(), (std::vector<int>{11, 12}));
}

TEST_F(OrvQueryDataLinkTest, AnExplicitlySetParameterIsKept) {
  // Set before the open, this 2 outranks the master's row 1, so the detail shows 21 rather than 11
  // and 12.
  Detail->ParamByName("ID").SetAsInteger(2);
  Master->Open();
  Detail->Open();
  EXPECT_EQ(DetailIds(), (std::vector<int>{21}));
  Master->Next();
  Master->Next();
  EXPECT_EQ(DetailIds(), (std::vector<int>{21}));
}

TEST_F(OrvQueryDataLinkTest, NothingReopensWhileTheMastersControlsAreDisabled) {
  Master->Open();
  Detail->Open();
  Master->DisableControls();
  Master->Next();
  // The master already stands on row 2 here; the detail catches up only at EnableControls.
  EXPECT_EQ(DetailIds(), (std::vector<int>{11, 12}));
  Master->EnableControls();
  EXPECT_EQ(DetailIds(), (std::vector<int>{21}));
}

TEST_F(OrvQueryDataLinkTest, AMasterFieldThatIsMissingFailsTheRun) {
  Detail->SetSQL("SELECT ID FROM D WHERE MID=:NESSUNO");
  Master->Open();
  EXPECT_EQ(MessageOf([&] { Detail->Open(); }), "Field 'NESSUNO' not found");
  EXPECT_FALSE(Detail->Active());
  EXPECT_EQ(Detail->StmtHandle(), nullptr);
}

TEST_F(OrvQueryDataLinkTest, ALinkBackToTheQueryIsRefused) {
  TDataSource own(nullptr);
  own.SetDataSet(Detail.get());
  EXPECT_EQ(MessageOf([&] { Detail->SetDataSource(&own); }), "Circular datalinks are not allowed");
  // Through the master: the master cannot follow its own detail.
  TDataSource detailSource(nullptr);
  detailSource.SetDataSet(Detail.get());
  // The refused chain would run Master, detailSource, Detail, Source and back to Master.
  EXPECT_EQ(MessageOf([&] { Master->SetDataSource(&detailSource); }),
            "Circular datalinks are not allowed");
  EXPECT_EQ(Master->GetDataSource(), nullptr);
}

}  // namespace
}  // namespace orv
