// TScratchRecord: a record buffer of a cursor's for one scope, given back through the cursor (which
// lets the table drop what it cached for it) when the scope ends.
#pragma once

#include <cstdint>

#include "engine/storage/OrvCursor.h"

namespace orv {

class TScratchRecord {
public:
  explicit TScratchRecord(TOrvCursor& cursor)
      : FCursor(cursor), FBuffer(cursor.AllocateRecordBuffer()) {}
  ~TScratchRecord() {
    try {
      FCursor.FreeRecordBuffer(FBuffer);
    } catch (...) {
      // Freeing a buffer reports nothing.
    }
  }
  TScratchRecord(const TScratchRecord&) = delete;
  TScratchRecord& operator=(const TScratchRecord&) = delete;

  uint8_t* Get() const { return FBuffer; }

private:
  TOrvCursor& FCursor;
  uint8_t* FBuffer;
};

}  // namespace orv
