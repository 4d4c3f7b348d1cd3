// The page cache over counted fake storage: the sessions' dirty, added and removed pages, the
// shared list with its eviction, failures of storage with retry and cancel, and a model-based
// random run of three sessions.
#include "engine/storage/OrvPageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "testing/FakePageManager.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedRandom.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TFakePageManager;

// StorePage and ChangePage use this type, so a page stored with another type has to be taken
// through the guard or GetPage instead.
constexpr uint16_t kType = 10;

// The value a test keeps in the first data bytes of a page.
int32_t ValueOf(const TOrvPage* page) { return LoadValue<int32_t>(page->GetPageData()); }
// Setting the dirty flag matters as much as the bytes: a page released dirty goes to its session's
// DirtyPages, while one released clean stays in the shared list as if nothing had been written.
void SetValue(TOrvPage* page, int32_t value) {
  StoreValue(page->GetPageData(), value);
  page->SetIsDirty(true);
}

// GoogleTest builds a new fixture object for each test, so page numbers, counters and sessions
// start fresh in every test.
class PageCacheTest : public ::testing::Test {
protected:
  // A page of the number storage gives next, holding value, applied by session 0.
  int32_t StorePage(int32_t value, uint16_t type = kType) {
    TOrvPage* page = Cache.AddPage(0, type);
    SetValue(page, value);
    const int32_t pageNo = page->GetPageNo();
    // The page must be released before the apply, because ApplyChanges raises 20086 for an added
    // page that is still in use.
    Cache.PutPage(page);
    // This applies whatever session 0 has pending, not just the new page, so a test should store
    // its pages before it leaves changes open in that session.
    Cache.ApplyChanges(0);
    return pageNo;
  }
  // Takes the page for the session, writes value into it and gives it back dirty.
  TOrvPage* ChangePage(int32_t sessionID, int32_t pageNo, int32_t value) {
    TOrvPage* page = Cache.GetPage(sessionID, pageNo, kType, true);
    SetValue(page, value);
    Cache.PutPage(page);
    // The pointer is returned after the release. Tests use it only to compare identity, to show
    // that the session's list or a later request holds the very same page object.
    return page;
  }
  // Storage's counters after the pages were stored, so that a test counts only its own steps.
  void ResetCounters() { Cache.Adds = Cache.Removes = Cache.Reads = Cache.Writes = 0; }

  TFakePageManager Cache;
};

TEST_F(PageCacheTest, SessionTakesItsOwnDirtyPageAgainWithoutReadingStorage) {
  const int32_t pageNo = StorePage(7);
  ResetCounters();
  TOrvPage* page = ChangePage(1, pageNo, 8);
  ASSERT_EQ(Cache.FindSessionInfo(1)->DirtyPages.Find(pageNo), page);

  TOrvPage* again = Cache.GetPage(1, pageNo, kType, true);
  // The same object comes back, found in the session's DirtyPages by its number. The count is 1
  // and not 2 because ChangePage had released its own use.
  EXPECT_EQ(again, page);
  EXPECT_EQ(again->GetUseCount(), 1);
  EXPECT_EQ(ValueOf(again), 8);
  EXPECT_EQ(Cache.Reads, 0);
  Cache.PutPage(again);
  Cache.CancelChanges(1);
}

TEST_F(PageCacheTest, SynchronizingHooksRunOnlyWhenAllowed) {
  const int32_t pageNo = StorePage(7);
  // StorePage has already worked on the cache, so both counters are zeroed here to count only the
  // two requests below.
  Cache.UpToDateQueries = Cache.UpToDateMarks = 0;
  // The last argument decides whether the request may synchronize with storage. The guard is a
  // temporary, so the page is released at the end of the statement and the next request can take
  // it.
  TOrvPageGuard::Get(Cache, 0, pageNo, kType, false);
  EXPECT_EQ(Cache.UpToDateQueries, 0);
  EXPECT_EQ(Cache.UpToDateMarks, 0);
  TOrvPageGuard::Get(Cache, 0, pageNo, kType, true);
  EXPECT_EQ(Cache.UpToDateQueries, 1);
  EXPECT_EQ(Cache.UpToDateMarks, 1);
}

