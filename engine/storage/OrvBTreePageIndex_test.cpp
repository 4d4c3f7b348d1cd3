// The record page index and the BLOB page index: which pages are offered for new data, values
// kept per page, record numbers across pages, and walks over damaged leaf chains.
#include "engine/storage/OrvBTreePageIndex.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "testing/FakePageManager.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TFakePageManager;

constexpr int32_t Session = 0;
// Added to the data size passed to the fixture, so a test's page size names the data area alone,
// without this header.
constexpr int32_t HeaderSize = 40;

// Both indexes take their pages from one page manager, so a count of pages in use covers the root
// of the other tree as well.
class PageIndexTest : public ::testing::Test {
protected:
  explicit PageIndexTest(int32_t pageDataSize = 4096)
      : FPages(pageDataSize + HeaderSize, HeaderSize), FRecords(FPages), FBlobs(FPages) {
    // The limit starts at 0, at which no page has room for one more record, so it must be set
    // before records are added.
    FRecords.SetMaxRecordsOnPage(40);
  }
  void SetUp() override {
    FRecords.CreateIndex(Session);
    FBlobs.CreateIndex(Session);
  }
  void TearDown() override { FPages.CancelChanges(Session); }
  // Turns "no next page" into -1. A pageNo without an entry still raises 20104 and does not come
  // back as -1.
  int32_t NextPage(int32_t pageNo) {
    int32_t next = -1;
    return FRecords.GetNextRecordPage(Session, pageNo, next) ? next : -1;
  }

  TFakePageManager FPages;
  TOrvBTreeRecordPageIndex FRecords;
  TOrvBTreeBlobPageIndex FBlobs;
};

TEST_F(PageIndexTest, NewRecordGoesToAPageWithAFreeSlot) {
  int32_t pageNo = -1;
  EXPECT_FALSE(FRecords.FindPageForNewRecord(Session, pageNo));
  FRecords.AddRecord(Session, 7, 1);
  ASSERT_TRUE(FRecords.FindPageForNewRecord(Session, pageNo));
  EXPECT_EQ(pageNo, 7);
  // 1 + 39 reaches the limit of 40 exactly and is taken. One more needs a value of at most 39, so
  // the page is then neither offered nor added to.
  FRecords.AddRecord(Session, 7, 39);
  EXPECT_FALSE(FRecords.FindPageForNewRecord(Session, pageNo));
  EXPECT_EQ(NativeErrorOf([&] { FRecords.AddRecord(Session, 7, 1); }), 20106);
}

TEST_F(PageIndexTest, AddAtAFoundPlaceCountsOnThePageItHolds) {
  FRecords.AddRecord(Session, 3, 10);
  FRecords.AddRecord(Session, 5, 40);
  FRecords.AddRecord(Session, 9, 10);
  int32_t pageNo = -1;
  TOrvPageIndexPlace found;
  ASSERT_TRUE(FRecords.FindPageForNewRecord(Session, pageNo, &found));
  // Pages 3 and 9 both have room. The search begins at the end of the last leaf, here the only
  // one, and so meets 9 first.
  ASSERT_EQ(pageNo, 9);
  // The place as found, then places that no longer hold page 9: each adds to page 9 alone.
  const TOrvPageIndexPlace places[] = {found,
                                       {found.LeafPageNo, 0},
                                       {found.LeafPageNo, 3},
                                       {found.LeafPageNo, -1},
                                       {}};
  // 10 + 40 + 10 records so far. The five places add one each, which brings page 9 to 15 and the
  // total to 65.
  int32_t total = 60;
  for (const TOrvPageIndexPlace& place : places) {
    FRecords.AddRecord(Session, 9, 1, &place);
    ++total;
    FRecords.Validate(Session, total);
    int64_t recNo = -1;
    // The total alone would not show an add that landed on the wrong page. The first record of
    // page 9 has number 10 + 40 = 50 only while pages 3 and 5 are untouched.
    FRecords.GetRecNoByRecord(Session, 9, 0, recNo);
    EXPECT_EQ(recNo, 50);  // pages 3 and 5 keep their counts
  }
  // A full page is refused at its place as in a search; the first leaf's place is found too.
  FRecords.AddRecord(Session, 9, 25);
  EXPECT_EQ(NativeErrorOf([&] { FRecords.AddRecord(Session, 9, 1, &found); }), 20106);
  ASSERT_TRUE(FRecords.FindPageForNewRecord(Session, pageNo, &found));
  EXPECT_EQ(pageNo, 3);
  EXPECT_EQ(found.EntryNo, 0);
  FRecords.AddRecord(Session, 3, 1, &found);
  // 25 more on page 9 and 1 on page 3 make 65 + 26 = 91.
  FRecords.Validate(Session, total + 26);
}

