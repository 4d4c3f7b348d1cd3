// The table data's reading for cursors: the current, next or prior record in the cursor's order,
// the number of records in its view and record numbers. Only unrestricted views are served here:
// a cursor with a filter, a range or DISTINCT is refused (20360) rather than read as if it had none.
#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

namespace {

void CheckViewUnrestricted(const TOrvCursor& cursor) {
  if (cursor.IsViewRestricted()) {
    throw EOrvException(20360, "Filters, ranges and DISTINCT are not supported yet");
  }
}

}  // namespace

TOrvGetRecordResult TOrvTableData::GetRecordBuffer(TOrvCursor& cursor, TOrvGetRecordMode mode) {
  TOrvTableDataLock lock(*this);
  if (FRecordManager && FRecordManager->GetRecordCount() == 0) return grrEOF;
  return GetCursorRecord(cursor, mode, false);
}

TOrvGetRecordResult TOrvTableData::GetCursorRecord(TOrvCursor& cursor, TOrvGetRecordMode mode,
                                                   bool) {
  TOrvTableDataLock lock(*this);
  CheckViewUnrestricted(cursor);
  if (!FRecordManager) throw EOrvException(10015, "Nil pointer occured");
  TOrvNavigationInfo navigationInfo;
  navigationInfo.GetRecordMode = mode;
  navigationInfo.IndexID = cursor.GetIndexID();
  navigationInfo.RecordID = cursor.CurrentRecordID;
  navigationInfo.RecordBuffer = cursor.GetCurrentRecordBuffer();
  navigationInfo.FirstPosition = cursor.FirstPosition;
  navigationInfo.LastPosition = cursor.LastPosition;
  ReadNavigationRecord(cursor.GetSessionID(), navigationInfo, FRecordManager->GetTableState(),
                       &cursor.GetIndexPositionCache());
  cursor.CurrentRecordID = navigationInfo.RecordID;
  cursor.FirstPosition = navigationInfo.FirstPosition;
  cursor.LastPosition = navigationInfo.LastPosition;
  return navigationInfo.GetRecordResult;
}

int64_t TOrvTableData::GetRecordCount(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  CheckViewUnrestricted(cursor);
  return InternalGetRecordCount(cursor);
}

void TOrvTableData::SetRecNo(TOrvCursor& cursor, int64_t recNo) {
  TOrvTableDataLock lock(*this);
  const int64_t count = GetRecordCount(cursor);
  if (count == 0) return;
  recNo = std::min(recNo, count);
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
  if (cursor.IsIndexApplied()) {
    cursor.CurrentRecordID =
        FIndexManager->OpenIndex(cursor.GetIndexID()).GetRecordIDByRecNo(cursor.GetSessionID(), recNo);
  } else {
    InternalSetRecNo(cursor, recNo);
  }
}

int64_t TOrvTableData::GetRecNo(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (cursor.FirstPosition || cursor.LastPosition) return -1;
  if (GetRecordCount(cursor) == 0) return -1;
  if (!cursor.IsIndexApplied()) return InternalGetRecNo(cursor);
  TOrvMemoryBlock record(GetCheckedRecordBufferSize(), true);
  TOrvNavigationInfo current;
  current.RecordID = cursor.CurrentRecordID;
  current.RecordBuffer = record.Get();
  FRecordManager->GetRecordBuffer(cursor.GetSessionID(), current);
  if (current.GetRecordResult != grrOK) return -1;
  return FIndexManager->OpenIndex(cursor.GetIndexID())
      .GetRecNoByRecordID(cursor.GetSessionID(), cursor.CurrentRecordID, record.Get());
}

}  // namespace orv
