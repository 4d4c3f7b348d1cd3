/*
 * Exercises searches, field lists, filters and the Find moves on a small in-memory dataset,
 * judging them by values, positions and the order of logged events. The fixture loads six rows
 * with IDs 1 to 6, so without a filter a row's ID equals its record number. It ends on the last
 * row with an empty log, so a trace holds only what the test itself did. Tests that move first
 * clear the log again before the calls they measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "testing/ErrorText.h"
#include "testing/LocateCases.h"
#include "testing/MemoryDataSet.h"
#include "testing/RecordedExceptions.h"

namespace orv {
namespace {

using testing::MessageOf;
using Trace = std::vector<std::string>;

// The dataset's events in a log, its hooks left out.
Trace Events(const Trace& log) {
  Trace events;
  for (const std::string& entry : log)
    if (entry.rfind("Before", 0) == 0 || entry.rfind("After", 0) == 0) events.push_back(entry);
  return events;
}

// The rows of LocateRows() in a test dataset with a ring of three, open on the last row.
class DataSetSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    Data.SetName("Anagrafica");
    Data.FieldDefs().Add("ID", ftInteger);
    Data.FieldDefs().Add("COGNOME", ftString, 20);
    Data.FieldDefs().Add("NOME", ftString, 20);
    // With six rows and three buffers, walking the table has to refill the ring.
    Data.SetBufferCount(3);
    Data.Open();
    for (const auto& row : testing::LocateRows()) {
      Data.Append();
      Data.FieldByName("ID")->SetAsInteger(row.Id);
      Data.FieldByName("COGNOME")->SetAsString(row.Cognome);
      if (row.Nome) Data.FieldByName("NOME")->SetAsString(*row.Nome);
      Data.Post();
    }
    Data.Last();
    Data.TraceEvents();
    Data.Log().clear();
  }

  int Id() { return Data.FieldByName("ID")->AsInteger(); }
  // The IDs of the visible rows, read with First and Next.
  std::vector<int> Ids() {
    std::vector<int> ids;
    // Moves the dataset: the active row afterwards is the last visible one.
    for (Data.First(); !Data.Eof(); Data.Next()) ids.push_back(Id());
    return ids;
  }
  // A handler that accepts the rows whose ID `accept` approves.
  void FilterBy(std::function<bool(int)> accept) {
    // Id() reads the row under test here, because the filter state points the fields at its
    // buffer. `accept` is copied, as the handler outlives this call.
    Data.SetOnFilterRecord([this, accept](TDataSet&, bool& ok) { ok = accept(Id()); });
  }

  testing::TMemoryDataSet Data;
};

TEST_F(DataSetSearchTest, LocateFindsByTheTableOrStaysWithoutAfterScroll) {
  for (const auto& c : testing::LocateCases()) {
    Data.Last();
    Data.Log().clear();
    bool found = Data.Locate(c.KeyFields, c.KeyValues, c.Options);
    // A FoundId of 0 marks a case that finds nothing.
    EXPECT_EQ(found, c.FoundId != 0) << c.Name;
    if (!found) {
      // BeforeScroll fires ahead of the search, so a miss logs it too; without a Resync the last
      // row stays active.
      EXPECT_EQ(Data.Log(), (Trace{"BeforeScroll", "InternalFirst"})) << c.Name;
      EXPECT_EQ(Id(), 6) << c.Name;
      EXPECT_EQ(Data.RecNo(), 6) << c.Name;
      continue;
    }
    EXPECT_EQ(Events(Data.Log()), (Trace{"BeforeScroll", "AfterScroll"})) << c.Name;
    EXPECT_EQ(Data.Log()[1], "InternalFirst") << c.Name;
    EXPECT_EQ(Id(), c.FoundId) << c.Name;
    EXPECT_EQ(Data.RecNo(), c.FoundId) << c.Name;
    // The ring around the found record reads on both sides.
    if (c.FoundId > 1) {
      Data.Prior();
      EXPECT_EQ(Id(), c.FoundId - 1) << c.Name;
      Data.Next();
    }
    if (c.FoundId < 6) {
      Data.Next();
      EXPECT_EQ(Id(), c.FoundId + 1) << c.Name;
    }
  }
}

TEST_F(DataSetSearchTest, KeysThatDoNotMatchTheFieldsRaise) {
  // Two fields but one plain value, which counts as a single key.
  EXPECT_EQ(MessageOf([this] {
              Data.Locate("COGNOME;NOME", testing::Text(u"Rossi"), 0);
            }),
            "Anagrafica: Key fields and key values do not match");
  EXPECT_EQ(MessageOf([this] { Data.Lookup("ID;NOME", TVariant::FromArray({}), "ID"); }),
            "Anagrafica: Key fields and key values do not match");
  EXPECT_EQ(MessageOf([this] { Data.Locate("CITTA", testing::Text(u"Roma"), 0); }),
            "Anagrafica: Field 'CITTA' not found");
  EXPECT_EQ(Id(), 6);
}

TEST_F(DataSetSearchTest, LookupAnswersValuesWithoutMoving) {
  Data.First();
  Data.Next();
  Data.Log().clear();
  EXPECT_EQ(Data.Lookup("ID", TVariant::FromInteger(3), "COGNOME"),
            TVariant::FromString(Utf8ToAnsi("perché")));
  EXPECT_EQ(Data.Lookup("COGNOME", testing::Text(u"Verdi"), "ID;NOME"),
            TVariant::FromArray({TVariant::FromInteger(6), TVariant::FromString(AnsiString("Anna"))}));
  EXPECT_EQ(Data.Lookup("COGNOME", testing::Text(u"Bianchi"), "NOME"), TVariant::Null());
  EXPECT_EQ(Data.Lookup("ID", TVariant::FromInteger(99), "NOME"), TVariant::Null());
  EXPECT_EQ(Data.Log(), (Trace{"InternalFirst", "InternalFirst", "InternalFirst",
                               "InternalFirst"}));
  EXPECT_EQ(Id(), 2);
  // The last lookup scanned to the end of the data; arriving at row 3 shows that the move still
  // starts from the active row.
  Data.Next();
  EXPECT_EQ(Id(), 3);
}

TEST_F(DataSetSearchTest, FieldValuesReadAndWriteAListAsAnArray) {
  Data.Edit();
  Data.SetFieldValues("COGNOME; NOME", TVariant::FromArray({testing::Text(u"Neri"), TVariant::Null()}));
  EXPECT_EQ(Data.FieldValues("ID;COGNOME;NOME"),
            TVariant::FromArray({TVariant::FromInteger(6), TVariant::FromString(AnsiString("Neri")),
                                 TVariant::Null()}));
  Data.SetFieldValues("ID", TVariant::FromInteger(60));
  EXPECT_EQ(Data.FieldValues("id"), TVariant::FromInteger(60));
  EXPECT_EQ(MessageOf([this] { Data.SetFieldValues("ID;NOME", TVariant::FromInteger(1)); }),
            "Anagrafica: Key fields and key values do not match");
  // SetFieldValues unwraps a one-item array for one field, while the field's own SetValue below
  // refuses an array.
  Data.SetFieldValues("ID", TVariant::FromArray({TVariant::FromInteger(61)}));
  EXPECT_EQ(Data.FieldValues("ID"), TVariant::FromInteger(61));
  EXPECT_NE(MessageOf([this] {
              Data.FieldByName("ID")->SetValue(TVariant::FromArray({TVariant::FromInteger(1)}));
            }).find("(Array Variant)"),
            std::string::npos);
  Data.Cancel();
}

TEST_F(DataSetSearchTest, ARecordFilterHidesRowsFromCountsNumbersAndMoves) {
  FilterBy([](int id) { return id % 2 == 1; });
  Data.Log().clear();
  Data.SetFiltered(true);
  EXPECT_EQ(Data.Log(), (Trace{"BeforeScroll", "InternalFirst", "AfterScroll"}));
  EXPECT_EQ(Id(), 1);
  EXPECT_EQ(Data.RecordCount(), 3);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5}));
  Data.Last();
  // Record numbers count accepted rows only: IDs 1, 3 and 5 get the numbers 1, 2 and 3.
  EXPECT_EQ(Data.RecNo(), 3);
  Data.SetRecNo(2);
  EXPECT_EQ(Id(), 3);
  EXPECT_EQ(Data.RecNo(), 2);
  EXPECT_FALSE(Data.Locate("ID", TVariant::FromInteger(4), 0));
  EXPECT_TRUE(Data.Locate("ID", TVariant::FromInteger(5), 0));
  EXPECT_EQ(Data.RecNo(), 3);

  Data.SetFiltered(false);
  EXPECT_EQ(Data.RecordCount(), 6);
  // Turning the filter off keeps the active record, unlike turning it on, which goes to the first.
  EXPECT_EQ(Id(), 5);
}

TEST_F(DataSetSearchTest, FilteredWithNeitherTextNorHandlerShowsAllAndGoesFirst) {
  // InternalFilterRecord accepts every row without a handler, yet switching on still moves from
  // the last row to the first.
  Data.SetFiltered(true);
  EXPECT_EQ(Data.Log(), (Trace{"BeforeScroll", "InternalFirst", "AfterScroll"}));
  EXPECT_EQ(Id(), 1);
  EXPECT_TRUE(Data.Bof());
  EXPECT_EQ(Data.RecordCount(), 6);
}

TEST_F(DataSetSearchTest, AFilterTextItCannotEvaluateIsRefused) {
  Data.SetFilterText("ID > 2");
  EXPECT_EQ(MessageOf([this] { Data.SetFiltered(true); }),
            "Anagrafica: This dataset cannot evaluate the filter 'ID > 2'");
  EXPECT_FALSE(Data.Filtered());
  EXPECT_EQ(MessageOf([this] { Data.FindFirst(); }),
            "Anagrafica: This dataset cannot evaluate the filter 'ID > 2'");
  Data.SetFilterText("");
  Data.SetFiltered(true);
  // With filtering on, a new text is checked at once and not kept when refused; while it was off,
  // the same text was accepted and failed only on use.
  EXPECT_EQ(MessageOf([this] { Data.SetFilterText("ID > 2"); }),
            "Anagrafica: This dataset cannot evaluate the filter 'ID > 2'");
  EXPECT_EQ(Data.Filter(), "");
  EXPECT_EQ(Data.RecordCount(), 6);
}

TEST_F(DataSetSearchTest, FindRecordOnAnUnfilteredDatasetFiltersOnlyTheSearch) {
  FilterBy([](int id) { return id == 2 || id == 4 || id == 5; });
  Data.First();
  Data.Log().clear();
  EXPECT_TRUE(Data.FindNext());
  EXPECT_TRUE(Data.Found());
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(Data.Log().front(), "BeforeScroll");
  EXPECT_EQ(Data.Log().back(), "AfterScroll");
  // The handler limits only the Find calls: the count still includes the rows it refuses.
  EXPECT_EQ(Data.RecordCount(), 6);
  EXPECT_TRUE(Data.FindNext());
  EXPECT_EQ(Id(), 4);
  EXPECT_TRUE(Data.FindLast());
  EXPECT_EQ(Id(), 5);
  EXPECT_TRUE(Data.FindPrior());
  EXPECT_EQ(Id(), 4);
  EXPECT_TRUE(Data.FindFirst());
  EXPECT_EQ(Id(), 2);
  Data.Next();
  EXPECT_EQ(Id(), 3);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // No accepted row follows row 6, so the FindNext below is a miss: no AfterScroll and no move.
  Data.Last();
  Data.Log().clear();
  EXPECT_FALSE(Data.FindNext());
  EXPECT_FALSE(Data.Found());
  EXPECT_EQ(Events(Data.Log()), (Trace{"BeforeScroll"}));
  EXPECT_EQ(Id(), 6);
}

TEST_F(DataSetSearchTest, AFilterHandlerThatRaisesIsReportedAndTheScanGoesOn) {
  // Set up before the filter goes on, since SetFiltered already reads rows and may report the
  // first exception.
  testing::TRecordedExceptions recorded;
  Data.SetOnFilterRecord([this](TDataSet&, bool& accept) {
    if (Id() == 3) {
      // Set before the throw, so row 3 is hidden; row 4 raises with `accept` still true and stays
      // visible.
      accept = false;
      throw EDatabaseError("broken row");
    }
    if (Id() == 4) throw Exception("kept row");
  });
  Data.SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 4, 5, 6}));
  // Rows can be filtered again on each pass, so messages may repeat; the first two come in row
  // order.
  ASSERT_GE(recorded.Messages.size(), 2u);
  EXPECT_EQ(recorded.Messages[0], "broken row");
  EXPECT_EQ(recorded.Messages[1], "kept row");
  EXPECT_NE(std::find(Data.Log().begin(), Data.Log().end(), "InternalHandleException"),
            Data.Log().end());
  // TTempState has put the state back although the handler raised.
  EXPECT_EQ(Data.State(), dsBrowse);
}

}  // namespace
}  // namespace orv
