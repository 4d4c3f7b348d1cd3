/*
 * Checks, on in-memory datasets, what reaches links when a dataset scrolls, edits, closes or is
 * destroyed, and how a detail follows its master. TRecordingLink appends the notifications it
 * overrides to Calls, so a test can clear the trace, act on the dataset and compare the trace with
 * the expected order. The fixtures fill and connect their datasets before each test. Within a test
 * the steps build on the cursor and state that earlier steps left, so moving one changes what
 * later ones see.
 */
#include "platform/data/DataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ErrorText.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

using testing::MessageOf;
using testing::TMemoryDataSet;
using Trace = std::vector<std::string>;

// A link that writes down each call it hears.
class TRecordingLink : public TDataLink {
public:
  Trace Calls;

protected:
  void ActiveChanged() override { Calls.push_back(Active() ? "Active" : "Inactive"); }
  void CheckBrowseMode() override { Calls.push_back("CheckBrowseMode"); }
  void DataSetChanged() override { Calls.push_back("DataSetChanged"); }
  void DataSetScrolled(int distance) override {
    Calls.push_back("DataSetScrolled " + std::to_string(distance));
  }
  void EditingChanged() override { Calls.push_back(Editing() ? "Editing" : "NotEditing"); }
  void LayoutChanged() override { Calls.push_back("LayoutChanged"); }
  void RecordChanged(TField* field) override {
    Calls.push_back("RecordChanged " + (field ? field->FieldName() : std::string("-")));
  }
  void UpdateData() override { Calls.push_back("UpdateData"); }
};

// Fills a dataset with rows of (ID, GROUP_ID): IDs 1..count, GROUP_ID = the id's group.
void Fill(TMemoryDataSet& data, int count, int perGroup = 1) {
  data.FieldDefs().Add("ID", ftInteger);
  data.FieldDefs().Add("GROUP_ID", ftInteger);
  data.Open();
  for (int i = 1; i <= count; ++i) {
    data.Append();
    data.FieldByName("ID")->SetAsInteger(i);
    // Integer division makes the groups: with perGroup 2, ids 1 and 2 get 1, ids 3 and 4 get 2;
    // with perGroup 1 the group equals the id.
    data.FieldByName("GROUP_ID")->SetAsInteger((i - 1) / perGroup + 1);
    data.Post();
  }
  // Appending leaves the cursor on the last row; the tests count their moves from the first.
  data.First();
}

// Walks the dataset itself, not a copy of the cursor, so it ends on the last record; a later check
// relies on that position.
std::vector<int> Ids(TMemoryDataSet& data) {
  std::vector<int> ids;
  for (data.First(); !data.Eof(); data.Next()) ids.push_back(data.FieldByName("ID")->AsInteger());
  return ids;
}

class DataSourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Filled before it is linked, so the link hears a single "Active" and none of the appends.
    Fill(Data, 10);
    Source.SetDataSet(&Data);
    Link.SetDataSource(&Source);
  }

  // Destroyed in reverse order: the link goes first, then the source, then the dataset both lead
  // to.
  TMemoryDataSet Data;
  TDataSource Source;
  TRecordingLink Link;
};

TEST_F(DataSourceTest, LinksHearScrollsFieldChangesStatesAndRefreshes) {
  struct Case {
    const char* name;
    std::function<void(TMemoryDataSet&)> action;
    Trace calls;
  };
  // The rows run in this order on one dataset: "field change" and "post" need the edit state set
  // by "edit", and "open" needs the dataset that "close" closed.
  const Case cases[] = {
      {"scroll", [](TMemoryDataSet& d) { d.Next(); }, {"CheckBrowseMode", "DataSetScrolled 1"}},
      {"edit", [](TMemoryDataSet& d) { d.Edit(); },
       {"CheckBrowseMode", "Editing", "RecordChanged -"}},
      {"field change", [](TMemoryDataSet& d) { d.FieldByName("ID")->SetAsInteger(5); },
       {"RecordChanged ID"}},
      {"post", [](TMemoryDataSet& d) { d.Post(); },
       {"UpdateData", "CheckBrowseMode", "NotEditing", "DataSetChanged"}},
      {"refresh", [](TMemoryDataSet& d) { d.Refresh(); }, {"CheckBrowseMode", "DataSetChanged"}},
      {"first", [](TMemoryDataSet& d) { d.First(); }, {"CheckBrowseMode", "DataSetChanged"}},
      {"close", [](TMemoryDataSet& d) { d.Close(); }, {"Inactive"}},
      {"open", [](TMemoryDataSet& d) { d.Open(); }, {"Active"}},
  };
  EXPECT_EQ(Link.Calls, Trace{"Active"});
  for (const Case& c : cases) {
    Link.Calls.clear();
    c.action(Data);
    EXPECT_EQ(Link.Calls, c.calls) << c.name;
  }
}

