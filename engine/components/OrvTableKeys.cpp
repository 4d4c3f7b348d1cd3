// TOrvTable: key buffers entered in dsSetKey, key searches and ranges on the active index, and the
// Post and Cancel that also end a key edit.
#include <algorithm>
#include <cstring>

#include "engine/components/OrvTable.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/DataTexts.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// The shared table lock taken around the re-reading after a search or a range change.
constexpr int32_t SharedLockTries = 900;
// With the 900 tries above, this delay adds up to roughly 90 seconds of waiting for the lock.
constexpr int32_t SharedLockDelayMS = 100;

}  // namespace

template <typename Work>
void TOrvTable::UnderSharedLock(Work&& work) {
  // Handle() is dereferenced unchecked, so callers must have an open cursor; the public operations
  // call CheckedHandle or CheckBrowseMode first.
  TOrvCursor& cursor = *Handle();
  if (!cursor.LockTable(ltS, SharedLockTries, SharedLockDelayMS, true)) {
    // A lock not granted never fails the operation: it reads unlocked.
    work();
    return;
  }
  // The guard releases the lock on leaving the function, also when work throws.
  TScopeGuard unlock([&] { cursor.UnlockTable(ltS, false); });
  work();
}

// ---- Entering keys ----

void TOrvTable::StartKeyEdit(int index, bool clear) {
  TOrvCursor& cursor = CheckedHandle(10286);
  CheckBrowseMode();
  FKeyBuffer = KeyBuffer(index);
  // The copy is taken before the buffer is cleared, so a Cancel after SetKey brings back the key
  // that stood there before, not an empty one.
  std::memcpy(KeyBuffer(kiSave), FKeyBuffer, static_cast<size_t>(cursor.GetKeyBufferSize()));
  if (clear) InitKeyBuffer(FKeyBuffer);
  SetState(dsSetKey);
  // During the edit the dataset's own modified flag stands in for the flag kept with the buffer;
  // EndKeyEdit(true) writes it back.
  SetModified(KeyModified(FKeyBuffer));
  DataEvent(deDataSetChange, 0);
}

void TOrvTable::EndKeyEdit(bool keep) {
  TOrvCursor& cursor = CheckedHandle(10288);
  DataEvent(deCheckBrowseMode, 0);
  if (keep) {
    KeyModified(FKeyBuffer) = Modified();
  } else {
    // Dropping the edit restores the whole buffer from the copy StartKeyEdit made.
    std::memcpy(FKeyBuffer, KeyBuffer(kiSave), static_cast<size_t>(cursor.GetKeyBufferSize()));
  }
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
}

void TOrvTable::SetKey() { StartKeyEdit(kiLookup, true); }
void TOrvTable::EditKey() { StartKeyEdit(kiLookup, false); }
void TOrvTable::SetRangeStart() { StartKeyEdit(kiRangeStart, true); }
void TOrvTable::SetRangeEnd() { StartKeyEdit(kiRangeEnd, true); }
void TOrvTable::EditRangeStart() { StartKeyEdit(kiRangeStart, false); }
void TOrvTable::EditRangeEnd() { StartKeyEdit(kiRangeEnd, false); }

void TOrvTable::CheckSetKeyMode() const {
  // FKeyBuffer is chosen when a key edit starts, so the exclusive flag and field count may be
  // reached only while that edit lasts.
  if (State() != dsSetKey) DatabaseError(DataTexts::SNotEditing, this);
}

bool TOrvTable::GetKeyExclusive() const {
  CheckedHandle(10282);
  CheckSetKeyMode();
  return KeyExclusiveOf(FKeyBuffer);
}

void TOrvTable::SetKeyExclusive(bool value) {
  CheckedHandle(10283);
  CheckSetKeyMode();
  KeyExclusiveOf(FKeyBuffer) = value;
}

int32_t TOrvTable::GetKeyFieldCount() const {
  CheckedHandle(10284);
  CheckSetKeyMode();
  return KeyFieldCountOf(FKeyBuffer);
}

void TOrvTable::SetKeyFieldCount(int32_t value) {
  CheckedHandle(10285);
  CheckSetKeyMode();
  SetKeyFieldCountOf(FKeyBuffer, value);
}

// Values are written through the index's field objects, which need dsSetKey and FKeyBuffer
// pointing at the target. Both are switched for the loop and put back on success and on error. One
// value on an index of two columns leaves a field count of 1, which makes a partial key.
void TOrvTable::FillKeyBuffer(int index, const std::vector<TVariant>& values) {
  uint8_t* buffer = KeyBuffer(index);
  uint8_t* const savedKeyBuffer = FKeyBuffer;
  const TDataSetState saved = SetTempState(dsSetKey);
  try {
    InitKeyBuffer(buffer);
    FKeyBuffer = buffer;
    for (size_t i = 0; i < values.size(); ++i)
      IndexFields(static_cast<int>(i))->SetValue(values[i]);
    SetKeyFieldCountOf(buffer, static_cast<int32_t>(values.size()));
  } catch (...) {
    FKeyBuffer = savedKeyBuffer;
    RestoreState(saved);
    throw;
  }
  FKeyBuffer = savedKeyBuffer;
  RestoreState(saved);
}

