// The B-tree record index over a table in memory: filling, navigation in key order, record
// numbers, unique checks, entry upkeep on updates, the closest record after a delete, the
// position cache, and scans: condition walks, DISTINCT over a record bitmap, range estimates.
#include "engine/storage/OrvBTreeRecordIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/foundations/OrvBytes.h"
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

// Session of the main cursor and of the direct index calls. One test opens a cursor in session 1
// to delete records from outside.
constexpr int32_t Session = 0;

// Shared by the navigation tests and, through the derived class further down, by the scan tests.
// The table starts without indexes, so a test decides whether its records come before the index,
// which then gets filled from them, or after it, which exercises the upkeep on insert.
class BTreeRecordIndex : public ::testing::Test {
protected:
  BTreeRecordIndex() {
    FTable.AddField("ID", bftSignedInt32);
    FTable.AddField("N", bftSignedInt32);
    // Wide enough for texts of 31 letters, which are longer than the part an index key keeps.
    FTable.AddField("NAME", bftVarchar, 60);
    FTable.Open();
    FCursor = std::make_unique<TTestCursor>(FTable, Session);
  }

  // A permanent index over one column, built over what the table holds.
  int32_t AddIndex(const std::string& field, bool unique = false) {
    TOrvIndexDef def;
    def.SetName("BY_" + field);
    def.AssignByNames({field}, {""}, {""});
    def.SetUnique(unique);
    return FTable.Indexes().CreateIndex(FCursor.get(), def);
  }
  // NAME is not set; the tests using this helper order by N alone.
  TOrvPageItemID InsertN(int32_t n) {
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    FCursor->SetInt("N", n);
    return FCursor->Insert();
  }
  // Opens the index by its ID and casts without a check, so the ID must belong to a B-tree record
  // index such as AddIndex creates.
  TOrvBTreeRecordIndex& Index(int32_t indexID) {
    return static_cast<TOrvBTreeRecordIndex&>(FTable.Indexes().OpenIndex(indexID));
  }
  // The IDs met walking the whole index from one end.
  std::vector<int32_t> Walk(int32_t indexID, TOrvGetRecordMode mode) {
    std::vector<int32_t> ids;
    // Stands the cursor before the first or behind the last record, so the first Move answers the
    // record at that end. The mode must be grmNext or grmPrior.
    mode == grmNext ? FCursor->First() : FCursor->Last();
    while (FCursor->Move(indexID, mode) == grrOK) ids.push_back(FCursor->GetInt("ID"));
    return ids;
  }

  TTestIndexTable FTable;
  std::unique_ptr<TTestCursor> FCursor;
  int32_t FLastID = 0;
};

TEST_F(BTreeRecordIndex, NewIndexHoldsEveryRecordInKeyOrder) {
  testing::TScopedRandom seeded(12);
  std::vector<std::pair<int32_t, int32_t>> model;  // (N, ID)
  // 1500 records over 300 values give about five records per key, so the order among equal keys is
  // tested as well.
  for (int32_t i = 0; i < 1500; ++i) {
    const int32_t n = Random(300);
    InsertN(n);
    model.emplace_back(n, FLastID);
  }
  const int32_t byN = AddIndex("N");
  std::sort(model.begin(), model.end());  // equal keys stay in record id order: the insert order
  std::vector<int32_t> expected;
  for (const auto& [n, id] : model) expected.push_back(id);

  EXPECT_EQ(Walk(byN, grmNext), expected);
  // The walk stops on the Move that finds nothing more, and that Move marks the end it ran into.
  EXPECT_TRUE(FCursor->LastPosition);
  EXPECT_FALSE(FCursor->FirstPosition);
  std::reverse(expected.begin(), expected.end());
  // A backward walk must give the exact reverse, also within runs of equal keys.
  EXPECT_EQ(Walk(byN, grmPrior), expected);
  EXPECT_TRUE(FCursor->FirstPosition);
}

TEST_F(BTreeRecordIndex, RecordNumbersAndRecordIdsAreInverse) {
  // 1200 records over 1000 values: i and i + 1000 get the same N, so 200 keys occur twice. For
  // those the key alone cannot tell the record number; the record id has to decide.
  for (int32_t i = 0; i < 1200; ++i) InsertN((i * 7919) % 1000);
  const int32_t byN = AddIndex("N");
  TOrvBTreeRecordIndex& index = Index(byN);
  for (int64_t recNo = 1; recNo <= 1200; ++recNo) {
    const TOrvPageItemID id = index.GetRecordIDByRecNo(Session, recNo);
    // The way back from record to number searches by key, so the record must be in the buffer.
    FCursor->Edit(id);
    ASSERT_EQ(index.GetRecNoByRecordID(Session, id, FCursor->GetCurrentRecordBuffer()), recNo);
  }
  // Record numbers run from 1 to the count. Both neighbours of that range are refused with the
  // same error.
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 1201); }), 20075);
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 0); }), 20075);
}

