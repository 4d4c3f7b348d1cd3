// The record-buffer ring and the record operations of TDataSet.
//
// The ring: FBuffers[0 .. FRecordCount) hold fetched records in cursor order, FActiveRecord is
// the one the fields read; FBuffers[FRecordCount] (the spare when the ring is full) receives the
// next fetch. FCurrentRecord is the buffer whose record the cursor stands on, -1 when that is
// unknown, so that SetCurrentRecord repositions the cursor only when needed.
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/data/DataTexts.h"
#include "platform/data/FieldClasses.h"
#include "platform/data/FieldTypeName.h"
#include "platform/data/SameName.h"
#include "platform/os/Abort.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

// ---- TFields ----

TField* TFields::FindField(const std::string& name) const {
  // A linear search: with duplicate names the field added first wins.
  for (TField* field : FList)
    if (SameName(field->FieldName(), name)) return field;
  return nullptr;
}

TField* TFields::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (!field) DatabaseErrorFmt(DataTexts::SFieldNotFound, {name}, &FDataSet);
  return field;
}

// ---- Life ----

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFieldDefs(this), FFields(*this) {}

TDataSet::~TDataSet() {
  // The descendant has closed (CloseQuietly); fields owned elsewhere forget this dataset, and
  // the owned ones go while the list they leave still exists.
  for (TField* field : FFields.FList) field->FDataSet = nullptr;
  FFields.FList.clear();
  DetachDataSources();
  // Must run here: the base destructor would do it only after FFields and the other members of
  // this class are gone.
  DestroyComponents();
}

void TDataSet::CloseQuietly() noexcept {
  FQuietClose = true;
  try {
    SetActive(false);
  } catch (...) {
    InternalHandleException();
  }
  FQuietClose = false;
  // When a notification inside SetActive raised, CloseCursor never ran and the buffers are still
  // held; after a normal close this finds nothing to free.
  FreeBuffers();
  FState = dsInactive;
}

void TDataSet::SetActive(bool value) {
  if (Active() == value) return;
  if (value) {
    DoEvent(FBeforeOpen);
    {
      // If the open fails midway, the guard closes the cursor again; FState is still dsInactive
      // then, so the dataset counts as closed.
      TScopeGuard close([this] { CloseCursor(); });
      OpenCursor(false);
      close.Dismiss();
    }
    SetState(dsBrowse);
    DoEvent(FAfterOpen);
    if (!IsEmpty()) DoAfterScroll();
  } else {
    if (!FQuietClose) DoEvent(FBeforeClose);
    // The state changes first, so deUpdateState goes out while the buffers and fields still exist.
    SetState(dsInactive);
    CloseCursor();
    if (!FQuietClose) DoEvent(FAfterClose);
  }
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) {
    InternalInitFieldDefs();
    return;
  }
  // Decided before InternalOpen, which may itself add fields through CreateFields.
  FDefaultFields = FieldCount() == 0;
  InternalOpen();
  // After InternalOpen, because BindFields there sets FCalcFieldsSize, on which the size of a
  // record buffer can depend.
  AllocateBuffers();
  ClearBuffers();
  GetNextRecords();
  // Set last because the first fetched record clears both flags in ActivateBuffers. With no record
  // at all, FEOF also stays true from ClearBuffers.
  FBOF = true;
}

void TDataSet::CloseCursor() {
  FreeBuffers();
  InternalClose();
  FDefaultFields = false;
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // Never dismissed, so the cursor opened only for the definitions is closed on success and on
  // failure alike.
  TScopeGuard close([this] { CloseCursor(); });
  OpenCursor(true);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(DataTexts::SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(DataTexts::SDataSetOpen, this);
}

void TDataSet::SetState(TDataSetState value) {
  if (FState == value) return;
  FState = value;
  // Each change of state starts unmodified; SetTempState and RestoreState bypass this, so a
  // temporary state in the middle of an edit keeps FModified.
  FModified = false;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState old = FState;
  FState = value;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) { FState = value; }

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  // For this event `info` carries the TField pointer. Calculated and lookup fields do not mark the
  // record modified. The recalculation comes before the notification below, so links that read the
  // record then get current values.
  if (event == deFieldChange) {
    const auto* field = reinterpret_cast<const TField*>(info);
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) FModified = true;
    if (FAutoCalcFields && field->FieldKind() == fkData &&
        (FState == dsEdit || FState == dsInsert))
      GetCalcFields(ActiveBuffer());
  }
  // A property that shapes the rows changed (a query's text): the definitions are outdated.
  if (event == dePropertyChange) FFieldDefs.SetUpdated(false);
  NotifyDataSources(event, info);
}

