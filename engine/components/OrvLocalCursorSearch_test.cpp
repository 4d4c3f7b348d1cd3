// The local cursor's restricted views and searches on a MEMORY table: filters, DISTINCT, Locate,
// matching and FindKey, each answered in the cursor's order and within its view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/OrvLocalCursor.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TMemorySession;
using testing::TMemoryTableCursor;

// ITEMS: ID and N INTEGER, NAME VARCHAR(10), an index IX_N on N; rows ID 1..20 with N = ID mod 4
// and NAME "a", "b" or "c" by ID mod 3.
class LocalCursorSearch : public ::testing::Test {
protected:
  LocalCursorSearch() {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    for (const auto& [name, type, size] :
         {std::tuple{"ID", aftInteger, 0}, {"N", aftInteger, 0}, {"NAME", aftString, 10}}) {
      testing::AddField(fields, name, type, size);
    }
    testing::AddIndex(indexes, "IX_N", {"N"}, {"CASE"}, {"ASC"});
    FTable->CreateTable(fields, indexes, constraints);
    FTable.Open();
    for (int32_t id = 1; id <= 20; ++id) {
      FTable.NewRecord();
      FTable.SetInt("ID", id);
      FTable.SetInt("N", id % 4);
      // ID 1 gets "b", ID 2 "c" and ID 3 "a", since the remainder is added to 'a'.
      FTable.SetText("NAME", std::string(1, static_cast<char>('a' + id % 3)));
      // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and cannot
      // be used in a constructor.
      EXPECT_EQ(FTable.Insert(), 0);
    }
  }
  // The IDs of the view in the cursor's order.
  std::vector<int32_t> IDs() {
    std::vector<int32_t> ids;
    // This places the cursor before the first record, so the first Next of the loop reads that
    // record and does not skip it.
    FTable->InternalFirst();
    while (FTable.Next()) ids.push_back(*FTable.GetInt("ID"));
    return ids;
  }

  // The order of these members matters: they are destroyed in reverse, so the cursor goes before
  // the session it uses, and the session before the databases.
  testing::TScopedEngineDatabases FDatabases;
  TMemorySession FSession;
  TMemoryTableCursor FTable{FSession, "ITEMS"};
};

TEST_F(LocalCursorSearch, FilterRestrictsTheViewUntilItIsDeactivated) {
  FTable->ActivateFilters("N = 3 AND NAME <> 'a'", false, false);
  // N = 3 holds for 3, 7, 11, 15 and 19; of these, 3 and 15 are multiples of 3 and so have the
  // name 'a'.
  EXPECT_EQ(IDs(), (std::vector<int32_t>{7, 11, 19}));
  EXPECT_EQ(FTable->GetRecordCount(), 3);
  // Record numbers count within the filtered view, so number 2 is ID 11 and not ID 2.
  FTable->SetRecNo(2);
  ASSERT_EQ(FTable->GetRecordBuffer(grmCurrent), grrOK);
  EXPECT_EQ(FTable.GetInt("ID"), 11);

  // A filter that does not parse leaves none.
  EXPECT_EQ(NativeErrorOf([&] { FTable->ActivateFilters("N = 3 N", false, false); }), 20464);
  EXPECT_EQ(FTable->GetRecordCount(), 20);
  FTable->ActivateFilters("N = 0", false, false);
  FTable->DeactivateFilters();
  EXPECT_EQ(IDs().size(), 20u);
}

TEST_F(LocalCursorSearch, DeletingAVisibleRecordKeepsTheFilteredViewCurrent) {
  FTable->ActivateFilters("N = 1", false, false);
  ASSERT_EQ(FTable->GetRecordCount(), 5);
  // The view is 1, 5, 9, 13, 17, so the record to delete is ID 5.
  FTable->SetRecNo(2);
  ASSERT_EQ(FTable->GetRecordBuffer(grmCurrent), grrOK);
  // The delete takes the record's ID from the bookmark bytes of the current buffer, not from
  // CurrentRecordID, so the ID is stored there first.
  FTable->CurrentRecordID.Store(FTable.Current() + FTable->GetBookmarkOffset());
  ASSERT_EQ(FTable.Delete(), 0);
  // Checked before the next count or read, either of which might bring an outdated bitmap up to
  // date and hide the difference.
  EXPECT_FALSE(FTable->GetRecordBitmap()->GetOutdated());
  EXPECT_EQ(FTable->GetRecordCount(), 4);
  EXPECT_EQ(IDs(), (std::vector<int32_t>{1, 9, 13, 17}));
}