// Makes the first leaf's right link lead back to itself and expects an error where a walk along
// the leaves would otherwise not end.
TEST_F(BTreeRecordIndex, LeafChainReturningToAPageIsRefused) {
  for (int32_t i = 0; i < 1200; ++i) InsertN(i);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  const TOrvPageItemID first = index.GetRecordIDByRecNo(Session, 1);
  FCursor->Edit(first);
  TOrvBTreeIndexPosition position;
  ASSERT_TRUE(index.GetIndexPosition(Session, first, FCursor->GetCurrentRecordBuffer(), position));
  ASSERT_GT(position.Path.Count, 1);  // more than one leaf
  // The last item of a path is the leaf.
  const int32_t firstLeaf = position.Path.GetItem(position.Path.Count - 1).PageNo;
  {
    // The inner block lets go of the page before the index reads it again.
    TOrvPageGuard leaf =
        TOrvPageGuard::Get(FTable.Pages(), Session, firstLeaf, TOrvBTreePage::IndexPageType);
    StoreValue(leaf->GetPageData() + 6, firstLeaf);  // RightPageNo: the leaf itself
    leaf->SetIsDirty(true);
  }
  // The last record number lies behind the first leaf, so counting up to it has to follow the
  // changed link.
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 1200); }), 20350);
}

// An empty index has its own error for a lookup by record number, 20074, where a filled one gives
// 20075 for a number out of range. Moving through it gives a result code instead of an exception.
TEST_F(BTreeRecordIndex, EmptyIndexAnswersErrorsAndNoRecords) {
  const int32_t byN = AddIndex("N");
  TOrvBTreeRecordIndex& index = Index(byN);
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 1); }), 20074);
  FCursor->First();
  // The very first step finds no record at all, which is reported as grrError and not as grrEOF.
  EXPECT_EQ(FCursor->Move(byN, grmNext), grrError);
  TOrvNavigationInfo current;
  current.GetRecordMode = grmCurrent;
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordBuffer(Session, current, nullptr, 0); }), 20053);
}

// All three texts agree in the 20 bytes a key keeps, so the unique check has to tell them apart by
// more than the stored key.
TEST_F(BTreeRecordIndex, UniqueIndexOverLongTextsRefusesOnlyDuplicates) {
  const int32_t byName = AddIndex("NAME", true);
  TOrvBTreeRecordIndex& index = Index(byName);
  const std::string prefix(30, 'x');  // longer than the 20 bytes a key keeps
  // A null pointer leaves NAME unset, which makes the key NULL.
  const auto canInsert = [&](const std::string* name) {
    FCursor->NewRecord();
    if (name) FCursor->SetText("NAME", *name);
    return index.CanInsertRecord(Session, FCursor->GetCurrentRecordBuffer());
  };
  // Goes through the cursor, so the index gets its entry by the usual upkeep on insert.
  const auto insert = [&](const std::string* name) {
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    if (name) FCursor->SetText("NAME", *name);
    FCursor->Insert();
  };
  // shortA is exactly the kept part of the other two, the case where a whole text equals the cut
  // form of longer ones.
  const std::string a = prefix + "a", b = prefix + "b", shortA = prefix.substr(0, 20);
  for (const std::string* name : {&a, &b, &shortA}) {
    // Checked before its own insert: from the second name on, the index already holds an entry
    // with the same kept bytes, and the name must still be accepted.
    ASSERT_TRUE(canInsert(name)) << *name;
    insert(name);
  }
  EXPECT_FALSE(canInsert(&a));
  EXPECT_FALSE(canInsert(&b));
  EXPECT_FALSE(canInsert(&shortA));
  const std::string c = prefix + "c";
  // A further text with the same kept bytes but a new ending is still no duplicate.
  EXPECT_TRUE(canInsert(&c));
  // Two NULL keys count as equal.
  EXPECT_TRUE(canInsert(nullptr));
  insert(nullptr);
  EXPECT_FALSE(canInsert(nullptr));
}

