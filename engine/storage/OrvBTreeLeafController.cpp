/*
 * Carries out B-tree operations on a leaf page: inserting and deleting entries, finding them by
 * key and reference or by a search condition, and checking their order. A search yields an entry
 * number within the page, and a successful one is added to the caller's key path together with the
 * page number and entry count. When nothing is found the path gets no item. Inserting may end in a
 * split and deleting in a merge with neighbours, both of which are handed the key path.
 */
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreeController.h"

namespace orv {

// Only the reference and the position are used: a leaf entry carries its own reference, so neither
// key nor session is needed to compare it.
int TOrvBTreeLeafController::CompareReferenceAtPosition(bool, int32_t, const uint8_t*,
                                                        const uint8_t* reference,
                                                        int32_t position) {
  return CompareReferenceWithEntry(reference, position);
}

void TOrvBTreeLeafController::InsertLeafEntry(int32_t sessionID, const uint8_t* key,
                                              const uint8_t* reference, TOrvKeyPath& keyPath) {
  TOrvKeyPathPosition kind = kppUnknown;
  const int32_t position = FindPosition(true, sessionID, key, reference, 0, kind, 2);
  InsertEntryAt(key, reference, position);
  // The entry goes in first and the page is checked afterwards, so it may be overfull for a
  // moment. After a split the entry may sit on another page or under another number, so the
  // position found above must not be added to the path.
  if (IsOverflowed()) {
    Split(sessionID, keyPath);
    return;
  }
  FPage.MarkDirty();
  keyPath.AddItem(FPage.GetPageNo(), position, FPage.GetEntryCount());
}

bool TOrvBTreeLeafController::DeleteLeafEntry(int32_t sessionID, const uint8_t* key,
                                              const uint8_t* reference, TOrvKeyPath& keyPath) {
  int32_t position = 0;
  // Key and reference must both match. If they do not, the page is left unchanged and is not
  // marked dirty.
  if (!FindEntryPosition(sessionID, key, reference, position)) return false;
  DeleteEntryAt(position);
  FPage.MarkDirty();
  if (IsUnderfilled()) TryMergeWithNeighbours(sessionID, keyPath);
  return true;
}

void TOrvBTreeLeafController::FreeAllPages(int32_t sessionID, bool keepRootPage, TOrvKeyPath&,
                                           std::set<int32_t>&) {
  // A leaf that is the root is the whole tree, and keepRootPage leaves that page in place.
  if (!(FPage.IsRoot() && keepRootPage)) FPage.RemoveIndexPage(sessionID, FPage.GetPageNo());
}

bool TOrvBTreeLeafController::FindEntry(int32_t sessionID, const uint8_t* key,
                                        const uint8_t* reference, TOrvKeyPath& position) {
  int32_t entryNo = 0;
  if (!FindEntryPosition(sessionID, key, reference, entryNo)) return false;
  position.AddItem(FPage.GetPageNo(), entryNo, FPage.GetEntryCount());
  return true;
}

bool TOrvBTreeLeafController::GetFirstPosition(int32_t, TOrvKeyPath& position) {
  if (FPage.GetEntryCount() == 0) return false;
  position.AddItem(FPage.GetPageNo(), 0, FPage.GetEntryCount());
  return true;
}

bool TOrvBTreeLeafController::GetLastPosition(int32_t, TOrvKeyPath& position) {
  const int32_t count = FPage.GetEntryCount();
  if (count == 0) return false;
  position.AddItem(FPage.GetPageNo(), count - 1, count);
  return true;
}

// Condition search

bool TOrvBTreeLeafController::FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                                              TOrvSearchCondition condition,
                                              TOrvKeyPath& position) {
  return first ? FindFirstByCondition(sessionID, key, position, condition)
               : FindLastByCondition(sessionID, key, position, condition);
}

