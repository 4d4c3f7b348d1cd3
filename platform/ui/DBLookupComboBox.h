// TDBLookupComboBox: a drop-down list of the records of ListSource, showing ListField and holding
// KeyField. KeyValue is the key of the chosen record (Null: none); a key the list lacks selects
// nothing and raises nothing. The list is read again when its dataset opens or its data changes
// (not when it only scrolls), keeping KeyValue. A user's choice sets KeyValue and calls
// OnUserChange; setting KeyValue in code calls nothing.
#pragma once

#include <QComboBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"

namespace orv {

class TDBLookupComboBox : public QComboBox {
public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);
  ~TDBLookupComboBox() override;

  TDataSource* ListSource() const;
  void SetListSource(TDataSource* source);
  const std::string& KeyField() const { return FKeyField; }
  void SetKeyField(const std::string& name);
  const std::string& ListField() const { return FListField; }
  void SetListField(const std::string& name);
  const TVariant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const TVariant& value);
  void SetOnUserChange(std::function<void()> handler) { FOnUserChange = std::move(handler); }

  // Reads the list's records again.
  void LoadList();

private:
  class TListDataLink;
  // Selects the item of KeyValue, or none.
  void SelectKey();

  std::unique_ptr<TListDataLink> FLink;
  std::string FKeyField;
  std::string FListField;
  TVariant FKeyValue = TVariant::Null();
  std::vector<TVariant> FKeys;  // parallel to the items
  bool FLoading = false;
  std::function<void()> FOnUserChange;
};

}  // namespace orv
