/*
 * Keeps track of connected sessions through system locks on the bytes of an internal file.
 * OpenFile comes before any locking: it sets the handle, without which Handle() raises 20414, and
 * the byte count that bounds the scans and the range lock. Connecting takes the whole-file lock,
 * obtains its byte or range and gives the lock up, with scope guards to undo a step when a later
 * one throws. Disconnecting and counting go through WithSessionsLockIfFree instead, so a busy lock
 * delays them but does not stop them.
 */
#include "engine/file/OrvActiveSessionsFile.h"

#include <algorithm>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvLockWait.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

TOrvActiveSessionsFile::TOrvActiveSessionsFile(TOrvDiskPageManager& pageManager)
    : LPageManager(&pageManager) {}

int32_t TOrvActiveSessionsFile::CreateFile(int32_t maxSessionCount) {
  TOrvInternalDBDirectAccessFile file(*LPageManager, ptActiveSessionList);
  file.CreateFile(maxSessionCount);
  return file.GetStartPageNo();
}

void TOrvActiveSessionsFile::OpenFile(int32_t startPageNo) {
  // Opened through a local first: when OpenFile throws, the object keeps the handle and count it
  // had.
  auto handle =
      std::make_unique<TOrvInternalDBDirectAccessFile>(*LPageManager, ptActiveSessionList);
  handle->OpenFile(startPageNo);
  FMaxSessionCount = std::min(handle->GetSize(), handle->GetFileSize());
  FHandle = std::move(handle);
}

void TOrvActiveSessionsFile::CloseFile() {
  FHandle.reset();
  FMaxSessionCount = 0;
}

TOrvInternalDBDirectAccessFile& TOrvActiveSessionsFile::Handle() const {
  if (!FHandle) throw EOrvException(20414, "Active sessions file is not opened.");
  return *FHandle;
}

int32_t TOrvActiveSessionsFile::GetStartPageNo() const { return Handle().GetStartPageNo(); }

void TOrvActiveSessionsFile::LockSessions() {
  TOrvInternalDBDirectAccessFile& handle = Handle();
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [&handle] { return handle.LockFile(); }))
    throw EOrvException(20410, "Cannot lock sessions file");
}

void TOrvActiveSessionsFile::UnlockSessions(int32_t errorCode) {
  if (!Handle().UnlockFile()) throw EOrvException(errorCode, "Cannot unlock sessions file");
}

template <typename Work>
auto TOrvActiveSessionsFile::WithSessionsLockIfFree(int32_t errorCode, Work work) {
  TOrvInternalDBDirectAccessFile& handle = Handle();
  const bool locked =
      TryLock(OrvLockTryCount, OrvLockDelayMS, [&handle] { return handle.LockFile(); });
  if (!locked) return work();
  // When work throws, the guard gives the lock up; it is dismissed only after UnlockSessions has
  // succeeded.
  TScopeGuard unlock([&handle] { handle.UnlockFile(); });
  auto result = work();
  UnlockSessions(errorCode);
  unlock.Dismiss();
  return result;
}

int32_t TOrvActiveSessionsFile::MultiUserConnect() {
  if (!LPageManager->GetMultiUser()) return 0;
  LockSessions();
  int32_t sessionID = -1;
  TScopeGuard unlock([this] { FHandle->UnlockFile(); });
  // Lowest byte first: with 0 and 1 held by others, byte 2 is locked and the session id is 2.
  for (int32_t byteNo = 0; byteNo < FMaxSessionCount && sessionID < 0; ++byteNo)
    if (FHandle->LockByte(byteNo)) sessionID = byteNo;
  unlock.Dismiss();
  if (sessionID < 0) {
    UnlockSessions(20093);
    throw EOrvException(20094,
                        "Cannot connect session. Maximum connections quantity exceeded or database "
                        "is open in single-user mode");
  }
  // A caller that gets an exception has no id to disconnect with, so the byte is given back if the
  // whole-file lock cannot be released.
  TScopeGuard disconnect([&] { FHandle->UnlockByte(sessionID); });
  UnlockSessions(20093);
  disconnect.Dismiss();
  return sessionID;
}

void TOrvActiveSessionsFile::MultiUserDisconnect(int32_t sessionID) {
  if (!LPageManager->GetMultiUser()) return;
  WithSessionsLockIfFree(20096, [&] {
    if (!FHandle->UnlockByte(sessionID)) throw EOrvException(20095, "Cannot disconnect session");
    // WithSessionsLockIfFree stores what work returns, so work cannot be void.
    return 0;
  });
}

bool TOrvActiveSessionsFile::SingleUserConnect() {
  LockSessions();
  TScopeGuard unlock([this] { FHandle->UnlockFile(); });
  // The whole-file lock keeps other connects out between the probe and the range lock.
  const bool connected =
      !FHandle->IsRegionLocked(0, FMaxSessionCount) && FHandle->LockRegion(0, FMaxSessionCount);
  unlock.Dismiss();
  TScopeGuard disconnect([&] {
    if (connected) FHandle->UnlockRegion(0, FMaxSessionCount);
  });
  UnlockSessions(20240);
  disconnect.Dismiss();
  return connected;
}

void TOrvActiveSessionsFile::SingleUserDisconnect() {
  WithSessionsLockIfFree(20241, [&] { return FHandle->UnlockRegion(0, FMaxSessionCount); });
}

int32_t TOrvActiveSessionsFile::GetDBFileConnectionsCount() {
  return WithSessionsLockIfFree(30484, [&] {
    int32_t count = 0;
    for (int32_t byteNo = 0; byteNo < FMaxSessionCount; ++byteNo)
      if (FHandle->IsByteLocked(byteNo)) ++count;
    return count;
  });
}

}  // namespace orv
