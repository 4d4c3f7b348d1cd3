// The table data's record search: gathering the conditions that apply to a cursor's move, Locate
// or FindKey, letting expressions turn what they can into index conditions, merging those, and
// choosing the cheapest way to scan (the whole table, or one index between a start and an end
// condition). The scans themselves are in OrvConditionScan.cpp.
#include <memory>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvConditionMerge.h"
#include "engine/storage/OrvConditionScan.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// The cursor on a record found: neither before the first nor after the last record.
void StandOn(TOrvCursor& cursor, const TOrvPageItemID& recordID) {
  // The three values belong together: a flag left true would make the next move restart or stop at
  // an end instead of going on from this record.
  cursor.CurrentRecordID = recordID;
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
}

// An index condition on the cursor's view index over a buffer of the cursor's, not copied. The
// index reads a whole record from the buffer, so a buffer said to be shorter is refused.
void MakeViewCondition(TOrvScanSearchCondition& condition, const TOrvCursor& cursor,
                       TOrvSearchCondition op, uint8_t* buffer, int32_t bufferSize,
                       int32_t keyFieldCount, int32_t recordSize) {
  if (bufferSize < recordSize) {
    throw EOrvException(20372, "Key buffer of %d bytes is shorter than a record of %d bytes",
                        {bufferSize, recordSize});
  }
  condition.Condition = op;
  condition.IndexID = cursor.GetIndexID();
  // The pointer must stay valid, and the bytes behind it unchanged, until the scan is over.
  condition.KeyRecordBuffer = buffer;
  condition.KeyRecordBufferSize = bufferSize;
  condition.KeyFieldCount = keyFieldCount;
}

}  // namespace

bool TOrvTableData::SearchRecords(TOrvCursor& cursor, TOrvBaseExpression* expression,
                                  TOrvScanSearchCondition* keyCondition, bool restart,
                                  bool forward, TOrvPageItemID* recordID,
                                  TOrvRecordBitmap* bitmap, bool fillBitmap) {
  TOrvTableDataLock lock(*this);
  if (FRecordManager->GetRecordCount() == 0) return false;
  const int32_t sessionID = cursor.GetSessionID();
  // A bitmap that is outdated or about to be filled is reset for the view's index first, so that
  // old contents do not answer this search.
  if (bitmap && (fillBitmap || bitmap->GetOutdated())) {
    ResetRecordBitmap(*bitmap, cursor.GetIndexID());
  }
  // An active bitmap already knows the view's records, so no conditions are built or scanned.
  // recordID may be null when the caller only wants to know whether there is a record.
  if (bitmap && bitmap->GetActive()) {
    TOrvPageItemID found;
    if (!FindInRecordBitmap(sessionID, restart, cursor.GetIndexID(), *bitmap, found,
                            cursor.CurrentRecordID, forward)) {
      return false;
    }
    if (recordID) *recordID = found;
    return true;
  }

  TOrvScanSearchConditionArray conditions;
  // The order matters: index conditions can be derived only from expressions already in the array,
  // and merging must see the derived ones beside the key, range and distinct bounds. When merging
  // answers false, as it would for bounds like ID > 5 and ID < 3, no record can match and the scan
  // is skipped.
  BuildScanConditions(cursor, conditions, forward, expression, keyCondition);
  conditions.CreateIndexScanConditionsFromExpressions(FIndexManager->GetIndexDefs(), sessionID);
  if (!MergeIndexConditions(conditions)) return false;

  TOrvScanRequest request;
  request.SessionID = sessionID;
  request.Conditions = &conditions;
  request.FillBitmap = fillBitmap;
  request.Bitmap = bitmap;
  request.RecordID = recordID;
  request.Forward = forward;
  request.Restart = restart;
  request.CurrentRecordID = cursor.CurrentRecordID;
  request.Dataset = cursor.Dataset;
  request.FilterRecord = cursor.FilterRecord;
  request.ViewIndexID = cursor.GetIndexID();
  request.CursorBuffer = cursor.GetCurrentRecordBuffer();
  ChooseScan(request, request.ScanCondition, request.ScanEndCondition);
  conditions.RemoveUnusedConditionsCreatedFromExpressions(request.ScanCondition,
                                                          request.ScanEndCondition);

  // Widening must come before the extraction: it cuts a condition's links to its expression nodes,
  // so those nodes stay in place and are still tested.
  WidenConditionsAtCutTexts(conditions, request.ScanCondition, request.ScanEndCondition);
  // What the chosen index conditions guarantee leaves their expressions for the scan; the nodes go
  // back to where they stood whatever happens.
  conditions.ExtractChosenConditionsFromExpressions(request.ScanCondition,
                                                    request.ScanEndCondition);
  bool found;
  {
    // The inner scope ends before the bitmap work, so the expressions are whole again by then,
    // even if the scan throws. The cursor's filter expressions are used again by its next search.
    TScopeGuard returnConditions([&] {
      conditions.ReturnExtractedConditionsToExpressions(request.ScanCondition,
                                                        request.ScanEndCondition);
    });
    found = ScanByConditions(request);
  }

  // Set only after the scan has returned, so an exception does not leave a half-filled bitmap
  // marked as usable.
  if (bitmap && fillBitmap) bitmap->SetActive(true);
  // Distinct keys are the leading fields of the view's index, so without an index (-1) there is
  // nothing to thin the bitmap by.
  if (bitmap && restart && bitmap->GetActive() && cursor.IsDistinctApplied() &&
      cursor.GetIndexID() != -1) {
    FIndexManager->OpenIndex(cursor.GetIndexID())
        .ApplyDistinctToRecordBitmap(sessionID, *bitmap, cursor.GetDistinctFieldCount());
  }
  return found;
}

