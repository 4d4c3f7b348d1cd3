// Filters of a table on a database file: the filter text under its options, OnFilterRecord asked
// by the storage engine (again after a refresh), counts and numbers over the visible records,
// inside a range too, and FindFirst .. FindLast with and without Filtered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "testing/DataSetTables.h"
#include "testing/RaisedErrors.h"
#include "testing/RecordedExceptions.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NativeErrorOf;
using testing::NewTable;

// PEOPLE (ID, COGNOME) on the file, primary index PK on ID; the rows are the model.
const std::vector<std::string> Surnames{"Rossi", "Bianchi", "romano", "Russo", "Rota",
                                        "Ferrari", "ROSA", "Esposito", "Ricci", "Rondelli"};

class DataSetFiltersTest : public testing::TDataSetTablesTest {
protected:
  DataSetFiltersTest() {
    MakeTable("DB", "PEOPLE", {{"ID", ftInteger, 0, true}, {"COGNOME", ftString, 20}},
              {{"PK", "ID", ixPrimary}});
    FTable = NewTable("DB", "PEOPLE");
    FTable->SetIndexName("PK");
    FTable->Open();
    for (size_t i = 0; i < Surnames.size(); ++i) {
      FTable->Append();
      FTable->FieldByName("ID")->SetAsInteger(static_cast<int>(i) + 1);
      FTable->FieldByName("COGNOME")->SetAsString(Surnames[i]);
      FTable->Post();
    }
    FTable->First();
  }

  // The IDs the table shows, walked from the first, with each RecNo checked on the way.
  std::vector<int> Shown() {
    std::vector<int> ids;
    for (FTable->First(); !FTable->Eof(); FTable->Next()) {
      ids.push_back(Id());
      EXPECT_EQ(FTable->RecNo(), static_cast<int>(ids.size()));
    }
    EXPECT_EQ(FTable->RecordCount(), static_cast<int>(ids.size()));
    return ids;
  }
  int Id() const { return FTable->FieldByName("ID")->AsInteger(); }
  // The IDs of the model whose surname passes.
  static std::vector<int> Expected(const std::function<bool(const std::string&)>& pass) {
    std::vector<int> ids;
    for (size_t i = 0; i < Surnames.size(); ++i)
      if (pass(Surnames[i])) ids.push_back(static_cast<int>(i) + 1);
    return ids;
  }
  static bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
  }
  static std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  }

  std::unique_ptr<TOrvTable> FTable;
};

TEST_F(DataSetFiltersTest, APrefixTextUnderBothCaseOptionsCountsAndNumbersVisibleRows) {
  FTable->SetFilterText("COGNOME = 'Ro*'");
  FTable->SetFiltered(true);
  const std::vector<int> kept = Expected([](const std::string& s) { return StartsWith(s, "Ro"); });
  EXPECT_EQ(Shown(), kept);

  FTable->SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(Shown(),
            Expected([](const std::string& s) { return StartsWith(Lower(s), "ro"); }));

  // Without partial compare the "*" is no wildcard: nothing is named so.
  FTable->SetFilterOptions(foNoPartialCompare);
  EXPECT_EQ(Shown(), std::vector<int>{});

  // Filtered False shows every row again; the filter comes back at the next open.
  FTable->SetFilterOptions(0);
  FTable->SetFiltered(false);
  EXPECT_EQ(Shown().size(), Surnames.size());
  FTable->Close();
  FTable->SetFiltered(true);
  FTable->Open();
  EXPECT_EQ(Shown(), kept);
}

TEST_F(DataSetFiltersTest, InsideARangeOnlyRowsPassingBothAreShown) {
  FTable->SetRange({TVariant::FromInteger(3)}, {TVariant::FromInteger(8)});
  FTable->SetFilterText("COGNOME = 'R*'");
  FTable->SetFiltered(true);
  EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 7}));
  FTable->CancelRange();
  EXPECT_EQ(Shown(), Expected([](const std::string& s) { return StartsWith(s, "R"); }));
}

// Filtered True with neither a text nor a handler shows all and still moves to the first row.
TEST_F(DataSetFiltersTest, FilteredWithNothingToTestShowsAllFromTheFirst) {
  FTable->Last();
  FTable->SetFiltered(true);
  EXPECT_EQ(Id(), 1);
  EXPECT_EQ(Shown().size(), Surnames.size());
}

