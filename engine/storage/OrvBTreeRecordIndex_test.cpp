// The B-tree record index over a table in memory: filling, navigation in key order, record
// numbers, unique checks, entry upkeep on updates, the closest record after a delete and the
// position cache.
#include "engine/storage/OrvBTreeRecordIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/foundations/OrvBytes.h"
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

constexpr int32_t Session = 0;

class BTreeRecordIndex : public ::testing::Test {
protected:
  BTreeRecordIndex() {
    FTable.AddField("ID", bftSignedInt32);
    FTable.AddField("N", bftSignedInt32);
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
  TOrvPageItemID InsertN(int32_t n) {
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    FCursor->SetInt("N", n);
    return FCursor->Insert();
  }
  TOrvBTreeRecordIndex& Index(int32_t indexID) {
    return static_cast<TOrvBTreeRecordIndex&>(FTable.Indexes().OpenIndex(indexID));
  }
  // The IDs met walking the whole index from one end.
  std::vector<int32_t> Walk(int32_t indexID, TOrvGetRecordMode mode) {
    std::vector<int32_t> ids;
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
  EXPECT_TRUE(FCursor->LastPosition);
  EXPECT_FALSE(FCursor->FirstPosition);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(Walk(byN, grmPrior), expected);
  EXPECT_TRUE(FCursor->FirstPosition);
}

TEST_F(BTreeRecordIndex, RecordNumbersAndRecordIdsAreInverse) {
  for (int32_t i = 0; i < 1200; ++i) InsertN((i * 7919) % 1000);
  const int32_t byN = AddIndex("N");
  TOrvBTreeRecordIndex& index = Index(byN);
  for (int64_t recNo = 1; recNo <= 1200; ++recNo) {
    const TOrvPageItemID id = index.GetRecordIDByRecNo(Session, recNo);
    FCursor->Edit(id);
    ASSERT_EQ(index.GetRecNoByRecordID(Session, id, FCursor->GetCurrentRecordBuffer()), recNo);
  }
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 1201); }), 20075);
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 0); }), 20075);
}

TEST_F(BTreeRecordIndex, LeafChainReturningToAPageIsRefused) {
  for (int32_t i = 0; i < 1200; ++i) InsertN(i);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  const TOrvPageItemID first = index.GetRecordIDByRecNo(Session, 1);
  FCursor->Edit(first);
  TOrvBTreeIndexPosition position;
  ASSERT_TRUE(index.GetIndexPosition(Session, first, FCursor->GetCurrentRecordBuffer(), position));
  ASSERT_GT(position.Path.Count, 1);  // more than one leaf
  const int32_t firstLeaf = position.Path.GetItem(position.Path.Count - 1).PageNo;
  {
    TOrvPageGuard leaf =
        TOrvPageGuard::Get(FTable.Pages(), Session, firstLeaf, TOrvBTreePage::IndexPageType);
    StoreValue(leaf->GetPageData() + 6, firstLeaf);  // RightPageNo: the leaf itself
    leaf->SetIsDirty(true);
  }
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 1200); }), 20350);
}

TEST_F(BTreeRecordIndex, EmptyIndexAnswersErrorsAndNoRecords) {
  const int32_t byN = AddIndex("N");
  TOrvBTreeRecordIndex& index = Index(byN);
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByRecNo(Session, 1); }), 20074);
  FCursor->First();
  EXPECT_EQ(FCursor->Move(byN, grmNext), grrError);
  TOrvNavigationInfo current;
  current.GetRecordMode = grmCurrent;
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordBuffer(Session, current, nullptr, 0); }), 20053);
}

TEST_F(BTreeRecordIndex, UniqueIndexOverLongTextsRefusesOnlyDuplicates) {
  const int32_t byName = AddIndex("NAME", true);
  TOrvBTreeRecordIndex& index = Index(byName);
  const std::string prefix(30, 'x');  // longer than the 20 bytes a key keeps
  const auto canInsert = [&](const std::string* name) {
    FCursor->NewRecord();
    if (name) FCursor->SetText("NAME", *name);
    return index.CanInsertRecord(Session, FCursor->GetCurrentRecordBuffer());
  };
  const auto insert = [&](const std::string* name) {
    FCursor->NewRecord();
    FCursor->SetInt("ID", ++FLastID);
    if (name) FCursor->SetText("NAME", *name);
    FCursor->Insert();
  };
  const std::string a = prefix + "a", b = prefix + "b", shortA = prefix.substr(0, 20);
  for (const std::string* name : {&a, &b, &shortA}) {
    ASSERT_TRUE(canInsert(name)) << *name;
    insert(name);
  }
  EXPECT_FALSE(canInsert(&a));
  EXPECT_FALSE(canInsert(&b));
  EXPECT_FALSE(canInsert(&shortA));
  const std::string c = prefix + "c";
  EXPECT_TRUE(canInsert(&c));
  // Two NULL keys count as equal.
  EXPECT_TRUE(canInsert(nullptr));
  insert(nullptr);
  EXPECT_FALSE(canInsert(nullptr));
}