void TDataSet::InternalHandleException() noexcept { HandleException(this); }

void TDataSet::DoOnNewRecord() { DoEvent(FOnNewRecord); }

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  // Insert on an empty dataset and Append replace this flag with bfBOF or bfEOF.
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::DataConvert(const TField* field, const void* source, void* dest, bool) {
  std::memcpy(dest, source, static_cast<size_t>(field->DataSize()));
}

// ---- Fields ----

void TDataSet::AddField(TField* field) {
  FFields.FList.push_back(field);
  field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field) {
  auto& list = FFields.FList;
  list.erase(std::remove(list.begin(), list.end(), field), list.end());
  field->FDataSet = nullptr;
}

void TDataSet::CreateFields() {
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    TField* field = CreateDefaultField(FFieldDefs.Items(i), this);
    if (field) field->SetDataSet(this);
  }
}

void TDataSet::BindFields(bool binding) {
  FCalcFieldsSize = 0;
  for (TField* field : FFields.FList) {
    if (!binding) {
      field->FFieldNo = 0;
    } else if (field->FieldKind() != fkData) {
      field->FFieldNo = -1;
      if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        // Slots lie one after another, each 1 byte longer than the field's data: calculated fields
        // of 4 and 8 bytes get offsets 0 and 5, and the area takes 14 bytes. An fkInternalCalc
        // field gets no slot.
        field->FOffset = FCalcFieldsSize;
        FCalcFieldsSize += 1 + field->DataSize();
      }
    } else {
      // Matched by name, not position, so the fields may come in another order than the
      // definitions or cover only some of them.
      int index = FFieldDefs.IndexOf(field->FieldName());
      if (index < 0) DatabaseErrorFmt(DataTexts::SFieldNotFound, {field->DisplayName()}, this);
      const TFieldDef& def = FFieldDefs.Items(index);
      if (def.DataType() != field->DataType())
        DatabaseErrorFmt(DataTexts::SFieldTypeMismatch,
                         {field->DisplayName(), FieldTypeName(field->DataType()),
                          FieldTypeName(def.DataType())},
                         this);
      field->FFieldNo = def.FieldNo();
    }
  }
}

// The loop ends only because deleting a field takes it off FList; a field that stayed listed would
// be deleted twice.
void TDataSet::DestroyFields() {
  while (!FFields.FList.empty()) delete FFields.FList.back();
}

// ---- The ring ----

void TDataSet::AllocateBuffers() {
  // One slot more than FBufferCount, for the spare. The null entries let FreeBuffers skip what was
  // not yet allocated when AllocRecordBuffer raises partway.
  FBuffers.assign(static_cast<size_t>(FBufferCount) + 1, nullptr);
  TScopeGuard freeBuffers([this] { FreeBuffers(); });
  for (TRecordBuffer& buffer : FBuffers) buffer = AllocRecordBuffer();
  freeBuffers.Dismiss();
}

void TDataSet::ReleaseBuffer(TRecordBuffer& buffer) noexcept {
  if (!buffer) return;
  try {
    FreeRecordBuffer(buffer);
  } catch (...) {
    InternalHandleException();
  }
  buffer = nullptr;
}

void TDataSet::FreeBuffers() noexcept {
  for (TRecordBuffer& buffer : FBuffers) ReleaseBuffer(buffer);
  FBuffers.clear();
  ReleaseBuffer(FTempBuffer);
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = FEOF = true;
}

