// The table data's reading for cursors: the current, next or prior record in the cursor's order,
// the number of records in its view and record numbers. A view restricted by a filter, a range or
// DISTINCT is read through the record search and counted and numbered through the cursor's record
// bitmap.
#include <algorithm>
#include <memory>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

namespace {

// The record bitmap that counts and numbers a restricted view.
TOrvRecordBitmap& ViewBitmap(const TOrvCursor& cursor) {
  // GetRecordCount, SetRecNo and GetRecNo come through here for restricted views, so a cursor
  // without a bitmap gets error 20371 instead of a null dereference.
  TOrvRecordBitmap* bitmap = cursor.GetRecordBitmap();
  if (!bitmap) {
    throw EOrvException(20371, "Cursor on table '%s' has no record bitmap for its restricted view",
                        {cursor.GetTableName()});
  }
  return *bitmap;
}

// grmCurrent is not a move: it rereads the record the cursor stands on and needs neither the
// search nor a distinct record.
bool IsMove(TOrvGetRecordMode mode) { return mode == grmNext || mode == grmPrior; }

// The current record read into the cursor's distinct record buffer for the length of a move of a
// DISTINCT view: the next record found has another distinct key.
class TDistinctRecord {
public:
  explicit TDistinctRecord(TOrvCursor& cursor) : FCursor(cursor) {}
  ~TDistinctRecord() {
    // The cursor lets go of the buffer before it is freed, so it is not left with a dangling
    // pointer. This runs on every way out of the move, exceptions included; null means that no
    // buffer was needed.
    uint8_t* buffer = FCursor.GetDistinctRecordBuffer();
    FCursor.SetDistinctRecordBuffer(nullptr);
    if (buffer) FCursor.FreeRecordBuffer(buffer);
  }
  TDistinctRecord(const TDistinctRecord&) = delete;
  TDistinctRecord& operator=(const TDistinctRecord&) = delete;

private:
  TOrvCursor& FCursor;
};

}  // namespace

TOrvGetRecordResult TOrvTableData::GetRecordBuffer(TOrvCursor& cursor, TOrvGetRecordMode mode) {
  TOrvTableDataLock lock(*this);
  return ReadCursorRecord(cursor, mode);
}

TOrvGetRecordResult TOrvTableData::ReadCursorRecord(TOrvCursor& cursor, TOrvGetRecordMode mode) {
  // An empty table answers grrEOF in every mode, grmPrior included. A missing record manager is
  // let through, since GetCursorRecord reports it as error 10015.
  if (FRecordManager && FRecordManager->GetRecordCount() == 0) return grrEOF;
  TDistinctRecord distinct(cursor);
  // Before the first or after the last record there is no current key to differ from, so the
  // buffer stays null. Otherwise BuildScanConditions turns it into a bound beyond the current key.
  if (cursor.IsDistinctApplied() && IsMove(mode) && !cursor.FirstPosition &&
      !cursor.LastPosition) {
    cursor.SetDistinctRecordBuffer(cursor.AllocateRecordBuffer());
    if (!ReadStoredRecord(cursor.GetSessionID(), cursor.CurrentRecordID,
                          cursor.GetDistinctRecordBuffer())) {
      return grrError;
    }
  }
  return GetCursorRecord(cursor, mode, false);
}

TOrvGetRecordResult TOrvTableData::GetCursorRecord(TOrvCursor& cursor, TOrvGetRecordMode mode,
                                                   bool fillBitmap) {
  if (!FRecordManager) throw EOrvException(10015, "Nil pointer occured");
  const bool restricted = cursor.IsViewRestricted();
  if (restricted && IsMove(mode)) {
    const bool forward = mode == grmNext;
    // Nothing lies beyond the end the cursor already stands past.
    if (forward ? cursor.LastPosition : cursor.FirstPosition) return forward ? grrEOF : grrBOF;
    TOrvPageItemID found;
    // A forward move from before the first record, or a backward one from after the last, starts
    // the search anew. In other cases it goes on from CurrentRecordID.
    const bool restart = forward ? cursor.FirstPosition : cursor.LastPosition;
    if (!SearchRecords(cursor, nullptr, nullptr, restart, forward, &found,
                       cursor.GetRecordBitmap(), fillBitmap)) {
      return forward ? grrEOF : grrBOF;
    }
    TOrvNavigationInfo read;
    read.RecordID = found;
    read.RecordBuffer = cursor.GetCurrentRecordBuffer();
    FRecordManager->GetRecordBuffer(cursor.GetSessionID(), read);
    cursor.CurrentRecordID = found;
    cursor.FirstPosition = false;
    cursor.LastPosition = false;
    return read.GetRecordResult;
  }
  TOrvNavigationInfo navigationInfo;
  navigationInfo.GetRecordMode = mode;
  navigationInfo.IndexID = cursor.GetIndexID();
  navigationInfo.RecordID = cursor.CurrentRecordID;
  navigationInfo.RecordBuffer = cursor.GetCurrentRecordBuffer();
  navigationInfo.FirstPosition = cursor.FirstPosition;
  navigationInfo.LastPosition = cursor.LastPosition;
  ReadNavigationRecord(cursor.GetSessionID(), navigationInfo, FRecordManager->GetTableState(),
                       &cursor.GetIndexPositionCache());
  // A record the view no longer shows leaves the cursor where it was.
  if (navigationInfo.GetRecordResult == grrOK && restricted && !IsRecordAccepted(cursor)) {
    return grrError;
  }
  cursor.CurrentRecordID = navigationInfo.RecordID;
  cursor.FirstPosition = navigationInfo.FirstPosition;
  cursor.LastPosition = navigationInfo.LastPosition;
  return navigationInfo.GetRecordResult;
}

