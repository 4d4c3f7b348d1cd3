// The scan operations of the B-tree record index: condition walks (FindRecord), DISTINCT over a
// record bitmap and range estimates.
#include <cmath>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvScanConditions.h"

namespace orv {

namespace {

// Puts the key layout's compare field count and partial compare back to whole keys over every
// part when a search ends, also when it fails.
class TCompareStateGuard {
public:
  // Only binds the layout; the search sets its compare options after this, and the destructor
  // resets them whichever of them were set.
  explicit TCompareStateGuard(TOrvRecordKeyRef& keyRef) : FKeyRef(keyRef) {}
  ~TCompareStateGuard() {
    // The partial compare refers to the caller's condition buffer, so it must not outlast the
    // search. Later searches share this key layout and would otherwise compare under the old
    // limits.
    FKeyRef.SetPartialCompare(nullptr, false);
    FKeyRef.SetTiesAtKeptLetters(false);
    FKeyRef.SetCompareFieldCount(FKeyRef.GetPartCount());
  }
  TCompareStateGuard(const TCompareStateGuard&) = delete;
  TCompareStateGuard& operator=(const TCompareStateGuard&) = delete;

private:
  TOrvRecordKeyRef& FKeyRef;
};

// The cast is unchecked, so the search info must be one that CreateSearchInfo of this index type
// made.
TOrvBTreeSearchInfo& InfoOf(TOrvIndexSearchInfo& searchInfo) {
  return static_cast<TOrvBTreeSearchInfo&>(searchInfo);
}

// The operator an index walk bounds itself by: a condition widened at a cut text takes its strict
// bounds as non-strict, so the keys tying with its kept letters are walked and their records
// tested.
TOrvSearchCondition ScannedCondition(const TOrvScanSearchCondition& condition) {
  if (!condition.WidenedAtCut) return condition.Condition;
  switch (condition.Condition) {
    case scGreater: return scGreaterEqual;
    case scLower: return scLowerEqual;
    // Equality and the non-strict operators already take in keys that tie, so they stay as they
    // are.
    default: return condition.Condition;
  }
}

// The share of the tree up to and including the position's entry.
double ShareThrough(const TOrvKeyPath& position) {
  // Moves a copy one entry on, so that the share before the copy includes the entry itself. From
  // entry 4 the copy goes to 5, which may lie one past the leaf's last entry; the caller's
  // position does not move.
  TOrvKeyPath after = position;
  after.GetItem(after.Count - 1).EntryNo += 1;
  return after.GetApproxRecNoInPercents();
}

}  // namespace

// Finds one end of the run of entries that satisfy the condition: the lowest in index order when
// first is set, otherwise the highest. Over the keys 3, 5, 5, 7 and the condition > 3 that is the
// first 5 or the 7. False means that no entry satisfies it.
bool TOrvBTreeRecordIndex::FindByScanCondition(int32_t sessionID,
                                               const TOrvScanSearchCondition& condition,
                                               bool partialCompare, bool first,
                                               TOrvKeyPath& position) {
  TOrvBTreePagePtr root = Root(sessionID, 20125);
  TCompareStateGuard restore(*FKeyRef);
  TOrvMemoryBlock key = FKeyRef->AllocShortKeyBuffer();
  FKeyRef->MakeShortKeyFromRecordBuffer(condition.KeyRecordBuffer, key.Get());
  // Keys that agree over these leading fields count as equal, so a condition on one field of a
  // two-field index finds the whole run of that value.
  FKeyRef->SetCompareFieldCount(condition.KeyFieldCount);
  FKeyRef->SetPartialCompare(condition.KeyRecordBuffer, partialCompare);
  FKeyRef->SetTiesAtKeptLetters(condition.WidenedAtCut);
  position.Clear();
  return root->FindByCondition(sessionID, first, key.Get(), ScannedCondition(condition),
                               position);
}

// Holds the state of a single scan, so each new scan needs a fresh one.
std::unique_ptr<TOrvIndexSearchInfo> TOrvBTreeRecordIndex::CreateSearchInfo() {
  return std::make_unique<TOrvBTreeSearchInfo>();
}

// atStart tells FindRecord that the position already stands on the first entry to answer; the
// walk then must not move before answering it.
bool TOrvBTreeRecordIndex::FindStartPosition(int32_t sessionID, bool restart, bool goForward,
                                             const TOrvScanSearchCondition& startScanCondition,
                                             void* recordBuffer, const TOrvPageItemID& recordID,
                                             TOrvBTreeSearchInfo& info, bool& atStart) {
  TOrvKeyPath& current = info.CurrentPosition.Path;
  if (!FindByScanCondition(sessionID, startScanCondition, startScanCondition.PartialCompare,
                           goForward, current)) {
    return false;
  }
  atStart = restart;
  if (restart) return true;
  TOrvBTreeIndexPosition own;
  // A current record without an entry in this index gives no place to continue from, so the scan
  // answers nothing.
  if (!GetIndexPosition(sessionID, recordID, recordBuffer, own)) return false;
  // For = 5 over 3, 5, 5, 7 the forward start is the first 5. Coming from the 3 the order is
  // negative and the start is answered; coming from the first 5 it is 0 and the walk goes on
  // behind it.
  const int order = own.Path.Compare(current);
  if (goForward ? order < 0 : order > 0) {
    // The current record lies before the start: the walk answers the start itself.
    atStart = true;
  } else {
    // atStart stays false here, so FindRecord steps off the current record before it answers.
    current.Assign(own.Path);
  }
  return true;
}

// The first call finds both ends of the run; later calls take one step and compare with the kept
// end. Conditions and record buffer are read only until a record has been answered. The direction
// must stay the same through the scan, because the kept end is the far one for that direction.
bool TOrvBTreeRecordIndex::FindRecord(int32_t sessionID, bool restart, bool goForward,
                                      TOrvScanSearchCondition& startScanCondition,
                                      TOrvScanSearchCondition* endScanCondition,
                                      void* recordBuffer, TOrvPageItemID& recordID,
                                      TOrvIndexSearchInfo& searchInfo) {
  TOrvBTreeSearchInfo& info = InfoOf(searchInfo);
  if (restart && info.Started) throw EOrvException(20078, "Index error: invalid params");
  bool atStart = false;
  if (!info.Started) {
    // An earlier call that answered nothing leaves Started false but may have left positions
    // behind.
    info.CurrentPosition.Path.Clear();
    info.EndPosition.reset();
    if (!FindStartPosition(sessionID, restart, goForward, startScanCondition, recordBuffer,
                           recordID, info, atStart)) {
      return false;
    }
    // With one condition its own run supplies both ends: = 5 walks from the first 5 to the last.
    const TOrvScanSearchCondition& end = endScanCondition ? *endScanCondition : startScanCondition;
    auto endPosition = std::make_unique<TOrvKeyPath>();
    // Searching the opposite way gives the far end: the highest entry for a forward walk, the
    // lowest for a backward one.
    if (!FindByScanCondition(sessionID, end, startScanCondition.PartialCompare, !goForward,
                             *endPosition)) {
      return false;
    }
    info.EndPosition = std::move(endPosition);
  }
  if (!atStart && !StepInOrder(sessionID, info.CurrentPosition.Path, goForward)) return false;
  if (info.EndPosition) {
    const int order = info.CurrentPosition.Path.Compare(*info.EndPosition);
    // This also ends scans whose bounds cross: with > 2000 and < 1000 the start already lies
    // behind the end, so the first call answers nothing.
    if (goForward ? order > 0 : order < 0) return false;
  }
  recordID = ReferenceAt(sessionID, info.CurrentPosition.Path);
  if (!info.Started) {
    info.Direction = goForward;
    info.Started = true;
  }
  return true;
}

// Tells which condition is the lower bound by looking at the first one alone: -1 for a lower
// bound, 1 for an upper one, 0 for the rest.
int32_t TOrvBTreeRecordIndex::CompareConditions(TOrvSearchCondition condition1,
                                                TOrvSearchCondition) {
  switch (condition1) {
    case scGreater:
    case scGreaterEqual:
      return -1;
    case scLower:
    case scLowerEqual:
      return 1;
    default:
      return 0;
  }
}

int64_t TOrvBTreeRecordIndex::GetApproxRangeRecordCount(int32_t sessionID,
                                                        int64_t tableRecordCount,
                                                        TOrvScanSearchCondition& rangeCondition1,
                                                        TOrvScanSearchCondition& rangeCondition2) {
  // The bounds may come in either order. Two upper bounds make the second the lower one; its
  // search still finds the first entry of the index, so < 1500 given twice counts the keys below
  // 1500.
  const bool firstIsLower =
      CompareConditions(rangeCondition1.Condition, rangeCondition2.Condition) < 0;
  TOrvScanSearchCondition& lower = firstIsLower ? rangeCondition1 : rangeCondition2;
  TOrvScanSearchCondition& upper = firstIsLower ? rangeCondition2 : rangeCondition1;
  // Both searches compare over the lower bound's key fields.
  TOrvScanSearchCondition upperOverLowerFields(true);
  upperOverLowerFields.Condition = upper.Condition;
  upperOverLowerFields.KeyRecordBuffer = upper.KeyRecordBuffer;
  upperOverLowerFields.KeyFieldCount = lower.KeyFieldCount;
  TOrvKeyPath position;
  if (!FindByScanCondition(sessionID, lower, false, true, position)) return 0;
  const double from = position.GetApproxRecNoInPercents();
  if (!FindByScanCondition(sessionID, upperOverLowerFields, false, false, position)) return 0;
  const double through = ShareThrough(position);
  // The shares act as fractions of 1: from 0 through one third of 3000 records gives 1000. Crossed
  // bounds give a negative count, which becomes 0 below.
  const double count = std::round((through - from) * static_cast<double>(tableRecordCount));
  if (count <= 0) return 0;
  if (count >= static_cast<double>(tableRecordCount)) return tableRecordCount;
  return static_cast<int64_t>(count);
}

void TOrvBTreeRecordIndex::ApplyDistinctToRecordBitmap(int32_t sessionID,
                                                       TOrvRecordBitmap& bitmap,
                                                       int32_t distinctFieldCount) {
  const int32_t indexID = FIndexDef->GetObjectID();
  TOrvBTreeIndexPosition position;
  // An empty index leaves the bitmap untouched.
  if (!Root(sessionID, 20121)->GetFirstPosition(sessionID, position.Path)) return;
  TCompareStateGuard restore(*FKeyRef);
  FKeyRef->SetCompareFieldCount(distinctFieldCount);
  TOrvMemoryBlock keptKey = FKeyRef->AllocShortKeyBuffer();
  uint8_t keptReference[TOrvPageItemID::StoredSize];
  bool kept = false;
  const int32_t keySize = FKeyRef->GetShortKeySize();
  do {
    // In a do loop continue goes to the loop condition, so the step to the next entry still
    // happens.
    if (!bitmap.IsRecordVisible(indexID, position)) continue;
    const TOrvKeyPathItem& leaf = position.Path.GetItem(position.Path.Count - 1);
    TOrvBTreePagePtr page = TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, leaf.PageNo);
    const uint8_t* key = page->GetPKey(leaf.EntryNo);
    const uint8_t* reference = page->GetPReference(leaf.EntryNo);
    // Equal keys stand next to each other in index order, so comparing with the last kept key is
    // enough.
    if (kept && FKeyRef->CompareShortKeys(key, keptKey.Get(), true, sessionID, reference,
                                          keptReference) == 0) {
      bitmap.HideRecord(indexID, position);
      continue;
    }
    // The key is copied because it points into a page held only for this turn of the loop.
    std::memcpy(keptKey.Get(), key, keySize);
    std::memcpy(keptReference, reference, TOrvPageItemID::StoredSize);
    kept = true;
  } while (Step(sessionID, position.Path, true));
}

}  // namespace orv
