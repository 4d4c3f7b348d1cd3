// The local cursor's work on records: new records, record order, and the edit,
// post, cancel and delete operations with their locks and their re-reading of the stored record.
#include <cstring>
#include <optional>
#include <vector>

#include "engine/components/OrvEngineError.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvScratchRecord.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Exception.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

constexpr uint8_t BookmarkInserted = 3;
constexpr const char* TempDatabaseName = "TEMP";

// The waits of the record operations on a table shared with other programs.
constexpr int32_t kEditTableLockTries = 900;  // in the lock manager
constexpr int32_t kEditTableLockDelayMS = 100;
constexpr int32_t kRecordLockTries = 15;
constexpr int32_t kRecordLockDelayMS = 100;
constexpr int32_t kPostLockAttempts = 2250;  // here, outside the database's lock
constexpr uint32_t kPostLockSleepMS = 40;
constexpr int32_t kDeleteLockAttempts = 900;
constexpr uint32_t kDeleteLockSleepMS = 100;
constexpr int32_t kSharedLockTries = 2250;
constexpr int32_t kSharedLockDelayMS = 40;

// The autoinc counters of a table and the session's last values for its autoinc fields, taken
// before a post and put back when the post fails, so that a refused record uses up no value.
class TAutoincState {
public:
  TAutoincState(TOrvBaseFieldManager& fields, TOrvBaseSession* session)
      : FFields(fields), FSession(session), FCounters(fields.GetMostUpdatedSize()) {
    int32_t offset = 0;
    FFields.SaveMostUpdated(FCounters.data(), static_cast<int32_t>(FCounters.size()), offset);
    if (!FSession) return;
    const TOrvFieldDefs& defs = FFields.GetFieldDefs();
    FLastValues.reserve(static_cast<size_t>(defs.GetCount()));
    for (int32_t fieldNo = 0; fieldNo < defs.GetCount(); ++fieldNo) {
      const int32_t objectID = defs.GetDef(fieldNo)->GetObjectID();
      const auto* last = dynamic_cast<const TOrvSessionNamedObjectSequenceValue*>(
          FSession->GetObjectByID(objectID));
      FLastValues.push_back({objectID, last != nullptr, last ? last->GetValue() : 0});
    }
  }

  void Restore() {
    int32_t offset = 0;
    FFields.LoadMostUpdated(FCounters.data(), static_cast<int32_t>(FCounters.size()), offset);
    for (const TLastValue& last : FLastValues) {
      if (last.Held) {
        FSession->SetObject(
            std::make_unique<TOrvSessionNamedObjectSequenceValue>(last.ObjectID, last.Value));
      } else {
        FSession->DeleteObject(last.ObjectID);
      }
    }
  }

private:
  struct TLastValue {
    int32_t ObjectID;
    bool Held;
    int64_t Value;
  };

  TOrvBaseFieldManager& FFields;
  TOrvBaseSession* FSession;
  std::vector<uint8_t> FCounters;
  std::vector<TLastValue> FLastValues;
};

}  // namespace

bool TOrvLocalCursor::IsTempTable() const {
  return FDatabaseData && FDatabaseData->GetDatabaseName() == TempDatabaseName;
}

void TOrvLocalCursor::InternalInitRecord(void* recordBuffer, bool insertMode) {
  auto* record = static_cast<uint8_t*>(recordBuffer);
  const int32_t nullBytes = (FFieldDefs.GetCount() + 7) / 8;
  std::memset(record, 0xFF, nullBytes);
  std::memset(record + nullBytes, 0, FFieldDefs.GetMemoryRecordBufferSize() - nullBytes);
  if (insertMode && !FTemporary && FTableData && FSession) {
    FTableData->GetFieldManager()->ApplyDefaultValuesToRecordBuffer(*FSession, recordBuffer);
  }
}

void TOrvLocalCursor::FreeRecordBuffer(uint8_t*& buffer) {
  if (FTableData && buffer) FTableData->ClearBlobsCacheInRecordBuffer(buffer);
  TOrvCursor::FreeRecordBuffer(buffer);
}

bool TOrvLocalCursor::ReadStoredRecord(const TOrvPageItemID& recordID, void* recordBuffer) {
  TOrvNavigationInfo read;
  read.GetRecordMode = grmCurrent;
  read.RecordID = recordID;
  read.RecordBuffer = recordBuffer;
  Table().ReadNavigationRecord(GetSessionID(), read, 0, nullptr);
  return read.GetRecordResult == grrOK;
}

