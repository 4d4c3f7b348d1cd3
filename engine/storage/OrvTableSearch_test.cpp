// The table data's search: what a search reads, Locate and FindKey, the row test of a data set's
// record filter, and the expressions a search leaves as it found them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvTableData.h"
#include "testing/ExprTreeDump.h"
#include "testing/RaisedErrors.h"
#include "testing/TestSearchTable.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TTestDataSet;
using testing::TTestSearchCursor;
using testing::TTestSearchTable;

class TableSearch : public ::testing::Test {
protected:
  // Records ID 1..n with N = ID mod 10 and NAME "a".."e" by ID mod 5, inserted in ID order.
  void Fill(int32_t n) {
    for (int32_t id = 1; id <= n; ++id) {
      Cursor.NewRecord();
      Cursor.SetInt("ID", id);
      Cursor.SetInt("N", id % 10);
      Cursor.SetText("NAME", std::string(1, static_cast<char>('a' + id % 5)));
      IDs.push_back(Cursor.Add());
    }
    Cursor.First();
  }
  // The IDs a walk from the start of the cursor's view meets.
  std::vector<int32_t> Walk() {
    std::vector<int32_t> ids;
    Cursor.First();
    while (Table.GetRecordBuffer(Cursor, grmNext) == grrOK) ids.push_back(Cursor.GetInt("ID"));
    return ids;
  }
  std::string FilterShape() const { return testing::DumpExprTree(Cursor.Filter()->GetRoot()); }

  TTestSearchTable Table;
  TTestSearchCursor Cursor{Table};
  std::vector<TOrvPageItemID> IDs;
};

TEST_F(TableSearch, ContradictoryConditionsReadNoRecord) {
  Fill(200);
  const int32_t byN = Table.IndexOn("N");
  Cursor.SetIndexID(byN);
  Cursor.SetKeyN(6);
  Cursor.ApplyRange(Cursor.GetKeyBuffer(), Cursor.GetKeyBuffer(), 1, 1, false, false);
  Cursor.SetFilter("N = 7");  // outside the range 6..6
  Table.ResetReads();
  EXPECT_EQ(Table.GetRecordBuffer(Cursor, grmNext), grrEOF);
  EXPECT_EQ(Table.GetRecordCount(Cursor), 0);
  EXPECT_EQ(Table.Reads(), 0);
}

// The index reads whole records from key buffers: one said to be shorter is refused.
TEST_F(TableSearch, KeyBufferShorterThanARecordIsRefused) {
  Fill(10);
  Cursor.SetIndexID(Table.IndexOn("N"));
  Cursor.SetKeyN(3);
  Cursor.SetKeyBufferSize(Table.RecordSize() - 1);
  EXPECT_EQ(NativeErrorOf([&] { Table.FindKey(Cursor, scEqual); }), 20372);
  Cursor.ApplyRange(Cursor.GetKeyBuffer(), nullptr, 1, 1, false, false);
  EXPECT_EQ(NativeErrorOf([&] { Table.GetRecordBuffer(Cursor, grmNext); }), 20372);
  Cursor.SetKeyBufferSize(Table.RecordSize());
  ASSERT_EQ(Table.GetRecordBuffer(Cursor, grmNext), grrOK);
  EXPECT_EQ(Cursor.GetInt("ID"), 3);
}

TEST_F(TableSearch, SelectiveEqualityReadsAtMostOneRecord) {
  Fill(500);
  Table.IndexOn("ID", true);
  Table.IndexOn("N");
  Cursor.SetFilter("N > 0 AND ID = 321");
  Table.ResetReads();
  TOrvPageItemID found;
  ASSERT_TRUE(Table.SearchRecords(Cursor, nullptr, nullptr, true, true, &found, nullptr, false));
  EXPECT_EQ(found, IDs[320]);
  EXPECT_LE(Table.Reads(), 1);
}

TEST_F(TableSearch, ActiveBitmapAnswersMovesWithoutScanning) {
  Fill(300);
  Cursor.SetFilter("N > 6");
  ASSERT_EQ(Table.GetRecordCount(Cursor), 90);  // fills the bitmap
  Table.ResetReads();
  ASSERT_EQ(Table.GetRecordBuffer(Cursor, grmNext), grrOK);
  ASSERT_EQ(Table.GetRecordBuffer(Cursor, grmNext), grrOK);
  EXPECT_EQ(Cursor.GetInt("ID"), 8);
  EXPECT_EQ(Table.Reads(), 2);  // the two records moved to, and nothing else
  EXPECT_EQ(Table.GetRecNo(Cursor), 2);
}

