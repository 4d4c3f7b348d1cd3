// What the data-changing statements hold around their row changes on one table: the table's
// data lock, its write lock outside a transaction, and a journal of the rows changed so far, so
// that a statement that fails part-way can put them back where the table itself cannot (a MEMORY
// table applies each write at once, and cancelling its batch undoes nothing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/os/Variant.h"

namespace orv {

class TOrvCursor;

// The cursor's table-data lock, held for the guard's life.
class TOrvCursorDataLock {
public:
  explicit TOrvCursorDataLock(TOrvCursor& cursor);
  ~TOrvCursorDataLock();
  TOrvCursorDataLock(const TOrvCursorDataLock&) = delete;
  TOrvCursorDataLock& operator=(const TOrvCursorDataLock&) = delete;

private:
  TOrvCursor& FCursor;
};

// The RW table lock a statement takes to change a table's rows outside a transaction: up to
// WriteLockTries tries WriteLockPause ms apart (XIRW allowed after SIRW), the cursor's data lock
// (which the caller holds) released during each pause; all failing raises lockedCode "Table is
// locked". Then one try for XIRW. Both are released when the guard goes.
class TOrvTableWriteLock {
public:
  static constexpr int32_t WriteLockTries = 1125;
  static constexpr uint32_t WriteLockPause = 80;

  TOrvTableWriteLock(TOrvCursor& cursor, int32_t lockedCode);
  ~TOrvTableWriteLock();
  TOrvTableWriteLock(const TOrvTableWriteLock&) = delete;
  TOrvTableWriteLock& operator=(const TOrvTableWriteLock&) = delete;

private:
  TOrvCursor& FCursor;
  bool FExclusive = false;  // the XIRW lock was granted
};

// The rows a statement changed on table, in order, when keep is set (nothing is kept otherwise):
// an updated row's bookmark and old values, an inserted row's bookmark, a deleted row's values.
class TOrvRowJournal {
public:
  TOrvRowJournal(TDataSet& table, bool keep) : FTable(table), FKeep(keep) {}

  // Before the current row is changed.
  void RecordEdit();
  // After the current row was inserted and posted.
  void RecordInsert();
  // Deletes the current row, recording its values once it is gone. A delete that raises with
  // the row still in the table (refused before the row went) records nothing: putting back a row
  // that is there would write it twice.
  void DeleteCurrent();
  // Puts every recorded row back, latest first (old values written back, inserted rows deleted,
  // deleted rows inserted again) and forgets them. Any failure raises 20483 "Statement on table
  // '%s' failed and could not be undone: %s" naming tableName and the failure.
  void Undo(const std::string& tableName);
  void Clear() { FEntries.clear(); }

private:
  enum TChange : uint8_t { chEdit, chInsert, chDelete };
  struct TEntry {
    TChange Change;
    TBookmark Bookmark;
    std::vector<TVariant> Values;
  };
  std::vector<TVariant> CurrentValues() const;
  void WriteValues(const std::vector<TVariant>& values);

  TDataSet& FTable;
  bool FKeep;
  std::vector<TEntry> FEntries;
};

}  // namespace orv