int32_t TOrvLocalCursor::CompareRecordsOrder(const TOrvPageItemID& recordID1,
                                             const TOrvPageItemID& recordID2) {
  if (FIndexID != -1) {
    TOrvTableData& tableData = Table();
    TOrvTableDataLock lock(tableData);
    TScratchRecord record1(*this);
    TScratchRecord record2(*this);
    if (!ReadStoredRecord(recordID1, record1.Get())) return -1;
    if (!ReadStoredRecord(recordID2, record2.Get())) return 1;
    TOrvIndex& index = tableData.GetIndexManager()->OpenIndex(FIndexID);
    const int32_t byIndex = index.CompareRecordBuffersByIndex(
        record1.Get(), record2.Get(), index.GetIndexDef()->GetColumnCount());
    if (byIndex != 0) return byIndex < 0 ? -1 : 1;
  }
  if (recordID1.PageNo != recordID2.PageNo) return recordID1.PageNo < recordID2.PageNo ? -1 : 1;
  if (recordID1.PageItemNo != recordID2.PageItemNo) {
    return recordID1.PageItemNo < recordID2.PageItemNo ? -1 : 1;
  }
  return 0;
}

void TOrvLocalCursor::InternalInsert() {}

TOrvDiskTableData* TOrvLocalCursor::MultiUserDiskTable() const {
  if (!FSession || !FSession->GetMultiUser()) return nullptr;
  return dynamic_cast<TOrvDiskTableData*>(FTableData);
}

bool TOrvLocalCursor::WaitForWriteLock(TOrvDiskTableData& table, TOrvLockType lockType,
                                       int32_t attempts, uint32_t sleepMS) {
  for (int32_t attempt = 0; attempt < attempts; ++attempt) {
    if (table.LockTable(GetSessionID(), lockType, 1, 0, true)) return true;
    // Other cursors of this program may hold what is waited for: they get the database while
    // this one sleeps.
    table.Unlock();
    Sleep(sleepMS);
    table.Lock();
  }
  return false;
}

bool TOrvLocalCursor::ReadStoredRecordShared(TOrvDiskTableData& table,
                                             const TOrvPageItemID& recordID, void* recordBuffer) {
  // A writer of another program holds ltRW beside an edit's ltSIRW: the record is read between
  // writes.
  const int32_t sessionID = GetSessionID();
  if (!table.LockTable(sessionID, ltS, kSharedLockTries, kSharedLockDelayMS, true)) return false;
  TScopeGuard unlock([&] { table.UnlockTable(sessionID, ltS, false); });
  return ReadStoredRecord(recordID, recordBuffer);
}

void TOrvLocalCursor::InternalEdit() {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  FErrorCode = 0;
  FErrorMessage.clear();
  if (IsTempTable()) {
    FErrorCode = -9;
    return;
  }
  TOrvDiskTableData* disk = MultiUserDiskTable();
  if (!disk) return;
  const int32_t sessionID = GetSessionID();
  const TOrvLockType lockType = SessionOf().GetInTransaction() ? ltXIRW : ltSIRW;
  // The record edited is the one in the current buffer.
  CurrentRecordID = TOrvPageItemID::Load(FCurrentRecordBuffer + FBookmarkOffset);
  const TOrvPageItemID recordID = CurrentRecordID;
  if (!disk->LockTable(sessionID, lockType, kEditTableLockTries, kEditTableLockDelayMS, true)) {
    FErrorCode = -13;
    return;
  }
  {
    TScopeGuard unlock([&] {
      disk->UnlockRecord(sessionID, recordID);
      disk->UnlockTable(sessionID, lockType, true);
    });
    if (!disk->LockRecord(sessionID, recordID, kRecordLockTries, kRecordLockDelayMS)) {
      unlock.Dismiss();
      disk->UnlockTable(sessionID, lockType, false);
      FErrorCode = -12;
      return;
    }
    // Under both locks the record is compared with the stored one; the current buffer stays as
    // the caller has it.
    TScratchRecord stored(*this);
    if (!ReadStoredRecordShared(*disk, recordID, stored.Get())) {
      FErrorCode = -6;
    } else if (!tableData.GetFieldManager()->CompareRecordBuffers(stored.Get(),
                                                                   FCurrentRecordBuffer)) {
      FErrorCode = -4;
    }
    unlock.Dismiss();
  }
  if (FErrorCode != 0) {
    // An edit that cannot go on holds nothing.
    disk->UnlockRecord(sessionID, recordID);
    disk->UnlockTable(sessionID, lockType, false);
    return;
  }
  FEditLocks.RecordLocked = true;
  FEditLocks.RecordID = recordID;
  FEditLocks.TableLocked = lockType == ltSIRW;
}

void TOrvLocalCursor::ReleaseEditLocks() {
  const TEditLocks held = FEditLocks;
  FEditLocks = TEditLocks();
  auto* disk = dynamic_cast<TOrvDiskTableData*>(FTableData);
  if (!disk) return;
  const int32_t sessionID = GetSessionID();
  if (held.RecordLocked) disk->UnlockRecord(sessionID, held.RecordID);
  if (held.TableLocked) disk->UnlockTable(sessionID, ltSIRW, true);
}