void TOrvTableData::WidenConditionsAtCutTexts(TOrvScanSearchConditionArray& conditions,
                                              int32_t scanCondition, int32_t scanEndCondition) {
  for (const int32_t chosen :
       ChosenConditions(scanCondition, scanEndCondition, conditions.GetCount())) {
    TOrvScanSearchCondition& condition = conditions.GetItem(chosen);
    if (!condition.CreatedFromExpression) continue;
    const auto* index = static_cast<const TOrvIndexDef*>(
        FIndexManager->GetIndexDefs().GetDefByObjectId(condition.IndexID));
    // Suppose an index keeps 10 bytes of a text: two texts of 12 bytes that differ only in the
    // last one look the same in it, and a bound between them cannot be decided there. Conditions
    // whose compared fields are kept whole need no widening.
    if (!index ||
        !index->CutsTextWithin(condition.KeyFieldCount, FFieldManager->GetFieldDefs()))
      continue;
    // The index cannot tell the condition by the kept bytes: it narrows the scan, and the
    // condition's expressions stay to test every record by its whole values.
    condition.WidenedAtCut = true;
    condition.ParentExpressions.clear();
    condition.ParentExpressionNodes.clear();
  }
}

void TOrvTableData::BuildScanConditions(TOrvCursor& cursor,
                                        TOrvScanSearchConditionArray& conditions, bool forward,
                                        TOrvBaseExpression* expression,
                                        TOrvScanSearchCondition* keyCondition) {
  const int32_t recordSize = GetCheckedRecordBufferSize();
  if (keyCondition) {
    if (keyCondition->IndexID == -1) {
      throw EOrvException(20258,
                          "No active index is set for Key search. Set Table.IndexName to the "
                          "index on search fields.");
    }
    // A null buffer is reported as 0 bytes, whatever size came with it.
    if (!keyCondition->KeyRecordBuffer || keyCondition->KeyRecordBufferSize < recordSize) {
      throw EOrvException(20372, "Key buffer of %d bytes is shorter than a record of %d bytes",
                          {keyCondition->KeyRecordBuffer ? keyCondition->KeyRecordBufferSize : 0,
                           recordSize});
    }
    conditions.AddCondition(*keyCondition);
  }
  // The search expression, the cursor's filter and its SQL filter are gathered alike; one that is
  // not set is null and is passed over.
  for (TOrvBaseExpression* entry :
       {expression, cursor.GetFilterExpression(), cursor.GetSQLFilterExpression()}) {
    if (entry) conditions.AddExpression(entry);
  }
  // Each bound is added on its own, so a range may be open on one side. An inclusive start of 10
  // with an exclusive end of 20 becomes scGreaterEqual on 10 and scLower on 20.
  if (cursor.IsRangeApplied()) {
    if (uint8_t* start = cursor.GetRangeStartBuffer()) {
      TOrvScanSearchCondition bound(true);
      MakeViewCondition(bound, cursor, cursor.GetRangeStartExclusive() ? scGreater : scGreaterEqual,
                        start, cursor.GetKeyBufferSize(), cursor.GetRangeStartKeyFieldCount(),
                        recordSize);
      conditions.AddCondition(bound);
    }
    if (uint8_t* end = cursor.GetRangeEndBuffer()) {
      TOrvScanSearchCondition bound(true);
      MakeViewCondition(bound, cursor, cursor.GetRangeEndExclusive() ? scLower : scLowerEqual, end,
                        cursor.GetKeyBufferSize(), cursor.GetRangeEndKeyFieldCount(), recordSize);
      conditions.AddCondition(bound);
    }
  }
  // The next record found must have another distinct key than the current one.
  if (cursor.IsDistinctApplied() && cursor.GetDistinctRecordBuffer() && !cursor.FirstPosition &&
      !cursor.LastPosition) {
    TOrvScanSearchCondition bound(true);
    MakeViewCondition(bound, cursor, forward ? scGreater : scLower,
                      cursor.GetDistinctRecordBuffer(), cursor.GetRecordBufferSize(),
                      cursor.GetDistinctFieldCount(), recordSize);
    conditions.AddCondition(bound);
  }
}

