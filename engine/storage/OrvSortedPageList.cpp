#include "engine/storage/OrvSortedPageList.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPage.h"

namespace orv {

TOrvSortedPageList::TOrvSortedPageList(int32_t size) { SetSize(size); }

TOrvPage* TOrvSortedPageList::Find(int32_t pageNo) const {
  const int32_t index = IndexOfKey(pageNo);
  return index >= 0 ? ValueItems[index].Page : nullptr;
}

int32_t TOrvSortedPageList::IndexOfKey(int32_t pageNo) const {
  const int32_t index = FindInsertPosition(pageNo);
  return index < ItemCount && KeyItems[index] == pageNo ? index : -1;
}

int32_t TOrvSortedPageList::FindInsertPosition(int32_t pageNo) const {
  return static_cast<int32_t>(std::lower_bound(KeyItems.get(), KeyItems.get() + ItemCount, pageNo) -
                              KeyItems.get());
}

void TOrvSortedPageList::Insert(TOrvPage* page) {
  const int32_t key = page->GetPageNo();
  int32_t index;
  if (ItemCount == 0) {
    index = 0;
  } else if (ItemCount == 1) {
    index = key >= KeyItems[0] ? 1 : 0;
  } else {
    index = FindInsertPosition(key);
  }
  InsertAt(index, key, TOrvPageElement{page, LRUCount + 1});
  ++LRUCount;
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

void TOrvSortedPageList::UpdateLRU(TOrvPage* page) {
  const int32_t index = IndexOfKey(page->GetPageNo());
  if (index < 0 || ValueItems[index].Page != page) throw EOrvException(20167, "Page not found");
  ValueItems[index].LRUCount = ++LRUCount;
}

TOrvPage* TOrvSortedPageList::FirstByLRU() { return FindByLRUAfter(0, true); }

TOrvPage* TOrvSortedPageList::NextByLRU() { return FindByLRUAfter(LRULastFound, false); }

TOrvPage* TOrvSortedPageList::FindByLRUAfter(int64_t stamp, bool first) {
  int32_t best = -1;
  for (int32_t i = 0; i < ItemCount; ++i) {
    const int64_t s = ValueItems[i].LRUCount;
    if ((first || s > stamp) && (best < 0 || s < ValueItems[best].LRUCount)) best = i;
  }
  if (best < 0) return nullptr;
  LRULastFound = ValueItems[best].LRUCount;
  return ValueItems[best].Page;
}

void TOrvSortedPageList::SetSize(int32_t newSize) {
  if (newSize == 0) {
    ItemCount = 0;
    AllocItemCount = 0;
    KeyItems.reset();
    ValueItems.reset();
    return;
  }
  if (newSize > AllocItemCount) {
    AllocBy = std::min(AllocBy * 2, MaxAllocBy);
    Reallocate(AllocItemCount + AllocBy > newSize ? AllocItemCount + AllocBy : newSize);
  } else if (newSize < ItemCount && AllocItemCount - newSize > deAllocBy) {
    deAllocBy = std::min(deAllocBy * 2, MaxAllocBy);
    ItemCount = newSize;
    Reallocate(newSize);
  }
  // Entries that come into use hold no page until they are written.
  for (int32_t i = ItemCount; i < newSize; ++i) {
    KeyItems[i] = 0;
    ValueItems[i] = TOrvPageElement{nullptr, 0};
  }
  ItemCount = newSize;
}

void TOrvSortedPageList::Reallocate(int32_t newCount) {
  auto keys = std::make_unique_for_overwrite<int32_t[]>(newCount);
  auto values = std::make_unique_for_overwrite<TOrvPageElement[]>(newCount);
  const int32_t kept = std::min(ItemCount, newCount);
  std::copy_n(KeyItems.get(), kept, keys.get());
  std::copy_n(ValueItems.get(), kept, values.get());
  KeyItems = std::move(keys);
  ValueItems = std::move(values);
  AllocItemCount = newCount;
}

void TOrvSortedPageList::InsertAt(int32_t index, int32_t key, const TOrvPageElement& value) {
  SetSize(ItemCount + 1);
  std::move_backward(KeyItems.get() + index, KeyItems.get() + ItemCount - 1,
                     KeyItems.get() + ItemCount);
  std::move_backward(ValueItems.get() + index, ValueItems.get() + ItemCount - 1,
                     ValueItems.get() + ItemCount);
  KeyItems[index] = key;
  ValueItems[index] = value;
}

void TOrvSortedPageList::DeleteAt(int32_t index) {
  std::move(KeyItems.get() + index + 1, KeyItems.get() + ItemCount, KeyItems.get() + index);
  std::move(ValueItems.get() + index + 1, ValueItems.get() + ItemCount,
            ValueItems.get() + index);
  --ItemCount;
  SetSize(ItemCount);
}

}  // namespace orv