bool TOrvBTreeLeafController::FindFirstByCondition(int32_t sessionID, const uint8_t* key,
                                                   TOrvKeyPath& position,
                                                   TOrvSearchCondition condition) {
  const int32_t count = FPage.GetEntryCount();
  TOrvKeyPathPosition kind = kppUnknown;
  // No reference is passed, so all entries with an equal key match alike and the mode picks among
  // them: 0 lands on the first and 1 on the last.
  const auto search = [&](int mode) {
    return FindPosition(true, sessionID, key, nullptr, 0, kind, mode);
  };
  bool found = false;
  int32_t entryNo = 0;
  switch (condition) {
    case scNone:
      found = count > 0;
      break;
    case scEqual:
      entryNo = search(0);
      found = kind == kppOnKey;
      break;
    // Entries ascend, so the first lower one can only be entry 0; the search just tells whether
    // one exists. With keys 3, 5, 5, 8, searching 5 lands on entry 1 and 1 - 1 = 0 is found, while
    // searching 3 gives -1 and nothing is.
    case scLower: {
      const int32_t p = search(0);
      found = (kind == kppOnKey || kind == kppBeforeKey ? p - 1 : p) >= 0;
      break;
    }
    // Starts from the last equal entry so that duplicates are passed over: with keys 3, 5, 5, 8,
    // searching 5 lands on entry 2 and answers entry 3. Searching 8 gives 4, which is past the
    // end.
    case scGreater: {
      const int32_t p = search(1);
      entryNo = kind == kppOnKey ? p + 1 : p;
      found = entryNo < count;
      break;
    }
    case scLowerEqual: {
      const int32_t p = search(0);
      found = (kind == kppBeforeKey ? p - 1 : p) >= 0;
      break;
    }
    case scGreaterEqual:
      entryNo = search(0);
      found = entryNo < count;
      break;
  }
  if (found) position.AddItem(FPage.GetPageNo(), entryNo, count);
  return found;
}

bool TOrvBTreeLeafController::FindLastByCondition(int32_t sessionID, const uint8_t* key,
                                                  TOrvKeyPath& position,
                                                  TOrvSearchCondition condition) {
  const int32_t count = FPage.GetEntryCount();
  TOrvKeyPathPosition kind = kppUnknown;
  const auto search = [&](int mode) {
    return FindPosition(true, sessionID, key, nullptr, 0, kind, mode);
  };
  bool found = false;
  // The last entry is the answer for the conditions without an upper bound, whose cases only
  // decide whether it qualifies. On an empty page this is -1, but scNone then finds nothing.
  int32_t entryNo = count - 1;
  switch (condition) {
    case scNone:
      found = count > 0;
      break;
    case scEqual:
      entryNo = search(1);
      found = kind == kppOnKey;
      break;
    // The search goes to the first equal entry, so stepping back one passes all duplicates: for 5
    // in 3, 5, 5, 8 it moves from entry 1 to entry 0.
    case scLower: {
      const int32_t p = search(0);
      entryNo = kind == kppOnKey || kind == kppBeforeKey ? p - 1 : p;
      found = entryNo >= 0;
      break;
    }
    case scGreater: {
      const int32_t p = search(1);
      found = (kind == kppOnKey ? p + 1 : p) < count;
      break;
    }
    // Here the last equal entry itself is wanted, so only a position before the key is stepped
    // back.
    case scLowerEqual: {
      const int32_t p = search(1);
      entryNo = kind == kppBeforeKey ? p - 1 : p;
      found = entryNo >= 0;
      break;
    }
    case scGreaterEqual:
      found = search(2) < count;
      break;
  }
  if (found) position.AddItem(FPage.GetPageNo(), entryNo, count);
  return found;
}

// Integrity

void TOrvBTreeLeafController::CheckIntegrity(int32_t, TOrvKeyPath&) {
  // Keys are compared without full values, so two long texts can tie at the cut though they
  // differ. Cut at 4 bytes, "abcd1" with a higher record id rightly stands before "abcd2" with a
  // lower one; the order of references is thus checked only when nothing is cut. There an equal
  // reference is an error too, since a pair may occur only once.
  const bool keysCut = KeyRef().HasCutParts();
  for (int32_t i = 0; i + 1 < FPage.GetEntryCount(); ++i) {
    const int c = CompareKeyAtPosition(false, -1, FPage.GetPKey(i), i + 1);
    const int r = CompareReferenceWithEntry(FPage.GetPReference(i), i + 1);
    if (c > 0 || (!keysCut && c == 0 && r >= 0))
      throw EOrvException(20028, "Index integrity error. PageNo=%d EntryNo=%d",
                          {FPage.GetPageNo(), i});
  }
}

}  // namespace orv
