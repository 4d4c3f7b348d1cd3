/*
 * Pins down how a dataset behaves as seen by its callers, using an in-memory dataset that logs its
 * internal hooks and, once TraceEvents is called, its events too. Most tests fill a small table,
 * drive it through public calls and compare the log, the state and the current row with what is
 * expected. FailOn makes a chosen call of a hook raise, which is how the error paths are reached.
 * The last tests leave datasets aside and check the exception handler, component ownership and the
 * prefix of error messages.
 */
#include "platform/data/DataSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/os/Abort.h"
#include "testing/ErrorText.h"
#include "testing/MemoryDataSet.h"
#include "testing/RecordedExceptions.h"

namespace orv {
namespace {

using testing::MessageOf;
using testing::TMemoryDataSet;
using testing::TRecordedExceptions;
using Trace = std::vector<std::string>;


// A dataset of rows (ID, NAME) with IDs 1..rows, open on the first row, its log cleared.
struct TRows {
  // Definitions, name and buffer count are set before Open, and the rows go in through the
  // ordinary Append and Post. With zero rows the loop is skipped and the dataset is left open and
  // empty, which several tests rely on.
  void Fill(int rows, int bufferCount = 1) {
    Data.SetName("Tab");
    Data.FieldDefs().Add("ID", ftInteger);
    Data.FieldDefs().Add("NAME", ftString, 20);
    Data.SetBufferCount(bufferCount);
    Data.Open();
    for (int i = 1; i <= rows; ++i) {
      Data.Append();
      Id()->SetAsInteger(i);
      Name()->SetAsString("row" + std::to_string(i));
      Data.Post();
    }
    Data.First();
    Data.Log().clear();
  }
  TField* Id() { return Data.FieldByName("ID"); }
  TField* Name() { return Data.FieldByName("NAME"); }
  // The IDs of every row in order, read through the dataset (which ends on the last row).
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (Data.First(); !Data.Eof(); Data.Next()) ids.push_back(Id()->AsInteger());
    return ids;
  }

