/*
 * Runs the inner pages of a B-tree, whose entries pair a separator key with a child's page number.
 * Inserts, deletes and searches pick a child by its separators, note the step in a key path and
 * pass the call to the child's page until a leaf is reached. Adding or removing a child entry
 * later reads that path to find the place on this page and to mend separators here or in
 * ancestors. Separator i bounds child i from below, but the key of entry 0 is not relied on as a
 * bound. Freeing and integrity checks recurse through the children too.
 */
#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreeController.h"

namespace orv {

namespace {

constexpr int32_t EmptyInnerPageCode = 20345;

[[noreturn]] void RaiseEmptyInnerPage(int32_t pageNo) {
  throw EOrvException(EmptyInnerPageCode,
                      "Index integrity error. Inner page without entries. PageNo=%d", {pageNo});
}

[[noreturn]] void RaiseIntegrityError(int32_t code, const char* message, int32_t pageNo,
                                      int32_t entryNo) {
  throw EOrvException(code, message, {pageNo, entryNo});
}

constexpr const char* IntegrityMessage = "Index integrity error. PageNo=%d EntryNo=%d";
constexpr const char* LinkMessage =
    "Index integrity error. Invlaid leaf link. PageNo=%d EntryNo=%d";

}  // namespace

// An inner entry's own reference is a child page number, so the key and reference to compare with
// come from the first leaf entry below that child. References are compared once the keys tie.
int TOrvBTreeNodeController::CompareReferenceAtPosition(bool, int32_t sessionID,
                                                        const uint8_t* key,
                                                        const uint8_t* reference,
                                                        int32_t position) {
  TOrvMemoryBlock firstKey = KeyRef().AllocShortKeyBuffer();
  TOrvMemoryBlock firstReference(KeyRef().GetReferenceSize(), true);
  {
    TOrvBTreePagePtr child = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(position));
    child->GetFirstEntry(sessionID, firstKey.Get(), firstReference.Get());
  }
  const int c = KeyRef().CompareShortKeys(key, firstKey.Get(), true, sessionID, reference,
                                          firstReference.Get());
  if (c != 0) return c;
  return TOrvBTreeKeyRef::CompareReferences(reference, firstReference.Get(),
                                            KeyRef().GetReferenceSize());
}

// Picks the child an entry belongs under, for inserts and deletes alike. A stop before a separator
// means the child to its left: a stop before entry 2 returns 1, a stop on or after entry 2 returns
// 2.
int32_t TOrvBTreeNodeController::RouteToChild(int32_t sessionID, const uint8_t* key,
                                              const uint8_t* reference) {
  TOrvKeyPathPosition kind = kppUnknown;
  const int32_t position = FindPosition(false, sessionID, key, reference, 1, kind, 2);
  if (kind == kppEOF) RaiseEmptyInnerPage(FPage.GetPageNo());
  return kind == kppBeforeKey ? position - 1 : position;
}

void TOrvBTreeNodeController::InsertLeafEntry(int32_t sessionID, const uint8_t* key,
                                              const uint8_t* reference, TOrvKeyPath& keyPath) {
  const int32_t child = RouteToChild(sessionID, key, reference);
  // The step is noted before going down, because InsertNodeEntry reads from it where a new sibling
  // of this child belongs.
  keyPath.AddItem(FPage.GetPageNo(), child, FPage.GetEntryCount());
  TOrvBTreePagePtr page = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(child));
  page->InsertLeafEntry(sessionID, key, reference, keyPath);
}

bool TOrvBTreeNodeController::DeleteLeafEntry(int32_t sessionID, const uint8_t* key,
                                              const uint8_t* reference, TOrvKeyPath& keyPath) {
  const int32_t child = RouteToChild(sessionID, key, reference);
  keyPath.AddItem(FPage.GetPageNo(), child, FPage.GetEntryCount());
  TOrvBTreePagePtr page = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(child));
  return page->DeleteLeafEntry(sessionID, key, reference, keyPath);
}

