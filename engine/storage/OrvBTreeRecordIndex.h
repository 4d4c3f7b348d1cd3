// TOrvBTreeRecordIndex: the index of every kind (declared, primary, unique, temporary) over a
// table's records. Its leaf entries map the short key of a record (OrvBTreeKeyRef.h) to the
// record's id; equal keys stay in record id order. The root page is made with the index and keeps
// its number for the index's life (the definition's RootPageNo; -1 once dropped).
//
// Pages come from the index manager's page manager for the index (a temporary index's pages never
// reach the database file). Positions handed out are TOrvBTreeIndexPosition (a key path). Record
// numbers count from 1 in index order and are found by walking the leaf level, each walk bounded
// against a damaged leaf chain (20350).
//
// Reads in a stored index's order check what the tree allows cheaply: keys in order along the
// leaves (for keys without text), and each entry's record carrying the entry's key; a damaged
// index raises 20554.
//
// Calls on one index never overlap: the key layout's compare state is changed by many of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/OrvBTreeKeyRef.h"
#include "engine/storage/OrvBTreePage.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvKeyPath.h"

namespace orv {

class TOrvBTreeIndexPosition : public TOrvIndexPosition {
public:
  TOrvKeyPath Path;
};

// The state of one FindRecord walk: the direction it started in, whether it has started, where it
// stops (none without a start condition) and the entry last found.
class TOrvBTreeSearchInfo : public TOrvIndexSearchInfo {
public:
  bool Direction = true;
  bool Started = false;
  std::unique_ptr<TOrvKeyPath> EndPosition;
  TOrvBTreeIndexPosition CurrentPosition;
};

class TOrvBTreeRecordIndex : public TOrvIndex {
public:
  explicit TOrvBTreeRecordIndex(TOrvBaseIndexManager* indexManager);
  ~TOrvBTreeRecordIndex() override;

  // Gives the tree a new root page (its number written into indexDef and the own copy) and, with
  // a cursor, fills it from the table's records in physical order. A unique or primary index over
  // records that hold one key twice (two NULLs count as equal) raises 20552 "Cannot create unique
  // index '%s'. Duplicate key found"; when the fill fails the tree's pages are freed again and
  // RootPageNo is -1.
  void CreateIndex(TOrvCursor* cursor, TOrvIndexDef& indexDef) override;
  // Uses the stored tree of indexDef.
  void OpenIndex(const TOrvIndexDef& indexDef) override;
  // Frees every page of the tree; RootPageNo becomes -1. 20119 "Invalid page number" without one.
  void DropIndex(int32_t sessionID) override;
  // Frees every page but the root, which becomes an empty leaf root (20120 without one).
  void EmptyIndex(int32_t sessionID) override;
  // Drops the tree and creates it again from the table's records.
  void RebuildTemporaryIndex(TOrvCursor& cursor) override;
  void RebuildIndex(TOrvCursor& cursor) override;

  // grmCurrent raises 20053 "Invalid 'get record' mode for index: grmCurrent"; 20123 without a
  // root. The start is the first position (FirstPosition set), the last one (LastPosition set), or
  // the current record's position (from the position cache when it holds this index, this record
  // and this table state, else searched) moved by the mode. A record read remembers its position
  // in the cache.
  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                       TOrvIndexPositionCache* indexPositionCache, int32_t tableState) override;
  // The current record is gone: continues from its (key, record id), so that records with an
  // equal key are not skipped (20293 without a root).
  void GetClosestRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                              TOrvIndexPositionCache* indexPositionCache,
                              int32_t tableState) override;

  std::unique_ptr<TOrvIndexPosition> CreateIndexPosition() override;
  // 20124 without a root. recordBuffer must hold the record's current values.
  bool GetIndexPosition(int32_t sessionID, const TOrvPageItemID& recordID,
                        const void* recordBuffer, TOrvIndexPosition& indexPosition) override;
  int32_t CompareRecordPositionsInIndex(const TOrvIndexPosition& recordPosition1,
                                        const TOrvIndexPosition& recordPosition2) override;
  // -1 when the record is not in the index.
  int64_t GetRecNoByRecordID(int32_t sessionID, const TOrvPageItemID& recordID,
                             const void* recordBuffer) override;
  // 20074 "Cannot retrieve record from empty index"; 20075 "Cannot set RecNo greater than
  // RecordCount" for a number below 1 or above the entry count.
  TOrvPageItemID GetRecordIDByRecNo(int32_t sessionID, int64_t recNo) override;
  int32_t CompareRecordBuffersByIndex(const void* buffer1, const void* buffer2,
                                      int32_t indexFieldCount) override;
  // Two NULL keys are equal here, so a unique index takes one NULL key (20126 without a root).
  bool CanInsertRecord(int32_t sessionID, const void* recordBuffer) override;
  bool CanUpdateRecord(int32_t sessionID, const void* oldRecordBuffer,
                       const void* newRecordBuffer) override;
  // 20127 without a root.
  void InsertRecord(TOrvCursor& cursor) override;
  // 20027 "Index error: cannot delete entry. Entry not found".
  void DeleteRecord(TOrvCursor& cursor) override;
  // Nothing when the full keys of the edit and current record buffers are equal; otherwise the
  // old entry goes before the store (20250 when missing) and the new one comes after it.
  void UpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored) override;
  bool UpdateMovesEntry(TOrvCursor& cursor) override;
  int32_t GetMaxEntriesPerPage() override;
  // Descends by the entry numbers of indexPos (its page numbers are not used); 20068 "Index
  // error: invalid position" for an entry number beyond its page.
  void GetRecordIDByIndexPosition(int32_t sessionID, const TOrvIndexPosition& indexPos,
                                  TOrvPageItemID& recordID) override;

  // The diagnostic walk over the whole tree (raises at the first fault); answers the numbers of
  // the tree's pages, root first (none without a root).
  std::vector<int32_t> CheckIntegrity(int32_t sessionID);

  // --- Scans (OrvBTreeRecordIndexScan.cpp) ---
  // Walking in index order, hides every record the bitmap shows (by index position) whose first
  // distinctFieldCount key parts equal those of the last record kept visible: of each run of equal
  // keys the first in index order stays.
  void ApplyDistinctToRecordBitmap(int32_t sessionID, TOrvRecordBitmap& bitmap,
                                   int32_t distinctFieldCount) override;
  std::unique_ptr<TOrvIndexSearchInfo> CreateSearchInfo() override;
  // The next record of an index scan in the goForward direction. The first call sets the start
  // (the first entry satisfying the start condition in the scan direction; without restart, the
  // entry after the current record given by recordID and recordBuffer when that lies further on)
  // and the end (the last entry satisfying the end condition, or the start condition when there is
  // none). False when the start or the current record is not found or the walk passes the end.
  // 20078 "Index error: invalid params" for restart on a started walk.
  bool FindRecord(int32_t sessionID, bool restart, bool goForward,
                  TOrvScanSearchCondition& startScanCondition,
                  TOrvScanSearchCondition* endScanCondition, void* recordBuffer,
                  TOrvPageItemID& recordID, TOrvIndexSearchInfo& searchInfo) override;
  // The bytes of one leaf entry: short key and record id.
  int32_t GetLeafEntrySize() const {
    return FKeyRef->GetShortKeySize() + FKeyRef->GetReferenceSize();
  }
  int32_t CompareConditions(TOrvSearchCondition condition1,
                            TOrvSearchCondition condition2) override;
  // The entries between the first satisfying the lower bound and the last satisfying the upper
  // bound (by CompareConditions), both counted, as a share of tableRecordCount from the positions'
  // place in the tree; 0 when either bound finds nothing, never above tableRecordCount (20125
  // without a root).
  int64_t GetApproxRangeRecordCount(int32_t sessionID, int64_t tableRecordCount,
                                    TOrvScanSearchCondition& rangeCondition1,
                                    TOrvScanSearchCondition& rangeCondition2) override;

  // Adds the entry of a record (the fill of CreateIndex and InsertRecord).
  void InsertEntry(int32_t sessionID, const uint8_t* recordBuffer, const TOrvPageItemID& recordID);

