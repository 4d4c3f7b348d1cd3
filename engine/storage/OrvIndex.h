// TOrvIndex: one open index of a table, navigated in key order and kept up to date with every
// insert, update and delete. It is implemented once, by the B-tree record index, for every engine.
// An index position and a search state are the index's own objects, opaque to callers, who create
// them through the index and free them by letting go of them.
//
// Every operation here is abstract and raises EAbstractError when called on the base.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundations/OrvEnums.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvPageItemID.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvBaseIndexManager;
class TOrvCursor;
class TOrvIndexDef;
class TOrvIndexPositionCache;
class TOrvRecordBitmap;
class TOrvScanSearchCondition;

// A position in an index (the B-tree's key path).
class TOrvIndexPosition {
public:
  virtual ~TOrvIndexPosition() = default;
};

// The state of one FindRecord walk.
class TOrvIndexSearchInfo {
public:
  virtual ~TOrvIndexSearchInfo() = default;
};

class TOrvIndex {
public:
  explicit TOrvIndex(TOrvBaseIndexManager* indexManager) : FIndexManager(indexManager) {}
  virtual ~TOrvIndex();
  TOrvIndex(const TOrvIndex&) = delete;
  TOrvIndex& operator=(const TOrvIndex&) = delete;

  // Both take a copy of the definition as the index's own (CreateIndex keeps the one it has when
  // given that very copy); implementations call them first. Without a cursor CreateIndex works
  // as the engine's own session and leaves the new index empty.
  virtual void CreateIndex(TOrvCursor* cursor, TOrvIndexDef& indexDef);
  virtual void OpenIndex(const TOrvIndexDef& indexDef);

  // Frees the index's storage; removes all entries.
  virtual void DropIndex(int32_t sessionID);
  virtual void EmptyIndex(int32_t sessionID);
  // Rebuilds a temporary index from the table.
  virtual void RebuildTemporaryIndex(TOrvCursor& cursor);
  // Removes every entry and gives each record of the table its entry again, read through the
  // cursor's session, so the entries stand in the order of the comparisons in force. The index
  // keeps its root page, so its definition does not change.
  virtual void RebuildIndex(TOrvCursor& cursor);
  // Reads the current, next or prior record in index order: with FirstPosition set the first
  // record and with LastPosition set the last one, whatever the mode; an empty index, or a current
  // record the index does not hold, gives grrError; grrEOF / grrBOF only when grmNext / grmPrior
  // cannot move.
  virtual void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                               TOrvIndexPositionCache* indexPositionCache, int32_t tableState);
  // Reads the record whose key follows (grmNext) or precedes (grmPrior) the key held in
  // navigationInfo.RecordBuffer; grrEOF or grrBOF with the matching position flag when there is
  // none.
  virtual void GetClosestRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                                      TOrvIndexPositionCache* indexPositionCache,
                                      int32_t tableState);
  // A new, empty position.
  virtual std::unique_ptr<TOrvIndexPosition> CreateIndexPosition();
  // The position of a record whose content is in recordBuffer; false when not found.
  virtual bool GetIndexPosition(int32_t sessionID, const TOrvPageItemID& recordID,
                                const void* recordBuffer, TOrvIndexPosition& indexPosition);
  // -1, 0, 1 by index order.
  virtual int32_t CompareRecordPositionsInIndex(const TOrvIndexPosition& recordPosition1,
                                                const TOrvIndexPosition& recordPosition2);
  // 1-based position in index order, and the record at one.
  virtual int64_t GetRecNoByRecordID(int32_t sessionID, const TOrvPageItemID& recordID,
                                     const void* recordBuffer);
  virtual TOrvPageItemID GetRecordIDByRecNo(int32_t sessionID, int64_t recNo);
  // Walking in order, hides every visible record whose first distinctFieldCount key fields equal
  // those of the previous visible record kept.
  virtual void ApplyDistinctToRecordBitmap(int32_t sessionID, TOrvRecordBitmap& bitmap,
                                           int32_t distinctFieldCount);
  virtual std::unique_ptr<TOrvIndexSearchInfo> CreateSearchInfo();
  // The next entry in the goForward direction whose key satisfies startScanCondition and, when
  // given, endScanCondition (see the B-tree record index for where a walk starts).
  virtual bool FindRecord(int32_t sessionID, bool restart, bool goForward,
                          TOrvScanSearchCondition& startScanCondition,
                          TOrvScanSearchCondition* endScanCondition, void* recordBuffer,
                          TOrvPageItemID& recordID, TOrvIndexSearchInfo& searchInfo);
  // Compares two record buffers on the first indexFieldCount index columns.
  virtual int32_t CompareRecordBuffersByIndex(const void* buffer1, const void* buffer2,
                                              int32_t indexFieldCount);
  // -1 for a lower bound (scGreater, scGreaterEqual), 1 for an upper bound, else 0.
  virtual int32_t CompareConditions(TOrvSearchCondition condition1, TOrvSearchCondition condition2);
  // Estimated number of entries between the two bounds.
  virtual int64_t GetApproxRangeRecordCount(int32_t sessionID, int64_t tableRecordCount,
                                            TOrvScanSearchCondition& rangeCondition1,
                                            TOrvScanSearchCondition& rangeCondition2);
  // Unique checks: true for an index neither primary nor unique; otherwise false when an entry
  // with an equal key exists (for an update only when the key changes).
  virtual bool CanInsertRecord(int32_t sessionID, const void* recordBuffer);
  virtual bool CanUpdateRecord(int32_t sessionID, const void* oldRecordBuffer,
                               const void* newRecordBuffer);
  // The entry of the cursor's current record; UpdateRecord is called before and after the record
  // manager stores the new record.
  virtual void InsertRecord(TOrvCursor& cursor);
  virtual void DeleteRecord(TOrvCursor& cursor);
  virtual void UpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored);
  // Whether UpdateRecord moves the entry of the cursor's current record (its edit buffer stored
  // anew as its current buffer); an entry that does not move keeps its place in the index. True
  // for an index that cannot tell.
  virtual bool UpdateMovesEntry(TOrvCursor& cursor);
  // The radix that turns an index position into a record-bitmap bit number.
  virtual int32_t GetMaxEntriesPerPage();
  virtual void GetRecordIDByIndexPosition(int32_t sessionID, const TOrvIndexPosition& indexPos,
                                          TOrvPageItemID& recordID);

  TOrvIndexDef* GetIndexDef() const { return FIndexDef.get(); }
  TOrvBaseIndexManager* GetIndexManager() const { return FIndexManager; }

protected:
  std::unique_ptr<TOrvIndexDef> FIndexDef;  // the index's own copy of its definition
  TOrvBaseIndexManager* FIndexManager;
};

}  // namespace orv