// Filling the bitmap of a physical-order view without conditions sets every bit without reading,
// but only while the live records fill the first slots.
TEST_F(TableSearch, UnconditionalFillReadsNothingUntilARecordIsDeleted) {
  Fill(50);
  Table.ResetReads();
  Table.RebuildRecordBitmap(Cursor);
  EXPECT_EQ(Cursor.GetRecordBitmap()->GetRecordCount(), 50);
  EXPECT_EQ(Table.Reads(), 0);

  Cursor.Remove(IDs[9]);
  Table.RebuildRecordBitmap(Cursor);
  EXPECT_EQ(Cursor.GetRecordBitmap()->GetRecordCount(), 49);
  EXPECT_FALSE(Cursor.GetRecordBitmap()->IsRecordVisible(IDs[9]));
}

TEST_F(TableSearch, LocateFindsTheFirstMatchInTheCursorsOrder) {
  Fill(60);
  Cursor.SetIndexID(Table.IndexOn("NAME"));
  auto locate = [&](const std::string& text) {
    TOrvExpression search;
    search.ParseForFilter(Cursor.GetFieldDefs(), text, false, false);
    return Table.Locate(Cursor, &search);
  };
  // N = 3: IDs 3, 13, ..., 53; in NAME order "b" (IDs 6, 16, ...) comes before "d" (3, 13, ...).
  ASSERT_TRUE(locate("N = 3 OR N = 6"));
  EXPECT_EQ(Cursor.GetInt("ID"), 6);
  Cursor.SetFilter("NAME <> 'b'");
  ASSERT_TRUE(locate("N = 3 OR N = 6"));
  EXPECT_EQ(Cursor.GetInt("ID"), 3);

  // Not found: the position is exactly as it was.
  Cursor.Stand(IDs[40]);
  Cursor.LastPosition = true;
  EXPECT_FALSE(locate("N = 11"));
  EXPECT_EQ(Cursor.CurrentRecordID, IDs[40]);
  EXPECT_TRUE(Cursor.LastPosition);
  EXPECT_FALSE(Cursor.FirstPosition);
  EXPECT_EQ(NativeErrorOf([&] { Table.Locate(Cursor, nullptr); }), 10272);
}

TEST_F(TableSearch, FindKeySearchesTheCursorsIndexFromItsKey) {
  Fill(60);
  Cursor.Stand(IDs[0]);
  Cursor.SetKeyN(4);
  EXPECT_EQ(NativeErrorOf([&] { Table.FindKey(Cursor, scEqual); }), 20258);

  Cursor.SetIndexID(Table.IndexOn("N"));
  ASSERT_TRUE(Table.FindKey(Cursor, scEqual));
  EXPECT_EQ(Cursor.CurrentRecordID, IDs[3]);  // of the equal keys, the first record
  Cursor.SetKeyN(8);
  ASSERT_TRUE(Table.FindKey(Cursor, scGreater));
  EXPECT_EQ(Cursor.CurrentRecordID, IDs[8]);  // the first N = 9

  Cursor.SetKeyN(9);
  Cursor.Stand(IDs[20]);
  EXPECT_FALSE(Table.FindKey(Cursor, scGreater));
  EXPECT_EQ(Cursor.CurrentRecordID, IDs[20]);
  EXPECT_FALSE(Cursor.FirstPosition || Cursor.LastPosition);
}

// The data set's filter sees a buffer of its own cursor: the record, then its id at the bookmark.
TEST_F(TableSearch, RecordFilterSeesTheRecordAndItsBookmark) {
  Fill(30);
  TTestDataSet dataSet(Table);
  std::vector<TOrvPageItemID> seen;
  dataSet.Filter = [&](const uint8_t* buffer) {
    seen.push_back(TOrvPageItemID::Load(buffer + Table.RecordSize()));
    int32_t n;
    std::memcpy(&n, buffer + Cursor.GetFieldDefs().GetFieldDefByName("N")->GetMemoryOffset(),
                sizeof n);
    return n == 2;
  };
  Cursor.Dataset = &dataSet;
  Cursor.FilterRecord = &TTestDataSet::FilterRecord;
  EXPECT_EQ(Walk(), (std::vector<int32_t>{2, 12, 22}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), IDs[0]);
}

