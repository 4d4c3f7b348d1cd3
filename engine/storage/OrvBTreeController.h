// The operations that search and change a B-tree, one controller per kind of page: the leaf
// controller works on leaves, the node controller on inner pages, and each page owns one of each
// (OrvBTreePage.h). They hold no state between calls.
//
// Insertion descends from the root recording the key path, inserts into the leaf and splits
// overflowing pages up to the root (a root split keeps the root's page number). Deletion removes
// the leaf entry and merges an underfilled page whole into a level neighbour when the two fit one
// page, up to the root, which collapses when one child is left. A non-root page left without
// entries is always unlinked and removed from its parent, whatever its neighbours' fill.
//
// Every page other than the controller's own is fetched and given back within the operation, also
// when an error passes; every change marks its page dirty.
#pragma once

#include <cstdint>
#include <set>

#include "engine/foundations/OrvEnums.h"
#include "engine/storage/OrvBTreePage.h"

namespace orv {

class TOrvBTreePageController {
public:
  explicit TOrvBTreePageController(TOrvBTreePage& page) : FPage(page) {}
  virtual ~TOrvBTreePageController() = default;
  TOrvBTreePageController(const TOrvBTreePageController&) = delete;
  TOrvBTreePageController& operator=(const TOrvBTreePageController&) = delete;

  TOrvBTreeKeyRef& KeyRef() const { return FPage.GetKeyRef(); }

  // Slot 0: on a leaf compares reference with the entry's reference; on an inner page compares
  // key and reference with the first entry of the child's subtree.
  virtual int CompareReferenceAtPosition(bool mayUseFullKeys, int32_t sessionID,
                                         const uint8_t* key, const uint8_t* reference,
                                         int32_t position) = 0;
  virtual void InsertLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                               TOrvKeyPath& keyPath) = 0;
  virtual bool DeleteLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                               TOrvKeyPath& keyPath) = 0;
  // Removes the page's subtree; keyPath bounds the depth and visited holds every page met, so a
  // damaged tree that reaches a page twice is refused (20342) rather than freed twice.
  virtual void FreeAllPages(int32_t sessionID, bool keepRootPage, TOrvKeyPath& keyPath,
                            std::set<int32_t>& visited) = 0;
  virtual void CheckIntegrity(int32_t sessionID, TOrvKeyPath& keyPath) = 0;
  virtual bool FindEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                         TOrvKeyPath& position) = 0;
  virtual bool GetFirstPosition(int32_t sessionID, TOrvKeyPath& position) = 0;
  virtual bool GetLastPosition(int32_t sessionID, TOrvKeyPath& position) = 0;
  virtual bool FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                               TOrvSearchCondition condition, TOrvKeyPath& position) = 0;

  // Splits the overflowing page: the root into two new children, any other page into itself and a
  // new right neighbour whose first key goes to the parent.
  void Split(int32_t sessionID, TOrvKeyPath& keyPath);

  // Binary search from lowBound (0 on a leaf, 1 on an inner page). Mode 0 ends on the first of a
  // run of equal keys, 1 on the last, 2 where the search met it. kind: kppOnKey, kppBeforeKey
  // (the position before which the key belongs) or kppEOF (no entries).
  int32_t FindPosition(bool mayUseFullKeys, int32_t sessionID, const uint8_t* key,
                       const uint8_t* reference, int32_t lowBound, TOrvKeyPathPosition& kind,
                       int mode);

protected:
  bool HasRoomForEntry() const;
  bool IsOverflowed() const;
  bool IsUnderfilled() const;
  bool CanMergeWith(const TOrvBTreePage& page) const;
  void EnlargeBufferForEntry();
  int CompareKeyAtPosition(bool mayUseFullKeys, int32_t sessionID, const uint8_t* key,
                           int32_t position);
  int CompareKeyAt(const TOrvBTreeEntryLayout& entries, bool mayUseFullKeys, int32_t sessionID,
                   const uint8_t* key, int32_t position);
  int CompareReferenceWithEntry(const uint8_t* reference, int32_t position) const;
  // key nil: zeros.
  void InsertEntryAt(const uint8_t* key, const uint8_t* reference, int32_t position);
  void DeleteEntryAt(int32_t position);
  bool TryMergeWithNeighbours(int32_t sessionID, TOrvKeyPath& keyPath);
  bool FindEntryPosition(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                         int32_t& position);

  TOrvBTreePage& FPage;

