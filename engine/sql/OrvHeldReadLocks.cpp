/*
 * Each thread has its own stack of live guards, and each guard lists the statements whose read
 * locks it must release.
 */
#include "engine/sql/OrvHeldReadLocks.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLCursorCommand.h"

namespace orv {

namespace {
thread_local std::vector<TOrvHeldReadLocks*> Runs;
}  // namespace

TOrvHeldReadLocks::TOrvHeldReadLocks() { Runs.push_back(this); }

TOrvHeldReadLocks::~TOrvHeldReadLocks() {
  for (TOrvSQLCursorCommand* statement : FHeld) statement->ReleaseReadLocks();
  FHeld.clear();
  // Pops the last entry without searching for this one, so guards have to be destroyed in reverse
  // order of construction, on their own thread.
  Runs.pop_back();
}

void TOrvHeldReadLocks::Release() {
  bool released = true;
  for (TOrvSQLCursorCommand* statement : FHeld)
    released = statement->ReleaseReadLocks() && released;
  // Cleared before the throw, so the destructor does not release these statements again.
  FHeld.clear();
  if (!released) throw EOrvException(20227, "Cannot unlock table");
}

TOrvHeldReadLocks* TOrvHeldReadLocks::Current() { return Runs.empty() ? nullptr : Runs.back(); }

void TOrvHeldReadLocks::Hold(TOrvSQLCursorCommand& statement) {
  statement.FReadLocksHeld = true;
  FHeld.push_back(&statement);
}

void TOrvHeldReadLocks::Forget(TOrvSQLCursorCommand& statement) {
  if (!statement.FReadLocksHeld) return;
  // The flag does not say which run holds the statement, so all of this thread's runs are
  // searched.
  for (TOrvHeldReadLocks* run : Runs) std::erase(run->FHeld, &statement);
  statement.ReleaseReadLocks();
}

}  // namespace orv