void TDataSet::SetBufferCount(int count) {
  count = std::max(count, 1);
  if (FBuffers.empty()) {
    FBufferCount = count;
    return;
  }
  if (count > FBufferCount) {
    FBuffers.reserve(static_cast<size_t>(count) + 1);  // so that no push_back can fail
    while (static_cast<int>(FBuffers.size()) < count + 1) FBuffers.push_back(AllocRecordBuffer());
    // Raised only once every buffer exists. If an allocation fails before this, the old count
    // still holds and the extra buffers wait in FBuffers for FreeBuffers.
    FBufferCount = count;
    // Fetching moves the cursor, so in any other state the larger ring just stays partly filled.
    if (FState == dsBrowse) GetNextRecords();
  } else if (count < FBufferCount) {
    // Keep the active record: drop records after it first, then before it.
    int excess = std::max(FRecordCount - count, 0);
    int after = std::min(excess, FRecordCount - 1 - FActiveRecord);
    FRecordCount -= after;
    excess -= after;
    if (excess > 0) {
      std::rotate(FBuffers.begin(), FBuffers.begin() + excess, FBuffers.begin() + FRecordCount);
      FRecordCount -= excess;
      FActiveRecord -= excess;
    }
    while (static_cast<int>(FBuffers.size()) > count + 1) {
      ReleaseBuffer(FBuffers.back());
      FBuffers.pop_back();
    }
    FBufferCount = count;
    // Buffers may have moved or been dropped, so the index no longer tells the cursor's place.
    FCurrentRecord = -1;
  }
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  return FRecordCount > 0 ? FBuffers[FActiveRecord] : nullptr;
}

void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = FEOF = true;
}

void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FBOF = FEOF = false;
}

void TDataSet::SetCurrentRecord(int index) {
  if (FCurrentRecord == index) return;
  TRecordBuffer buffer = FBuffers[index];
  // An inserted record's buffer carries the bookmark of the record it was put before, so
  // bfInserted leads to that neighbour.
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
  }
  FCurrentRecord = index;
}

void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

// Only the pointers are rotated, never the record contents. With buffers A B C D, moving 3 to 0
// gives D A B C and moving 0 to 3 gives B C D A. The indices shift, so FCurrentRecord is
// forgotten; a caller that knows the cursor's place sets it afterwards.
void TDataSet::MoveBuffer(int from, int to) {
  auto begin = FBuffers.begin();
  if (from < to)
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  else if (from > to)
    std::rotate(begin + to, begin + from, begin + from + 1);
  FCurrentRecord = -1;
}

bool TDataSet::FetchFree(TGetMode mode) {
  bool found = false;
  try {
    found = GetRecord(FBuffers[FRecordCount], mode, true) == grOK;
  } catch (...) {
    CursorPosChanged();
    throw;
  }
  if (!found) CursorPosChanged();
  return found;
}

bool TDataSet::GetNextRecord() {
  // gmNext is relative to the cursor, which must therefore stand on the ring's last record. With
  // an empty ring the cursor is used where the caller left it, as First does after InternalFirst.
  if (FRecordCount > 0) SetCurrentRecord(FRecordCount - 1);
  if (!FetchFree(gmNext)) return false;
  if (FRecordCount == 0)
    ActivateBuffers();
  else if (FRecordCount < FBufferCount)
    ++FRecordCount;
  else
    MoveBuffer(0, FRecordCount);  // the oldest record's buffer becomes the spare
  FCurrentRecord = FRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0) SetCurrentRecord(0);
  if (!FetchFree(gmPrior)) return false;
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(FRecordCount, 0);
    // Not full: the ring grows and the active record keeps its record. Full: the newest
    // record fell into the spare and the active index now names the record before.
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
      ++FActiveRecord;
    }
  }
  FCurrentRecord = 0;
  return true;
}

void TDataSet::GetNextRecords() {
  while (FRecordCount < FBufferCount && GetNextRecord()) {
  }
}

void TDataSet::GetPriorRecords() {
  while (FRecordCount < FBufferCount && GetPriorRecord()) {
  }
}

