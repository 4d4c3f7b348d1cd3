// TOrvSortedPageList: pages sorted by page number, each with a least-recently-used stamp taken from
// the list's own counter (so stamps are unique within a list). The list holds pages but never frees
// them: the page cache that owns the list frees what it takes out.
//
// Beside the number order the list keeps its pages chained in stamp order through the pages
// themselves (a new stamp is always the largest, so the page moves to the newest end), so that
// stamping a page, the oldest page and the next one by stamp take constant time.
//
// Storage grows like TOrvIntegerArray (OrvContainers.h): growing doubles AllocBy first (up to
// MaxAllocBy), so the first entry allocates 2000 slots and later growths add 4000, 8000, then
// 10000 at a time; removing entries never reallocates, except that removing the last one releases
// the arrays. Slots beyond ItemCount hold nothing: a growth copies only the entries in use and
// leaves the new slots unwritten, so a list that empties and fills again pays for its entries
// only, not for the slots it sets aside. The entries in use may start past the first slot (an
// entry taken out near the front moves the front, not the rest); they move back to the first slot
// when the end of the array is reached, before any growth, so the list grows at the same counts.
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class TOrvPage;

class TOrvSortedPageList {
public:
  explicit TOrvSortedPageList(int32_t size = 0);
  TOrvSortedPageList(const TOrvSortedPageList&) = delete;
  TOrvSortedPageList& operator=(const TOrvSortedPageList&) = delete;

  int32_t GetItemCount() const { return ItemCount; }
  // The entry at a position (0 .. ItemCount - 1), in page-number order.
  TOrvPage* GetPage(int32_t index) const { return Values()[index]; }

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
  void Clear();
  // Gives the page the next stamp; a page not in the list raises 20167.
  void UpdateLRU(TOrvPage* page);
  // The page with the smallest stamp (nil for an empty list), then each page with the next larger
  // stamp after the one last returned (nil after the last), also when pages were taken out or
  // stamped again in between.
  TOrvPage* FirstByLRU();
  TOrvPage* NextByLRU();
  // The page's stamp in this list; 0 for a page the list does not hold.
  int64_t GetLRUCount(const TOrvPage* page) const;
  void SetSize(int32_t newSize);

private:
  // Both arrays with newCount slots, the ItemCount entries in use kept.
  void Reallocate(int32_t newCount);
  // Moves the entries in use to the first slot.
  void MoveToFront();
  // The entries in use: ItemCount of them from slot FFirst.
  int32_t* Keys() const { return KeyItems.get() + FFirst; }
  TOrvPage** Values() const { return ValueItems.get() + FFirst; }
  void InsertAt(int32_t index, int32_t key, TOrvPage* value);
  void DeleteAt(int32_t index);
  // The stamp order: a page joins at the newest end with the next stamp, and leaves it.
  void LinkNewest(TOrvPage* page);
  void Unlink(TOrvPage* page);

  std::unique_ptr<int32_t[]> KeyItems;  // page numbers, ascending; AllocItemCount slots
  int32_t ItemCount = 0;
  int32_t FFirst = 0;  // the slot of the first entry in use
  int32_t AllocBy = 1000;
  int32_t deAllocBy = 1000;
  int32_t MaxAllocBy = 10000;
  int32_t AllocItemCount = 0;
  int64_t LRUCount = 0;      // the last stamp given
  int64_t LRULastFound = 0;  // the stamp of the page last returned by FirstByLRU or NextByLRU
  std::unique_ptr<TOrvPage*[]> ValueItems;  // parallel to KeyItems
  TOrvPage* FOldest = nullptr;        // the ends of the stamp order
  TOrvPage* FNewest = nullptr;
  // The last page of the stamp order whose stamp is at most LRULastFound (nil: none), so that
  // NextByLRU is the page after it.
  TOrvPage* FLRUCursor = nullptr;
  // The page Find answered last: a walk asks for the same page many times in a row.
  mutable TOrvPage* FLastFound = nullptr;
};

}  // namespace orv
