/*
 * Fills a combo box from the records of a dataset and keeps their keys in a parallel list, so that
 * an item's index leads to its key. Changes of the source, the field names or the list's data end
 * in LoadList, which reads the records again and has SelectKey look up the held key. That key
 * outlives a reload: a closed list shows nothing, yet the key is found again once the records
 * return.
 */
#include "platform/ui/DBLookupComboBox.h"

#include <QSignalBlocker>

#include "platform/data/VariantConvert.h"
#include "platform/os/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace orv {

namespace {

// Whether two keys stand for the same value: numbers by value, anything else by its text.
bool SameKey(const TVariant& a, const TVariant& b) {
  // A null or empty key matches nothing, not even another null, so a record without a key cannot
  // be selected by Null.
  if (a.IsNull() || a.IsEmpty() || b.IsNull() || b.IsEmpty()) return false;
  try {
    // Whole numbers are compared as such, since a double cannot hold every 64-bit integer exactly.
    if (VarIsOrdinal(a.VarType()) && VarIsOrdinal(b.VarType()))
      return VarToInt64(a) == VarToInt64(b);
    if (!VarIsText(a.VarType()) && !VarIsText(b.VarType()))
      return VarToDouble(a) == VarToDouble(b);
    return VarToUtf8(a) == VarToUtf8(b);
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

class TDBLookupComboBox::TListDataLink : public TDataLink {
public:
  explicit TListDataLink(TDBLookupComboBox& combo) : FCombo(combo) {}

protected:
  void ActiveChanged() override { FCombo.LoadList(); }
  void DataSetChanged() override { FCombo.LoadList(); }
  // A move changes no item, and reloading here would walk the whole list at each step.
  void DataSetScrolled(int) override {}
  void LayoutChanged() override { FCombo.LoadList(); }
  void RecordChanged(TField* field) override {
    if (field) FCombo.LoadList();
  }

private:
  TDBLookupComboBox& FCombo;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), FLink(std::make_unique<TListDataLink>(*this)) {
  setEditable(false);
  // Qt emits activated only for a user's choice, so selecting in code never gets here.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(FKeys.size())) return;
    // Set before the handler runs, so the handler already reads the new key.
    FKeyValue = FKeys[index];
    Guard(FOnUserChange);
  });
}

// The link calls back into this combo, so it is detached while the members are still alive.
TDBLookupComboBox::~TDBLookupComboBox() { FLink->SetDataSource(nullptr); }

TDataSource* TDBLookupComboBox::ListSource() const { return FLink->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* source) {
  FLink->SetDataSource(source);
  LoadList();
}

void TDBLookupComboBox::SetKeyField(const std::string& name) {
  FKeyField = name;
  LoadList();
}

void TDBLookupComboBox::SetListField(const std::string& name) {
  FListField = name;
  LoadList();
}

void TDBLookupComboBox::SetKeyValue(const TVariant& value) {
  FKeyValue = value;
  SelectKey();
}

void TDBLookupComboBox::SelectKey() {
  const QSignalBlocker blocker(this);
  int found = -1;
  // With duplicate keys the first record wins; with none, -1 clears the selection.
  for (size_t i = 0; i < FKeys.size() && found < 0; ++i)
    if (SameKey(FKeys[i], FKeyValue)) found = static_cast<int>(i);
  setCurrentIndex(found);
}

void TDBLookupComboBox::LoadList() {
  // While the list's dataset edits a record, the list stays as it was until the edit ends.
  if (FLoading || (FLink->Active() && FLink->DataSet()->State() != dsBrowse)) return;
  FLoading = true;
  const QSignalBlocker blocker(this);
  clear();
  FKeys.clear();
  Guard([this] {
    if (!FLink->Active() || FKeyField.empty()) return;
    TDataSet& dataSet = *FLink->DataSet();
    const TField* key = dataSet.FieldByName(FKeyField);
    const TField* list = dataSet.FieldByName(FListField.empty() ? FKeyField : FListField);
    const TBookmark place = dataSet.GetBookmark();
    // The walk moves the list's dataset; its other controls see only the record it ends on.
    dataSet.DisableControls();
    // Enables the controls again even if reading a record throws.
    TScopeGuard enableControls([&dataSet] { dataSet.EnableControls(); });
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      FKeys.push_back(key->AsVariant());
      addItem(QString::fromStdString(list->Text()));
    }
    if (!place.empty()) dataSet.GotoBookmark(place);
  });

  SelectKey();
  FLoading = false;
}

}  // namespace orv