TEST_F(BTreeRecordIndex, UpdateTouchesTheIndexOnlyWhenTheKeyChanges) {
  for (int32_t i = 0; i < 10; ++i) InsertN(i * 10);
  const int32_t byN = AddIndex("N");
  // Applies the pages changed by building the index, so that the counts below start from zero.
  FTable.Apply(Session);
  // A session that has changed nothing may have no page info, which counts as zero dirty pages.
  const auto dirtyIndexPages = [&] {
    const TOrvSessionPageInfo* info = FTable.Pages().FindSessionInfo(Session);
    return info ? info->DirtyPages.GetItemCount() : 0;
  };

  // Third in key order: N is 20 and the ID is 3.
  const TOrvPageItemID third = Index(byN).GetRecordIDByRecNo(Session, 3);
  FCursor->Edit(third);
  FCursor->SetInt("ID", 99);  // not indexed
  FCursor->Post();
  EXPECT_EQ(dirtyIndexPages(), 0);

  FCursor->Edit(third);
  FCursor->SetInt("N", 1000);
  FCursor->Post();
  // Changing the key has to take the old entry out and put a new one in, so index pages become
  // dirty.
  EXPECT_GT(dirtyIndexPages(), 0);
  // N went from 20 to 1000, above the largest other key, 90, so the record moves from third place
  // to last. It shows up as 99 because of the first update.
  EXPECT_EQ(Walk(byN, grmNext), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 9, 10, 99}));
}

// When the current record is gone, a step continues from where its entry stood. Landing at the
// start or the end of the run of equal keys instead would repeat or skip records.
TEST_F(BTreeRecordIndex, DeletedCurrentRecordContinuesAmongEqualKeys) {
  std::vector<TOrvPageItemID> ids;
  // IDs are one more than the place in this list: ids[2] is ID 3, the middle 5, and ids[6] is ID
  // 7, the middle 7.
  for (const int32_t n : {1, 5, 5, 5, 6, 7, 7, 7}) ids.push_back(InsertN(n));
  const int32_t byN = AddIndex("N");
  TTestCursor other(FTable, 1);

  // The cursor stands on the middle record of a run of equal keys when another cursor deletes it.
  for (const auto& [middle, mode, expectedID] :
       {std::tuple{2, grmNext, 4}, std::tuple{6, grmPrior, 6}}) {
    SCOPED_TRACE(expectedID);
    FCursor->Edit(ids[middle]);
    // With either flag set Move would start from an end of the index and not from the current
    // record.
    FCursor->FirstPosition = FCursor->LastPosition = false;
    other.Delete(ids[middle]);
    ASSERT_EQ(FCursor->Move(byN, mode), grrOK);
    EXPECT_EQ(FCursor->GetInt("ID"), expectedID);
  }
  // Past the ends of the index.
  FCursor->Edit(ids[7]);
  FCursor->FirstPosition = FCursor->LastPosition = false;
  // ID 8 is the last entry of the index, so nothing follows the place it leaves.
  other.Delete(ids[7]);
  EXPECT_EQ(FCursor->Move(byN, grmNext), grrEOF);
  EXPECT_TRUE(FCursor->LastPosition);
}

// Plants false positions in the cursor's cache. The record a Move then answers shows whether it
// started from the cache or searched for the current record.
TEST_F(BTreeRecordIndex, CachedPositionIsUsedOnlyForItsRecordAndTableState) {
  for (int32_t i = 0; i < 5; ++i) InsertN(i);
  const int32_t byN = AddIndex("N");
  FCursor->First();
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);  // ID 2, remembered
  // A reference to the cursor's live cache, so the changes below affect its next Move.
  TOrvIndexPositionCache& cache = FCursor->GetIndexPositionCache();
  EXPECT_EQ(cache.IndexID, byN);
  EXPECT_EQ(cache.RecordID, FCursor->CurrentRecordID);

  // A cache that claims record 2 stands at the fourth entry is believed while it matches...
  TOrvIndexPositionCache fourth;
  fourth.Position.Assign(cache.Position);
  // Entries count from 0, so 3 is the fourth.
  fourth.Position.Items[fourth.Position.Count - 1].EntryNo = 3;
  cache.Position.Assign(fourth.Position);
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);
  // The step goes from the fourth entry to the fifth. Had the cache been passed over, the step
  // from record 2 would have answered 3.
  EXPECT_EQ(FCursor->GetInt("ID"), 5);
  // ... and ignored once the table state has moved on.
  ASSERT_EQ(FCursor->Move(byN, grmPrior), grrOK);  // ID 4
  // If this position were still believed, the step would go from the first entry to ID 2. With the
  // older table state the index searches for record 4 and answers 5.
  cache.Position.Items[cache.Position.Count - 1].EntryNo = 0;
  cache.TableState -= 1;
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);
  EXPECT_EQ(FCursor->GetInt("ID"), 5);
}