TEST_F(PageIndexTest, AddingPastTheSlotsIsRefusedAndChangesNothing) {
  FRecords.AddRecord(Session, 4, 38);
  EXPECT_EQ(NativeErrorOf([&] { FRecords.AddRecord(Session, 4, 5); }), 20106);
  // 38 + 5 would pass 40. The sum is still 38, so the refusal comes before anything is written.
  FRecords.Validate(Session, 38);
  FRecords.AddRecord(Session, 4, 2);  // exactly full
  FRecords.Validate(Session, 40);
}

TEST_F(PageIndexTest, RecordNumbersCountAcrossPagesInPageOrder) {
  FRecords.AddRecord(Session, 12, 7);
  FRecords.AddRecord(Session, 3, 10);
  FRecords.AddRecord(Session, 9, 5);
  int32_t pageNo = -1, onPage = -1;
  // In page order, page 3 has records 0 to 9, page 9 has 10 to 14 and page 12 has 15 to 21,
  // whatever the order of the adds. Record 14 is thus the fifth on page 9, number 4 from 0.
  FRecords.GetRecordByRecNo(Session, 14, pageNo, onPage);
  EXPECT_EQ(pageNo, 9);
  EXPECT_EQ(onPage, 4);
  int64_t recNo = -1;
  FRecords.GetRecNoByRecord(Session, 12, 0, recNo);
  EXPECT_EQ(recNo, 15);
  EXPECT_EQ(NativeErrorOf([&] { FRecords.GetRecordByRecNo(Session, 22, pageNo, onPage); }), 20113);
  EXPECT_EQ(NativeErrorOf([&] { FRecords.GetRecNoByRecord(Session, 5, 0, recNo); }), 20114);
  FRecords.Validate(Session, 22);
  EXPECT_EQ(NativeErrorOf([&] { FRecords.Validate(Session, 21); }), 20292);
  EXPECT_EQ(FRecords.GetFirstRecordPage(Session, pageNo) ? pageNo : -1, 3);
  EXPECT_EQ(FRecords.GetLastRecordPage(Session, pageNo) ? pageNo : -1, 12);
}

TEST_F(PageIndexTest, PageWhoseLastRecordGoesLeavesTheIndex) {
  for (int32_t pageNo : {2, 5, 8}) FRecords.AddRecord(Session, pageNo, 3);
  FRecords.DeleteRecord(Session, 5, 2);
  EXPECT_EQ(NextPage(2), 5);
  // The last argument is the count that remains, not a number to take off, so this goes from 2
  // straight to 0 and removes the entry.
  FRecords.DeleteRecord(Session, 5, 0);
  EXPECT_EQ(NextPage(2), 8);
  EXPECT_EQ(NextPage(8), -1);
  EXPECT_EQ(NativeErrorOf([&] { NextPage(5); }), 20104);
  int32_t prior = -1;
  EXPECT_EQ(NativeErrorOf([&] { FRecords.GetPriorRecordPage(Session, 5, prior); }), 20105);
  FRecords.Validate(Session, 6);
}

TEST_F(PageIndexTest, BlobPageKeepsItsAllocatedBytes) {
  // A value plus its addition must stay below 4096 - 2 = 4094. Page 20 would reach 3994 + 100 =
  // 4094 and is refused; page 21 reaches 4093 and is accepted.
  FBlobs.AddBlob(Session, 3994, 20);
  FBlobs.AddBlob(Session, 3993, 21);
  EXPECT_EQ(NativeErrorOf([&] { FBlobs.AddBlob(Session, 100, 20); }), 20106);  // 4094 is not below
  FBlobs.AddBlob(Session, 100, 21);
  EXPECT_EQ(FBlobs.GetBlobPageAllocatedSpace(Session, 21), 4093);
  FBlobs.DeleteBlob(Session, 4093, 21);
  EXPECT_EQ(FBlobs.GetBlobPageAllocatedSpace(Session, 21), -1);
  // Adding 0 bytes still makes an entry, with value 0. Lowering that value, lowering a value by
  // more than it holds, and naming a page without an entry each raise their own code.
  FBlobs.AddBlob(Session, 0, 30);
  EXPECT_EQ(NativeErrorOf([&] { FBlobs.DeleteBlob(Session, 1, 30); }), 20112);
  EXPECT_EQ(NativeErrorOf([&] { FBlobs.DeleteBlob(Session, 5000, 20); }), 20346);
  EXPECT_EQ(NativeErrorOf([&] { FBlobs.DeleteBlob(Session, 1, 99); }), 20111);
}

