// TOrvSortedPageList: pages sorted by page number, each with a least-recently-used stamp taken from
// the list's own counter (so stamps are unique within a list). The list holds pages but never frees
// them: the page cache that owns the list frees what it takes out.
//
// Storage grows like TOrvIntegerArray (OrvContainers.h): growing doubles AllocBy first (up to
// MaxAllocBy), so the first entry allocates 2000 slots and later growths add 4000, 8000, then
// 10000 at a time; removing entries never reallocates, except that removing the last one releases
// the arrays. Slots beyond ItemCount hold nothing: a growth copies only the entries in use and
// leaves the new slots unwritten, so a list that empties and fills again pays for its entries
// only, not for the slots it sets aside.
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class TOrvPage;

// Left unset when made: a slot is written before it is read.
struct TOrvPageElement {
  TOrvPage* Page;
  int64_t LRUCount;  // the element's stamp
};

class TOrvSortedPageList {
public:
  explicit TOrvSortedPageList(int32_t size = 0);
  TOrvSortedPageList(const TOrvSortedPageList&) = delete;
  TOrvSortedPageList& operator=(const TOrvSortedPageList&) = delete;

  int32_t GetItemCount() const { return ItemCount; }
  // The entry at a position (0 .. ItemCount - 1), in page-number order.
  TOrvPage* GetPage(int32_t index) const { return ValueItems[index].Page; }

  // The page of that number, or nil.
  TOrvPage* Find(int32_t pageNo) const;
  // The position of pageNo, or -1.
  int32_t IndexOfKey(int32_t pageNo) const;
  // The position of pageNo when present, else the number of keys below it.
  int32_t FindInsertPosition(int32_t pageNo) const;
  // Stamps the page (the next stamp) and inserts it by its number; an entry of the same number
  // already there is not looked for.
  void Insert(TOrvPage* page);
  // Removes the entry of pageNo (the page is not freed). An empty list raises 20165, a number not
  // in the list 20166.
  void Delete(int32_t pageNo);
  // Forgets every entry; the arrays are kept.
  void Clear() { ItemCount = 0; }
  // Gives the page the next stamp; a page not in the list raises 20167.
  void UpdateLRU(TOrvPage* page);
  // The page with the smallest stamp (nil for an empty list), then each page with the next larger
  // stamp after the one last returned (nil after the last).
  TOrvPage* FirstByLRU();
  TOrvPage* NextByLRU();
  void SetSize(int32_t newSize);

private:
  // Both arrays with newCount slots, the ItemCount entries in use kept.
  void Reallocate(int32_t newCount);
  void InsertAt(int32_t index, int32_t key, const TOrvPageElement& value);
  void DeleteAt(int32_t index);
  TOrvPage* FindByLRUAfter(int64_t stamp, bool first);

  std::unique_ptr<int32_t[]> KeyItems;  // page numbers, ascending; AllocItemCount slots
  int32_t ItemCount = 0;
  int32_t AllocBy = 1000;
  int32_t deAllocBy = 1000;
  int32_t MaxAllocBy = 10000;
  int32_t AllocItemCount = 0;
  int64_t LRUCount = 0;      // the last stamp given
  int64_t LRULastFound = 0;  // the stamp of the page last returned by FirstByLRU or NextByLRU
  std::unique_ptr<TOrvPageElement[]> ValueItems;  // parallel to KeyItems
};

}  // namespace orv
