// Scans of the B-tree record index: condition walks against brute force, DISTINCT over a record
// bitmap, and range estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvScanConditions.h"
#include "platform/os/Random.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedRandom.h"
#include "testing/TestIndexTable.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TTestCursor;
using testing::TTestIndexTable;

// The cursor and the direct calls on the index must use the same session, so that the scans see
// what the cursor inserted.
constexpr int32_t Session = 0;

// Tests insert their records first and then call IndexOn, so the index is built over rows that are
// already there. Tests that look records up by ID also have to fill FIDs themselves.
class BTreeIndexScan : public ::testing::Test {
protected:
  BTreeIndexScan() {
    FTable.AddField("ID", bftSignedInt32);
    FTable.AddField("N", bftSignedInt32);
    FTable.AddField("NAME", bftVarchar, 20);
    FTable.Open();
    FCursor = std::make_unique<TTestCursor>(FTable, Session);
  }

  // The index is named after its column, so a test can build one index per column without a clash.
  // The cast holds as long as OpenIndex hands out B-tree indexes for such definitions.
  TOrvBTreeRecordIndex& IndexOn(const std::string& field) {
    TOrvIndexDef def;
    def.SetName("BY_" + field);
    def.AssignByNames({field}, {""}, {""});
    return static_cast<TOrvBTreeRecordIndex&>(
        FTable.Indexes().OpenIndex(FTable.Indexes().CreateIndex(FCursor.get(), def)));
  }
  // IDs count up from 1 in insert order. The record id is only returned; a caller that pushes it
  // to FIDs after each insert finds record ID k at FIDs[k - 1].
  TOrvPageItemID Insert(int32_t n, const std::string& name = "") {
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    FCursor->SetInt("N", n);
    FCursor->SetText("NAME", name);
    return FCursor->Insert();
  }
  // A condition on N over the given index.
  void Condition(TOrvScanSearchCondition& condition, const TOrvIndex& index,
                 TOrvSearchCondition op, int32_t n) {
    // This replaces the cursor's current record, so the key is copied into the condition's own
    // buffer; two conditions made one after the other keep their separate keys.
    FCursor->NewRecord();
    FCursor->SetInt("N", n);
    condition.AllocateKeyRecordBuffer(FTable.RecordSize());
    std::memcpy(condition.KeyRecordBuffer, FCursor->GetCurrentRecordBuffer(), FTable.RecordSize());
    condition.Condition = op;
    condition.KeyFieldCount = 1;
    condition.IndexID = index.GetIndexDef()->GetObjectID();
  }
  // The IDs a scan returns from the start, or from the record currentID onwards.
  std::vector<int32_t> Scan(TOrvIndex& index, bool forward, TOrvScanSearchCondition& start,
                            TOrvScanSearchCondition* end, int32_t currentID = 0) {
    std::unique_ptr<TOrvIndexSearchInfo> info = index.CreateSearchInfo();
    // currentID 0 means no current record, which works because real IDs begin at 1.
    TOrvPageItemID id = currentID ? FIDs[currentID - 1] : TOrvPageItemID{};
    // FindRecord locates the current record's entry from its key, so the buffer must hold that
    // record before the first call.
    if (currentID) FCursor->Edit(id);
    std::vector<int32_t> ids;
    // restart is true at most for the first call; a second one on the same search info would raise
    // 20078. When a current record is given it is false from the beginning.
    for (bool restart = currentID == 0;
         index.FindRecord(Session, restart, forward, start, end, FCursor->GetCurrentRecordBuffer(),
                          id, *info);
         restart = false) {
      // Loads the found record so that its ID can be read. The walk itself goes on from the
      // position in the search info, not from this buffer.
      FCursor->Edit(id);
      ids.push_back(FCursor->GetInt("ID"));
    }
    return ids;
  }

  TTestIndexTable FTable;
  std::unique_ptr<TTestCursor> FCursor;
  // Record ids in insert order, looked up by ID - 1.
  std::vector<TOrvPageItemID> FIDs;
  int32_t FLastID = 0;
};

