/*
 * Holds the page work that leaves and inner pages share: fill tests, a binary search, shifting
 * entries in place, splits and merges. An insertion may leave a page one entry too big, and Split
 * then moves entries to new pages. Splits and merges repair the links between neighbours and step
 * the key path up to the parent, whose own entry insertion or deletion carries on from there.
 */
#include "engine/storage/OrvBTreeController.h"

#include <cstring>

#include "engine/foundations/OrvExcept.h"

namespace orv {

// Sizes and fill

bool TOrvBTreePageController::HasRoomForEntry() const {
  return (FPage.GetEntryCount() + 1) * FPage.GetEntrySize() + FPage.GetEntriesOffset() <=
         FPage.GetPageDataSize();
}

// An exactly full page does not count. With 100 bytes of page data, entries starting at offset 20
// and 10 bytes an entry, 8 entries end at 100 and only a ninth, ending at 110, calls for a split.
bool TOrvBTreePageController::IsOverflowed() const {
  return FPage.GetEntryCount() * FPage.GetEntrySize() + FPage.GetEntriesOffset() >
         FPage.GetPageDataSize();
}

bool TOrvBTreePageController::IsUnderfilled() const {
  return FPage.GetEntryCount() * FPage.GetEntrySize() <
         (FPage.GetPageDataSize() - FPage.GetEntriesOffset()) / 2;
}

// The strict comparison refuses a merge that would fill the page to its last byte: in the same
// numbers 8 entries together are refused and 7 pass.
bool TOrvBTreePageController::CanMergeWith(const TOrvBTreePage& page) const {
  return (FPage.GetEntryCount() + page.GetEntryCount()) * FPage.GetEntrySize() +
             FPage.GetEntriesOffset() <
         page.GetPageDataSize();
}

void TOrvBTreePageController::EnlargeBufferForEntry() {
  FPage.EnlargePageBuffer(FPage.GetPageSize() + FPage.GetEntrySize());
}

// Searching a page

int TOrvBTreePageController::CompareKeyAtPosition(bool mayUseFullKeys, int32_t sessionID,
                                                  const uint8_t* key, int32_t position) {
  return CompareKeyAt(FPage.GetEntryLayout(), mayUseFullKeys, sessionID, key, position);
}

// No reference is passed for the search key. When a cut key needs its full value, a record key
// takes it from the record its last short key was made from, so key must belong to that record.
int TOrvBTreePageController::CompareKeyAt(const TOrvBTreeEntryLayout& entries,
                                          bool mayUseFullKeys, int32_t sessionID,
                                          const uint8_t* key, int32_t position) {
  return KeyRef().CompareShortKeys(key, entries.Key(position), mayUseFullKeys, sessionID, nullptr,
                                   entries.LeafReference(position));
}

int TOrvBTreePageController::CompareReferenceWithEntry(const uint8_t* reference,
                                                       int32_t position) const {
  return TOrvBTreeKeyRef::CompareReferences(reference, FPage.GetPReference(position),
                                            FPage.GetReferenceSize());
}

int32_t TOrvBTreePageController::FindPosition(bool mayUseFullKeys, int32_t sessionID,
                                              const uint8_t* key, const uint8_t* reference,
                                              int32_t lowBound, TOrvKeyPathPosition& kind,
                                              int mode) {
  const int32_t count = FPage.GetEntryCount();
  if (count == 0) {
    kind = kppEOF;
    return 0;
  }
  // The search only reads the page, so its entries stay where they are.
  const TOrvBTreeEntryLayout entries = FPage.GetEntryLayout();
  int32_t low = lowBound;
  int32_t high = count - 1;
  // From lowBound on, entries before low sort below the key and entries behind high sort above it.
  // For 25 among 10, 20, 30 the search meets 20, sets low to 2, meets 30, sets high to 1 and ends
  // with low 2, the place before 30.
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    int c = CompareKeyAt(entries, mayUseFullKeys, sessionID, key, mid);
    if (c == 0 && reference)
      c = CompareReferenceAtPosition(mayUseFullKeys, sessionID, key, reference, mid);
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      kind = kppOnKey;
      int32_t position = mid;
      const int step = mode == 0 ? -1 : mode == 1 ? 1 : 0;
      // The walk compares keys without the reference, so it can leave the entry whose reference
      // matched: with 10, 20, 20, 20, 30 a search for 20 meets position 2 and mode 0 goes on to 1.
      // Stopping at lowBound keeps slot 0 of an inner page out of it.
      while (step != 0 && position + step >= lowBound && position + step <= count - 1 &&
             CompareKeyAt(entries, mayUseFullKeys, sessionID, key, position + step) == 0)
        position += step;
      return position;
    }
  }
  kind = kppBeforeKey;
  return low;
}