void TOrvTable::SetKeyFields(int index, const std::vector<TVariant>& values) {
  CheckedHandle(10289);
  // Without index columns there is nothing to put the values into.
  if (FIndexFieldCount == 0) DatabaseError(DataTexts::SNoFieldIndexes, this);
  FillKeyBuffer(index, values);
  KeyModified(KeyBuffer(index)) = Modified();
}

void TOrvTable::Post() {
  TOrvDataSet::Post();
  // Only a key edit still open after the base class's Post is ended here; an ordinary record edit
  // passes through.
  if (State() == dsSetKey) EndKeyEdit(true);
}

void TOrvTable::Cancel() {
  TOrvDataSet::Cancel();
  if (State() == dsSetKey) EndKeyEdit(false);
}

// ---- Searches ----

bool TOrvTable::SearchKey(TOrvSearchCondition condition) {
  TOrvCursor& cursor = *Handle();
  uint8_t* key = KeyBuffer(kiLookup);
  const int32_t count = KeyFieldCountOf(key);
  // A count of 0 stands for all columns of the index; FindKey with one value sets 1, so only the
  // leading column is compared.
  cursor.SetKeyBuffer(key, count == 0 ? FIndexFieldCount : count);
  return cursor.FindKey(condition);
}

bool TOrvTable::GotoKey() {
  CheckedHandle(10290);
  CheckBrowseMode();
  DoBeforeScroll();
  CursorPosChanged();
  // A miss returns before the records are re-read and before the after-scroll event.
  if (!SearchKey(scEqual)) return false;
  UnderSharedLock([this] { Resync(rmExact | rmCenter); });
  DoAfterScroll();
  return true;
}

void TOrvTable::GotoNearest() {
  CheckedHandle(10291);
  CheckBrowseMode();
  CursorPosChanged();
  const bool exclusive = KeyExclusiveOf(KeyBuffer(kiLookup));
  // An exclusive key skips records equal to it: scGreater instead of scGreaterEqual.
  const bool found = SearchKey(exclusive ? scGreater : scGreaterEqual);
  UnderSharedLock([this, found] {
    if (!found) {
      // With no record at or beyond the key, the nearest one is the last.
      Last();
      return;
    }
    Resync(rmCenter);
  });
}

bool TOrvTable::FindKey(const std::vector<TVariant>& keyValues) {
  CheckBrowseMode();
  // This overwrites the lookup buffer, so a later EditKey starts from these values.
  SetKeyFields(kiLookup, keyValues);
  return GotoKey();
}

void TOrvTable::FindNearest(const std::vector<TVariant>& keyValues) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, keyValues);
  GotoNearest();
}

// ---- Ranges ----

bool TOrvTable::SetCursorRange() {
  TOrvCursor& cursor = CheckedHandle(10296);
  const auto size = static_cast<size_t>(cursor.GetKeyBufferSize());
  // Leftover bytes in text fields would make equal bounds differ in the byte comparison below.
  for (int index : {kiRangeStart, kiCurRangeStart, kiRangeEnd, kiCurRangeEnd})
    cursor.ClearStringFieldsGarbage(KeyBuffer(index));
  // The bounds are already in force: false tells ApplyRange to leave the position alone.
  if (std::memcmp(KeyBuffer(kiRangeStart), KeyBuffer(kiCurRangeStart), size) == 0 &&
      std::memcmp(KeyBuffer(kiRangeEnd), KeyBuffer(kiCurRangeEnd), size) == 0)
    return false;
  uint8_t* start = KeyBuffer(kiRangeStart);
  uint8_t* end = KeyBuffer(kiRangeEnd);
  const int32_t startCount = KeyFieldCountOf(start);
  const int32_t endCount = KeyFieldCountOf(end);
  cursor.ApplyRange(start, end, startCount == 0 ? FIndexFieldCount : startCount,
                    endCount == 0 ? FIndexFieldCount : endCount, KeyExclusiveOf(start),
                    KeyExclusiveOf(end));
  // The applied bounds are remembered only after the cursor took them, so if ApplyRange throws,
  // the next call tries again.
  std::memcpy(KeyBuffer(kiCurRangeStart), start, size);
  std::memcpy(KeyBuffer(kiCurRangeEnd), end, size);
  return true;
}

void TOrvTable::ApplyRange() {
  CheckBrowseMode();
  // A changed range moves to its first record; an unchanged one keeps the current record.
  if (SetCursorRange()) UnderSharedLock([this] { First(); });
}

void TOrvTable::SetRange(const std::vector<TVariant>& startValues,
                         const std::vector<TVariant>& endValues) {
  CheckBrowseMode();
  SetKeyFields(kiRangeStart, startValues);
  SetKeyFields(kiRangeEnd, endValues);
  ApplyRange();
}

void TOrvTable::CancelRange() {
  CheckBrowseMode();
  // The cursor is brought to the current record first, so that the Resync after the range is
  // dropped starts from it.
  UpdateCursorPos();
  if (ClearCursorRange()) UnderSharedLock([this] { Resync(0); });
}

}  // namespace orv