TEST_F(DataSourceTest, APropertyChangeOutdatesTheDefinitionsAndReachesTheLinks) {
  ASSERT_TRUE(Data.FieldDefs().Updated());
  Link.Calls.clear();
  // Sent straight to the dataset: it only marks the definitions as outdated, and none of the
  // recorded calls follows. Reopening brings them up to date again.
  Data.DataEvent(dePropertyChange, 0);
  EXPECT_FALSE(Data.FieldDefs().Updated());
  EXPECT_TRUE(Link.Calls.empty());
  Data.Close();
  Data.Open();
  EXPECT_TRUE(Data.FieldDefs().Updated());
}

TEST_F(DataSourceTest, TheSourceReportsStateAndDataChanges) {
  Trace heard;
  // The state is written as its number: 2 after Edit, 1 after Cancel, 0 once the source is
  // disabled.
  Source.SetOnStateChange([&](TDataSource& s) { heard.push_back("state " + std::to_string(s.State())); });
  Source.SetOnDataChange([&](TDataSource&, TField* field) {
    heard.push_back("data " + (field ? field->FieldName() : std::string("-")));
  });
  Link.Edit();
  Data.FieldByName("ID")->SetAsInteger(3);
  Data.Cancel();
  // Without AutoEdit the source leaves the browsing dataset alone, so Link.Edit answers false and
  // adds nothing to the trace.
  Source.SetAutoEdit(false);
  EXPECT_FALSE(Link.Edit());
  Source.SetEnabled(false);
  EXPECT_EQ(heard, (Trace{"state 2", "data -", "data ID", "state 1", "data -", "state 0"}));
  EXPECT_FALSE(Link.Active());
}

TEST_F(DataSourceTest, ALinkReadsEveryRecordOfItsWindowWithoutMoving) {
  Link.SetBufferCount(5);
  EXPECT_EQ(Data.BufferCount(), 5);
  Data.MoveBy(5);  // the sixth row: the window shows rows 2 to 6
  // Taken after the move, so the comparison below shows that reading the whole window fetched no
  // further record.
  int fetches = Data.Fetches();
  ASSERT_EQ(Link.RecordCount(), 5);
  int active = Link.ActiveRecord();
  EXPECT_EQ(active, 4);
  std::vector<int> seen;
  for (int i = 0; i < Link.RecordCount(); ++i) {
    Link.SetActiveRecord(i);
    seen.push_back(Data.FieldByName("ID")->AsInteger());
  }
  // The loop left the fields reading the window's last record; putting the saved index back makes
  // them read the cursor's record by rule, not by chance.
  Link.SetActiveRecord(active);
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(Data.FieldByName("ID")->AsInteger(), 6);
  EXPECT_EQ(Data.RecNo(), 6);
  EXPECT_EQ(Data.Fetches(), fetches);
  // Five visible records have the indexes 0 to 4, so 5 is the first one refused.
  EXPECT_EQ(MessageOf([this] { Link.SetActiveRecord(5); }), "List index out of bounds (5)");
}