TEST_F(BTreeRecordIndex, UpdateTouchesTheIndexOnlyWhenTheKeyChanges) {
  for (int32_t i = 0; i < 10; ++i) InsertN(i * 10);
  const int32_t byN = AddIndex("N");
  FTable.Apply(Session);
  const auto dirtyIndexPages = [&] {
    const TOrvSessionPageInfo* info = FTable.Pages().FindSessionInfo(Session);
    return info ? info->DirtyPages.GetItemCount() : 0;
  };

  const TOrvPageItemID third = Index(byN).GetRecordIDByRecNo(Session, 3);
  FCursor->Edit(third);
  FCursor->SetInt("ID", 99);  // not indexed
  FCursor->Post();
  EXPECT_EQ(dirtyIndexPages(), 0);

  FCursor->Edit(third);
  FCursor->SetInt("N", 1000);
  FCursor->Post();
  EXPECT_GT(dirtyIndexPages(), 0);
  EXPECT_EQ(Walk(byN, grmNext), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 9, 10, 99}));
}

TEST_F(BTreeRecordIndex, DeletedCurrentRecordContinuesAmongEqualKeys) {
  std::vector<TOrvPageItemID> ids;
  for (const int32_t n : {1, 5, 5, 5, 6, 7, 7, 7}) ids.push_back(InsertN(n));
  const int32_t byN = AddIndex("N");
  TTestCursor other(FTable, 1);

  // The cursor stands on the middle record of a run of equal keys when another cursor deletes it.
  for (const auto& [middle, mode, expectedID] :
       {std::tuple{2, grmNext, 4}, std::tuple{6, grmPrior, 6}}) {
    SCOPED_TRACE(expectedID);
    FCursor->Edit(ids[middle]);
    FCursor->FirstPosition = FCursor->LastPosition = false;
    other.Delete(ids[middle]);
    ASSERT_EQ(FCursor->Move(byN, mode), grrOK);
    EXPECT_EQ(FCursor->GetInt("ID"), expectedID);
  }
  // Past the ends of the index.
  FCursor->Edit(ids[7]);
  FCursor->FirstPosition = FCursor->LastPosition = false;
  other.Delete(ids[7]);
  EXPECT_EQ(FCursor->Move(byN, grmNext), grrEOF);
  EXPECT_TRUE(FCursor->LastPosition);
}

TEST_F(BTreeRecordIndex, CachedPositionIsUsedOnlyForItsRecordAndTableState) {
  for (int32_t i = 0; i < 5; ++i) InsertN(i);
  const int32_t byN = AddIndex("N");
  FCursor->First();
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);  // ID 2, remembered
  TOrvIndexPositionCache& cache = FCursor->GetIndexPositionCache();
  EXPECT_EQ(cache.IndexID, byN);
  EXPECT_EQ(cache.RecordID, FCursor->CurrentRecordID);

  // A cache that claims record 2 stands at the fourth entry is believed while it matches...
  TOrvIndexPositionCache fourth;
  fourth.Position.Assign(cache.Position);
  fourth.Position.Items[fourth.Position.Count - 1].EntryNo = 3;
  cache.Position.Assign(fourth.Position);
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);
  EXPECT_EQ(FCursor->GetInt("ID"), 5);
  // ... and ignored once the table state has moved on.
  ASSERT_EQ(FCursor->Move(byN, grmPrior), grrOK);  // ID 4
  cache.Position.Items[cache.Position.Count - 1].EntryNo = 0;
  cache.TableState -= 1;
  ASSERT_EQ(FCursor->Move(byN, grmNext), grrOK);
  EXPECT_EQ(FCursor->GetInt("ID"), 5);
}

TEST_F(BTreeRecordIndex, DroppedIndexHasNoRootPage) {
  for (int32_t i = 0; i < 800; ++i) InsertN(i);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  FTable.Apply(Session);
  ASSERT_TRUE(FTable.Pages().IsPageAllocated(index.GetIndexDef()->GetRootPageNo()));
  index.DropIndex(Session);
  FTable.Apply(Session);
  EXPECT_EQ(index.GetIndexDef()->GetRootPageNo(), -1);
  for (int32_t pageNo = 0; pageNo <= FTable.Pages().GetLastAllocatedPageNo(); ++pageNo) {
    EXPECT_FALSE(FTable.Pages().IsPageAllocated(pageNo)) << pageNo;
  }
  EXPECT_EQ(NativeErrorOf([&] { index.DropIndex(Session); }), 20119);
  EXPECT_EQ(NativeErrorOf([&] { index.EmptyIndex(Session); }), 20120);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->Insert(); }), 20127);
}

TEST_F(BTreeRecordIndex, PositionBeyondItsPageIsRefused) {
  for (int32_t i = 0; i < 3; ++i) InsertN(i);
  TOrvBTreeRecordIndex& index = Index(AddIndex("N"));
  TOrvBTreeIndexPosition position;
  position.Path.AddItem(-1, 3, 0);
  TOrvPageItemID id;
  EXPECT_EQ(NativeErrorOf([&] { index.GetRecordIDByIndexPosition(Session, position, id); }),
            20068);
  position.Path.Items[0].EntryNo = 2;
  index.GetRecordIDByIndexPosition(Session, position, id);
  EXPECT_EQ(id, index.GetRecordIDByRecNo(Session, 3));
}

}  // namespace
}  // namespace orv
