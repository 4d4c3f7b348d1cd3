// The table data's upkeep of record bitmaps: bit numbers of index positions, and resetting,
// refreshing and rebuilding a cursor's bitmap.
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvSavedPosition.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

namespace {

// The cast is not checked at run time, so the position must really be a TOrvBTreeIndexPosition.
const TOrvKeyPath& PathOf(const TOrvIndexPosition& position) {
  return static_cast<const TOrvBTreeIndexPosition&>(position).Path;
}

}  // namespace

// Empties the bitmap, stamps it with the present table state and returns whether it is
// index-based. An indexID of -1 means that no index is used.
bool TOrvTableData::ResetRecordBitmap(TOrvRecordBitmap& bitmap, int32_t indexID) {
  bitmap.Clear();
  bitmap.SetTableState(FRecordManager->GetTableState());
  bitmap.SetIndexBased(indexID != -1);
  return bitmap.GetIndexBased();
}

// The cursor must still stand on the written record, since both the acceptance test and the bit
// changed go by its current record. An inactive bitmap is left alone.
void TOrvTableData::KeepRecordBitmapAfterWrite(TOrvCursor& cursor) {
  TOrvRecordBitmap* bitmap = cursor.GetRecordBitmap();
  if (!bitmap || !bitmap->GetActive()) return;
  if (IsRecordAccepted(cursor)) {
    bitmap->ShowRecord(cursor.CurrentRecordID);
  } else {
    bitmap->HideRecord(cursor.CurrentRecordID);
  }
}

// Hides the deleted record and, where that is enough, carries the bitmap over to the new table
// state. If the bitmap and tableStateBefore are both 7 and the table is now at 8, the bitmap moves
// to 8; a bitmap at 6 had already missed a change and keeps its state.
void TOrvTableData::KeepRecordBitmapAfterDelete(TOrvCursor& cursor, const TOrvPageItemID& recordID,
                                                int32_t tableStateBefore) {
  TOrvRecordBitmap* bitmap = cursor.GetRecordBitmap();
  if (!bitmap || !bitmap->GetActive()) return;
  const bool wasCurrent = bitmap->GetTableState() == tableStateBefore;
  bitmap->HideRecord(recordID);
  // Activity is asked again because HideRecord has run since the first test. With distinct applied
  // the old state stays.
  if (bitmap->GetActive() && wasCurrent && !cursor.IsDistinctApplied()) {
    bitmap->SetTableState(FRecordManager->GetTableState());
  }
}

void TOrvTableData::RefreshRecordBitmap(TOrvCursor& cursor) {
  TOrvRecordBitmap* bitmap = cursor.GetRecordBitmap();
  if (!bitmap) return;
  // An active bitmap is rebuilt only when outdated, an inactive one only when the cursor's view is
  // restricted.
  const bool stale = bitmap->GetActive() ? bitmap->GetOutdated() : cursor.IsViewRestricted();
  if (stale) RebuildRecordBitmap(cursor);
}

void TOrvTableData::RebuildRecordBitmap(TOrvCursor& cursor) {
  // Declared before the saved position, so it is destroyed after it and the lock still holds when
  // that object ends.
  TOrvTableDataLock lock(*this);
  TOrvRecordBitmap* bitmap = cursor.GetRecordBitmap();
  if (!bitmap) return;
  bitmap->Clear();
  bitmap->SetSize(GetRecordBitmapSize(cursor.GetSessionID()));
  // The bitmap is already cleared and sized here, so an empty table leaves it in that state
  // without a search.
  if (FRecordManager->GetRecordCount() == 0) return;
  // The search runs from before the first record; the cursor keeps its place.
  TOrvSavedPosition saved(cursor);
  cursor.FirstPosition = true;
  cursor.LastPosition = false;
  SearchRecords(cursor, nullptr, nullptr, true, true, nullptr, bitmap, true);
}

// The index needs the record's contents as well as its ID, so the stored record is first read into
// a temporary buffer. If that read fails, the result is false and indexPosition is untouched.
bool TOrvTableData::GetRecordIndexPosition(int32_t sessionID, int32_t indexID,
                                           TOrvIndexPosition& indexPosition,
                                           const TOrvPageItemID& recordID) {
  TOrvMemoryBlock record(GetCheckedRecordBufferSize(), true);
  if (!ReadStoredRecord(sessionID, recordID, record.Get())) return false;
  return FIndexManager->OpenIndex(indexID).GetIndexPosition(sessionID, recordID, record.Get(),
                                                            indexPosition);
}

void TOrvTableData::GetRecordIDByIndexPosition(int32_t sessionID, int32_t indexID,
                                               TOrvPageItemID& recordID,
                                               const TOrvIndexPosition& indexPosition) {
  FIndexManager->OpenIndex(indexID).GetRecordIDByIndexPosition(sessionID, indexPosition, recordID);
}

// The radix is the index's largest number of entries per page. SetIndexPositionByBitmapRecNo takes
// it from the index in the same way, so a bit number must be turned back with the index that
// produced it.
int64_t TOrvTableData::GetBitmapRecNoByIndexPosition(int32_t indexID,
                                                     const TOrvIndexPosition& indexPosition) {
  const int32_t radix = FIndexManager->OpenIndex(indexID).GetMaxEntriesPerPage();
  return PathOf(indexPosition).GetBitmapRecNoByIndexPosition(radix);
}

void TOrvTableData::SetIndexPositionByBitmapRecNo(int32_t indexID,
                                                  TOrvIndexPosition& indexPosition,
                                                  int64_t bitmapRecNo) {
  const int32_t radix = FIndexManager->OpenIndex(indexID).GetMaxEntriesPerPage();
  // Only the Path of the position is filled here, and the position must be a
  // TOrvBTreeIndexPosition, as in PathOf.
  static_cast<TOrvBTreeIndexPosition&>(indexPosition).Path.FillItemsByBitmapRecNo(bitmapRecNo,
                                                                                   radix);
}

}  // namespace orv