TEST_F(DataSetFiltersTest, OnFilterRecordIsAskedAgainAfterRefreshAndItsExceptionsGoToTheHandler) {
  std::set<int> accepted{2, 4, 6};
  int asked = 0;
  FTable->SetOnFilterRecord([&](TDataSet& dataSet, bool& accept) {
    ++asked;
    const int id = dataSet.FieldByName("ID")->AsInteger();
    if (id == 5) throw std::runtime_error("no verdict for 5");
    accept = accepted.count(id) > 0;
  });
  testing::TRecordedExceptions handler;
  FTable->SetFiltered(true);
  // The record the handler fails on counts with Accept as it stood: True.
  EXPECT_EQ(Shown(), (std::vector<int>{2, 4, 5, 6}));
  ASSERT_FALSE(handler.Messages.empty());
  EXPECT_EQ(handler.Messages.front(), "no verdict for 5");
  EXPECT_GE(asked, static_cast<int>(Surnames.size())) << "every record was asked";

  // Answers are kept until a refresh asks again.
  accepted = {1, 9};
  EXPECT_EQ(FTable->RecordCount(), 4);
  FTable->Refresh();
  EXPECT_EQ(Shown(), (std::vector<int>{1, 5, 9}));

  // With the handler removed every row shows; with it back it applies at once.
  FTable->SetOnFilterRecord(nullptr);
  EXPECT_EQ(Shown().size(), Surnames.size());
  FTable->SetOnFilterRecord([](TDataSet& dataSet, bool& accept) {
    accept = dataSet.FieldByName("ID")->AsInteger() > 8;
  });
  EXPECT_EQ(Id(), 9);
  EXPECT_EQ(Shown(), (std::vector<int>{9, 10}));
}

TEST_F(DataSetFiltersTest, FindRecordWithoutFilteredAppliesTheFilterForTheSearchOnly) {
  FTable->SetFilterText("COGNOME = 'Ro*'");
  const std::vector<int> matching =
      Expected([](const std::string& s) { return StartsWith(s, "Ro"); });
  ASSERT_GE(matching.size(), 3U);

  FTable->First();
  ASSERT_TRUE(FTable->FindFirst());
  EXPECT_EQ(Id(), matching.front());
  // From a record the filter hides, FindNext goes to the next one it passes.
  FTable->SetRecNo(matching[1] - 1);
  ASSERT_TRUE(FTable->FindNext());
  EXPECT_EQ(Id(), matching[1]);
  ASSERT_TRUE(FTable->FindLast());
  EXPECT_EQ(Id(), matching.back());
  EXPECT_FALSE(FTable->FindNext());
  EXPECT_FALSE(FTable->Found());
  EXPECT_EQ(Id(), matching.back()) << "nothing found: the record stays";
  ASSERT_TRUE(FTable->FindPrior());
  EXPECT_EQ(Id(), matching[matching.size() - 2]);

  // The table still shows every row, numbered among all of them.
  EXPECT_EQ(FTable->RecNo(), matching[matching.size() - 2]);
  EXPECT_EQ(Shown().size(), Surnames.size());

  // The handler also takes part in the search.
  FTable->SetFilterText("");
  FTable->SetOnFilterRecord([](TDataSet& dataSet, bool& accept) {
    accept = dataSet.FieldByName("ID")->AsInteger() % 4 == 0;
  });
  ASSERT_TRUE(FTable->FindFirst());
  EXPECT_EQ(Id(), 4);
  ASSERT_TRUE(FTable->FindNext());
  EXPECT_EQ(Id(), 8);
  EXPECT_EQ(Shown().size(), Surnames.size());
}

TEST_F(DataSetFiltersTest, ATextThatDoesNotParseRaisesAndLeavesTheFilterInForce) {
  FTable->SetFilterText("COGNOME = 'Ro*'");
  FTable->SetFiltered(true);
  const std::vector<int> kept = Shown();
  EXPECT_NE(NativeErrorOf([&] { FTable->SetFilterText("COGNOME = "); }), 0);
  EXPECT_EQ(FTable->Filter(), "COGNOME = 'Ro*'");
  EXPECT_EQ(Shown(), kept);

  // Unfiltered, a bad text is kept until it is used: by Filtered, a search or an open.
  FTable->SetFiltered(false);
  FTable->SetFilterText("COGNOME = ");
  EXPECT_NE(NativeErrorOf([&] { FTable->FindFirst(); }), 0);
  EXPECT_EQ(Shown().size(), Surnames.size());
  EXPECT_NE(NativeErrorOf([&] { FTable->SetFiltered(true); }), 0);
  EXPECT_FALSE(FTable->Filtered());
  EXPECT_EQ(Shown().size(), Surnames.size());
  FTable->Close();
  FTable->SetFiltered(true);
  EXPECT_NE(NativeErrorOf([&] { FTable->Open(); }), 0);
  EXPECT_FALSE(FTable->Active());
}

}  // namespace
}  // namespace orv
