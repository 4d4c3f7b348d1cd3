// The sorted page list: order by number, deletion errors, and iteration by stamp.
#include "engine/storage/OrvSortedPageList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/storage/OrvPage.h"
#include "testing/FakePageManager.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

class SortedPageListTest : public ::testing::Test {
protected:
  TOrvPage* Page(int32_t pageNo) {
    auto& page = Pages.emplace_back(std::make_unique<TOrvPage>(Cache));
    page->SetPageNo(pageNo);
    return page.get();
  }

  testing::TFakePageManager Cache;
  std::vector<std::unique_ptr<TOrvPage>> Pages;
  TOrvSortedPageList List;
};

TEST_F(SortedPageListTest, AnEmptyListFindsNothingAndRefusesDelete) {
  EXPECT_EQ(List.Find(3), nullptr);
  EXPECT_EQ(List.FirstByLRU(), nullptr);
  EXPECT_EQ(List.FindInsertPosition(3), 0);
  EXPECT_EQ(NativeErrorOf([&] { List.Delete(3); }), 20165);
}

TEST_F(SortedPageListTest, DeleteRaisesForANumberNotInTheList) {
  List.Insert(Page(4));
  const EOrvException one = testing::Raised([&] { List.Delete(5); });
  EXPECT_EQ(one.NativeError, 20166);
  EXPECT_NE(one.Message.find("key = 5, itemCount = 1"), std::string::npos);
  List.Insert(Page(9));
  EXPECT_EQ(NativeErrorOf([&] { List.Delete(5); }), 20166);
  List.Delete(4);
  List.Delete(9);
  EXPECT_EQ(List.GetItemCount(), 0);
}

TEST_F(SortedPageListTest, PagesAreKeptInNumberOrder) {
  for (int32_t pageNo : {50, 3, 27, 8, 1000, 0, 12}) List.Insert(Page(pageNo));
  std::vector<int32_t> order;
  for (int32_t i = 0; i < List.GetItemCount(); ++i) order.push_back(List.GetPage(i)->GetPageNo());
  EXPECT_EQ(order, (std::vector<int32_t>{0, 3, 8, 12, 27, 50, 1000}));
  EXPECT_EQ(List.Find(27)->GetPageNo(), 27);
  EXPECT_EQ(List.IndexOfKey(28), -1);
  EXPECT_EQ(List.FindInsertPosition(28), 5);
  EXPECT_EQ(List.FindInsertPosition(2000), 7);
  List.Delete(8);
  EXPECT_EQ(List.Find(8), nullptr);
  EXPECT_EQ(List.IndexOfKey(12), 2);
}

TEST_F(SortedPageListTest, IterationByStampFollowsUseNotNumber) {
  TOrvPage* a = Page(1);
  TOrvPage* b = Page(2);
  TOrvPage* c = Page(3);
  List.Insert(c);
  List.Insert(a);
  List.Insert(b);
  List.UpdateLRU(c);
  std::vector<TOrvPage*> order;
  for (TOrvPage* p = List.FirstByLRU(); p; p = List.NextByLRU()) order.push_back(p);
  EXPECT_EQ(order, (std::vector<TOrvPage*>{a, b, c}));
  EXPECT_EQ(NativeErrorOf([&] { List.UpdateLRU(Page(4)); }), 20167);
}

TEST_F(SortedPageListTest, WalkByStampAgreesWithTheStampsThroughChanges) {
  // The definition, kept beside the list: FirstByLRU is the smallest stamp, NextByLRU the
  // smallest stamp above the one last found, whatever was taken out or stamped again between
  // the calls (as the cache's eviction does to the page it has just found).
  std::map<TOrvPage*, int64_t> stamps;
  int64_t lastStamp = 0, lastFound = 0;
  auto expectedAfter = [&](int64_t stamp, bool first) -> TOrvPage* {
    TOrvPage* best = nullptr;
    for (const auto& [page, s] : stamps)
      if ((first || s > stamp) && (!best || s < stamps[best])) best = page;
    return best;
  };
  std::mt19937 random(7);
  for (int32_t step = 0; step < 4000; ++step) {
    const uint32_t op = random() % 6;
    if (op == 0 || stamps.size() < 3) {
      TOrvPage* page = Page(static_cast<int32_t>(random() % 100000));
      if (List.Find(page->GetPageNo())) continue;
      List.Insert(page);
      stamps[page] = ++lastStamp;
    } else if (op == 1 || op == 2) {
      auto it = std::next(stamps.begin(), random() % stamps.size());
      if (op == 1) {
        List.Delete(it->first->GetPageNo());
        stamps.erase(it);
      } else {
        List.UpdateLRU(it->first);
        it->second = ++lastStamp;
      }
    } else {
      const bool first = op == 3;
      TOrvPage* expected = expectedAfter(lastFound, first);
      ASSERT_EQ(first ? List.FirstByLRU() : List.NextByLRU(), expected) << "step " << step;
      if (expected) lastFound = stamps[expected];
    }
    for (const auto& [page, s] : stamps) ASSERT_EQ(List.GetLRUCount(page), s);
  }
  List.Clear();
  EXPECT_EQ(List.FirstByLRU(), nullptr);
}

