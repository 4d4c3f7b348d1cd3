// Page-number indexes: B-trees keyed by page number (signed 32-bit) whose leaf entries keep one
// 16-bit value per page. A disk table has two: the record page index (records on each record page)
// and the BLOB page index (bytes allocated on each BLOB page). A page has one entry or none.
//
// The owner creates the tree (CreateIndex) and stores its root page number, or opens it again from
// a stored number (OpenIndex). Every operation fetches and gives back its pages within the call;
// only the root page number persists in the object. Walks along the leaf level are bounded: a leaf
// met twice, or more leaves than the page manager has pages, raises 20343.
#pragma once

#include <cstdint>
#include <set>

#include "engine/storage/OrvBTreePage.h"

namespace orv {

// Where FindPageWithRoom or GetRecordPageBeside found its page: the leaf and the entry. An AddValue
// for that page within the same change updates the entry there, and a walk from that page to its
// neighbour reads the entry beside it on the leaf, after checking that the entry still holds the
// page, instead of searching the tree again.
struct TOrvPageIndexPlace {
  int32_t LeafPageNo = -1;  // -1: nothing found
  int32_t EntryNo = -1;
};

class TOrvBTreePageIndex {
public:
  explicit TOrvBTreePageIndex(TOrvPageManager& pageManager) : LPageManager(&pageManager) {}
  virtual ~TOrvBTreePageIndex() = default;
  TOrvBTreePageIndex(const TOrvBTreePageIndex&) = delete;
  TOrvBTreePageIndex& operator=(const TOrvBTreePageIndex&) = delete;

  // Whether a page whose value is value can take delta more.
  bool CanAddToPage(uint16_t value, int32_t delta) const {
    return value <= GreatestValueWithRoom(delta);
  }
  // The greatest value of a page that can still take delta more (below 0: none).
  virtual int64_t GreatestValueWithRoom(int32_t delta) const = 0;

  // A new empty tree for the session; 20340 when the page size cannot hold its entries.
  void CreateIndex(int32_t sessionID);
  // Removes every page of the tree; no root afterwards.
  void DropIndex(int32_t sessionID);
  // Removes every page but the root, which becomes an empty tree.
  void EmptyIndex(int32_t sessionID);
  // Takes a stored root page number; nothing is read.
  void OpenIndex(int32_t rootPageNo);
  int32_t GetRootPageNo() const { return FRootPageNo; }
  // The diagnostic walk over the whole tree (raises at the first fault).
  void CheckIntegrity(int32_t sessionID);

protected:
  bool GetFirstPosition(int32_t sessionID, TOrvKeyPath& position);
  bool GetLastPosition(int32_t sessionID, TOrvKeyPath& position);
  bool GetNextPosition(int32_t sessionID, TOrvKeyPath& position);
  bool GetPriorPosition(int32_t sessionID, TOrvKeyPath& position);
  // The entry of a page; no root: 20117.
  bool FindPage(int32_t sessionID, int32_t pageNo, TOrvKeyPath& position);
  // The first (first true) or last entry whose page number meets the condition against pageNo;
  // no root: 20117.
  bool FindPageByCondition(int32_t sessionID, int32_t pageNo, TOrvSearchCondition condition,
                           bool first, TOrvKeyPath& position);
  // The entry beside a place that holds pageNo, on the same leaf, into besidePageNo and place;
  // False, nothing changed, when the place does not hold pageNo or the leaf ends there.
  bool StepFromPlace(int32_t sessionID, int32_t pageNo, bool forward, int32_t& besidePageNo,
                     TOrvPageIndexPlace& place);
  uint16_t GetValueAtPosition(int32_t sessionID, const TOrvKeyPath& position);
  void SetValueAtPosition(int32_t sessionID, const TOrvKeyPath& position, uint16_t value);
  int32_t GetPageNoAtPosition(int32_t sessionID, const TOrvKeyPath& position);
  // A page whose value can take delta more, sought on the last and the first leaf only; place,
  // when given, is where it was found.
  bool FindPageWithRoom(int32_t sessionID, int32_t delta, int32_t& pageNo,
                        TOrvPageIndexPlace* place = nullptr);
  // Adds delta to the page's value (20106 when CanAddToPage refuses), or adds its entry. A place
  // from FindPageWithRoom is used when its entry still holds the page; else the tree is searched.
  void AddValue(int32_t sessionID, int32_t delta, int32_t pageNo,
                const TOrvPageIndexPlace* place = nullptr);
  // Sets the page's value to newValue (>= 0) or lowers it by delta; a value of 0 removes the
  // entry.
  void SubtractValue(int32_t sessionID, int32_t delta, int32_t pageNo, int32_t newValue);
  // One step along the leaf level, noting the leaf reached in leaves (20343 on a revisit or past
  // the page count).
  bool WalkStep(int32_t sessionID, TOrvKeyPath& position, bool forward,
                std::set<int32_t>& leaves);

