// What one search of the table data hands from its planning to its scans: the conditions, the
// chosen pair, the direction, where to start, the cursor's data set and record filter, the view
// index and what to do with the records found.
#pragma once

#include <cstdint>

#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvPageItemID.h"
#include "engine/storage/OrvScanConditions.h"

namespace orv {

class TOrvRecordBitmap;

struct TOrvScanRequest {
  int32_t SessionID = -2;
  TOrvScanSearchConditionArray* Conditions = nullptr;
  int32_t ScanCondition = -1;     // the start condition; -1 for a full scan
  int32_t ScanEndCondition = -1;  // the end condition on the same index; -1 for none
  bool FillBitmap = false;        // mark every record found in Bitmap instead of stopping
  TOrvRecordBitmap* Bitmap = nullptr;
  TOrvPageItemID* RecordID = nullptr;  // receives the record found
  bool Forward = true;
  bool Restart = false;  // from the start (forward) or end of the view, not the current record
  TOrvPageItemID CurrentRecordID;
  void* Dataset = nullptr;
  TOrvFilterRecordFunc FilterRecord = nullptr;
  int32_t ViewIndexID = -1;  // the order of the cursor's view; -1 physical order
  // The cursor's current record buffer. The expressions are bound to the scan's work buffer while
  // it reads and to this buffer again afterwards, so that none is left reading freed memory.
  uint8_t* CursorBuffer = nullptr;
};

}  // namespace orv
