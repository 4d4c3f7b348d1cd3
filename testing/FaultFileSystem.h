// A file system for tests that passes every call to the operating system's and injects faults on
// request: the n-th write (and every later one) failing, a disk that fills up after so many bytes,
// the n-th read failing, and a hook that runs before every write (a test of crash safety can end
// a forked child there). Writes are counted across all files it opened, from 1. Deletes, renames
// and copies pass through untouched.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/os/FileSystem.h"

namespace orv::testing {

class TFaultFileSystem : public TFileSystem {
public:
  TFaultFileSystem() = default;

  // Writes from the n-th on raise EOSError(errorCode) without moving a byte (0: never).
  void FailWritesFrom(int64_t n, int errorCode = EIO) {
    FFailWritesFrom = n;
    FWriteErrno = errorCode;
  }
  // After bytes bytes in all, a write moves what still fits and returns the short count; the
  // next raises ENOSPC (negative: no limit).
  void DiskFullAfter(int64_t bytes) { FDiskSpace = bytes; }
  // Reads from the n-th on raise EOSError(errorCode) (0: never).
  void FailReadsFrom(int64_t n, int errorCode = EIO) {
    FFailReadsFrom = n;
    FReadErrno = errorCode;
  }
  // Runs before every write with its number.
  std::function<void(int64_t writeNo)> BeforeWrite;

  int64_t GetWriteCount() const { return FWriteCount; }
  int64_t GetReadCount() const { return FReadCount; }
  int64_t GetBytesWritten() const { return FBytesWritten; }

  std::unique_ptr<TFile> CreateFile(const std::string& fileName, bool temporary) override;
  std::unique_ptr<TFile> OpenFile(const std::string& fileName, uint16_t mode) override;
  bool FileExists(const std::string& fileName) override;
  bool FileIsReadOnly(const std::string& fileName) override;
  bool SameFile(const std::string& first, const std::string& second) override;
  void DeleteFile(const std::string& fileName) override;
  void RenameFile(const std::string& oldName, const std::string& newName,
                  bool replaceExisting) override;
  void CopyFile(const std::string& source, const std::string& target, bool failIfExists) override;

private:
  friend class TFaultFile;
  // The part of count that may be written now; raises when nothing may.
  int32_t AdmitWrite(int32_t count);
  void AdmitRead();

  int64_t FFailWritesFrom = 0;
  int FWriteErrno = EIO;
  int64_t FDiskSpace = -1;
  int64_t FFailReadsFrom = 0;
  int FReadErrno = EIO;
  int64_t FWriteCount = 0;
  int64_t FReadCount = 0;
  int64_t FBytesWritten = 0;
};

// Installs a file system for the life of the guard and restores the operating system's after.
class TFileSystemOverride {
public:
  explicit TFileSystemOverride(TFileSystem& fileSystem) { SetFileSystem(&fileSystem); }
  ~TFileSystemOverride() { SetFileSystem(nullptr); }
  TFileSystemOverride(const TFileSystemOverride&) = delete;
  TFileSystemOverride& operator=(const TFileSystemOverride&) = delete;
};

}  // namespace orv::testing