TEST_F(BTreeIndexScan, SingleConditionScansTheRunOfKeysThatSatisfyIt) {
  // IDs 1 to 4 get the keys 3, 5, 5, 7, so the run of fives is IDs 2 and 3.
  for (const int32_t n : {3, 5, 5, 7}) FIDs.push_back(Insert(n));
  TOrvBTreeRecordIndex& index = IndexOn("N");
  TOrvScanSearchCondition equal5, greater5;
  Condition(equal5, index, scEqual, 5);
  Condition(greater5, index, scGreater, 5);
  EXPECT_EQ(Scan(index, true, equal5, nullptr), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(Scan(index, false, equal5, nullptr), (std::vector<int32_t>{3, 2}));
  // Backward, the walk starts at the highest entry above 5 and ends at the lowest one; both are
  // the 7, so one record comes back.
  EXPECT_EQ(Scan(index, false, greater5, nullptr), (std::vector<int32_t>{4}));
  // Continuing from a current record: after it within the run, or from the start when it lies
  // before the run.
  EXPECT_EQ(Scan(index, true, equal5, nullptr, 2), (std::vector<int32_t>{3}));
  EXPECT_EQ(Scan(index, true, equal5, nullptr, 1), (std::vector<int32_t>{2, 3}));
  // Record 4 has key 7 and lies before the backward start, the last 5, so the whole run is
  // answered.
  EXPECT_EQ(Scan(index, false, equal5, nullptr, 4), (std::vector<int32_t>{3, 2}));
  TOrvScanSearchCondition equal6;
  Condition(equal6, index, scEqual, 6);
  // 6 falls between existing keys: the search for the start fails and the scan ends on its first
  // call.
  EXPECT_TRUE(Scan(index, true, equal6, nullptr).empty());

  std::unique_ptr<TOrvIndexSearchInfo> info = index.CreateSearchInfo();
  TOrvPageItemID id;
  // A null record buffer will do here, since a restart does not look up a current record.
  ASSERT_TRUE(index.FindRecord(Session, true, true, equal5, nullptr, nullptr, id, *info));
  EXPECT_EQ(NativeErrorOf([&] {
              index.FindRecord(Session, true, true, equal5, nullptr, nullptr, id, *info);
            }),
            20078);
}

// Random bounds over many leaves, both directions, from the start and from a current record:
// every scan returns exactly the records whose N satisfies both bounds, in index order.
TEST_F(BTreeIndexScan, BoundedScansMatchBruteForce) {
  testing::TScopedRandom seeded(41);
  std::vector<std::pair<int32_t, int32_t>> model;  // (N, ID) in index order once sorted
  for (int32_t i = 0; i < 2500; ++i) {
    const int32_t n = Random(200);
    // Equal N are ordered by ID in the sorted model, which matches the index because its ties
    // follow the insert order.
    FIDs.push_back(Insert(n));
    model.emplace_back(n, FLastID);
  }
  std::sort(model.begin(), model.end());
  TOrvBTreeRecordIndex& index = IndexOn("N");
  // Written out here rather than taken from the engine, so the expected result does not depend on
  // the code under test.
  const auto satisfies = [](TOrvSearchCondition op, int32_t n, int32_t key) {
    switch (op) {
      case scEqual: return n == key;
      case scLower: return n < key;
      case scGreater: return n > key;
      case scLowerEqual: return n <= key;
      default: return n >= key;
    }
  };
  const TOrvSearchCondition lowers[] = {scGreater, scGreaterEqual, scEqual};
  const TOrvSearchCondition uppers[] = {scLower, scLowerEqual};
  for (int32_t round = 0; round < 60; ++round) {
    const TOrvSearchCondition lowerOp = lowers[Random(3)];
    const TOrvSearchCondition upperOp = uppers[Random(2)];
    // Keys run from -5 to 204 while N stays within 0 to 199, so some bounds lie outside the data,
    // and the upper key may be below the lower one.
    const int32_t lowerKey = Random(210) - 5, upperKey = Random(210) - 5;
    const bool forward = Random(2) == 0;
    // Equality bounds both ends alone, so the upper condition is left out of the scan and of the
    // expected list.
    const bool paired = lowerOp != scEqual;
    // About one round in three continues from a random record, which need not lie within the
    // bounds.
    const int32_t currentID = Random(3) == 0 ? 1 + Random(FLastID) : 0;
    SCOPED_TRACE(::testing::Message() << lowerOp << " " << lowerKey << " / " << upperOp << " "
                                      << upperKey << " forward " << forward << " from "
                                      << currentID);
    TOrvScanSearchCondition lower, upper;
    Condition(lower, index, lowerOp, lowerKey);
    Condition(upper, index, upperOp, upperKey);
    std::vector<int32_t> expected;
    bool passedCurrent = currentID == 0;
    std::vector<std::pair<int32_t, int32_t>> order = model;
    if (!forward) std::reverse(order.begin(), order.end());
    for (const auto& [n, id] : order) {
      const bool accepted =
          satisfies(lowerOp, n, lowerKey) && (!paired || satisfies(upperOp, n, upperKey));
      if (accepted && passedCurrent) expected.push_back(id);
      // Set after the test above, so the current record itself is not expected, only those behind
      // it in walk order.
      passedCurrent = passedCurrent || id == currentID;
    }
    // A backward walk begins at the upper bound and ends at the lower one, so the two change
    // places.
    TOrvScanSearchCondition& start = paired && !forward ? upper : lower;
    TOrvScanSearchCondition* end = paired ? (forward ? &upper : &lower) : nullptr;
    ASSERT_EQ(Scan(index, forward, start, end, currentID), expected);
  }
}

TEST_F(BTreeIndexScan, DistinctKeepsTheFirstRecordOfEachRunOfEqualKeys) {
  for (const char* name : {"b", "a", "b", "a", "b"}) FIDs.push_back(Insert(0, name));
  TOrvBTreeRecordIndex& index = IndexOn("NAME");
  const int32_t indexID = index.GetIndexDef()->GetObjectID();
  // In index order: a(2) a(4) b(1) b(3) b(5).
  const auto visibleIDs = [&](TOrvRecordBitmap& bitmap) {
    std::vector<int32_t> ids;
    TOrvBTreeIndexPosition position;
    // Record numbers in the bitmap count visible records from 1, so hidden ones leave no gaps.
    for (int64_t recNo = 1; recNo <= bitmap.GetRecordCount(); ++recNo) {
      bitmap.GetIndexPosByRecNo(indexID, recNo, position);
      TOrvPageItemID id;
      index.GetRecordIDByIndexPosition(Session, position, id);
      FCursor->Edit(id);
      ids.push_back(FCursor->GetInt("ID"));
    }
    return ids;
  };
  const auto bitmapOf = [&](std::vector<int32_t> shownIDs) {
    auto bitmap = std::make_unique<TOrvRecordBitmap>(&FTable);
    for (const int32_t id : shownIDs) {
      FCursor->Edit(FIDs[id - 1]);
      // The bitmap is addressed by index position, so each record's entry is looked up first
      // through its key.
      TOrvBTreeIndexPosition position;
      EXPECT_TRUE(index.GetIndexPosition(Session, FIDs[id - 1], FCursor->GetCurrentRecordBuffer(),
                                         position));
      bitmap->ShowRecord(indexID, position);
    }
    return bitmap;
  };

  auto all = bitmapOf({1, 2, 3, 4, 5});
  EXPECT_EQ(visibleIDs(*all), (std::vector<int32_t>{2, 4, 1, 3, 5}));
  index.ApplyDistinctToRecordBitmap(Session, *all, 1);
  EXPECT_EQ(visibleIDs(*all), (std::vector<int32_t>{2, 1}));
  // Records the bitmap already hides are passed over: the first visible of each run stays.
  auto some = bitmapOf({4, 3, 5});
  index.ApplyDistinctToRecordBitmap(Session, *some, 1);
  // Record 2 is not shown, so 4 is the first visible a; 3 comes before 5 among the visible b
  // records.
  EXPECT_EQ(visibleIDs(*some), (std::vector<int32_t>{4, 3}));
}

// A bitmap numbered by index positions: record numbers and walks follow the index order.
TEST_F(BTreeIndexScan, IndexBasedBitmapFollowsIndexOrder) {
  testing::TScopedRandom seeded(7);
  for (int32_t i = 0; i < 1500; ++i) FIDs.push_back(Insert(Random(400)));
  TOrvBTreeRecordIndex& index = IndexOn("N");
  const int32_t indexID = index.GetIndexDef()->GetObjectID();
  TOrvRecordBitmap bitmap(&FTable);
  std::vector<TOrvPageItemID> expected;  // records with an even N, in index order
  TOrvBTreeIndexPosition position;
  for (int64_t recNo = 1; recNo <= 1500; ++recNo) {
    const TOrvPageItemID id = index.GetRecordIDByRecNo(Session, recNo);
    FCursor->Edit(id);
    if (FCursor->GetInt("N") % 2) continue;
    ASSERT_TRUE(index.GetIndexPosition(Session, id, FCursor->GetCurrentRecordBuffer(), position));
    bitmap.ShowRecord(indexID, position);
    expected.push_back(id);
    // Records are shown in index order, so the one just added is the last visible one and its
    // number equals the count so far.
    EXPECT_EQ(bitmap.GetRecNoByIndexPos(indexID, position),
              static_cast<int64_t>(expected.size()));
  }
  ASSERT_EQ(bitmap.GetRecordCount(), static_cast<int64_t>(expected.size()));
  for (const bool forward : {true, false}) {
    std::vector<TOrvPageItemID> walked;
    TOrvBTreeIndexPosition current, found;
    for (bool restart = true; bitmap.FindRecord(restart, forward, current, found, indexID);
         restart = false) {
      TOrvPageItemID id;
      index.GetRecordIDByIndexPosition(Session, found, id);
      walked.push_back(id);
      // The bitmap continues from the position it is handed, so the found one has to become the
      // current one.
      current.Path.Assign(found.Path);
    }
    if (!forward) std::reverse(walked.begin(), walked.end());
    EXPECT_EQ(walked, expected);
  }
}

TEST_F(BTreeIndexScan, RangeEstimatesFollowTheBounds) {
  constexpr int32_t Count = 3000;
  // 7919 and 3000 have no common factor, so N takes each value from 0 to 2999 once, in scattered
  // order: 0, 1919, 838 and so on.
  for (int32_t i = 0; i < Count; ++i) Insert((i * 7919) % Count);
  TOrvBTreeRecordIndex& index = IndexOn("N");
  // Estimates are allowed to be off by up to the entries of one page.
  const int64_t leafEntries = index.GetMaxEntriesPerPage();
  const auto estimate = [&](TOrvSearchCondition op1, int32_t n1, TOrvSearchCondition op2,
                            int32_t n2) {
    TOrvScanSearchCondition a, b;
    Condition(a, index, op1, n1);
    Condition(b, index, op2, n2);
    return index.GetApproxRangeRecordCount(Session, Count, a, b);
  };
  EXPECT_EQ(estimate(scGreaterEqual, Count, scGreaterEqual, Count), 0);
  EXPECT_EQ(estimate(scGreater, 2000, scLower, 1000), 0);  // the bounds cross
  // The upper bound comes first here, which checks that the order of the two conditions does not
  // matter.
  EXPECT_EQ(estimate(scLowerEqual, Count - 1, scGreaterEqual, 0), Count);
  // Two equal upper bounds act as one: the range runs from the first entry to the last below 1500.
  EXPECT_NEAR(estimate(scLower, Count / 2, scLower, Count / 2), Count / 2, leafEntries);
  int64_t previous = 0;
  for (const int32_t upper : {500, 1000, 1500, 2000, 2500}) {
    const int64_t next = estimate(scGreaterEqual, 0, scLower, upper);
    // N holds each value once, so exactly upper records lie below upper.
    EXPECT_NEAR(next, upper, leafEntries);
    EXPECT_GT(next, previous);
    previous = next;
  }
}

}  // namespace
}  // namespace orv
