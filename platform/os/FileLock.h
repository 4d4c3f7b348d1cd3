// Byte-range locks on an open file, with the rules the database file relies on: a lock belongs to
// one open of the file (two opens in one process conflict like two programs), a range held through
// an open cannot be taken again through it, and a release names exactly the range that was taken.
// On Linux they are open-file-description locks (F_OFD_SETLK, F_OFD_GETLK), which the system
// drops when the open is closed or its program dies.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

// How a lock, release or test ended. The failure classes are those the engine tells apart.
enum TLockResult : uint8_t {
  lrDone,           // locked, released, or (a test) nobody holds any byte of the range
  lrConflict,       // a byte of the range is held, by another open or through this one
  lrNotLocked,      // a release of a range this open does not hold exactly
  lrInvalidHandle,  // the open is gone (EBADF); its locks went with it
  lrCritical,       // the file's storage failed (a stale or lost network file, an I/O error)
  lrFailed,         // any other refusal: a bad range, no lock records left (ENOLCK)
};

enum TLockKind : uint8_t { lkShared, lkExclusive };

// The class of the system's error number of a failed lock call: EAGAIN and EACCES are
// conflicts, EBADF an invalid handle, ESTALE, EIO and network errors critical, the rest lrFailed.
TLockResult LockResultOf(int errorCode);

// The ranges one open of a file holds, and the system calls that take, release and test them.
// Offsets and counts are 64-bit; a range must lie within 0 .. INT64_MAX (else lrFailed). A range
// of no bytes never reaches the system: it locks and releases nothing (lrDone) and a test finds
// it free.
class TFileRangeLocks {
public:
  // readable and writable are the open's access; each call passes its descriptor. One without
  // write access can hold only shared (read) locks and one without read access only exclusive
  // ones, so the kind asked for yields to the access.
  TFileRangeLocks(bool readable, bool writable) : FReadable(readable), FWritable(writable) {}

  // Takes the range. A range that overlaps one this open holds is a conflict and reaches no
  // system call.
  TLockResult Lock(int fd, int64_t offset, int64_t count, TLockKind kind);
  // Releases a range held through this open; the range must be one that Lock took, exactly.
  TLockResult Unlock(int fd, int64_t offset, int64_t count);
  // lrConflict when some byte of the range is held through this open or by any other open
  // (a shared hold counts), lrDone when none is. Never takes or releases a lock.
  TLockResult Test(int fd, int64_t offset, int64_t count) const;
  // Forgets every range: the open they belonged to was closed.
  void Clear() { FHeld.clear(); }

private:
  struct TRange {
    int64_t Offset;
    int64_t Count;
  };
  bool OverlapsHeld(int64_t offset, int64_t count) const;

  bool FReadable;
  bool FWritable;
  std::vector<TRange> FHeld;  // the ranges this open holds, in the order they were taken
};

}  // namespace orv