  TMemoryDataSet Data;
};

// The fixture inherits the helpers, so a test body can write Fill and Data directly. Table-driven
// tests create their own TRows instead, because each case needs untouched rows.
class DataSetTest : public ::testing::Test, protected TRows {};

// A case passes only if the whole log matches, so an extra, absent or reordered hook fails it.
// Cases that need preparation clear the log just before the call under test.
TEST_F(DataSetTest, OperationsRunTheirEventsAndHooksInOrder) {
  struct Case {
    const char* name;
    std::function<void(TRows&)> action;
    Trace trace;
    TDataSetState state;
  };
  const Case cases[] = {
      {"open", [](TRows& t) { t.Data.Close(); t.Data.Log().clear(); t.Data.Open(); },
       {"BeforeOpen", "InternalOpen", "AfterOpen", "AfterScroll"}, dsBrowse},
      {"close", [](TRows& t) { t.Data.Close(); },
       {"BeforeClose", "InternalClose", "AfterClose"}, dsInactive},
      {"next", [](TRows& t) { t.Data.Next(); }, {"BeforeScroll", "AfterScroll"}, dsBrowse},
      {"next at the end", [](TRows& t) {
         // The scroll handlers are taken off while Last sets the scene, and TraceEvents puts the
         // logging ones back. Next then logs BeforeScroll alone: there is no row to move to, so
         // AfterScroll does not follow.
         t.Data.SetAfterScroll(nullptr);
         t.Data.SetBeforeScroll(nullptr);
         t.Data.Last();
         t.Data.Log().clear();
         t.Data.TraceEvents();
         t.Data.Next();
       },
       {"BeforeScroll"}, dsBrowse},
      {"first", [](TRows& t) { t.Data.First(); },
       {"BeforeScroll", "InternalFirst", "AfterScroll"}, dsBrowse},
      {"last", [](TRows& t) { t.Data.Last(); },
       {"BeforeScroll", "InternalLast", "AfterScroll"}, dsBrowse},
      {"insert", [](TRows& t) { t.Data.Insert(); },
       {"BeforeInsert", "BeforeScroll", "InternalInitRecord", "InternalInsert", "OnNewRecord",
        "AfterInsert", "AfterScroll"},
       dsInsert},
      {"append", [](TRows& t) { t.Data.Append(); },
       {"BeforeInsert", "BeforeScroll", "InternalInitRecord", "InternalInsert", "OnNewRecord",
        "AfterInsert", "AfterScroll"},
       dsInsert},
      {"append on a ring of three", [](TRows& t) {
         // With a ring of three, Append logs an InternalLast before InternalInsert that the
         // single-buffer case above does not have.
         t.Data.SetBufferCount(3);
         t.Data.Log().clear();
         t.Data.Append();
       },
       {"BeforeInsert", "BeforeScroll", "InternalInitRecord", "InternalLast", "InternalInsert",
        "OnNewRecord", "AfterInsert", "AfterScroll"},
       dsInsert},
      {"edit", [](TRows& t) { t.Data.Edit(); },
       {"BeforeEdit", "InternalEdit", "AfterEdit"}, dsEdit},
      {"post an edit", [](TRows& t) {
         t.Data.Edit();
         t.Name()->SetAsString("x");
         t.Data.Log().clear();
         t.Data.Post();
       },
       {"BeforePost", "InternalPost", "AfterPost"}, dsBrowse},
      {"cancel an edit", [](TRows& t) {
         t.Data.Edit();
         t.Data.Log().clear();
         t.Data.Cancel();
       },
       {"BeforeCancel", "InternalCancel", "AfterCancel"}, dsBrowse},
      {"cancel an insert made mid-way", [](TRows& t) {
         // The insert starts from row 2, so cancelling has to return to a row in the middle. That
         // return is the InternalSetToRecord in the trace, and it brings the scroll events with
         // it.
         t.Data.Next();
         t.Data.Insert();
         t.Data.Log().clear();
         t.Data.Cancel();
       },
       {"BeforeCancel", "BeforeScroll", "InternalSetToRecord", "InternalCancel", "AfterCancel",
        "AfterScroll"},
       dsBrowse},
      {"delete", [](TRows& t) { t.Data.Delete(); },
       {"BeforeDelete", "BeforeScroll", "InternalDelete", "AfterDelete", "AfterScroll"},
       dsBrowse},
      {"delete while inserting cancels", [](TRows& t) {
         // The trace equals that of a cancelled insert: neither BeforeDelete nor InternalDelete
         // appears, because the new row is not yet stored and there is nothing to delete.
         t.Data.Insert();
         t.Data.Log().clear();
         t.Data.Delete();
       },
       {"BeforeCancel", "BeforeScroll", "InternalSetToRecord", "InternalCancel", "AfterCancel",
        "AfterScroll"},
       dsBrowse},
      {"refresh", [](TRows& t) { t.Data.Refresh(); },
       {"BeforeRefresh", "InternalRefresh", "AfterRefresh"}, dsBrowse},
      {"close while editing drops the edit", [](TRows& t) {
         // Close throws the pending edit away without a post or a cancel, so only the close events
         // are logged.
         t.Data.Edit();
         t.Name()->SetAsString("lost");
         t.Data.Log().clear();
         t.Data.Close();
       },
       {"BeforeClose", "InternalClose", "AfterClose"}, dsInactive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases close, delete and edit rows, so sharing one dataset would let an early case change the
    // trace of a later one.
    TRows t;
    t.Fill(3);
    t.Data.TraceEvents();
    c.action(t);
    EXPECT_EQ(t.Data.Log(), c.trace);
    EXPECT_EQ(t.Data.State(), c.state);
  }
}

// The cancelled insert must return to row 2, where it began, and the value 9 must not reach the
// table. The edit dropped by Close is checked after reopening, where Next leads from row 1 back to
// row 2.
TEST_F(DataSetTest, CancelledInsertAndDroppedEditLeaveTheRowsAsTheyWere) {
  Fill(3);
  Data.Next();
  Data.Insert();
  Id()->SetAsInteger(9);
  Data.Cancel();
  EXPECT_EQ(Id()->AsInteger(), 2);
  Data.Edit();
  Name()->SetAsString("lost");
  Data.Close();
  Data.Open();
  Data.Next();
  EXPECT_EQ(Name()->AsString(), "row2");
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
}

TEST_F(DataSetTest, BeforePostRaisingAbortKeepsTheEdit) {
  Fill(2);
  Data.TraceEvents();
  // Set after TraceEvents, this handler replaces the one that logs BeforePost. The empty log below
  // therefore shows that the abort stopped the post before InternalPost ran.
  Data.SetBeforePost([](TDataSet&) { Abort(); });
  Data.Edit();
  Name()->SetAsString("kept");
  Data.Log().clear();
  EXPECT_THROW(Data.Post(), EAbort);
  EXPECT_EQ(Data.Log(), Trace{});
  EXPECT_EQ(Data.State(), dsEdit);
  EXPECT_EQ(Name()->AsString(), "kept");
}

// The handler's action decides the outcome of a failed post: daRetry runs InternalPost again
// without repeating BeforePost, daFail lets the database error through, and daAbort ends in
// EAbort. In the two failing cases the dataset stays in dsEdit with the typed value.
TEST_F(DataSetTest, ErrorEventsDecideWhatAFailedOperationDoes) {
  struct Case {
    const char* name;
    TDataAction action;
    bool raises;  // an EDatabaseError reaches the caller
    bool aborts;  // EAbort reaches the caller
    Trace trace;
  };
  const Case cases[] = {
      {"retry", daRetry, false, false,
       {"BeforePost", "InternalPost", "OnPostError", "InternalPost", "AfterPost"}},
      {"fail", daFail, true, false, {"BeforePost", "InternalPost", "OnPostError"}},
      {"abort", daAbort, false, true, {"BeforePost", "InternalPost", "OnPostError"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRows t;
    t.Fill(2);
    t.Data.TraceEvents();
    t.Data.SetOnPostError([&t, &c](TDataSet&, EDatabaseError& error, TDataAction& action) {
      EXPECT_EQ(error.Message, "disk on fire");
      t.Data.Log().emplace_back("OnPostError");
      action = c.action;
    });
    t.Data.Edit();
    t.Name()->SetAsString("new");
    // Only the first InternalPost fails, so the retry case succeeds on its second attempt instead
    // of looping.
    t.Data.FailOn("InternalPost", 1, "disk on fire");
    t.Data.Log().clear();
    if (c.raises)
      EXPECT_THROW(t.Data.Post(), EDatabaseError);
    else if (c.aborts)
      EXPECT_THROW(t.Data.Post(), EAbort);
    else
      t.Data.Post();
    EXPECT_EQ(t.Data.Log(), c.trace);
    bool posted = !c.raises && !c.aborts;
    EXPECT_EQ(t.Data.State(), posted ? dsBrowse : dsEdit);
    EXPECT_EQ(t.Name()->AsString(), "new");
  }
}

// Edit and delete each have an error event of their own, and a retry repeats only the failed
// operation. InternalDelete fails on its second call, so the first Delete removes row 1 cleanly,
// the second removes row 2 after one retry, and row 3 is left.
TEST_F(DataSetTest, EditAndDeleteRetryThroughTheirOwnEvents) {
  Fill(3);
  int editErrors = 0, deleteErrors = 0;
  Data.SetOnEditError([&](TDataSet&, EDatabaseError&, TDataAction& action) {
    ++editErrors;
    action = daRetry;
  });
  Data.SetOnDeleteError([&](TDataSet&, EDatabaseError&, TDataAction& action) {
    ++deleteErrors;
    action = daRetry;
  });
  Data.FailOn("InternalEdit", 1, "locked");
  Data.Edit();
  Data.Cancel();
  Data.FailOn("InternalDelete", 2, "locked");
  Data.Delete();
  Data.Delete();
  EXPECT_EQ(editErrors, 1);
  EXPECT_EQ(deleteErrors, 1);
  EXPECT_EQ(Ids(), (std::vector<int>{3}));
}

// The check for required values belongs to the part of Post that can be retried. The log shows it
// between BeforePost and InternalPost: the handler hears the error, supplies the name and asks for
// a retry, which passes the check.
TEST_F(DataSetTest, ARequiredValueFixedInTheErrorHandlerPosts) {
  Data.FieldDefs().Add("ID", ftInteger, 0, true);
  Data.FieldDefs().Add("NAME", ftString, 20, true);
  Data.Open();
  Data.TraceEvents();
  Data.SetOnPostError([this](TDataSet&, EDatabaseError& error, TDataAction& action) {
    Data.Log().push_back(error.Message);
    Name()->SetAsString("fixed");
    action = daRetry;
  });
  Data.Insert();
  Id()->SetAsInteger(1);
  Data.Log().clear();
  Data.Post();
  EXPECT_EQ(Data.Log(), (Trace{"BeforePost", "Field 'NAME' must have a value", "InternalPost",
                               "AfterPost"}));
  EXPECT_EQ(Name()->AsString(), "fixed");
}

// Without a handler the error goes straight to the caller. The insert stays open, so supplying the
// value and posting again stores the row.
TEST_F(DataSetTest, ARequiredNullRefusesThePostAndKeepsTheInsert) {
  Data.FieldDefs().Add("ID", ftInteger, 0, true);
  Data.Open();
  Data.Insert();
  EXPECT_EQ(MessageOf([this] { Data.Post(); }), "Field 'ID' must have a value");
  EXPECT_EQ(Data.State(), dsInsert);
  Id()->SetAsInteger(5);
  Data.Post();
  EXPECT_EQ(Data.RecordCount(), 1);
}

// OnPostError is offered database errors only. Anything else reaches the caller at once, yet the
// edit and its value are kept just as with a database error.
TEST_F(DataSetTest, AnErrorThatIsNoDatabaseErrorBypassesTheHandler) {
  Fill(2);
  bool asked = false;
  Data.SetOnPostError([&](TDataSet&, EDatabaseError&, TDataAction&) { asked = true; });
  Data.Edit();
  Name()->SetAsString("kept");
  // The final false makes the failure something other than an EDatabaseError.
  Data.FailOn("InternalPost", 1, "out of paper", false);
  EXPECT_EQ(MessageOf([this] { Data.Post(); }), "out of paper");
  EXPECT_FALSE(asked);
  EXPECT_EQ(Data.State(), dsEdit);
  EXPECT_EQ(Name()->AsString(), "kept");
}

// Four rows with a ring of three mean the buffers do not hold the whole table, so a failed insert
// has to leave them matching the rows around the cursor. Reading all the IDs at the end would show
// a gap or a repeat.
TEST_F(DataSetTest, AFailedInsertLeavesTheRingOnTheRowsAroundIt) {
  Fill(4, 3);
  Data.Next();
  Data.FailOn("InternalInsert", 1, "no room");
  EXPECT_THROW(Data.Insert(), EDatabaseError);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Id()->AsInteger(), 2);
  // This failure comes later than the first one: OnNewRecord runs after InternalInsert, so an
  // insert already begun has to be undone. The record count must still be 4.
  Data.SetOnNewRecord([](TDataSet&) { throw EDatabaseError("no defaults"); });
  EXPECT_THROW(Data.Append(), EDatabaseError);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.RecordCount(), 4);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4}));
}