// Adds a new child directly behind the one the path went through, so the path's current item must
// be the one for this page. With EntryNo 3 the entry lands at 4. A page with fewer than two
// entries ignores the path and appends.
void TOrvBTreeNodeController::InsertNodeEntry(int32_t sessionID, const uint8_t* key,
                                              const uint8_t* reference, TOrvKeyPath& keyPath) {
  const int32_t count = FPage.GetEntryCount();
  const int32_t position = count >= 2 ? keyPath.GetItem(keyPath.ItemNo).EntryNo + 1 : count;
  if (position < 0 || position > count) RaiseInvalidIndexPage(FPage.GetPageNo());
  InsertEntryAt(key, reference, position);
  if (IsOverflowed())
    Split(sessionID, keyPath);
  else
    FPage.MarkDirty();
}

// Removes the entry of a child whose contents moved to a neighbour; mergeWithLeft tells which one.
// Separators are mended before the removal, since both branches use entry positions as they were
// when the path was recorded.
void TOrvBTreeNodeController::DeleteNodeEntry(int32_t sessionID, TOrvKeyPath& keyPath,
                                              bool mergeWithLeft, const uint8_t* mendKey) {
  const int32_t entryNo = keyPath.GetItem(keyPath.ItemNo).EntryNo;
  const int32_t count = FPage.GetEntryCount();
  if (entryNo < 0 || entryNo >= count) RaiseInvalidIndexPage(FPage.GetPageNo());
  if (mergeWithLeft) {
    // The child's entries went to its left neighbour: when it was the first child, this page's
    // smallest key is now the one of entry 1, and the ancestor separator that bounds this
    // subtree takes it.
    if (entryNo == 0 && count > 1) {
      // Climbs while the path runs through first children. With entry numbers 2, 0, 0 from the
      // root down, it ends at the root and rewrites the key of entry 2. If all are 0, the subtree
      // is the leftmost one and no separator bounds it.
      for (int32_t a = keyPath.ItemNo; a > 0 && keyPath.Items[a].EntryNo == 0;) {
        --a;
        const TOrvKeyPathItem& item = keyPath.Items[a];
        if (item.EntryNo > 0) {
          TOrvBTreePagePtr ancestor = FPage.GetIndexPage(sessionID, item.PageNo);
          if (item.EntryNo >= ancestor->GetEntryCount()) RaiseInvalidIndexPage(item.PageNo);
          ancestor->UpdateKey(item.EntryNo, FPage.GetPKey(1));
          ancestor->MarkDirty();
          break;
        }
      }
    }
  } else {
    // The child's entries went to the front of its right neighbour, whose separator (on the
    // first level where the path is not at a page's last entry) now bounds them too.
    const uint8_t* separator = entryNo > 0 ? FPage.GetPKey(entryNo) : mendKey;
    // A removed entry 0 has no dependable key of its own, so the caller's mendKey is used for it.
    // When that is null, the neighbour's separator stays as it is.
    if (separator) {
      for (int32_t i = keyPath.ItemNo; i >= 0; --i) {
        const TOrvKeyPathItem& item = keyPath.Items[i];
        // At a page's last entry the right neighbour hangs under another parent, so its separator
        // is looked for one level up.
        if (item.EntryNo == item.EntryCount - 1) continue;
        TOrvBTreePagePtr ancestor =
            i == keyPath.ItemNo ? nullptr : FPage.GetIndexPage(sessionID, item.PageNo);
        TOrvBTreePage& page = ancestor ? *ancestor : FPage;
        if (item.EntryNo + 1 >= page.GetEntryCount()) RaiseInvalidIndexPage(item.PageNo);
        // When entry 2 of 5 goes from this page, its key is first copied to entry 3, which then
        // moves down to position 2 with the lower bound.
        page.UpdateKey(item.EntryNo + 1, separator);
        page.MarkDirty();
        break;
      }
    }
  }
  // This has to follow the mending, as separator may point into this page and removal shifts its
  // entries.
  DeleteEntryAt(entryNo);
  FPage.MarkDirty();
  if (IsUnderfilled() && !TryMergeWithNeighbours(sessionID, keyPath) && FPage.IsRoot() &&
      FPage.GetEntryCount() == 1)
    CollapseRoot(sessionID);
}