// The search ends on the first of a run of equal keys, so the wanted reference may lie further on
// and is looked for entry by entry. The position is an answer only when the result is true.
bool TOrvBTreePageController::FindEntryPosition(int32_t sessionID, const uint8_t* key,
                                                const uint8_t* reference, int32_t& position) {
  TOrvKeyPathPosition kind = kppUnknown;
  position = FindPosition(true, sessionID, key, reference, 0, kind, 0);
  if (kind != kppOnKey) return false;
  for (; position < FPage.GetEntryCount(); ++position) {
    if (CompareReferenceWithEntry(reference, position) == 0) return true;
    if (CompareKeyAtPosition(false, sessionID, key, position) != 0) return false;
  }
  return false;
}

// Changing a page

void TOrvBTreePageController::InsertEntryAt(const uint8_t* key, const uint8_t* reference,
                                            int32_t position) {
  // The buffer grows before any pointer into it is taken. At a position equal to the entry count
  // nothing is shifted and the entry is appended.
  if (!HasRoomForEntry()) EnlargeBufferForEntry();
  const int32_t entrySize = FPage.GetEntrySize();
  const int32_t count = FPage.GetEntryCount();
  MoveOverlapped(FPage.GetPKey(position), FPage.GetPKey(position + 1),
                 (count - position) * entrySize);
  uint8_t* entry = FPage.GetPKey(position);
  // Without a key the prefix stays zero, which serves the first entry of an inner page, whose key
  // searches skip.
  std::memset(entry, 0, FPage.GetKeyPrefixSize());
  if (key) std::memcpy(entry, key, FPage.GetKeyPrefixSize());
  std::memcpy(entry + FPage.GetKeyPrefixSize(), reference, FPage.GetReferenceSize());
  FPage.SetEntryCount(count + 1);
}

void TOrvBTreePageController::DeleteEntryAt(int32_t position) {
  const int32_t count = FPage.GetEntryCount();
  if (count == 0) throw EOrvException(20025, "Index error: page is empty");
  MoveOverlapped(FPage.GetPKey(position + 1), FPage.GetPKey(position),
                 (count - position - 1) * FPage.GetEntrySize());
  FPage.SetEntryCount(count - 1);
}

// Splits

void TOrvBTreePageController::Split(int32_t sessionID, TOrvKeyPath& keyPath) {
  if (FPage.IsRoot())
    SplitRoot(sessionID, keyPath);
  else
    SplitNonRootPage(sessionID, keyPath);
}

