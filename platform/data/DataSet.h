// TDataSet: rows and fields over a cursor that a descendant supplies.
//
// The framework keeps a ring of record buffers: BufferCount buffers for records fetched around
// the active one, plus a spare into which the next record is fetched. It never reads inside a
// record buffer: the descendant fills and reads buffers through the hooks below (record fetch by
// mode, bookmarks and bookmark flags, field data in native form), so the layout of a buffer is
// entirely the descendant's.
//
// A descendant implements the pure hooks and calls, in its InternalOpen, FieldDefs().Update(),
// CreateFields() when DefaultFields() and BindFields(true); in its InternalClose BindFields(false)
// and DestroyFields() when DefaultFields(). Its InternalOpen leaves the cursor before the first
// record. A class that overrides hooks calls CloseQuietly() in its destructor, since a base
// destructor can no longer reach them.
//
// Event orders (moves, Insert, Append and Refresh first end an edit with CheckBrowseMode):
//   Open      BeforeOpen, open, AfterOpen, AfterScroll unless empty.
//   A move    BeforeScroll, the move, AfterScroll (BeforeScroll only at an end already reached).
//   Insert    BeforeInsert, BeforeScroll, the new buffer, InternalInsert, dsInsert, OnNewRecord,
//             AfterInsert, AfterScroll (Append likewise).
//   Edit      BeforeEdit, InternalEdit, dsEdit, AfterEdit.
//   Post      UpdateRecord, BeforePost, required fields, InternalPost, dsBrowse, resync,
//             AfterPost.
//   Cancel    BeforeCancel, [BeforeScroll], InternalCancel, dsBrowse, resync, AfterCancel,
//             [AfterScroll]  ([ ] when inserting).
//   Delete    BeforeDelete, BeforeScroll, InternalDelete, resync, AfterDelete, AfterScroll.
//   Refresh   BeforeRefresh, InternalRefresh, resync, AfterRefresh.
//
// Edit, post (with the required-field check) and delete run in a retry loop with OnEditError,
// OnPostError and OnDeleteError: only EDatabaseError reaches the handler, daFail raises it again,
// daAbort raises EAbort and daRetry repeats the operation. A failed operation keeps the state and
// the values. Before edit, delete, an edit's post and cancel, the cursor goes to the active record
// by its buffer's flag (InternalSetToRecord, or InternalFirst / InternalLast for bfBOF / bfEOF).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Component.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Field.h"
#include "platform/data/FieldDefs.h"
#include "platform/os/Stream.h"
#include "platform/os/Variant.h"

namespace orv {

enum TDataSetState : uint8_t {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsInternalCalc,
};

// What GetRecord is asked for, and what it found.
enum TGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : uint8_t { grOK, grBOF, grEOF, grError };

// Where a record buffer stands: on a stored record, before the first, after the last, or a new
// record inserted before the record whose bookmark it carries.
enum TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TDataAction : uint8_t { daFail, daAbort, daRetry };

enum TDataEvent : uint8_t {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange,
};

// Resync: rmExact requires the cursor's current record (else "Record not found"); rmCenter puts
// it in the middle of the ring instead of where the active record was.
enum TResyncModeFlag : uint8_t { rmExact = 1, rmCenter = 2 };
using TResyncMode = uint8_t;

// Options of Locate, of a dataset's filter, and the access a BLOB stream is opened for.
enum TLocateOption : uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = uint8_t;
enum TFilterOption : uint8_t { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = uint8_t;
enum TBlobStreamMode : uint8_t { bmRead, bmWrite, bmReadWrite };

using TRecordBuffer = uint8_t*;
// A bookmark is a byte value of BookmarkSize bytes; empty stands for none.
using TBookmark = std::vector<uint8_t>;

class TDataSet;
class TDataSource;
class TDataLink;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;

// The fields of a dataset in order; the dataset keeps the list, the fields' owners keep them.
class TFields {
public:
  explicit TFields(TDataSet& dataSet) : FDataSet(dataSet) {}
  int Count() const { return static_cast<int>(FList.size()); }
  TField* operator[](int index) const { return FList.at(index); }
  // The field of that name (case ignored), nullptr when none.
  TField* FindField(const std::string& name) const;
  // The same, raising "Field '%s' not found" when none.
  TField* FieldByName(const std::string& name) const;

private:
  friend class TDataSet;
  TDataSet& FDataSet;
  std::vector<TField*> FList;
};

class TDataSet : public TComponent {
public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  // ---- Opening and state ----
  bool Active() const { return FState != dsInactive; }
  // Opening: BeforeOpen, OpenCursor, AfterOpen, AfterScroll unless empty. Closing: BeforeClose,
  // CloseCursor, AfterClose; a pending edit is dropped unposted.
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  // Raise "Cannot perform this operation on a closed dataset" / "... on an open dataset".
  void CheckActive() const;
  void CheckInactive() const;
  // For internal work (calculated fields, filters): switches the state without events and
  // answers the old one for RestoreState.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);