TEST_F(PageIndexTest, IndexWithoutARootNamesTheOperation) {
  TOrvBTreeRecordPageIndex none(FPages);
  int32_t pageNo = -1, onPage = -1;
  EXPECT_EQ(NativeErrorOf([&] { none.GetFirstRecordPage(Session, pageNo); }), 20115);
  EXPECT_EQ(NativeErrorOf([&] { none.GetLastRecordPage(Session, pageNo); }), 20116);
  EXPECT_EQ(NativeErrorOf([&] { none.GetNextRecordPage(Session, 1, pageNo); }), 20117);
  EXPECT_EQ(NativeErrorOf([&] { none.AddRecord(Session, 1, 1); }), 20118);
  EXPECT_EQ(NativeErrorOf([&] { none.DeleteRecord(Session, 1, 0); }), 20110);
  // Record numbers are counted from the first position, so a missing root gives the same code as
  // GetFirstRecordPage.
  EXPECT_EQ(NativeErrorOf([&] { none.GetRecordByRecNo(Session, 0, pageNo, onPage); }), 20115);
}

TEST(PageIndexCreation, PagesTooSmallForTheEntriesAreRefused) {
  // Creation needs room for 4 inner entries, 32 bytes after the 18-byte page header; 31 bytes hold
  // only 3.
  TFakePageManager pages(18 + 31 + HeaderSize, HeaderSize);  // 3 inner entries of 8 bytes
  TOrvBTreeRecordPageIndex index(pages);
  EXPECT_EQ(NativeErrorOf([&] { index.CreateIndex(Session); }), 20340);
  EXPECT_EQ(index.GetRootPageNo(), -1);
  // The size is checked before a page is taken, so a refused creation leaves no page behind and no
  // root set.
  EXPECT_EQ(pages.Adds, 0);
  index.OpenIndex(0);  // a stored tree of such pages still opens
  EXPECT_EQ(index.GetRootPageNo(), 0);
}

TEST_F(PageIndexTest, DropAndEmptyGiveThePagesBack) {
  // 1900 entries at 6 bytes, with at most 679 to a leaf, need at least three leaves and an inner
  // root above them.
  for (int32_t pageNo = 100; pageNo < 2000; ++pageNo) FRecords.AddRecord(Session, pageNo, 1);
  FPages.ApplyChanges(Session);
  const size_t withBlobRoot = 1;
  ASSERT_GT(FPages.InUse.size(), 3u);
  FRecords.EmptyIndex(Session);
  FPages.ApplyChanges(Session);
  EXPECT_EQ(FPages.InUse.size(), 1 + withBlobRoot);
  FRecords.Validate(Session, 0);
  // The emptied root must still work as a tree, so it takes an entry before the drop.
  FRecords.AddRecord(Session, 5, 1);
  FRecords.DropIndex(Session);
  FPages.ApplyChanges(Session);
  EXPECT_EQ(FPages.InUse.size(), withBlobRoot);
  EXPECT_EQ(FRecords.GetRootPageNo(), -1);
}

// A tree of several leaves: 13 entries of 6 bytes fill a 96-byte page.
class SmallPageIndexTest : public PageIndexTest {
protected:
  SmallPageIndexTest() : PageIndexTest(96) {}
  // The page numbers on each leaf, in order.
  std::vector<std::vector<int32_t>> Leaves() {
    TOrvPageKeyRef keyRef;
    std::vector<std::vector<int32_t>> leaves;
    TOrvBTreePagePtr page =
        TOrvBTreePage::GetIndexPage(FPages, keyRef, Session, FRecords.GetRootPageNo());
    while (!page->IsLeaf()) page = page->GetIndexPage(Session, page->GetChildPageNo(0));
    // Follows the right links to the one that is -1, so the leaves come out in key order however
    // many levels lie above them.
    for (;;) {
      leaves.emplace_back();
      for (int32_t i = 0; i < page->GetEntryCount(); ++i)
        leaves.back().push_back(LoadValue<int32_t>(page->GetPKey(i)));
      if (page->GetRightPageNo() == -1) return leaves;
      page = page->GetIndexPage(Session, page->GetRightPageNo());
    }
  }
};

TEST_F(SmallPageIndexTest, RoomIsSoughtOnTheLastAndTheFirstLeafOnly) {
  for (int32_t pageNo = 0; pageNo < 60; ++pageNo) FRecords.AddRecord(Session, pageNo, 40);
  const auto leaves = Leaves();
  ASSERT_GE(leaves.size(), 3u);
  std::set<int32_t> offered;
  const auto& first = leaves.front();
  const auto& last = leaves.back();
  // The search is expected to stop short of the inner end of each edge leaf: the last entry of the
  // first leaf and the first entry of the last leaf are not offered.
  offered.insert(first.begin(), first.end() - 1);
  offered.insert(last.begin() + 1, last.end());
  for (int32_t pageNo = 0; pageNo < 60; ++pageNo) {
    // Exactly one page has a free slot in each round, so a page that is found can only be this
    // one. The count never reaches 0, so no entry goes and the leaves noted above stay as they
    // are.
    FRecords.DeleteRecord(Session, pageNo, 39);
    int32_t found = -1;
    const bool any = FRecords.FindPageForNewRecord(Session, found);
    EXPECT_EQ(any, offered.count(pageNo) == 1) << pageNo;
    if (any) {
      EXPECT_EQ(found, pageNo);
    }
    FRecords.AddRecord(Session, pageNo, 1);
  }
}