// Takes each random step twice, once with the cursor and its position cache and once from a plain
// copy of its state without a cache, and expects the same answer while the table changes in
// between.
TEST_F(BTreeRecordIndex, StepsFromRememberedPositionsMatchStepsSearchedFromTheRoot) {
  testing::TScopedRandom seeded(35);
  std::vector<TOrvPageItemID> ids;
  for (int32_t i = 0; i < 1500; ++i) ids.push_back(InsertN(Random(200)));
  const int32_t byN = AddIndex("N");
  // Works in the same session, so its changes are visible to the next step of the main cursor.
  TTestCursor editor(FTable, Session);
  // The searched step reads and fills its own record buffer, so the cursor's stays as it was for
  // the Move that follows.
  std::vector<uint8_t> scratch(FTable.RecordSize());
  int32_t remembered = 0;  // steps that started from the cursor's remembered position
  FCursor->First();
  for (int32_t step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    // Another cursor changes the table now and then: a key moved, a record gone, one added.
    const int32_t change = Random(20);
    // Refers into ids, so it must not be read once an element has been erased or added. The victim
    // may be the cursor's current record, which brings in the case of a deleted current record.
    const TOrvPageItemID& victim = ids[Random(static_cast<int32_t>(ids.size()))];
    if (change == 0) {
      editor.Edit(victim);
      editor.SetInt("N", Random(200));
      editor.Post();
    } else if (change == 1) {
      editor.Edit(victim);
      editor.Delete(victim);
      ids.erase(std::find(ids.begin(), ids.end(), victim));
    } else if (change == 2) {
      editor.NewRecord();
      editor.SetInt("ID", ++FLastID);
      editor.SetInt("N", Random(200));
      ids.push_back(editor.Insert());
    }
    // Three steps in four go forward, so the cursor drifts through the index and meets its ends,
    // while still turning back often.
    const TOrvGetRecordMode mode = Random(4) == 0 ? grmPrior : grmNext;
    // The same step searched from the root, with no position remembered.
    TOrvNavigationInfo searched;
    searched.GetRecordMode = mode;
    searched.IndexID = byN;
    // Everything a step depends on is copied before the cursor moves, as Move changes the record,
    // the buffer and the flags.
    searched.RecordID = FCursor->CurrentRecordID;
    std::memcpy(scratch.data(), FCursor->GetCurrentRecordBuffer(), scratch.size());
    searched.RecordBuffer = scratch.data();
    searched.FirstPosition = FCursor->FirstPosition;
    searched.LastPosition = FCursor->LastPosition;
    const TOrvIndexPositionCache& cache = FCursor->GetIndexPositionCache();
    // Counted before the Move, which updates the cache. A step qualifies when it starts from a
    // record, and the cache names that record under the present table state.
    remembered += !FCursor->FirstPosition && !FCursor->LastPosition &&
                  cache.RecordID == FCursor->CurrentRecordID &&
                  cache.TableState == FTable.GetRecordManager()->GetTableState();
    // The null argument stands in the place of a position cache, so this step has to search.
    FTable.Indexes().GetRecordBuffer(Session, searched, nullptr,
                                     FTable.GetRecordManager()->GetTableState());

    ASSERT_EQ(FCursor->Move(byN, mode), searched.GetRecordResult);
    ASSERT_EQ(FCursor->FirstPosition, searched.FirstPosition);
    ASSERT_EQ(FCursor->LastPosition, searched.LastPosition);
    // Ids and contents are compared only when a record was found; at the ends the result and the
    // flags above are what counts.
    if (searched.GetRecordResult == grrOK) {
      ASSERT_EQ(FCursor->CurrentRecordID, searched.RecordID);
      ASSERT_EQ(std::memcmp(FCursor->GetCurrentRecordBuffer(), scratch.data(), scratch.size()), 0);
    }
  }
  // Most steps went the remembered way; the rest searched after a change.
  EXPECT_GT(remembered, 3000);
}