  // ---- Navigation ----
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves the active record; answers the distance moved. BeforeScroll always; the move and
  // AfterScroll only when not already at the end in that direction.
  int MoveBy(int distance);
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool IsEmpty() const { return FRecordCount == 0; }
  // 0 while closed.
  int RecordCount() const { return Active() ? GetRecordCount() : 0; }
  // 1-based; -1 while inserting or with no record. Setting moves to that record.
  int RecNo() const { return GetRecNo(); }
  virtual void SetRecNo(int value);
  // Fetches the ring again around the cursor's record (with rmExact that record or "Record not
  // found"; otherwise the record after or before it when it is gone), clearing Bof and Eof.
  void Resync(TResyncMode mode);
  // The cursor may no longer stand on the active record; the next operation puts it back.
  void CursorPosChanged() { FCurrentRecord = -1; }
  // Puts the cursor on the active record.
  void UpdateCursorPos();
  // Ends an edit or insert (post when Modified, else cancel); posts in dsSetKey.
  void CheckBrowseMode();

  // ---- Editing ----
  void Insert();
  void Append();
  // Edits the active record; on an empty dataset inserts instead.
  void Edit();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  virtual void Refresh();
  // Asks the controls to hand in what they edit; raises "Dataset not in edit or insert mode".
  void UpdateRecord();
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  bool CanModify() const { return GetCanModify(); }

  // ---- Fields ----
  TFields& Fields() { return FFields; }
  const TFields& Fields() const { return FFields; }
  int FieldCount() const { return FFields.Count(); }
  TField* FieldByName(const std::string& name) const { return FFields.FieldByName(name); }
  TField* FindField(const std::string& name) const { return FFields.FindField(name); }
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  // Fills FieldDefs: InternalInitFieldDefs (through OpenCursor(true) while the cursor is closed).
  virtual void InitFieldDefs();
  // Native field values of the record buffer of the current state (nullptr: NULL), supplied by
  // the descendant. Reading answers False for NULL or when there is no record; `buffer` may be
  // nullptr to test for NULL only. Writing checks the state ("Dataset not in edit or insert
  // mode"), validates a data field and sends deFieldChange outside the internal states.
  virtual bool GetFieldData(const TField* field, void* buffer) const = 0;
  virtual void SetFieldData(TField* field, const void* buffer) = 0;
  // Converts a native field value between the framework's and the cursor's forms; the base
  // copies DataSize bytes.
  virtual void DataConvert(const TField* field, const void* source, void* dest, bool toNative);

  // ---- Bookmarks ----
  // The active record's bookmark; empty when there is none (empty dataset, a new record).
  TBookmark GetBookmark() const;
  // Goes to the bookmarked record: BeforeScroll, the move, AfterScroll. A record that is gone
  // raises "Record not found" and the active record stays.
  void GotoBookmark(const TBookmark& bookmark);
  virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const;
  virtual bool BookmarkValid(const TBookmark& bookmark) const;
  int BookmarkSize() const { return FBookmarkSize; }

  // ---- Calculated and lookup fields ----
  // Computed into a record buffer's calculated area (CalcFieldsSize bytes; each field at its
  // Offset) at each fetch, at Edit, and, with AutoCalcFields (default on), after a data field
  // changes while editing: in state dsCalcFields, ClearCalcFields, each lookup field from its
  // lookup dataset (NULL when that is closed; never cached), then OnCalcFields.
  int CalcFieldsSize() const { return FCalcFieldsSize; }
  // The buffer being calculated, which fields read in dsCalcFields.
  TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }
  void SetOnCalcFields(TDataSetNotifyEvent h) { FOnCalcFields = std::move(h); }