TEST_F(PageCacheTest, PageTypeIsCheckedUnlessAnyTypeOrCRCErrorsIgnored) {
  const int32_t pageNo = StorePage(7, 3);
  Cache.SetCacheCapacity(0);  // every released page leaves the cache and is read again
  EXPECT_NO_THROW(TOrvPageGuard::Get(Cache, 0, pageNo, AnyPageType));
  EXPECT_NO_THROW(TOrvPageGuard::Get(Cache, 0, pageNo, 3));

  ResetCounters();
  const EOrvException error = testing::Raised([&] { TOrvPageGuard::Get(Cache, 0, pageNo, 4); });
  EXPECT_EQ(error.NativeError, 20153);
  EXPECT_NE(error.Message.find("Expecting type 4, but found 3"), std::string::npos);
  // The page that failed its check is not cached: the next request reads storage again.
  EXPECT_EQ(Cache.GetSharedPages().Find(pageNo), nullptr);
  // The first refused request read storage once and this one reads it again, which makes the two
  // reads expected below. A cached page would have left the count at 1.
  EXPECT_EQ(NativeErrorOf([&] { TOrvPageGuard::Get(Cache, 0, pageNo, 4); }), 20153);
  EXPECT_EQ(Cache.Reads, 2);

  // The same request for type 4 on a page of type 3 now succeeds, so this switch turns off the
  // type check as well.
  Cache.SetIgnoreCRCErrors(true);
  EXPECT_NO_THROW(TOrvPageGuard::Get(Cache, 0, pageNo, 4));
}

TEST_F(PageCacheTest, UnreadablePageRaisesAndIsNotCached) {
  const int32_t pageNo = StorePage(7);
  Cache.SetCacheCapacity(0);
  TOrvPageGuard::Get(Cache, 0, pageNo, kType);  // released, it leaves the cache
  Cache.UnreadablePageNo = pageNo;
  // Type 9 differs from the stored type 10, yet the error is 20299 and not the type mismatch
  // 20153: a failed read is reported before any type is compared. The message names the type asked
  // for.
  const EOrvException error = testing::Raised([&] { TOrvPageGuard::Get(Cache, 0, pageNo, 9); });
  EXPECT_EQ(error.NativeError, 20299);
  EXPECT_NE(error.Message.find("Page No: " + std::to_string(pageNo) + ", type 9"),
            std::string::npos);
  EXPECT_EQ(Cache.GetSharedPages().GetItemCount(), 0);

  // A read that raises leaves nothing behind either.
  Cache.UnreadablePageNo = -2;
  Cache.Fault = [](TFakePageManager::TOperation op, int32_t) {
    if (op == TFakePageManager::opRead) throw EOrvException(1, "disk");
  };
  // Code 1 is the one thrown inside Fault: storage's own exception passes through the cache
  // unchanged.
  EXPECT_EQ(NativeErrorOf([&] { TOrvPageGuard::Get(Cache, 0, pageNo, kType); }), 1);
  EXPECT_EQ(Cache.GetSharedPages().GetItemCount(), 0);
}

TEST_F(PageCacheTest, SharedPageHasOneHolderAtATime) {
  const int32_t pageNo = StorePage(7);
  TOrvPageGuard first = TOrvPageGuard::Get(Cache, 0, pageNo, kType);
  // The refused request must not count as a use. Otherwise the count would be 2 and the page would
  // still look held after its real holder gives it back.
  EXPECT_EQ(NativeErrorOf([&] { Cache.GetPage(1, pageNo, kType, true); }), 20090);
  EXPECT_EQ(first->GetUseCount(), 1);
  first.Put();
  TOrvPageGuard second = TOrvPageGuard::Get(Cache, 1, pageNo, kType);
  // The page object carries the session that holds it now, so its session ID has to change from 0
  // to 1 when the next holder takes it.
  EXPECT_EQ(second.Get()->GetSessionID(), 1);
  EXPECT_EQ(ValueOf(second.Get()), 7);
}

TEST_F(PageCacheTest, InvalidSessionIsRefused) {
  const int32_t pageNo = StorePage(7);
  EXPECT_EQ(NativeErrorOf([&] { Cache.GetPage(-1, pageNo, kType, true); }), 20186);
}

TEST_F(PageCacheTest, ReleasedDirtySharedPageMovesToItsSessionAndOthersReadStorage) {
  const int32_t pageNo = StorePage(7);
  ResetCounters();
  TOrvPage* page = ChangePage(0, pageNo, 8);
  EXPECT_EQ(Cache.GetSharedPages().Find(pageNo), nullptr);
  EXPECT_EQ(Cache.FindSessionInfo(0)->DirtyPages.Find(pageNo), page);
  EXPECT_EQ(page->GetParentList(), &Cache.FindSessionInfo(0)->DirtyPages);

  {
    // With the changed page gone from the shared list, session 1 gets a second object with the
    // committed value 7. The block releases that copy before the apply, which would otherwise be
    // refused with 20090.
    TOrvPageGuard other = TOrvPageGuard::Get(Cache, 1, pageNo, kType);
    EXPECT_NE(other.Get(), page);
    EXPECT_EQ(ValueOf(other.Get()), 7);
  }
  // The one read belongs to session 1. Session 0 found the page in the shared list, where
  // StorePage had left it.
  EXPECT_EQ(Cache.Reads, 1);

  // Applying replaces the older shared copy: one page of the number, the new content.
  Cache.ApplyChanges(0);
  EXPECT_EQ(Cache.GetSharedPages().GetItemCount(), 1);
  TOrvPageGuard seen = TOrvPageGuard::Get(Cache, 1, pageNo, kType);
  EXPECT_EQ(ValueOf(seen.Get()), 8);
}

