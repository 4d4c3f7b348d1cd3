// TOrvHeldReadLocks: the shared table locks of the statements a sub-query reads again for every
// row of the query around it, taken at the first such read of a run and kept until the run of the
// statement around them ends, instead of being taken and released for every row (which, on a
// shared file, is a pair of file-lock calls and the table's page cache emptied each time).
//
// A run (TOrvSQLCursorCommand::ExecSQL) opens one for its length; the guards of a thread nest
// as its runs do. Reads outside every run (rows of an answer read in place after its run) take
// and release their locks per read, as before. A statement held by a run that goes before the
// run ends has its locks released then.
#pragma once

#include <vector>

namespace orv {

class TOrvSQLCursorCommand;

class TOrvHeldReadLocks {
public:
  TOrvHeldReadLocks();
  // Releases quietly what is still held (the run failed).
  ~TOrvHeldReadLocks();
  TOrvHeldReadLocks(const TOrvHeldReadLocks&) = delete;
  TOrvHeldReadLocks& operator=(const TOrvHeldReadLocks&) = delete;

  // Releases every held statement's locks, each even when one before it fails; then 20227
  // "Cannot unlock table" when one failed.
  void Release();

  // The innermost run of this thread; nil outside every run.
  static TOrvHeldReadLocks* Current();
  // Keeps the statement's locks, which its caller has just taken, until the run ends.
  void Hold(TOrvSQLCursorCommand& statement);
  // The statement goes: its locks are released now, quietly, and no longer held.
  static void Forget(TOrvSQLCursorCommand& statement);

private:
  std::vector<TOrvSQLCursorCommand*> FHeld;  // not owned
};

}  // namespace orv
