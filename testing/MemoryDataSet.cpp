/*
 * Serves rows held as byte images in FRows to the TDataSet base by copying them into record
 * buffers. Opening computes the layout (FOffsets, FSizes, FImageSize) on which buffer access
 * depends. GetRecord then moves FPos to a visible row and loads it; field and BLOB writes change
 * only the buffer, until InternalPost copies its image and BLOB values back into FRows. Indexes
 * shift as rows come and go, so buffers and bookmarks carry the row id, which IndexOf turns into
 * an index again. Hook runs first in the methods that use it, so an injected failure raises before
 * they change anything.
 */
#include "testing/MemoryDataSet.h"

#include <cstring>
#include <memory>

#include "engine/foundations/OrvBytesStream.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DataTexts.h"
#include "platform/data/FieldClasses.h"

namespace orv::testing {

namespace {

constexpr int IdSize = 8;

}  // namespace

TMemoryDataSet::TMemoryDataSet(TComponent* owner) : TDataSet(owner) {
  // Visible depends on the master's record, so a change of the master restarts the fetch at the
  // first row.
  FMasterLink.SetOnMasterChange([this] { First(); });
  FMasterLink.SetOnMasterDisable([this] { First(); });
}

// Closing has to happen here, while this class's overrides and members still exist; in the base
// destructor they are gone.
TMemoryDataSet::~TMemoryDataSet() { CloseQuietly(); }

void TMemoryDataSet::TraceEvents() {
  // The handler keeps only the pointer to the name, so the name must outlive the dataset, as a
  // string literal does.
  auto trace = [this](const char* name) {
    return [this, name](TDataSet&) { FLog.emplace_back(name); };
  };
  SetBeforeOpen(trace("BeforeOpen"));
  SetAfterOpen(trace("AfterOpen"));
  SetBeforeClose(trace("BeforeClose"));
  SetAfterClose(trace("AfterClose"));
  SetBeforeInsert(trace("BeforeInsert"));
  SetAfterInsert(trace("AfterInsert"));
  SetBeforeEdit(trace("BeforeEdit"));
  SetAfterEdit(trace("AfterEdit"));
  SetBeforePost(trace("BeforePost"));
  SetAfterPost(trace("AfterPost"));
  SetBeforeCancel(trace("BeforeCancel"));
  SetAfterCancel(trace("AfterCancel"));
  SetBeforeDelete(trace("BeforeDelete"));
  SetAfterDelete(trace("AfterDelete"));
  SetBeforeScroll(trace("BeforeScroll"));
  SetAfterScroll(trace("AfterScroll"));
  SetBeforeRefresh(trace("BeforeRefresh"));
  SetAfterRefresh(trace("AfterRefresh"));
  SetOnNewRecord(trace("OnNewRecord"));
}

void TMemoryDataSet::FailOn(const std::string& hook, int nth, const std::string& message,
                            bool databaseError) {
  // One failure is kept per hook: a second call for the same hook replaces the first.
  FFailures[hook] = Failure{nth, message, databaseError};
}

void TMemoryDataSet::Hook(const std::string& name) {
  FLog.push_back(name);
  auto it = FFailures.find(name);
  // With nth = 2, the first call lowers the countdown to 1 and returns; the second reaches 0 and
  // raises.
  if (it == FFailures.end() || --it->second.Countdown != 0) return;
  // Copied because the erase destroys the entry; erasing it makes the failure happen once.
  Failure failure = it->second;
  FFailures.erase(it);
  if (failure.DatabaseError) throw EDatabaseError(failure.Message);
  throw Exception(failure.Message);
}

void TMemoryDataSet::DeleteRowBehind(int index) {
  FRows.erase(FRows.begin() + index);
  // Rows behind the removed one slide down: with FPos 3 and index 1, the same row is now at 2.
  if (FPos > index) --FPos;
}

// ---- Layout and buffers ----

void TMemoryDataSet::InternalInitFieldDefs() { Hook("InternalInitFieldDefs"); }

void TMemoryDataSet::InternalOpen() {
  Hook("InternalOpen");
  FCursorOpen = true;
  FieldDefs().Update();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  FOffsets.clear();
  FSizes.clear();
  FImageSize = 0;
  // Each definition takes a NULL byte plus its native size: sizes 4 and 8 give offsets 0 and 5 and
  // an image of 14 bytes. A temporary field supplies the size, and a definition that yields no
  // field counts as size 0.
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    std::unique_ptr<TField> sample(CreateDefaultField(FieldDefs().Items(i), nullptr));
    FOffsets.push_back(FImageSize);
    FSizes.push_back(sample ? sample->DataSize() : 0);
    FImageSize += 1 + FSizes.back();
  }
  for (int i = 0; i < FieldCount(); ++i) {
    const TField* field = Fields()[i];
    // GetFieldData copies FSizes bytes into the caller's buffer, so a field with another size than
    // its definition must not get through.
    if (field->FieldNo() > 0 && field->DataSize() != FSizes[field->FieldNo() - 1])
      DatabaseErrorFmt("Size mismatch for field '%s'", {field->DisplayName()}, this);
  }
  SetBookmarkSize(IdSize);
  // As large as a buffer from AllocRecordBuffer, because Visible loads rows into it and runs the
  // filter on it.
  FScratch.assign(static_cast<size_t>(FImageSize + IdSize + 1 + CalcFieldsSize()), 0);
  FPos = -1;
  FLost = false;
}