TEST_F(PageCacheTest, AddedPageGoesBackOnCancelAndIsWrittenOnceOnApply) {
  TOrvPage* page = Cache.AddPage(0, kType);
  const int32_t pageNo = page->GetPageNo();
  EXPECT_EQ(page->GetUseCount(), 1);
  // A new page is dirty from the start, so it is kept for the apply even if the caller writes
  // nothing into it.
  EXPECT_TRUE(page->GetIsDirty());
  Cache.PutPage(page);
  Cache.CancelChanges(0);
  // Storage hands out the number at AddPage and not at the apply, so a cancel has to give it back.
  EXPECT_EQ(Cache.Removes, 1);
  EXPECT_EQ(Cache.InUse.count(pageNo), 0u);
  EXPECT_EQ(Cache.FindSessionInfo(0)->DirtyPages.GetItemCount(), 0);
  EXPECT_EQ(Cache.Writes, 0);

  TOrvPageGuard added = TOrvPageGuard::Add(Cache, 0, kType);
  // The fake hands out the number it just got back, which also shows that the cancel left no page
  // of that number in the way.
  EXPECT_EQ(added->GetPageNo(), pageNo);
  added.Put();
  Cache.ApplyChanges(0);
  // The second apply finds nothing pending. Writes stays at 1, and Removes stays at the 1 that
  // came from the earlier cancel.
  Cache.ApplyChanges(0);
  EXPECT_EQ(Cache.Writes, 1);
  EXPECT_EQ(Cache.Removes, 1);
  EXPECT_EQ(Cache.InUse.count(pageNo), 1u);
}

TEST_F(PageCacheTest, AddPageWritesTypeAndARandomStateIntoAFreshHeader) {
  testing::TScopedRandom seeded(1);
  TOrvPageGuard page = TOrvPageGuard::Add(Cache, 0, 12);
  // The header is copied out of the page, so the checks read a snapshot and not the page buffer.
  const TOrvDiskPageHeader header = page->GetPageHeader();
  EXPECT_EQ(std::string(header.Signature.data(), 4), "ORVP");
  EXPECT_EQ(header.PageType, 12);
  EXPECT_GE(header.State, 0);
  EXPECT_LT(header.State, 0x3FFFFFFF);
  EXPECT_EQ(header.NextPageNo, -1);
  EXPECT_EQ(header.ObjectID, -1);
  page.Put();
  Cache.CancelChanges(0);
}

TEST_F(PageCacheTest, RemovedPageStaysWhenCancelledAndGoesBackWhenApplied) {
  const int32_t pageNo = StorePage(7);
  ResetCounters();
  // RemovePage only records the number in the session. Storage is told at the apply, which is why
  // the cancel below leaves Removes at 0 and the content readable by another session.
  Cache.RemovePage(0, pageNo);
  Cache.CancelChanges(0);
  EXPECT_EQ(Cache.Removes, 0);
  EXPECT_EQ(ValueOf(TOrvPageGuard::Get(Cache, 1, pageNo, kType).Get()), 7);

  Cache.RemovePage(0, pageNo);
  Cache.ApplyChanges(0);
  EXPECT_EQ(Cache.Removes, 1);
  EXPECT_EQ(Cache.GetSharedPages().Find(pageNo), nullptr);
}

TEST_F(PageCacheTest, EvictionTakesUnusedPagesOldestFirstDownToTheCapacity) {
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < 6; ++i) numbers.push_back(StorePage(i));
  const TOrvSortedPageList& shared = Cache.GetSharedPages();
  // Taking and releasing a page renews its stamp. Pages 2 and 4 are left out of this loop, so they
  // keep their old stamps and become the oldest.
  ASSERT_EQ(shared.GetItemCount(), 6);
  // Oldest first: 2, 4, 3, 1, 5, 0; pages 2 and 4 are held meanwhile.
  for (int32_t i : {3, 1, 5, 0}) TOrvPageGuard::Get(Cache, 0, numbers[i], kType);
  TOrvPageGuard held2 = TOrvPageGuard::Get(Cache, 0, numbers[2], kType);
  TOrvPageGuard held4 = TOrvPageGuard::Get(Cache, 0, numbers[4], kType);
  Cache.SetCacheCapacity(3);
  // Six pages stand against a capacity of 3. Pages 2 and 4 are the oldest but held, so the release
  // evicts 1, 5 and 0 in that order and stops at three, before it reaches the newly stamped 3.
  TOrvPageGuard::Get(Cache, 0, numbers[3], kType);  // released: the newest stamp
  EXPECT_EQ(shared.GetItemCount(), 3);
  for (int32_t i : {2, 4, 3}) EXPECT_NE(shared.Find(numbers[i]), nullptr) << i;

  // Held pages are skipped, so the cache may stay above its capacity.
  Cache.SetCacheCapacity(1);
  // Page 0 was evicted and comes back from storage, which gives four pages. After its release 3
  // and 0 can go, but the held 2 and 4 stay, one above the capacity of 1.
  TOrvPageGuard::Get(Cache, 0, numbers[0], kType);
  EXPECT_EQ(shared.GetItemCount(), 2);
  EXPECT_NE(shared.Find(numbers[2]), nullptr);
  EXPECT_NE(shared.Find(numbers[4]), nullptr);
  // Releasing a page evicts too: 2 is now unused and the list is over its capacity, so it leaves
  // at once and only the held 4 remains.
  held2.Put();
  EXPECT_EQ(shared.GetItemCount(), 1);
  EXPECT_NE(shared.Find(numbers[4]), nullptr);
}

