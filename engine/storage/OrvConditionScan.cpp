// The table data's condition scans: carrying out the scan a search has planned, in the order the
// cursor's view is read (its index, or physical order), and the row tests they use.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvConditionScan.h"
#include "engine/storage/OrvDataSetHandle.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryRecordManager.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Binds every expression condition to a buffer.
void BindExpressions(TOrvScanSearchConditionArray& conditions, uint8_t* buffer) {
  for (const auto& item : conditions.Items) {
    // Index conditions carry their keys in buffers of their own and need no binding.
    if (item->Expression) item->Expression->AssignCursorBuffer(buffer, false);
  }
}

// The expressions read the scan's work buffer while it lives, then the cursor's record again.
class TScanBinding {
public:
  TScanBinding(TOrvScanSearchConditionArray& conditions, uint8_t* work, uint8_t* cursorBuffer)
      : FConditions(conditions), FCursorBuffer(cursorBuffer) {
    BindExpressions(conditions, work);
  }
  // Runs on each way out of a scan, a thrown error included, so the expressions are not left
  // pointing into a work buffer that is about to go away.
  ~TScanBinding() {
    try {
      BindExpressions(FConditions, FCursorBuffer);
    } catch (...) {
      // Binding to a buffer does not fail; a destructor never throws.
    }
  }
  TScanBinding(const TScanBinding&) = delete;
  TScanBinding& operator=(const TScanBinding&) = delete;

private:
  // Neither the array nor the cursor's buffer is owned; both must outlive the binding.
  TOrvScanSearchConditionArray& FConditions;
  uint8_t* FCursorBuffer;
};

// Whether a candidate lies further in the scan direction than the reference (order: -1, 0, 1 of
// candidate against reference).
bool IsAfter(int32_t order, bool forward) { return forward ? order > 0 : order < 0; }

// Never returns, so callers may use the position right after the check. The code tells the cases
// apart: 10387 for a current record that cannot be read, 10386 for one without a place in the view
// index, 10432 for a record the scan found that has no place there.
[[noreturn]] void RaiseNoPosition(int32_t code, int32_t indexID, const TOrvPageItemID& recordID) {
  throw EOrvException(code, "Cannot find record position in index %d, RecordID = %d %d",
                      {indexID, recordID.PageNo, static_cast<int32_t>(recordID.PageItemNo)});
}

}  // namespace

// Reads one record by its id. Any result but grrOK counts as unreadable, and the callers differ in
// what follows: a candidate is passed over, a lost current record ends the scan by the cursor's
// index, restarts the equality walk in physical order, and raises an error in the scan by another
// index.
bool TOrvTableData::ReadStoredRecord(int32_t sessionID, const TOrvPageItemID& recordID,
                                     void* recordBuffer) {
  TOrvNavigationInfo read;
  read.GetRecordMode = grmCurrent;
  read.RecordID = recordID;
  read.RecordBuffer = recordBuffer;
  FRecordManager->GetRecordBuffer(sessionID, read);
  return read.GetRecordResult == grrOK;
}

// Chooses one of four ways to scan. True means that one record was found and its id stored if the
// request asked for it. When the request fills a bitmap the result is false even if records were
// marked, so the outcome must then be read from the bitmap.
bool TOrvTableData::ScanByConditions(const TOrvScanRequest& request) {
  TOrvScanSearchConditionArray& conditions = *request.Conditions;
  if (request.ScanCondition >= conditions.GetCount()) {
    throw EOrvException(10382, "Invalid condition number = %d, count = %d",
                        {request.ScanCondition, conditions.GetCount()});
  }
  // The buffer is declared before the binding and therefore destroyed after it: the expressions
  // are bound back to the cursor's record while the work buffer still exists. Swapping the two
  // lines would break this.
  TOrvMemoryBlock work(GetCheckedRecordBufferSize(), true);
  TScanBinding binding(conditions, work.Get(), request.CursorBuffer);
  // A negative number means that no index condition drives the scan. The test has to come before
  // the number is used to fetch a condition below.
  if (request.ScanCondition < 0) return FullScan(request, work.Get());
  if (request.ViewIndexID == -1) return ScanInPhysicalOrder(request, work.Get());
  if (conditions.GetItem(request.ScanCondition).IndexID == request.ViewIndexID) {
    return ScanByCursorIndex(request, work.Get());
  }
  return ScanByOtherIndex(request, work.Get());
}

