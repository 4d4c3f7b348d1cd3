// TMemoryDataSet: a dataset over rows kept in memory, for the framework's tests. Its definitions
// are given with FieldDefs().Add before opening; its rows stay across close and open. Each row
// has an id that is never reused, which is its 8-byte bookmark.
//
// A record buffer is, for each definition in order, one NULL byte and the field's native value,
// then the row id (8 bytes) and the bookmark flag (1 byte).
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
  int GetRecordCount() const override { return RowCount(); }
  int GetRecNo() const override;
  bool GetCanModify() const override { return !FReadOnly; }

private:
  struct Row {
    uint64_t Id;
    std::vector<uint8_t> Image;  // the record part of a record buffer
  };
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
};

}  // namespace orv::testing
