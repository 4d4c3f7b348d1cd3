// TOrvDataSet: binding to a database, opening and closing the cursor, record buffers, key buffers,
// navigation and bookmarks.
#include "engine/components/OrvDataSet.h"

#include <cstring>
#include <mutex>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvDefsConverters.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvScratchRecord.h"
#include "engine/components/OrvSession.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvPageItemID.h"
#include "platform/data/DataTexts.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Compared by exact value in SetDatabaseName and also written by SetInMemory, so both setters lead
// to the same binding.
constexpr const char* MemoryDatabaseName = "MEMORY";
constexpr const char* NilPointer = "Nil pointer occured";
// A bookmark is the stored record id plus one flag byte, 6 + 1 = 7. Code that carries only the id,
// such as SetBookmarkData, must use StoredSize instead.
constexpr int OrvBookmarkSize = TOrvPageItemID::StoredSize + 1;

// The cursor's saved position for a scope.
class TSavedCursorPosition {
public:
  // The position is taken on construction, so build this object before changing the cursor's
  // record id or edge marks. The cursor must outlive it.
  explicit TSavedCursorPosition(TOrvCursor& cursor) : FCursor(cursor), FPos(cursor.SavePosition()) {}
  ~TSavedCursorPosition() {
    // Restoring comes before freeing because the saved position is still read here.
    FCursor.RestorePosition(FPos);
    FCursor.FreePosition(FPos);
  }
  TSavedCursorPosition(const TSavedCursorPosition&) = delete;
  TSavedCursorPosition& operator=(const TSavedCursorPosition&) = delete;

private:
  TOrvCursor& FCursor;
  void* FPos;
};

}  // namespace

TOrvDataSet::TOrvDataSet(TComponent* owner) : TDataSet(owner) {
  // The framework tells only the owner of an inserted component: a dataset made on an owner whose
  // session names itself automatically takes that session here.
  if (TOrvSession* session = TOrvSession::AutoNamingSessionOf(owner))
    FSessionName = session->GetSessionName();
}

TOrvDataSet::~TOrvDataSet() {
  // Virtual calls made from here reach this class's versions and no longer a descendant's, so a
  // descendant whose closing differs has to close in its own destructor.
  CloseQuietly();
  FreeEditBuffer();
  // A flag other than the open cursor's (an operation cut short) still holds the database.
  if (FDatabase) {
    try {
      // Clearing a flag that is not set does nothing, so all 16 bits of FDBFlags can be walked
      // blindly. The last set one releases the database.
      for (int flag = 0; flag < 16; ++flag) SetDBFlag(flag, false);
    } catch (...) {
      // A destructor frees quietly.
    }
  }
}

std::string TOrvDataSet::CurrentVersion() { return "7.96 "; }

// ---- Binding ----

void TOrvDataSet::SetDatabaseName(const std::string& value) {
  // Setting the name it already has is accepted even while the dataset is open, because this test
  // comes before the checks.
  if (value == FDatabaseName) return;
  CheckInactive();
  // A closed dataset can still hold a database through another usage flag, such as DBFlagTable, so
  // CheckInactive alone is not enough.
  if (FDatabase) DatabaseError("Cannot perform this operation on an open database", this);
  FDatabaseName = value;
  FInMemory = value == MemoryDatabaseName;
  DataEvent(dePropertyChange, 0);
}

void TOrvDataSet::SetSessionName(const std::string& value) {
  CheckInactive();
  FSessionName = value;
  DataEvent(dePropertyChange, 0);
}

void TOrvDataSet::SetInMemory(bool value) {
  CheckInactive();
  if (value) SetDatabaseName(MemoryDatabaseName);
  // SetDatabaseName returns early when the name is already "MEMORY", so the flag is set here as
  // well. Passing false clears only the flag and leaves DatabaseName as it was.
  FInMemory = value;
}

void TOrvDataSet::SetReadOnly(bool value) {
  CheckInactive();
  FReadOnly = value;
}

TOrvSession& TOrvDataSet::FindDataSetSession() const {
  if (FDatabase && FDatabase->GetSession()) return *FDatabase->GetSession();
  if (TOrvSession* named = Sessions().FindSession(FSessionName)) return *named;
  return *GetDefaultSession();
}

