/*
 * Keeps a B-tree from page number (a 4-byte key) to a 16-bit value held as the leaf entry's
 * reference: a record count for record pages, a used size for BLOB pages. A search runs from the
 * root to a key path, and GetLeafAt turns the path's last item into a checked leaf and entry.
 * FRootPageNo is shared by the operations and is -1 without a tree, so CreateIndex or OpenIndex
 * comes first. AddValue inserts an entry for an unknown page number, and SubtractValue deletes one
 * whose value reaches 0. A place (leaf and entry number) is a hint that saves the descent and is
 * checked before use.
 */
#include "engine/storage/OrvBTreePageIndex.h"

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

constexpr int32_t WalkCode = 20343;
constexpr int32_t ValueRangeCode = 20346;
constexpr int32_t OrderCode = 20347;

// The text is the same for the different callers, so the code alone tells which operation was
// given the bad path.
[[noreturn]] void RaiseInvalidPosition(int32_t code) {
  throw EOrvException(code, "Index error: invalid position");
}

// Reports the two operands rather than the sum that did not fit; AddValue passes 0 as the value of
// an entry that does not exist yet.
[[noreturn]] void RaiseValueRange(int32_t pageNo, int64_t value, int64_t delta) {
  throw EOrvException(ValueRangeCode,
                      "Page index value out of range. PageNo=%d, Value=%d, Delta=%d",
                      {pageNo, static_cast<long long>(value), static_cast<long long>(delta)});
}

}  // namespace

// The tree

void TOrvBTreePageIndex::CreateIndex(int32_t sessionID) {
  // Checked before a page is added, so a key that is too long raises 20340 without having taken a
  // page.
  CheckIndexKeyFitsPage(FKeyRef, LPageManager->GetPageDataSize(), true);
  TOrvBTreePagePtr root = TOrvBTreePage::AddIndexPage(*LPageManager, FKeyRef, sessionID);
  root->InitAsRoot();
  root->MarkDirty();
  // Set last, so an exception above leaves the earlier root number in place.
  FRootPageNo = root->GetPageNo();
}

void TOrvBTreePageIndex::DropIndex(int32_t sessionID) {
  if (FRootPageNo == -1) return;
  // The code 0 cannot be raised here, because the missing root has just been ruled out.
  GetRoot(sessionID, 0)->FreeAllPages(sessionID, false);
  // Without this a later call would fetch a page that has been freed.
  FRootPageNo = -1;
}

void TOrvBTreePageIndex::EmptyIndex(int32_t sessionID) {
  if (FRootPageNo == -1) return;
  TOrvBTreePagePtr root = GetRoot(sessionID, 0);
  // The root page itself is kept, so its number stays good for whoever has stored it. The pages
  // below are reached from the root's entries, so they have to be freed before InitAsRoot clears
  // the header; that call also turns an inner root back into a leaf.
  root->FreeAllPages(sessionID, true);
  root->InitAsRoot();
  root->MarkDirty();
}

void TOrvBTreePageIndex::OpenIndex(int32_t rootPageNo) {
  // Opening asks for less room than creating (1 leaf and 2 inner entries instead of 2 and 4). The
  // root page is not read here, so a wrong rootPageNo shows up at the first operation that fetches
  // it.
  CheckIndexKeyFitsPage(FKeyRef, LPageManager->GetPageDataSize(), false);
  FRootPageNo = rootPageNo;
}

void TOrvBTreePageIndex::CheckIntegrity(int32_t sessionID) {
  if (FRootPageNo == -1) return;
  TOrvKeyPath keyPath;
  GetRoot(sessionID, 0)->CheckIntegrity(sessionID, keyPath);
}

// Fetches the root anew for the calling operation, so the index holds no page between calls.
// noRootCode lets the caller's error number tell which operation found no tree.
TOrvBTreePagePtr TOrvBTreePageIndex::GetRoot(int32_t sessionID, int32_t noRootCode) {
  if (FRootPageNo == -1)
    throw EOrvException(noRootCode, "Index error: invalid page number");
  return TOrvBTreePage::GetIndexPage(*LPageManager, FKeyRef, sessionID, FRootPageNo);
}

// Positions

