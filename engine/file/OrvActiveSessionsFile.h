// TOrvActiveSessionsFile: the direct internal file (page type 5) with one byte for each session
// that may connect to the database file. A program that connects a session in multi-user mode
// holds the system lock of one byte, whose number is the session id; a single-user program holds
// all of them. The content of the bytes is never read.
//
// Connecting and disconnecting are serialised between programs by the file's whole-file lock,
// waited for (4500 tries 20 ms apart). An operation releases only what it obtained: a connect that
// cannot have the whole-file lock raises 20410 before doing anything; a disconnect or a count
// does its work without it and then has nothing to release. A release that fails raises the
// operation's "Cannot unlock sessions file" code (20093, 20096, 20240, 20241, 30484).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/file/OrvInternalDirectFile.h"

namespace orv {

class TOrvDiskPageManager;

class TOrvActiveSessionsFile {
public:
  explicit TOrvActiveSessionsFile(TOrvDiskPageManager& pageManager);

  // Makes a file of maxSessionCount bytes for session -2 and answers its first page; the object
  // stays closed.
  int32_t CreateFile(int32_t maxSessionCount);
  // MaxSessionCount becomes the stored size, or the addressable size when that is smaller.
  void OpenFile(int32_t startPageNo);
  void CloseFile();
  int32_t GetStartPageNo() const;
  int32_t GetMaxSessionCount() const { return FMaxSessionCount; }

  // Multi-user: the first session byte this program can lock, which it keeps; 20094 when none
  // can be had. Single-user (the page manager not multi-user): 0, touching nothing.
  int32_t MultiUserConnect();
  // Multi-user: releases the session's byte; 20095 when the release fails.
  void MultiUserDisconnect(int32_t sessionID);
  // Locks every session byte, as one range on each page, when none is held by anyone; False
  // (holding nothing) otherwise.
  bool SingleUserConnect();
  void SingleUserDisconnect();
  // How many session bytes are held, by any program, this one included. Holds nothing after.
  int32_t GetDBFileConnectionsCount();

private:
  TOrvInternalDBDirectAccessFile& Handle() const;
  // Takes the whole-file lock, waiting; 20410 when it cannot be had.
  void LockSessions();
  // Releases the whole-file lock taken by LockSessions; errorCode when that fails.
  void UnlockSessions(int32_t errorCode);
  // Runs work under the whole-file lock when it can be had, else without it.
  template <typename Work>
  auto WithSessionsLockIfFree(int32_t errorCode, Work work);

  TOrvDiskPageManager* LPageManager;
  std::unique_ptr<TOrvInternalDBDirectAccessFile> FHandle;  // nil while closed
  int32_t FMaxSessionCount = 0;
};

}  // namespace orv
