/*
 * Passes a dataset's state and data events down to its sources, and from each source to its links
 * and handlers. State is pulled: on deUpdateState each level reads the state of the level above,
 * stores it and then tells those below. Buffer counts travel the other way, the dataset taking the
 * largest that its links ask for. A link shows a window of the dataset's buffers and shifts it to
 * keep the active record inside. A master link builds on this to tell a detail dataset when its
 * master fields may have changed.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"

namespace orv {

namespace {

// Compares addresses only and does not look into the item, so it can be asked about an object that
// may already be gone.
template <typename List, typename Item>
bool Contains(const List& list, const Item* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Walks from `source` along master sources, calling `stop` with each source and the dataset it
// shows, up to a True answer (True), the chain's end or a dataset already seen (False).
template <typename Stop>
bool WalkMasterChain(const TDataSource* source, Stop stop) {
  std::vector<const TDataSet*> seen;
  while (source) {
    const TDataSet* dataSet = source->DataSet();
    // The source is offered before the check for repeats, so the source that closes a loop is
    // still tested before the walk ends.
    if (stop(source, dataSet)) return true;
    if (!dataSet || Contains(seen, dataSet)) break;
    seen.push_back(dataSet);
    source = dataSet->GetDataSource();
  }
  return false;
}

}  // namespace

// ---- TDataSet's side ----

void TDataSet::NotifyDataSources(TDataEvent event, intptr_t info) {
  if (FDisableCount > 0) {
    FEventsHeld = true;
    // Fields may have been made anew: the links must look at them again.
    if ((event == deUpdateState && FState == dsInactive) || event == deLayoutChange)
      FLayoutHeld = true;
    return;
  }
  // Handlers may attach or detach sources while this runs, so the loop walks a copy and skips a
  // source that has since left the real list.
  std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* source : sources)
    if (Contains(FDataSources, source)) source->DataEvent(event, info);
}

void TDataSet::DisableControls() {
  // Calls nest, and only the outermost records the state that EnableControls will compare with.
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEventsHeld = FLayoutHeld = false;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  // A surplus call is ignored, and inner calls only lower the count.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  bool held = FEventsHeld, layout = FLayoutHeld;
  // The flags are cleared before notifying, because a handler may disable the controls again and
  // start a new round.
  FEventsHeld = FLayoutHeld = false;
  // State goes first, since inactive links ignore data events. After a close and reopen under
  // DisableControls the state is dsBrowse on both sides, so nothing is sent here, but the held
  // layout flag still makes the links look at their fields again.
  if (FDisableState != FState) NotifyDataSources(deUpdateState, 0);
  if (held) NotifyDataSources(layout ? deLayoutChange : deDataSetChange, 0);
}

bool TDataSet::IsLinkedTo(const TDataSource* source) const {
  return WalkMasterChain(source, [this](const TDataSource*, const TDataSet* dataSet) {
    return dataSet == this;
  });
}

// Takes the maximum over the links of all the sources: counts of 1, 5 and 3 give 5. Without links
// the dataset keeps its own count.
void TDataSet::UpdateBufferCount() {
  int count = 0;
  for (const TDataSource* source : FDataSources)
    for (const TDataLink* link : source->FLinks) count = std::max(count, link->BufferCount());
  if (count > 0) SetBufferCount(count);
}

void TDataSet::DetachDataSources() noexcept {
  std::vector<TDataSource*> sources;
  sources.swap(FDataSources);
  for (TDataSource* source : sources) {
    // With the dataset cleared first, UpdateState resolves to dsInactive without touching it.
    // Errors are handled per source, so the others are still told, and nothing may escape a
    // noexcept function.
    source->FDataSet = nullptr;
    try {
      source->UpdateState();
    } catch (...) {
      HandleException(source);
    }
  }
}

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  // Going away: the links hear of it, the handlers no longer.
  FOnDataChange = nullptr;
  FOnStateChange = nullptr;
  try {
    SetDataSet(nullptr);
  } catch (...) {
    HandleException(this);
  }
  // Each link is taken off the list before it reacts, so the loop ends even if its UpdateState
  // raises. Without a source the link turns inactive.
  while (!FLinks.empty()) {
    TDataLink* link = FLinks.back();
    FLinks.pop_back();
    link->FDataSource = nullptr;
    try {
      link->UpdateState();
    } catch (...) {
      HandleException(this);
    }
  }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  // Checked before anything changes, so a refused dataset leaves the source as it was.
  if (dataSet && IsLinkedTo(dataSet)) DatabaseError(DataTexts::SCircularDataLink, this);
  if (FDataSet) {
    auto& list = FDataSet->FDataSources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FDataSet = dataSet;
  if (dataSet) {
    dataSet->FDataSources.push_back(this);
    // The buffers are enlarged before UpdateState activates the links, which fit their windows to
    // the dataset's buffer count.
    dataSet->UpdateBufferCount();
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool value) {
  FEnabled = value;
  UpdateState();
}

void TDataSource::Edit() {
  // FState is dsBrowse only when UpdateState found a dataset, so no null check is needed here.
  if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const {
  return dataSet && WalkMasterChain(dataSet->GetDataSource(),
                                    [this](const TDataSource* source, const TDataSet*) {
                                      return source == this;
                                    });
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // The links hear an event before the handler does. Events outside the switch, such as
  // deUpdateRecord, reach the links only.
  if (FState == dsInactive) return;
  NotifyLinks(event, info);
  if (!FOnDataChange) return;
  switch (event) {
    case deFieldChange: FOnDataChange(*this, reinterpret_cast<TField*>(info)); break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: FOnDataChange(*this, nullptr); break;
    default: break;
  }
}

void TDataSource::UpdateState() {
  SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (FState == value) return;
  TDataSetState prior = FState;
  // Stored before the links are told, because they read it back through State().
  FState = value;
  NotifyLinks(deUpdateState, 0);
  if (IsDestroying()) return;
  if (FOnStateChange) FOnStateChange(*this);
  // Becoming active also brings new data into view, so the data handler follows the state handler.
  if (prior == dsInactive && FOnDataChange) FOnDataChange(*this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent event, intptr_t info) {
  // Single-record links (detail links, edits) first, then those that show several records.
  std::vector<TDataLink*> links = FLinks;
  for (bool several : {false, true})
    for (TDataLink* link : links)
      if ((link->BufferCount() > 1) == several && Contains(FLinks, link))
        link->DataEvent(event, info);
}

void TDataSource::AddLink(TDataLink* link) {
  FLinks.push_back(link);
  link->FDataSource = this;
  if (FDataSet) FDataSet->UpdateBufferCount();
  link->UpdateState();
}

// Only cuts the connection. The caller still has to update the link's state and the dataset's
// buffer count, as SetDataSource does.
void TDataSource::RemoveLink(TDataLink* link) {
  FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
  link->FDataSource = nullptr;
}

// ---- TDataLink ----

TDataLink::~TDataLink() {
  if (!FDataSource) return;
  TDataSource* source = FDataSource;
  source->RemoveLink(this);
  try {
    if (source->DataSet()) source->DataSet()->UpdateBufferCount();
  } catch (...) {
    HandleException(source);
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource) {
    TDataSource* old = FDataSource;
    old->RemoveLink(this);
    // The link now has no source and goes inactive here. Moving between two active sources
    // therefore calls ActiveChanged twice, once for leaving and once for arriving.
    UpdateState();
    if (old->DataSet()) old->DataSet()->UpdateBufferCount();
  }
  if (source) source->AddLink(this);
}

void TDataLink::SetBufferCount(int value) {
  value = std::max(value, 1);
  if (value == FBufferCount) return;
  FBufferCount = value;
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  // The window is fitted to the new size first, then again below, as resizing the dataset's
  // buffers may shift its active record.
  if (FActive) UpdateRange();
  dataSet->UpdateBufferCount();
  if (FActive) UpdateRange();
}

int TDataLink::ActiveRecord() const {
  if (!FActive || FDataSource->State() == dsSetKey) return 0;
  return DataSet()->FActiveRecord - FFirstRecord;
}

// Moves only the dataset's active buffer index, not its cursor. With the window starting at 2,
// value 1 means buffer 3, which must hold a record.
void TDataLink::SetActiveRecord(int value) {
  if (!FActive || FDataSource->State() == dsSetKey) return;
  TDataSet* dataSet = DataSet();
  int index = value + FFirstRecord;
  if (value < 0 || value >= FBufferCount || index >= dataSet->FRecordCount)
    DatabaseErrorFmt(DataTexts::SListIndexError, {value});
  dataSet->FActiveRecord = index;
}

int TDataLink::RecordCount() const {
  if (!FActive) return 0;
  return std::min(DataSet()->FRecordCount, FBufferCount);
}

bool TDataLink::Edit() {
  if (FDataSource) FDataSource->Edit();
  // Edit on the source changes the state, and the notification sets FEditing before this line. It
  // stays false if the source does not edit automatically.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // Clears the flag even if UpdateData raises. While it is set, the field changes caused by the
  // link's own writing are not reported back to it.
  struct Updating {
    bool& flag;
    ~Updating() { flag = false; }
  } updating{FUpdating};
  FUpdating = true;
  UpdateData();
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int count = 0;
      if (FDataSource->State() != dsSetKey) {
        // Shifts the window just far enough to hold the active record. With three buffers from 0
        // and active record 4, last is 2, count is 2 and the window becomes 2 to 4. A scroll hands
        // count on to the link.
        int active = DataSet()->FActiveRecord;
        int first = FFirstRecord + static_cast<int>(info);
        int last = first + FBufferCount - 1;
        if (active > last)
          count = active - last;
        else if (active < first)
          count = active - first;
        FFirstRecord = first + count;
      }
      if (event == deDataSetChange)
        DataSetChanged();
      else if (event == deDataSetScroll)
        DataSetScrolled(count);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
  }
}

void TDataLink::UpdateState() {
  TDataSetState state = FDataSource ? FDataSource->State() : dsInactive;
  // Activation comes before the editing flag, so EditingChanged sees a link whose window is
  // already set.
  SetActive(state != dsInactive);
  bool editing = state == dsEdit || state == dsInsert || state == dsSetKey;
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  if (value)
    UpdateRange();
  else
    FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::UpdateRange() {
  const TDataSet* dataSet = DataSet();
  int active = dataSet->FActiveRecord;
  // The bounds keep the active record inside the window and the window inside the buffers. With 7
  // buffers, a window of 3 and active record 4, the start may be 2 to 4.
  int min = std::max(active - FBufferCount + 1, 0);
  int max = std::min(std::max(dataSet->FBufferCount - FBufferCount, 0), active);
  if (FFirstRecord < min) FFirstRecord = min;
  if (FFirstRecord > max) FFirstRecord = max;
  // Moves back one buffer if the active record is not on the last line: a start of 4 becomes 3 in
  // that example.
  if (FFirstRecord != 0 && active - FFirstRecord < FBufferCount - 1) --FFirstRecord;
}

// ---- TMasterDataLink ----

void TMasterDataLink::SetFieldNames(const std::string& names) {
  if (names == FFieldNames) return;
  FFieldNames = names;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  // Cleared first, so an unknown field name that raises leaves no stale fields behind. An active
  // master without fields counts as disabled.
  FFields.clear();
  if (Active()) FFields = DataSet()->GetFieldList(FFieldNames);
  if (!FDetail->Active() || FDetail->IsDestroying()) return;
  if (Active() && !FFields.empty()) {
    if (FOnMasterChange) FOnMasterChange();
  } else if (FOnMasterDisable) {
    FOnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {
  // Settles the detail's pending change when the master is asked to settle its own.
  if (FDetail->Active()) FDetail->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource()->State() == dsSetKey || !FDetail->Active() || FFields.empty()) return;
  // A null field stands for the whole record; a single field matters only if the detail depends on
  // it.
  if (field && !Contains(FFields, static_cast<const TField*>(field))) return;
  if (FOnMasterChange) FOnMasterChange();
}

}  // namespace orv
