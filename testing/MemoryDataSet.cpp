#include "testing/MemoryDataSet.h"

#include <cstring>
#include <memory>

#include "platform/data/DataTexts.h"
#include "platform/data/FieldClasses.h"

namespace orv::testing {

namespace {

constexpr int IdSize = 8;

}  // namespace

TMemoryDataSet::TMemoryDataSet(TComponent* owner) : TDataSet(owner) {}

TMemoryDataSet::~TMemoryDataSet() { CloseQuietly(); }

void TMemoryDataSet::TraceEvents() {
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
  FFailures[hook] = Failure{nth, message, databaseError};
}

void TMemoryDataSet::Hook(const std::string& name) {
  FLog.push_back(name);
  auto it = FFailures.find(name);
  if (it == FFailures.end() || --it->second.Countdown != 0) return;
  Failure failure = it->second;
  FFailures.erase(it);
  if (failure.DatabaseError) throw EDatabaseError(failure.Message);
  throw Exception(failure.Message);
}

void TMemoryDataSet::DeleteRowBehind(int index) {
  FRows.erase(FRows.begin() + index);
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
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    std::unique_ptr<TField> sample(CreateDefaultField(FieldDefs().Items(i), nullptr));
    FOffsets.push_back(FImageSize);
    FSizes.push_back(sample ? sample->DataSize() : 0);
    FImageSize += 1 + FSizes.back();
  }
  for (int i = 0; i < FieldCount(); ++i) {
    const TField* field = Fields()[i];
    if (field->FieldNo() > 0 && field->DataSize() != FSizes[field->FieldNo() - 1])
      DatabaseErrorFmt("Size mismatch for field '%s'", {field->DisplayName()}, this);
  }
  SetBookmarkSize(IdSize);
  FPos = -1;
  FLost = false;
}

void TMemoryDataSet::InternalClose() {
  Hook("InternalClose");
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FCursorOpen = false;
}

TRecordBuffer TMemoryDataSet::AllocRecordBuffer() {
  return new uint8_t[static_cast<size_t>(FImageSize) + IdSize + 1]();
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  Hook("InternalInitRecord");
  std::memset(buffer, 0, static_cast<size_t>(FImageSize));
  for (int offset : FOffsets) buffer[offset] = 1;
}

uint64_t TMemoryDataSet::IdOf(TRecordBuffer buffer) const {
  uint64_t id;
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

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  ++FFetches;
  int count = RowCount();
  if (FLost) {
    FLost = false;
    if (mode == gmCurrent) return grError;
    FPos = mode == gmNext ? count : -1;
    return mode == gmNext ? grEOF : grBOF;
  }
  if (mode == gmNext) FPos = std::min(FPos + 1, count);
  if (mode == gmPrior) FPos = std::max(FPos - 1, -1);
  if (FPos < 0) return grBOF;
  if (FPos >= count) return grEOF;
  const Row& row = FRows[static_cast<size_t>(FPos)];
  std::memcpy(buffer, row.Image.data(), row.Image.size());
  std::memcpy(buffer + FImageSize, &row.Id, IdSize);
  SetBookmarkFlag(buffer, bfCurrent);
  return grOK;
}

void TMemoryDataSet::InternalFirst() {
  Hook("InternalFirst");
  FPos = -1;
  FLost = false;
}

void TMemoryDataSet::InternalLast() {
  Hook("InternalLast");
  FPos = RowCount();
  FLost = false;
}

void TMemoryDataSet::InternalGotoBookmark(const uint8_t* bookmark) {
  Hook("InternalGotoBookmark");
  uint64_t id;
  std::memcpy(&id, bookmark, IdSize);
  int index = IndexOf(id);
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
  if (bookmark1.empty() || bookmark2.empty())
    return bookmark1.empty() == bookmark2.empty() ? 0 : (bookmark1.empty() ? 1 : -1);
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
  return index < 0 ? -1 : index + 1;
}

void TMemoryDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value < 1 || value > RowCount()) DatabaseError(DataTexts::SRecordNotFound, this);
  DoBeforeScroll();
  FPos = value - 1;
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
    default:
      return nullptr;
  }
}

bool TMemoryDataSet::GetFieldData(const TField* field, void* buffer) const {
  TRecordBuffer record = StateBuffer();
  int index = field->FieldNo() - 1;
  if (!record || index < 0 || index >= static_cast<int>(FOffsets.size())) return false;
  const uint8_t* slot = record + FOffsets[index];
  if (slot[0] != 0) return false;
  if (buffer) std::memcpy(buffer, slot + 1, static_cast<size_t>(FSizes[index]));
  return true;
}

void TMemoryDataSet::SetFieldData(TField* field, const void* buffer) {
  TDataSetState state = State();
  if (state != dsEdit && state != dsInsert) DatabaseError(DataTexts::SNotEditing, this);
  TRecordBuffer record = StateBuffer();
  int index = field->FieldNo() - 1;
  if (!record || index < 0 || index >= static_cast<int>(FOffsets.size()))
    DatabaseErrorFmt(DataTexts::SFieldNotFound, {field->DisplayName()}, this);
  field->Validate(buffer);
  uint8_t* slot = record + FOffsets[index];
  slot[0] = buffer ? 0 : 1;
  if (buffer)
    std::memcpy(slot + 1, buffer, static_cast<size_t>(FSizes[index]));
  else
    std::memset(slot + 1, 0, static_cast<size_t>(FSizes[index]));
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
  if (State() == dsInsert) {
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
    FRows.insert(FRows.begin() + at, Row{++FLastId, std::move(image)});
    FPos = at;
  } else {
    int index = IndexOf(IdOf(buffer));
    if (index < 0) DatabaseError(DataTexts::SRecordNotFound, this);
    FRows[static_cast<size_t>(index)].Image = std::move(image);
    FPos = index;
  }
  FLost = false;
}

void TMemoryDataSet::InternalDelete() {
  Hook("InternalDelete");
  if (FLost || FPos < 0 || FPos >= RowCount()) DatabaseError(DataTexts::SRecordNotFound, this);
  FRows.erase(FRows.begin() + FPos);
}

void TMemoryDataSet::InternalHandleException() noexcept {
  FLog.emplace_back("InternalHandleException");
  TDataSet::InternalHandleException();
}

}  // namespace orv::testing