  // ---- Filters ----
  // The base setters store the value; a descendant that filters overrides them, applies the
  // change and calls them.
  const std::string& Filter() const { return FFilterText; }
  virtual void SetFilterText(const std::string& value) { FFilterText = value; }
  bool Filtered() const { return FFiltered; }
  virtual void SetFiltered(bool value) { FFiltered = value; }
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  virtual void SetFilterOptions(TFilterOptions value) { FFilterOptions = value; }
  const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
  virtual void SetOnFilterRecord(TFilterRecordEvent value) { FOnFilterRecord = std::move(value); }
  // Move to the first, next, prior or last record that passes the filter (applied for the
  // search when the dataset is not Filtered); answer and set Found.
  bool FindFirst() { return FindRecord(true, true); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool FindLast() { return FindRecord(true, false); }
  bool Found() const { return FFound; }

  // ---- Search ----
  // `keyValues` is one value, or an array (varArray | varVariant) with one per field of the
  // ";" list `keyFields`. Locate: BeforeScroll; when found, the found record becomes active
  // (ring centred on it) and AfterScroll follows; else nothing moves.
  virtual bool Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options);
  // The value of `resultFields` (an array for a ";" list) in the record the keys find, its
  // calculated fields computed; Null when none. The active record does not move.
  virtual TVariant Lookup(const std::string& keyFields, const TVariant& keyValues,
                          const std::string& resultFields);
  // The values of the fields of a ";" list: one value for one field, else an array.
  TVariant FieldValues(const std::string& fieldNames) const;
  void SetFieldValues(const std::string& fieldNames, const TVariant& value);
  // The fields of a ";" list ("Field '%s' not found" for a name without a field).
  std::vector<TField*> GetFieldList(const std::string& fieldNames) const;

  // ---- BLOB fields ----
  // A stream over the BLOB value of `field` in the record of the current state, owned by the
  // caller; bmWrite empties the value at once. Writing needs dsEdit or dsInsert. The base
  // raises "Cannot access field '%s' as type %s".
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

  // ---- Data sources and links ----
  // While disabled (the calls nest) the links hear nothing, the dataset's own events still fire;
  // the last EnableControls sends one deUpdateState when the state changed and one
  // deDataSetChange when any event was held (deLayoutChange when the dataset closed meanwhile
  // or its layout changed, so links resolve their fields again). An unmatched EnableControls
  // does nothing.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  // The master source of a detail dataset; none in the base.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // Whether `source` shows this dataset, directly or through a chain of master sources (each
  // dataset seen once, so a cycle already present ends the walk).
  bool IsLinkedTo(const TDataSource* source) const;
  // Fills IndexDefs for TIndexDefs::Update; the base has none.
  virtual void UpdateIndexDefs() {}

  // ---- Record buffers ----
  // The buffer of the active record; nullptr when there is none.
  TRecordBuffer ActiveBuffer() const;
  int BufferCount() const { return FBufferCount; }

