// TMemoryDataSet: a dataset over rows kept in memory, for the framework's tests. Its definitions
// are given with FieldDefs().Add before opening; its rows stay across close and open. Each row
// has an id that is never reused, which is its 8-byte bookmark.
//
// A record buffer is, for each definition in order, one NULL byte and the field's native value,
// then the row id (8 bytes), the bookmark flag (1 byte) and the calculated area. BLOB values
// (no bytes in the buffer beyond the NULL byte) are kept beside each buffer and each row, and
// are read and written through streams; an empty BLOB is NULL.
//
// Fetches show only visible rows: with a master source, the rows whose detail fields equal the
// master link's fields in the master's record (none while the master is closed); when Filtered
// (or for a FindFirst .. FindLast), those that OnFilterRecord accepts. RecordCount and RecNo
// count visible rows. It cannot evaluate a filter text: setting Filtered with one raises "This
// dataset cannot evaluate the filter '%s'".
//
// Every hook it overrides (but the buffer, bookmark and fetch hooks) writes its name into Log(),
// so tests read the order of hooks and, with TraceEvents(), of events. FailOn makes the n-th call
// of a hook raise.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

namespace orv::testing {

class TMemoryDataSet : public TDataSet {
public:
  explicit TMemoryDataSet(TComponent* owner = nullptr);
  ~TMemoryDataSet() override;

  std::vector<std::string>& Log() { return FLog; }
  // Adds each Before/After event and OnNewRecord to the log under its own name.
  void TraceEvents();
  // The n-th call from now (1-based) of `hook` ("InternalEdit", "InternalPost",
  // "InternalDelete", "InternalInsert", "InternalRefresh", "InternalCancel") raises
  // EDatabaseError(message), or Exception(message) when not `databaseError`.
  void FailOn(const std::string& hook, int nth, const std::string& message,
              bool databaseError = true);

  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  using TDataSet::SetBufferCount;

  int RowCount() const { return static_cast<int>(FRows.size()); }
  // How many times GetRecord was called.
  int Fetches() const { return FFetches; }
  // Removes a row behind the dataset's back, as another user would.
  void DeleteRowBehind(int index);

  void SetFilterText(const std::string& value) override;
  void SetFiltered(bool value) override;
  void SetFilterOptions(TFilterOptions value) override;
  void SetOnFilterRecord(TFilterRecordEvent value) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;

  // Detail mode: the rows whose `detailFields` equal `masterFields` of the master source's
  // record; a source linked back to this dataset raises "Circular datalinks are not allowed".
  void SetMasterSource(TDataSource* source);
  void SetMasterFields(const std::string& masterFields, const std::string& detailFields);
  TDataSource* GetDataSource() const override { return FMasterLink.DataSource(); }

  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const override;
  bool BookmarkValid(const TBookmark& bookmark) const override;
  void SetRecNo(int value) override;
  bool GetFieldData(const TField* field, void* buffer) const override;
  void SetFieldData(TField* field, const void* buffer) override;

protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const uint8_t* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) const override;
  void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override;
  void InternalInsert() override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalHandleException() noexcept override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  bool FindRecord(bool restart, bool goForward) override;
  int GetRecordCount() const override;
  int GetRecNo() const override;
  bool GetCanModify() const override { return !FReadOnly; }

private:
  using TBlobValues = std::vector<std::vector<uint8_t>>;  // per definition (empty: not a BLOB)
  struct Row {
    uint64_t Id;
    std::vector<uint8_t> Image;  // the record part of a record buffer
    TBlobValues Blobs;
  };
  class TBlobStream;
  struct Failure {
    int Countdown;
    std::string Message;
    bool DatabaseError;
  };

  void Hook(const std::string& name);
  // The buffer that fields read and write in the current state; nullptr when none.
  TRecordBuffer StateBuffer() const;
  // The index of the row with that id, -1 when it is gone.
  int IndexOf(uint64_t id) const;
  uint64_t IdOf(TRecordBuffer buffer) const;
  int BookmarkIndex(const TBookmark& bookmark) const;
  // Copies a row into a buffer (image, id, flag, BLOB values).
  void LoadRow(const Row& row, TRecordBuffer buffer);
  // Whether the row at `index` is visible, loading it into `buffer` to test it.
  bool Visible(int index, TRecordBuffer buffer);
  // The visible rows before `index` (all rows: `index` = RowCount()).
  int VisibleBefore(int index) const;
  // Raises when a filter text would have to be evaluated.
  void CheckFilterText(bool filtered, const std::string& text) const;
  // The calculated area of a buffer, after the row id and the flag.
  uint8_t* CalcArea(TRecordBuffer buffer) const;

  std::vector<std::string> FLog;
  std::map<std::string, Failure> FFailures;
  std::vector<Row> FRows;
  uint64_t FLastId = 0;
  int FFetches = 0;
  bool FReadOnly = false;
  bool FCursorOpen = false;
  // The cursor: -1 before the first row, FRows.size() after the last; FLost after going to a
  // row that is gone.
  int FPos = -1;
  bool FLost = false;
  std::vector<int> FOffsets;  // per definition, the offset of its NULL byte in the image
  std::vector<int> FSizes;    // per definition, the native size
  int FImageSize = 0;
  std::map<const uint8_t*, TBlobValues> FBlobs;  // the BLOB values of each record buffer
  std::vector<uint8_t> FScratch;                  // a buffer for counting visible rows
  bool FFindActive = false;                       // a FindRecord applies the record filter
  TMasterDataLink FMasterLink{this};
  std::string FDetailFields;
};

}  // namespace orv::testing
