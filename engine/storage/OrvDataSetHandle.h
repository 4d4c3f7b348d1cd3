// The data set that owns a cursor, as the row test of a record filter sees it. A cursor with a
// record filter (FilterRecord) points its Dataset at one of these; the data-set framework
// implements it. The filter is then called with a record buffer of the data set's own cursor, its
// handle, which holds the record in memory form and, at the handle's bookmark offset, the
// record's 6-byte id, as the data set's own buffers do.
#pragma once

namespace orv {

class TOrvCursor;

class TOrvDataSetHandle {
public:
  virtual ~TOrvDataSetHandle() = default;
  // The data set's own cursor (its FHandle).
  virtual TOrvCursor& GetHandle() = 0;
};

}  // namespace orv
