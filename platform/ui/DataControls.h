// What the data-aware controls share: the confirmation before a record is deleted, and the link
// that tells a control of its dataset's changes.
#pragma once

#include <functional>

#include "platform/data/DataSource.h"

namespace orv {

// "Eliminare il record?" with Yes and No, No the default; True for Yes.
bool ConfirmRecordDelete();

// A data link that calls one handler for whatever changed: the dataset opened or closed,
// scrolled, changed its records or a field, or entered or left editing. A control reads the
// dataset again in the handler.
class TNotifyDataLink : public TDataLink {
public:
  explicit TNotifyDataLink(std::function<void()> onChange) : FOnChange(std::move(onChange)) {}

protected:
  void ActiveChanged() override { Changed(); }
  void DataSetChanged() override { Changed(); }
  void DataSetScrolled(int) override { Changed(); }
  void EditingChanged() override { Changed(); }
  void LayoutChanged() override { Changed(); }
  void RecordChanged(TField*) override { Changed(); }

private:
  void Changed() {
    if (FOnChange) FOnChange();
  }
  std::function<void()> FOnChange;
};

}  // namespace orv