// Reads the records in view order and tests each one it stops at. As the order is already the
// wanted one, the first record that passes is the answer.
bool TOrvTableData::FullScan(const TOrvScanRequest& request, uint8_t* workBuffer) {
  TOrvRecordBitmap* bitmap = request.Bitmap;
  // Every record of a physical-order view without conditions: its slots are the bits, all set,
  // as long as the record manager keeps its live records in the first slots.
  const auto* memoryRecords = dynamic_cast<const TOrvMemoryRecordManager*>(FRecordManager.get());
  if (memoryRecords && memoryRecords->GetNoRecordsDeleted() && bitmap && request.FillBitmap &&
      request.Conditions->GetCount() == 0 && !request.FilterRecord && request.ViewIndexID == -1) {
    bitmap->SetSize(FRecordManager->GetRecordCount());
    bitmap->SetAllBits();
    return false;
  }

  TOrvNavigationInfo read;
  read.RecordID = request.CurrentRecordID;
  // A restart begins at the first record going forward and at the last going back. Without a
  // restart both flags are false, and reading goes on from the current record.
  read.FirstPosition = request.Forward && request.Restart;
  read.LastPosition = request.Restart && !request.Forward;
  read.GetRecordMode = request.Forward ? grmNext : grmPrior;
  read.IndexID = request.ViewIndexID;
  read.RecordBuffer = workBuffer;
  TOrvIndexPositionCache cache;
  TOrvIndex* viewIndex =
      request.ViewIndexID == -1 ? nullptr : &FIndexManager->OpenIndex(request.ViewIndexID);
  // Expression conditions of a simple form are tested on the record bytes (the first few).
  std::array<TOrvRecordTest, 4> compiled;
  const auto compiledCount =
      static_cast<size_t>(std::min<int32_t>(request.Conditions->GetCount(), compiled.size()));
  // A test keeps the number of its condition, since TestRecordByConditions looks it up by that
  // number; index conditions leave an empty slot. Of six conditions the first four can get a test
  // here and the other two are evaluated as expressions.
  for (size_t k = 0; k < compiledCount; ++k)
    if (TOrvBaseExpression* expression = request.Conditions->GetItem(k).Expression)
      expression->CompileRecordTest(workBuffer, compiled[k]);
  // The same tests on the stored records let a walk in physical order pass over the records they
  // reject without converting them; each record it stops at is tested in full below.
  std::array<TOrvRecordTest, 4> stored;
  size_t storedCount = 0;
  const TOrvRecordLayout& layout = FFieldManager->GetFieldDefs().GetRecordLayout();
  for (size_t k = 0; k < compiledCount; ++k) {
    const auto condition = static_cast<int32_t>(k);
    // The end condition is not tested on the full record either, so rejecting by it here would
    // lose records. The start condition needs no such check, as its number is negative in this
    // method.
    if (compiled[k].IsEmpty() || condition == request.ScanEndCondition) continue;
    stored[storedCount] = compiled[k].InStoredForm(layout);
    // Stored tests are packed without gaps. If conditions 0 and 2 have a stored form they land in
    // slots 0 and 1, and a slot whose test came out empty is used again for the next one.
    if (!stored[storedCount].IsEmpty()) ++storedCount;
  }
  // The span points into a local array, which therefore has to live as long as the read uses it.
  read.StoredTests = std::span(stored.data(), storedCount);
  for (;;) {
    read.GetRecordResult = grrOK;
    ReadNavigationRecord(request.SessionID, read, FRecordManager->GetTableState(), &cache);
    // Any result but grrOK ends the scan as not found; when a bitmap was being filled, this is its
    // normal end.
    if (read.GetRecordResult != grrOK) return false;
    if (!TestRecordByConditions(request, read.RecordID, workBuffer,
                                std::span(compiled.data(), compiledCount)))
      continue;
    if (bitmap && bitmap->GetIndexBased() && viewIndex) {
      // The read by the view index left the record's position in the cache.
      TOrvBTreeIndexPosition position;
      // The cached path is used only when it belongs to this index and this very record. Otherwise
      // the position is looked up from the record's bytes, and a record without one raises an
      // error instead of silently missing from the bitmap.
      if (cache.IndexID == request.ViewIndexID && cache.RecordID == read.RecordID) {
        position.Path.Assign(cache.Position);
      } else if (!viewIndex->GetIndexPosition(request.SessionID, read.RecordID, workBuffer,
                                              position)) {
        RaiseNoPosition(10432, request.ViewIndexID, read.RecordID);
      }
      bitmap->ShowRecord(request.ViewIndexID, position);
    } else if (bitmap) {
      bitmap->ShowRecord(read.RecordID);
    }
    if (!request.FillBitmap) {
      if (request.RecordID) *request.RecordID = read.RecordID;
      return true;
    }
  }
}

