// DesignTimeMode: true once a database or dataset component was made inside a form designer. This
// program has no form designer, so it stays false at run time; while it is true the engine keeps
// the database file closed between accesses and accepts tables without fields and records of size
// 0. Read by the storage engine and the database file.
#pragma once

namespace orv {

bool DesignTimeMode();
// Sets the flag; the components set it true and never back (tests may restore it).
void SetDesignTimeMode(bool value);

}  // namespace orv