TEST_F(DataSourceTest, TheRingFollowsTheLargestLinkAlsoWhileClosed) {
  Data.Close();
  Link.SetBufferCount(4);
  TRecordingLink wide;
  // Set while the link has no source; the ring grows to 6 only when the link joins, and shrinks to
  // the 4 of the remaining link when it leaves.
  wide.SetBufferCount(6);
  wide.SetDataSource(&Source);
  EXPECT_EQ(Data.BufferCount(), 6);
  wide.SetDataSource(nullptr);
  EXPECT_EQ(Data.BufferCount(), 4);
  Data.Open();
  EXPECT_EQ(Link.RecordCount(), 4);
}

TEST_F(DataSourceTest, DisabledControlsHearNothingThenOneChange) {
  Link.Calls.clear();
  Data.DisableControls();
  // The calls nest: two disables need two enables, so the first EnableControls below still reports
  // nothing.
  Data.DisableControls();
  EXPECT_TRUE(Data.ControlsDisabled());
  Data.Next();
  Data.Edit();
  Data.FieldByName("ID")->SetAsInteger(7);
  Data.Post();
  Data.EnableControls();
  EXPECT_TRUE(Link.Calls.empty());
  Data.EnableControls();
  EXPECT_FALSE(Data.ControlsDisabled());
  // The post brought the state back to browsing, so the scroll, the edit and the field change come
  // out as one DataSetChanged.
  EXPECT_EQ(Link.Calls, Trace{"DataSetChanged"});

  Link.Calls.clear();
  Data.DisableControls();
  Data.Edit();
  Data.EnableControls();
  Data.EnableControls();  // one too many: nothing
  // This time the dataset is still editing when the controls return, so the state change is
  // reported before the data change.
  EXPECT_EQ(Link.Calls, (Trace{"Editing", "DataSetChanged"}));

  Data.Cancel();
  Link.Calls.clear();
  // Nothing happens between the two calls, so there is nothing to report on enabling.
  Data.DisableControls();
  Data.EnableControls();
  EXPECT_TRUE(Link.Calls.empty());
}

TEST_F(DataSourceTest, ADestroyedDatasetOrSourceLeavesLinksInactive) {
  {
    TMemoryDataSet other;
    Fill(other, 2);
    TDataSource source;
    source.SetDataSet(&other);
    TRecordingLink link;
    link.SetDataSource(&source);
    EXPECT_TRUE(link.Active());
    {
      // Lives only in this inner block, so it is destroyed while the source still shows it.
      TMemoryDataSet gone;
      Fill(gone, 1);
      source.SetDataSet(&gone);
    }
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    source.SetDataSet(&other);
    // Made on the heap so that it can be deleted while the link is still attached to it.
    auto* owned = new TDataSource(nullptr);
    owned->SetDataSet(&other);
    link.SetDataSource(owned);
    delete owned;
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_FALSE(link.Active());
  }
}

// A detail of GROUP_ID = the master's ID.
class MasterDetailTest : public ::testing::Test {
protected:
  void SetUp() override {
    Fill(Master, 3);
    MasterSource.SetDataSet(&Master);
    Detail.SetMasterSource(&MasterSource);
    Detail.SetMasterFields("ID", "GROUP_ID");
    // Six rows fall in pairs into groups 1 to 3, one pair for each master record. The detail is
    // already linked when it opens.
    Fill(Detail, 6, 2);
  }

  TMemoryDataSet Master;
  TDataSource MasterSource;
  TMemoryDataSet Detail;
};

