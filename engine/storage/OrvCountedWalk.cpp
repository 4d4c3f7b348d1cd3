/*
 * Follows a cursor from one end of an order to the other: BeforeRead marks the coming read as a
 * step of the walk or breaks the walk off, and AfterRead then counts that step and compares the
 * total with the table's record count.
 */
#include "engine/storage/OrvCountedWalk.h"

namespace orv {

void TOrvCountedWalk::BeforeRead(TOrvGetRecordMode mode, int32_t indexID, bool firstPosition,
                                 bool lastPosition, const TOrvPageItemID& currentID,
                                 int32_t tableState) {
  FCounted = false;
  if (mode == grmCurrent) return;
  const bool forward = mode == grmNext;
  if (forward ? firstPosition : lastPosition) {
    FActive = true;
    FForward = forward;
    FIndexID = indexID;
    FTableState = tableState;
    FCount = 0;
  } else if (!FActive || FForward != forward || FIndexID != indexID ||
             FTableState != tableState || firstPosition || lastPosition || FLast != currentID) {
    FActive = false;
  }
  FCounted = FActive;
}

bool TOrvCountedWalk::AfterRead(TOrvGetRecordResult result, const TOrvPageItemID& recordID,
                                int64_t recordCount) {
  if (!FCounted) return false;
  FCounted = false;
  if (result == grrOK) {
    ++FCount;
    FLast = recordID;
    // With a count of 3, the fourth record given is already a contradiction, so a walk that
    // circles is caught without reaching an end.
    if (FCount <= recordCount) return false;
    FActive = false;
    return true;
  }
  FActive = false;
  return result == (FForward ? grrEOF : grrBOF) && FCount != recordCount;
}

void TOrvCountedWalk::Stop() {
  FActive = false;
  FCounted = false;
}

}  // namespace orv
