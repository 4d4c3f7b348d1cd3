/*
 * Keeps a position in an index tree as a stack of page, entry number and entry count, the top
 * level first. Count is the depth held and ItemNo the level being worked on; AddItem and
 * DeleteLastItem move both, IncLevel and DecLevel move ItemNo alone. From a filled path come an
 * order against another path, an approximate place in the index, and a single number that can be
 * turned back into entry numbers.
 */
#include "engine/storage/OrvKeyPath.h"

#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

constexpr int32_t KeyPathTooDeepCode = 20341;
constexpr int32_t BitmapRecNoRangeCode = 20344;

[[noreturn]] void RaiseBitmapRecNoRange() {
  throw EOrvException(BitmapRecNoRangeCode, "Index bitmap record number out of range");
}

// At least 2, so the divisions in FillItemsByBitmapRecNo come to an end; widened before adding 1
// so that the largest int32_t does not overflow.
int64_t BitmapBase(int32_t maxEntriesPerPage) {
  if (maxEntriesPerPage < 1) RaiseBitmapRecNoRange();
  return int64_t{maxEntriesPerPage} + 1;
}

}  // namespace

void RaiseKeyPathTooDeep() {
  throw EOrvException(KeyPathTooDeepCode, "Index integrity error. Key path deeper than %d levels",
                      {TOrvKeyPath::MaxLevels});
}

// PositionType and IndexState keep their values.
void TOrvKeyPath::Clear() {
  Count = 0;
  ItemNo = 0;
}

void TOrvKeyPath::Assign(const TOrvKeyPath& keyPath) {
  Count = keyPath.Count;
  ItemNo = keyPath.ItemNo;
  PositionType = keyPath.PositionType;
  IndexState = keyPath.IndexState;
  for (int32_t i = 0; i < Count; ++i) Items[i] = keyPath.Items[i];
}

// Writes at ItemNo, so to append, ItemNo must equal Count. Afterwards ItemNo is one past the new
// item, and GetCurrentPageNo raises until DecLevel.
void TOrvKeyPath::AddItem(int32_t pageNo, int32_t entryNo, int32_t entryCount) {
  if (ItemNo < 0 || ItemNo >= MaxLevels) RaiseKeyPathTooDeep();
  Items[ItemNo] = {pageNo, entryNo, entryCount};
  ++ItemNo;
  ++Count;
}

void TOrvKeyPath::DeleteLastItem() {
  if (Count <= 0 || ItemNo <= 0) RaiseKeyPathTooDeep();
  --ItemNo;
  --Count;
}

// Bounded by MaxLevels, not Count: the level may lie past the last item, which GetItem then
// refuses.
void TOrvKeyPath::IncLevel() {
  if (ItemNo + 1 >= MaxLevels) RaiseKeyPathTooDeep();
  ++ItemNo;
}

void TOrvKeyPath::DecLevel() {
  if (ItemNo <= 0) RaiseKeyPathTooDeep();
  --ItemNo;
}

const TOrvKeyPathItem& TOrvKeyPath::GetItem(int32_t index) const {
  if (index < 0 || index >= Count) RaiseKeyPathTooDeep();
  return Items[index];
}

TOrvKeyPathItem& TOrvKeyPath::GetItem(int32_t index) {
  if (index < 0 || index >= Count) RaiseKeyPathTooDeep();
  return Items[index];
}

int32_t TOrvKeyPath::GetCurrentPageNo() const { return GetItem(ItemNo).PageNo; }

void TOrvKeyPath::SetCurrentPageNo(int32_t pageNo) { GetItem(ItemNo).PageNo = pageNo; }

bool TOrvKeyPath::PageExists(int32_t pageNo) const {
  for (int32_t i = 0; i < Count; ++i)
    if (Items[i].PageNo == pageNo) return true;
  return false;
}

int TOrvKeyPath::Compare(const TOrvKeyPath& keyPath) const {
  if (Count != keyPath.Count) throw EOrvException(20051, "Invalid index key path");
  for (int32_t i = 0; i < Count; ++i) {
    // Entry numbers compare only within the same page. The first differing entry decides, as the
    // levels below it belong to different subtrees.
    if (Items[i].PageNo != keyPath.Items[i].PageNo)
      throw EOrvException(20052, "Invalid index key path");
    if (Items[i].EntryNo < keyPath.Items[i].EntryNo) return -1;
    if (Items[i].EntryNo > keyPath.Items[i].EntryNo) return 1;
  }
  return 0;
}

// A fraction of 1, not of 100: entry 1 of 4, then entry 2 of 5, gives (2 + 1 * 5) / 20 = 0.35. An
// empty path or a zero EntryCount gives 0.
double TOrvKeyPath::GetApproxRecNoInPercents() const {
  double num = 0;
  double den = 1;
  for (int32_t i = Count - 1; i >= 0; --i) {
    num += Items[i].EntryNo * den;
    den *= Items[i].EntryCount;
  }
  return den == 0 ? 0 : num / den;
}

int64_t TOrvKeyPath::GetBitmapRecNoByIndexPosition(int32_t maxEntriesPerPage) const {
  const int64_t base = BitmapBase(maxEntriesPerPage);
  int64_t result = 0;
  for (int32_t k = 0; k < Count; ++k) {
    // Horner's rule: result * base + digit, each step checked.
    const int64_t digit = int64_t{Items[k].EntryNo} + 1;
    int64_t shifted = 0;
    if (__builtin_mul_overflow(result, base, &shifted) ||
        __builtin_add_overflow(shifted, digit, &result))
      RaiseBitmapRecNoRange();
  }
  return result;
}

void TOrvKeyPath::FillItemsByBitmapRecNo(int64_t recordNo, int32_t maxEntriesPerPage) {
  const int64_t base = BitmapBase(maxEntriesPerPage);
  if (recordNo < 1) RaiseBitmapRecNoRange();
  Clear();
  int32_t digits = 0;
  for (int64_t rest = recordNo; rest > 0; rest /= base) ++digits;
  if (digits > MaxLevels) RaiseKeyPathTooDeep();
  Count = digits;
  int64_t rest = recordNo;
  for (int32_t i = digits - 1; i >= 0; --i) {
    // The last level comes off first: 31 in base 10 gives entry 0, then entry 2. Pages and entry
    // counts are not in the number, so they stay -1 and 0 for the caller to fill in.
    Items[i] = {-1, static_cast<int32_t>(rest % base) - 1, 0};
    rest /= base;
  }
}

}  // namespace orv