// Walks the index the view is ordered by, so the first record that passes is the next one in the
// view and no candidates have to be compared.
bool TOrvTableData::ScanByCursorIndex(const TOrvScanRequest& request, uint8_t* workBuffer) {
  TOrvScanSearchConditionArray& conditions = *request.Conditions;
  // To go on, the current record is loaded first, because FindRecord is given the work buffer
  // together with the id it continues from. If the record can no longer be read, the scan ends as
  // not found.
  if (!request.Restart &&
      !ReadStoredRecord(request.SessionID, request.CurrentRecordID, workBuffer)) {
    return false;
  }
  TOrvIndex& index = FIndexManager->OpenIndex(request.ViewIndexID);
  TOrvScanSearchCondition& start = conditions.GetItem(request.ScanCondition);
  TOrvScanSearchCondition* end = request.ScanEndCondition == -1
                                     ? nullptr
                                     : &conditions.GetItem(request.ScanEndCondition);
  // When false, the two scan conditions settle the match and no record is read for the test, which
  // spares one read per index entry.
  const bool readsRecords =
      NeedsRecordTest(request, request.ScanCondition, request.ScanEndCondition);
  std::unique_ptr<TOrvIndexSearchInfo> info = index.CreateSearchInfo();
  // The walk's own position is the found record's place in the view index.
  const TOrvIndexPosition& position = static_cast<TOrvBTreeSearchInfo&>(*info).CurrentPosition;
  TOrvPageItemID found = request.CurrentRecordID;
  // Only the first call may start at the beginning of the range. The flag is cleared in the loop
  // header, so a continue clears it too; otherwise a rejected first record would be found again
  // and again.
  for (bool first = true; index.FindRecord(request.SessionID, request.Restart && first,
                                           request.Forward, start, end, workBuffer, found, *info);
       first = false) {
    if (readsRecords && !(ReadStoredRecord(request.SessionID, found, workBuffer) &&
                          TestRecordByConditions(request, found, workBuffer))) {
      continue;
    }
    if (request.Bitmap) request.Bitmap->ShowRecord(request.ViewIndexID, position);
    if (!request.FillBitmap) {
      if (request.RecordID) *request.RecordID = found;
      return true;
    }
  }
  return false;
}

