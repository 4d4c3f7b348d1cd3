/*
 * Guards a statement's row changes with two scope-bound locks and can reverse them from a journal.
 * The data lock must already be held when the write lock is built, because waiting for that lock
 * releases and retakes it. The journal's recording methods fill one list as rows change, and Undo
 * replays it backwards through the same dataset.
 */
#include "engine/sql/OrvSQLRowChanges.h"

#include <utility>

#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/Field.h"
#include "platform/os/SystemServices.h"

namespace orv {

TOrvCursorDataLock::TOrvCursorDataLock(TOrvCursor& cursor) : FCursor(cursor) {
  FCursor.LockTableData();
}

TOrvCursorDataLock::~TOrvCursorDataLock() { FCursor.UnlockTableData(); }

TOrvTableWriteLock::TOrvTableWriteLock(TOrvCursor& cursor, int32_t lockedCode)
    : FCursor(cursor) {
  // The last attempt throws before its pause, so the caller still holds the data lock then. The
  // 1124 pauses of 80 ms add up to about 90 seconds.
  for (int32_t attempt = 1;; ++attempt) {
    if (FCursor.LockTable(ltRW, 1, 0, true)) break;
    if (attempt == WriteLockTries) throw EOrvException(lockedCode, "Table is locked");
    // Another program may need the table data to let its own lock go.
    FCursor.UnlockTableData();
    Sleep(WriteLockPause);
    FCursor.LockTableData();
  }
  // A refusal is no error: the result only decides whether the destructor has this lock to
  // release.
  FExclusive = FCursor.LockTable(ltXIRW, 1, 0, true);
}

TOrvTableWriteLock::~TOrvTableWriteLock() {
  try {
    if (FExclusive) FCursor.UnlockTable(ltXIRW, true);
    FCursor.UnlockTable(ltRW, true);
  } catch (...) {
    // A lock that cannot be released goes with the session; a destructor never raises.
  }
}

void TOrvRowJournal::RecordEdit() {
  if (FKeep) FEntries.push_back({chEdit, FTable.GetBookmark(), CurrentValues()});
}

void TOrvRowJournal::RecordInsert() {
  if (FKeep) FEntries.push_back({chInsert, FTable.GetBookmark(), {}});
}

void TOrvRowJournal::DeleteCurrent() {
  if (!FKeep) {
    FTable.Delete();
    return;
  }
  TEntry entry{chDelete, {}, CurrentValues()};
  const TBookmark bookmark = FTable.GetBookmark();
  try {
    FTable.Delete();
  } catch (...) {
    // An invalid bookmark means the row went although the delete raised, so it must be recorded
    // for Undo.
    if (!FTable.BookmarkValid(bookmark)) FEntries.push_back(std::move(entry));
    throw;
  }
  FEntries.push_back(std::move(entry));
}

void TOrvRowJournal::Undo(const std::string& tableName) {
  try {
    if (FTable.State() != dsBrowse) FTable.Cancel();
    // Latest first matters for a row inserted and then edited: going forwards would delete it and
    // then look for its bookmark.
    for (auto entry = FEntries.rbegin(); entry != FEntries.rend(); ++entry) {
      switch (entry->Change) {
        case chEdit:
          FTable.GotoBookmark(entry->Bookmark);
          FTable.Edit();
          WriteValues(entry->Values);
          FTable.Post();
          break;
        case chInsert:
          FTable.GotoBookmark(entry->Bookmark);
          FTable.Delete();
          break;
        case chDelete:
          FTable.Append();
          WriteValues(entry->Values);
          FTable.Post();
          break;
      }
    }
  } catch (const Exception& e) {
    FEntries.clear();
    throw EOrvException(20483, "Statement on table '%s' failed and could not be undone: %s",
                        {tableName, e.Message});
  }
  FEntries.clear();
}

std::vector<TVariant> TOrvRowJournal::CurrentValues() const {
  std::vector<TVariant> values;
  for (int i = 0; i < FTable.FieldCount(); ++i) values.push_back(FTable.Fields()[i]->AsVariant());
  return values;
}

void TOrvRowJournal::WriteValues(const std::vector<TVariant>& values) {
  // Values match fields by position, so the fields must be those present at recording.
  for (int i = 0; i < FTable.FieldCount(); ++i) FTable.Fields()[i]->SetAsVariant(values[i]);
}

}  // namespace orv
