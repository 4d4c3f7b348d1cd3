/*
 * Keeps pages in two orders at once: parallel arrays of numbers and pages for binary search, and a
 * chain through the pages' own FLRU fields for stamp order. Insert fills the arrays and then links
 * the page at the newest end; pages leave through Unlink or Clear, which also correct the walk
 * cursor and the page Find remembers. Resizing goes through SetSize, which can move the entries,
 * so pointers taken from Keys() or Values() must be fetched again after it. A page must stay alive
 * while listed, because its neighbours are relinked through it.
 */
#include "engine/storage/OrvSortedPageList.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPage.h"

namespace orv {

TOrvSortedPageList::TOrvSortedPageList(int32_t size) { SetSize(size); }

// A repeated request is answered from FLastFound without a search, and a miss leaves that page
// remembered. Unlink and Clear drop it, so it cannot name a page that has left the list.
TOrvPage* TOrvSortedPageList::Find(int32_t pageNo) const {
  if (FLastFound && FLastFound->GetPageNo() == pageNo) return FLastFound;
  const int32_t index = IndexOfKey(pageNo);
  if (index < 0) return nullptr;
  FLastFound = Values()[index];
  return FLastFound;
}

int32_t TOrvSortedPageList::IndexOfKey(int32_t pageNo) const {
  const int32_t index = FindInsertPosition(pageNo);
  return index < ItemCount && Keys()[index] == pageNo ? index : -1;
}

int32_t TOrvSortedPageList::FindInsertPosition(int32_t pageNo) const {
  return static_cast<int32_t>(std::lower_bound(Keys(), Keys() + ItemCount, pageNo) - Keys());
}

void TOrvSortedPageList::Insert(TOrvPage* page) {
  const int32_t key = page->GetPageNo();
  int32_t index;
  if (ItemCount == 0) {
    index = 0;
  } else if (ItemCount == 1) {
    // An equal key goes after the single entry here, while FindInsertPosition puts it before its
    // equals in a longer list.
    index = key >= Keys()[0] ? 1 : 0;
  } else {
    index = FindInsertPosition(key);
  }
  InsertAt(index, key, page);
  // Linking comes last, so an allocation that throws in InsertAt leaves the page outside the stamp
  // order.
  LinkNewest(page);
}

void TOrvSortedPageList::Delete(int32_t pageNo) {
  if (ItemCount == 0) throw EOrvException(20165, "TSortedPageList.Delete - no elements in array!");
  const int32_t index = IndexOfKey(pageNo);
  if (index < 0) {
    throw EOrvException(20166,
                        "TSortedPageList.Delete - element not found, key = %d, itemCount = %d",
                        {pageNo, ItemCount});
  }
  DeleteAt(index);
}

void TOrvSortedPageList::Clear() {
  for (int32_t i = 0; i < ItemCount; ++i) {
    if (Values()[i]) Values()[i]->FLRU = {};
  }
  ItemCount = 0;
  FFirst = 0;
  // LRUCount runs on, so pages inserted after a Clear get larger stamps than those given before
  // it.
  FOldest = FNewest = FLRUCursor = nullptr;
  FLastFound = nullptr;
}

void TOrvSortedPageList::UpdateLRU(TOrvPage* page) {
  if (page->FLRU.List != this) throw EOrvException(20167, "Page not found");
  if (page != FNewest) {
    Unlink(page);
    LinkNewest(page);
    return;
  }
  // The newest page keeps its place and takes the next stamp, which the cursor has not reached.
  if (FLRUCursor == page) FLRUCursor = page->FLRU.Older;
  page->FLRU.LRUCount = ++LRUCount;
}

TOrvPage* TOrvSortedPageList::FirstByLRU() {
  if (!FOldest) return nullptr;
  FLRUCursor = FOldest;
  LRULastFound = FOldest->FLRU.LRUCount;
  return FOldest;
}

TOrvPage* TOrvSortedPageList::NextByLRU() {
  TOrvPage* next = FLRUCursor ? FLRUCursor->FLRU.Newer : FOldest;
  // The cursor stays on the last page when the walk ends, so a page stamped afterwards is still
  // returned by the next call.
  if (!next) return nullptr;
  FLRUCursor = next;
  LRULastFound = next->FLRU.LRUCount;
  return next;
}

int64_t TOrvSortedPageList::GetLRUCount(const TOrvPage* page) const {
  return page->FLRU.List == this ? page->FLRU.LRUCount : 0;
}

void TOrvSortedPageList::LinkNewest(TOrvPage* page) {
  page->FLRU = {this, FNewest, nullptr, ++LRUCount};
  (FNewest ? FNewest->FLRU.Newer : FOldest) = page;
  FNewest = page;
}

// A page that leaves the order hands the cursor to the page before it, so that NextByLRU still
// answers the oldest page stamped after the one last found.
void TOrvSortedPageList::Unlink(TOrvPage* page) {
  TOrvPage::TLRUPlace& place = page->FLRU;
  (place.Older ? place.Older->FLRU.Newer : FOldest) = place.Newer;
  (place.Newer ? place.Newer->FLRU.Older : FNewest) = place.Older;
  // With stamps 1, 2, 3 and the cursor on 2, removing 2 moves it to 1, and NextByLRU answers 3.
  if (FLRUCursor == page) FLRUCursor = place.Older;
  if (FLastFound == page) FLastFound = nullptr;
  place = {};
}

void TOrvSortedPageList::SetSize(int32_t newSize) {
  for (int32_t i = newSize; i < ItemCount; ++i) {
    if (Values()[i]) Unlink(Values()[i]);
  }
  if (newSize == 0) {
    ItemCount = 0;
    FFirst = 0;
    AllocItemCount = 0;
    KeyItems.reset();
    ValueItems.reset();
    return;
  }
  if (newSize > AllocItemCount) {
    // A full list of 2000 slots raises AllocBy from 2000 to 4000 and grows to 6000. AllocBy
    // survives the release of the arrays.
    AllocBy = std::min(AllocBy * 2, MaxAllocBy);
    Reallocate(AllocItemCount + AllocBy > newSize ? AllocItemCount + AllocBy : newSize);
  } else if (newSize < ItemCount && AllocItemCount - newSize > deAllocBy) {
    // Only a direct shrink gets here, since DeleteAt lowers ItemCount before its call. Going from
    // 5000 entries to 4000 in 6000 slots leaves 2000 spare, above the initial 1000, so the arrays
    // are cut.
    deAllocBy = std::min(deAllocBy * 2, MaxAllocBy);
    ItemCount = newSize;
    Reallocate(newSize);
  } else if (FFirst + newSize > AllocItemCount) {
    // With 2000 slots, FFirst 500 and 1500 entries, one more would need slot 2001, though 500
    // slots lie free in front.
    MoveToFront();
  }
  // Entries that come into use hold no page until they are written.
  for (int32_t i = ItemCount; i < newSize; ++i) {
    Keys()[i] = 0;
    Values()[i] = nullptr;
  }
  ItemCount = newSize;
}

// Both new arrays exist before any member changes, so a failed allocation leaves the entries as
// they were.
void TOrvSortedPageList::Reallocate(int32_t newCount) {
  auto keys = std::make_unique_for_overwrite<int32_t[]>(newCount);
  auto values = std::make_unique_for_overwrite<TOrvPage*[]>(newCount);
  const int32_t kept = std::min(ItemCount, newCount);
  std::copy_n(Keys(), kept, keys.get());
  std::copy_n(Values(), kept, values.get());
  KeyItems = std::move(keys);
  ValueItems = std::move(values);
  AllocItemCount = newCount;
  FFirst = 0;
}

void TOrvSortedPageList::MoveToFront() {
  std::copy_n(Keys(), ItemCount, KeyItems.get());
  std::copy_n(Values(), ItemCount, ValueItems.get());
  FFirst = 0;
}

void TOrvSortedPageList::InsertAt(int32_t index, int32_t key, TOrvPage* value) {
  // ItemCount already counts the new slot afterwards, so the old entries end at ItemCount - 1. The
  // index is relative to the first entry and stays valid if the entries move.
  SetSize(ItemCount + 1);
  std::move_backward(Keys() + index, Keys() + ItemCount - 1, Keys() + ItemCount);
  std::move_backward(Values() + index, Values() + ItemCount - 1, Values() + ItemCount);
  Keys()[index] = key;
  Values()[index] = value;
}

void TOrvSortedPageList::DeleteAt(int32_t index) {
  Unlink(Values()[index]);
  // The shorter side closes the gap: an entry near the front moves the entries before it one
  // slot on, and the first entry in use moves with them.
  if (index < ItemCount / 2) {
    std::move_backward(Keys(), Keys() + index, Keys() + index + 1);
    std::move_backward(Values(), Values() + index, Values() + index + 1);
    ++FFirst;
  } else {
    std::move(Keys() + index + 1, Keys() + ItemCount, Keys() + index);
    std::move(Values() + index + 1, Values() + ItemCount, Values() + index);
  }
  --ItemCount;
  SetSize(ItemCount);
}

}  // namespace orv