void TMemoryDataSet::InternalClose() {
  Hook("InternalClose");
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  // FBlobs is keyed by buffer address, so the entry is removed while the address still belongs to
  // this buffer.
  FBlobs.erase(FScratch.data());
  FScratch.clear();
  FCursorOpen = false;
}

TRecordBuffer TMemoryDataSet::AllocRecordBuffer() {
  // The trailing () zeroes the buffer, so it starts with id 0, which no row has: ids begin at 1.
  return new uint8_t[static_cast<size_t>(FImageSize + IdSize + 1 + CalcFieldsSize())]();
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // A later allocation may get the same address and must not find old BLOB values there;
  // TBlobStream also takes a missing entry to mean that the buffer is gone.
  FBlobs.erase(buffer);
  delete[] buffer;
  buffer = nullptr;
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  Hook("InternalInitRecord");
  std::memset(buffer, 0, static_cast<size_t>(FImageSize));
  // After the memset a flag of 0 would mean "has a value", so each field is marked NULL
  // explicitly. The id and bookmark flag are left as they were.
  for (int offset : FOffsets) buffer[offset] = 1;
  FBlobs[buffer].assign(FOffsets.size(), {});
}

uint8_t* TMemoryDataSet::CalcArea(TRecordBuffer buffer) const {
  return buffer + FImageSize + IdSize + 1;
}

void TMemoryDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(CalcArea(buffer), 0, static_cast<size_t>(CalcFieldsSize()));
}

uint64_t TMemoryDataSet::IdOf(TRecordBuffer buffer) const {
  uint64_t id;
  // Copied bytewise because the id may lie at an unaligned offset, such as 14.
  std::memcpy(&id, buffer + FImageSize, IdSize);
  return id;
}

void TMemoryDataSet::GetBookmarkData(TRecordBuffer buffer, uint8_t* data) const {
  std::memcpy(data, buffer + FImageSize, IdSize);
}

void TMemoryDataSet::SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) {
  std::memcpy(buffer + FImageSize, data, IdSize);
}

TBookmarkFlag TMemoryDataSet::GetBookmarkFlag(TRecordBuffer buffer) const {
  return static_cast<TBookmarkFlag>(buffer[FImageSize + IdSize]);
}

void TMemoryDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  buffer[FImageSize + IdSize] = flag;
}

// ---- The cursor ----

int TMemoryDataSet::IndexOf(uint64_t id) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].Id == id) return static_cast<int>(i);
  return -1;
}

// Leaves the calculated area alone, so a caller that needs calculated fields has to compute them
// afterwards.
void TMemoryDataSet::LoadRow(const Row& row, TRecordBuffer buffer) {
  std::memcpy(buffer, row.Image.data(), row.Image.size());
  std::memcpy(buffer + FImageSize, &row.Id, IdSize);
  SetBookmarkFlag(buffer, bfCurrent);
  FBlobs[buffer] = row.Blobs;
}