// Refusals carry the dataset's name, set to "Tab" by Fill, as a prefix. Fill(0) leaves no row,
// which the first refusal needs. Adding "id" beside "ID" is a duplicate, since names are compared
// without regard to case.
TEST_F(DataSetTest, RefusalsNameTheDataset) {
  Fill(0);
  EXPECT_EQ(MessageOf([this] { Data.Delete(); }),
            "Tab: Cannot perform this operation on an empty dataset");
  EXPECT_EQ(MessageOf([this] { Data.Post(); }), "Tab: Dataset not in edit or insert mode");
  EXPECT_EQ(MessageOf([this] { Data.FieldByName("nope"); }), "Tab: Field 'nope' not found");
  EXPECT_EQ(MessageOf([this] { Data.FieldDefs().Add("id", ftInteger); }),
            "Tab: Duplicate field name 'id'");
  EXPECT_EQ(MessageOf([this] { Data.FieldDefs().Find("X"); }), "Tab: Field 'X' not found");
  EXPECT_EQ(MessageOf([this] { Id()->SetAsInteger(1); }),
            "Tab: Dataset not in edit or insert mode");
  Data.SetReadOnly(true);
  for (auto call : {&TDataSet::Insert, &TDataSet::Append, &TDataSet::Edit})
    EXPECT_EQ(MessageOf([&] { (Data.*call)(); }), "Tab: Cannot modify a read-only dataset");
  Data.Close();
  EXPECT_EQ(MessageOf([this] { Data.First(); }),
            "Tab: Cannot perform this operation on a closed dataset");
  Data.Open();
  EXPECT_EQ(MessageOf([this] { Data.FieldDefs().Clear(); Id()->SetFieldName("X"); }),
            "Tab: Cannot perform this operation on an open dataset");
}