TEST(PageCacheCapacity, ASixteenthOfFreeMemoryUpToTheCeilingAndNeverBelowTheSmallBound) {
  // Both units are 64-bit because products such as 8 * GiB do not fit in 32 bits.
  constexpr int64_t MiB = 1 << 20;
  constexpr int64_t GiB = 1024 * MiB;
  // With 0x7FFFFFFF bytes free, a sixteenth in 4 KiB pages is 32767, below the ceiling of 131072
  // pages for an 8 GiB machine. With 1 << 40 bytes free and 4 GiB of memory the ceiling decides: 4
  // GiB / 16 / 4 KiB = 65536. For 256 MiB of memory that sum gives only 4096, so the floor of
  // 16,384 applies.
  const struct {
    int64_t FreeMemory;
    int64_t PhysicalMemory;
    int32_t Capacity;
  } cases[] = {
      {0, 8 * GiB, 0},
      {65535, 8 * GiB, 0},
      {10 * 65536, 8 * GiB, 10},         // one page per 64 KiB is more than the sixteenth
      {32 * MiB, 8 * GiB, 512},          // 32 MiB / 16 / 4 KiB
      {64 * MiB, 8 * GiB, 1024},
      {256 * MiB, 8 * GiB, 4096},
      {1024 * MiB, 8 * GiB, 16384},
      // The ceiling: a sixteenth of the machine's memory, never below 16,384 pages.
      {int64_t{0x7FFFFFFF}, 8 * GiB, 32767},
      {int64_t{0x7FFFFFFF}, 256 * MiB, 16384},
      {int64_t{0x7FFFFFFF}, 0, 16384},
      {int64_t{0x7FFFFFFF}, 24 * GiB, 32767},
      {int64_t{1} << 40, 4 * GiB, 65536},
  };
  for (const auto& c : cases) {
    const int32_t capacity = PageCacheCapacityFor(c.FreeMemory, c.PhysicalMemory);
    EXPECT_EQ(capacity, c.Capacity) << c.FreeMemory << " " << c.PhysicalMemory;
    // The small bound is one page per 64 KiB of free memory, counted up to 1000 pages, and it must
    // hold for each row. For 65535 bytes it is 0.
    EXPECT_GE(capacity, std::min<int64_t>(c.FreeMemory / 65536, 1000));
  }
}

TEST_F(PageCacheTest, PutPageOfAPageNotInUseIsRefused) {
  const int32_t pageNo = StorePage(7);
  TOrvPage* page = Cache.GetPage(0, pageNo, kType, true);
  Cache.PutPage(page);
  // The clean page is still in the shared list, so the pointer is good. It is the use count,
  // already 0, that makes the second release fail.
  EXPECT_EQ(NativeErrorOf([&] { Cache.PutPage(page); }), 20332);
}

TEST_F(PageCacheTest, ApplyAndCancelRefusePagesInUseOrClean) {
  const int32_t pageNo = StorePage(7);
  TOrvPage* shared = Cache.GetPage(0, pageNo, kType, true);
  // Even a page that session 0 only reads blocks its apply: the session must release what it holds
  // first.
  EXPECT_EQ(NativeErrorOf([&] { Cache.ApplyChanges(0); }), 20152);
  Cache.PutPage(shared);

  TOrvPage* added = Cache.AddPage(1, kType);
  EXPECT_EQ(NativeErrorOf([&] { Cache.ApplyChanges(1); }), 20086);
  EXPECT_EQ(NativeErrorOf([&] { Cache.CancelChanges(1); }), 20088);
  // Clearing the flag by hand makes an added page that is released but clean. Apply and cancel
  // each refuse it with a code of their own, different from the codes for a page in use.
  added->SetIsDirty(false);
  Cache.PutPage(added);
  EXPECT_EQ(NativeErrorOf([&] { Cache.ApplyChanges(1); }), 20085);
  EXPECT_EQ(NativeErrorOf([&] { Cache.CancelChanges(1); }), 20087);
  // Close refuses while a session still has pages of its own, so sessions must apply or cancel
  // before it.
  EXPECT_EQ(NativeErrorOf([&] { Cache.Close(); }), 20097);
  // The refused calls left the page in the session's list, so the pointer still works. Once the
  // page is dirty again the cancel can finish and Close succeeds.
  added->SetIsDirty(true);
  Cache.CancelChanges(1);
  EXPECT_NO_THROW(Cache.Close());
}