bool TOrvBTreePageIndex::GetFirstPosition(int32_t sessionID, TOrvKeyPath& position) {
  return GetRoot(sessionID, 20115)->GetFirstPosition(sessionID, position);
}

bool TOrvBTreePageIndex::GetLastPosition(int32_t sessionID, TOrvKeyPath& position) {
  return GetRoot(sessionID, 20116)->GetLastPosition(sessionID, position);
}

bool TOrvBTreePageIndex::GetNextPosition(int32_t sessionID, TOrvKeyPath& position) {
  return StepKeyPath(*LPageManager, FKeyRef, sessionID, position, true, 20099, 20100);
}

bool TOrvBTreePageIndex::GetPriorPosition(int32_t sessionID, TOrvKeyPath& position) {
  return StepKeyPath(*LPageManager, FKeyRef, sessionID, position, false, 20101, 20102);
}

bool TOrvBTreePageIndex::FindPage(int32_t sessionID, int32_t pageNo, TOrvKeyPath& position) {
  return FindPageByCondition(sessionID, pageNo, scEqual, true, position);
}

bool TOrvBTreePageIndex::FindPageByCondition(int32_t sessionID, int32_t pageNo,
                                             TOrvSearchCondition condition, bool first,
                                             TOrvKeyPath& position) {
  TOrvBTreePagePtr root = GetRoot(sessionID, 20117);
  return root->FindByCondition(sessionID, first, reinterpret_cast<const uint8_t*>(&pageNo),
                               condition, position);
}

// A path is plain numbers and may be older than the page it names, so the item is checked against
// the leaf as it is now. The check covers the page's kind and the entry range, not which page
// number the entry holds: use a path before the tree is changed. The returned object keeps the
// page in use, so pointers into it hold as long as it lives.
TOrvBTreePagePtr TOrvBTreePageIndex::GetLeafAt(int32_t sessionID, const TOrvKeyPath& position,
                                               int32_t errorCode, int32_t& entryNo) {
  if (position.Count <= 0) RaiseInvalidPosition(errorCode);
  const TOrvKeyPathItem& item = position.Items[position.Count - 1];
  TOrvBTreePagePtr leaf =
      TOrvBTreePage::GetIndexPage(*LPageManager, FKeyRef, sessionID, item.PageNo);
  if (!leaf->IsLeaf() || item.EntryNo < 0 || item.EntryNo >= leaf->GetEntryCount())
    RaiseInvalidPosition(errorCode);
  entryNo = item.EntryNo;
  return leaf;
}

uint16_t TOrvBTreePageIndex::GetValueAtPosition(int32_t sessionID, const TOrvKeyPath& position) {
  int32_t entryNo = 0;
  TOrvBTreePagePtr leaf = GetLeafAt(sessionID, position, 20107, entryNo);
  return LoadValue<uint16_t>(leaf->GetPReference(entryNo));
}

void TOrvBTreePageIndex::SetValueAtPosition(int32_t sessionID, const TOrvKeyPath& position,
                                            uint16_t value) {
  int32_t entryNo = 0;
  TOrvBTreePagePtr leaf = GetLeafAt(sessionID, position, 20108, entryNo);
  // The reference can be overwritten where it stands: it orders entries among equal keys only, and
  // page numbers are unique.
  StoreValue(leaf->GetPReference(entryNo), value);
  leaf->MarkDirty();
}

int32_t TOrvBTreePageIndex::GetPageNoAtPosition(int32_t sessionID, const TOrvKeyPath& position) {
  int32_t entryNo = 0;
  TOrvBTreePagePtr leaf = GetLeafAt(sessionID, position, 20103, entryNo);
  return LoadValue<int32_t>(leaf->GetPKey(entryNo));
}