TEST_F(SmallPageIndexTest, AWalkStepsFromItsPlaceToThePageTheSearchFinds) {
  for (int32_t i = 0; i < 60; ++i) FRecords.AddRecord(Session, 3 * i + 2, 1);
  ASSERT_GE(Leaves().size(), 3u);
  // Without a place the tree is searched each time, which gives the answer that steps from a place
  // are compared with.
  auto searched = [&](int32_t pageNo, bool forward) {
    int32_t beside = -1;
    return FRecords.GetRecordPageBeside(Session, pageNo, forward, beside) ? beside : -1;
  };
  TOrvPageKeyRef keyRef;
  auto pageAt = [&](const TOrvPageIndexPlace& place) {
    TOrvBTreePagePtr leaf = TOrvBTreePage::GetIndexPage(FPages, keyRef, Session, place.LeafPageNo);
    return LoadValue<int32_t>(leaf->GetPKey(place.EntryNo));
  };
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "back");
    // From beyond one end to beyond the other, each step from the place the step before left,
    // across the leaves.
    TOrvPageIndexPlace place;
    int32_t steps = 0;
    // The entries run from 2 to 179, so neither start has one. The empty place makes the first
    // step a search, and later steps use the place it filled in.
    for (int32_t pageNo = forward ? -1 : 1000;;) {
      const int32_t expected = searched(pageNo, forward);
      int32_t beside = -1;
      const bool found = FRecords.GetRecordPageBeside(Session, pageNo, forward, beside, &place);
      ASSERT_EQ(found ? beside : -1, expected) << pageNo;
      if (!found) break;
      ASSERT_EQ(pageAt(place), beside);
      pageNo = beside;
      ++steps;
    }
    EXPECT_EQ(steps, 60);
    // Places that do not hold the page stepped from: each step answers as the search does.
    for (const int32_t pageNo : {2, 3, 38, 41, 176, 179}) {
      TOrvPageIndexPlace held;
      int32_t beside = -1;
      // The step from 89 leaves the place at 92, which is none of the pages tried here, so the
      // held place cannot serve any of them. Page 3 has no entry at all.
      ASSERT_TRUE(FRecords.GetRecordPageBeside(Session, 89, true, beside, &held));
      const TOrvPageIndexPlace stale[] = {held, {held.LeafPageNo, held.EntryNo + 1},
                                          {held.LeafPageNo, 40}, {}};
      // Taken by value, because each call overwrites the place with that of its answer.
      for (TOrvPageIndexPlace place : stale) {
        const bool found = FRecords.GetRecordPageBeside(Session, pageNo, forward, beside, &place);
        EXPECT_EQ(found ? beside : -1, searched(pageNo, forward)) << pageNo;
      }
    }
  }
}

TEST_F(SmallPageIndexTest, CyclicLeafChainIsReportedNotWalkedForever) {
  for (int32_t pageNo = 0; pageNo < 60; ++pageNo) FRecords.AddRecord(Session, pageNo, 1);
  TOrvPageKeyRef keyRef;
  {
    TOrvBTreePagePtr root =
        TOrvBTreePage::GetIndexPage(FPages, keyRef, Session, FRecords.GetRootPageNo());
    ASSERT_FALSE(root->IsLeaf());
    // With three leaves or more, the second has a right neighbour of its own, and the changed link
    // cuts off the rest of the chain.
    ASSERT_GE(root->GetEntryCount(), 3);
    TOrvBTreePagePtr second = root->GetIndexPage(Session, root->GetChildPageNo(1));
    second->SetRightPageNo(root->GetChildPageNo(0));  // back to the first leaf
    second->MarkDirty();
  }
  // The walk goes first, second, first and stops at the repeated leaf, before the counts are
  // compared with 60. The integrity check reports the wrong right link under its own code.
  EXPECT_EQ(NativeErrorOf([&] { FRecords.Validate(Session, 60); }), 20343);
  EXPECT_EQ(NativeErrorOf([&] { FRecords.CheckIntegrity(Session); }), 20034);
}

}  // namespace
}  // namespace orv
