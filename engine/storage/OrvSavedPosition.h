// TOrvSavedPosition: holds a cursor's position (before the first record, after the last, the
// current record id) for a scope and puts it back when the scope ends, whatever ends it. Work that
// moves a cursor to do its job (building an index, searching) leaves the cursor where it was.
#pragma once

#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvCursor.h"

namespace orv {

class TOrvSavedPosition {
public:
  explicit TOrvSavedPosition(TOrvCursor& cursor)
      : FCursor(cursor), FPosition(TOrvMemoryBlock::Adopt(cursor.SavePosition())) {}
  ~TOrvSavedPosition() { Restore(); }
  // Puts the position back now (and again when the scope ends).
  void Restore() { FCursor.RestorePosition(FPosition.Get()); }
  TOrvSavedPosition(const TOrvSavedPosition&) = delete;
  TOrvSavedPosition& operator=(const TOrvSavedPosition&) = delete;

private:
  TOrvCursor& FCursor;
  TOrvMemoryBlock FPosition;  // the cursor's saved position block
};

}  // namespace orv