  // ---- Events ----
  virtual void DataEvent(TDataEvent event, intptr_t info);
  void SetBeforeOpen(TDataSetNotifyEvent h) { FBeforeOpen = std::move(h); }
  void SetAfterOpen(TDataSetNotifyEvent h) { FAfterOpen = std::move(h); }
  void SetBeforeClose(TDataSetNotifyEvent h) { FBeforeClose = std::move(h); }
  void SetAfterClose(TDataSetNotifyEvent h) { FAfterClose = std::move(h); }
  void SetBeforeInsert(TDataSetNotifyEvent h) { FBeforeInsert = std::move(h); }
  void SetAfterInsert(TDataSetNotifyEvent h) { FAfterInsert = std::move(h); }
  void SetBeforeEdit(TDataSetNotifyEvent h) { FBeforeEdit = std::move(h); }
  void SetAfterEdit(TDataSetNotifyEvent h) { FAfterEdit = std::move(h); }
  void SetBeforePost(TDataSetNotifyEvent h) { FBeforePost = std::move(h); }
  void SetAfterPost(TDataSetNotifyEvent h) { FAfterPost = std::move(h); }
  void SetBeforeCancel(TDataSetNotifyEvent h) { FBeforeCancel = std::move(h); }
  void SetAfterCancel(TDataSetNotifyEvent h) { FAfterCancel = std::move(h); }
  void SetBeforeDelete(TDataSetNotifyEvent h) { FBeforeDelete = std::move(h); }
  void SetAfterDelete(TDataSetNotifyEvent h) { FAfterDelete = std::move(h); }
  void SetBeforeScroll(TDataSetNotifyEvent h) { FBeforeScroll = std::move(h); }
  void SetAfterScroll(TDataSetNotifyEvent h) { FAfterScroll = std::move(h); }
  void SetBeforeRefresh(TDataSetNotifyEvent h) { FBeforeRefresh = std::move(h); }
  void SetAfterRefresh(TDataSetNotifyEvent h) { FAfterRefresh = std::move(h); }
  void SetOnNewRecord(TDataSetNotifyEvent h) { FOnNewRecord = std::move(h); }
  void SetOnEditError(TDataSetErrorEvent h) { FOnEditError = std::move(h); }
  void SetOnPostError(TDataSetErrorEvent h) { FOnPostError = std::move(h); }
  void SetOnDeleteError(TDataSetErrorEvent h) { FOnDeleteError = std::move(h); }

protected:
  // ---- Hooks of the descendant ----
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  // Empties a buffer for a new record; InitRecord adds the flag bfInserted.
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual void InitRecord(TRecordBuffer buffer);
  // Fetches the current, next or prior record into `buffer` and stands the cursor on it. At an
  // end answers grBOF or grEOF (the cursor then stands before the first or after the last).
  // grError is a failure, which raises instead when `doCheck`.
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  // Put the cursor before the first record, after the last, on a bookmarked record, or on the
  // record a buffer holds.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalGotoBookmark(const uint8_t* bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) const = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalInsert() {}
  virtual void InternalEdit() {}
  // Stores the active buffer: a new record in dsInsert (where its flag and bookmark say), else
  // the edited record; the cursor then stands on the stored record.
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  // Deletes the record under the cursor; the cursor then stands on the record that followed.
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  // Reports the exception being handled (inside a catch); the base calls HandleException.
  virtual void InternalHandleException() noexcept;
  virtual int GetRecordCount() const { return -1; }
  virtual int GetRecNo() const { return -1; }
  virtual bool GetCanModify() const { return true; }
  virtual bool GetIsIndexField(const TField&) const { return false; }
  virtual void DoOnNewRecord();
  // Empties the calculated area of a buffer (all NULL).
  virtual void ClearCalcFields(TRecordBuffer) {}
  // Whether `buffer` passes OnFilterRecord (True without a handler): the handler runs in state
  // dsFilter reading FilterBuffer(); its exception goes to InternalHandleException and the
  // record counts as the handler had set `accept`. The descendant calls it while filtering.
  bool InternalFilterRecord(TRecordBuffer buffer);
  TRecordBuffer FilterBuffer() const { return FFilterBuffer; }
  // The search behind FindFirst .. FindLast; the base finds nothing.
  virtual bool FindRecord(bool, bool) { return false; }
  void SetFound(bool value) { FFound = value; }
  // Walks the visible records from the first into TempBuffer() until one matches the keys
  // (each converted to its field's type; texts by the locale's collation, ignoring case with
  // loCaseInsensitive, as a prefix with loPartialKey; a Null key finds NULL). With
  // `syncCursor` the cursor stays on the found record. Raises "Key fields and key values do not
  // match" when the counts differ.
  virtual bool LocateRecord(const std::string& keyFields, const TVariant& keyValues,
                            TLocateOptions options, bool syncCursor);
  // Whether the record in `buffer` holds `keys` in `fields` (the comparison of LocateRecord),
  // read in state dsFilter.
  bool RecordMatches(TRecordBuffer buffer, const std::vector<TField*>& fields,
                     const std::vector<TVariant>& keys, TLocateOptions options);
  // A record buffer for searches, made on first use and kept while open.
  TRecordBuffer TempBuffer();
  // Computes the calculated and lookup fields of `buffer` (see CalcFieldsSize).
  void GetCalcFields(TRecordBuffer buffer);
  // Reads and writes a calculated field in a buffer's calculated area `area`.
  bool GetCalcFieldData(const TField* field, const uint8_t* area, void* buffer) const;
  void SetCalcFieldData(const TField* field, uint8_t* area, const void* buffer) const;
  // Open and close the cursor: InternalOpen (or only InternalInitFieldDefs for `infoQuery`),
  // the ring; InternalClose and the ring freed.
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();

