// TOrvBTreePage: one page of a B-tree (page type 12), read and written through the data area of a
// page of the page cache. All numbers are little-endian:
//
//   0 IsRoot (1)        1 IsLeaf (1)        2 LeftPageNo (int32, -1 none)   6 RightPageNo (int32)
//  10 HasKeys (1)      11 HasSuffixes (1)  12 KeyPrefixSize (uint16)      14 EntryCount (uint16)
//  16 PagePrefixSize (uint16)   18 page prefix   18 + PagePrefixSize: the entries, packed
//
// An entry is KeyPrefixSize bytes of short key, then the reference (the key layout's ReferenceSize
// on a leaf, a child page number of 4 bytes on an inner page), then 6 bytes of suffix pointer when
// HasSuffixes. Entries are in key order and, among equal keys, in order of reference. On an inner
// page entry i points to child i; entry 0's key is never compared, entry i's key is the separator
// of child i. Pages of one level are chained in key order through the links, across parents.
//
// A page object lives while one operation uses the page: it holds one use of the cached page and
// gives it back when it goes. The objects (with their controllers) are kept for reuse by the
// thread that let them go, so fetching a page takes no memory once a few have been used. Every page fetched is checked before an entry is read (20342), so a
// damaged file cannot make an entry lie outside the page. The entry operations pass to the leaf
// or the inner-page controller (OrvBTreeController.h) by IsLeaf.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundations/OrvEnums.h"
#include "engine/storage/OrvBTreeKeyRef.h"
#include "engine/storage/OrvKeyPath.h"
#include "engine/storage/OrvPageManager.h"

namespace orv {

class TOrvBTreePage;
class TOrvBTreeLeafController;
class TOrvBTreeNodeController;
class TOrvBTreePageController;

// Gives a page object's use of its cached page back and keeps the object for the thread's next
// fetch (a few of them; the rest are freed).
struct TOrvBTreePageRecycler {
  void operator()(TOrvBTreePage* page) const noexcept;
};
using TOrvBTreePagePtr = std::unique_ptr<TOrvBTreePage, TOrvBTreePageRecycler>;

// Where a page's entries lie, read once from its header: valid while the page's buffer stays as
// it is (until an entry is added).
struct TOrvBTreeEntryLayout {
  const uint8_t* First;  // entry 0
  int32_t EntrySize;
  int32_t KeyPrefixSize;
  bool IsLeaf;

  const uint8_t* Key(int32_t position) const { return First + position * EntrySize; }
  // The entry's reference on a leaf, nil on an inner page.
  const uint8_t* LeafReference(int32_t position) const {
    return IsLeaf ? Key(position) + KeyPrefixSize : nullptr;
  }
};

class TOrvBTreePage : public TOrvPageController {
public:
  static constexpr uint16_t IndexPageType = 12;
  static constexpr int32_t HeaderSize = 18;
  static constexpr int32_t InnerReferenceSize = 4;
  static constexpr int32_t SuffixPtrSize = 6;

  ~TOrvBTreePage() override;

  // A new page of type 12 for the session, initialised with Init.
  static TOrvBTreePagePtr AddIndexPage(TOrvPageManager& pageManager, TOrvBTreeKeyRef& keyRef,
                                       int32_t sessionID);
  // The stored page, checked (20342 for a header or an entry count that cannot be right).
  static TOrvBTreePagePtr GetIndexPage(TOrvPageManager& pageManager, TOrvBTreeKeyRef& keyRef,
                                       int32_t sessionID, int32_t pageNo);
  TOrvBTreePagePtr AddIndexPage(int32_t sessionID) const;
  TOrvBTreePagePtr GetIndexPage(int32_t sessionID, int32_t pageNo) const;
  // Notes the page as freed by the session (takes effect when the session applies its changes);
  // the caller may still hold it.
  void RemoveIndexPage(int32_t sessionID, int32_t pageNo) const;

  TOrvBTreeKeyRef& GetKeyRef() const { return *LKeyRef; }

  uint8_t GetIsRoot() const;
  void SetIsRoot(uint8_t value);
  uint8_t GetIsLeaf() const;
  void SetIsLeaf(uint8_t value);
  int32_t GetLeftPageNo() const;
  void SetLeftPageNo(int32_t value);
  int32_t GetRightPageNo() const;
  void SetRightPageNo(int32_t value);
  uint8_t GetHasKeys() const;
  void SetHasKeys(uint8_t value);
  uint8_t GetHasSuffixes() const;
  void SetHasSuffixes(uint8_t value);
  int32_t GetKeyPrefixSize() const;
  void SetKeyPrefixSize(int32_t value);
  int32_t GetEntryCount() const;
  void SetEntryCount(int32_t value);
  int32_t GetPagePrefixSize() const;
  void SetPagePrefixSize(int32_t value);
  bool IsLeaf() const { return GetIsLeaf() != 0; }
  bool IsRoot() const { return GetIsRoot() != 0; }