TEST_F(BTreeRecordIndex, DroppedIndexHasNoRootPage) {
  // Enough records for several pages, so the drop has to free more than the root.
  for (int32_t i = 0; i < 800; ++i) InsertN(i);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  FTable.Apply(Session);
  ASSERT_TRUE(FTable.Pages().IsPageAllocated(index.GetIndexDef()->GetRootPageNo()));
  index.DropIndex(Session);
  FTable.Apply(Session);
  EXPECT_EQ(index.GetIndexDef()->GetRootPageNo(), -1);
  // The index is the only one in this table, so no page may remain allocated, whichever level of
  // the tree it belonged to.
  for (int32_t pageNo = 0; pageNo <= FTable.Pages().GetLastAllocatedPageNo(); ++pageNo) {
    EXPECT_FALSE(FTable.Pages().IsPageAllocated(pageNo)) << pageNo;
  }
  // Each operation reports the missing root under its own number, which tells the failing call
  // apart.
  EXPECT_EQ(NativeErrorOf([&] { index.DropIndex(Session); }), 20119);
  EXPECT_EQ(NativeErrorOf([&] { index.EmptyIndex(Session); }), 20120);
  // An insert has to add an entry to the index too, so it fails in the same way.
  EXPECT_EQ(NativeErrorOf([&] { FCursor->Insert(); }), 20127);
}

// A position remembered from before the drop must not carry a step past the missing root.
TEST_F(BTreeRecordIndex, StepsThroughAnIndexWithoutRootAreRefused) {
  for (int32_t i = 0; i < 800; ++i) InsertN(i);
  const int32_t byN = AddIndex("N");
  FCursor->First();
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);  // the position is remembered
  Index(byN).DropIndex(Session);
  // First the step from the current record with its remembered position, then one from the start.
  // The order matters, since First gives up the current record.
  for (const bool fromRecord : {true, false}) {
    SCOPED_TRACE(fromRecord);
    if (!fromRecord) FCursor->First();
    EXPECT_EQ(NativeErrorOf([&] { FCursor->Move(byN, grmNext); }), 20123);
  }
}

TEST_F(BTreeRecordIndex, PositionBeyondItsPageIsRefused) {
  for (int32_t i = 0; i < 3; ++i) InsertN(i);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  TOrvBTreeIndexPosition position;
  // Three entries are numbered 0 to 2, so entry 3 is the first number beyond the page.
  position.Path.AddItem(-1, 3, 0);
  TOrvPageItemID id;
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByIndexPosition(Session, position, id); }),
            20068);
  // The same path with the last existing entry works, which shows that the entry number alone
  // caused the error.
  position.Path.Items[0].EntryNo = 2;
  index.GetRecordIDByIndexPosition(Session, position, id);
  EXPECT_EQ(id, index.GetRecordIDByRecNo(Session, 3));
}

// Scans of the index: condition walks against brute force, DISTINCT over a record bitmap, and
// range estimates.
class BTreeIndexScan : public BTreeRecordIndex {
protected:
  // N is 0 throughout, so the records differ in name and ID only. Like InsertN it leaves filling
  // FIDs to the caller.
  TOrvPageItemID InsertNamed(const std::string& name) {
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    FCursor->SetInt("N", 0);
    FCursor->SetText("NAME", name);
    return FCursor->Insert();
  }
  // A condition on N over the given index.
  void Condition(TOrvScanSearchCondition& condition, const TOrvIndex& index,
                 TOrvSearchCondition op, int32_t n) {
    // Uses the cursor's buffer to build the key, which loses its current record; Scan loads the
    // one it needs again.
    FCursor->NewRecord();
    FCursor->SetInt("N", n);
    condition.AllocateKeyRecordBuffer(FTable.RecordSize());
    // Each condition owns a full record image, from which the index makes its short key when the
    // scan begins.
    std::memcpy(condition.KeyRecordBuffer, FCursor->GetCurrentRecordBuffer(), FTable.RecordSize());
    condition.Condition = op;
    condition.KeyFieldCount = 1;
    condition.IndexID = index.GetIndexDef()->GetObjectID();
  }
  // The IDs a scan returns from the start, or from the record currentID onwards.
  std::vector<int32_t> Scan(TOrvIndex& index, bool forward, TOrvScanSearchCondition& start,
                            TOrvScanSearchCondition* end, int32_t currentID = 0) {
    // Created anew for each scan, since a started search info refuses a restart.
    std::unique_ptr<TOrvIndexSearchInfo> info = index.CreateSearchInfo();
    TOrvPageItemID id = currentID ? FIDs[currentID - 1] : TOrvPageItemID{};
    // Without this the index would look for the current record's entry under the key of whatever
    // record the cursor held last.
    if (currentID) FCursor->Edit(id);
    std::vector<int32_t> ids;
    // Ends on the first false from FindRecord, which covers both an empty run and the step past
    // its far end.
    for (bool restart = currentID == 0;
         index.FindRecord(Session, restart, forward, start, end, FCursor->GetCurrentRecordBuffer(),
                          id, *info);
         restart = false) {
      FCursor->Edit(id);
      ids.push_back(FCursor->GetInt("ID"));
    }
    return ids;
  }