// Overwrites the buffer even when the answer is false, so never pass one whose content is still
// needed.
bool TMemoryDataSet::Visible(int index, TRecordBuffer buffer) {
  LoadRow(FRows[static_cast<size_t>(index)], buffer);
  if (FMasterLink.DataSource()) {
    if (!FMasterLink.Active() || FMasterLink.Fields().empty()) return false;
    std::vector<TVariant> keys;
    for (const TField* field : FMasterLink.Fields()) keys.push_back(field->Value());
    if (!RecordMatches(buffer, GetFieldList(FDetailFields), keys, 0)) return false;
  }
  // Without Filtered or a running FindRecord the record filter is not consulted at all.
  return !(Filtered() || FFindActive) || InternalFilterRecord(buffer);
}

int TMemoryDataSet::VisibleBefore(int index) const {
  // Counting changes only the scratch buffer and its BLOB entry, not the cursor. It does run the
  // filter for each row it tests.
  auto* self = const_cast<TMemoryDataSet*>(this);
  int count = 0;
  for (int i = 0; i < index; ++i)
    if (self->Visible(i, self->FScratch.data())) ++count;
  return count;
}

int TMemoryDataSet::GetRecordCount() const { return VisibleBefore(RowCount()); }

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  ++FFetches;
  int count = RowCount();
  // The cursor's row has vanished: gmCurrent reports an error, gmNext goes to the end and gmPrior
  // to the beginning. The flag is cleared, so this is reported once.
  if (FLost) {
    FLost = false;
    if (mode == gmCurrent) return grError;
    FPos = mode == gmNext ? count : -1;
    return mode == gmNext ? grEOF : grBOF;
  }
  if (mode == gmCurrent && FPos >= 0 && FPos < count && !Visible(FPos, buffer)) return grError;
  // Moves at least one row and then past hidden ones: from 0, with row 1 hidden, it stops at 2.
  // The clamp to count keeps repeated calls at the end from running further.
  if (mode == gmNext)
    do FPos = std::min(FPos + 1, count);
    while (FPos < count && !Visible(FPos, buffer));
  if (mode == gmPrior)
    do FPos = std::max(FPos - 1, -1);
    while (FPos >= 0 && !Visible(FPos, buffer));
  if (FPos < 0) return grBOF;
  if (FPos >= count) return grEOF;
  LoadRow(FRows[static_cast<size_t>(FPos)], buffer);
  GetCalcFields(buffer);
  return grOK;
}

void TMemoryDataSet::InternalFirst() {
  Hook("InternalFirst");
  // Before the first row, so that a following gmNext tests row 0.
  FPos = -1;
  FLost = false;
}

void TMemoryDataSet::InternalLast() {
  Hook("InternalLast");
  // Behind the last row, so that a following gmPrior tests the last one.
  FPos = RowCount();
  FLost = false;
}

void TMemoryDataSet::InternalGotoBookmark(const uint8_t* bookmark) {
  Hook("InternalGotoBookmark");
  uint64_t id;
  std::memcpy(&id, bookmark, IdSize);
  int index = IndexOf(id);
  // When the row is gone FPos keeps its old value and FLost tells the next GetRecord not to trust
  // it.
  FLost = index < 0;
  if (!FLost) FPos = index;
}

void TMemoryDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  Hook("InternalSetToRecord");
  uint64_t id = IdOf(buffer);
  int index = IndexOf(id);
  FLost = index < 0;
  if (!FLost) FPos = index;
}

int TMemoryDataSet::BookmarkIndex(const TBookmark& bookmark) const {
  if (bookmark.size() != IdSize) return -1;
  uint64_t id;
  std::memcpy(&id, bookmark.data(), IdSize);
  return IndexOf(id);
}