// Index order says nothing about where records lie physically. For a range the walk therefore
// covers all of it on each call, and the nearest record in the scan direction is picked by
// comparing ids. Only an exact equality on a one-column index can stop early.
bool TOrvTableData::ScanInPhysicalOrder(const TOrvScanRequest& request, uint8_t* workBuffer) {
  TOrvScanSearchConditionArray& conditions = *request.Conditions;
  TOrvScanSearchCondition& start = conditions.GetItem(request.ScanCondition);
  TOrvScanSearchCondition* end = request.ScanEndCondition == -1
                                     ? nullptr
                                     : &conditions.GetItem(request.ScanEndCondition);
  TOrvIndex& index = FIndexManager->OpenIndex(start.IndexID);
  const bool oneColumn = index.GetIndexDef()->GetColumnCount() == 1;
  // An exact equality on one column: its records follow each other in record id order (not so
  // the run of keys a condition widened at a cut text walks).
  const bool single =
      start.Condition == scEqual && !start.PartialCompare && !start.WidenedAtCut && oneColumn;
  // Continuing such an equality walks on from the current record within the run; a current record
  // that cannot be read any more, or no longer lies in the run, makes the walk start again from
  // the run's start.
  const bool restartFind =
      request.Restart || start.Condition != scEqual || !oneColumn || start.WidenedAtCut ||
      !ReadStoredRecord(request.SessionID, request.CurrentRecordID, workBuffer) ||
      !IsKeyConditionMet(start, workBuffer);
  // Marks of an earlier scan must not mix with those of a new one. Continuing a scan keeps the
  // marks made so far.
  if (request.Bitmap && request.Restart) ResetRecordBitmap(*request.Bitmap, -1);

  const bool readsRecords =
      NeedsRecordTest(request, request.ScanCondition, request.ScanEndCondition);
  std::unique_ptr<TOrvIndexSearchInfo> info = index.CreateSearchInfo();
  TOrvPageItemID found = request.CurrentRecordID;
  TOrvPageItemID best;
  bool kept = false;
  for (bool first = true; index.FindRecord(request.SessionID, restartFind && first,
                                           request.Forward, start, end, workBuffer, found, *info);
       first = false) {
    if (readsRecords && !(ReadStoredRecord(request.SessionID, found, workBuffer) &&
                          TestRecordByConditions(request, found, workBuffer))) {
      continue;
    }
    if (request.Bitmap) request.Bitmap->ShowRecord(found);
    if (request.FillBitmap) continue;
    // A walk that began again from the start of its range also meets records the cursor has
    // already passed, and the current one itself; they are dropped here.
    if (!request.Restart &&
        !IsAfter(FRecordManager->CompareRecordID(found, request.CurrentRecordID),
                 request.Forward)) {
      continue;
    }
    // The nearest record in the scan direction: the lowest id going forward, the highest back.
    if (!kept || IsAfter(FRecordManager->CompareRecordID(best, found), request.Forward)) {
      // Going forward from an id that ranks 7, with candidates 3, 9 and 8: 3 was dropped above, 9
      // is taken as the first, and 8 then replaces it because 9 lies after 8.
      best = found;
      kept = true;
    }
    // The run is in record id order and is walked in the scan direction, so after a restart, or
    // going forward, the first hit is already the nearest. A continued walk backward does not stop
    // here and relies on the comparison above.
    if (single && (request.Restart || request.Forward)) break;
  }
  // Without the early stop the restarted walk has seen its whole range, so the bitmap holds all
  // the matches and can be made active. After a stop at the first hit it would hold just that one.
  if (request.Bitmap && !request.FillBitmap && request.Restart && !single) {
    request.Bitmap->SetActive(true);
  }
  if (request.FillBitmap || !kept) return false;
  if (request.RecordID) *request.RecordID = best;
  return true;
}