private:
  void SplitRoot(int32_t sessionID, TOrvKeyPath& keyPath);
  void SplitNonRootPage(int32_t sessionID, TOrvKeyPath& keyPath);
  bool MergeWithPage(int32_t sessionID, int32_t pageNo, TOrvKeyPath& keyPath);
  // Unlinks the page from its level chain (its neighbours link to each other), moves the key
  // path up to the parent and answers the parent.
  TOrvBTreePagePtr LeaveLevel(int32_t sessionID, TOrvKeyPath& keyPath);
  // On an inner page, gives entry 0 the first key of its subtree, for it to be compared as a
  // middle entry.
  void KeyFirstEntry(int32_t sessionID, TOrvBTreePage& page);
  void MergeIntoLeftPage(int32_t sessionID, TOrvBTreePage& left, TOrvKeyPath& keyPath);
  void MergeIntoRightPage(int32_t sessionID, TOrvBTreePage& right, TOrvKeyPath& keyPath);
};

class TOrvBTreeLeafController : public TOrvBTreePageController {
public:
  using TOrvBTreePageController::TOrvBTreePageController;

  int CompareReferenceAtPosition(bool mayUseFullKeys, int32_t sessionID, const uint8_t* key,
                                 const uint8_t* reference, int32_t position) override;
  void InsertLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath) override;
  bool DeleteLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath) override;
  void FreeAllPages(int32_t sessionID, bool keepRootPage, TOrvKeyPath& keyPath,
                    std::set<int32_t>& visited) override;
  void CheckIntegrity(int32_t sessionID, TOrvKeyPath& keyPath) override;
  bool FindEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                 TOrvKeyPath& position) override;
  bool GetFirstPosition(int32_t sessionID, TOrvKeyPath& position) override;
  bool GetLastPosition(int32_t sessionID, TOrvKeyPath& position) override;
  bool FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                       TOrvSearchCondition condition, TOrvKeyPath& position) override;

private:
  bool FindFirstByCondition(int32_t sessionID, const uint8_t* key, TOrvKeyPath& position,
                            TOrvSearchCondition condition);
  bool FindLastByCondition(int32_t sessionID, const uint8_t* key, TOrvKeyPath& position,
                           TOrvSearchCondition condition);
};

class TOrvBTreeNodeController : public TOrvBTreePageController {
public:
  using TOrvBTreePageController::TOrvBTreePageController;

  int CompareReferenceAtPosition(bool mayUseFullKeys, int32_t sessionID, const uint8_t* key,
                                 const uint8_t* reference, int32_t position) override;
  void InsertLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath) override;
  bool DeleteLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath) override;
  void FreeAllPages(int32_t sessionID, bool keepRootPage, TOrvKeyPath& keyPath,
                    std::set<int32_t>& visited) override;
  void CheckIntegrity(int32_t sessionID, TOrvKeyPath& keyPath) override;
  bool FindEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                 TOrvKeyPath& position) override;
  bool GetFirstPosition(int32_t sessionID, TOrvKeyPath& position) override;
  bool GetLastPosition(int32_t sessionID, TOrvKeyPath& position) override;
  bool FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                       TOrvSearchCondition condition, TOrvKeyPath& position) override;

  // Adds the entry of a new child behind the entry of the child that split (key nil: zeros).
  void InsertNodeEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath);
  // Removes the entry of a merged child (item ItemNo of the key path), mending the separator that
  // bounded the moved entries first; mendKey is the first key of the entries that moved to the
  // right neighbour of a first child (nil when none moved).
  void DeleteNodeEntry(int32_t sessionID, TOrvKeyPath& keyPath, bool mergeWithLeft,
                       const uint8_t* mendKey);
  // The children that may hold keys satisfying condition with key (with cut keys, also those
  // under keys that only tie with it); all children without a key.
  void GetChildRange(int32_t sessionID, const uint8_t* key, TOrvSearchCondition condition,
                     int32_t& firstChild, int32_t& lastChild);

private:
  // The child an insertion or a deletion goes to; 20345 on a page without entries.
  int32_t RouteToChild(int32_t sessionID, const uint8_t* key, const uint8_t* reference);
  bool FindEntryInChildren(int32_t sessionID, int32_t firstChild, int32_t lastChild,
                           const uint8_t* key, const uint8_t* reference, TOrvKeyPath& position);
  bool FindByConditionInChildren(int32_t sessionID, bool first, int32_t startChild,
                                 int32_t endChild, const uint8_t* key,
                                 TOrvSearchCondition condition, TOrvKeyPath& position);
  void CollapseRoot(int32_t sessionID);
};

}  // namespace orv