int64_t TOrvLocalCursor::GetAutoincCounter(int32_t fieldNo) {
  return Table().GetAutoincCounter(*this, fieldNo);
}

void TOrvLocalCursor::ContinueAutoincCounter(int32_t fieldNo, int64_t value) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  TOrvDiskTableData* disk = MultiUserDiskTable();
  if (!disk) {
    tableData.ContinueAutoincCounter(*this, fieldNo, value);
    return;
  }
  // Under the write lock of a post, so that no other program's insert saves its counter between
  // the counter's read and its save.
  const bool inTransaction = SessionOf().GetInTransaction();
  const TOrvLockType lockType = inTransaction ? ltXIRW : ltRW;
  if (!WaitForWriteLock(*disk, lockType, kPostLockAttempts, kPostLockSleepMS))
    RaiseEngineError(-13, "");
  TScopeGuard unlock([&] {
    if (!inTransaction) disk->UnlockTable(GetSessionID(), lockType, false);
  });
  tableData.ContinueAutoincCounter(*this, fieldNo, value);
}

void TOrvLocalCursor::InternalPost(bool toInsert) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  FErrorCode = 0;
  FErrorMessage.clear();
  // The data set gives the edit buffer for this post only: a later post must not read a buffer
  // it has freed meanwhile.
  struct TForgetEditBuffer {
    TOrvCursor& Cursor;
    ~TForgetEditBuffer() { Cursor.SetEditRecordBuffer(nullptr); }
  } forget{*this};
  TOrvDiskTableData* disk = MultiUserDiskTable();
  if (!disk) {
    StoreRecord(toInsert);
    return;
  }
  const int32_t sessionID = GetSessionID();
  const bool inTransaction = SessionOf().GetInTransaction();
  const TOrvLockType lockType = inTransaction ? ltXIRW : ltRW;
  if (!WaitForWriteLock(*disk, lockType, kPostLockAttempts, kPostLockSleepMS)) {
    FErrorCode = -13;
    return;
  }
  // The write lock goes with the write outside a transaction.
  const auto releaseWriteLock = [&] {
    if (!inTransaction) disk->UnlockTable(sessionID, lockType, false);
  };
  TScopeGuard release(releaseWriteLock);
  StoreRecord(toInsert);
  release.Dismiss();
  // The edit's locks stay after -8 (and after an error), so the record can be corrected and
  // posted again; a post without an edit before it (an insert, a statement's update) holds none.
  if (FErrorCode != -8) ReleaseEditLocks();
  releaseWriteLock();
}

void TOrvLocalCursor::StoreRecord(bool toInsert) {
  TOrvTableData& tableData = *FTableData;
  std::vector<uint8_t> asGiven(FCurrentRecordBuffer, FCurrentRecordBuffer + FRecordBufferSize);
  const auto putBack = [&] { std::memcpy(FCurrentRecordBuffer, asGiven.data(), asGiven.size()); };
  std::optional<TAutoincState> autoincs;
  try {
    // A database file's counters are those of the last commit of any program.
    auto* disk = dynamic_cast<TOrvDiskTableData*>(&tableData);
    if (toInsert && disk) disk->LoadMostUpdated(GetSessionID());
    autoincs.emplace(*tableData.GetFieldManager(), FSession);
    if (toInsert) {
      tableData.GetFieldManager()->ApplyAutoincsToRecordBuffer(SessionOf(), FCurrentRecordBuffer);
    }
    if (!IsTempTable()) {
      tableData.GetConstraintManager()->CheckConstraints(
          GetSessionID(), FCurrentRecordBuffer, toInsert ? nullptr : FEditRecordBuffer, toInsert,
          CurrentRecordID, true, true);
    }
  } catch (const Exception& e) {
    if (autoincs) autoincs->Restore();
    putBack();
    FErrorCode = -8;
    FErrorMessage = e.Message;
    return;
  }
  ClearBLOBStreams(true);

  if (toInsert) {
    const auto undo = [&] {
      autoincs->Restore();
      putBack();
    };
    bool inserted = false;
    try {
      inserted = tableData.InsertRecord(*this);
    } catch (...) {
      // A table that cannot store the record (a damaged file) raises why, after the counters
      // and the buffer went back as for a refusal.
      undo();
      throw;
    }
    if (!inserted) {
      undo();
      FErrorCode = -1;
      return;
    }
    CurrentRecordID.Store(FCurrentRecordBuffer + FBookmarkOffset);
    FCurrentRecordBuffer[FBookmarkOffset + TOrvPageItemID::StoredSize] = BookmarkInserted;
    return;
  }

  if (!FEditRecordBuffer) throw EOrvException(20365, "No record is being edited");
  CurrentRecordID = TOrvPageItemID::Load(FCurrentRecordBuffer + FBookmarkOffset);
  TScratchRecord stored(*this);
  if (!ReadStoredRecord(CurrentRecordID, stored.Get())) {
    FErrorCode = -6;
  } else if (!tableData.GetFieldManager()->CompareRecordBuffers(stored.Get(), FEditRecordBuffer)) {
    FErrorCode = -4;
  } else if (!tableData.UpdateRecord(*this)) {
    FErrorCode = -2;
  }
  if (FErrorCode != 0) putBack();
}