// Does work only when both names are set, the named session exists and it does not yet know the
// database. SetDBFlag calls it before OpenDatabase, so that the session asked to open the database
// can find it.
void TOrvDataSet::CheckDatabaseSessionName() {
  if (FSessionName.empty() || FDatabaseName.empty()) return;
  TOrvSession* named = Sessions().FindSession(FSessionName);
  if (!named || named->FindDatabase(FDatabaseName)) return;
  if (TOrvDatabase* inDefault = GetDefaultSession()->FindDatabase(FDatabaseName)) {
    // A database of the default session named for another session joins it now.
    if (inDefault->GetSessionName() != FSessionName) inDefault->SetSessionName(FSessionName);
  }
}

TOrvDatabase& TOrvDataSet::OpenDatabase() {
  TOrvSession& session = Sessions().GetSessionByName(FSessionName);
  return session.DoOpenDatabase(FDatabaseName, Owner());
}

void TOrvDataSet::CloseDatabase(TOrvDatabase* database) {
  // A database that belongs to no session has nobody to close it through, so it is left alone.
  if (!database || !database->GetSession()) return;
  database->GetSession()->CloseDatabase(database);
}

// The flags form a bit set, and the database stays bound while it is non-zero. With Open (bit 0)
// and Table (bit 3) set, FDBFlags is 1 + 8 = 9. Clearing Open leaves 8 and the binding stays;
// clearing Table gives 0 and releases it. Setting a set flag or clearing a clear one changes
// nothing, so the flags do not count nested uses.
void TOrvDataSet::SetDBFlag(int flag, bool value) {
  const auto bit = static_cast<uint16_t>(1U << flag);
  if (value) {
    if (FDBFlags & bit) return;
    if (FDBFlags == 0) {
      CheckDatabaseSessionName();
      FDatabase = &OpenDatabase();
      FDatabase->AddDataSet(this);
    }
    // The bit is recorded only after binding has succeeded. If opening the database throws,
    // FDBFlags stays 0 and the next attempt binds again.
    FDBFlags |= bit;
    return;
  }
  if (!(FDBFlags & bit)) return;
  FDBFlags &= static_cast<uint16_t>(~bit);
  if (FDBFlags != 0 || !FDatabase) return;
  // The pointer is kept locally because FDatabase is emptied before the database is closed. Code
  // reached from CloseDatabase then finds this dataset already unbound and off the database's
  // list.
  TOrvDatabase* database = FDatabase;
  // The session lock covers both the removal from the list and the close, so other holders of this
  // lock do not see the release half done.
  std::lock_guard lock(Sessions().SessionLock());
  database->RemoveDataSet(this);
  FDatabase = nullptr;
  CloseDatabase(database);
}

void TOrvDataSet::GetDatabaseNameList(std::vector<std::string>& list) const {
  list.clear();
  TOrvSession& session = FindDataSetSession();
  for (int i = 0; i < session.GetDatabaseCount(); ++i)
    list.push_back(session.GetDatabases(i)->GetDatabaseName());
}

// ---- The cursor ----

TOrvCursor& TOrvDataSet::GetHandle() {
  if (!FHandle) throw EOrvException(20366, "Cursor is not open");
  return *FHandle;
}

TOrvCursor& TOrvDataSet::CheckedHandle(int32_t code) const {
  if (!FHandle) throw EOrvException(code, NilPointer);
  return *FHandle;
}

bool TOrvDataSet::IsDistinctApplied() const { return CheckedHandle(10326).IsDistinctApplied(); }

std::unique_ptr<TOrvCursor> TOrvDataSet::CreateHandle() { return nullptr; }

void TOrvDataSet::DestroyHandle() {
  if (FOwnedHandle) {
    // This is called on the owned cursor only; a lent one is merely forgotten below.
    FOwnedHandle->SetSettingProjection(false);
    FOwnedHandle.reset();
  }
  // FHandle may have pointed at the cursor just freed, so it must not outlive the reset.
  FHandle = nullptr;
  FExternalHandle = nullptr;
}