// Pulls the last remaining child up into the root page and frees the child, so the tree loses a
// level while the root keeps its page number.
void TOrvBTreeNodeController::CollapseRoot(int32_t sessionID) {
  const int32_t childPageNo = FPage.GetChildPageNo(0);
  TOrvBTreePagePtr child = FPage.GetIndexPage(sessionID, childPageNo);
  FPage.CopyFrom(*child, 0, child->GetEntryCount());
  // CopyFrom replaced the whole header with the child's, so the root flag must be set again. The
  // leaf flag came along too: a root above a leaf is now a leaf itself.
  FPage.SetIsRoot(1);
  FPage.MarkDirty();
  FPage.RemoveIndexPage(sessionID, childPageNo);
}

void TOrvBTreeNodeController::FreeAllPages(int32_t sessionID, bool keepRootPage,
                                           TOrvKeyPath& keyPath, std::set<int32_t>& visited) {
  const int32_t count = FPage.GetEntryCount();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t childPageNo = FPage.GetChildPageNo(i);
    if (childPageNo == -1) return;
    // A child number met twice means that links share a page or loop back; going on would free it
    // twice or never end.
    if (!visited.insert(childPageNo).second) RaiseInvalidIndexPage(childPageNo);
    keyPath.AddItem(FPage.GetPageNo(), i, count);
    TOrvBTreePagePtr child = FPage.GetIndexPage(sessionID, childPageNo);
    child->Controller().FreeAllPages(sessionID, keepRootPage, keyPath, visited);
    keyPath.DeleteLastItem();
  }
  if (!(FPage.IsRoot() && keepRootPage)) FPage.RemoveIndexPage(sessionID, FPage.GetPageNo());
}

// Finding entries

void TOrvBTreeNodeController::GetChildRange(int32_t sessionID, const uint8_t* key,
                                            TOrvSearchCondition condition, int32_t& firstChild,
                                            int32_t& lastChild) {
  // The range is inclusive and starts as all children, which is also the answer without a key. An
  // empty page gives 0 to -1, so loops over it do not run.
  const int32_t count = FPage.GetEntryCount();
  firstChild = 0;
  lastChild = count - 1;
  if (!key || condition == scNone) return;
  // An inner page compares short keys only, so with cut text parts its key may just tie with the
  // key searched for (equal over the kept bytes, one value running on), and the entries under it
  // may lie on either side: a strict comparison takes the children its non-strict form would.
  if (KeyRef().HasCutParts()) {
    if (condition == scGreater) condition = scGreaterEqual;
    if (condition == scLower) condition = scLowerEqual;
  }
  TOrvKeyPathPosition kind = kppUnknown;
  // Each call overwrites kind, so the outcome of one search must be used before the next one
  // starts.
  const auto search = [&](int mode) {
    return FindPosition(false, sessionID, key, nullptr, 1, kind, mode);
  };
  const auto onOrBefore = [&] { return kind == kppOnKey || kind == kppBeforeKey; };
  switch (condition) {
    case scNone:
      break;
    case scEqual: {
      // Keys equal to a separator may also end the child on its left, so a hit starts one child
      // earlier. If search(0) hits entry 2 and search(1) ends at entry 3, children 1 to 3 are
      // taken. Without a hit, one child is enough.
      const int32_t p = search(0);
      firstChild = onOrBefore() ? std::max(p - 1, 0) : p;
      lastChild = kind == kppOnKey ? search(1) : firstChild;
      break;
    }
    case scLower: {
      // The child of a matching separator holds nothing below the key, so a hit at entry 3 ends
      // the range at child 2.
      const int32_t p = search(0);
      lastChild = onOrBefore() ? p - 1 : p;
      break;
    }
    case scGreater: {
      const int32_t p = search(1);
      firstChild = kind == kppBeforeKey ? p - 1 : p;
      break;
    }
    case scLowerEqual: {
      const int32_t p = search(1);
      lastChild = kind == kppBeforeKey ? p - 1 : p;
      break;
    }
    case scGreaterEqual: {
      // Unlike scGreater, a hit includes the child to the left, which may end with keys equal to
      // the separator.
      const int32_t p = search(0);
      firstChild = onOrBefore() ? p - 1 : p;
      break;
    }
  }
  firstChild = std::max(firstChild, 0);
  lastChild = std::min(lastChild, count - 1);
}

