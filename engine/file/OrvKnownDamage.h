// The damage found in an open database file: the tables a read found not to match their own
// structures, each with the engine error that told it.
//
// A write to such a table goes through the very structures found wrong: an insert placed by a
// record page index that does not match the pages, or a delete that frees the pages a damaged
// BLOB list names, spreads the damage (an index entry left leading to another record, pages of
// other tables freed). So once a table's damage is known nothing more is written to it while the
// file stays open, and the file is not cut after its last used page either, since its maps may be
// as wrong: each refusal raises again the error that told the damage, before anything changes.
// Reads go on as before, so that what can still be read can be copied out by a repair, which
// writes a new file. Errors of the lock, the file calls or the settings are no damage and are
// not kept.
#pragma once

#include <cstdint>
#include <map>

#include "engine/foundations/OrvExcept.h"

namespace orv {

class TOrvKnownDamage {
public:
  // Whether the error is one of the checks a read makes of a table's pages, records, indexes,
  // BLOB values or stored state (a file that does not hold what its structures say). The one list
  // of damage: the program tells these, and only these, as a damaged file.
  static bool IsDamage(const EOrvException& error);

  // Keeps the error for the table when it tells damage; the first one found stays.
  void Note(int32_t tableID, const EOrvException& error);
  // Raises the error that told the table's damage; nothing when none is known.
  void CheckTable(int32_t tableID) const;
  // Raises the error that told the first damage found in the file; nothing when none is known.
  void CheckFile() const;

private:
  std::map<int32_t, EOrvException> FTables;  // by table id
  int32_t FFirstTableID = -1;
};

}  // namespace orv