// The database is bound first, then a cursor is chosen: one already in FHandle is kept, a lent one
// is preferred to a new one, and CreateHandle is asked last. The inherited open comes at the end
// because InternalOpen does nothing without FHandle.
void TOrvDataSet::OpenCursor(bool infoQuery) {
  if (FDatabaseName.empty()) DatabaseError(DataTexts::SDatabaseNameMissing, this);
  SetDBFlag(DBFlagOpen, true);
  if (!FHandle) {
    if (FExternalHandle) {
      FHandle = FExternalHandle;
    } else {
      FOwnedHandle = CreateHandle();
      // A descendant may instead lend a cursor it does not own (a query's result).
      FHandle = FOwnedHandle ? FOwnedHandle.get() : FExternalHandle;
    }
    if (!FHandle) throw EOrvException(20001, "Error creating table handle");
    // Runs only for a newly chosen cursor, not for one that was already in FHandle.
    InitHandle(*FHandle);
  }
  TDataSet::OpenCursor(infoQuery);
}

void TOrvDataSet::CloseCursor() {
  // The inherited close runs while FHandle is still set, because InternalClose frees the edit and
  // key buffers only then and FreeRecordBuffer throws without a cursor.
  TDataSet::CloseCursor();
  if (FHandle) {
    if (FExternalHandle) {
      // A lent cursor stays with its lender; only the dataset's references go.
      FHandle = nullptr;
    } else {
      DestroyHandle();
    }
  }
  // Comes last, since clearing the flag may close the database and the cursor must be gone by
  // then.
  SetDBFlag(DBFlagOpen, false);
}

void TOrvDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  if (!FHandle) return;
  if (!FIgnoreDesignMode) FHandle->SetIsDesignMode(false);
  ReadFieldDefs(*FHandle);
}

void TOrvDataSet::ReadFieldDefs(TOrvCursor& cursor) {
  // Has to run first, as the visible and constraint definitions copied below are laid out by this
  // call.
  cursor.InternalInitFieldDefs();
  FOrvFieldDefs.AssignChecked(cursor.GetVisibleFieldDefs());
  EngineDefsToFieldDefs(cursor.GetVisibleFieldDefs(), cursor.GetConstraintDefs(), FieldDefs());
  EngineDefsToAdvFieldDefs(cursor.GetVisibleFieldDefs(), cursor.GetFieldDefs(),
                           cursor.GetConstraintDefs(), FAdvFieldDefs);
  // Copied from the list filled just above, so the order matters. InternalClose does not clear
  // this copy, and it stays readable after closing.
  FRestructureFieldDefs.Assign(FAdvFieldDefs);
}

void TOrvDataSet::InternalOpen() {
  if (!FHandle) return;
  SetBookmarkSize(OrvBookmarkSize);
  // With the updated mark cleared, Update reads the definitions from the present cursor instead of
  // keeping those of an earlier open.
  FieldDefs().SetUpdated(false);
  FieldDefs().Update();
  ReadIndexInfo();
  FreeEditBuffer();
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    TFieldDef& def = FieldDefs().Items(i);
    if (def.DataType() == ftGuid) def.SetSize(38);
  }
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // The dataset has two bases, and the TOrvDataSetHandle part may lie at another address than the
  // dataset itself. The cast hands over the adjusted pointer.
  FHandle->Dataset = static_cast<TOrvDataSetHandle*>(this);
  // Must follow BindFields, since the calculated area depends on the bound fields. With an offset
  // of 120 and 16 bytes of calculated fields, each record buffer takes 136 bytes.
  FHandle->SetRecordBufferSize(FHandle->GetCalculatedFieldsOffset() + CalcFieldsSize());
  if (Filtered()) {
    ActivateFilters();
  } else {
    DeactivateFilters();
  }
  AllocateKeyBuffers();
  // The key buffers are fresh here, so this only resets the cursor's own range, which matters for
  // a lent cursor.
  ClearCursorRange();
  AfterInternalOpen();
  // A cursor lent by a projection stands wherever its last use left it.
  FHandle->InternalFirst();
}

void TOrvDataSet::InternalClose() {
  // Key buffers exist only once a cursor has been opened on, so without one there is nothing to
  // free.
  if (FHandle) {
    FreeEditBuffer();
    FreeKeyBuffers();
  }
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FAdvFieldDefs.Clear();
  FAdvIndexDefs.Clear();
  FOrvFieldDefs.Clear();
  FOrvIndexDefs.Clear();
  FIndexFieldMap.clear();
  FIndexFieldCount = 0;
  FKeySize = 0;
}