// StepKeyPath with a guard against leaf links that run in a circle. The caller passes the same set
// for a whole walk. The starting leaf is not entered in it: with A linked to B and B back to A,
// the walk notes B, then A, and raises on reaching B again.
bool TOrvBTreePageIndex::WalkStep(int32_t sessionID, TOrvKeyPath& position, bool forward,
                                  std::set<int32_t>& leaves) {
  if (!StepKeyPath(*LPageManager, FKeyRef, sessionID, position, forward,
                   forward ? 20099 : 20101, forward ? 20100 : 20102))
    return false;
  const TOrvKeyPathItem& leaf = position.Items[position.Count - 1];
  // Entering a leaf lands on its edge entry: 0 going forward, EntryCount - 1 going back. A step
  // within a leaf lands elsewhere, so a leaf is noted once per visit and not once per entry.
  if (leaf.EntryNo != (forward ? 0 : leaf.EntryCount - 1)) return true;  // still on the same leaf
  const int32_t leafPageNo = leaf.PageNo;
  const int64_t pageCount = LPageManager->GetPageCount();
  // A second visit makes insert fail. The size test also ends a walk over more leaves than there
  // are pages; a page count of 0 or less switches that test off.
  if (!leaves.insert(leafPageNo).second ||
      (pageCount > 0 && static_cast<int64_t>(leaves.size()) > pageCount))
    throw EOrvException(WalkCode, "Index integrity error. Circular links. PageNo=%d",
                        {leafPageNo});
  return true;
}

// Values

bool TOrvBTreePageIndex::FindRoomOnLeaf(int32_t sessionID, const TOrvKeyPath& position,
                                        int32_t delta, bool last, int32_t& pageNo,
                                        TOrvPageIndexPlace* place) {
  int32_t entryNo = 0;
  TOrvBTreePagePtr leaf = GetLeafAt(sessionID, position, 20107, entryNo);
  const int32_t count = leaf->GetEntryCount();
  const TOrvBTreeEntryLayout entries = leaf->GetEntryLayout();
  // E - 1 entries from the end of the last leaf or from the start of the first one; the single
  // entry of a leaf of one.
  const int32_t tested = count == 1 ? 1 : count - 1;
  // The test value + delta <= limit is turned round to value <= limit - delta, so the limit is
  // worked out once. A delta above the limit gives a negative bound, which no stored value meets.
  const int64_t greatest = GreatestValueWithRoom(delta);
  for (int32_t n = 0; n < tested; ++n) {
    // With 5 entries 4 are tested: 4, 3, 2, 1 on the last leaf, or 0, 1, 2, 3 on the first.
    const int32_t i = last ? count - 1 - n : n;
    if (LoadValue<uint16_t>(entries.LeafReference(i)) <= greatest) {
      pageNo = LoadValue<int32_t>(entries.Key(i));
      if (place) *place = {leaf->GetPageNo(), i};
      return true;
    }
  }
  return false;
}

// Looks at the last leaf and then at the first, which bounds the cost however large the tree is.
// False therefore means no room was found there, not that no page has room. In a tree of one leaf
// the second pass reaches the entry the first left out: with 3 entries, 2 and 1, then 0 and 1.
bool TOrvBTreePageIndex::FindPageWithRoom(int32_t sessionID, int32_t delta, int32_t& pageNo,
                                          TOrvPageIndexPlace* place) {
  if (place) *place = {};
  TOrvKeyPath position;
  if (!GetLastPosition(sessionID, position)) return false;
  if (FindRoomOnLeaf(sessionID, position, delta, true, pageNo, place)) return true;
  position.Clear();
  if (!GetFirstPosition(sessionID, position)) return false;
  return FindRoomOnLeaf(sessionID, position, delta, false, pageNo, place);
}

// An insert or delete since the place was noted may have moved the entry, so it counts only if it
// still holds pageNo. Null sends the caller to the ordinary search.
TOrvBTreePagePtr TOrvBTreePageIndex::LeafAtPlace(int32_t sessionID,
                                                 const TOrvPageIndexPlace& place, int32_t pageNo) {
  if (place.LeafPageNo < 0 || place.EntryNo < 0) return nullptr;
  TOrvBTreePagePtr leaf =
      TOrvBTreePage::GetIndexPage(*LPageManager, FKeyRef, sessionID, place.LeafPageNo);
  // Page numbers are unique in the tree, so the entry that holds pageNo is the one a search finds.
  if (!leaf->IsLeaf() || place.EntryNo >= leaf->GetEntryCount() ||
      LoadValue<int32_t>(leaf->GetPKey(place.EntryNo)) != pageNo)
    return nullptr;
  return leaf;
}

