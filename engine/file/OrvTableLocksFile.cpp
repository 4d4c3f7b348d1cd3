/*
 * Maps the locks of one table to single bytes of a small internal file and takes them as system
 * byte locks. Each lock type except ltX has a row with one byte per session, and after these rows
 * comes a slot per session that names its locked record. The lock calls test no compatibility: a
 * caller takes the whole-file lock, asks IsTableLockAllowed or IsRecordLockedByAnyOtherSession,
 * and then takes the byte. CreateFile or OpenFile must come first.
 */
#include "engine/file/OrvTableLocksFile.h"

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {
namespace {

// Six lock bytes plus the record slot, for which 6 bytes remain. Ten sessions need 120 bytes: 0 to
// 59 for locks, 60 to 119 for slots.
constexpr int32_t kBytesPerSession = 12;

}  // namespace

TOrvTableLocksFile::TOrvTableLocksFile(TOrvDiskPageManager& pageManager)
    : LPageManager(&pageManager) {}

int32_t TOrvTableLocksFile::CreateFile(int32_t maxSessionCount) {
  auto handle = std::make_unique<TOrvInternalDBDirectAccessFile>(*LPageManager, ptTableLocks);
  handle->CreateFile(kBytesPerSession * maxSessionCount);
  FMaxSessionCount = maxSessionCount;
  FHandle = std::move(handle);
  return FHandle->GetStartPageNo();
}

void TOrvTableLocksFile::OpenFile(int32_t startPageNo) {
  auto handle = std::make_unique<TOrvInternalDBDirectAccessFile>(*LPageManager, ptTableLocks);
  handle->OpenFile(startPageNo);
  // The session count is not stored but follows from the size, 120 / 12 = 10. All programs must
  // work with the same count, as every byte number depends on it.
  FMaxSessionCount = handle->GetSize() / kBytesPerSession;
  FHandle = std::move(handle);
}

void TOrvTableLocksFile::CloseFile() {
  FHandle.reset();
  FMaxSessionCount = 0;
}

void TOrvTableLocksFile::DeleteFile() {
  Handle(10483).DeleteFile(-1);
  CloseFile();
}

// Each caller passes its own error code, raised when no file is open.
TOrvInternalDBDirectAccessFile& TOrvTableLocksFile::Handle(int32_t nilCode) const {
  if (!FHandle) throw EOrvException(nilCode, "Nil pointer occured");
  return *FHandle;
}

int32_t TOrvTableLocksFile::GetStartPageNo() const { return Handle(10483).GetStartPageNo(); }

void TOrvTableLocksFile::CheckSessionID(int32_t sessionID) const {
  // A larger id would reach into the next type's row: with 10 sessions, id 10 of type 1 gives byte
  // 20, which is session 0 of type 2.
  if (sessionID < 0 || sessionID >= FMaxSessionCount)
    throw EOrvException(20200,
                        "Cannot set table lock. Try to repair the database or increase number of "
                        "allowed connections");
}

int32_t TOrvTableLocksFile::GetTableLockByteNo(int32_t sessionID, TOrvLockType lockType) const {
  return lockType * FMaxSessionCount + sessionID;
}

int32_t TOrvTableLocksFile::GetRecordLockByteNo(int32_t sessionID) const {
  return ltU * FMaxSessionCount + sessionID;
}

int32_t TOrvTableLocksFile::GetLockedRecordPosition(int32_t sessionID) const {
  return 6 * FMaxSessionCount + TOrvPageItemID::StoredSize * sessionID;
}

bool TOrvTableLocksFile::LockTable(int32_t sessionID, TOrvLockType lockType) {
  TOrvInternalDBDirectAccessFile& handle = Handle(10489);
  CheckSessionID(sessionID);
  // ltX has no byte, and its number would fall into the record slots. It is held through LockFile
  // instead.
  if (lockType == ltX) return false;
  return handle.LockByte(GetTableLockByteNo(sessionID, lockType));
}

bool TOrvTableLocksFile::UnlockTable(int32_t sessionID, TOrvLockType lockType) {
  TOrvInternalDBDirectAccessFile& handle = Handle(10494);
  CheckSessionID(sessionID);
  if (lockType == ltX) return false;
  return handle.UnlockByte(GetTableLockByteNo(sessionID, lockType));
}

bool TOrvTableLocksFile::IsOtherSessionByteLocked(int32_t firstByte, int32_t sessionID) {
  // Tests the row on both sides of the session's own byte, so its own lock is no conflict. For
  // session 3 of 10 and first byte 10 these are bytes 10 to 12 and 14 to 19.
  return FHandle->IsRegionLocked(firstByte, sessionID) ||
         FHandle->IsRegionLocked(firstByte + sessionID + 1, FMaxSessionCount - sessionID - 1);
}

bool TOrvTableLocksFile::IsTableLockedByAnyOtherSession(int32_t sessionID, TOrvLockType lockType) {
  Handle(10490);
  CheckSessionID(sessionID);
  if (lockType == ltX) return false;
  return IsOtherSessionByteLocked(lockType * FMaxSessionCount, sessionID);
}

bool TOrvTableLocksFile::IsTableLockAllowed(int32_t sessionID, TOrvLockType lockType,
                                            bool allowXIRWAfterSIRW) {
  for (int32_t held = ltIS; held <= ltX; ++held) {
    const auto heldType = static_cast<TOrvLockType>(held);
    // Bytes are looked up only for incompatible types. Another session's ltX is not seen here; it
    // shows in LockFile failing.
    if (!IsLockCompatible(heldType, lockType, allowXIRWAfterSIRW) &&
        IsTableLockedByAnyOtherSession(sessionID, heldType))
      return false;
  }
  return true;
}

bool TOrvTableLocksFile::LockRecord(int32_t sessionID, const TOrvPageItemID& recordID) {
  TOrvInternalDBDirectAccessFile& handle = Handle(10491);
  CheckSessionID(sessionID);
  // The byte comes first, so only its holder writes the slot. A reader between the two steps would
  // find an older record, which the whole-file lock prevents when both sides hold it.
  if (!handle.LockByte(GetRecordLockByteNo(sessionID))) return false;
  uint8_t slot[TOrvPageItemID::StoredSize];
  recordID.Store(slot);
  handle.WriteBuffer(slot, sizeof slot, GetLockedRecordPosition(sessionID));
  return true;
}

// The byte alone identifies the lock, as a session has one record per table. The slot keeps its
// old content.
bool TOrvTableLocksFile::UnlockRecord(int32_t sessionID, const TOrvPageItemID&) {
  TOrvInternalDBDirectAccessFile& handle = Handle(10492);
  CheckSessionID(sessionID);
  return handle.UnlockByte(GetRecordLockByteNo(sessionID));
}

bool TOrvTableLocksFile::IsRecordLockedByAnyOtherSession(int32_t sessionID,
                                                         const TOrvPageItemID& recordID) {
  TOrvInternalDBDirectAccessFile& handle = Handle(10493);
  CheckSessionID(sessionID);
  if (!IsOtherSessionByteLocked(ltU * FMaxSessionCount, sessionID)) return false;
  for (int32_t other = 0; other < FMaxSessionCount; ++other) {
    // A slot means something only while its byte is locked, so sessions without the lock are
    // skipped before reading.
    if (other == sessionID || !handle.IsByteLocked(GetRecordLockByteNo(other))) continue;
    uint8_t slot[TOrvPageItemID::StoredSize];
    handle.ReadBuffer(slot, sizeof slot, GetLockedRecordPosition(other));
    if (TOrvPageItemID::Load(slot) == recordID) return true;
  }
  return false;
}

bool TOrvTableLocksFile::LockFile() { return Handle(10483).LockFile(); }
bool TOrvTableLocksFile::UnlockFile() { return Handle(10483).UnlockFile(); }

}  // namespace orv