// ---- Index information and ranges ----

void TOrvDataSet::ReadIndexInfo() {
  FIndexFieldMap.clear();
  FIndexFieldCount = 0;
  FKeySize = 0;
  if (!FHandle || FHandle->GetIndexName().empty()) return;
  const TOrvIndexDef* indexDef = FHandle->GetIndexDefs().GetIndexDefByName(FHandle->GetIndexName());
  if (!indexDef) throw EOrvException(10325, "Cannot find index %s", {FHandle->GetIndexName()});
  const TOrvFieldDefs& fields = FHandle->GetFieldDefs();
  FIndexFieldCount = indexDef->GetColumnCount();
  for (int32_t i = 0; i < FIndexFieldCount; ++i) {
    const int32_t fieldNo = fields.GetDefNumberByName(indexDef->GetIndexColumn(i)->FieldName);
    // The map holds field number + 1, so a column at definition 2 is stored as 3. A name not found
    // gives -1, is stored as 0 and adds nothing to FKeySize, while still counting in
    // FIndexFieldCount.
    FIndexFieldMap.push_back(static_cast<uint16_t>(fieldNo + 1));
    if (fieldNo >= 0) FKeySize += fields.GetDef(fieldNo)->GetMemoryDataSize();
  }
}

void TOrvDataSet::ChangeActiveIndex(const std::string& indexName) {
  // The range goes first because its key values are laid out for the old index. The cursor is then
  // put on the active record before the switch. This call also throws when there is no cursor,
  // which guards the FHandle use below.
  ClearCursorRange();
  UpdateCursorPos();
  FHandle->SetIndexName(indexName);
  FKeySize = 0;
  FIndexFieldCount = 0;
  ReadIndexInfo();
}

bool TOrvDataSet::ClearCursorRange() {
  TOrvCursor& cursor = CheckedHandle(10292);
  uint8_t* start = FKeyBuffers[kiCurRangeStart];
  uint8_t* end = FKeyBuffers[kiCurRangeEnd];
  // A range counts as applied when either end is marked modified. The cursor's range is reset in
  // both cases; only the result and the clearing of the two buffers differ.
  if (!start || !end || (!KeyModified(start) && !KeyModified(end))) {
    cursor.ResetRange();
    return false;
  }
  InitKeyBuffer(start);
  InitKeyBuffer(end);
  cursor.ResetRange();
  return true;
}

void TOrvDataSet::AllocateKeyBuffers() {
  // If an allocation throws midway, the guard frees the buffers made so far; the others are still
  // null and are skipped. Dismiss keeps them all on success.
  TScopeGuard freeBuffers([this] { FreeKeyBuffers(); });
  for (uint8_t*& buffer : FKeyBuffers) {
    buffer = FHandle->AllocateKeyRecordBuffer();
    InitKeyBuffer(buffer);
  }
  freeBuffers.Dismiss();
}

void TOrvDataSet::FreeKeyBuffers() noexcept {
  for (uint8_t*& buffer : FKeyBuffers) {
    if (buffer) MemoryManager().FreeMem(buffer);
    buffer = nullptr;
  }
  // FKeyBuffer refers to one of the buffers just freed and must not be used after them.
  FKeyBuffer = nullptr;
}

void TOrvDataSet::InitKeyBuffer(uint8_t* buffer) {
  FHandle->InternalInitKeyBuffer(buffer);
  // Clears the key info behind the record part: Modified (1) + Exclusive (1) + FieldCount (4) = 6
  // bytes. Adding a field there means changing this size and the offsets in the accessors below.
  std::memset(buffer + FHandle->GetKeyOffset(), 0, 6);
}

bool& TOrvDataSet::KeyModified(uint8_t* buffer) const {
  // Returns a reference into the buffer, so callers both read and set the flag through it. It is
  // valid only as long as the buffer.
  return *reinterpret_cast<bool*>(buffer + FHandle->GetKeyOffset());
}

bool& TOrvDataSet::KeyExclusiveOf(uint8_t* buffer) const {
  return *reinterpret_cast<bool*>(buffer + FHandle->GetKeyOffset() + 1);
}