TEST_F(MasterDetailTest, TheDetailFollowsItsMasterAndIsDisabledByItsClose) {
  EXPECT_EQ(Ids(Detail), (std::vector<int>{1, 2}));
  Master.Next();
  EXPECT_EQ(Ids(Detail), (std::vector<int>{3, 4}));
  EXPECT_EQ(Detail.RecordCount(), 2);
  // Leaves the first row on purpose: Bof below then proves that the field change restarted the
  // detail.
  Detail.Last();
  Master.Edit();
  Master.FieldByName("ID")->SetAsInteger(3);  // a linked field's change
  EXPECT_EQ(Detail.FieldByName("ID")->AsInteger(), 5);
  EXPECT_TRUE(Detail.Bof());
  Master.Cancel();
  EXPECT_EQ(Ids(Detail), (std::vector<int>{3, 4}));

  Master.DisableControls();
  // The master is now on ID 3, but the detail stays in group 2 until EnableControls lets it follow
  // to row 5.
  Master.Next();
  EXPECT_EQ(Detail.FieldByName("ID")->AsInteger(), 4);  // where Ids left it
  Master.EnableControls();
  EXPECT_EQ(Detail.FieldByName("ID")->AsInteger(), 5);

  // Reopened while disabled: the master's fields are new, and the detail reads those.
  Master.DisableControls();
  Master.Close();
  Master.Open();
  Master.Next();
  Master.EnableControls();
  EXPECT_EQ(Ids(Detail), (std::vector<int>{3, 4}));

  Master.Close();
  // Closing the master does not close the detail; it stays open with no records and fills again
  // when the master reopens.
  EXPECT_TRUE(Detail.Active());
  EXPECT_TRUE(Detail.IsEmpty());
  EXPECT_EQ(Detail.RecordCount(), 0);
  Master.Open();
  EXPECT_EQ(Ids(Detail), (std::vector<int>{1, 2}));
}

TEST_F(MasterDetailTest, LinksAreFollowedOnceAndNeverInACircle) {
  TDataSource detailSource;
  detailSource.SetDataSet(&Detail);
  TMemoryDataSet grandchild;
  grandchild.SetMasterSource(&detailSource);
  TDataSource grandchildSource;
  grandchildSource.SetDataSet(&grandchild);
  TDataSource unrelated;

  EXPECT_TRUE(Master.IsLinkedTo(&MasterSource));      // itself
  EXPECT_TRUE(Master.IsLinkedTo(&detailSource));      // one step
  EXPECT_TRUE(Master.IsLinkedTo(&grandchildSource));  // two steps
  // The walk goes from a dataset up to its masters. MasterSource shows Master, which has no master
  // source, so Detail is never met.
  EXPECT_FALSE(Detail.IsLinkedTo(&MasterSource));
  EXPECT_FALSE(Master.IsLinkedTo(&unrelated));
  EXPECT_TRUE(MasterSource.IsLinkedTo(&grandchild));

  Master.Close();
  // Master already leads to Detail and Detail to grandchild, so this link would close the ring.
  // The next check tries to close it from the source's side.
  EXPECT_EQ(MessageOf([&] { Master.SetMasterSource(&grandchildSource); }),
            "Circular datalinks are not allowed");
  EXPECT_EQ(MessageOf([&] { MasterSource.SetDataSet(&grandchild); }),
            "Circular datalinks are not allowed");
  // Both refused calls must leave the earlier links as they were.
  EXPECT_EQ(Master.GetDataSource(), nullptr);
  EXPECT_EQ(MasterSource.DataSet(), &Master);
}

// A dataset whose master source is set without any check, to build a cycle.
class TUncheckedDataSet : public TMemoryDataSet {
public:
  TDataSource* Master = nullptr;
  // Overriding the getter bypasses the check in SetMasterSource, which would refuse the second
  // half of the cycle.
  TDataSource* GetDataSource() const override { return Master; }
};

TEST(DataLinkCycleTest, AnExistingCycleEndsTheWalk) {
  TUncheckedDataSet a, b;
  TDataSource sourceA, sourceB, unrelated;
  sourceA.SetDataSet(&a);
  sourceB.SetDataSet(&b);
  a.Master = &sourceB;
  b.Master = &sourceA;
  EXPECT_FALSE(a.IsLinkedTo(&unrelated));
  // The walk starts inside the cycle and comes back to its first dataset; it ends only because a
  // dataset already seen is not followed again.
  EXPECT_FALSE(unrelated.IsLinkedTo(&a));
  EXPECT_TRUE(a.IsLinkedTo(&sourceB));
  // The sources are declared last and so destroyed first; clearing the pointers keeps the datasets
  // from holding destroyed sources.
  a.Master = b.Master = nullptr;
}

}  // namespace
}  // namespace orv