// False means the place could not answer, not that there is no neighbour: from entry 4 of 5 going
// forward the next page number would be on another leaf, and the caller has to search.
bool TOrvBTreePageIndex::StepFromPlace(int32_t sessionID, int32_t pageNo, bool forward,
                                       int32_t& besidePageNo, TOrvPageIndexPlace& place) {
  if (FRootPageNo == -1) return false;
  TOrvBTreePagePtr leaf = LeafAtPlace(sessionID, place, pageNo);
  if (!leaf) return false;
  const int32_t entryNo = place.EntryNo + (forward ? 1 : -1);
  if (entryNo < 0 || entryNo >= leaf->GetEntryCount()) return false;
  const int32_t beside = LoadValue<int32_t>(leaf->GetPKey(entryNo));
  // A sound leaf's entries ascend; a damaged one is left to the search, which answers as always.
  if (forward ? beside <= pageNo : beside >= pageNo) return false;
  besidePageNo = beside;
  // The place moves along with the step, so the next call in the same direction can again do
  // without a search.
  place.EntryNo = entryNo;
  return true;
}

void TOrvBTreePageIndex::AddToEntry(TOrvBTreePage& leaf, int32_t entryNo, int32_t delta,
                                    int32_t pageNo) {
  uint8_t* stored = leaf.GetPReference(entryNo);
  const uint16_t value = LoadValue<uint16_t>(stored);
  if (!CanAddToPage(value, delta))
    throw EOrvException(20106, "Cannot add data item to page. Page is full");
  // Summed in 64 bits, so 65530 + 10 raises as 65540 instead of being stored as 4. Nothing is
  // written until both tests have passed.
  const int64_t sum = int64_t{value} + delta;
  if (sum < 0 || sum > 0xFFFF) RaiseValueRange(pageNo, value, delta);
  StoreValue(stored, static_cast<uint16_t>(sum));
  leaf.MarkDirty();
}

// Tries the place first, then a search, and inserts a new entry when the page number is not in the
// tree.
void TOrvBTreePageIndex::AddValue(int32_t sessionID, int32_t delta, int32_t pageNo,
                                  const TOrvPageIndexPlace* place) {
  if (FRootPageNo != -1 && place) {
    if (TOrvBTreePagePtr leaf = LeafAtPlace(sessionID, *place, pageNo)) {
      AddToEntry(*leaf, place->EntryNo, delta, pageNo);
      return;
    }
  }
  TOrvBTreePagePtr root = GetRoot(sessionID, 20118);
  TOrvKeyPath position;
  if (root->FindByCondition(sessionID, true, reinterpret_cast<const uint8_t*>(&pageNo), scEqual,
                            position)) {
    // The value is read and written on one fetch of its leaf.
    int32_t entryNo = 0;
    TOrvBTreePagePtr leaf = GetLeafAt(sessionID, position, 20107, entryNo);
    AddToEntry(*leaf, entryNo, delta, pageNo);
    return;
  }
  // A missing entry counts as 0, so delta itself becomes the value and has to fit in 16 bits. A
  // delta of 0 still inserts an entry.
  if (delta < 0 || delta > 0xFFFF) RaiseValueRange(pageNo, 0, delta);
  const uint16_t value = static_cast<uint16_t>(delta);
  TOrvKeyPath keyPath;
  // FRootPageNo is not updated after an insert, so the code relies on the root keeping its page
  // number when the tree grows.
  root->InsertLeafEntry(sessionID, reinterpret_cast<const uint8_t*>(&pageNo),
                        reinterpret_cast<const uint8_t*>(&value), keyPath);
}