void TDataSet::Resync(TResyncMode mode) {
  // The fetch goes into the spare, so a failed rmExact raises with the ring and the active record
  // untouched.
  TRecordBuffer buffer = FBuffers[FRecordCount];
  if (mode & rmExact) {
    CursorPosChanged();
    if (GetRecord(buffer, gmCurrent, false) != grOK) DatabaseError(DataTexts::SRecordNotFound, this);
  } else if (GetRecord(buffer, gmCurrent, false) != grOK &&
             GetRecord(buffer, gmNext, false) != grOK &&
             GetRecord(buffer, gmPrior, false) != grOK) {
    // Neither the current record nor a later or earlier one could be fetched, so the dataset shows
    // as empty.
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // How many earlier records to fetch first: with 10 buffers rmCenter asks for 4, otherwise the
  // active row keeps its index. Later records then fill the ring, and earlier ones take what room
  // remains. With 5 buffers, FActiveRecord 2 and the cursor on the last of many records, 2 earlier
  // ones come first, no later ones, then 2 more, which leaves the record at index 4.
  int count = (mode & rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  FCurrentRecord = 0;
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

// ---- Navigation ----

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecords();
  } catch (...) {
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  FBOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    // Each earlier record goes in front and pushes the active index up, so the last record stays
    // active: with 3 buffers and 10 records the ring ends as 8, 9, 10 with FActiveRecord 2.
    GetPriorRecords();
  } catch (...) {
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  FEOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  DoBeforeScroll();
  // On an empty dataset both flags are true, so every move ends here.
  if ((distance > 0 && FEOF) || (distance < 0 && FBOF) || distance == 0) return 0;
  FBOF = FEOF = false;
  int scrollCount = 0;  // how far the ring's records shifted, for the links
  try {
    while (distance > 0) {
      if (FActiveRecord < FRecordCount - 1) {
        ++FActiveRecord;
      } else {
        // Read before the fetch, which can change FRecordCount. Only a full ring drops its oldest
        // record and shifts the rest: with 5 full buffers, the active record at index 4 and enough
        // records after it, MoveBy(2) fetches twice, leaves FActiveRecord at 4 and reports a
        // scroll of -2.
        bool full = FRecordCount == FBufferCount;
        if (!GetNextRecord()) {
          // Running out of records is no error: the active record stays on the last one and
          // `moved` tells how far the move got.
          FEOF = true;
          break;
        }
        if (full) --scrollCount;
        FActiveRecord = FRecordCount - 1;
      }
      --distance;
      ++moved;
    }
    while (distance < 0) {
      if (FActiveRecord > 0) {
        --FActiveRecord;
      } else {
        bool full = FRecordCount == FBufferCount;
        if (!GetPriorRecord()) {
          FBOF = true;
          break;
        }
        if (full) ++scrollCount;
        FActiveRecord = 0;
      }
      ++distance;
      --moved;
    }
  } catch (...) {
    DataEvent(deDataSetScroll, scrollCount);
    throw;
  }
  DataEvent(deDataSetScroll, scrollCount);
  DoAfterScroll();
  return moved;
}

void TDataSet::SetRecNo(int) {}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      // Controls hand in their pending values first, since that can set FModified and so decide
      // between Post and Cancel.
      UpdateRecord();
      if (FModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// ---- Bookmarks ----

TBookmark TDataSet::GetBookmark() const {
  TRecordBuffer buffer = ActiveBuffer();
  // A buffer flagged bfInserted carries its neighbour's bookmark, so only bfCurrent buffers may
  // answer with theirs.
  if (!buffer || (FState != dsBrowse && FState != dsEdit && FState != dsInsert) ||
      GetBookmarkFlag(buffer) != bfCurrent)
    return {};
  TBookmark bookmark(static_cast<size_t>(FBookmarkSize));
  GetBookmarkData(buffer, bookmark.data());
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  // InternalGotoBookmark gets a bare pointer without a length, so a bookmark of another size must
  // be turned down here.
  if (static_cast<int>(bookmark.size()) != FBookmarkSize)
    DatabaseError(DataTexts::SRecordNotFound, this);
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.data());
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) const { return 0; }
bool TDataSet::BookmarkValid(const TBookmark&) const { return false; }

// ---- Editing ----

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(DataTexts::SDataSetReadOnly, this);
}

void TDataSet::CheckRequiredFields() {
  for (TField* field : FFields.FList)
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
        field->IsNull())
      DatabaseErrorFmt(DataTexts::SFieldRequired, {field->DisplayName()});
}