  // Needed by the scans that start from a record and by the bitmap tests. The entry for ID k is at
  // k - 1, which holds only if a test pushes each insert in order.
  std::vector<TOrvPageItemID> FIDs;
};

// One condition with no end condition bounds the walk on both sides. The keys are 3, 5, 5, 7 for
// IDs 1 to 4.
TEST_F(BTreeIndexScan, SingleConditionScansTheRunOfKeysThatSatisfyIt) {
  for (const int32_t n : {3, 5, 5, 7}) FIDs.push_back(InsertN(n));
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  TOrvScanSearchCondition equal5, greater5;
  Condition(equal5, index, scEqual, 5);
  Condition(greater5, index, scGreater, 5);
  EXPECT_EQ(Scan(index, true, equal5, nullptr), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(Scan(index, false, equal5, nullptr), (std::vector<int32_t>{3, 2}));
  // One record although the walk runs backward from the top of the index: the far end is the
  // lowest key above 5, which is the 7 again.
  EXPECT_EQ(Scan(index, false, greater5, nullptr), (std::vector<int32_t>{4}));
  // Continuing from a current record: after it within the run, or from the start when it lies
  // before the run.
  EXPECT_EQ(Scan(index, true, equal5, nullptr, 2), (std::vector<int32_t>{3}));
  EXPECT_EQ(Scan(index, true, equal5, nullptr, 1), (std::vector<int32_t>{2, 3}));
  // Key 7 is outside the run on the side the backward walk comes from, so nothing of the run has
  // been passed yet.
  EXPECT_EQ(Scan(index, false, equal5, nullptr, 4), (std::vector<int32_t>{3, 2}));
  TOrvScanSearchCondition equal6;
  Condition(equal6, index, scEqual, 6);
  EXPECT_TRUE(Scan(index, true, equal6, nullptr).empty());

  std::unique_ptr<TOrvIndexSearchInfo> info = index.CreateSearchInfo();
  TOrvPageItemID id;
  // The first call succeeds and marks the search info as started, so the same call again has to
  // fail with 20078.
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
    FIDs.push_back(InsertN(n));
    model.emplace_back(n, FLastID);
  }
  std::sort(model.begin(), model.end());
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  const auto satisfies = [](TOrvSearchCondition op, int32_t n, int32_t key) {
    // Turns the two keys into -1, 0 or 1 and asks the engine's own test of an operator: for n 4
    // and key 7 that is -1, which scLower accepts.
    return IsConditionSatisfied(op, n < key ? -1 : n > key ? 1 : 0);
  };
  const TOrvSearchCondition lowers[] = {scGreater, scGreaterEqual, scEqual};
  const TOrvSearchCondition uppers[] = {scLower, scLowerEqual};
  for (int32_t round = 0; round < 60; ++round) {
    const TOrvSearchCondition lowerOp = lowers[Random(3)];
    const TOrvSearchCondition upperOp = uppers[Random(2)];
    // Ten values more than N has, shifted by 5, give keys below 0 and above 199. Crossed bounds
    // are left in and must give an empty scan.
    const int32_t lowerKey = Random(210) - 5, upperKey = Random(210) - 5;
    const bool forward = Random(2) == 0;
    const bool paired = lowerOp != scEqual;
    // 0 starts at the bound; any other value names a record that may lie before, within or behind
    // the run.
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
      // Follows the acceptance test, so the scan is expected to go on after the current record and
      // not to repeat it.
      passedCurrent = passedCurrent || id == currentID;
    }
    TOrvScanSearchCondition& start = paired && !forward ? upper : lower;
    // Null for equality, whose run has both ends in the one condition.
    TOrvScanSearchCondition* end = paired ? (forward ? &upper : &lower) : nullptr;
    ASSERT_EQ(Scan(index, forward, start, end, currentID), expected);
  }
}