void TOrvBTreePageController::SplitRoot(int32_t sessionID, TOrvKeyPath& keyPath) {
  const int32_t count = FPage.GetEntryCount();
  const int32_t half = count / 2;
  TOrvBTreePagePtr left = FPage.AddIndexPage(sessionID);
  TOrvBTreePagePtr right = FPage.AddIndexPage(sessionID);
  left->CopyFrom(FPage, 0, half);
  right->CopyFrom(FPage, half, count - half);
  left->SetIsRoot(0);
  right->SetIsRoot(0);
  left->SetRightPageNo(right->GetPageNo());
  right->SetLeftPageNo(left->GetPageNo());
  left->MarkDirty();
  right->MarkDirty();
  // The root may have been a leaf until now. It must be an empty inner page before it takes
  // entries that refer to children.
  FPage.SetIsLeaf(0);
  FPage.SetEntryCount(0);
  int32_t leftPageNo = left->GetPageNo();
  int32_t rightPageNo = right->GetPageNo();
  // The left child gets no key, since searches of an inner page start at slot 1. The right child's
  // first key becomes the separator between the two.
  FPage.InsertNodeEntry(sessionID, nullptr, reinterpret_cast<const uint8_t*>(&leftPageNo),
                        keyPath);
  FPage.InsertNodeEntry(sessionID, right->GetPKey(0),
                        reinterpret_cast<const uint8_t*>(&rightPageNo), keyPath);
  FPage.MarkDirty();
}

// The lower half stays, so the parent's entry for this page remains valid and only the new page
// needs one. If page 5 with right neighbour 9 splits off page 12, the chain becomes 5, 12, 9; page
// 12 takes over the old right link before that of page 5 changes.
void TOrvBTreePageController::SplitNonRootPage(int32_t sessionID, TOrvKeyPath& keyPath) {
  const int32_t count = FPage.GetEntryCount();
  const int32_t half = count / 2;
  TOrvBTreePagePtr added = FPage.AddIndexPage(sessionID);
  added->CopyFrom(FPage, half, count - half);
  added->SetRightPageNo(FPage.GetRightPageNo());
  added->SetLeftPageNo(FPage.GetPageNo());
  added->MarkDirty();
  if (added->GetRightPageNo() != -1) {
    TOrvBTreePagePtr right = FPage.GetIndexPage(sessionID, added->GetRightPageNo());
    right->SetLeftPageNo(added->GetPageNo());
    right->MarkDirty();
  }
  FPage.SetRightPageNo(added->GetPageNo());
  FPage.SetEntryCount(half);
  FPage.MarkDirty();
  // The key path has to stand on the parent's level while the parent takes the new entry, and is
  // put back afterwards for the caller.
  keyPath.DecLevel();
  TOrvBTreePagePtr parent = FPage.GetIndexPage(sessionID, keyPath.GetCurrentPageNo());
  int32_t addedPageNo = added->GetPageNo();
  parent->InsertNodeEntry(sessionID, added->GetPKey(0),
                          reinterpret_cast<const uint8_t*>(&addedPageNo), keyPath);
  parent->MarkDirty();
  keyPath.IncLevel();
}

// Merges

bool TOrvBTreePageController::TryMergeWithNeighbours(int32_t sessionID, TOrvKeyPath& keyPath) {
  // True means that this page has been removed and the key path has left its level, so the caller
  // may no longer work on it. The right neighbour is tried only when no merge with the left took
  // place.
  if (FPage.IsRoot()) return false;
  bool merged = false;
  if (FPage.GetLeftPageNo() != -1)
    merged = MergeWithPage(sessionID, FPage.GetLeftPageNo(), keyPath);
  if (!merged && FPage.GetRightPageNo() != -1)
    merged = MergeWithPage(sessionID, FPage.GetRightPageNo(), keyPath);
  return merged;
}