TEST_F(TableSearch, RecordFilterThatThrowsLeavesExpressionAndCursorAsTheyWere) {
  Fill(40);
  Cursor.SetIndexID(Table.IndexOn("N"));
  Cursor.SetFilter("N >= 2 AND ID <> 0 AND 100 / ID > 10");
  const std::string shape = FilterShape();
  TTestDataSet dataSet(Table);
  dataSet.Filter = [](const uint8_t*) -> bool { throw EOrvException(99, "refused"); };
  Cursor.Dataset = &dataSet;
  Cursor.FilterRecord = &TTestDataSet::FilterRecord;
  Cursor.Stand(IDs[4]);
  EXPECT_EQ(NativeErrorOf([&] { Table.GetRecordBuffer(Cursor, grmNext); }), 99);
  EXPECT_EQ(FilterShape(), shape);
  EXPECT_EQ(Cursor.CurrentRecordID, IDs[4]);
  EXPECT_EQ(Cursor.GetInt("ID"), 5);

  // Without the record filter the same search passes, and the guard still stands first: a
  // record with ID 0 is refused without a division by zero.
  Cursor.FilterRecord = nullptr;
  Cursor.Dataset = nullptr;
  EXPECT_EQ(Walk(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(FilterShape(), shape);
  Cursor.NewRecord();
  Cursor.SetInt("ID", 0);
  Cursor.SetInt("N", 5);
  EXPECT_FALSE(Table.IsRecordAccepted(Cursor));
}

// The table's writes keep the cursor's active bitmap: an insert or update shows or hides the
// record by the row test, a delete hides it and leaves a current bitmap current.
TEST_F(TableSearch, WritesKeepAnActiveBitmapByTheRowTest) {
  Fill(20);
  Cursor.SetFilter("N < 5");
  ASSERT_EQ(Table.GetRecordCount(Cursor), 10);
  TOrvRecordBitmap& bitmap = *Cursor.GetRecordBitmap();
  const auto insert = [&](int32_t n) {
    Cursor.NewRecord();
    Cursor.SetInt("ID", 100 + n);
    Cursor.SetInt("N", n);
    return Cursor.Add();
  };
  EXPECT_TRUE(bitmap.IsRecordVisible(insert(2)));
  EXPECT_FALSE(bitmap.IsRecordVisible(insert(7)));
  EXPECT_EQ(bitmap.GetRecordCount(), 11);
  Cursor.Stand(IDs[3]);  // N 4 becomes 8: out of the view
  Cursor.SetInt("N", 8);
  ASSERT_TRUE(Cursor.Post());
  EXPECT_FALSE(bitmap.IsRecordVisible(IDs[3]));
  EXPECT_EQ(bitmap.GetRecordCount(), 10);

  ASSERT_EQ(Table.GetRecordCount(Cursor), 10);  // rebuilt: the writes moved the table state on
  ASSERT_FALSE(bitmap.GetOutdated());
  Cursor.Remove(IDs[1]);
  EXPECT_FALSE(bitmap.IsRecordVisible(IDs[1]));
  EXPECT_FALSE(bitmap.GetOutdated());
  Table.ResetReads();
  EXPECT_EQ(Table.GetRecordCount(Cursor), 9);
  EXPECT_EQ(Table.Reads(), 0);

  // An index-based bitmap cannot follow a record that moves in the index: it is dropped.
  Cursor.SetIndexID(Table.IndexOn("N"));
  Cursor.DisableRecordBitmap();
  ASSERT_EQ(Table.GetRecordCount(Cursor), 9);
  ASSERT_TRUE(bitmap.GetIndexBased());
  insert(3);
  EXPECT_FALSE(bitmap.GetActive());
  EXPECT_EQ(bitmap.GetSize(), 0);
}

TEST_F(TableSearch, CurrentRecordNoLongerInTheViewIsAnErrorThatLeavesTheCursor) {
  Fill(20);
  Cursor.SetFilter("N <> 4");
  Cursor.Stand(IDs[2]);
  Cursor.SetInt("N", 4);
  ASSERT_TRUE(Cursor.Post());
  Cursor.Stand(IDs[2]);
  EXPECT_EQ(Table.GetRecordBuffer(Cursor, grmCurrent), grrError);
  EXPECT_EQ(Cursor.CurrentRecordID, IDs[2]);
  EXPECT_FALSE(Cursor.FirstPosition || Cursor.LastPosition);
}

}  // namespace
}  // namespace orv
