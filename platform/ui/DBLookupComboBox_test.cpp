/*
 * Checks the lookup combo in both directions: a key set in code selects a text, and a user's
 * choice sets the key. The fixture counts the calls of the user-change handler in Changes, which
 * must stay at zero for anything done in code or by the dataset. Further tests change, close and
 * edit the list's dataset and check that the held key survives.
 */
#include "platform/ui/DBLookupComboBox.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/os/AnsiString.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

using testing::TMemoryDataSet;

// A lookup over (7, "Rossi"), (9, "Bianchi"), keyed by ID, showing COGNOME.
class DBLookupComboBoxTest : public ::testing::Test {
protected:
  DBLookupComboBoxTest() {
    Data.FieldDefs().Add("ID", ftInteger);
    Data.FieldDefs().Add("COGNOME", ftString, 30);
    Data.Open();
    Add(7, "Rossi");
    Add(9, "Bianchi");
    Data.First();
    Source.SetDataSet(&Data);
    // Each of these three setters reads the list again, so their order does not matter to the
    // final list.
    Combo.SetListSource(&Source);
    Combo.SetKeyField("ID");
    Combo.SetListField("COGNOME");
    Combo.SetOnUserChange([this] { ++Changes; });
    Combo.show();
  }
  void Add(int id, const std::string& name) {
    Data.Append();
    Data.FieldByName("ID")->SetAsInteger(id);
    Data.FieldByName("COGNOME")->SetAsString(name);
    Data.Post();
  }

  TMemoryDataSet Data;
  TDataSource Source;
  TDBLookupComboBox Combo;
  int Changes = 0;
};

TEST_F(DBLookupComboBoxTest, KeyValueSelectsTheRecordsText) {
  ASSERT_EQ(Combo.count(), 2);
  Combo.SetKeyValue(TVariant::FromInteger(9));
  EXPECT_EQ(Combo.currentText(), "Bianchi");
  // The key field is an integer and this key a 64-bit one: they match by value, not by type.
  Combo.SetKeyValue(TVariant::FromInt64(7));
  EXPECT_EQ(Combo.currentText(), "Rossi");
  EXPECT_EQ(Changes, 0);
}

TEST_F(DBLookupComboBoxTest, AbsentKeyAndNullSelectNothing) {
  for (const TVariant& key : {TVariant::FromInteger(42), TVariant::Null(), TVariant()}) {
    // Selects a real record first, so that -1 afterwards proves the selection was cleared.
    Combo.SetKeyValue(TVariant::FromInteger(9));
    Combo.SetKeyValue(key);
    EXPECT_EQ(Combo.currentIndex(), -1);
    // The key is kept as given even when no record has it.
    EXPECT_EQ(Combo.KeyValue(), key);
  }
  EXPECT_EQ(Changes, 0);
}

TEST_F(DBLookupComboBoxTest, TheUsersChoiceSetsTheKeyAndCallsOnUserChangeOnce) {
  Combo.SetKeyValue(TVariant::FromInteger(9));
  Combo.setFocus();
  QTest::keyClick(&Combo, Qt::Key_Up);  // from "Bianchi" to "Rossi"
  EXPECT_EQ(Combo.currentText(), "Rossi");
  EXPECT_EQ(Combo.KeyValue(), TVariant::FromInteger(7));
  EXPECT_EQ(Changes, 1);
}

TEST_F(DBLookupComboBoxTest, ReloadsWhenTheListChangesAndKeepsTheKey) {
  Combo.SetKeyValue(TVariant::FromInteger(9));
  // Posting the new record is enough to reload the list; no call to LoadList is needed.
  Add(11, "Verdi");
  EXPECT_EQ(Combo.count(), 3);
  EXPECT_EQ(Combo.currentText(), "Bianchi");
  Data.Close();
  // Closing empties the items but not the key, which is why "Bianchi" is selected again after
  // Open.
  EXPECT_EQ(Combo.count(), 0);
  Data.Open();
  EXPECT_EQ(Combo.count(), 3);
  EXPECT_EQ(Combo.currentText(), "Bianchi");
  EXPECT_EQ(Changes, 0);
}

TEST_F(DBLookupComboBoxTest, AnEditOfTheListShowsWhenPosted) {
  Combo.SetKeyValue(TVariant::FromInteger(7));
  Data.First();
  Data.Edit();
  Data.FieldByName("COGNOME")->SetAsString("Rossini");
  // The list is not read again during the edit, so the combo still shows the stored "Rossi".
  EXPECT_EQ(Combo.count(), 2);
  EXPECT_EQ(Combo.currentText(), "Rossi");
  Data.Post();
  EXPECT_EQ(Combo.currentText(), "Rossini");
  EXPECT_EQ(Changes, 0);
}

TEST_F(DBLookupComboBoxTest, ReadingTheListLeavesTheListOnItsRecord) {
  Data.Last();
  Combo.LoadList();
  EXPECT_EQ(Data.FieldByName("ID")->AsInteger(), 9);
}

}  // namespace
}  // namespace orv