int32_t TOrvDataSet::KeyFieldCountOf(const uint8_t* buffer) const {
  int32_t count;
  // The count starts 2 bytes past the key offset and may be unaligned for an int32, so it is
  // copied rather than read through a pointer.
  std::memcpy(&count, buffer + FHandle->GetKeyOffset() + 2, sizeof count);
  return count;
}

void TOrvDataSet::SetKeyFieldCountOf(uint8_t* buffer, int32_t count) const {
  std::memcpy(buffer + FHandle->GetKeyOffset() + 2, &count, sizeof count);
}

// ---- Record buffers ----

TRecordBuffer TOrvDataSet::AllocRecordBuffer() { return CheckedHandle(10039).AllocateRecordBuffer(); }

void TOrvDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  TOrvCursor& cursor = CheckedHandle(10040);
  cursor.FreeRecordBuffer(buffer);
}

void TOrvDataSet::InternalInitRecord(TRecordBuffer buffer) {
  if (!buffer) throw EOrvException(10053, NilPointer);
  CheckedHandle(10052).InternalInitRecord(buffer, true);
}

void TOrvDataSet::InitRecord(TRecordBuffer buffer) {
  TDataSet::InitRecord(buffer);
  TOrvCursor& cursor = CheckedHandle(10054);
  if (!buffer) throw EOrvException(10055, NilPointer);
  // A new record has no place in storage yet, so its buffer gets an id of -1 and 0xFFFF in place
  // of whatever the memory held.
  TOrvPageItemID none{-1, 0xFFFF};
  none.Store(buffer + cursor.GetBookmarkOffset());
  buffer[cursor.GetBookmarkOffset() + TOrvPageItemID::StoredSize] = bfInserted;
}

void TOrvDataSet::ClearCalcFields(TRecordBuffer buffer) {
  if (CalcFieldsSize() <= 0) return;
  std::memset(buffer + CheckedHandle(10039).GetCalculatedFieldsOffset(), 0,
              static_cast<size_t>(CalcFieldsSize()));
}

TRecordBuffer TOrvDataSet::ActiveRecordBufferForState() const {
  switch (State()) {
    // An empty dataset has no record to show while browsing, hence null. Editing and inserting
    // skip this test, because the first record of an empty dataset is entered in the active
    // buffer.
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert: return ActiveBuffer();
    case dsSetKey: return FKeyBuffer;
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return FilterBuffer();
    // Old values come from the copy taken when the edit began, not from the buffer being changed.
    case dsOldValue: return FEditRecordBuffer;
    default: return nullptr;
  }
}

// ---- Fetching and navigation ----

TGetResult TOrvDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  TOrvCursor& cursor = CheckedHandle(10041);
  // The cursor keeps this buffer as its current one after the call returns.
  cursor.SetCurrentRecordBuffer(buffer);
  // Indexed by the TGetMode value, so the order must match that enumeration: current, next, prior.
  static constexpr TOrvGetRecordMode modes[] = {grmCurrent, grmNext, grmPrior};
  switch (cursor.GetRecordBuffer(modes[mode])) {
    case grrOK:
      cursor.CurrentRecordID.Store(buffer + cursor.GetBookmarkOffset());
      buffer[cursor.GetBookmarkOffset() + TOrvPageItemID::StoredSize] = bfCurrent;
      GetCalcFields(buffer);
      return grOK;
    case grrBOF: return grBOF;
    case grrEOF: return grEOF;
    default:
      if (doCheck) throw EOrvException(10026, "Cannot retrieve record");
      return grError;
  }
}

void TOrvDataSet::InternalFirst() { CheckedHandle(10044).InternalFirst(); }

void TOrvDataSet::InternalLast() { CheckedHandle(10045).InternalLast(); }

// Only places the cursor; no record is read and the id is not checked for existence. Both edge
// marks are cleared because the position is now given by the id.
void TOrvDataSet::InternalGotoBookmark(const uint8_t* bookmark) {
  if (!bookmark) throw EOrvException(10037, NilPointer);
  TOrvCursor& cursor = CheckedHandle(10038);
  cursor.CurrentRecordID = TOrvPageItemID::Load(bookmark);
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
}

void TOrvDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  if (!buffer) throw EOrvException(10046, NilPointer);
  // The id stored at the bookmark offset has the same form as a bookmark, so a pointer into the
  // buffer serves as one.
  InternalGotoBookmark(buffer + CheckedHandle(10047).GetBookmarkOffset());
}