TEST_F(SortedPageListTest, ManyEntriesGrowAndShrinkTheArrays) {
  for (int32_t i = 0; i < 5000; ++i) List.Insert(Page(4999 - i));
  for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(List.GetPage(i)->GetPageNo(), i);
  for (int32_t i = 0; i < 5000; i += 2) List.Delete(i);
  EXPECT_EQ(List.GetItemCount(), 2500);
  EXPECT_EQ(List.Find(4999)->GetPageNo(), 4999);
  List.Clear();
  EXPECT_EQ(List.Find(4999), nullptr);
}

// Emptying releases the arrays; filling again (past several growths) must see only the new
// entries, and entries a direct resize brings into use hold no page.
TEST_F(SortedPageListTest, AListEmptiedAndFilledAgainHoldsOnlyItsNewEntries) {
  for (int32_t round = 0; round < 3; ++round) {
    for (int32_t i = 0; i < 3000; ++i) List.Insert(Page(3 * i + round));
    for (int32_t i = 0; i < 3000; ++i) List.Delete(3 * i + round);
    ASSERT_EQ(List.GetItemCount(), 0);
  }
  for (int32_t i = 0; i < 2500; ++i) List.Insert(Page(2 * (2499 - i)));
  for (int32_t i = 0; i < 2500; ++i) ASSERT_EQ(List.GetPage(i)->GetPageNo(), 2 * i);
  EXPECT_EQ(List.Find(1), nullptr);
  EXPECT_EQ(List.FirstByLRU()->GetPageNo(), 2 * 2499);

  TOrvSortedPageList resized;
  resized.Insert(Page(7));
  resized.SetSize(3);
  EXPECT_EQ(resized.GetPage(0)->GetPageNo(), 7);
  EXPECT_EQ(resized.GetPage(1), nullptr);
  EXPECT_EQ(resized.GetPage(2), nullptr);
}

// A cache walking a file keeps a window of pages: new numbers join at the top while the oldest
// (the lowest) leave, with now and then a page from the middle. The list must hold exactly the
// window, in order, through the growths of its arrays and the moves of its entries.
TEST_F(SortedPageListTest, ASlidingWindowOfPagesStaysInOrder) {
  std::set<int32_t> model;
  std::mt19937 random(11);
  int32_t next = 0;
  auto check = [&](int32_t step) {
    ASSERT_EQ(List.GetItemCount(), static_cast<int32_t>(model.size())) << "step " << step;
    int32_t i = 0;
    for (const int32_t pageNo : model) {
      ASSERT_EQ(List.GetPage(i++)->GetPageNo(), pageNo) << "step " << step;
    }
  };
  for (int32_t step = 0; step < 20000; ++step) {
    const int32_t window = step < 10000 ? 1500 : 300;  // the window narrows half way
    const uint32_t op = random() % 10;
    if (op < 6 || model.empty()) {
      List.Insert(Page(next));
      model.insert(next++);
    }
    while (static_cast<int32_t>(model.size()) > window) {
      List.Delete(*model.begin());
      model.erase(model.begin());
    }
    if (op == 9 && !model.empty()) {
      const int32_t middle = *std::next(model.begin(), random() % model.size());
      List.Delete(middle);
      model.erase(middle);
    }
    if (step % 997 == 0) check(step);
  }
  check(-1);
  ASSERT_FALSE(model.empty());
  EXPECT_EQ(List.Find(*model.begin()), List.GetPage(0));
  EXPECT_EQ(List.Find(*model.begin() - 1), nullptr);
  EXPECT_EQ(List.FindInsertPosition(*model.rbegin() + 1), List.GetItemCount());

  // A resize keeps the entries and brings empty ones into use after them.
  const int32_t count = List.GetItemCount();
  List.SetSize(count + 2);
  EXPECT_EQ(List.GetPage(0)->GetPageNo(), *model.begin());
  EXPECT_EQ(List.GetPage(count - 1)->GetPageNo(), *model.rbegin());
  EXPECT_EQ(List.GetPage(count), nullptr);
  EXPECT_EQ(List.GetPage(count + 1), nullptr);
}

}  // namespace
}  // namespace orv
