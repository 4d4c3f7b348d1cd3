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
// writes a new file. An error is damage unless its code is one of those that say something else
// (OrvDamageCodes.h: a lock, the memory limit, a refused write, ...); those are not kept.
#pragma once

#include <cstdint>
#include <map>

#include "engine/foundations/OrvExcept.h"

namespace orv {

class TOrvKnownDamage {
public:
  // Whether the error tells a damaged file: its code (CodeOf) is not one of the codes that say
  // something else (OrvDamageCodes.h). The program tells these as a damaged file.
  static bool IsDamage(const EOrvException& error);
  // The code of the error met first: an error raised again with the text of the one it caught
  // has that one's code first in its text; else the error's own.
  static int32_t CodeOf(const EOrvException& error);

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
