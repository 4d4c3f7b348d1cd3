// B-tree pages: the stored layout, splits and merges at their edges, and damaged pages that must
// be refused rather than followed.
#include "engine/storage/OrvBTreePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/storage/OrvBTreeController.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/TestBTree.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::TBytes;
using testing::TTestBTree;

class BTreePageTest : public ::testing::Test {
protected:
  void Insert(TTestBTree& tree, int32_t pageNo, uint16_t value) {
    tree.Insert(&pageNo, &value);
  }
  bool Delete(TTestBTree& tree, int32_t pageNo, uint16_t value) {
    return tree.Delete(&pageNo, &value);
  }
  // The data area of a page as storage holds it after the session applied its changes.
  TBytes StoredData(TTestBTree& tree, int32_t pageNo, size_t size) {
    const std::vector<uint8_t>& page = tree.Pages().Stored.at(pageNo);
    return TBytes(page.begin() + TTestBTree::HeaderSize,
                  page.begin() + TTestBTree::HeaderSize + static_cast<std::ptrdiff_t>(size));
  }
  std::vector<int32_t> Keys(TTestBTree& tree) {
    std::vector<int32_t> keys;
    for (const testing::TTestEntry& entry : tree.WalkForward()) {
      int32_t key;
      std::memcpy(&key, entry.Key.data(), 4);
      keys.push_back(key);
    }
    return keys;
  }

  TOrvPageKeyRef FKeyRef;
};

TEST_F(BTreePageTest, RootSplitWritesTheLayoutByteForByte) {
  // 96 data bytes hold 13 entries of 6 bytes; the 14th splits the leaf root 7 and 7.
  TTestBTree tree(FKeyRef, 96);
  for (int32_t key : {9, 3, 14, 1, 7, 12, 5, 2, 11, 6, 13, 4, 10, 8})
    Insert(tree, key, static_cast<uint16_t>(key * 0x0101));
  tree.ApplyAndCountPages();

  EXPECT_EQ(StoredData(tree, 0, 34), HexToBytes("01 00 FFFFFFFF FFFFFFFF 01 00 0400 0200 0000"
                                                "00000000 01000000"
                                                "08000000 02000000"));
  EXPECT_EQ(StoredData(tree, 1, 60), HexToBytes("00 01 FFFFFFFF 02000000 01 00 0400 0700 0000"
                                                "01000000 0101  02000000 0202  03000000 0303"
                                                "04000000 0404  05000000 0505  06000000 0606"
                                                "07000000 0707"));
  EXPECT_EQ(StoredData(tree, 2, 60), HexToBytes("00 01 01000000 FFFFFFFF 01 00 0400 0700 0000"
                                                "08000000 0808  09000000 0909  0A000000 0A0A"
                                                "0B000000 0B0B  0C000000 0C0C  0D000000 0D0D"
                                                "0E000000 0E0E"));
}