TEST_F(DataSetTest, ReadOnlyDatasetRefusesDelete) {
  Fill(1);
  Data.SetReadOnly(true);
  EXPECT_EQ(MessageOf([this] { Data.Delete(); }), "Tab: Cannot modify a read-only dataset");
  EXPECT_EQ(Data.RecordCount(), 1);
}

// There is no row to edit, so Edit turns into an insert and the post adds the first row.
TEST_F(DataSetTest, EditOnAnEmptyDatasetInserts) {
  Fill(0);
  Data.Edit();
  EXPECT_EQ(Data.State(), dsInsert);
  Id()->SetAsInteger(1);
  Data.Post();
  EXPECT_EQ(Data.RecordCount(), 1);
}

TEST_F(DataSetTest, BofAndEofFollowTheMoves) {
  Fill(3);
  struct Step {
    const char* name;
    std::function<void(TDataSet&)> move;
    int id;
    bool bof, eof;
  };
  // The steps build on each other, so their order matters. From row 2, a move by 5 stops at row 3
  // and sets Eof; from there, a move by -7 stops at row 1 and sets Bof. Landing on an end row is
  // not enough to set a flag: after the refresh the dataset is still on row 1, but Bof is false.
  const Step steps[] = {
      {"first", [](TDataSet& d) { d.First(); }, 1, true, false},
      {"next", [](TDataSet& d) { d.Next(); }, 2, false, false},
      {"last", [](TDataSet& d) { d.Last(); }, 3, false, true},
      {"prior", [](TDataSet& d) { d.Prior(); }, 2, false, false},
      {"by 5", [](TDataSet& d) { d.MoveBy(5); }, 3, false, true},
      {"next at the end", [](TDataSet& d) { d.Next(); }, 3, false, true},
      {"by -7", [](TDataSet& d) { d.MoveBy(-7); }, 1, true, false},
      {"prior at the start", [](TDataSet& d) { d.Prior(); }, 1, true, false},
      {"resync", [](TDataSet& d) { d.Refresh(); }, 1, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.move(Data);
    EXPECT_EQ(Id()->AsInteger(), s.id);
    EXPECT_EQ(Data.Bof(), s.bof);
    EXPECT_EQ(Data.Eof(), s.eof);
  }
  // MoveBy returns the distance really covered: 2 from row 1 to row 3, then -2 of the -5 asked
  // for, as row 1 stops it.
  EXPECT_EQ(Data.MoveBy(2), 2);
  EXPECT_EQ(Data.MoveBy(-5), -2);
}

// Fill uses a single buffer by default, and no link asks for more. A step must then cost one
// fetch, with no reading ahead, and three steps from row 1 end on row 4.
TEST_F(DataSetTest, WithoutLinksNextFetchesOneRecord) {
  Fill(5);
  for (int step = 0; step < 3; ++step) {
    int before = Data.Fetches();
    Data.Next();
    EXPECT_EQ(Data.Fetches() - before, 1);
  }
  EXPECT_EQ(Id()->AsInteger(), 4);
}

// Resizing the ring must not move the cursor. MoveBy(4) goes from row 1 to row 5, which stays
// active when the ring grows from 3 to 7 and shrinks to 2. Next and two Priors then reach 6, 5 and
// 4, proving that the buffers still follow the cursor.
TEST_F(DataSetTest, ARingKeepsTheActiveRecordWhenItGrowsOrShrinks) {
  Fill(9, 3);
  Data.MoveBy(4);
  Data.SetBufferCount(7);
  EXPECT_EQ(Id()->AsInteger(), 5);
  Data.SetBufferCount(2);
  EXPECT_EQ(Id()->AsInteger(), 5);
  Data.Next();
  Data.Prior();
  Data.Prior();
  EXPECT_EQ(Id()->AsInteger(), 4);
  EXPECT_EQ(Data.RecNo(), 4);
}

// Bof and Eof are both true when there is no row to stand on, whether closed or empty, and a
// closed dataset reports zero records instead of raising. RecNo is -1 without a stored current
// row, and that includes an insert not yet posted.
TEST_F(DataSetTest, ClosedAndEmptyDatasetsStandAtBothEnds) {
  Data.FieldDefs().Add("ID", ftInteger);
  EXPECT_TRUE(Data.Bof() && Data.Eof());
  EXPECT_EQ(Data.RecordCount(), 0);
  Data.Open();
  EXPECT_TRUE(Data.Bof() && Data.Eof() && Data.IsEmpty());
  EXPECT_EQ(Data.RecNo(), -1);
  EXPECT_TRUE(Id()->IsNull());
  Data.Insert();
  EXPECT_EQ(Data.RecNo(), -1);
  Data.Cancel();
  EXPECT_TRUE(Data.Bof() && Data.Eof());
}

TEST_F(DataSetTest, BookmarksReachTheirRowsAndAVanishedOneKeepsThePosition) {
  Fill(5, 2);
  Data.MoveBy(3);
  TBookmark four = Data.GetBookmark();
  ASSERT_EQ(four.size(), 8u);
  Data.First();
  TBookmark one = Data.GetBookmark();
  Data.GotoBookmark(four);
  EXPECT_EQ(Id()->AsInteger(), 4);
  EXPECT_LT(Data.CompareBookmarks(one, four), 0);
  EXPECT_EQ(Data.CompareBookmarks(four, four), 0);
  // An empty bookmark compares as 1 against a real one.
  EXPECT_EQ(Data.CompareBookmarks(TBookmark{}, four), 1);
  EXPECT_TRUE(Data.BookmarkValid(one));
  // The row is removed without going through the dataset, so bookmark one now points to nothing
  // while the cursor still stands on row 4.
  Data.DeleteRowBehind(0);
  EXPECT_FALSE(Data.BookmarkValid(one));
  Data.TraceEvents();
  Data.Log().clear();
  EXPECT_EQ(MessageOf([&] { Data.GotoBookmark(one); }), "Tab: Record not found");
  // AfterScroll is absent because the jump failed. The reads that follow show that row 4 is still
  // current and that Next goes on to row 5 from there.
  EXPECT_EQ(Data.Log(), (Trace{"BeforeScroll", "InternalGotoBookmark"}));
  EXPECT_EQ(Id()->AsInteger(), 4);
  Data.Next();
  EXPECT_EQ(Id()->AsInteger(), 5);
  Data.Insert();
  // A row being inserted has no stored record yet, so its bookmark is empty.
  EXPECT_TRUE(Data.GetBookmark().empty());
  Data.Cancel();
}

// Record number 9 lies beyond the four rows, so the move raises and the dataset stays on record 3.
TEST_F(DataSetTest, RecNoCountsFromOneAndMovesThere) {
  Fill(4, 3);
  Data.SetRecNo(3);
  EXPECT_EQ(Id()->AsInteger(), 3);
  EXPECT_EQ(Data.RecNo(), 3);
  EXPECT_EQ(MessageOf([this] { Data.SetRecNo(9); }), "Tab: Record not found");
  EXPECT_EQ(Data.RecNo(), 3);
}

// Moving away settles a pending change. A modified edit is posted by Next, while an insert with
// nothing assigned is cancelled, which leaves the count at 2.
TEST_F(DataSetTest, CheckBrowseModePostsWhenModifiedAndCancelsOtherwise) {
  Fill(2);
  Data.Edit();
  Name()->SetAsString("changed");
  EXPECT_TRUE(Data.Modified());
  Data.Next();  // posts first
  Data.Prior();
  EXPECT_EQ(Name()->AsString(), "changed");
  Data.Insert();
  Data.Next();  // nothing typed: the insert is cancelled
  EXPECT_EQ(Data.RecordCount(), 2);
}

// One field made beforehand is enough to stop default fields from being created: the count is 1
// although there are two definitions. Binding ignores case, so "name" finds NAME, and FieldNo is
// the one-based position of the definition. Close resets FieldNo to 0 but keeps the field.
TEST_F(DataSetTest, FieldsMadeBeforeOpenAreBoundByNameAndKept) {
  Data.FieldDefs().Add("ID", ftInteger);
  Data.FieldDefs().Add("NAME", ftString, 20);
  auto* name = new TStringField(&Data, 20);
  name->SetFieldName("name");
  name->SetDataSet(&Data);
  Data.Open();
  EXPECT_EQ(Data.FieldCount(), 1);
  EXPECT_EQ(name->FieldNo(), 2);
  Data.Close();
  EXPECT_EQ(Data.FieldCount(), 1);
  EXPECT_EQ(name->FieldNo(), 0);
  // A field whose name has no definition makes Open fail, and the dataset must stay closed. The
  // next Open fails in the same stage because the field's type differs from the definition's.
  name->SetFieldName("MISSING");
  EXPECT_EQ(MessageOf([this] { Data.Open(); }), "Field 'MISSING' not found");
  EXPECT_FALSE(Data.Active());
  auto* id = new TFloatField(&Data);
  id->SetFieldName("ID");
  id->SetDataSet(&Data);
  name->SetFieldName("NAME");
  EXPECT_EQ(MessageOf([this] { Data.Open(); }),
            "Type mismatch for field 'ID', expecting: Float actual: Integer");
  delete id;
  // A calculated field needs no definition: it is bound as number -1 and reads as null here, as
  // nothing computes it.
  auto* total = new TIntegerField(&Data);
  total->SetFieldName("TOTAL");
  total->SetFieldKind(fkCalculated);
  total->SetDataSet(&Data);
  Data.Open();
  EXPECT_EQ(Data.FieldCount(), 2);
  EXPECT_EQ(name->FieldNo(), 2);
  EXPECT_EQ(total->FieldNo(), -1);
  EXPECT_TRUE(total->IsNull());
}

// A definition of unknown type gets no field but still takes up a number, so NAME is the second
// field with FieldNo 3. The default fields go at Close, whereas the definitions stay and can be
// extended before the next Open.
TEST_F(DataSetTest, DefaultFieldsFollowTheDefinitionsAndGoWithTheClose) {
  Data.FieldDefs().Add("ID", ftInteger, 0, true);
  Data.FieldDefs().Add("ODD", ftUnknown);
  Data.FieldDefs().Add("NAME", ftString, 7);
  Data.Open();
  ASSERT_EQ(Data.FieldCount(), 2);
  EXPECT_TRUE(Data.Fields()[0]->Required());
  EXPECT_EQ(Data.Fields()[1]->FieldNo(), 3);
  EXPECT_EQ(Data.Fields()[1]->Size(), 7);
  EXPECT_EQ(Data.FindField("Name"), Data.Fields()[1]);
  EXPECT_EQ(Data.FindField("NAMEX"), nullptr);
  Data.Close();
  // Case is ignored beyond ASCII too, so "à" matches "À", but the accent counts and "citta" is not
  // found.
  Data.FieldDefs().Add("CITTÀ", ftString, 5);
  Data.Open();
  EXPECT_NE(Data.FindField("città"), nullptr);
  EXPECT_EQ(Data.FindField("citta"), nullptr);
  EXPECT_EQ(Data.FindField("nope"), nullptr);
  Data.Close();
  EXPECT_EQ(Data.FieldCount(), 0);
}

// Positions count from zero while FieldNo counts from one, so the item at 1 has number 2. Assign
// copies the definitions without marking the list as updated; Update sets that mark and Clear
// takes it away.
TEST_F(DataSetTest, FieldDefinitionsListAndCopy) {
  TFieldDefs defs(nullptr);
  defs.Add("A", ftInteger);
  defs.Add("B", ftString, 10, true);
  EXPECT_EQ(defs.IndexOf("b"), 1);
  EXPECT_EQ(defs.IndexOf("C"), -1);
  EXPECT_EQ(defs.Items(1).FieldNo(), 2);
  EXPECT_EQ(MessageOf([&] { defs.Add("", ftInteger); }), "Field name missing");
  TFieldDefs copy(nullptr);
  copy.Assign(defs);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_TRUE(copy.Find("B").Required());
  EXPECT_FALSE(copy.Updated());
  copy.Update();
  EXPECT_TRUE(copy.Updated());
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_FALSE(copy.Updated());
}

// Reading the definitions needs only InternalInitFieldDefs, followed by InternalClose to let go of
// the cursor. The dataset is not opened for it, and stays inactive.
TEST_F(DataSetTest, UpdatingDefinitionsOfAClosedDatasetAsksItsCursor) {
  Data.FieldDefs().Add("ID", ftInteger);
  Data.FieldDefs().Update();
  EXPECT_EQ(Data.Log(), (Trace{"InternalInitFieldDefs", "InternalClose"}));
  EXPECT_FALSE(Data.Active());
}

TEST_F(DataSetTest, AnEditingDatasetIsDestroyedQuietly) {
  // The recorder is declared outside the inner block, so it is still there when the dataset is
  // destroyed at the block's end. The failing close must end up in the recorder, since an
  // exception leaving a destructor would end the program.
  TRecordedExceptions recorded;
  {
    TMemoryDataSet data;
    data.FieldDefs().Add("ID", ftInteger);
    data.Open();
    data.Append();
    data.FieldByName("ID")->SetAsInteger(1);
    data.Post();
    data.Edit();
    data.FieldByName("ID")->SetAsInteger(2);
    data.FailOn("InternalClose", 1, "close failed");
  }
  EXPECT_EQ(recorded.Messages, (std::vector<std::string>{"close failed"}));
}

TEST_F(DataSetTest, TheHandlerHearsFailuresButNeverAbort) {
  TRecordedExceptions recorded;
  try {
    throw EDatabaseError("reported");
  } catch (...) {
    // The handler is not passed the exception, so it has to be called inside the catch block,
    // while that exception is still the current one.
    HandleException(nullptr);
  }
  try {
    Abort();
  } catch (...) {
    HandleException(nullptr);
  }
  EXPECT_EQ(recorded.Messages, (std::vector<std::string>{"reported"}));
}

// Deleting a component takes it off its owner's list, and deleting an owner destroys what remains
// on it, so child needs no delete of its own. The deleted pointers are used afterwards only for
// comparison.
TEST(Component, OwnersDestroyWhatTheyOwnAndListenersHearOfIt) {
  struct Listener : TComponent {
    using TComponent::TComponent;
    std::vector<TComponent*> removed;
    std::vector<bool> ownerDestroying;
    void Notification(TComponent* component, TOperation operation) override {
      if (operation != opRemove) return;
      removed.push_back(component);
      // The owner can still be read during the notification. This tells a component deleted alone
      // (grandchild, false) from one going down with its owner (child, true).
      ownerDestroying.push_back(component->Owner() && component->Owner()->IsDestroying());
    }
  };
  Listener listener(nullptr);
  auto* owner = new TComponent(nullptr);
  auto* child = new TComponent(owner);
  auto* grandchild = new TComponent(child);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(grandchild->Owner(), child);
  grandchild->FreeNotification(&listener);
  delete grandchild;
  EXPECT_EQ(child->ComponentCount(), 0);
  child->FreeNotification(&listener);
  delete owner;
  EXPECT_EQ(listener.removed, (std::vector<TComponent*>{grandchild, child}));
  EXPECT_EQ(listener.ownerDestroying, (std::vector<bool>{false, true}));
}

// The prefix and its colon appear only for a component with a name, and the formatted variant
// follows the same rule.
TEST(Component, DatabaseErrorPutsTheNameFirstOnlyWhenThereIsOne) {
  TComponent named(nullptr);
  named.SetName("Query1");
  TComponent anonymous(nullptr);
  EXPECT_EQ(MessageOf([&] { DatabaseError("bad", &named); }), "Query1: bad");
  EXPECT_EQ(MessageOf([&] { DatabaseError("bad", &anonymous); }), "bad");
  EXPECT_EQ(MessageOf([&] { DatabaseErrorFmt("n=%d", {3}, &named); }), "Query1: n=3");
}

}  // namespace
}  // namespace orv
