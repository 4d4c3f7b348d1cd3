/*
 * Tests the navigator against an in-memory dataset: first which buttons are enabled in each state,
 * then what the buttons do. The rig attaches the navigator while the dataset is still closed, so
 * the flags checked later depend on the dataset's notifications reaching it. Clicks go through the
 * buttons by object name, or straight to BtnClick where the question before a delete matters.
 */
#include "platform/ui/DBNavigator.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "testing/MemoryDataSet.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TMemoryDataSet;

// A navigator over a dataset of IDs.
struct TNavigatorRig {
  TNavigatorRig() {
    Data.FieldDefs().Add("ID", ftInteger);
    Source.SetDataSet(&Data);
    Navigator.SetDataSource(&Source);
  }
  void Fill(int rows) {
    Data.Open();
    for (int id = 1; id <= rows; ++id) {
      Data.Append();
      Data.FieldByName("ID")->SetAsInteger(id);
      Data.Post();
    }
    // The appends end on the last record; starting at the first gives the cases a known place to
    // move from.
    Data.First();
  }
  // The enabled buttons as a string of 0 and 1, nbFirst first.
  std::string Enabled() {
    std::string flags;
    for (int i = nbFirst; i <= nbRefresh; ++i)
      flags += Navigator.Button(static_cast<TNavigateBtn>(i))->isEnabled() ? '1' : '0';
    return flags;
  }

  TMemoryDataSet Data;
  TDataSource Source;
  TDBNavigator Navigator;
};

class DBNavigatorTest : public ::testing::Test, public TNavigatorRig {};

// Flags are compared as one string: "0000101001" means that Insert, Edit and Refresh are on. From
// "middle" to "editing", 1111111001 becomes 1111110111: Edit goes off while Post and Cancel come
// on.
TEST(DBNavigator, EnabledButtonsFollowTheDataSet) {
  struct Case {
    const char* Name;
    std::function<void(TNavigatorRig&)> Set;
    const char* Enabled;  // First Prior Next Last Insert Delete Edit Post Cancel Refresh
  };
  const std::vector<Case> cases = {
      {"closed", [](TNavigatorRig&) {}, "0000000000"},
      {"empty", [](TNavigatorRig& t) { t.Fill(0); }, "0000101001"},
      {"first", [](TNavigatorRig& t) { t.Fill(3); }, "0011111001"},
      {"middle", [](TNavigatorRig& t) { t.Fill(3); t.Data.Next(); }, "1111111001"},
      {"last", [](TNavigatorRig& t) { t.Fill(3); t.Data.Last(); }, "1100111001"},
      {"editing", [](TNavigatorRig& t) { t.Fill(3); t.Data.Next(); t.Data.Edit(); },
       "1111110111"},
      {"read-only", [](TNavigatorRig& t) { t.Fill(3); t.Data.Next(); t.Data.SetReadOnly(true);
         // Refresh comes after the flag is set so that the buttons are worked out again before
         // they are read.
         t.Data.Refresh(); }, "1111000001"},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so no open dataset or edit carries over into the next.
    TNavigatorRig rig;
    c.Set(rig);
    EXPECT_EQ(rig.Enabled(), c.Enabled) << c.Name;
  }
}

TEST_F(DBNavigatorTest, ButtonsMoveAndEditTheDataSet) {
  Fill(3);
  QTest::mouseClick(Navigator.findChild<QPushButton*>("nbLast"), Qt::LeftButton);
  EXPECT_EQ(Data.RecNo(), 3);
  QTest::mouseClick(Navigator.findChild<QPushButton*>("nbPrior"), Qt::LeftButton);
  EXPECT_EQ(Data.RecNo(), 2);
  QTest::mouseClick(Navigator.findChild<QPushButton*>("nbEdit"), Qt::LeftButton);
  EXPECT_EQ(Data.State(), dsEdit);
  // Changes the record between Edit and Post, so that the value read after the post shows it was
  // kept.
  Data.FieldByName("ID")->SetAsInteger(20);
  QTest::mouseClick(Navigator.findChild<QPushButton*>("nbPost"), Qt::LeftButton);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.FieldByName("ID")->AsInteger(), 20);
  QTest::mouseClick(Navigator.findChild<QPushButton*>("nbInsert"), Qt::LeftButton);
  EXPECT_EQ(Data.State(), dsInsert);
  // Cancel drops the inserted record, which is why the row count is still 3.
  QTest::mouseClick(Navigator.findChild<QPushButton*>("nbCancel"), Qt::LeftButton);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.RowCount(), 3);
}

TEST_F(DBNavigatorTest, DeleteAsksFirstUnlessConfirmDeleteIsOff) {
  Fill(3);
  testing::TScriptedDialogs dialogs;
  // The first delete is answered No and keeps the 3 rows; the second is answered Yes and leaves 2.
  dialogs.Answer(mrNo);
  dialogs.Answer(mrYes);
  Navigator.BtnClick(nbDelete);
  EXPECT_EQ(Data.RowCount(), 3);
  Navigator.BtnClick(nbDelete);
  EXPECT_EQ(Data.RowCount(), 2);
  Navigator.SetConfirmDelete(false);
  Navigator.BtnClick(nbDelete);
  EXPECT_EQ(Data.RowCount(), 1);
  // Three deletes but two questions: the last ran with the confirmation off.
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"Eliminare il record?", "Eliminare il record?"}));
}

TEST_F(DBNavigatorTest, VisibleButtonsHideTheOthers) {
  Navigator.SetVisibleButtons(
      {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost});
  // Qt reports a child as visible only when its parent is shown too, so the checks need this call
  // first.
  Navigator.show();
  EXPECT_TRUE(Navigator.Button(nbPost)->isVisible());
  EXPECT_FALSE(Navigator.Button(nbCancel)->isVisible());
  EXPECT_FALSE(Navigator.Button(nbRefresh)->isVisible());
}

}  // namespace
}  // namespace orv