TEST_F(BTreePageTest, AReusedPageObjectServesItsNewPageAndGaveItsOldOneBack) {
  // After the split of the root, page 0 is the inner root and pages 1 and 2 its leaves.
  TTestBTree tree(FKeyRef, 96);
  for (int32_t key = 1; key <= 14; ++key) Insert(tree, key, static_cast<uint16_t>(key));
  tree.ApplyAndCountPages();

  TOrvBTreePage* leafObject = nullptr;
  {
    TOrvBTreePagePtr leaf = tree.Page(2);
    leafObject = leaf.get();
    TOrvKeyPath position;
    ASSERT_TRUE(leaf->GetFirstPosition(TTestBTree::Session, position));  // a leaf controller
    EXPECT_EQ(position.Items[position.Count - 1].EntryCount, 7);
  }
  EXPECT_EQ(tree.Pages().GetSharedPages().Find(2)->GetUseCount(), 0);

  // The object let go last is the one the next fetch takes; as the inner root it steps down
  // through the node controller to the first leaf.
  TOrvBTreePagePtr root = tree.Root();
  EXPECT_EQ(root.get(), leafObject);
  EXPECT_EQ(root->GetPageNo(), 0);
  EXPECT_EQ(root->GetPage()->GetUseCount(), 1);
  TOrvKeyPath position;
  ASSERT_TRUE(root->GetFirstPosition(TTestBTree::Session, position));
  ASSERT_EQ(position.Count, 2);
  EXPECT_EQ(position.Items[1].PageNo, 1);
  EXPECT_EQ(Keys(tree), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST_F(BTreePageTest, EmptyTreeTakesItsFirstEntryOnTheLeafRoot) {
  TTestBTree tree(FKeyRef, 96);
  const int32_t key = 5;
  const uint16_t value = 1;
  TOrvKeyPath keyPath;
  tree.Root()->InsertLeafEntry(TTestBTree::Session, reinterpret_cast<const uint8_t*>(&key),
                               reinterpret_cast<const uint8_t*>(&value), keyPath);
  ASSERT_EQ(keyPath.Count, 1);
  EXPECT_EQ(keyPath.Items[0].PageNo, tree.RootPageNo());
  EXPECT_EQ(keyPath.Items[0].EntryNo, 0);
  EXPECT_EQ(keyPath.Items[0].EntryCount, 1);
}

TEST_F(BTreePageTest, SplitOfSevenLeavesThreeLeftAndFourRight) {
  TTestBTree tree(FKeyRef, 18 + 6 * 6);  // a leaf of 6 entries
  for (int32_t key = 1; key <= 7; ++key) Insert(tree, key, 0);
  TOrvBTreePagePtr root = tree.Root();
  ASSERT_FALSE(root->IsLeaf());
  EXPECT_EQ(tree.Page(root->GetChildPageNo(0))->GetEntryCount(), 3);
  EXPECT_EQ(tree.Page(root->GetChildPageNo(1))->GetEntryCount(), 4);
}

TEST_F(BTreePageTest, EqualKeysStayInReferenceOrderAndAreDeletedOneByOne) {
  TTestBTree tree(FKeyRef, 96);
  for (uint16_t value : {0x0300, 0x0001, 0x0200, 0x0100, 0x0002, 0x0400}) {
    for (int32_t key : {4, 2, 6}) Insert(tree, key, static_cast<uint16_t>(value + key));
  }
  tree.CheckIntegrity();
  EXPECT_FALSE(Delete(tree, 2, 0x0500));  // the key is there, the reference is not
  const auto before = tree.WalkForward();
  for (const auto& entry : before) {
    uint16_t value;
    std::memcpy(&value, entry.Reference.data(), 2);
    int32_t key;
    std::memcpy(&key, entry.Key.data(), 4);
    ASSERT_TRUE(Delete(tree, key, value));
    tree.CheckIntegrity();
  }
  EXPECT_TRUE(tree.WalkForward().empty());
}

TEST_F(BTreePageTest, UnderfillIsMeasuredAgainstHalfTheDataArea) {
  // 18 + 8 x 6 bytes: half of the 48 entry bytes is 4 entries.
  TTestBTree tree(FKeyRef, 18 + 8 * 6);
  for (int32_t key = 1; key <= 9; ++key) Insert(tree, key, 0);  // splits 4 and 5
  TOrvBTreePagePtr root = tree.Root();
  const int32_t rightPageNo = root->GetChildPageNo(1);
  root.reset();
  ASSERT_TRUE(Delete(tree, 9, 0));  // the right leaf keeps 4 entries: not underfilled
  EXPECT_EQ(tree.Root()->GetEntryCount(), 2);
  ASSERT_TRUE(Delete(tree, 8, 0));  // 3 entries: underfilled, and 4 + 3 fit the left leaf
  TOrvBTreePagePtr collapsed = tree.Root();
  EXPECT_TRUE(collapsed->IsLeaf());
  EXPECT_EQ(collapsed->GetEntryCount(), 7);
  collapsed.reset();
  EXPECT_EQ(tree.ApplyAndCountPages(), 1);
  EXPECT_EQ(tree.Pages().InUse.count(rightPageNo), 0u);
}

TEST_F(BTreePageTest, EmptiedPageLeavesItsLevelBetweenExactlyFullNeighbours) {
  // 4056 data bytes hold 673 page entries exactly: a page between two full ones cannot merge, but
  // once it has no entries it must still leave its level.
  TTestBTree tree(FKeyRef, 4056);
  for (int32_t key = 0; key < 674; ++key) Insert(tree, key * 100, 0);  // two leaves of 337
  for (int32_t key = 0; key < 336; ++key) Insert(tree, key * 100 + 1, 0);  // the left one full
  for (int32_t key = 337; key < 674; ++key) Insert(tree, key * 100 + 1, 0);  // right splits
  TOrvBTreePagePtr root = tree.Root();
  ASSERT_EQ(root->GetEntryCount(), 3);
  const int32_t middlePageNo = root->GetChildPageNo(1);
  const int32_t lastPageNo = root->GetChildPageNo(2);
  root.reset();
  std::vector<int32_t> middleKeys;
  {
    TOrvBTreePagePtr middle = tree.Page(middlePageNo);
    for (int32_t i = 0; i < middle->GetEntryCount(); ++i) {
      int32_t key;
      std::memcpy(&key, middle->GetPKey(i), 4);
      middleKeys.push_back(key);
    }
  }
  // Fill the last leaf exactly, away from the middle one's keys.
  for (int32_t key = 0; tree.Page(lastPageNo)->GetEntryCount() < 673; ++key)
    Insert(tree, 1000000 + key, 0);
  EXPECT_EQ(tree.Root()->GetEntryCount(), 3);
  EXPECT_EQ(tree.Page(tree.Root()->GetChildPageNo(0))->GetEntryCount(), 673);
  for (int32_t key : middleKeys) ASSERT_TRUE(Delete(tree, key, 0));
  tree.CheckIntegrity();
  root = tree.Root();
  ASSERT_EQ(root->GetEntryCount(), 2);
  EXPECT_EQ(root->GetChildPageNo(1), lastPageNo);
  EXPECT_EQ(tree.Page(root->GetChildPageNo(0))->GetRightPageNo(), lastPageNo);
  EXPECT_EQ(tree.Page(lastPageNo)->GetLeftPageNo(), root->GetChildPageNo(0));
  root.reset();
  EXPECT_EQ(tree.ApplyAndCountPages(), 3);
  EXPECT_EQ(tree.Pages().InUse.count(middlePageNo), 0u);
}

TEST_F(BTreePageTest, FreeAllPagesKeepsOnlyTheRootWhenAsked) {
  for (bool keepRoot : {true, false}) {
    TTestBTree tree(FKeyRef, 96);
    for (int32_t key = 0; key < 200; ++key) Insert(tree, key, 0);
    ASSERT_GE(tree.Depth(), 3);
    tree.Root()->FreeAllPages(TTestBTree::Session, keepRoot);
    EXPECT_EQ(tree.ApplyAndCountPages(), keepRoot ? 1 : 0);
  }
}

TEST_F(BTreePageTest, NodeOperationsOnALeafAreInternalErrors) {
  TTestBTree tree(FKeyRef, 96);
  TOrvKeyPath keyPath;
  const int32_t child = 1;
  EXPECT_EQ(NativeErrorOf([&] {
              tree.Root()->InsertNodeEntry(TTestBTree::Session, nullptr,
                                           reinterpret_cast<const uint8_t*>(&child), keyPath);
            }),
            20020);
  EXPECT_EQ(NativeErrorOf([&] {
              tree.Root()->DeleteNodeEntry(TTestBTree::Session, keyPath, true, nullptr);
            }),
            20024);
}

TEST(BTreeKeyFit, OversizedKeysAreRefusedAtCreationAndOnlyBelowTheFloorAtOpening) {
  TOrvPageKeyRef keyRef;  // leaf entries of 6 bytes, inner entries of 8
  struct TCase {
    int32_t PageDataSize;
    bool Creating;
    int32_t Code;
  } cases[] = {
      {18 + 32, true, 0},      // 4 inner entries
      {18 + 31, true, 20340},  // 3 inner entries
      {18 + 16, false, 0},     // 2 inner entries open
      {18 + 15, false, 20340},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.PageDataSize);
    EXPECT_EQ(NativeErrorOf([&] { CheckIndexKeyFitsPage(keyRef, c.PageDataSize, c.Creating); }),
              c.Code);
  }
}

// Damaged pages

class DamagedBTreeTest : public BTreePageTest {
protected:
  void SetUp() override {
    for (int32_t key = 0; key < 60; ++key) Insert(FTree, key, 1);
    ASSERT_GE(FTree.Depth(), 2);
    FTree.ApplyAndCountPages();
  }
  // Overwrites stored data bytes of a page.
  void Damage(int32_t pageNo, int32_t offset, const TBytes& bytes) {
    std::vector<uint8_t>& page = FTree.Pages().Stored.at(pageNo);
    std::copy(bytes.begin(), bytes.end(), page.begin() + TTestBTree::HeaderSize + offset);
    FTree.Pages().Close();
    FreshCache();
  }
  // Drops every cached page, so the next reads come from storage.
  void FreshCache() {
    FTree.Pages().SetCacheCapacity(0);
    TOrvBTreePagePtr root = FTree.Root();  // a release evicts every unused page
  }
  int32_t FindKey(int32_t key) {
    return NativeErrorOf([&] {
      TOrvKeyPath position;
      FTree.Root()->FindByCondition(TTestBTree::Session, true,
                                    reinterpret_cast<const uint8_t*>(&key), scEqual, position);
    });
  }

  TTestBTree FTree{FKeyRef, 96};
};

TEST_F(DamagedBTreeTest, EntryCountBeyondThePageIsRefused) {
  const int32_t leaf = FTree.Root()->GetChildPageNo(0);
  Damage(leaf, 14, HexToBytes("FFFF"));
  EXPECT_EQ(FindKey(0), 20342);
}

TEST_F(DamagedBTreeTest, FlagsOtherThanZeroOrOneAreRefused) {
  const int32_t leaf = FTree.Root()->GetChildPageNo(0);
  Damage(leaf, 1, HexToBytes("07"));
  EXPECT_EQ(FindKey(0), 20342);
}

TEST_F(DamagedBTreeTest, ChildPointingBackAtItsParentStopsAtThirtyTwoLevels) {
  Damage(FTree.RootPageNo(), 22, HexToBytes("00000000"));  // child 0 of the root is the root
  EXPECT_EQ(FindKey(0), 20341);
}

TEST_F(DamagedBTreeTest, WrongNeighbourLinkIsReportedAtTheParent) {
  const int32_t second = FTree.Root()->GetChildPageNo(1);
  Damage(second, 2, HexToBytes("63000000"));  // LeftPageNo 99
  TOrvKeyPath keyPath;
  EXPECT_EQ(NativeErrorOf([&] { FTree.Root()->CheckIntegrity(TTestBTree::Session, keyPath); }),
            20033);
}

}  // namespace
}  // namespace orv