bool TOrvTableData::MergeIndexConditions(TOrvScanSearchConditionArray& conditions) {
  // The orv:: prefix is needed: inside the class the plain name would find this method, not the
  // free function. The callback opens only the index of a, so both conditions must be on the same
  // index.
  return orv::MergeIndexConditions(
      conditions, [this](const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b,
                         int32_t fieldCount) {
        return FIndexManager->OpenIndex(a.IndexID)
            .CompareRecordBuffersByIndex(a.KeyRecordBuffer, b.KeyRecordBuffer, fieldCount);
      });
}

void TOrvTableData::ChooseScan(const TOrvScanRequest& request, int32_t& scanCondition,
                               int32_t& scanEndCondition) {
  // In both results -1 means none: no scan condition stands for reading the whole table, and no
  // end condition for a scan with a single index condition.
  scanCondition = -1;
  scanEndCondition = -1;
  if (ChooseObviousScan(request, scanCondition)) return;
  ChooseCheapestScan(request, scanCondition, scanEndCondition);
  if (scanEndCondition == -1) return;
  // The lower bound starts a forward scan and ends a backward one.
  TOrvScanSearchConditionArray& conditions = *request.Conditions;
  TOrvIndex& index = FIndexManager->OpenIndex(conditions.GetItem(scanCondition).IndexID);
  const TOrvSearchCondition first = conditions.GetItem(scanCondition).Condition;
  const TOrvSearchCondition second = conditions.GetItem(scanEndCondition).Condition;
  // The comparison is asked both ways round because 0 in one order need not settle it. For a
  // backward scan over ID >= 10 and ID <= 20 the lower bound comes first, which differs from
  // Forward, so the two are swapped: the scan starts at 20 and ends at 10.
  const bool firstIsLower = index.CompareConditions(first, second) < 0 ||
                            (index.CompareConditions(first, second) == 0 &&
                             index.CompareConditions(second, first) > 0);
  if (firstIsLower != request.Forward) std::swap(scanCondition, scanEndCondition);
}

