// TOrvCountedWalk: a cursor's walk through every record of a table in one order (storage order or
// one index), from one end to the other, counted.
//
// While the table does not change (its table state stays) and each move goes on from the record
// the walk gave last, a whole walk gives each record once, so it gives exactly the table's record
// count. A walk that gives more, or comes to its end with another number, has met a structure
// that does not match the table (a damaged file); the table data raises its damaged-file error
// then. Any other move (from another record, back, in another order, after a change) ends the walk
// without a verdict; reads of the current record leave it as it is.
#pragma once

#include <cstdint>

#include "engine/storage/OrvPageItemID.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvCountedWalk {
public:
  // Before a read of mode in the order indexID (-1: storage order) from the cursor's position:
  // before the first record, after the last one, or on record currentID; tableState is the
  // table's state for the read. A move from the end it leaves starts a walk.
  void BeforeRead(TOrvGetRecordMode mode, int32_t indexID, bool firstPosition, bool lastPosition,
                  const TOrvPageItemID& currentID, int32_t tableState);
  // After that read, with its result and the record it stands on: true when the walk contradicts
  // recordCount (the walk has ended then).
  bool AfterRead(TOrvGetRecordResult result, const TOrvPageItemID& recordID, int64_t recordCount);
  // Ends the walk (a read of a restricted view, which shows only some records).
  void Stop();

  int32_t GetIndexID() const { return FIndexID; }
  // Records the walk has given.
  int64_t GetCount() const { return FCount; }

private:
  bool FActive = false;   // a walk is under way
  bool FCounted = false;  // the read under way is a step of it
  bool FForward = true;
  int32_t FIndexID = -1;
  int32_t FTableState = 0;
  int64_t FCount = 0;
  TOrvPageItemID FLast;  // the record given last
};

}  // namespace orv