  int32_t GetReferenceSize() const;
  int32_t GetEntrySize() const;
  int32_t GetEntriesOffset() const { return GetPagePrefixSize() + HeaderSize; }

  // Every header field cleared, links -1.
  void Init();
  // An empty tree: a leaf root with keys of the key layout's short key size.
  void InitAsRoot();
  // Copies source's B-tree header, then count entries of source from startNo to entry 0.
  void CopyFrom(const TOrvBTreePage& source, int32_t startNo, int32_t count);
  // Appends count entries of source from startNo behind this page's entries.
  void AppendFrom(const TOrvBTreePage& source, int32_t startNo, int32_t count);
  // Puts count entries of source from startNo before this page's entries.
  void InsertFrom(const TOrvBTreePage& source, int32_t startNo, int32_t count);

  TOrvBTreeEntryLayout GetEntryLayout() const;
  uint8_t* GetPKey(int32_t keyPosition) const;
  uint8_t* GetPReference(int32_t refPosition) const;
  void UpdateKey(int32_t position, const uint8_t* key);
  void UpdateReference(int32_t position, const uint8_t* reference);
  // The child page number of an inner page's entry.
  int32_t GetChildPageNo(int32_t position) const;
  void MarkDirty() { SetIsDirty(true); }

  // Raises 20342 unless the header can be that of this tree's page: IsRoot, IsLeaf and
  // HasSuffixes 0 or 1, KeyPrefixSize the key layout's short key size, room for a leaf entry and
  // two inner entries behind the page prefix, and every entry within the data area.
  void Validate() const;

  // Entry operations (OrvBTreeController.h).
  void InsertLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath);
  // 20020 on a leaf.
  void InsertNodeEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath);
  bool DeleteLeafEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                       TOrvKeyPath& keyPath);
  // 20024 on a leaf.
  void DeleteNodeEntry(int32_t sessionID, TOrvKeyPath& keyPath, bool mergeWithLeft,
                       const uint8_t* mendKey);
  bool FindEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                 TOrvKeyPath& position);
  bool GetFirstPosition(int32_t sessionID, TOrvKeyPath& position);
  bool GetLastPosition(int32_t sessionID, TOrvKeyPath& position);
  // False at once on a page without entries.
  bool FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                       TOrvSearchCondition condition, TOrvKeyPath& position);
  void FreeAllPages(int32_t sessionID, bool keepRootPage);
  void CheckIntegrity(int32_t sessionID, TOrvKeyPath& keyPath);
  // The key (and reference) of the first or last leaf entry of the page's subtree.
  void GetFirstKey(int32_t sessionID, uint8_t* key);
  void GetLastKey(int32_t sessionID, uint8_t* key);
  void GetFirstEntry(int32_t sessionID, uint8_t* key, uint8_t* reference);
  void GetLastEntry(int32_t sessionID, uint8_t* key, uint8_t* reference);

  // The controller of the page's kind, made at its first use.
  TOrvBTreePageController& Controller();

private:
  friend struct TOrvBTreePageRecycler;
  TOrvBTreePage();
  // A page object, reused where the thread has one, taking over one use of a cached page.
  static TOrvBTreePagePtr Make(TOrvBTreeKeyRef& keyRef, TOrvPageGuard page);

  TOrvBTreeNodeController& NodeController();
  // The first or last leaf entry of the subtree, at most MaxLevels levels down.
  void GetEdgeEntry(int32_t sessionID, bool last, uint8_t* key, uint8_t* reference);

  TOrvPageGuard FPageGuard;
  TOrvBTreeKeyRef* LKeyRef = nullptr;
  std::unique_ptr<TOrvBTreeLeafController> FLeafController;
  std::unique_ptr<TOrvBTreeNodeController> FNodeController;
};

// Raises 20340 "Index key too long for page size" unless pages of pageDataSize bytes hold at least
// 2 leaf entries and 4 inner entries of the layout (creating), or at least 1 and 2 (opening).
void CheckIndexKeyFitsPage(const TOrvBTreeKeyRef& keyRef, int32_t pageDataSize, bool creating);

// Moves a key path of a leaf entry to the next (forward) or the previous entry through the level
// chains; false, the path unchanged, when there is none. A path without items raises
// noItemsCode, a missing neighbour noNeighbourCode ("Index error: invalid position" and "Index
// error: invalid page number").
bool StepKeyPath(TOrvPageManager& pageManager, TOrvBTreeKeyRef& keyRef, int32_t sessionID,
                 TOrvKeyPath& position, bool forward, int32_t noItemsCode,
                 int32_t noNeighbourCode);

// The index integrity error of a page whose content cannot be right.
[[noreturn]] void RaiseInvalidIndexPage(int32_t pageNo);

}  // namespace orv