bool TOrvBTreeNodeController::FindEntry(int32_t sessionID, const uint8_t* key,
                                        const uint8_t* reference, TOrvKeyPath& position) {
  int32_t firstChild = 0;
  int32_t lastChild = 0;
  GetChildRange(sessionID, key, scEqual, firstChild, lastChild);
  return FindEntryInChildren(sessionID, firstChild, lastChild, key, reference, position);
}

// Tries the children from left to right, since equal keys can spread over several of them. A miss
// takes this page's item off the path again; a hit leaves it there as part of the full position.
bool TOrvBTreeNodeController::FindEntryInChildren(int32_t sessionID, int32_t firstChild,
                                                  int32_t lastChild, const uint8_t* key,
                                                  const uint8_t* reference,
                                                  TOrvKeyPath& position) {
  for (int32_t child = firstChild; child <= lastChild; ++child) {
    position.AddItem(FPage.GetPageNo(), child, FPage.GetEntryCount());
    TOrvBTreePagePtr page = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(child));
    if (page->FindEntry(sessionID, key, reference, position)) return true;
    position.DeleteLastItem();
  }
  return false;
}

bool TOrvBTreeNodeController::GetFirstPosition(int32_t sessionID, TOrvKeyPath& position) {
  const int32_t count = FPage.GetEntryCount();
  if (count == 0) RaiseEmptyInnerPage(FPage.GetPageNo());
  position.AddItem(FPage.GetPageNo(), 0, count);
  TOrvBTreePagePtr page = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(0));
  return page->GetFirstPosition(sessionID, position);
}

bool TOrvBTreeNodeController::GetLastPosition(int32_t sessionID, TOrvKeyPath& position) {
  const int32_t count = FPage.GetEntryCount();
  if (count == 0) RaiseEmptyInnerPage(FPage.GetPageNo());
  position.AddItem(FPage.GetPageNo(), count - 1, count);
  TOrvBTreePagePtr page = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(count - 1));
  return page->GetLastPosition(sessionID, position);
}

bool TOrvBTreeNodeController::FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                                              TOrvSearchCondition condition,
                                              TOrvKeyPath& position) {
  int32_t firstChild = 0;
  int32_t lastChild = 0;
  GetChildRange(sessionID, key, condition, firstChild, lastChild);
  return FindByConditionInChildren(sessionID, first, firstChild, lastChild, key, condition,
                                   position);
}

// Walks up when first is set and down otherwise, so the hit returned is the one nearest the wanted
// end: children 2 to 4 are tried as 2, 3, 4 or as 4, 3, 2. An empty range is not entered.
bool TOrvBTreeNodeController::FindByConditionInChildren(int32_t sessionID, bool first,
                                                        int32_t startChild, int32_t endChild,
                                                        const uint8_t* key,
                                                        TOrvSearchCondition condition,
                                                        TOrvKeyPath& position) {
  const int32_t step = first ? 1 : -1;
  for (int32_t child = first ? startChild : endChild; child >= startChild && child <= endChild;
       child += step) {
    position.AddItem(FPage.GetPageNo(), child, FPage.GetEntryCount());
    TOrvBTreePagePtr page = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(child));
    if (page->FindByCondition(sessionID, first, key, condition, position)) return true;
    position.DeleteLastItem();
  }
  return false;
}

