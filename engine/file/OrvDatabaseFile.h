// TOrvDatabaseFile: the one operating-system file behind a disk database. It creates and opens the
// file, reads and writes byte ranges at 64-bit positions, reports and changes the size, flushes,
// takes and releases byte-range locks for multi-user access, reopens the file when its handle has
// gone bad, and finds where a database begins inside a larger file. It knows nothing of headers or
// pages: callers pass the position, the count and the error code to raise.
//
// Every call that talks to the system after opening makes one attempt; when it fails the file is
// reopened if its handle no longer answers (ReopenDatabaseFile) and, when the handle is usable,
// the call makes exactly one more attempt before it reports the failure.
//
// Byte locks belong to this object's open of the file: two objects on one file conflict as two
// programs do, a range held through this object cannot be taken again through it, and a release
// must name the exact range taken (see platform/os/FileLock.h). Closing the file releases them.
//
// Sharing: every open holds a presence lock on a byte far beyond any page, shared for
// smShareDenyNone and smShareDenyWrite, exclusive for smExclusive and for a created file. So an
// exclusive open, or creating (or deleting) the file, is refused while any other object or program
// has it open, and an open is refused while another holds it exclusively.
//
// The object takes no lock of its own; the system calls it from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/OrvDesignTimeMode.h"
#include "platform/os/FileSystem.h"

namespace orv {

enum TOrvAccessMode : uint8_t { amReadOnly = 0, amReadWrite = 1 };
enum TOrvShareMode : uint8_t { smExclusive = 0, smShareDenyNone = 1, smShareDenyWrite = 2 };


// Told before the database file's bytes change, so that their old contents can be saved first.
class TOrvFileChangeListener {
public:
  virtual ~TOrvFileChangeListener() = default;
  // The bytes [position, position + count) of the file are about to be overwritten, or cut off
  // by a size change (a growth names no byte: count 0 at the old end). Raising stops the change.
  virtual void BeforeFileChange(int64_t position, int64_t count) = 0;
};

// The byte whose lock marks an open of a database file; no page offset comes near it.
inline constexpr int64_t OrvPresenceLockOffset = int64_t{1} << 62;

class TOrvDatabaseFile {
public:
  TOrvDatabaseFile() = default;
  // Closes the file quietly when it is open.
  ~TOrvDatabaseFile() = default;
  TOrvDatabaseFile(const TOrvDatabaseFile&) = delete;
  TOrvDatabaseFile& operator=(const TOrvDatabaseFile&) = delete;

  // All calls but these raise 30376 naming the operation when the file is closed:
  // CreateAndOpenFile, OpenFile and DeleteFile raise 30377 when it is open; RenameFile and the
  // design-time pair work in both states; ReopenDatabaseFile answers False on a closed file;
  // FindSignature raises 30376 naming "GetPosition".

  // Creates the file, replacing one of that name, with read-write access and exclusive sharing.
  // A blank name raises 30374; a file of that name open elsewhere, or a failure, raises 30361.
  void CreateAndOpenFile(const std::string& fileName);
  // Opens an existing file. The name and modes are kept even when the open fails. An unknown mode
  // raises 30366 or 30367; a failure, or a sharing conflict, 30364.
  void OpenFile(const std::string& fileName, TOrvAccessMode accessMode, TOrvShareMode shareMode);
  // Closes the file, which releases every byte lock taken through it. The object is closed
  // afterwards even when the system reports a failure, which then raises 30365.
  void CloseFile();
  // Removes the named file; one open elsewhere, or a failure, raises 30362.
  void DeleteFile(const std::string& fileName);
  // Moves a file to a new name that must not exist; failure raises 30378. FileName is unchanged.
  void RenameFile(const std::string& oldFileName, const std::string& newFileName);

  // Nested open and close around one access in design-time mode: the outermost pair opens and
  // closes the file of the last open; a close without an open does nothing.
  void OpenFileForDesignTime();
  void CloseFileForDesignTime();

  // When the handle still answers, nothing is done and the answer is True (the caller retries
  // once). Otherwise the file is opened again with the last modes, up to 3 tries one second apart
  // on the clock; the answer is whether a usable handle resulted. Byte locks of the old handle
  // are gone and not taken again.
  bool ReopenDatabaseFile();

  // The file pointer: 30373 when it cannot be read, 30372 when it cannot be set.
  int64_t GetPosition();
  void SetPosition(int64_t value);
  // 30371 when the size cannot be read; SetSize cuts or extends the file and leaves the pointer
  // at the new end, 30370 on failure.
  int64_t GetSize();
  void SetSize(int64_t value);

  // The plain read: count bytes at position, leaving the pointer after them. A range that ends
  // past the end of the file fills only the bytes that exist and answers True; a failure of the
  // system answers False. Raises only for a closed file.
  bool ReadBuffer(void* buffer, int64_t count, int64_t position);
  // The same read answering how many bytes it read (fewer where the file ends), or -1 when the
  // system failed.
  int64_t ReadAvailable(void* buffer, int64_t count, int64_t position);
  // ReadAvailable that reads ahead: when the bytes are not among those kept from an earlier call,
  // it reads up to aheadCount bytes from position in one call of the system and keeps them, so
  // that the next reads of what follows are served from memory. Every write, size change, open,
  // reopen and close through this object forgets the kept bytes; the caller uses it only where
  // no one else can change the file (an exclusive open).
  int64_t ReadAvailableAhead(void* buffer, int64_t count, int64_t position, int64_t aheadCount);
  // The raising read: exactly count bytes at position, else errorCode, also when the file ends
  // first.
  void ReadBuffer(void* buffer, int64_t count, int64_t position, int32_t errorCode);
  // Writes exactly count bytes at position, else raises errorCode (30372 for 0) with the
  // system's error.
  void WriteBuffer(const void* buffer, int64_t count, int64_t position, int32_t errorCode);
  // Makes the written bytes durable; failure raises 30379. Nothing is asked of the system when
  // this open of the file wrote nothing and changed no size since its last flush.
  void FlushFileBuffers();