int TMemoryDataSet::CompareBookmarks(const TBookmark& bookmark1,
                                     const TBookmark& bookmark2) const {
  // An empty bookmark sorts after one that is not empty; two empty ones are equal.
  if (bookmark1.empty() || bookmark2.empty())
    return bookmark1.empty() == bookmark2.empty() ? 0 : (bookmark1.empty() ? 1 : -1);
  // Compares positions, not ids, since an inserted row with a higher id may stand further up. A
  // row that is gone has index -1 and sorts before existing ones.
  int a = BookmarkIndex(bookmark1), b = BookmarkIndex(bookmark2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TMemoryDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return Active() && BookmarkIndex(bookmark) >= 0;
}

int TMemoryDataSet::GetRecNo() const {
  TRecordBuffer buffer = ActiveBuffer();
  if (State() == dsInsert || !buffer || GetBookmarkFlag(buffer) != bfCurrent) return -1;
  int index = IndexOf(IdOf(buffer));
  // RecNo is 1-based over visible rows: index 4 with one hidden row before it gives 3 + 1 = 4.
  return index < 0 ? -1 : VisibleBefore(index) + 1;
}

void TMemoryDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  int index = 0;
  for (int seen = 0; index < RowCount(); ++index)
    if (Visible(index, FScratch.data()) && ++seen == value) break;
  // Checked before the scroll event and the move, so a bad number leaves the cursor where it was.
  if (value < 1 || index == RowCount()) DatabaseError(DataTexts::SRecordNotFound, this);
  DoBeforeScroll();
  FPos = index;
  FLost = false;
  CursorPosChanged();
  Resync(rmCenter);
  DoAfterScroll();
}

// ---- Field values ----

TRecordBuffer TMemoryDataSet::StateBuffer() const {
  switch (State()) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
      return CalcBuffer();
    case dsFilter:
      return FilterBuffer();
    default:
      return nullptr;
  }
}

bool TMemoryDataSet::GetFieldData(const TField* field, void* buffer) const {
  TRecordBuffer record = StateBuffer();
  // Calculated and lookup values live in the calculated area, outside the image that InternalPost
  // stores.
  if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
    return record && GetCalcFieldData(field, CalcArea(record), buffer);
  int index = field->FieldNo() - 1;
  if (!record || index < 0 || index >= static_cast<int>(FOffsets.size())) return false;
  const uint8_t* slot = record + FOffsets[index];
  if (slot[0] != 0) return false;
  // False means NULL or no record; a null buffer asks only whether there is a value.
  if (buffer) std::memcpy(buffer, slot + 1, static_cast<size_t>(FSizes[index]));
  return true;
}