void TOrvDataSet::GetBookmarkData(TRecordBuffer buffer, uint8_t* data) const {
  if (!buffer || !data) throw EOrvException(10034, NilPointer);
  std::memcpy(data, buffer + CheckedHandle(10035).GetBookmarkOffset(), OrvBookmarkSize);
}

void TOrvDataSet::SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) {
  if (!buffer || !data) throw EOrvException(10058, NilPointer);
  // Copies the 6 id bytes and leaves the flag byte of the buffer alone, whereas GetBookmarkData
  // hands out all 7.
  std::memcpy(buffer + CheckedHandle(10061).GetBookmarkOffset(), data,
              TOrvPageItemID::StoredSize);
}

TBookmarkFlag TOrvDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
  if (!buffer) throw EOrvException(10057, NilPointer);
  const TOrvCursor& cursor = CheckedHandle(10059);
  return static_cast<TBookmarkFlag>(buffer[cursor.GetBookmarkOffset() + TOrvPageItemID::StoredSize]);
}

void TOrvDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  if (!buffer) throw EOrvException(10060, NilPointer);
  buffer[CheckedHandle(10060).GetBookmarkOffset() + TOrvPageItemID::StoredSize] = flag;
}

int TOrvDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const {
  TOrvCursor& cursor = CheckedHandle(10063);
  // An empty bookmark sorts after any other: empty against filled gives 1, filled against empty
  // -1, and two empty ones 0.
  if (bookmark1.empty()) return bookmark2.empty() ? 0 : 1;
  if (bookmark2.empty()) return -1;
  return cursor.CompareRecordsOrder(TOrvPageItemID::Load(bookmark1.data()),
                                    TOrvPageItemID::Load(bookmark2.data()));
}

// Tries to read the record into a scratch buffer and puts the cursor's position and current buffer
// back afterwards. A bookmark shorter than the 6 id bytes, or a closed dataset, gives false; the
// flag byte is not needed.
bool TOrvDataSet::BookmarkValid(const TBookmark& bookmark) const {
  if (!FHandle || bookmark.size() < TOrvPageItemID::StoredSize) return false;
  TOrvCursor& cursor = *FHandle;
  const_cast<TOrvDataSet*>(this)->CursorPosChanged();
  TSavedCursorPosition position(cursor);
  uint8_t* current = cursor.GetCurrentRecordBuffer();
  TScratchRecord scratch(cursor);
  cursor.SetCurrentRecordBuffer(scratch.Get());
  cursor.CurrentRecordID = TOrvPageItemID::Load(bookmark.data());
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
  bool read = false;
  try {
    read = cursor.GetRecordBuffer(grmCurrent) == grrOK;
  } catch (...) {
    // The scratch record ends with this method, so the cursor must be pointed back at its former
    // buffer on the failing path too.
    cursor.SetCurrentRecordBuffer(current);
    throw;
  }
  cursor.SetCurrentRecordBuffer(current);
  return read;
}

int TOrvDataSet::GetRecordCount() const {
  // A closed dataset reports 0 instead of raising the missing cursor error.
  if (!Active()) return 0;
  return static_cast<int>(CheckedHandle(10056).GetRecordCount());
}

int TOrvDataSet::GetRecNo() const {
  if (State() == dsInsert) return -1;
  // While calculated fields are computed, the record in question is the one in the calculation
  // buffer, not the active one.
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (!buffer || IsEmpty()) return -1;
  TOrvCursor& cursor = CheckedHandle(10043);
  TSavedCursorPosition position(cursor);
  // The number is asked for the id held in the buffer, since the cursor itself may stand on
  // another fetched record. The saved position undoes the move.
  cursor.CurrentRecordID = TOrvPageItemID::Load(buffer + cursor.GetBookmarkOffset());
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
  return static_cast<int>(cursor.GetRecNo());
}

void TOrvDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  TOrvCursor& cursor = CheckedHandle(10042);
  DoBeforeScroll();
  cursor.SetRecNo(value);
  // The cursor has moved by itself, so the framework's buffers are fetched anew around its record
  // before the after-scroll event runs.
  Resync(rmCenter);
  DoAfterScroll();
}

}  // namespace orv
