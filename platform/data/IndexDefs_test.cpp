/*
 * Checks index definitions through an in-memory dataset that refills its own list and counts the
 * refills, and checks how field lists are split. The counter shows whether a second Update reached
 * the dataset. The order in which the definitions are added matters to the lookup test, since
 * searches return the first fit.
 */
#include "platform/data/IndexDefs.h"

#include <gtest/gtest.h>

#include "platform/data/FieldList.h"
#include "testing/ErrorText.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

using testing::MessageOf;

// A dataset that reports its indexes and counts how often it is asked.
class TIndexedDataSet : public testing::TMemoryDataSet {
public:
  TIndexDefs IndexDefs{this};
  int Updates = 0;
  void UpdateIndexDefs() override {
    ++Updates;
    // Without this a second refill would add the same five definitions again.
    IndexDefs.Clear();
    IndexDefs.Add("PK", "ID", ixPrimary | ixUnique);
    IndexDefs.Add("BY_NAME_DESC", "COGNOME;NOME", ixDescending);
    IndexDefs.Add("BY_NAME_CI", "COGNOME;NOME", ixCaseInsensitive);
    // Lower case and the blank after the semicolon must not hinder a search for COGNOME;NOME. The
    // entry also stands after the descending and case-insensitive ones on the same fields, so a
    // search that ignored the options would return one of those instead.
    IndexDefs.Add("BY_NAME", "cognome; nome");
    IndexDefs.Add("BY_CITY", "CITTA;COGNOME");
  }
};

TEST(IndexDefsTest, UpdateAsksTheDatasetOnceUntilChanged) {
  TIndexedDataSet data;
  data.IndexDefs.Update();
  data.IndexDefs.Update();
  EXPECT_EQ(data.Updates, 1);
  EXPECT_EQ(data.IndexDefs.Count(), 5);
  EXPECT_TRUE(data.IndexDefs.Updated());
  // Adding by hand drops the updated mark.
  data.IndexDefs.Add("EXTRA", "X");
  EXPECT_FALSE(data.IndexDefs.Updated());

  // With no dataset behind it, the list raises the bare message; the named dataset in the next
  // test puts "Anagrafica: " in front.
  TIndexDefs copy(nullptr);
  copy.Assign(data.IndexDefs);
  EXPECT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.Find("pk").Options(), ixPrimary | ixUnique);
  EXPECT_EQ(MessageOf([&] { copy.Find("NONE"); }), "Index 'NONE' not found");
}

TEST(IndexDefsTest, GetIndexForFieldsPrefersEqualFieldsThenLeadingOnes) {
  TIndexedDataSet data;
  data.SetName("Anagrafica");
  data.IndexDefs.Update();
  struct Case {
    const char* fields;
    bool caseInsensitive;
    const char* index;  // nullptr: none
  };
  // NOME finds nothing although BY_NAME contains it, because it is not the first field there.
  const Case cases[] = {
      {"ID", false, "PK"},
      {"COGNOME;NOME", false, "BY_NAME"},  // neither descending nor ignoring case
      {"COGNOME;NOME", true, "BY_NAME_CI"},
      {"Cognome ; Nome", false, "BY_NAME"},
      {"COGNOME", false, "BY_NAME"},
      {"COGNOME", true, "BY_NAME_CI"},
      {"CITTA", false, "BY_CITY"},
      {"CITTA", true, nullptr},
      {"NOME", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    if (c.index) {
      EXPECT_EQ(data.IndexDefs.GetIndexForFields(c.fields, c.caseInsensitive).Name(), c.index)
          << c.fields;
    } else {
      EXPECT_EQ(MessageOf([&] { data.IndexDefs.GetIndexForFields(c.fields, c.caseInsensitive); }),
                std::string("Anagrafica: No index for fields '") + c.fields + "'")
          << c.fields;
    }
  }
}

TEST(IndexDefsTest, FieldListsSplitAtSemicolonsAndDropBlanks) {
  EXPECT_EQ(SplitFieldList("A; B ;;C "), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(SplitFieldList(""), std::vector<std::string>{});
  EXPECT_EQ(SplitFieldList(" ; "), std::vector<std::string>{});
  EXPECT_EQ(SplitFieldList("Città"), std::vector<std::string>{"Città"});
}

}  // namespace
}  // namespace orv