  // ---- Services for the descendant ----
  // Whether the fields were made from the definitions at open (no fields existed before).
  bool DefaultFields() const { return FDefaultFields; }
  // A default field for each definition, owned by this dataset.
  void CreateFields();
  // Binding gives each data field its definition's number (by name; "Field '%s' not found",
  // "Type mismatch for field '%s', expecting: %s actual: %s") and other kinds -1; unbinding 0.
  void BindFields(bool binding);
  // Destroys every field of the list.
  void DestroyFields();
  void SetBookmarkSize(int size) { FBookmarkSize = size; }
  // The ring size (at least 1); may be changed while open.
  void SetBufferCount(int count);
  void SetState(TDataSetState value);
  // The scroll events, for a descendant's own moves (SetRecNo, searches).
  void DoBeforeScroll() { DoEvent(FBeforeScroll); }
  void DoAfterScroll() { DoEvent(FAfterScroll); }
  // Closes without events, reporting a failure through InternalHandleException; for destructors.
  void CloseQuietly() noexcept;

private:
  friend class TField;
  friend class TFields;
  friend class TDataSource;
  friend class TDataLink;

  void AddField(TField* field);
  void RemoveField(TField* field);

  // The ring.
  void AllocateBuffers();
  // Give buffers back through FreeRecordBuffer, reporting a failure instead of raising.
  void ReleaseBuffer(TRecordBuffer& buffer) noexcept;
  void FreeBuffers() noexcept;
  void ClearBuffers();
  void ActivateBuffers();
  void SetCurrentRecord(int index);
  // Moves the buffer at `from` to `to`, shifting those between.
  void MoveBuffer(int from, int to);
  // Fetches into the first free buffer (the spare when the ring is full); on anything but a
  // record the cursor's place counts as unknown.
  bool FetchFree(TGetMode mode);
  bool GetNextRecord();
  bool GetPriorRecord();
  void GetNextRecords();
  void GetPriorRecords();

  void BeginInsertAppend();
  // After a failed Insert or Append: `position` puts the cursor back, and the ring is fetched
  // again around it; never raises.
  void RecoverRing(const std::function<void()>& position) noexcept;
  void EndInsertAppend();
  void CheckRequiredFields();
  void CheckCanModify();
  // Runs `operation` after putting the cursor on the active record (when `position`), asking
  // `errorEvent` what to do about an EDatabaseError.
  void CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent,
                      bool position);
  void DoEvent(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }
  // The ring as large as the largest BufferCount of the links (kept when there is none).
  void UpdateBufferCount();
  // Passes an event to the data sources, or holds it while controls are disabled.
  void NotifyDataSources(TDataEvent event, intptr_t info);
  // The sources showing this dataset forget it (the destructor).
  void DetachDataSources() noexcept;
  void CalculateLookupField(TField* field);

  TDataSetState FState = dsInactive;
  bool FModified = false;
  bool FBOF = true;
  bool FEOF = true;
  bool FDefaultFields = false;
  bool FQuietClose = false;  // closing from a destructor: no close events
  int FBookmarkSize = 0;
  int FBufferCount = 1;
  std::vector<TRecordBuffer> FBuffers;  // FBufferCount + 1 while open; the last is the spare
  int FRecordCount = 0;                 // buffers holding records, from index 0
  int FActiveRecord = 0;
  int FCurrentRecord = -1;              // the buffer the cursor stands on, -1 when unknown
  TFieldDefs FFieldDefs;
  TFields FFields;

  int FCalcFieldsSize = 0;
  TRecordBuffer FCalcBuffer = nullptr;
  bool FAutoCalcFields = true;
  TDataSetNotifyEvent FOnCalcFields;
  std::string FFilterText;
  bool FFiltered = false;
  TFilterOptions FFilterOptions = 0;
  TFilterRecordEvent FOnFilterRecord;
  TRecordBuffer FFilterBuffer = nullptr;
  bool FFound = false;
  TRecordBuffer FTempBuffer = nullptr;
  std::vector<TDataSource*> FDataSources;
  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  bool FEventsHeld = false;
  bool FLayoutHeld = false;  // a close or a layout change was held

  TDataSetNotifyEvent FBeforeOpen, FAfterOpen, FBeforeClose, FAfterClose, FBeforeInsert,
      FAfterInsert, FBeforeEdit, FAfterEdit, FBeforePost, FAfterPost, FBeforeCancel, FAfterCancel,
      FBeforeDelete, FAfterDelete, FBeforeScroll, FAfterScroll, FBeforeRefresh, FAfterRefresh,
      FOnNewRecord;
  TDataSetErrorEvent FOnEditError, FOnPostError, FOnDeleteError;
};

}  // namespace orv