void TDataSet::CheckOperation(const std::function<void()>& operation,
                              const TDataSetErrorEvent& errorEvent, bool position) {
  // Left only by return or by an exception. daRetry goes round again, first putting the cursor
  // back if `position` is set and its place has become unknown. The action starts as daFail, so
  // without a handler the error is raised again.
  for (;;) {
    try {
      if (position) UpdateCursorPos();
      operation();
      return;
    } catch (EDatabaseError& error) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(*this, error, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(FBeforeInsert);
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // The new record is dropped and the ring shows the records around it again.
    SetState(dsBrowse);
    RecoverRing([this] { UpdateCursorPos(); });
    throw;
  }
  // Values set by OnNewRecord do not count as changes, so CheckBrowseMode cancels a new record
  // that nobody touched afterwards instead of posting it.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoEvent(FAfterInsert);
  DoAfterScroll();
}

void TDataSet::RecoverRing(const std::function<void()>& position) noexcept {
  try {
    position();
    // `position` may have moved the cursor through a hook, without FCurrentRecord following.
    CursorPosChanged();
    Resync(0);
  } catch (...) {
    // The failure being reported is the one that brought us here.
    ClearBuffers();
  }
}

void TDataSet::Insert() {
  BeginInsertAppend();
  TBookmark next;
  // Taken before the buffers move: afterwards the active index names the new record. An empty
  // `next` later tells the recovery that there was no record to return to.
  if (FRecordCount > 0) {
    next.resize(static_cast<size_t>(FBookmarkSize));
    GetBookmarkData(FBuffers[FActiveRecord], next.data());
  }
  // The spare becomes the new record's buffer at the active index. With a full ring A B C D, spare
  // S and active index 1, the result is A S B C with D as the spare, and FRecordCount stays 4.
  MoveBuffer(FRecordCount, FActiveRecord);
  TRecordBuffer buffer = FBuffers[FActiveRecord];
  try {
    InitRecord(buffer);
    if (FRecordCount == 0)
      SetBookmarkFlag(buffer, bfBOF);
    else
      SetBookmarkData(buffer, next.data());
    if (FRecordCount < FBufferCount) ++FRecordCount;
    InternalInsert();
  } catch (...) {
    // The ring holds a half-made buffer: fetch the records around the old active one again.
    RecoverRing([this, &next] {
      if (next.empty())
        InternalFirst();
      else
        InternalGotoBookmark(next.data());
    });
    throw;
  }
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = FBuffers[0];
  try {
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    FRecordCount = 1;
    FBOF = false;
    // The new buffer is the only one in the ring and flagged bfEOF, so the first step back goes
    // through InternalLast. The stored records then line up before it, and it stays active as the
    // last one.
    GetPriorRecords();
    InternalInsert();
  } catch (...) {
    RecoverRing([this] { InternalLast(); });
    throw;
  }
  EndInsertAppend();
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(FBeforeEdit);
  CheckOperation([this] { InternalEdit(); }, FOnEditError, true);
  GetCalcFields(ActiveBuffer());
  // Entered only after InternalEdit succeeded, so a refused edit leaves the dataset browsing.
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoEvent(FAfterEdit);
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(DataTexts::SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post() {
  UpdateRecord();
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoEvent(FBeforePost);
  CheckOperation(
      [this] {
        // Checked inside the operation, so a missing value reaches OnPostError, whose handler can
        // fill it in and answer daRetry.
        CheckRequiredFields();
        InternalPost();
      },
      FOnPostError, FState == dsEdit);
  SetState(dsBrowse);
  // The stored record may now stand elsewhere in the cursor's order, so its neighbours are fetched
  // again.
  Resync(0);
  DoEvent(FAfterPost);
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoEvent(FBeforeCancel);
  bool inserting = FState == dsInsert;
  if (inserting) DoBeforeScroll();
  // For a new record this leads to the record it was inserted before, or to an end of the data;
  // the resync then builds the ring from there and the unsaved buffer drops out.
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  DoEvent(FAfterCancel);
  if (inserting) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(DataTexts::SDataSetEmpty, this);
  CheckCanModify();
  DataEvent(deCheckBrowseMode, 0);
  DoEvent(FBeforeDelete);
  DoBeforeScroll();
  CheckOperation([this] { InternalDelete(); }, FOnDeleteError, true);
  SetState(dsBrowse);
  // The cursor stands on the record that followed the deleted one, which becomes active; when the
  // last record was deleted, the fallback to gmPrior picks the one before.
  Resync(0);
  DoEvent(FAfterDelete);
  DoAfterScroll();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoEvent(FBeforeRefresh);
  // Places the cursor before the refresh, since fetching ahead may have left it on another record
  // of the ring and the resync starts from the cursor.
  UpdateCursorPos();
  InternalRefresh();
  Resync(0);
  DoEvent(FAfterRefresh);
}

}  // namespace orv
