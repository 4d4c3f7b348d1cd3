#include "platform/os/FileLock.h"

#include <fcntl.h>

#include <cerrno>

namespace orv {

TLockResult LockResultOf(int errorCode) {
  switch (errorCode) {
    case EAGAIN:
    case EACCES:
      return lrConflict;
    case EBADF:
      return lrInvalidHandle;
    case ESTALE:
    case EIO:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return lrCritical;
    default:
      return lrFailed;
  }
}

namespace {

bool ValidRange(int64_t offset, int64_t count) {
  return offset >= 0 && count >= 0 && offset <= INT64_MAX - count;
}

// One F_OFD_SETLK or F_OFD_GETLK call, repeated when a signal interrupts it. For a test the
// record comes back with the holder's lock, or F_UNLCK when none conflicts.
int LockCall(int fd, int command, struct flock& record) {
  int result;
  do {
    result = ::fcntl(fd, command, &record);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

struct flock RangeRecord(short type, int64_t offset, int64_t count) {
  struct flock record {};
  record.l_type = type;
  record.l_whence = SEEK_SET;
  record.l_start = static_cast<off_t>(offset);
  record.l_len = static_cast<off_t>(count);
  record.l_pid = 0;  // open-file-description locks require it
  return record;
}

}  // namespace

bool TFileRangeLocks::OverlapsHeld(int64_t offset, int64_t count) const {
  for (const TRange& held : FHeld) {
    if (offset < held.Offset + held.Count && held.Offset < offset + count) return true;
  }
  return false;
}

TLockResult TFileRangeLocks::Lock(int fd, int64_t offset, int64_t count, TLockKind kind) {
  if (!ValidRange(offset, count)) return lrFailed;
  if (count == 0) return lrDone;
  if (OverlapsHeld(offset, count)) return lrConflict;
  const bool exclusive = FWritable && (kind == lkExclusive || !FReadable);
  struct flock record = RangeRecord(exclusive ? F_WRLCK : F_RDLCK, offset, count);
  if (const int error = LockCall(fd, F_OFD_SETLK, record)) return LockResultOf(error);
  FHeld.push_back({offset, count});
  return lrDone;
}

TLockResult TFileRangeLocks::Unlock(int fd, int64_t offset, int64_t count) {
  if (!ValidRange(offset, count)) return lrFailed;
  if (count == 0) return lrDone;
  for (auto held = FHeld.begin(); held != FHeld.end(); ++held) {
    if (held->Offset != offset || held->Count != count) continue;
    struct flock record = RangeRecord(F_UNLCK, offset, count);
    if (const int error = LockCall(fd, F_OFD_SETLK, record)) return LockResultOf(error);
    FHeld.erase(held);
    return lrDone;
  }
  return lrNotLocked;
}

TLockResult TFileRangeLocks::Test(int fd, int64_t offset, int64_t count) const {
  if (!ValidRange(offset, count)) return lrFailed;
  if (count == 0) return lrDone;
  if (OverlapsHeld(offset, count)) return lrConflict;
  // Asking about an exclusive lock finds every lock of another open, shared ones too; the
  // system allows the question also on a descriptor that could not take such a lock.
  struct flock record = RangeRecord(F_WRLCK, offset, count);
  if (const int error = LockCall(fd, F_OFD_GETLK, record)) return LockResultOf(error);
  return record.l_type == F_UNLCK ? lrDone : lrConflict;
}

}  // namespace orv