bool TOrvTableData::UpdateKeepsIndexPosition(TOrvCursor& cursor, int32_t tableState) const {
  const TOrvIndexPositionCache& cache = cursor.GetIndexPositionCache();
  // A position is reusable only if it is filled, belongs to the current record and dates from the
  // given table state. An index that FindOpenIndex does not find gives false as well.
  if (cache.Position.Count == 0 || cache.RecordID != cursor.CurrentRecordID ||
      cache.TableState != tableState)
    return false;
  TOrvIndex* index = FIndexManager->FindOpenIndex(cache.IndexID);
  return index && !index->UpdateMovesEntry(cursor);
}

void TOrvTableData::KeepIndexPositionAfterUpdate(TOrvCursor& cursor,
                                                 const TOrvPageItemID& recordID) const {
  // The write changed no entry of the position's index, so the position still leads to the
  // record's entry; a record stored elsewhere has another entry.
  if (cursor.CurrentRecordID != recordID) return;
  // If the write moved the table state from 7 to 8, a position stamped 7 would no longer match.
  // Call this only after UpdateKeepsIndexPosition answered true, as the entry is not checked
  // again.
  cursor.GetIndexPositionCache().TableState = FRecordManager->GetTableState();
}

int64_t TOrvTableData::GetRecordCount(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (!cursor.IsViewRestricted()) return InternalGetRecordCount(cursor);
  RefreshRecordBitmap(cursor);
  return ViewBitmap(cursor).GetRecordCount();
}

void TOrvTableData::SetRecNo(TOrvCursor& cursor, int64_t recNo) {
  TOrvTableDataLock lock(*this);
  // GetRecordCount takes the table lock again, so the lock must allow nesting in one thread. For a
  // restricted view the call also refreshes the bitmap used below.
  const int64_t count = GetRecordCount(cursor);
  if (count == 0) return;
  // With 3 records, 0 becomes 1 and 10 becomes 3. The return on an empty view keeps the upper
  // bound from falling below the lower, which clamp requires.
  recNo = std::clamp<int64_t>(recNo, 1, count);
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
  if (cursor.IsViewRestricted()) {
    TOrvRecordBitmap& bitmap = ViewBitmap(cursor);
    if (!cursor.IsIndexApplied()) {
      cursor.CurrentRecordID = bitmap.GetRecordIDByRecNo(recNo);
      return;
    }
    // With an index applied, the bitmap answers a record number with a position in that index,
    // which must then be turned into a record id.
    TOrvIndex& index = FIndexManager->OpenIndex(cursor.GetIndexID());
    std::unique_ptr<TOrvIndexPosition> position = index.CreateIndexPosition();
    bitmap.GetIndexPosByRecNo(cursor.GetIndexID(), recNo, *position);
    GetRecordIDByIndexPosition(cursor.GetSessionID(), cursor.GetIndexID(), cursor.CurrentRecordID,
                               *position);
  } else if (cursor.IsIndexApplied()) {
    cursor.CurrentRecordID =
        FIndexManager->OpenIndex(cursor.GetIndexID()).GetRecordIDByRecNo(cursor.GetSessionID(), recNo);
  } else {
    InternalSetRecNo(cursor, recNo);
  }
}

int64_t TOrvTableData::GetRecNo(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (cursor.FirstPosition || cursor.LastPosition) return -1;
  // Besides catching an empty view, this count brings the bitmap of a restricted view up to date
  // before it is asked for a number.
  if (GetRecordCount(cursor) == 0) return -1;
  const bool restricted = cursor.IsViewRestricted();
  if (!cursor.IsIndexApplied()) {
    return restricted ? ViewBitmap(cursor).GetRecNoByRecordID(cursor.CurrentRecordID)
                      : InternalGetRecNo(cursor);
  }
  // The index looks up an entry with the help of the record's values, so the record is read first.
  // A block of its own leaves the cursor's current buffer untouched.
  TOrvMemoryBlock record(GetCheckedRecordBufferSize(), true);
  TOrvNavigationInfo current;
  current.RecordID = cursor.CurrentRecordID;
  current.RecordBuffer = record.Get();
  FRecordManager->GetRecordBuffer(cursor.GetSessionID(), current);
  if (current.GetRecordResult != grrOK) return -1;
  if (restricted) {
    TOrvIndex& index = FIndexManager->OpenIndex(cursor.GetIndexID());
    std::unique_ptr<TOrvIndexPosition> position = index.CreateIndexPosition();
    if (!index.GetIndexPosition(cursor.GetSessionID(), cursor.CurrentRecordID, record.Get(),
                                *position)) {
      return -1;
    }
    return ViewBitmap(cursor).GetRecNoByIndexPos(cursor.GetIndexID(), *position);
  }
  return FIndexManager->OpenIndex(cursor.GetIndexID())
      .GetRecNoByRecordID(cursor.GetSessionID(), cursor.CurrentRecordID, record.Get());
}

}  // namespace orv