void TMemoryDataSet::SetFieldData(TField* field, const void* buffer) {
  TDataSetState state = State();
  if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
    if (state != dsEdit && state != dsInsert && state != dsCalcFields)
      DatabaseError(DataTexts::SNotEditing, this);
    field->Validate(buffer);
    SetCalcFieldData(field, CalcArea(StateBuffer()), buffer);
    // Values written while calculating are not announced as field changes; those written by an
    // edit are.
    if (state != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
    return;
  }
  if (state != dsEdit && state != dsInsert) DatabaseError(DataTexts::SNotEditing, this);
  TRecordBuffer record = StateBuffer();
  int index = field->FieldNo() - 1;
  if (!record || index < 0 || index >= static_cast<int>(FOffsets.size()))
    DatabaseErrorFmt(DataTexts::SFieldNotFound, {field->DisplayName()}, this);
  // Validation precedes the write, so when it raises, the old value is still in the buffer.
  field->Validate(buffer);
  uint8_t* slot = record + FOffsets[index];
  slot[0] = buffer ? 0 : 1;
  if (buffer)
    std::memcpy(slot + 1, buffer, static_cast<size_t>(FSizes[index]));
  else
    std::memset(slot + 1, 0, static_cast<size_t>(FSizes[index]));
  auto blobs = FBlobs.find(record);
  // Clears the BLOB bytes too, or they would remain beside a field marked NULL.
  if (!buffer && blobs != FBlobs.end() && index < static_cast<int>(blobs->second.size()))
    blobs->second[static_cast<size_t>(index)].clear();
  DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

// ---- Record operations ----

void TMemoryDataSet::InternalInsert() { Hook("InternalInsert"); }
void TMemoryDataSet::InternalEdit() { Hook("InternalEdit"); }
void TMemoryDataSet::InternalCancel() { Hook("InternalCancel"); }
void TMemoryDataSet::InternalRefresh() { Hook("InternalRefresh"); }

void TMemoryDataSet::InternalPost() {
  Hook("InternalPost");
  TRecordBuffer buffer = ActiveBuffer();
  std::vector<uint8_t> image(buffer, buffer + FImageSize);
  TBlobValues blobs = FBlobs[buffer];
  if (State() == dsInsert) {
    // A new row goes to the end unless the flag says otherwise: bfBOF puts it first, bfInserted
    // before the row whose id the buffer carries. With ids 1, 2, 3 and carried id 2, the order
    // becomes 1, 4, 2, 3.
    int at = RowCount();
    switch (GetBookmarkFlag(buffer)) {
      case bfBOF: at = 0; break;
      case bfInserted: {
        int next = IndexOf(IdOf(buffer));
        if (next >= 0) at = next;
        break;
      }
      default: break;
    }
    FRows.insert(FRows.begin() + at, Row{++FLastId, std::move(image), std::move(blobs)});
    FPos = at;
  } else {
    // Found by id rather than by FPos, since DeleteRowBehind may have removed the row during the
    // edit.
    int index = IndexOf(IdOf(buffer));
    if (index < 0) DatabaseError(DataTexts::SRecordNotFound, this);
    FRows[static_cast<size_t>(index)].Image = std::move(image);
    FRows[static_cast<size_t>(index)].Blobs = std::move(blobs);
    FPos = index;
  }
  FLost = false;
}

void TMemoryDataSet::InternalDelete() {
  Hook("InternalDelete");
  if (FLost || FPos < 0 || FPos >= RowCount()) DatabaseError(DataTexts::SRecordNotFound, this);
  // FPos stays, so it now denotes the row that followed, or the end if the last row was deleted.
  FRows.erase(FRows.begin() + FPos);
}

void TMemoryDataSet::InternalHandleException() noexcept {
  // Logs directly instead of through Hook, which can raise; an exception leaving a noexcept method
  // ends the program.
  FLog.emplace_back("InternalHandleException");
  TDataSet::InternalHandleException();
}

// ---- Filters and searches ----

void TMemoryDataSet::CheckFilterText(bool filtered, const std::string& text) const {
  if (filtered && !text.empty()) DatabaseErrorFmt(DataTexts::SFilterTextUnsupported, {text}, this);
}

void TMemoryDataSet::SetFilterText(const std::string& value) {
  if (Active()) CheckBrowseMode();
  // Checked before the base stores the text, so a refused text leaves the old one in place.
  CheckFilterText(Filtered(), value);
  TDataSet::SetFilterText(value);
}

void TMemoryDataSet::SetFiltered(bool value) {
  if (Active()) CheckBrowseMode();
  CheckFilterText(value, Filter());
  TDataSet::SetFiltered(value);
  if (!Active()) return;
  // Switching the filter on may hide the current row, so it starts over at the first; switching it
  // off hides nothing.
  if (value)
    First();
  else
    Refresh();
}

void TMemoryDataSet::SetFilterOptions(TFilterOptions value) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetFilterOptions(value);
}

void TMemoryDataSet::SetOnFilterRecord(TFilterRecordEvent value) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetOnFilterRecord(std::move(value));
  if (Active() && Filtered()) First();
}

bool TMemoryDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();
  if (!Filtered()) {
    // Lets Visible apply the record filter for this search only, although Filtered is off.
    CheckFilterText(true, Filter());
    FFindActive = true;
  }
  TGetResult result;
  try {
    TRecordBuffer buffer = TempBuffer();
    if (restart) {
      if (goForward)
        InternalFirst();
      else
        InternalLast();
    }
    // Fetches into the temporary buffer, so an unsuccessful search does not overwrite the active
    // record.
    result = GetRecord(buffer, goForward ? gmNext : gmPrior, true);
  } catch (...) {
    FFindActive = false;
    throw;
  }
  // Must be off before Resync, or the rows fetched around the found one would be filtered too. The
  // catch above clears it for the same reason when a hook or the filter raises.
  FFindActive = false;
  if (result != grOK) return false;
  Resync(rmExact | rmCenter);
  SetFound(true);
  DoAfterScroll();
  return true;
}

