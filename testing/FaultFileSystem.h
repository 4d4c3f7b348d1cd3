// A file system for tests that passes every call to the operating system's and injects faults on
// request, as the fault-injection environments of embedded stores do:
//   - any operation failing from its n-th call on, or at its n-th call only (create, open, read,
//     write, set-size, flush, close, rename, delete, lock: a lock, release or test of a byte
//     range, and copy: a whole copy of one file into another), with a chosen errno;
//   - every handle dying at once, as on a dropped network share;
//   - a disk that fills up after so many bytes (short count, then ENOSPC);
//   - a hook that runs before every write with its number (a forked child can end itself there),
//     and one before every read;
//   - a simulated crash: the writes and size changes of each file not yet flushed are dropped or
//     kept, each by a seeded choice (or by the test's own), and so are the renames whose folders
//     were not flushed after them; every file opened before the crash is dead from then on; at a
//     chosen write the crash can tear that write after a chosen byte.
// Calls are counted across all files from 1, each kind on its own; a failed call counts too.
//
// What a crash undoes is tracked per file name as given to CreateFile or OpenFile: each file keeps
// the list of its changes since its last flush (a flush through any of its handles empties it).
// A rename stays undoable until the folders of both its names have been flushed (FlushFolder):
// the file goes back to its old name and a file it replaced comes back with the bytes it held at
// the rename. Renames survive in their order, as a journaling file system commits them: the
// first one a crash undoes takes every later one with it. Creating and deleting files are durable
// at once, and so are copies; temporary files are not tracked, since a crash takes them anyway. A
// file changed behind the file system's back while it has unflushed changes cannot be put back
// correctly.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/os/ScopedInstall.h"

namespace orv::testing {

// The operations the fault file system counts and can fail.
enum class TFileOp { Create, Open, Read, Write, SetSize, Flush, Close, Rename, Delete, Lock, Copy };
constexpr size_t kFileOpCount = 11;

// Raised by the write that a simulated crash interrupts and by every later call on a file opened
// before the crash (Close excepted, which closes quietly). It is no EOSError, so code that turns
// system failures into its own errors lets it through, as a process that died would stop.
class ESimulatedCrash : public std::exception {
public:
  const char* what() const noexcept override { return "simulated crash"; }
};

class TFaultFile;

class TFaultFileSystem : public TFileSystem {
public:
  TFaultFileSystem() = default;

  // Calls of the kind from the n-th on raise EOSError(errorCode) (n of 0: never again).
  void FailFrom(TFileOp op, int64_t n, int errorCode = EIO);
  // Only the n-th call of the kind raises EOSError(errorCode).
  void FailOnly(TFileOp op, int64_t n, int errorCode = EIO);
  void FailWritesFrom(int64_t n, int errorCode = EIO) { FailFrom(TFileOp::Write, n, errorCode); }
  void FailReadsFrom(int64_t n, int errorCode = EIO) { FailFrom(TFileOp::Read, n, errorCode); }
  // What a failing call does: create, open, set-size, rename, delete and copy change nothing; a
  // write or read moves no byte; a flush leaves the file's changes unflushed; a close closes the
  // file and then raises; a lock call takes, releases and tests nothing and answers the class of
  // the errno (LockResultOf: EIO critical, ENOLCK a plain failure, EBADF an invalid handle).

  // Every file opened so far dies now, as a handle on a dropped network share does: its
  // descriptor is closed at once, so its byte locks go, every later call raises EBADF (a lock call
  // answers lrInvalidHandle) and Close closes quietly. Files opened afterwards work.
  void KillHandles();

  // After bytes bytes in all, a write moves what still fits and returns the short count; the
  // next raises ENOSPC (negative: no limit). GetFreeSpace answers no more than what is left.
  void DiskFullAfter(int64_t bytes) { FDiskSpace = bytes; }
  // Runs before every write with its number; it may call SimulateCrash.
  std::function<void(int64_t writeNo)> BeforeWrite;
  // Runs before every read with its number and byte count; it may let another program change
  // the file there.
  std::function<void(int64_t readNo, int32_t count)> BeforeRead;

  // The system crashes now: every tracked file loses or keeps each of its unflushed changes (a
  // write, or a size change) by KeepOnCrash, else by a coin of the generator seeded by
  // SetCrashSeed; the files then hold their flushed contents with the kept changes applied in
  // their order. Every file opened before is dead. The file system serves new calls as the
  // system after a restart would.
  void SimulateCrash();
  // The n-th write puts only its first keptBytes bytes on the disk (they survive the crash) and
  // the system crashes there; that write raises ESimulatedCrash (n of 0: never).
  void CrashAtWrite(int64_t n, int32_t keptBytes = 0) {
    FCrashAtWrite = n;
    FTornWriteBytes = keptBytes;
  }
  void SetCrashSeed(uint64_t seed) { FCrashRandom.seed(seed); }
  // Decides for one unflushed change, by its kind (Write, SetSize or Rename) and number, whether
  // it survives a crash; when empty the seeded coin decides.
  std::function<bool(TFileOp op, int64_t number)> KeepOnCrash;