// A newValue of 0 or more replaces the stored value and delta is not subtracted; a negative one
// means subtract delta. With 10 stored, a delta of 3 leaves 7, 10 deletes the entry and 12 raises
// the range error.
void TOrvBTreePageIndex::SubtractValue(int32_t sessionID, int32_t delta, int32_t pageNo,
                                       int32_t newValue) {
  TOrvBTreePagePtr root = GetRoot(sessionID, 20110);
  TOrvKeyPath position;
  if (!root->FindByCondition(sessionID, true, reinterpret_cast<const uint8_t*>(&pageNo), scEqual,
                             position))
    throw EOrvException(20111, "Invalid page number");
  const uint16_t stored = GetValueAtPosition(sessionID, position);
  int64_t value = newValue;
  if (newValue < 0) {
    if (stored == 0) throw EOrvException(20112, "Index error: page is empty");
    value = int64_t{stored} - delta;
    if (value < 0) RaiseValueRange(pageNo, stored, delta);
  }
  // Reached by a newValue above 65535, or by a negative delta that raises the stored value too
  // far.
  if (value > 0xFFFF) RaiseValueRange(pageNo, stored, delta);
  if (value > 0) {
    SetValueAtPosition(sessionID, position, static_cast<uint16_t>(value));
    return;
  }
  TOrvKeyPath keyPath;
  // The entry is named by key and reference together, so the reference passed is the value still
  // stored, not the new value of 0.
  root->DeleteLeafEntry(sessionID, reinterpret_cast<const uint8_t*>(&pageNo),
                        reinterpret_cast<const uint8_t*>(&stored), keyPath);
}

// Record pages

int64_t TOrvBTreeRecordPageIndex::GreatestValueWithRoom(int32_t delta) const {
  // With a limit of 50 records and a delta of 1, pages holding up to 49 qualify.
  return int64_t{FMaxRecordsOnPage} - delta;
}

// On an empty index the result is false and pageNo is left as it was.
bool TOrvBTreeRecordPageIndex::GetEdgeRecordPage(int32_t sessionID, bool last, int32_t& pageNo) {
  TOrvKeyPath position;
  if (!(last ? GetLastPosition(sessionID, position) : GetFirstPosition(sessionID, position)))
    return false;
  pageNo = GetPageNoAtPosition(sessionID, position);
  return true;
}

bool TOrvBTreeRecordPageIndex::GetFirstRecordPage(int32_t sessionID, int32_t& pageNo) {
  return GetEdgeRecordPage(sessionID, false, pageNo);
}

bool TOrvBTreeRecordPageIndex::GetLastRecordPage(int32_t sessionID, int32_t& pageNo) {
  return GetEdgeRecordPage(sessionID, true, pageNo);
}

// Searches for currentPageNo afresh, so the tree may change between two calls. An unknown current
// page is an error, while having no neighbour is an ordinary false.
bool TOrvBTreeRecordPageIndex::StepRecordPage(int32_t sessionID, int32_t currentPageNo,
                                              bool forward, int32_t& pageNo) {
  TOrvKeyPath position;
  if (!FindPage(sessionID, currentPageNo, position))
    throw EOrvException(forward ? 20104 : 20105, "Invalid page number");
  if (!(forward ? GetNextPosition(sessionID, position) : GetPriorPosition(sessionID, position)))
    return false;
  const int32_t stepped = GetPageNoAtPosition(sessionID, position);
  // Page numbers are unique and ascending; a damaged index that repeats one would send a walk
  // from page to page round for ever.
  if (forward ? stepped <= currentPageNo : stepped >= currentPageNo)
    throw EOrvException(OrderCode, "Index integrity error. Page numbers out of order. PageNo=%d",
                        {stepped});
  pageNo = stepped;
  return true;
}

bool TOrvBTreeRecordPageIndex::GetNextRecordPage(int32_t sessionID, int32_t currentPageNo,
                                                 int32_t& nextPageNo) {
  return StepRecordPage(sessionID, currentPageNo, true, nextPageNo);
}

bool TOrvBTreeRecordPageIndex::GetPriorRecordPage(int32_t sessionID, int32_t currentPageNo,
                                                  int32_t& priorPageNo) {
  return StepRecordPage(sessionID, currentPageNo, false, priorPageNo);
}