// Finds records through one index and orders them by another. The whole range of the scan index is
// walked on each call, and the candidate nearest to the current record in the view index wins.
bool TOrvTableData::ScanByOtherIndex(const TOrvScanRequest& request, uint8_t* workBuffer) {
  TOrvScanSearchConditionArray& conditions = *request.Conditions;
  const int32_t viewIndexID = request.ViewIndexID;
  TOrvIndex& viewIndex = FIndexManager->OpenIndex(viewIndexID);
  std::unique_ptr<TOrvIndexPosition> current = viewIndex.CreateIndexPosition();
  if (!request.Restart) {
    // Going on needs the current record's place in the view index, and that place is worked out
    // from the record's bytes, so the read comes first.
    if (!ReadStoredRecord(request.SessionID, request.CurrentRecordID, workBuffer)) {
      RaiseNoPosition(10387, viewIndexID, request.CurrentRecordID);
    }
    if (!viewIndex.GetIndexPosition(request.SessionID, request.CurrentRecordID, workBuffer,
                                    *current)) {
      RaiseNoPosition(10386, viewIndexID, request.CurrentRecordID);
    }
  }
  if (request.Bitmap && request.Restart) ResetRecordBitmap(*request.Bitmap, viewIndexID);

  TOrvScanSearchCondition& start = conditions.GetItem(request.ScanCondition);
  TOrvScanSearchCondition* end = request.ScanEndCondition == -1
                                     ? nullptr
                                     : &conditions.GetItem(request.ScanEndCondition);
  TOrvIndex& scanIndex = FIndexManager->OpenIndex(start.IndexID);
  std::unique_ptr<TOrvIndexSearchInfo> info = scanIndex.CreateSearchInfo();
  std::unique_ptr<TOrvIndexPosition> position = viewIndex.CreateIndexPosition();
  std::unique_ptr<TOrvIndexPosition> best = viewIndex.CreateIndexPosition();
  TOrvPageItemID found;
  TOrvPageItemID bestID;
  bool kept = false;
  // Restart plays no part in this call: where the last search stopped in the scan index says
  // nothing about the next record of the view, so the walk starts anew each time.
  for (bool first = true; scanIndex.FindRecord(request.SessionID, first, request.Forward, start,
                                               end, workBuffer, found, *info);
       first = false) {
    // The record is read even if no condition is left to test, because its position in the view
    // index is derived from its bytes.
    if (!ReadStoredRecord(request.SessionID, found, workBuffer) ||
        !TestRecordByConditions(request, found, workBuffer)) {
      continue;
    }
    if (!viewIndex.GetIndexPosition(request.SessionID, found, workBuffer, *position)) {
      RaiseNoPosition(10432, viewIndexID, found);
    }
    if (request.Bitmap) request.Bitmap->ShowRecord(viewIndexID, *position);
    if (request.FillBitmap) continue;
    if (!request.Restart &&
        !IsAfter(viewIndex.CompareRecordPositionsInIndex(*position, *current), request.Forward)) {
      continue;
    }
    if (!kept ||
        IsAfter(viewIndex.CompareRecordPositionsInIndex(*best, *position), request.Forward)) {
      // Swapping the pointers keeps the better position and hands the old object back to be
      // overwritten by the next lookup, so nothing is copied or allocated per candidate.
      std::swap(best, position);
      bestID = found;
      kept = true;
    }
  }
  // The walk has no early stop when a single record is sought, so after a restart the bitmap holds
  // the complete set of matches.
  if (request.Bitmap && !request.FillBitmap && request.Restart) request.Bitmap->SetActive(true);
  if (request.FillBitmap || !kept) return false;
  if (request.RecordID) *request.RecordID = bestID;
  return true;
}