// ---- Master and detail ----

void TMemoryDataSet::SetMasterSource(TDataSource* source) {
  if (source && IsLinkedTo(source)) DatabaseError(DataTexts::SCircularDataLink, this);
  FMasterLink.SetDataSource(source);
}

void TMemoryDataSet::SetMasterFields(const std::string& masterFields,
                                     const std::string& detailFields) {
  // Stored before the link gets its fields, so that a refetch caused by the link already compares
  // the new detail fields.
  FDetailFields = detailFields;
  FMasterLink.SetFieldNames(masterFields);
}

// ---- BLOB values ----

// A stream over a copy of one BLOB value; a write stream that changed it stores it back into
// the record buffer when freed, marks the field Modified and sends deFieldChange.
class TMemoryDataSet::TBlobStream : public TOrvBytesStream<std::vector<uint8_t>> {
public:
  TBlobStream(TMemoryDataSet& dataSet, TField* field, TRecordBuffer record, int index,
              TBlobStreamMode mode)
      : FDataSet(dataSet), FField(field), FRecord(record), FIndex(index), FMode(mode) {
    if (!record) return;
    // Counts as modified without any Write, so freeing an untouched bmWrite stream leaves the BLOB
    // NULL.
    if (mode == bmWrite)
      FModified = true;  // emptied at once
    else
      Bytes = dataSet.FBlobs[record][static_cast<size_t>(index)];
  }
  ~TBlobStream() override {
    // A buffer given back meanwhile (the dataset closed) keeps nothing.
    auto values = FDataSet.FBlobs.find(FRecord);
    if (!FModified || values == FDataSet.FBlobs.end()) return;
    uint8_t* slot = FRecord + FDataSet.FOffsets[static_cast<size_t>(FIndex)];
    slot[0] = Bytes.empty() ? 1 : 0;
    values->second[static_cast<size_t>(FIndex)] = std::move(Bytes);
    if (auto* blob = dynamic_cast<TBlobField*>(FField)) blob->SetModified(true);
    // An exception leaving a destructor would end the program, so it is passed to the dataset's
    // handler.
    try {
      FDataSet.DataEvent(deFieldChange, reinterpret_cast<intptr_t>(FField));
    } catch (...) {
      FDataSet.InternalHandleException();
    }
  }

  void SetSize(int64_t newSize) override {
    // A read stream, or one without a record, ignores resizing, and Write reports 0 bytes.
    if (!Writable()) return;
    TOrvBytesStream::SetSize(newSize);
    FModified = true;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (!Writable()) return 0;
    int32_t written = TOrvBytesStream::Write(buffer, count);
    if (written > 0) FModified = true;
    return written;
  }

private:
  bool Writable() const { return FRecord && FMode != bmRead; }

  TMemoryDataSet& FDataSet;
  TField* FField;
  TRecordBuffer FRecord;
  int FIndex;
  TBlobStreamMode FMode;
  bool FModified = false;
};

std::unique_ptr<TStream> TMemoryDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (mode != bmRead && State() != dsEdit && State() != dsInsert)
    DatabaseError(DataTexts::SNotEditing, this);
  int index = field->FieldNo() - 1;
  if (index < 0 || index >= static_cast<int>(FOffsets.size()))
    DatabaseErrorFmt(DataTexts::SFieldNotFound, {field->DisplayName()}, this);
  TRecordBuffer record = StateBuffer();
  // Gives the buffer one BLOB slot per definition, because the stream indexes them directly.
  if (record && FBlobs[record].size() != FOffsets.size()) FBlobs[record].resize(FOffsets.size());
  // The stream refers to this dataset and uses it when freed, so it must be freed before the
  // dataset is destroyed.
  return std::make_unique<TBlobStream>(*this, field, record, index, mode);
}

}  // namespace orv::testing