bool TOrvBTreeRecordPageIndex::GetRecordPageBeside(int32_t sessionID, int32_t pageNo,
                                                   bool forward, int32_t& besidePageNo,
                                                   TOrvPageIndexPlace* place) {
  if (place && StepFromPlace(sessionID, pageNo, forward, besidePageNo, *place)) return true;
  TOrvKeyPath position;
  // Unlike StepRecordPage this does not need pageNo to be in the index. With pages 5, 9 and 12 and
  // a pageNo of 10, forward finds 12, the first greater one, and backward finds 9, the last lower
  // one.
  if (!FindPageByCondition(sessionID, pageNo, forward ? scGreater : scLower, forward, position)) {
    // The old place is dropped, so a failed step does not leave the caller with a stale one.
    if (place) *place = {};
    return false;
  }
  besidePageNo = GetPageNoAtPosition(sessionID, position);
  if (place) {
    const TOrvKeyPathItem& leaf = position.Items[position.Count - 1];
    *place = {leaf.PageNo, leaf.EntryNo};
  }
  return true;
}

void TOrvBTreeRecordPageIndex::GetRecordByRecNo(int32_t sessionID, int64_t recNo,
                                                int32_t& pageNo, int32_t& recNoOnPage) {
  TOrvKeyPath position;
  std::set<int32_t> leaves;
  // A negative recNo skips the walk and, like an empty index, ends at the 20113 below.
  bool more = recNo >= 0 && GetFirstPosition(sessionID, position);
  for (int64_t sum = 0; more; more = WalkStep(sessionID, position, true, leaves)) {
    const uint16_t count = GetValueAtPosition(sessionID, position);
    // recNo counts from 0 and sum is the number of records on the pages before this one. With
    // counts 3, 0 and 4, recNo 3 passes the first two pages (3 < 3 fails twice) and gives the
    // third page with recNoOnPage 0.
    if (recNo < sum + count) {
      pageNo = GetPageNoAtPosition(sessionID, position);
      recNoOnPage = static_cast<int32_t>(recNo - sum);
      return;
    }
    sum += count;
  }
  throw EOrvException(20113, "Cannot set RecNo greater than RecordCount");
}

// The reverse of GetRecordByRecNo: walks back from the page and adds the counts before it. With
// counts 3, 0 and 4, record 1 of the third page is 0 + 3 + 1 = 4. recNoOnPage is added as given,
// without a check against the page's count.
void TOrvBTreeRecordPageIndex::GetRecNoByRecord(int32_t sessionID, int32_t pageNo,
                                                int32_t recNoOnPage, int64_t& recNo) {
  TOrvKeyPath position;
  if (!FindPage(sessionID, pageNo, position)) throw EOrvException(20114, "Invalid page number");
  std::set<int32_t> leaves;
  int64_t sum = 0;
  while (WalkStep(sessionID, position, false, leaves))
    sum += GetValueAtPosition(sessionID, position);
  recNo = sum + recNoOnPage;
}

// Adds up the counts over the whole leaf chain, so the time grows with the number of record pages.
// An empty index sums to 0 and agrees with a stored count of 0.
void TOrvBTreeRecordPageIndex::Validate(int32_t sessionID, int32_t storedRecordCount) {
  TOrvKeyPath position;
  std::set<int32_t> leaves;
  int64_t sum = 0;
  for (bool more = GetFirstPosition(sessionID, position); more;
       more = WalkStep(sessionID, position, true, leaves))
    sum += GetValueAtPosition(sessionID, position);
  if (sum != storedRecordCount)
    throw EOrvException(20292,
                        "Invalid table RecordPageIndex or MostUpdated. "
                        "RecordPageIndex.RecordCount=%d, MostUpdated.RecordCount=%d",
                        {static_cast<long long>(sum), storedRecordCount});
}

// BLOB pages

int64_t TOrvBTreeBlobPageIndex::GreatestValueWithRoom(int32_t delta) const {
  // The limit comes from the page's data size: with 1000 bytes and a delta of 100 the greatest
  // value that qualifies is 897.
  return int64_t{GetPageManager().GetPageDataSize()} - 3 - delta;
}

int32_t TOrvBTreeBlobPageIndex::GetBlobPageAllocatedSpace(int32_t sessionID, int32_t pageNo) {
  TOrvKeyPath position;
  // Stored values are 0 to 65535, so -1 cannot be mistaken for one and tells a missing page from a
  // value of 0.
  if (!FindPage(sessionID, pageNo, position)) return -1;
  return GetValueAtPosition(sessionID, position);
}

}  // namespace orv