TEST_F(LocalCursorSearch, DistinctShowsTheFirstRecordOfEachKey) {
  FTable->ApplyDistinct({"N"}, {"ASC"}, {"CASE"});
  EXPECT_EQ(FTable->GetIndexName(), "IX_N");
  // The keys come in the order 0, 1, 2, 3, and each shows its lowest ID: 4 is the first multiple
  // of 4.
  EXPECT_EQ(IDs(), (std::vector<int32_t>{4, 1, 2, 3}));
  EXPECT_EQ(FTable->GetRecordCount(), 4);
  // Over a column without an index, one is made for the cursor.
  FTable->ApplyDistinct({"NAME"}, {"ASC"}, {"CASE"});
  EXPECT_NE(FTable->GetIndexName(), "IX_N");
  // Here 'a' first occurs at ID 3, 'b' at 1 and 'c' at 2.
  EXPECT_EQ(IDs(), (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(LocalCursorSearch, LocateAndMatchFindTheFirstRecordInTheCursorsOrder) {
  FTable->SetIndexName("IX_N");
  ASSERT_TRUE(FTable->Locate("NAME", {TVariant::FromString(AnsiString("c"))}, false, false, false));
  // The N = 0 group starts with 4 and 8; 4 is a "b" and 8 the first "c". In storage order the
  // answer would have been ID 2.
  EXPECT_EQ(FTable.GetInt("ID"), 8);  // N = 0 comes first in IX_N's order
  ASSERT_TRUE(FTable->Locate("N;NAME", {TVariant::FromInteger(1), TVariant::FromString(AnsiString("b"))},
                             true, false, false));
  EXPECT_EQ(FTable.GetInt("ID"), 1);

  const TOrvPageItemID before = FTable->CurrentRecordID;
  // A search without a match must leave the cursor on its record and set neither end-of-table
  // flag.
  EXPECT_FALSE(FTable->Locate("NAME", {TVariant::FromString(AnsiString("z"))}, false, false, false));
  EXPECT_EQ(FTable->CurrentRecordID, before);
  EXPECT_FALSE(FTable->FirstPosition || FTable->LastPosition);

  TOrvVariant seventeen;
  seventeen.SetAsInteger(17);
  ASSERT_TRUE(FTable->IsAnyRecordMatchCondition("ID", doGE, seventeen));
  // IDs 17 to 20 all match, but 20 is the only one with N = 0, so it leads in IX_N's order.
  EXPECT_EQ(FTable.GetInt("ID"), 20);  // N = 0
}

TEST_F(LocalCursorSearch, FindKeySearchesTheActiveIndex) {
  uint8_t* key = FTable->AllocateKeyRecordBuffer();
  FTable->InternalInitKeyBuffer(key);
  TOrvVariant two;
  two.SetAsInteger(2);
  // Field numbers start at 0, so 1 is N, the column that IX_N is built on.
  FTable->SetFieldValue(two, 1, true, key);
  FTable->SetKeyBuffer(key, 1);
  // No index is active yet, so the search raises an error instead of answering false.
  EXPECT_EQ(NativeErrorOf([&] { FTable->FindKey(scEqual); }), 20258);

  FTable->SetIndexName("IX_N");
  ASSERT_TRUE(FTable->FindKey(scEqual));
  ASSERT_EQ(FTable->GetRecordBuffer(grmCurrent), grrOK);
  // N = 2 is shared by 2, 6, 10, 14 and 18, and the search stops at the first of them.
  EXPECT_EQ(FTable.GetInt("ID"), 2);
  ASSERT_TRUE(FTable->FindKey(scGreater));
  ASSERT_EQ(FTable->GetRecordBuffer(grmCurrent), grrOK);
  // The greater search passes over the whole N = 2 group to the first record of the next key, N =
  // 3.
  EXPECT_EQ(FTable.GetInt("ID"), 3);
  // The cursor lets go of the key buffer before it is freed, so it does not keep a pointer to
  // released memory.
  FTable->SetKeyBuffer(nullptr, 0);
  FTable->FreeRecordBuffer(key);
}

TEST_F(LocalCursorSearch, BatchUpdatesAreTakenOnlyOutsideATransaction) {
  FTable->BeginBatchUpdate();
  EXPECT_TRUE(FTable->GetInBatchUpdate());
  FTable.NewRecord();
  FTable.SetInt("ID", 21);
  FTable.SetInt("N", 1);
  ASSERT_EQ(FTable.Insert(), 0);
  FTable->EndBatchUpdate();
  EXPECT_FALSE(FTable->GetInBatchUpdate());
  // On a MEMORY table ending the batch only clears the flag; the inserted record is counted with
  // the first 20.
  EXPECT_EQ(FTable->GetRecordCount(), 21);
  FTable->BeginBatchUpdate();
  FTable->CancelBatchUpdate();
  EXPECT_FALSE(FTable->GetInBatchUpdate());

  FSession.SetInTransaction(true);
  // The call is ignored without an error, so the flag is the only sign that no batch was begun.
  FTable->BeginBatchUpdate();
  EXPECT_FALSE(FTable->GetInBatchUpdate());
  FSession.SetInTransaction(false);
}

}  // namespace
}  // namespace orv