bool TOrvTableData::ChooseObviousScan(const TOrvScanRequest& request, int32_t& scanCondition) {
  const TOrvScanSearchConditionArray& conditions = *request.Conditions;
  int32_t indexConditions = 0;
  int32_t onlyIndexCondition = -1;
  for (int32_t i = 0; i < conditions.GetCount(); ++i) {
    const TOrvScanSearchCondition& condition = conditions.GetItem(i);
    if (condition.Expression || condition.IndexID == -1) continue;
    // Equality on a selective index leaves so few records that costs are not worked out; the first
    // such condition wins, even on an index other than the view's.
    if (condition.Condition == scEqual &&
        FIndexManager->IsSelectiveIndex(condition.IndexID, FFieldManager->GetFieldDefs())) {
      scanCondition = i;
      return true;
    }
    ++indexConditions;
    onlyIndexCondition = i;
  }
  // A single index condition on the view's own index is taken without pricing, since its scan
  // already runs in the view's order. Testing the count first also keeps GetItem from being called
  // with -1.
  if (indexConditions != 1 ||
      conditions.GetItem(onlyIndexCondition).IndexID != request.ViewIndexID) {
    return false;
  }
  scanCondition = onlyIndexCondition;
  return true;
}

void TOrvTableData::ChooseCheapestScan(const TOrvScanRequest& request, int32_t& scanCondition,
                                       int32_t& scanEndCondition) {
  const TOrvScanSearchConditionArray& conditions = *request.Conditions;
  // An index scan has to cost less than one read per record to be chosen at all; a tie leaves the
  // whole-table scan in place.
  double best = static_cast<double>(FRecordManager->GetRecordCount());
  scanCondition = -1;
  scanEndCondition = -1;
  for (int32_t i = 0; i < conditions.GetCount(); ++i) {
    const TOrvScanSearchCondition& condition = conditions.GetItem(i);
    if (condition.Expression || condition.IndexID == -1) continue;
    int32_t end = -1;
    // Only neighbours are tried as a pair, so two bounds of one range must stand next to each
    // other in the array. If conditions 0 and 1 pair up, they are priced together once and the
    // loop goes on with condition 2.
    if (i + 1 < conditions.GetCount()) {
      const TOrvScanSearchCondition& next = conditions.GetItem(i + 1);
      if (!next.Expression && next.IndexID == condition.IndexID &&
          CanPairScanConditions(condition, next)) {
        end = i + 1;
      }
    }
    const double cost = IndexScanCost(request, i, end);
    if (cost < best) {
      best = cost;
      scanCondition = i;
      scanEndCondition = end;
    }
    if (end != -1) ++i;
  }
  // The best index scan found must also hold against reading the rest of the table. This second
  // check is made only where a page size is known.
  if (scanCondition != -1 && FPageManager && FPageManager->GetPageDataSize() != 0 &&
      best > FullScanCost(request)) {
    scanCondition = -1;
    scanEndCondition = -1;
  }
}

namespace {

// Costs are counted in page reads; a table without pages counts every byte as a page.
double PageDataSize(const TOrvPageManager* pageManager) {
  const int32_t size = pageManager ? pageManager->GetPageDataSize() : 0;
  return size > 0 ? size : 1;
}

}  // namespace