TEST_F(PageCacheTest, RemovingAPageAnotherSessionHoldsIsRefusedUntilReleased) {
  const int32_t pageNo = StorePage(7);
  TOrvPageGuard held = TOrvPageGuard::Get(Cache, 1, pageNo, kType);
  // The request is accepted although session 1 holds the page. The conflict comes up only when it
  // is applied.
  Cache.RemovePage(0, pageNo);
  EXPECT_EQ(NativeErrorOf([&] { Cache.ApplyChanges(0); }), 20331);
  EXPECT_EQ(Cache.InUse.count(pageNo), 1u);
  held.Put();
  // The failed apply kept the removal on record, so the same call succeeds after the release
  // without another RemovePage.
  Cache.ApplyChanges(0);
  EXPECT_EQ(Cache.InUse.count(pageNo), 0u);
}

TEST_F(PageCacheTest, ApplyingOverAnOlderCopyInUseIsRefusedAndRetried) {
  const int32_t pageNo = StorePage(7);
  // The change has to come before session 1 takes its copy. In the reverse order the request
  // inside ChangePage would be refused, because a shared page has one holder.
  ChangePage(0, pageNo, 8);
  TOrvPageGuard older = TOrvPageGuard::Get(Cache, 1, pageNo, kType);
  ResetCounters();
  EXPECT_EQ(NativeErrorOf([&] { Cache.ApplyChanges(0); }), 20090);
  // The refusal comes before anything is written, so storage still holds the old content and the
  // change stays pending for the retry.
  EXPECT_EQ(Cache.Writes, 0);
  older.Put();
  Cache.ApplyChanges(0);
  EXPECT_EQ(Cache.Writes, 1);
  EXPECT_EQ(ValueOf(TOrvPageGuard::Get(Cache, 1, pageNo, kType).Get()), 8);
}

// Storage fails once at the given operation; apply raises, and the retry or the cancel that
// follows gives every number back exactly once.
struct TFailureCase {
  // The name becomes part of the test's name, so it must be unique and may hold only letters,
  // digits and underscores.
  const char* name;
  TFakePageManager::TOperation operation;
  int32_t failAt;  // the n-th call of the operation fails (1-based)
  bool retry;      // retry the apply, else cancel
};

class PageCacheFailure : public PageCacheTest,
                         public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(PageCacheFailure, NoNumberIsGivenBackTwice) {
  const TFailureCase& c = GetParam();
  std::vector<int32_t> committed;
  for (int32_t i = 0; i < 3; ++i) committed.push_back(StorePage(i));
  // Session 0 changes one page, adds two, removes one committed page and one it added.
  ChangePage(0, committed[0], 100);
  TOrvPage* a = Cache.AddPage(0, kType);
  TOrvPage* b = Cache.AddPage(0, kType);
  // The numbers are kept apart from the pages, because the checks need them after the page objects
  // have been released, applied or cancelled.
  const int32_t addedA = a->GetPageNo(), addedB = b->GetPageNo();
  SetValue(b, 200);
  Cache.PutPage(a);
  Cache.PutPage(b);
  // This page is both added and removed in one session, the case where its number could be given
  // back once for each record.
  Cache.RemovePage(0, addedA);
  Cache.RemovePage(0, committed[1]);

  int32_t calls = 0;
  Cache.Fault = [&](TFakePageManager::TOperation op, int32_t) {
    // Calls of other operations are not counted. The counter keeps rising after the failure, so
    // with failAt 2 the first call passes, the second raises and the third passes: the fault
    // strikes only once.
    if (op == c.operation && ++calls == c.failAt) throw EOrvException(1, "storage failed");
  };
  EXPECT_EQ(NativeErrorOf([&] { Cache.ApplyChanges(0); }), 1);
  if (c.retry) {
    Cache.ApplyChanges(0);
    // The removed committed[1] and addedA are gone. The changed page, the untouched committed[2]
    // and addedB remain.
    EXPECT_EQ(Cache.InUse, (std::set<int32_t>{committed[0], committed[2], addedB}));
    EXPECT_EQ(ValueOf(TOrvPageGuard::Get(Cache, 1, addedB, kType).Get()), 200);
    EXPECT_EQ(ValueOf(TOrvPageGuard::Get(Cache, 1, committed[0], kType).Get()), 100);
  } else {
    // No exact set of numbers is expected here, since the failed apply may have finished part of
    // its work before the cancel. Only the rules below must hold on both paths.
    Cache.CancelChanges(0);
  }
  EXPECT_TRUE(Cache.DoubleFrees.empty());
  // Every number storage still has in use holds written bytes: none was lost either.
  for (int32_t pageNo : Cache.InUse) EXPECT_EQ(Cache.Stored.count(pageNo), 1u) << pageNo;
  // Neither path may leave a page or number on record, or a later apply or cancel would handle it
  // again.
  EXPECT_EQ(Cache.FindSessionInfo(0)->DirtyPages.GetItemCount(), 0);
  EXPECT_EQ(Cache.FindSessionInfo(0)->AddedPageNumbers.ItemCount, 0);
  EXPECT_EQ(Cache.FindSessionInfo(0)->RemovedPageNumbers.ItemCount, 0);
  EXPECT_NO_THROW(Cache.Close());
}

