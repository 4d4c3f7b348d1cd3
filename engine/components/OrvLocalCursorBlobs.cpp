// The local cursor's BLOB streams: the streams over BLOB fields of the current record that the
// cursor keeps open, and their closing, which stores what was written into the record buffer.
#include <algorithm>

#include "engine/components/OrvLocalCursor.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvSavedPosition.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

bool IsWriteMode(TOrvBLOBOpenMode mode) { return mode == bomWrite || mode == bomReadWrite; }

// The shared lock of a stream made on a table shared with other programs.
constexpr int32_t kSharedLockTries = 2250;
constexpr int32_t kSharedLockDelayMS = 40;

}  // namespace

int32_t TOrvLocalCursor::BLOBFieldNo(int32_t visibleFieldNo, int32_t invalidCode,
                                     int32_t noListCode) const {
  if (visibleFieldNo < 0 || visibleFieldNo >= FVisibleFieldDefs.GetCount()) {
    throw EOrvException(invalidCode, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {visibleFieldNo, FVisibleFieldDefs.GetCount()});
  }
  if (!FBLOBStreams) throw EOrvException(noListCode, "Nil pointer occured");
  return FVisibleFieldDefs.GetDef(visibleFieldNo)->GetFieldNoReference();
}

TOrvStream* TOrvLocalCursor::InternalCreateBlobStream(bool toInsert, bool toEdit, int32_t fieldNo,
                                                      TOrvBLOBOpenMode openMode,
                                                      bool canDoGetRecordBuffer) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  TOrvDiskTableData* disk = MultiUserDiskTable();
  if (!disk) return MakeBlobStream(toInsert, fieldNo, openMode);
  // Another program may have changed or deleted the record, and with it the BLOB it names: a
  // browsed record is read again, and the value is read, under the shared lock.
  const int32_t sessionID = GetSessionID();
  if (!disk->LockTable(sessionID, ltS, kSharedLockTries, kSharedLockDelayMS, true)) return nullptr;
  TOrvStream* stream = nullptr;
  TScopeGuard unlock([&] { disk->UnlockTable(sessionID, ltS, true); });
  bool readable = true;
  if (!toInsert && !toEdit && canDoGetRecordBuffer && FBLOBStreams && FBLOBStreams->empty()) {
    disk->ClearBlobsCacheInRecordBuffer(FCurrentRecordBuffer);
    TOrvSavedPosition position(*this);
    readable = disk->GetRecordBuffer(*this, grmCurrent) == grrOK;
  }
  if (readable) stream = MakeBlobStream(toInsert, fieldNo, openMode);
  unlock.Dismiss();
  disk->UnlockTable(sessionID, ltS, false);
  return stream;
}

TOrvStream* TOrvLocalCursor::MakeBlobStream(bool toInsert, int32_t fieldNo,
                                            TOrvBLOBOpenMode openMode) {
  TOrvTableData& tableData = *FTableData;
  const int32_t physical = BLOBFieldNo(fieldNo, 10110, 10113);
  if (IsWriteMode(openMode)) {
    for (const auto& open : *FBLOBStreams) {
      if (open->GetFieldNo() == physical && IsWriteMode(open->GetOpenMode())) {
        throw EOrvException(10115, "BLOB field already opened. FieldNo = %d, FieldName = %s",
                            {physical, FFieldDefs.GetDef(physical)->GetName()});
      }
    }
  }
  std::unique_ptr<TOrvStream> made =
      tableData.InternalCreateBlobStream(*this, toInsert, physical, openMode);
  if (!made) return nullptr;
  auto* stream = dynamic_cast<TOrvLocalBLOBStream*>(made.get());
  if (!stream) throw EOrvException(10113, "Nil pointer occured");
  made.release();
  FBLOBStreams->emplace_back(stream);
  return stream;
}

void TOrvLocalCursor::CloseBlobStream(std::unique_ptr<TOrvLocalBLOBStream> stream, bool store) {
  // The data set's stream belongs to its caller: it is emptied, never freed here.
  if (TOrvBLOBStreamWrapper* wrapper = stream->GetUserBLOBStream()) {
    stream->SetUserBLOBStream(nullptr);
    wrapper->DetachBLOBStream();
  }
  TOrvTableData& tableData = *FTableData;
  const int32_t physical = stream->GetFieldNo();
  if (!FCurrentRecordBuffer) return;
  if (store && IsWriteMode(stream->GetOpenMode())) {
    tableData.WriteBLOBFieldToRecordBuffer(*this, physical, *stream);
  }
  // What a reading stream cached of a database file's value is not kept with the record.
  if (!stream->GetModified() && dynamic_cast<TOrvDiskTableData*>(&tableData)) {
    tableData.ClearBLOBFieldInRecordBuffer(FCurrentRecordBuffer, physical);
  }
}

std::unique_ptr<TOrvLocalBLOBStream> TOrvLocalCursor::TakeBlobStream(int32_t physicalFieldNo,
                                                                     bool writeOnly) {
  for (auto it = FBLOBStreams->begin(); it != FBLOBStreams->end(); ++it) {
    if (physicalFieldNo >= 0 && (*it)->GetFieldNo() != physicalFieldNo) continue;
    if (writeOnly && !IsWriteMode((*it)->GetOpenMode())) continue;
    std::unique_ptr<TOrvLocalBLOBStream> stream = std::move(*it);
    FBLOBStreams->erase(it);
    return stream;
  }
  return nullptr;
}

void TOrvLocalCursor::InternalCloseBLOB(int32_t fieldNo) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  const int32_t physical = BLOBFieldNo(fieldNo, 10118, 10119);
  // Out of the list first: whatever happens next, the stream goes.
  while (std::unique_ptr<TOrvLocalBLOBStream> stream = TakeBlobStream(physical, false)) {
    CloseBlobStream(std::move(stream), true);
  }
}

void TOrvLocalCursor::ClearBLOBStreams(bool writeOnly) {
  if (!FBLOBStreams || !FTableData) return;
  // Each stream is taken from the list afresh, so the walk holds no position that closing a
  // stream could move.
  while (std::unique_ptr<TOrvLocalBLOBStream> stream = TakeBlobStream(-1, writeOnly)) {
    // A stream a data set handed out holds what its caller wrote: it goes into the record. A
    // stream nobody wraps is dropped with what it holds.
    const bool wrapped = stream->GetUserBLOBStream() != nullptr;
    CloseBlobStream(std::move(stream), wrapped);
  }
}

}  // namespace orv