double TOrvTableData::IndexScanCost(const TOrvScanRequest& request, int32_t scanCondition,
                                    int32_t scanEndCondition) {
  TOrvScanSearchConditionArray& conditions = *request.Conditions;
  TOrvScanSearchCondition& start = conditions.GetItem(scanCondition);
  // Without an end condition both names refer to the same item, so the index estimates the range
  // of that one condition.
  TOrvScanSearchCondition& end =
      scanEndCondition == -1 ? start : conditions.GetItem(scanEndCondition);
  // The cast is not checked at run time: every index that gets a scan condition has to be a
  // TOrvBTreeRecordIndex.
  auto& index = static_cast<TOrvBTreeRecordIndex&>(FIndexManager->OpenIndex(start.IndexID));
  const double n = static_cast<double>(index.GetApproxRangeRecordCount(
      request.SessionID, FRecordManager->GetRecordCount(), start, end));
  const double entry = index.GetLeafEntrySize();
  const double page = PageDataSize(FPageManager);
  const double record = FFieldManager->GetFieldDefs().GetDiskRecordBufferSize();
  const bool otherThanView = request.ViewIndexID != -1 && start.IndexID != request.ViewIndexID;

  // Whether records must be read is judged with the pair taken out of their expressions.
  conditions.ExtractChosenConditionsFromExpressions(scanCondition, scanEndCondition);
  bool readsRecords;
  {
    // Pricing only borrows the nodes. They must be back before the next candidate is priced, or
    // its record test would be judged on incomplete expressions.
    TScopeGuard returnConditions([&] {
      conditions.ReturnExtractedConditionsToExpressions(scanCondition, scanEndCondition);
    });
    readsRecords = NeedsRecordTest(request, scanCondition, scanEndCondition);
  }

  // With 100 entries of 20 bytes, records of 200 bytes and pages of 4000, reading the leaves costs
  // 0.5. Having to read the records adds 5, making 5.5. An index other than the view's always pays
  // for the records and for a second pass over entries, 6 in all.
  double cost = n * entry / page;
  if (readsRecords || otherThanView) cost += n * record / page;
  if (otherThanView) cost += n * entry / page;
  return cost;
}

double TOrvTableData::FullScanCost(const TOrvScanRequest& request) {
  // Only the records after the current one are counted. With 1000 records, the cursor near number
  // 400, records of 200 bytes and pages of 4000, the cost is 600 * 200 / 4000 = 30. Under a view
  // index each remaining record counts as a read of its own, so it is 600.
  const double remaining = static_cast<double>(
      FRecordManager->GetRecordCount() -
      FRecordManager->GetApproximateRecNo(request.SessionID, request.CurrentRecordID));
  if (request.ViewIndexID != -1) return remaining;
  return remaining * FFieldManager->GetFieldDefs().GetDiskRecordBufferSize() /
         PageDataSize(FPageManager);
}

// The search itself never moves the cursor; only reading the record found may fail after the
// move, and the cursor then goes back.
bool TOrvTableData::Locate(TOrvCursor& cursor, TOrvBaseExpression* searchExpression) {
  if (!searchExpression) throw EOrvException(10272, "Nil pointer occured");
  TOrvTableDataLock lock(*this);
  TOrvPageItemID found;
  // The search starts at the beginning and goes forward, wherever the cursor stands. No bitmap is
  // passed, so the records are scanned, and the cursor's filters and range still apply through
  // BuildScanConditions.
  if (!SearchRecords(cursor, searchExpression, nullptr, true, true, &found, nullptr, false)) {
    return false;
  }
  // The old place is saved before StandOn overwrites it and is freed on both ways out. Restoring
  // has to come before freeing.
  void* place = cursor.SavePosition();
  StandOn(cursor, found);
  try {
    GetRecordBuffer(cursor, grmCurrent);
  } catch (...) {
    cursor.RestorePosition(place);
    cursor.FreePosition(place);
    throw;
  }
  cursor.FreePosition(place);
  return true;
}

bool TOrvTableData::FindKey(TOrvCursor& cursor, TOrvSearchCondition searchCondition) {
  TOrvTableDataLock lock(*this);
  TOrvScanSearchCondition key(true);
  key.Condition = searchCondition;
  key.KeyFieldCount = cursor.GetKeyFieldCount();
  key.KeyRecordBuffer = cursor.GetKeyBuffer();
  key.KeyRecordBufferSize = cursor.GetKeyBufferSize();
  // A cursor without an index passes -1 on, which BuildScanConditions refuses with error 20258. On
  // an empty table SearchRecords answers false before it gets that far, so no error is raised
  // there.
  key.IndexID = cursor.GetIndexID();
  TOrvPageItemID found;
  if (!SearchRecords(cursor, nullptr, &key, true, true, &found, nullptr, false)) return false;
  StandOn(cursor, found);
  return true;
}

}  // namespace orv
