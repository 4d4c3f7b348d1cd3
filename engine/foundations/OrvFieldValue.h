// Copying one data-set field's current value into another, as records are copied between tables
// and datasets (INSERT ... SELECT, import, export, restructure).
#pragma once

#include "platform/data/Field.h"

namespace orv {

// Copies Source's value into Dest by the rules of Source's type, in order:
//   1. ftVarBytes: Dest takes Source's Value only when the two differ.
//   2. ftLargeint: NULL clears Dest; a TLargeintField takes the 64-bit value; any other Dest
//      takes it by Assign.
//   3. ftWideMemo: Dest takes the UTF-16 text (NULL clears).
//   4. Unless both are BLOB fields: an ftWideString into a BLOB writes its UTF-16 units (two
//      bytes each, no terminator); a BLOB into an ftWideString reads its bytes as UTF-16 (NULL
//      clears); a TLargeintField Dest takes Source as a 32-bit integer (NULL clears); else
//      Assign.
//   5. Both BLOB, Dest ftWideMemo: NULL clears, else the UTF-16 text.
//   6. Both BLOB otherwise: the bytes through streams, less an 8-byte graphic header (16-bit 1,
//      16-bit 0x0100, 32-bit count of the bytes after it) when Source begins with one.
// A value Dest cannot take raises Dest's error.
void AssignFieldValue(const TField& source, TField& dest);

}  // namespace orv