// An index over (NAME, N) whose names an index keeps only in part: short names, and long ones
// that agree over the kept bytes. A scan from either end returns exactly the records that satisfy
// its condition, in index order, also where the run of a name spans several leaves and the inner
// pages cannot tell the long names apart.
TEST_F(BTreeIndexScan, ConditionsOverCutTextsScanTheirRecordsAcrossLeaves) {
  testing::TScopedRandom seeded(43);
  // The last two differ only in letter 31, behind the part a key keeps, so their stored names are
  // the same and N alone cannot order them correctly.
  const std::string names[] = {"a", "b", std::string(30, 'x') + "a", std::string(30, 'x') + "b"};
  std::vector<std::tuple<std::string, int32_t, int32_t>> model;  // (NAME, N, ID)
  for (int32_t i = 0; i < 600; ++i) {
    const std::string& name = names[Random(4)];
    const int32_t n = Random(40);
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    FCursor->SetInt("N", n);
    FCursor->SetText("NAME", name);
    FCursor->Insert();
    // The full name goes into the model, so sorting it gives the true order and not that of the
    // cut names.
    model.emplace_back(name, n, FLastID);
  }
  std::sort(model.begin(), model.end());
  TOrvIndexDef def;
  def.SetName("BY_NAME_N");
  def.AssignByNames({"NAME", "N"}, {"", ""}, {"", ""});
  TOrvBTreeRecordIndex& index = Index(FTable.Indexes().CreateIndex(FCursor.get(), def));
  for (const std::string& name : names) {
    // N lies within 0 to 39, so -1 and 40 put the bound just outside a name's run, and 0 and 39 at
    // its edges.
    for (const int32_t n : {-1, 0, 17, 39, 40}) {
      for (const TOrvSearchCondition op : {scGreater, scGreaterEqual, scLower, scLowerEqual}) {
        // Each scan starts next to its bound and walks away from it to the end of the index. The
        // start is therefore the entry that has to be found among names that tie.
        const bool forward = op == scGreater || op == scGreaterEqual;
        SCOPED_TRACE(::testing::Message() << name << " " << n << " op " << int(op));
        FCursor->NewRecord();
        FCursor->SetText("NAME", name);
        FCursor->SetInt("N", n);
        TOrvScanSearchCondition condition;
        condition.AllocateKeyRecordBuffer(FTable.RecordSize());
        std::memcpy(condition.KeyRecordBuffer, FCursor->GetCurrentRecordBuffer(),
                    FTable.RecordSize());
        condition.Condition = op;
        // Both fields take part. For the name b and N 17, > gives the b records from 18 on and
        // then the long names.
        condition.KeyFieldCount = 2;
        condition.IndexID = index.GetIndexDef()->GetObjectID();
        std::vector<int32_t> expected;
        std::vector<std::tuple<std::string, int32_t, int32_t>> order = model;
        if (!forward) std::reverse(order.begin(), order.end());
        for (const auto& [entryName, entryN, id] : order) {
          // Compares the names first and N only when they are equal. The entry (b, 20) against (b,
          // 17) gives 1, and (a, 39) gives -1.
          const int c = entryName != name ? (entryName < name ? -1 : 1)
                                          : entryN < n ? -1 : entryN > n ? 1 : 0;
          if (IsConditionSatisfied(op, c)) expected.push_back(id);
        }
        ASSERT_EQ(Scan(index, forward, condition, nullptr), expected);
      }
    }
  }
}

// Starts from bitmaps with different records shown and checks which of them remain visible.
TEST_F(BTreeIndexScan, DistinctKeepsTheFirstRecordOfEachRunOfEqualKeys) {
  // The odd IDs are b and the even ones a, so index order differs from insert order.
  for (const char* name : {"b", "a", "b", "a", "b"}) FIDs.push_back(InsertNamed(name));
  TOrvBTreeRecordIndex& index = Index(AddIndex("NAME"));
  const int32_t indexID = index.GetIndexDef()->GetObjectID();
  // In index order: a(2) a(4) b(1) b(3) b(5).
  const auto visibleIDs = [&](TOrvRecordBitmap& bitmap) {
    std::vector<int32_t> ids;
    TOrvBTreeIndexPosition position;
    // Reads the count from the bitmap on each turn; after DISTINCT it covers only the records
    // still shown.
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
      TOrvBTreeIndexPosition position;
      // The position comes from the index itself, as the bitmap identifies a record by its place
      // there.
      EXPECT_TRUE(index.GetIndexPosition(Session, FIDs[id - 1], FCursor->GetCurrentRecordBuffer(),
                                         position));
      bitmap->ShowRecord(indexID, position);
    }
    return bitmap;
  };

  auto all = bitmapOf({1, 2, 3, 4, 5});
  EXPECT_EQ(visibleIDs(*all), (std::vector<int32_t>{2, 4, 1, 3, 5}));
  index.ApplyDistinctToRecordBitmap(Session, *all, 1);
  // Record 4 repeats the a of 2, and 3 and 5 repeat the b of 1. The runs are judged in index
  // order, so 2 is listed before 1.
  EXPECT_EQ(visibleIDs(*all), (std::vector<int32_t>{2, 1}));
  // Records the bitmap already hides are passed over: the first visible of each run stays.
  auto some = bitmapOf({4, 3, 5});
  index.ApplyDistinctToRecordBitmap(Session, *some, 1);
  EXPECT_EQ(visibleIDs(*some), (std::vector<int32_t>{4, 3}));
}

