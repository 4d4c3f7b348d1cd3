// TOrvDataSet: the filter text and the record filter the storage engine evaluates while it reads
// records through the cursor, and the searches FindFirst .. FindLast over them.
#include "engine/components/OrvDataSet.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"

namespace orv {

void TOrvDataSet::SetFiltered(bool value) {
  if (!Active()) {
    TDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  CheckedHandle(10267);
  if (value != Filtered()) {
    if (value) {
      ActivateFilters();
    } else {
      DeactivateFilters();
    }
    TDataSet::SetFiltered(value);
  }
  if (value) {
    First();
  } else {
    Refresh();
  }
}

void TOrvDataSet::SetFilterText(const std::string& value) { SetFilterData(value, FilterOptions()); }

void TOrvDataSet::SetFilterOptions(TFilterOptions value) { SetFilterData(Filter(), value); }

void TOrvDataSet::SetFilterData(const std::string& text, TFilterOptions options) {
  if (Active()) {
    CheckBrowseMode();
    CheckedHandle(10266);
  }
  const std::string oldText = Filter();
  const TFilterOptions oldOptions = FilterOptions();
  TDataSet::SetFilterText(text);
  TDataSet::SetFilterOptions(options);
  if (!Active() || !Filtered()) return;
  try {
    ActivateFilters();
  } catch (...) {
    // The filter that was in force parsed when it was installed, so it goes back in.
    TDataSet::SetFilterText(oldText);
    TDataSet::SetFilterOptions(oldOptions);
    ActivateFilters();
    throw;
  }
  First();
}

void TOrvDataSet::SetOnFilterRecord(TFilterRecordEvent value) {
  if (!Active()) {
    TDataSet::SetOnFilterRecord(std::move(value));
    return;
  }
  CheckedHandle(10275);
  CheckBrowseMode();
  const bool assignedChanged = static_cast<bool>(OnFilterRecord()) != static_cast<bool>(value);
  TDataSet::SetOnFilterRecord(std::move(value));
  if (assignedChanged) {
    if (Filtered()) {
      ActivateFilters();
    } else {
      DeactivateFilters();
    }
  }
  if (Filtered()) First();
}

void TOrvDataSet::ActivateFilters() {
  TOrvCursor& cursor = CheckedHandle(10269);
  if (Filter().empty()) {
    cursor.DeactivateFilters();
  } else {
    cursor.ActivateFilters(Filter(), (FilterOptions() & foCaseInsensitive) != 0,
                           (FilterOptions() & foNoPartialCompare) == 0);
  }
  // Both calls cleared the record bitmap, so the view is rebuilt with the hook as set here.
  cursor.FilterRecord = OnFilterRecord() ? &FilterRecordHook : nullptr;
}

void TOrvDataSet::DeactivateFilters() {
  TOrvCursor& cursor = CheckedHandle(10270);
  cursor.DeactivateFilters();
  // An unfiltered dataset accepts every record: the hook goes too, so the cursor's view is the
  // whole table again rather than one the handler is asked about and overruled.
  cursor.FilterRecord = nullptr;
}

bool TOrvDataSet::FilterRecordHook(const void* recordBuffer, void* dataSet) {
  // The cursor's Dataset is the TOrvDataSetHandle this dataset set at its open.
  auto& self = static_cast<TOrvDataSet&>(*static_cast<TOrvDataSetHandle*>(dataSet));
  if (!self.Filtered() && !self.FFindingRecord) return true;
  return self.InternalFilterRecord(static_cast<TRecordBuffer>(const_cast<void*>(recordBuffer)));
}

void TOrvDataSet::InternalRefresh() {
  if (FHandle && Filtered() && OnFilterRecord()) FHandle->DisableRecordBitmap();
}

bool TOrvDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  CheckedHandle(10268);
  UpdateCursorPos();
  CursorPosChanged();
  const bool forSearch = !Filtered();
  if (forSearch) {
    FFindingRecord = true;
    try {
      ActivateFilters();
    } catch (...) {
      FFindingRecord = false;
      throw;
    }
  }
  TRecordBuffer scratch = AllocRecordBuffer();
  TGetResult fetched = grError;
  try {
    if (goForward) {
      if (restart) InternalFirst();
      fetched = GetRecord(scratch, gmNext, false);
    } else {
      if (restart) InternalLast();
      fetched = GetRecord(scratch, gmPrior, false);
    }
  } catch (...) {
    FreeRecordBuffer(scratch);
    if (forSearch) {
      FFindingRecord = false;
      DeactivateFilters();
    }
    throw;
  }
  FreeRecordBuffer(scratch);
  if (forSearch) {
    FFindingRecord = false;
    DeactivateFilters();
  }
  if (fetched != grOK) return false;
  Resync(rmExact | rmCenter);
  SetFound(true);
  DoAfterScroll();
  return true;
}

}  // namespace orv