// Integrity

void TOrvBTreeNodeController::CheckIntegrity(int32_t sessionID, TOrvKeyPath& keyPath) {
  const int32_t pageNo = FPage.GetPageNo();
  const int32_t count = FPage.GetEntryCount();
  if (count == 0) RaiseEmptyInnerPage(pageNo);
  for (int32_t i = 0; i < count; ++i) {
    // This page's item is taken off after each child, so finding its number here means that an
    // ancestor is the same page.
    if (keyPath.PageExists(pageNo))
      RaiseIntegrityError(20032,
                          "Index integrity error. Circular links. PageNo=%d EntryNo=%d", pageNo,
                          i);
    keyPath.AddItem(pageNo, i, count);
    TOrvBTreePagePtr child = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(i));
    // Links are compared with the order of children on this page. The outer links of its first and
    // last child lead beyond this page and are not compared.
    if (i > 0 && child->GetLeftPageNo() != FPage.GetChildPageNo(i - 1))
      RaiseIntegrityError(20033, LinkMessage, pageNo, i);
    if (i < count - 1 && child->GetRightPageNo() != FPage.GetChildPageNo(i + 1))
      RaiseIntegrityError(20034, LinkMessage, pageNo, i);
    if (child->IsRoot()) RaiseInvalidIndexPage(child->GetPageNo());
    child->CheckIntegrity(sessionID, keyPath);
    keyPath.DeleteLastItem();
  }
  if (count < 3) return;
  const bool keysCut = KeyRef().HasCutParts();
  const int32_t referenceSize = KeyRef().GetReferenceSize();
  TOrvMemoryBlock key1 = KeyRef().AllocShortKeyBuffer();
  TOrvMemoryBlock key2 = KeyRef().AllocShortKeyBuffer();
  TOrvMemoryBlock reference1(referenceSize, true);
  TOrvMemoryBlock reference2(referenceSize, true);
  // The order must be: last key of child i-1, separator i, separator i+1, first key of child i+1,
  // with ties allowed. Four entries give i the values 1 and 2; fewer than three leave nothing to
  // compare.
  for (int32_t i = 1; i <= count - 2; ++i) {
    if (CompareKeyAtPosition(false, -1, FPage.GetPKey(i), i + 1) > 0)
      RaiseIntegrityError(20029, IntegrityMessage, pageNo, i);
    {
      TOrvBTreePagePtr before = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(i - 1));
      before->GetLastEntry(sessionID, key1.Get(), reference1.Get());
    }
    if (KeyRef().CompareShortKeys(key1.Get(), FPage.GetPKey(i), false, -1, nullptr, nullptr) > 0)
      RaiseIntegrityError(20030, IntegrityMessage, pageNo, i);
    {
      TOrvBTreePagePtr after = FPage.GetIndexPage(sessionID, FPage.GetChildPageNo(i + 1));
      after->GetFirstEntry(sessionID, key2.Get(), reference2.Get());
    }
    if (KeyRef().CompareShortKeys(key2.Get(), FPage.GetPKey(i + 1), false, -1, nullptr,
                                  nullptr) < 0)
      RaiseIntegrityError(20031, IntegrityMessage, pageNo, i);
    // Entries with equal keys must have rising references. Cut keys are left out, because they can
    // tie while the full keys differ, and then the references prove nothing.
    if (!keysCut &&
        KeyRef().CompareShortKeys(key1.Get(), key2.Get(), false, -1, nullptr, nullptr) == 0 &&
        TOrvBTreeKeyRef::CompareReferences(reference1.Get(), reference2.Get(), referenceSize) >= 0)
      RaiseIntegrityError(20194, IntegrityMessage, pageNo, i);
  }
}

}  // namespace orv