// The apply gives back two numbers and writes at least two pages, so both the first and the second
// call of each operation are reached.
INSTANTIATE_TEST_SUITE_P(
    Storage, PageCacheFailure,
    ::testing::Values(TFailureCase{"FirstRemoveThenRetry", TFakePageManager::opRemove, 1, true},
                      TFailureCase{"SecondRemoveThenRetry", TFakePageManager::opRemove, 2, true},
                      TFailureCase{"SecondRemoveThenCancel", TFakePageManager::opRemove, 2, false},
                      TFailureCase{"FirstWriteThenRetry", TFakePageManager::opWrite, 1, true},
                      TFailureCase{"SecondWriteThenRetry", TFakePageManager::opWrite, 2, true},
                      TFailureCase{"SecondWriteThenCancel", TFakePageManager::opWrite, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageCacheTest, FailedCancelIsFinishedByTheNextCancel) {
  // Each temporary guard releases its page at once. The page stays with the session as added and
  // dirty, ready for the cancel.
  TOrvPageGuard::Add(Cache, 0, kType);
  TOrvPageGuard::Add(Cache, 0, kType);
  int32_t calls = 0;
  Cache.Fault = [&](TFakePageManager::TOperation op, int32_t) {
    if (op == TFakePageManager::opRemove && ++calls == 2) throw EOrvException(1, "storage failed");
  };
  EXPECT_EQ(NativeErrorOf([&] { Cache.CancelChanges(0); }), 1);
  // The first cancel gave back one number and failed on the second. This one must give back only
  // the number that is left, which makes two successful removals in all.
  Cache.CancelChanges(0);
  EXPECT_TRUE(Cache.InUse.empty());
  EXPECT_TRUE(Cache.DoubleFrees.empty());
  EXPECT_EQ(Cache.Removes, 2);
}

TEST_F(PageCacheTest, FailedAddLeavesNothingBehind) {
  Cache.Fault = [](TFakePageManager::TOperation op, int32_t) {
    if (op == TFakePageManager::opAdd) throw EOrvException(1, "disk full");
  };
  EXPECT_EQ(NativeErrorOf([&] { Cache.AddPage(0, kType); }), 1);
  EXPECT_EQ(Cache.FindSessionInfo(0)->AddedPageNumbers.ItemCount, 0);
  EXPECT_NO_THROW(Cache.Close());
}

// Storage that returns normally but never sets a number on the new page. AddPage has to notice
// this itself, as no exception tells it.
class NoNumberPageManager : public TFakePageManager {
protected:
  void InternalAddPage(TOrvPage&) override {}
};

TEST(PageCacheStorage, StorageGivingNoNumberIsRefused) {
  NoNumberPageManager cache;
  EXPECT_EQ(NativeErrorOf([&] { cache.AddPage(0, kType); }), 20064);
}

TEST(PageCacheMemoryPages, WithoutHeadersNoStateIsWrittenAndNoTypeChecked) {
  TFakePageManager cache(64, 0);
  TOrvPage* page = cache.AddPage(0, 12);
  const std::vector<uint8_t> zero(64, 0);
  // The buffer is all zero although type 12 was asked for, so without a header the type is not
  // stored anywhere in the page.
  EXPECT_EQ(std::vector<uint8_t>(page->GetPageBuffer(), page->GetPageBuffer() + 64), zero);
  const int32_t pageNo = page->GetPageNo();
  cache.PutPage(page);
  cache.ApplyChanges(0);
  // With no capacity the released page leaves the cache, so each request below reads storage, the
  // point where a type would be checked. Types 0 and 7 are both accepted for a page added as 12.
  cache.SetCacheCapacity(0);
  TOrvPageGuard::Get(cache, 0, pageNo, 0);
  EXPECT_NO_THROW(TOrvPageGuard::Get(cache, 0, pageNo, 7));
}

// A cached page is kept only while storage holds the same written State; a State written since,
// one that cannot be read and the marker of a freed page all make the next use read it again,
// and a freed page asked for by its type is damage, never the bytes cached before it was freed.
TEST_F(PageCacheTest, SynchronizeKeepsOnlyAPageWhoseWrittenStateIsUnchanged) {
  enum TStored { sSame, sNewer, sUnknown, sFreed };
  for (const TStored stored : {sSame, sNewer, sUnknown, sFreed}) {
    SCOPED_TRACE(static_cast<int>(stored));
    const int32_t pageNo = StorePage(7);
    Cache.SetMultiUser(true);
    // Synchronizing is switched off here so that the page is taken as cached, before the test has
    // set what storage reports.
    TOrvPage* page = Cache.GetPage(0, pageNo, kType, false);
    const int32_t state = page->GetHeaderState();
    SetValue(page, 99);  // a change in memory only: a read again shows storage's value
    // With the flag cleared, the release leaves the page in the shared list. Memory now holds 99
    // and storage 7, so the value seen later tells which of the two was used.
    page->SetIsDirty(false);
    Cache.PutPage(page);
    ResetCounters();
    switch (stored) {
      case sSame: Cache.StoredState = state; break;
      case sNewer: Cache.StoredState = state + 1; break;
      case sUnknown: Cache.StoredState = OrvUnknownPageState; break;
      case sFreed:
        Cache.StoredState = OrvRemovedPageState;
        // The State lies at byte 4, right after the four-byte signature. The marker is written
        // into the stored bytes too, so that the page read again shows it as well.
        StoreValue(Cache.Stored[pageNo].data() + 4, OrvRemovedPageState);
        break;
    }
    if (stored == sFreed) {
      // Asked for by type, a freed page raises 20556 and is not cached. Asked for with AnyPageType
      // it is still delivered, with its marker and its old bytes.
      EXPECT_EQ(NativeErrorOf([&] { TOrvPageGuard::Get(Cache, 0, pageNo, kType); }), 20556);
      EXPECT_EQ(Cache.GetSharedPages().Find(pageNo), nullptr);
      TOrvPageGuard any = TOrvPageGuard::Get(Cache, 0, pageNo, AnyPageType);
      EXPECT_EQ(any->GetHeaderState(), OrvRemovedPageState);
      EXPECT_EQ(ValueOf(any.Get()), 7);
    } else {
      EXPECT_EQ(ValueOf(TOrvPageGuard::Get(Cache, 0, pageNo, kType).Get()),
                stored == sSame ? 99 : 7);
      // An unknown state costs a read just like a newer one: the cached copy is kept only on proof
      // that nothing changed.
      EXPECT_EQ(Cache.Reads, stored == sSame ? 0 : 1);
    }
    // The next pass stores a new page, so the state reported for this one is cleared first.
    Cache.StoredState = OrvUnknownPageState;
  }
  const int32_t pageNo = StorePage(7);
  Cache.SetMultiUser(true);
  TOrvPageGuard::Get(Cache, 0, pageNo, kType, false);
  Cache.UnreadablePageNo = pageNo;
  // When the read again of a cached page fails, the error is 20333, not the 20299 of a page that
  // was never cached. The old copy must be dropped too, so that no later request gets it.
  EXPECT_EQ(NativeErrorOf([&] { TOrvPageGuard::Get(Cache, 0, pageNo, kType); }), 20333);
  EXPECT_EQ(Cache.GetSharedPages().Find(pageNo), nullptr);
}

// A model of what each session must see: committed contents, and each session's own changes,
// additions and removals. Sessions change and remove only pages they added (as tables are locked
// for writing), and read every committed page.
TEST(PageCacheModel, ThreeSessionsAgreeWithTheModel) {
  // The suite runs one seed; ORV_FULL_CAMPAIGNS runs fifty.
  const int32_t runCount = std::getenv("ORV_FULL_CAMPAIGNS") != nullptr ? 50 : 1;
  for (int32_t run = 0; run < runCount; ++run) {
    SCOPED_TRACE("seed " + std::to_string(run));
    // The run number is the seed and is also in the trace, so a failing run can be repeated
    // exactly.
    std::mt19937 rng(run);
    // The last number is the cache capacity. With up to 50 live pages against 8 places, pages are
    // evicted and read again all the time.
    TFakePageManager cache(64, 40, 8);
    struct TSession {
      std::map<int32_t, int32_t> changed;  // page -> value not yet applied (added pages too)
      std::set<int32_t> added, removed;
    };
    TSession sessions[3];
    std::map<int32_t, int32_t> committed;  // page -> value
    std::map<int32_t, int32_t> owner;      // page -> session that added it
    int32_t nextValue = 1;

    // The list must not be empty, since size() - 1 would wrap around to a huge bound. The callers
    // check this first.
    auto pick = [&](const std::vector<int32_t>& from) {
      return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    };
    auto live = [&]() {  // numbers in use by the model
      std::set<int32_t> numbers;
      for (const auto& [no, v] : committed) numbers.insert(no);
      // Removed pages still count, even those added in the same session, because storage gets a
      // number back only at the apply or cancel.
      for (const TSession& s : sessions) numbers.insert(s.added.begin(), s.added.end());
      return numbers;
    };
    for (int32_t op = 0; op < 10000; ++op) {
      const int32_t sid = std::uniform_int_distribution<int32_t>(0, 2)(rng);
      TSession& s = sessions[sid];
      const int32_t kind = std::uniform_int_distribution<int32_t>(0, 99)(rng);
      // Pages the session may change: its own, not removed.
      std::vector<int32_t> own;
      for (const auto& [no, who] : owner) {
        if (who == sid && !s.removed.count(no)) own.push_back(no);
      }
      // Out of 100 draws 15 add, 30 read, 25 change, 8 remove, 14 apply and 8 cancel. A draw whose
      // condition fails falls through to a later branch: with 50 pages live, a draw of 10 becomes
      // a read if something is committed.
      if (kind < 15 && live().size() < 50) {
        TOrvPageGuard page = TOrvPageGuard::Add(cache, sid, kType);
        const int32_t no = page->GetPageNo();
        ASSERT_EQ(live().count(no), 0u) << "number " << no << " handed out twice";
        SetValue(page.Get(), nextValue);
        s.changed[no] = nextValue++;
        s.added.insert(no);
        owner[no] = sid;
      } else if (kind < 45 && !committed.empty()) {
        std::vector<int32_t> numbers;
        for (const auto& [no, v] : committed) {
          if (!s.removed.count(no)) numbers.push_back(no);
        }
        if (numbers.empty()) continue;
        const int32_t no = pick(numbers);
        TOrvPageGuard page = TOrvPageGuard::Get(cache, sid, no, kType);
        const auto mine = s.changed.find(no);
        // A session sees its own pending value first and the committed one otherwise. It never
        // sees what another session has changed but not applied.
        ASSERT_EQ(ValueOf(page.Get()), mine != s.changed.end() ? mine->second : committed[no])
            << "page " << no << " session " << sid;
      } else if (kind < 70 && !own.empty()) {
        const int32_t no = pick(own);
        TOrvPageGuard page = TOrvPageGuard::Get(cache, sid, no, kType);
        const auto mine = s.changed.find(no);
        // An added page has an entry in changed until it is applied, so an own page without one
        // must be committed and the lookup inserts nothing.
        ASSERT_EQ(ValueOf(page.Get()), mine != s.changed.end() ? mine->second : committed[no]);
        SetValue(page.Get(), nextValue);
        s.changed[no] = nextValue++;
      } else if (kind < 78 && !own.empty()) {
        const int32_t no = pick(own);
        cache.RemovePage(sid, no);
        s.removed.insert(no);
      } else if (kind < 92) {
        cache.ApplyChanges(sid);
        for (const auto& [no, v] : s.changed) {
          // A page both changed and removed must not become committed. One added and removed
          // before the same apply therefore never shows up in the model.
          if (!s.removed.count(no)) committed[no] = v;
        }
        for (int32_t no : s.removed) {
          committed.erase(no);
          owner.erase(no);
        }
        s = TSession();
      } else {
        cache.CancelChanges(sid);
        // Only pages added since the last apply lose their owner. Committed pages whose removal is
        // cancelled stay with the session and can be changed again.
        for (int32_t no : s.added) owner.erase(no);
        s = TSession();
      }
      ASSERT_TRUE(cache.DoubleFrees.empty());
      ASSERT_EQ(cache.InUse, live()) << "after operation " << op;
      // The bound is strict here because each guard is released within its own operation. A page
      // held across operations could keep the list above 8.
      ASSERT_LE(cache.GetSharedPages().GetItemCount(), 8);
    }
    // Close refuses sessions with pending pages, so what is still open is cancelled first. The
    // committed values must survive this.
    for (int32_t sid = 0; sid < 3; ++sid) cache.CancelChanges(sid);
    EXPECT_NO_THROW(cache.Close());
    for (const auto& [no, v] : committed) {
      // This reads storage directly, past the cache, at the first data byte after the 40-byte
      // header. A committed page that was never written makes at() throw.
      EXPECT_EQ(LoadValue<int32_t>(cache.Stored.at(no).data() + 40), v) << "page " << no;
    }
  }
}

}  // namespace
}  // namespace orv