  // Takes the range [offset, offset + count) for this object; False when it was not obtained,
  // whatever the reason, and at once: waiting and retrying belong to the caller.
  bool LockByte(int64_t offset, int32_t count);
  // Releases a range taken by LockByte, exactly. True also when the handle is dead (its locks
  // went with it); False for a range this object does not hold, or a failure.
  bool UnlockByte(int64_t offset, int32_t count);
  // True when the byte, or some byte of the region, is held by anyone, through this object too;
  // also when the question cannot be answered. Never takes or releases a lock.
  bool IsByteLocked(int64_t offset);
  bool IsRegionLocked(int64_t offset, int32_t count);

  // Where the database starts: the first offset in file order holding the 16 signature
  // characters followed by the SmallInt 76. False when there is none, leaving offset unchanged.
  // The file pointer is restored.
  bool FindSignature(int64_t& offset);

  // The listener told before every write and every cut of the file (nil: none). The object
  // uses it and does not own it.
  void SetChangeListener(TOrvFileChangeListener* listener) { FChangeListener = listener; }
  TOrvFileChangeListener* GetChangeListener() const { return FChangeListener; }

  const std::string& GetFileName() const { return FFileName; }
  TOrvAccessMode GetAccessMode() const { return FAccessMode; }
  TOrvShareMode GetShareMode() const { return FShareMode; }
  bool GetIsOpened() const { return FIsOpened; }
  // True when a lock call met a critical failure of the file's storage (a stale network file,
  // an I/O error) since the last usable reopen. It never changes a lock's answer.
  bool GetWasCriticalError() const { return FWasCriticalError; }

private:
  void CheckOpened(const char* operation) const;
  void CheckClosed(const char* operation) const;
  // Opens the file with the stored modes and takes its presence lock. Raises EOSError whose
  // Message is the bare text of the failure (a sharing violation when the lock is refused).
  std::unique_ptr<TFile> OpenHandle() const;
  // Raises errorCode with a sharing violation when another open holds the named file.
  void CheckNotInUse(const std::string& fileName, int32_t errorCode, const char* templ) const;

  // One attempt, then, when it failed and ReopenDatabaseFile answers True, one more.
  template <typename Attempt>
  bool WithRetry(Attempt attempt);
  // Runs a call of the handle; False with FLastError set when it raised (or there is no handle).
  template <typename Call>
  bool TryCall(Call call);
  // A call of the handle with the retry; raises errorCode with a template taking the file
  // name, the error number and its text.
  template <typename Call>
  void CallOrRaise(Call call, int32_t errorCode, const char* templ);
  // A lock call of the handle; lrInvalidHandle when there is none. Notes critical failures.
  template <typename Call>
  TLockResult LockCall(Call call);

  // The positioning step: one attempt, or with the retry raising errorCode (30372 for 0).
  bool TrySeek(int64_t position);
  void Seek(int64_t position, int32_t errorCode);
  // One read attempt: the bytes read (fewer at the end of the file), or -1 on failure.
  int64_t ReadOnce(void* buffer, int64_t count, int64_t position);
  // The read with the retry.
  int64_t PlainRead(void* buffer, int64_t count, int64_t position);
  bool WriteOnce(const void* buffer, int64_t count, int64_t position, int32_t errorCode);
  // Raises errorCode (30372 for 0) with the read or write template and the last error.
  [[noreturn]] void RaiseTransferError(const char* templ, int32_t errorCode, int64_t position,
                                       int64_t count);
  bool TestLocked(int64_t offset, int64_t count);

  std::string FFileName;
  TOrvAccessMode FAccessMode = amReadWrite;
  TOrvShareMode FShareMode = smExclusive;
  std::unique_ptr<TFile> FHandle;  // nil while closed, or after a reopen that failed
  bool FIsOpened = false;
  int32_t DesignOpenCount = 0;
  bool FWasCriticalError = false;
  int FLastError = 0;  // error number of the last failed attempt; 0 when the file ended first
  bool FUnflushed = false;  // written or resized through this handle since its last flush
  TOrvFileChangeListener* FChangeListener = nullptr;
  // Reads and writes name their position and leave the handle's pointer where it was; the
  // pointer one leaves after its bytes is kept here and set on the handle when GetPosition asks
  // for it. A seek sets the pointer itself and forgets it.
  static constexpr int64_t kNoPendingPosition = -1;
  int64_t FPendingPosition = kNoPendingPosition;
  // The bytes ReadAvailableAhead kept: FAheadCount of them from FAheadPosition in FAheadBytes.
  void ForgetReadAhead() { FAheadCount = 0; }
  std::vector<uint8_t> FAheadBytes;
  int64_t FAheadPosition = 0;
  int64_t FAheadCount = 0;
};

}  // namespace orv
