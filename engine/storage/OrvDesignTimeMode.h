// DesignTimeMode: set true, and never back, by a database or dataset component made inside a form
// designer. This program has no form designer, so it stays false at run time. While it is true the
// page manager opens and closes the database file around each access, a release of a byte that the
// file object no longer holds (its handle was closed in between) counts as done, and tables without
// fields and records of size 0 are accepted.
#pragma once

namespace orv {

inline bool DesignTimeMode = false;

}  // namespace orv