// The expressions read the buffer they were bound to and not the argument, so recordBuffer must be
// the scan's work buffer, to which TScanBinding has bound them. Compiled tests and key conditions
// do read the argument.
bool TOrvTableData::TestRecordByConditions(const TOrvScanRequest& request,
                                           const TOrvPageItemID& recordID, uint8_t* recordBuffer,
                                           std::span<const TOrvRecordTest> compiled) {
  const TOrvScanSearchConditionArray& conditions = *request.Conditions;
  for (int32_t k = 0; k < conditions.GetCount(); ++k) {
    // The index walk has already applied its start and end condition.
    if (k == request.ScanCondition || k == request.ScanEndCondition) continue;
    const TOrvScanSearchCondition& condition = conditions.GetItem(k);
    if (condition.Expression) {
      // Conditions past the end of the compiled tests, and those with an empty test, count as
      // undecided and fall through to the expression itself. A scan that passes no compiled tests
      // takes this path for all its expressions.
      const auto verdict = static_cast<size_t>(k) < compiled.size() && !compiled[k].IsEmpty()
                               ? compiled[k].Test(recordBuffer)
                               : TOrvRecordTest::TVerdict::Undecided;
      if (verdict == TOrvRecordTest::TVerdict::Rejected) return false;
      // An empty expression accepts the record, so its result is not asked for.
      if (verdict == TOrvRecordTest::TVerdict::Undecided && !condition.Expression->IsEmpty() &&
          !condition.Expression->GetResult())
        return false;
    } else if (!IsKeyConditionMet(condition, recordBuffer)) {
      return false;
    }
  }
  if (!request.FilterRecord) return true;
  // Without a data set there is no cursor buffer to prepare, and the filter reads the record's
  // bytes directly.
  if (!request.Dataset) return request.FilterRecord(recordBuffer, nullptr);

  // The data set's filter reads a buffer of the data set's own cursor: the record, then its id at
  // the bookmark offset.
  TOrvCursor& handle = static_cast<TOrvDataSetHandle*>(request.Dataset)->GetHandle();
  const int32_t recordSize = GetCheckedRecordBufferSize();
  const int32_t bookmark = handle.GetBookmarkOffset();
  const int32_t bufferSize = handle.GetRecordBufferSize();
  // Both copies below write into a buffer of bufferSize bytes, so the record and the stored id
  // must each fit. The sum is formed in 64 bits so that a very large offset cannot wrap around and
  // pass the check.
  if (recordSize > bufferSize || bookmark < 0 ||
      int64_t{bookmark} + TOrvPageItemID::StoredSize > bufferSize) {
    throw EOrvException(20370,
                        "Data set record buffer of %d bytes cannot hold a record of %d bytes "
                        "and its bookmark at %d",
                        {bufferSize, recordSize, bookmark});
  }
  uint8_t* buffer = handle.AllocateRecordBuffer();
  // Frees the buffer on a normal return and also when the filter throws. The blob cache is cleared
  // first, as it is reached through the buffer.
  TScopeGuard freeBuffer([&] {
    ClearBlobsCacheInRecordBuffer(buffer);
    handle.FreeRecordBuffer(buffer);
  });
  std::memcpy(buffer, recordBuffer, recordSize);
  recordID.Store(buffer + bookmark);
  return request.FilterRecord(buffer, request.Dataset);
}

bool TOrvTableData::IsKeyConditionMet(const TOrvScanSearchCondition& condition,
                                      const void* recordBuffer) {
  if (condition.Condition == scNone) return false;
  // The record is the first operand: record 4 against key 5 gives -1, which meets a lower bound's
  // operator scLower. Only the leading columns the key covers are compared, so a one-field key 5
  // matches (5,3) as equal.
  const int32_t comparison = FIndexManager->OpenIndex(condition.IndexID)
                                 .CompareRecordBuffersByIndex(recordBuffer,
                                                              condition.KeyRecordBuffer,
                                                              condition.KeyFieldCount);
  return IsConditionSatisfied(condition.Condition, comparison);
}

// Tells a scan whether index entries alone can settle a match. A filter callback, or one further
// condition that is not covered below, forces the record to be read and tested.
bool TOrvTableData::NeedsRecordTest(const TOrvScanRequest& request, int32_t scanCondition,
                                    int32_t scanEndCondition) const {
  if (request.FilterRecord) return true;
  const TOrvScanSearchConditionArray& conditions = *request.Conditions;
  for (int32_t k = 0; k < conditions.GetCount(); ++k) {
    if (k == scanCondition || k == scanEndCondition) continue;
    const TOrvScanSearchCondition& condition = conditions.GetItem(k);
    // An empty expression rejects nothing, and a condition flagged as created from an expression
    // does not call for a read by itself. If no other condition does, such a condition is not
    // tested on the record at all.
    const bool guaranteed = condition.CreatedFromExpression ||
                            (condition.Expression && condition.Expression->IsEmpty());
    if (!guaranteed) return true;
  }
  return false;
}