  int64_t GetCount(TFileOp op) const;
  int64_t GetWriteCount() const { return GetCount(TFileOp::Write); }
  int64_t GetReadCount() const { return GetCount(TFileOp::Read); }
  int64_t GetFlushCount() const { return GetCount(TFileOp::Flush); }
  int64_t GetBytesWritten() const { return FBytesWritten; }
  int64_t GetBytesRead() const { return FBytesRead; }
  // The changes of the file made since its last flush (0 for a file not tracked).
  int64_t GetUnflushedCount(const std::string& fileName) const;
  // The renames a crash could still undo.
  int64_t GetUnflushedRenameCount() const;

  std::unique_ptr<TFile> CreateFile(const std::string& fileName, bool temporary) override;
  std::unique_ptr<TFile> CreateTempFile(const std::string& prefix) override;
  std::unique_ptr<TFile> OpenFile(const std::string& fileName, uint16_t mode) override;
  bool FileExists(const std::string& fileName) override;
  bool FileIsReadOnly(const std::string& fileName) override;
  bool SameFile(const std::string& first, const std::string& second) override;
  void DeleteFile(const std::string& fileName) override;
  // Counted as a create: a failing one makes no folder.
  void ForceDirectories(const std::string& folderName) override;
  // Counted as a flush; the renames into or out of the folder are then durable on its side.
  void FlushFolder(const std::string& folderName) override;
  int64_t GetFreeSpace(const std::string& folderName) override;
  void RenameFile(const std::string& oldName, const std::string& newName,
                  bool replaceExisting) override;
  void CopyFile(const std::string& source, const std::string& target, bool failIfExists) override;

private:
  friend class TFaultFile;

  // One change not yet flushed, with what it replaced, so that a crash can take it back.
  struct TChange {
    TFileOp Op;        // Write or SetSize
    int64_t Number;    // the write's or the size change's number
    int64_t Position;  // of the write; the new size of a size change
    std::vector<uint8_t> NewBytes;  // what the write put
    std::vector<uint8_t> OldBytes;  // what was there before (within the old size)
    int64_t OldSize;
    bool MustKeep;  // the part of a torn write that reached the disk
  };
  // The unflushed changes of one file, shared by its handles.
  struct TFileLog {
    std::string FileName;  // follows renames
    bool Gone = false;     // deleted: nothing to put back
    std::vector<TChange> Changes;
  };
  // A rename that a crash may still undo.
  struct TRename {
    int64_t Number;  // the rename's
    std::string OldName, NewName;
    std::vector<std::string> UnflushedFolders;  // of the two names, not yet flushed since
    bool Replaced = false;                      // a file stood under NewName ...
    std::vector<uint8_t> ReplacedBytes;         // ... holding these bytes
  };
  struct TFaultPlan {
    int64_t From = 0;  // 0: no fault
    bool Once = false;
    int Errno = EIO;
  };

  // Counts a call of the kind and raises when the plan says it fails.
  void Admit(TFileOp op);
  // Runs BeforeRead, then counts the read as Admit does.
  void AdmitRead(int32_t count);
  // Counts a write and answers the part of count that may be written now; raises when nothing
  // may. Sets tornBytes to the bytes to keep when this write is the one that crashes, else -1.
  int32_t AdmitWrite(int32_t count, int32_t& tornBytes);
  std::shared_ptr<TFileLog> LogFor(const std::string& fileName);
  // Every file opened and not yet destroyed registers itself, so that KillHandles reaches it.
  void Register(TFaultFile* file);
  void Unregister(TFaultFile* file);
  bool Keep(TFileOp op, int64_t number);
  // Takes back the renames from the first one that does not survive, newest first.
  void UndoRenames();

  mutable std::recursive_mutex FLock;
  TFaultPlan FPlans[kFileOpCount];
  int64_t FCounts[kFileOpCount] = {};
  int64_t FDiskSpace = -1;
  int64_t FBytesWritten = 0;
  int64_t FBytesRead = 0;
  int64_t FCrashAtWrite = 0;
  int32_t FTornWriteBytes = 0;
  int64_t FGeneration = 0;  // the crashes so far; a file opened before the last one is dead
  std::mt19937_64 FCrashRandom{0};
  std::map<std::string, std::shared_ptr<TFileLog>> FLogs;
  std::vector<TFaultFile*> FOpenFiles;
  std::vector<TRename> FRenames;  // in the order they were made
};

// Installs a file system for the life of the guard and puts back the one it replaced after.
using TFileSystemOverride = TScopedInstall<TFileSystem, SetFileSystem>;

}  // namespace orv::testing
