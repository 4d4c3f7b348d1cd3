// Data sources and data links: how grids, navigators and detail datasets follow a dataset.
//
// A TDataSource shows one dataset to any number of TDataLinks. The dataset passes its data
// events (TDataEvent) to its sources, each source to its links, which turn them into the virtual
// calls below: a scroll into DataSetScrolled, a field change into RecordChanged(field), a change
// of the whole ring into DataSetChanged, a state change into ActiveChanged and EditingChanged.
// A link sees up to BufferCount records of the dataset's ring at once (the ring is as large as
// the largest link asks); ActiveRecord picks the one the fields read, without moving.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/Component.h"
#include "platform/data/DataSet.h"

namespace orv {

class TDataSource : public TComponent {
public:
  using TDataChangeEvent = std::function<void(TDataSource& source, TField* field)>;
  using TNotifyEvent = std::function<void(TDataSource& source)>;

  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  // A disabled source shows its links an inactive dataset.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  // Whether Edit puts a browsing dataset into dsEdit (default True).
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool value) { FAutoEdit = value; }
  // The dataset's state as the links see it (dsInactive when disabled or without a dataset).
  TDataSetState State() const { return FState; }
  // OnDataChange hears field changes (with the field) and record and ring changes (nullptr);
  // OnStateChange each change of State.
  void SetOnDataChange(TDataChangeEvent h) { FOnDataChange = std::move(h); }
  void SetOnStateChange(TNotifyEvent h) { FOnStateChange = std::move(h); }
  // Edits the dataset when AutoEdit and browsing.
  void Edit();
  // Whether this source leads to `dataSet` through master sources: `dataSet` itself or a
  // dataset along its chain of GetDataSource() uses this source (each dataset seen once).
  bool IsLinkedTo(const TDataSet* dataSet) const;

private:
  friend class TDataSet;
  friend class TDataLink;

  void DataEvent(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetState(TDataSetState value);
  void NotifyLinks(TDataEvent event, intptr_t info);
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);

  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  bool FAutoEdit = true;
  TDataSetState FState = dsInactive;
  std::vector<TDataLink*> FLinks;
  TDataChangeEvent FOnDataChange;
  TNotifyEvent FOnStateChange;
};

class TDataLink {
public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
  // Active while the source shows an open dataset; Editing while it is in dsEdit or dsInsert.
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // How many records of the ring the link sees (at least 1).
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int value);
  // The record the fields read, 0 .. RecordCount - 1 among those the link sees; setting it
  // changes only what the fields read, never the cursor.
  int ActiveRecord() const;
  void SetActiveRecord(int value);
  int RecordCount() const;
  // Edits through the source (AutoEdit); answers Editing.
  bool Edit();
  // Asks the link to hand in what it edits (UpdateData), without hearing its own changes.
  void UpdateRecord();

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}

private:
  friend class TDataSource;

  void DataEvent(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetActive(bool value);
  // Keeps the window of records the link sees around the dataset's active record.
  void UpdateRange();

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
  int FBufferCount = 1;
  int FFirstRecord = 0;
};

// A link that serves a dataset of its own (a detail).
class TDetailDataLink : public TDataLink {
public:
  virtual TDataSet* GetDetailDataSet() const { return nullptr; }
};

// The link of a detail dataset to its master's source. FieldNames ("A;B") are resolved into the
// master's Fields on activation; OnMasterChange follows a scroll of the master or a change of a
// linked field, OnMasterDisable the master's close. Both reach the detail only while it is open.
class TMasterDataLink : public TDetailDataLink {
public:
  using TNotifyEvent = std::function<void()>;

  explicit TMasterDataLink(TDataSet* detail) : FDetail(detail) {}

  TDataSet* GetDetailDataSet() const override { return FDetail; }
  const std::string& FieldNames() const { return FFieldNames; }
  void SetFieldNames(const std::string& names);
  const std::vector<TField*>& Fields() const { return FFields; }
  void SetOnMasterChange(TNotifyEvent h) { FOnMasterChange = std::move(h); }
  void SetOnMasterDisable(TNotifyEvent h) { FOnMasterDisable = std::move(h); }

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

private:
  TDataSet* FDetail;
  std::string FFieldNames;
  std::vector<TField*> FFields;
  TNotifyEvent FOnMasterChange;
  TNotifyEvent FOnMasterDisable;
};

}  // namespace orv