// A bitmap numbered by index positions: record numbers and walks follow the index order.
TEST_F(BTreeIndexScan, IndexBasedBitmapFollowsIndexOrder) {
  testing::TScopedRandom seeded(7);
  for (int32_t i = 0; i < 1500; ++i) FIDs.push_back(InsertN(Random(400)));
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  const int32_t indexID = index.GetIndexDef()->GetObjectID();
  TOrvRecordBitmap bitmap(&FTable);
  std::vector<TOrvPageItemID> expected;  // records with an even N, in index order
  TOrvBTreeIndexPosition position;
  for (int64_t recNo = 1; recNo <= 1500; ++recNo) {
    const TOrvPageItemID id = index.GetRecordIDByRecNo(Session, recNo);
    FCursor->Edit(id);
    // Leaves gaps in the bitmap, so its record numbers differ from those of the index.
    if (FCursor->GetInt("N") % 2) continue;
    ASSERT_TRUE(index.GetIndexPosition(Session, id, FCursor->GetCurrentRecordBuffer(), position));
    bitmap.ShowRecord(indexID, position);
    expected.push_back(id);
    // Holds only because records are shown in index order: the newest is the last one, so its
    // number is the count.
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
      // Without this the next call would continue from the old place and find the same record
      // again.
      current.Path.Assign(found.Path);
    }
    // The backward walk must meet the same records, so it is turned round and compared with the
    // same list.
    if (!forward) std::reverse(walked.begin(), walked.end());
    EXPECT_EQ(walked, expected);
  }
}

TEST_F(BTreeIndexScan, RangeEstimatesFollowTheBounds) {
  constexpr int32_t Count = 3000;
  // 7919 shares no factor with 3000, so the inserts come in mixed order and give each value from 0
  // to 2999 once. Record counts can then be read off the bounds.
  for (int32_t i = 0; i < Count; ++i) InsertN((i * 7919) % Count);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  // The tolerance for the estimates in the middle of the index.
  const int64_t leafEntries = index.GetMaxEntriesPerPage();
  const auto estimate = [&](TOrvSearchCondition op1, int32_t n1, TOrvSearchCondition op2,
                            int32_t n2) {
    TOrvScanSearchCondition a, b;
    Condition(a, index, op1, n1);
    Condition(b, index, op2, n2);
    return index.GetApproxRangeRecordCount(Session, Count, a, b);
  };
  // No key reaches 3000, so the search for the lower bound already fails and the estimate is
  // exactly 0.
  EXPECT_EQ(estimate(scGreaterEqual, Count, scGreaterEqual, Count), 0);
  // The first key above 2000 lies behind the last one below 1000. The difference of their shares
  // is negative and is cut to 0.
  EXPECT_EQ(estimate(scGreater, 2000, scLower, 1000), 0);  // the bounds cross
  // The range covers the whole index, for which the estimate has to be exact, also with the upper
  // bound given first.
  EXPECT_EQ(estimate(scLowerEqual, Count - 1, scGreaterEqual, 0), Count);
  EXPECT_NEAR(estimate(scLower, Count / 2, scLower, Count / 2), Count / 2, leafEntries);
  int64_t previous = 0;
  for (const int32_t upper : {500, 1000, 1500, 2000, 2500}) {
    const int64_t next = estimate(scGreaterEqual, 0, scLower, upper);
    EXPECT_NEAR(next, upper, leafEntries);
    // Bounds 500 apart must also give growing estimates, so an estimate that stays the same for
    // different bounds does not pass.
    EXPECT_GT(next, previous);
    previous = next;
  }
}

}  // namespace
}  // namespace orv