// An insert and an edit end alike: their BLOB values go and so do the edit's locks.
void TOrvLocalCursor::InternalCancel(bool) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  FErrorCode = 0;
  FErrorMessage.clear();
  ClearBLOBStreams(true);
  // The BLOB values written since the insert or edit began are let go (an edit's stored ones
  // stay with the stored record); the data set reads the record again after a cancel.
  auto* disk = dynamic_cast<TOrvDiskTableData*>(&tableData);
  if (disk) disk->ClearModifiedBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
  tableData.ClearBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
  SetEditRecordBuffer(nullptr);
  ReleaseEditLocks();
}

bool TOrvLocalCursor::SameRecordBytes(const uint8_t* record1, const uint8_t* record2) const {
  int32_t from = 0;
  for (int32_t fieldNo = 0; fieldNo < FFieldDefs.GetCount(); ++fieldNo) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
    if (!IsBLOBBaseType(field.GetBaseFieldType())) continue;
    const int32_t handle = field.GetMemoryOffset() + BLOBCacheHandleOffset;
    if (std::memcmp(record1 + from, record2 + from, handle - from) != 0) return false;
    from = handle + 4;
  }
  return std::memcmp(record1 + from, record2 + from, FRecordSize - from) == 0;
}

void TOrvLocalCursor::InternalDelete() {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  FErrorCode = 0;
  FErrorMessage.clear();
  TOrvDiskTableData* disk = MultiUserDiskTable();
  if (!disk) {
    DeleteStoredRecord();
    return;
  }
  const int32_t sessionID = GetSessionID();
  const bool inTransaction = SessionOf().GetInTransaction();
  const TOrvLockType lockType = inTransaction ? ltXIRW : ltRW;
  if (!WaitForWriteLock(*disk, lockType, kDeleteLockAttempts, kDeleteLockSleepMS)) {
    FErrorCode = -13;
    return;
  }
  // The record deleted is the one in the current buffer; the cursor moves on once it is gone.
  const TOrvPageItemID recordID = TOrvPageItemID::Load(FCurrentRecordBuffer + FBookmarkOffset);
  bool recordLocked = false;
  // A delete that could not lock its record takes nothing with it, also in a transaction.
  const auto releaseLocks = [&] {
    if (recordLocked) disk->UnlockRecord(sessionID, recordID);
    if (!inTransaction || !recordLocked) disk->UnlockTable(sessionID, lockType, false);
  };
  TScopeGuard release(releaseLocks);
  recordLocked = disk->LockRecord(sessionID, recordID, kRecordLockTries, kRecordLockDelayMS);
  if (recordLocked) {
    DeleteStoredRecord();
  } else {
    FErrorCode = -12;
  }
}

void TOrvLocalCursor::DeleteStoredRecord() {
  if (IsTempTable()) {
    FErrorCode = -10;
    return;
  }
  CurrentRecordID = TOrvPageItemID::Load(FCurrentRecordBuffer + FBookmarkOffset);
  TScratchRecord stored(*this);
  // The stored record has no id and bookmark bytes of its own: it takes the current record's.
  std::memcpy(stored.Get() + FBookmarkOffset, FCurrentRecordBuffer + FBookmarkOffset,
              FRecordSize - FBookmarkOffset);
  if (!ReadStoredRecord(CurrentRecordID, stored.Get())) {
    FErrorCode = -7;
  } else if (!SameRecordBytes(stored.Get(), FCurrentRecordBuffer)) {
    FErrorCode = -5;
  } else if (!FTableData->DeleteRecord(*this)) {
    FErrorCode = -3;
  }
}

bool TOrvLocalCursor::IsRecordLocked() {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  CurrentRecordID = TOrvPageItemID::Load(FCurrentRecordBuffer + FBookmarkOffset);
  // A single-user file answers True for every record; no other session can hold one there.
  TOrvDiskTableData* disk = MultiUserDiskTable();
  return disk && disk->IsRecordLocked(GetSessionID(), CurrentRecordID);
}

}  // namespace orv