bool TOrvBTreePageController::MergeWithPage(int32_t sessionID, int32_t pageNo,
                                            TOrvKeyPath& keyPath) {
  // A level neighbour is another page of the same kind and layout; a damaged link to the page
  // itself, to an ancestor or to a page of another level would merge entries of another size.
  if (pageNo == FPage.GetPageNo() || keyPath.PageExists(pageNo)) RaiseInvalidIndexPage(pageNo);
  TOrvBTreePagePtr neighbour = FPage.GetIndexPage(sessionID, pageNo);
  if (neighbour->IsRoot() || neighbour->IsLeaf() != FPage.IsLeaf() ||
      neighbour->GetEntrySize() != FPage.GetEntrySize() ||
      neighbour->GetEntriesOffset() != FPage.GetEntriesOffset())
    RaiseInvalidIndexPage(pageNo);
  // A page without entries always leaves its level, even beside an exactly full neighbour.
  if (FPage.GetEntryCount() != 0 && !CanMergeWith(*neighbour)) return false;
  if (pageNo == FPage.GetLeftPageNo())
    MergeIntoLeftPage(sessionID, *neighbour, keyPath);
  else
    MergeIntoRightPage(sessionID, *neighbour, keyPath);
  FPage.RemoveIndexPage(sessionID, FPage.GetPageNo());
  return true;
}

// If page 7 leaves the chain 3, 7, 9, then 3 and 9 get each other's number. The key path is not
// moved down again, since the page it pointed to is about to go.
TOrvBTreePagePtr TOrvBTreePageController::LeaveLevel(int32_t sessionID, TOrvKeyPath& keyPath) {
  const int32_t leftPageNo = FPage.GetLeftPageNo();
  const int32_t rightPageNo = FPage.GetRightPageNo();
  if (leftPageNo != -1) {
    TOrvBTreePagePtr left = FPage.GetIndexPage(sessionID, leftPageNo);
    left->SetRightPageNo(rightPageNo);
    left->MarkDirty();
  }
  if (rightPageNo != -1) {
    TOrvBTreePagePtr right = FPage.GetIndexPage(sessionID, rightPageNo);
    right->SetLeftPageNo(leftPageNo);
    right->MarkDirty();
  }
  keyPath.DecLevel();
  return FPage.GetIndexPage(sessionID, keyPath.GetCurrentPageNo());
}

// The key in slot 0 of an inner page may be zeros, as searches skip it. A leaf's first key is a
// real one and needs nothing.
void TOrvBTreePageController::KeyFirstEntry(int32_t sessionID, TOrvBTreePage& page) {
  if (page.IsLeaf() || page.GetEntryCount() == 0) return;
  TOrvMemoryBlock firstKey = KeyRef().AllocShortKeyBuffer();
  page.GetFirstKey(sessionID, firstKey.Get());
  page.UpdateKey(0, firstKey.Get());
}

void TOrvBTreePageController::MergeIntoLeftPage(int32_t sessionID, TOrvBTreePage& left,
                                                TOrvKeyPath& keyPath) {
  TOrvBTreePagePtr parent = LeaveLevel(sessionID, keyPath);
  // Entry 0 becomes a middle entry of the left page, whose searches compare its key.
  KeyFirstEntry(sessionID, FPage);
  left.AppendFrom(FPage, 0, FPage.GetEntryCount());
  left.MarkDirty();
  parent->DeleteNodeEntry(sessionID, keyPath, true, nullptr);
}

void TOrvBTreePageController::MergeIntoRightPage(int32_t sessionID, TOrvBTreePage& right,
                                                 TOrvKeyPath& keyPath) {
  TOrvBTreePagePtr parent = LeaveLevel(sessionID, keyPath);
  // Right's entry 0 becomes a middle entry behind the moved ones.
  KeyFirstEntry(sessionID, right);
  // Entries moved to the front lower the first key of the right page. If 10 and 20 join 30 and 40,
  // a separator of 30 would lead a search for 20 past the page, so the first moved key is handed
  // to the parent for mending.
  const int32_t count = FPage.GetEntryCount();
  TOrvMemoryBlock mendKey;
  if (count > 0) {
    mendKey = KeyRef().AllocShortKeyBuffer();
    FPage.GetFirstKey(sessionID, mendKey.Get());
  }
  right.InsertFrom(FPage, 0, count);
  right.MarkDirty();
  parent->DeleteNodeEntry(sessionID, keyPath, false, mendKey.Get());
}

}  // namespace orv
