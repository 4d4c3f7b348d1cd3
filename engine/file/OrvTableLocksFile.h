// TOrvTableLocksFile: the direct internal file (page type 7) of one table whose bytes are the
// system locks behind the table's table locks and record locks. With N the session count it was
// made for, it holds 12 x N bytes:
//
//   t x N + s        (t = 0..4: ltIS, ltS, ltSIRW, ltXIRW, ltRW) held while session s holds t
//   5 x N + s        the record-lock byte of session s (also the byte of ltU)
//   6 x N + 6 x s    the 6-byte TOrvPageItemID of the record session s locked last
//
// ltX has no byte: its holder keeps the file's whole-file lock instead. The file's first page
// names the table to the lock manager. A session id outside 0..N-1 raises 20200 wherever it
// would name a byte.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/file/OrvInternalDirectFile.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvDiskPageManager;

class TOrvTableLocksFile {
public:
  explicit TOrvTableLocksFile(TOrvDiskPageManager& pageManager);

  // Makes the file for maxSessionCount sessions (for session -2) and keeps it open; answers its
  // first page.
  int32_t CreateFile(int32_t maxSessionCount);
  // N becomes the stored size div 12.
  void OpenFile(int32_t startPageNo);
  void CloseFile();
  // Removes the file's pages for session -2 and closes it.
  void DeleteFile();
  // The first page, which names the table; 10483 when no file is open.
  int32_t GetStartPageNo() const;
  int32_t GetMaxSessionCount() const { return FMaxSessionCount; }

  int32_t GetTableLockByteNo(int32_t sessionID, TOrvLockType lockType) const;
  int32_t GetRecordLockByteNo(int32_t sessionID) const;
  int32_t GetLockedRecordPosition(int32_t sessionID) const;

  // The byte of the lock type; ltX answers False touching nothing.
  bool LockTable(int32_t sessionID, TOrvLockType lockType);
  bool UnlockTable(int32_t sessionID, TOrvLockType lockType);
  // True when another session holds the type's byte; ltX answers False.
  bool IsTableLockedByAnyOtherSession(int32_t sessionID, TOrvLockType lockType);
  // True when no type held by another session forbids the requested one.
  bool IsTableLockAllowed(int32_t sessionID, TOrvLockType lockType, bool allowXIRWAfterSIRW);
  // Locks the session's record-lock byte and, when that succeeds, writes the record id into its
  // slot.
  bool LockRecord(int32_t sessionID, const TOrvPageItemID& recordID);
  // Releases the record-lock byte; the slot keeps its old content.
  bool UnlockRecord(int32_t sessionID, const TOrvPageItemID& recordID);
  // True when another session holds its record-lock byte with this record in its slot.
  bool IsRecordLockedByAnyOtherSession(int32_t sessionID, const TOrvPageItemID& recordID);

  // The whole-file lock, which serialises lock decisions on the table between programs.
  bool LockFile();
  bool UnlockFile();

private:
  // The open file, else "Nil pointer occured" with the caller's code.
  TOrvInternalDBDirectAccessFile& Handle(int32_t nilCode) const;
  void CheckSessionID(int32_t sessionID) const;
  // True when another session than sessionID holds a byte of the N bytes from firstByte.
  bool IsOtherSessionByteLocked(int32_t firstByte, int32_t sessionID);

  TOrvDiskPageManager* LPageManager;
  std::unique_ptr<TOrvInternalDBDirectAccessFile> FHandle;  // nil while closed
  int32_t FMaxSessionCount = 0;
};

}  // namespace orv