bool TOrvTableData::FindInRecordBitmap(int32_t sessionID, bool restart, int32_t indexID,
                                       TOrvRecordBitmap& bitmap, TOrvPageItemID& recordID,
                                       const TOrvPageItemID& currentRecordID, bool forward) {
  // A bitmap by record id can search from the current id directly. An index-based one works on
  // positions, so the id is turned into a position before the search and the result back into an
  // id after it.
  if (!bitmap.GetIndexBased()) return bitmap.FindRecord(restart, forward, currentRecordID, recordID);
  TOrvIndex& index = FIndexManager->OpenIndex(indexID);
  std::unique_ptr<TOrvIndexPosition> current = index.CreateIndexPosition();
  std::unique_ptr<TOrvIndexPosition> found = index.CreateIndexPosition();
  // A current record the index no longer holds has no place to move on from.
  if (!restart && !GetRecordIndexPosition(sessionID, indexID, *current, currentRecordID)) {
    return false;
  }
  if (!bitmap.FindRecord(restart, forward, *current, *found, indexID)) return false;
  // Reached only after a hit, so on this path recordID keeps its value when nothing is found.
  GetRecordIDByIndexPosition(sessionID, indexID, recordID, *found);
  return true;
}

// Applies the range, the filter, the SQL filter and the callback in that order and stops at the
// first that rejects. The filters are evaluated on the cursor's current record.
bool TOrvTableData::IsRecordAccepted(TOrvCursor& cursor) {
  if (!IsRecordInRange(cursor)) return false;
  for (TOrvBaseExpression* filter : {cursor.GetFilterExpression(), cursor.GetSQLFilterExpression()}) {
    if (!filter) continue;
    // Bound again on each call, since the expression may last have been bound to another buffer,
    // such as a scan's work buffer.
    filter->AssignCursorBuffer(cursor.GetCurrentRecordBuffer(), false);
    if (!filter->IsEmpty() && !filter->GetResult()) return false;
  }
  return !cursor.FilterRecord || cursor.FilterRecord(cursor.GetCurrentRecordBuffer(), cursor.Dataset);
}

bool TOrvTableData::IsRecordInRange(TOrvCursor& cursor) {
  // A range is expressed in the columns of the cursor's index, so without an index there is
  // nothing to compare and the record counts as inside.
  if (!cursor.IsRangeApplied() || cursor.GetIndexID() == -1) return true;
  TOrvIndex& index = FIndexManager->OpenIndex(cursor.GetIndexID());
  const uint8_t* record = cursor.GetCurrentRecordBuffer();
  // A null buffer leaves that side of the range open.
  if (const uint8_t* start = cursor.GetRangeStartBuffer()) {
    const int32_t c =
        index.CompareRecordBuffersByIndex(record, start, cursor.GetRangeStartKeyFieldCount());
    // With a start key of 5, a record holding 5 compares as 0: an exclusive start rejects it, an
    // inclusive one rejects only what lies below.
    if (cursor.GetRangeStartExclusive() ? c <= 0 : c < 0) return false;
  }
  if (const uint8_t* end = cursor.GetRangeEndBuffer()) {
    const int32_t c =
        index.CompareRecordBuffersByIndex(record, end, cursor.GetRangeEndKeyFieldCount());
    // The mirror of the start: at an end key of 9, a record holding 9 stays unless the end is
    // exclusive.
    if (cursor.GetRangeEndExclusive() ? c >= 0 : c > 0) return false;
  }
  return true;
}

}  // namespace orv