  TOrvPageManager& GetPageManager() const { return *LPageManager; }

private:
  TOrvBTreePagePtr GetRoot(int32_t sessionID, int32_t noRootCode);
  // The leaf of a position's last item and its entry number (errorCode when there is none).
  TOrvBTreePagePtr GetLeafAt(int32_t sessionID, const TOrvKeyPath& position, int32_t errorCode,
                             int32_t& entryNo);
  // The value of the first passing entry among count entries from entry start by step.
  bool FindRoomOnLeaf(int32_t sessionID, const TOrvKeyPath& position, int32_t delta, bool last,
                      int32_t& pageNo, TOrvPageIndexPlace* place);
  // The leaf of a place whose entry holds pageNo, or nil.
  TOrvBTreePagePtr LeafAtPlace(int32_t sessionID, const TOrvPageIndexPlace& place,
                               int32_t pageNo);
  // Adds delta to the value of a leaf's entry for pageNo.
  void AddToEntry(TOrvBTreePage& leaf, int32_t entryNo, int32_t delta, int32_t pageNo);

  int32_t FRootPageNo = -1;  // -1 while the tree has no page
  TOrvPageKeyRef FKeyRef;
  TOrvPageManager* LPageManager;
};

// The record pages of a disk table with the number of records on each.
class TOrvBTreeRecordPageIndex : public TOrvBTreePageIndex {
public:
  using TOrvBTreePageIndex::TOrvBTreePageIndex;

  // value + delta <= MaxRecordsOnPage.
  int64_t GreatestValueWithRoom(int32_t delta) const override;
  int32_t GetMaxRecordsOnPage() const { return FMaxRecordsOnPage; }
  void SetMaxRecordsOnPage(int32_t value) { FMaxRecordsOnPage = value; }

  bool FindPageForNewRecord(int32_t sessionID, int32_t& pageNo,
                            TOrvPageIndexPlace* place = nullptr) {
    return FindPageWithRoom(sessionID, 1, pageNo, place);
  }
  void AddRecord(int32_t sessionID, int32_t pageNo, int32_t addCount,
                 const TOrvPageIndexPlace* place = nullptr) {
    AddValue(sessionID, addCount, pageNo, place);
  }
  // newItemCount is the page's record count after the deletion.
  void DeleteRecord(int32_t sessionID, int32_t pageNo, int32_t newItemCount) {
    SubtractValue(sessionID, 1, pageNo, newItemCount);
  }
  bool GetFirstRecordPage(int32_t sessionID, int32_t& pageNo);
  bool GetLastRecordPage(int32_t sessionID, int32_t& pageNo);
  // The page after (before) a page of the index; 20104 (20105) when it has no entry.
  bool GetNextRecordPage(int32_t sessionID, int32_t currentPageNo, int32_t& nextPageNo);
  bool GetPriorRecordPage(int32_t sessionID, int32_t currentPageNo, int32_t& priorPageNo);
  // The first page above pageNo (forward) or the last page below it, whether or not pageNo has an
  // entry; false when there is none. A walk passes place: when it holds pageNo's entry, the
  // neighbouring entry on its leaf is the answer, else the tree is searched; either way place
  // then holds the answer's entry. The caller passes only a place found in the tree as it stands
  // (a leaf no longer in the tree may still hold pageNo).
  bool GetRecordPageBeside(int32_t sessionID, int32_t pageNo, bool forward, int32_t& besidePageNo,
                           TOrvPageIndexPlace* place = nullptr);
  // Record numbers from 0 in page-index order. 20113 past the last record, 20114 for a page
  // without an entry.
  void GetRecordByRecNo(int32_t sessionID, int64_t recNo, int32_t& pageNo, int32_t& recNoOnPage);
  void GetRecNoByRecord(int32_t sessionID, int32_t pageNo, int32_t recNoOnPage, int64_t& recNo);
  // 20292 when the counts do not sum to storedRecordCount.
  void Validate(int32_t sessionID, int32_t storedRecordCount);

private:
  bool GetEdgeRecordPage(int32_t sessionID, bool last, int32_t& pageNo);
  bool StepRecordPage(int32_t sessionID, int32_t currentPageNo, bool forward, int32_t& pageNo);

  int32_t FMaxRecordsOnPage = 0;
};

// The BLOB pages of a disk table with the bytes allocated on each.
class TOrvBTreeBlobPageIndex : public TOrvBTreePageIndex {
public:
  using TOrvBTreePageIndex::TOrvBTreePageIndex;

  // value + delta below the page data size less 2.
  int64_t GreatestValueWithRoom(int32_t delta) const override;

  bool FindPageForNewBlob(int32_t sessionID, int32_t blobSize, int32_t& pageNo) {
    return FindPageWithRoom(sessionID, blobSize, pageNo);
  }
  void AddBlob(int32_t sessionID, int32_t blobSize, int32_t pageNo) {
    AddValue(sessionID, blobSize, pageNo);
  }
  void DeleteBlob(int32_t sessionID, int32_t blobSize, int32_t pageNo) {
    SubtractValue(sessionID, blobSize, pageNo, -1);
  }
  // The page's value; -1 when it has no entry.
  int32_t GetBlobPageAllocatedSpace(int32_t sessionID, int32_t pageNo);
};

}  // namespace orv