private:
  TOrvPageManager& Pages() const;
  // The root page; noRootCode when the index has none.
  TOrvBTreePagePtr Root(int32_t sessionID, int32_t noRootCode) const;
  void MakeKeyRef();
  // Reads the record at the position into navigationInfo and remembers the position; leaf is the
  // position's leaf when the caller holds it already.
  void ReadAtPosition(int32_t sessionID, const TOrvKeyPath& position,
                      TOrvNavigationInfo& navigationInfo,
                      TOrvIndexPositionCache* indexPositionCache, int32_t tableState,
                      TOrvBTreePagePtr leaf = nullptr);
  static void SetEnd(TOrvNavigationInfo& navigationInfo);
  // The leaf of the position's entry (fetched unless given); 20068 when the leaf does not hold
  // that entry.
  TOrvBTreePagePtr EntryLeaf(int32_t sessionID, const TOrvKeyPath& position,
                             TOrvBTreePagePtr fetched = nullptr) const;
  TOrvPageItemID ReferenceAt(int32_t sessionID, const TOrvKeyPath& position) const;
  // A stored index's entry leads to a record with the entry's key; else its record id was
  // damaged: 20554 with the record read. A temporary index is not checked.
  void CheckEntryKey(int32_t sessionID, const uint8_t* entryKey, const TOrvNavigationInfo& read);
  bool Step(int32_t sessionID, TOrvKeyPath& position, bool forward) const;
  // Step in a walk of the index's order, checked: keys stand in order along the leaves, equal keys
  // in record id order (where no key part is cut short, whose order short keys cannot tell). A
  // stored index whose next entry stands out of order is damaged: 20554 with the entry's record
  // id. Not checked: a temporary index, and an index with a text key, which a file may hold in
  // the order of another collator than the one in force (see the collation guard). A checked
  // step that moved hands the new position's leaf to leaf when asked (else leaf is left empty).
  bool StepInOrder(int32_t sessionID, TOrvKeyPath& position, bool forward,
                   TOrvBTreePagePtr* leaf = nullptr) const;
  // The leaf page numbers from the first leaf rightwards (forward) or from pageNo leftwards; each
  // visited once, at most the page count.
  template <typename Visit>
  void WalkLeaves(int32_t sessionID, int32_t pageNo, bool rightwards, Visit visit) const;
  void FillFromTable(TOrvCursor& cursor);
  // The first (first) or last entry whose key satisfies the condition's comparison over its key
  // fields; partial as given. The key layout's compare state is put back afterwards.
  bool FindByScanCondition(int32_t sessionID, const TOrvScanSearchCondition& condition,
                           bool partialCompare, bool first, TOrvKeyPath& position);
  bool FindStartPosition(int32_t sessionID, bool restart, bool goForward,
                         const TOrvScanSearchCondition& startScanCondition, void* recordBuffer,
                         const TOrvPageItemID& recordID, TOrvBTreeSearchInfo& info,
                         bool& atStart);

  std::unique_ptr<TOrvRecordKeyRef> FKeyRef;
  TOrvMemoryBlock FReadKey;  // the short key of the record last read, for CheckEntryKey
};

}  // namespace orv
