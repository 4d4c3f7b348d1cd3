#include "engine/file/OrvDatabaseFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Exception.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

constexpr const char* kCreateError = "Cannot create file: '%s' Error code: %d. ErrorMessage: %s";
constexpr const char* kDeleteError = "Cannot delete file: '%s' Error code: %d. ErrorMessage: %s";
constexpr const char* kOpenError = "Cannot open file:'%s' Error code: %d. ErrorMessage: %s";
constexpr const char* kReadError =
    "Cannot Read from file: '%s' Position = %d, Count = %d, FilePosition = %d, FileSize = %d, "
    "ErrorCode:%d. ErrorMessage: %s";
constexpr const char* kWriteError =
    "Cannot Write to file: '%s' Position = %d, Count = %d, FilePosition = %d, FileSize = %d, "
    "ErrorCode:%d. ErrorMessage: %s";

// What an open is refused with while another holds the file in a way its sharing does not allow.
constexpr int kSharingViolationCode = EBUSY;
constexpr const char* kSharingViolation =
    "The process cannot access the file because it is being used by another process.";
// What a raising read reports when the file ends before the range: no system error.
constexpr const char* kEndOfFile = "Reached end of file.";

// The signature search reads the file in blocks that overlap by a whole candidate (signature and
// HeaderSize field), so every candidate lies entirely within some block and no byte past the
// bytes read is ever tested.
constexpr int64_t kSearchBlockSize = 10000;
constexpr int64_t kCandidateSize = OrvDatabaseSignatureSize + 2;
constexpr int64_t kSearchStep = kSearchBlockSize - kCandidateSize;

constexpr uint32_t kReopenDelayMS = 1000;
constexpr int kReopenTries = 3;

// A transfer moves at most this many bytes in one call of the file.
constexpr int64_t kChunkSize = INT32_MAX;

uint16_t AccessFlags(TOrvAccessMode mode) {
  switch (mode) {
    case amReadOnly:
      return fmOpenRead;
    case amReadWrite:
      return fmOpenReadWrite;
  }
  throw EOrvException(30366, "Unknown Access mode: '%d'", {static_cast<int>(mode)});
}

uint16_t ShareFlags(TOrvShareMode mode) {
  switch (mode) {
    case smExclusive:
      return fmShareExclusive;
    case smShareDenyNone:
      return fmShareDenyNone;
    case smShareDenyWrite:
      return fmShareDenyWrite;
  }
  throw EOrvException(30367, "Unknown Share mode: '%d'", {static_cast<int>(mode)});
}

// A failure of the system with its own text in Message (not the "System Error" form).
EOSError PlainOSError(int errorCode) { return EOSError(errorCode, SysErrorMessage(errorCode)); }

// Opens or creates a file through the file system in force, its failure carrying the bare text.
template <typename Call>
std::unique_ptr<TFile> SystemOpen(Call call) {
  try {
    return call(FileSystem());
  } catch (const EOSError& e) {
    throw PlainOSError(e.ErrorCode);
  }
}

// Takes the presence lock of an open; raises a sharing violation when another open holds it in
// the way that excludes this one.
void TakePresenceLock(TFile& file, TLockKind kind) {
  switch (file.LockRange(OrvPresenceLockOffset, 1, kind)) {
    case lrDone:
      return;
    case lrConflict:
      throw EOSError(kSharingViolationCode, kSharingViolation);
    case lrInvalidHandle:
      throw PlainOSError(EBADF);
    case lrCritical:
      throw PlainOSError(EIO);
    default:
      throw PlainOSError(ENOLCK);
  }
}

[[noreturn]] void RaiseFileError(int32_t code, const char* templ, const std::string& fileName,
                                 const EOSError& error) {
  throw EOrvException(code, templ, {fileName, error.ErrorCode, error.Message});
}

}  // namespace

void TOrvDatabaseFile::CheckOpened(const char* operation) const {
  if (!FIsOpened)
    throw EOrvException(30376, "Cannot perform this operation (%s) on a closed file", {operation});
}

void TOrvDatabaseFile::CheckClosed(const char* operation) const {
  if (FIsOpened)
    throw EOrvException(30377, "Cannot perform this operation (%s) on a opened file", {operation});
}

std::unique_ptr<TFile> TOrvDatabaseFile::OpenHandle() const {
  const uint16_t mode = AccessFlags(FAccessMode) | ShareFlags(FShareMode);
  std::unique_ptr<TFile> file =
      SystemOpen([&](TFileSystem& system) { return system.OpenFile(FFileName, mode); });
  TakePresenceLock(*file, FShareMode == smExclusive ? lkExclusive : lkShared);
  return file;
}

void TOrvDatabaseFile::CheckNotInUse(const std::string& fileName, int32_t errorCode,
                                     const char* templ) const {
  if (!FileSystem().FileExists(fileName)) return;
  std::unique_ptr<TFile> probe;
  try {
    probe = FileSystem().OpenFile(fileName, fmOpenRead | fmShareDenyNone);
  } catch (const EOSError&) {
    return;  // a file that cannot be read is replaced or removed as it is
  }
  if (probe->TestRange(OrvPresenceLockOffset, 1) == lrConflict)
    RaiseFileError(errorCode, templ, fileName, EOSError(kSharingViolationCode, kSharingViolation));
}

void TOrvDatabaseFile::CreateAndOpenFile(const std::string& fileName) {
  CheckClosed("CreateFile");
  if (fileName.empty()) throw EOrvException(30374, "Cannot create file with blank FileName");
  CheckNotInUse(fileName, 30361, kCreateError);
  try {
    // Removing the old file first replaces also one that may not be written.
    if (FileSystem().FileExists(fileName)) FileSystem().DeleteFile(fileName);
  } catch (const EOSError&) {
    // the create below truncates it, or reports why it cannot
  }
  FFileName = fileName;
  FAccessMode = amReadWrite;
  FShareMode = smExclusive;
  try {
    std::unique_ptr<TFile> file =
        SystemOpen([&](TFileSystem& system) { return system.CreateFile(fileName, false); });
    TakePresenceLock(*file, lkExclusive);
    FHandle = std::move(file);
    FUnflushed = true;
    ForgetReadAhead();
  } catch (const EOSError& e) {
    RaiseFileError(30361, kCreateError, fileName, e);
  }
  FIsOpened = true;
}

void TOrvDatabaseFile::OpenFile(const std::string& fileName, TOrvAccessMode accessMode,
                                TOrvShareMode shareMode) {
  CheckClosed("OpenFile");
  FFileName = fileName;
  FAccessMode = accessMode;
  FShareMode = shareMode;
  try {
    FHandle = OpenHandle();
    FUnflushed = true;
    ForgetReadAhead();
  } catch (const EOSError& e) {
    RaiseFileError(30364, kOpenError, fileName, e);
  }
  FIsOpened = true;
}

void TOrvDatabaseFile::CloseFile() {
  CheckOpened("CloseFile");
  std::unique_ptr<TFile> handle = std::move(FHandle);
  FIsOpened = false;
  FPendingPosition = kNoPendingPosition;
  ForgetReadAhead();
  if (!handle) return;  // a reopen failed: nothing is left to close
  try {
    handle->Close();
  } catch (const EOSError& e) {
    RaiseFileError(30365, "Cannot close file:'%s' Error code: %d. ErrorMessage: %s", FFileName,
                   PlainOSError(e.ErrorCode));
  }
}

void TOrvDatabaseFile::DeleteFile(const std::string& fileName) {
  CheckClosed("DeleteFile");
  CheckNotInUse(fileName, 30362, kDeleteError);
  try {
    FileSystem().DeleteFile(fileName);
  } catch (const EOSError& e) {
    RaiseFileError(30362, kDeleteError, fileName, PlainOSError(e.ErrorCode));
  }
}

void TOrvDatabaseFile::RenameFile(const std::string& oldFileName,
                                  const std::string& newFileName) {
  try {
    FileSystem().RenameFile(oldFileName, newFileName, false);
  } catch (const EOSError& e) {
    throw EOrvException(30378, "Cannot rename file '%s' to '%s' ErrorCode:%d. ErrorMessage: %s",
                        {oldFileName, newFileName, e.ErrorCode, SysErrorMessage(e.ErrorCode)});
  }
}

void TOrvDatabaseFile::OpenFileForDesignTime() {
  if (DesignOpenCount == 0) OpenFile(FFileName, FAccessMode, FShareMode);
  ++DesignOpenCount;
}

void TOrvDatabaseFile::CloseFileForDesignTime() {
  if (DesignOpenCount < 1) return;
  if (--DesignOpenCount == 0) CloseFile();
}

bool TOrvDatabaseFile::ReopenDatabaseFile() {
  if (!FIsOpened) return false;
  bool healthy = false;
  if (FHandle) {
    try {
      FHandle->GetSize();
      healthy = true;
    } catch (const EOSError&) {
    }
  }
  for (int attempt = 1; !healthy && attempt <= kReopenTries; ++attempt) {
    FHandle.reset();
    ForgetReadAhead();
    try {
      FHandle = OpenHandle();
      FUnflushed = true;
      FPendingPosition = kNoPendingPosition;  // a new handle stands at the start
      healthy = true;
    } catch (const EOSError&) {
      if (attempt < kReopenTries) Sleep(kReopenDelayMS);
    }
  }
  if (healthy) FWasCriticalError = false;
  return healthy;
}

template <typename Call>
bool TOrvDatabaseFile::TryCall(Call call) {
  try {
    if (!FHandle) throw EOSError::FromErrno(EBADF);
    call(*FHandle);
    return true;
  } catch (const EOSError& e) {
    FLastError = e.ErrorCode;
    return false;
  }
}

template <typename Attempt>
bool TOrvDatabaseFile::WithRetry(Attempt attempt) {
  if (attempt()) return true;
  return ReopenDatabaseFile() && attempt();
}

template <typename Call>
void TOrvDatabaseFile::CallOrRaise(Call call, int32_t errorCode, const char* templ) {
  if (!WithRetry([&] { return TryCall(call); }))
    throw EOrvException(errorCode, templ, {FFileName, FLastError, SysErrorMessage(FLastError)});
}

bool TOrvDatabaseFile::TrySeek(int64_t position) {
  return TryCall([&](TFile& file) {
    if (file.Seek(position, TSeekOrigin::soBeginning) != position)
      throw EOSError::FromErrno(EINVAL);
    FPendingPosition = kNoPendingPosition;
  });
}

void TOrvDatabaseFile::Seek(int64_t position, int32_t errorCode) {
  if (WithRetry([&] { return TrySeek(position); })) return;
  throw EOrvException(errorCode != 0 ? errorCode : 30372,
                      "Cannot Set File Position to %d. FileName='%s'. FilePosition = %d, "
                      "FileSize = %d",
                      {position, FFileName, GetPosition(), GetSize()});
}

int64_t TOrvDatabaseFile::GetPosition() {
  CheckOpened("GetPosition");
  int64_t position = 0;
  CallOrRaise(
      [&](TFile& file) {
        if (FPendingPosition == kNoPendingPosition) {
          position = file.Seek(0, TSeekOrigin::soCurrent);
          return;
        }
        position = file.Seek(FPendingPosition, TSeekOrigin::soBeginning);
        FPendingPosition = kNoPendingPosition;
      },
      30373, "Cannot Get File Position. FileName='%s' ErrorCode:%d. ErrorMessage: %s");
  return position;
}

void TOrvDatabaseFile::SetPosition(int64_t value) {
  CheckOpened("SetPosition");
  Seek(value, 0);
}

int64_t TOrvDatabaseFile::GetSize() {
  CheckOpened("GetSize");
  int64_t size = 0;
  CallOrRaise([&](TFile& file) { size = file.GetSize(); }, 30371,
              "Cannot Get File Size for file: '%s'. ErrorCode:%d. ErrorMessage: %s");
  return size;
}

void TOrvDatabaseFile::SetSize(int64_t value) {
  CheckOpened("SetSize");
  if (FChangeListener) {
    const int64_t size = GetSize();
    FChangeListener->BeforeFileChange(std::min(value, size), std::max<int64_t>(size - value, 0));
  }
  Seek(value, 0);
  FUnflushed = true;
  ForgetReadAhead();
  if (!WithRetry([&] { return TryCall([&](TFile& file) { file.SetSize(value); }); }))
    throw EOrvException(30370,
                        "Cannot Truncate File '%s' to %d bytes. ErrorCode:%d. ErrorMessage: %s",
                        {FFileName, value, FLastError, SysErrorMessage(FLastError)});
}

int64_t TOrvDatabaseFile::ReadOnce(void* buffer, int64_t count, int64_t position) {
  if (count < 0) {
    FLastError = EINVAL;
    return -1;
  }
  if (position < 0) {
    FLastError = EINVAL;
    return -1;
  }
  // The read names its position, so the pointer is set only when someone asks where it stands.
  int64_t done = 0;
  const bool read = TryCall([&](TFile& file) {
    while (done < count) {
      const auto chunk = static_cast<int32_t>(std::min(count - done, kChunkSize));
      const int32_t n = file.ReadAt(static_cast<uint8_t*>(buffer) + done, chunk, position + done);
      if (n == 0) break;
      done += n;
    }
  });
  if (FHandle) FPendingPosition = position + done;
  if (!read) return -1;
  if (done < count) FLastError = 0;  // the file ended: no system error to report
  return done;
}

int64_t TOrvDatabaseFile::PlainRead(void* buffer, int64_t count, int64_t position) {
  int64_t done = -1;
  WithRetry([&] {
    done = ReadOnce(buffer, count, position);
    return done >= 0;
  });
  return done;
}

bool TOrvDatabaseFile::ReadBuffer(void* buffer, int64_t count, int64_t position) {
  return ReadAvailable(buffer, count, position) >= 0;
}

int64_t TOrvDatabaseFile::ReadAvailable(void* buffer, int64_t count, int64_t position) {
  CheckOpened("ReadBuffer");
  return PlainRead(buffer, count, position);
}

int64_t TOrvDatabaseFile::ReadAvailableAhead(void* buffer, int64_t count, int64_t position,
                                             int64_t aheadCount) {
  CheckOpened("ReadBuffer");
  if (count < 0 || position < 0 || aheadCount <= count) return PlainRead(buffer, count, position);
  const bool kept = FAheadCount > 0 && position >= FAheadPosition &&
                    position - FAheadPosition <= FAheadCount - count;
  if (!kept) {
    ForgetReadAhead();
    FAheadBytes.resize(static_cast<size_t>(aheadCount));
    const int64_t done = PlainRead(FAheadBytes.data(), aheadCount, position);
    if (done < 0) return -1;
    FAheadPosition = position;
    FAheadCount = done;
  }
  const int64_t served = std::min(count, FAheadPosition + FAheadCount - position);
  std::memcpy(buffer, FAheadBytes.data() + (position - FAheadPosition),
              static_cast<size_t>(served));
  if (FHandle) FPendingPosition = position + served;
  return served;
}

void TOrvDatabaseFile::ReadBuffer(void* buffer, int64_t count, int64_t position,
                                  int32_t errorCode) {
  CheckOpened("ReadBuffer");
  // One attempt reads twice before the retry: a read can fail once and succeed at once after.
  const auto readAll = [&] {
    const int64_t done = ReadOnce(buffer, count, position);
    return done >= 0 && done == count;
  };
  const bool read = WithRetry([&] { return readAll() || readAll(); });
  if (!read) RaiseTransferError(kReadError, errorCode, position, count);
}

bool TOrvDatabaseFile::WriteOnce(const void* buffer, int64_t count, int64_t position,
                                 int32_t errorCode) {
  if (count < 0) {
    FLastError = EINVAL;
    return false;
  }
  // A position before the start fails as the seek that once came before every write did.
  if (position < 0) Seek(position, errorCode);
  // The write names its position, as a read does: one system call a page instead of a seek and
  // a write, and the pointer is set only when someone asks where it stands.
  int64_t done = 0;
  const bool written = TryCall([&](TFile& file) {
    while (done < count) {
      const auto chunk = static_cast<int32_t>(std::min(count - done, kChunkSize));
      const int32_t n =
          file.WriteAt(static_cast<const uint8_t*>(buffer) + done, chunk, position + done);
      // A file answers a write that moved nothing by raising; a zero here would loop forever.
      if (n <= 0) throw EOSError::FromErrno(EIO);
      done += n;
    }
  });
  if (FHandle) FPendingPosition = position + done;
  return written;
}

void TOrvDatabaseFile::WriteBuffer(const void* buffer, int64_t count, int64_t position,
                                   int32_t errorCode) {
  CheckOpened("WriteBuffer");
  if (FChangeListener && count > 0) FChangeListener->BeforeFileChange(position, count);
  FUnflushed = true;
  ForgetReadAhead();
  if (!WithRetry([&] { return WriteOnce(buffer, count, position, errorCode); }))
    RaiseTransferError(kWriteError, errorCode, position, count);
}

void TOrvDatabaseFile::RaiseTransferError(const char* templ, int32_t errorCode, int64_t position,
                                          int64_t count) {
  const int error = FLastError;
  const std::string errorMessage = error == 0 ? kEndOfFile : SysErrorMessage(error);
  throw EOrvException(errorCode != 0 ? errorCode : 30372, templ,
                      {FFileName, position, count, GetPosition(), GetSize(), error, errorMessage});
}

void TOrvDatabaseFile::FlushFileBuffers() {
  CheckOpened("FlushFileBuffers");
  if (!FUnflushed) return;
  CallOrRaise([](TFile& file) { file.Flush(); }, 30379,
              "Cannot flush file buffers for file: '%s'. ErrorCode:%d. ErrorMessage: %s");
  FUnflushed = false;
}

template <typename Call>
TLockResult TOrvDatabaseFile::LockCall(Call call) {
  const TLockResult result = FHandle ? call(*FHandle) : lrInvalidHandle;
  if (result == lrCritical) FWasCriticalError = true;
  return result;
}

bool TOrvDatabaseFile::LockByte(int64_t offset, int32_t count) {
  CheckOpened("LockByte");
  return WithRetry([&] {
    return LockCall([&](TFile& file) { return file.LockRange(offset, count, lkExclusive); }) ==
           lrDone;
  });
}

bool TOrvDatabaseFile::UnlockByte(int64_t offset, int32_t count) {
  CheckOpened("UnlockByte");
  return WithRetry([&] {
    const TLockResult result =
        LockCall([&](TFile& file) { return file.UnlockRange(offset, count); });
    // A lock dies with its handle, so there is nothing left to release.
    if (result == lrInvalidHandle) return true;
    if (DesignTimeMode && result == lrNotLocked) return true;
    return result == lrDone;
  });
}

bool TOrvDatabaseFile::TestLocked(int64_t offset, int64_t count) {
  TLockResult result = lrDone;
  WithRetry([&] {
    result = LockCall([&](TFile& file) { return file.TestRange(offset, count); });
    return result == lrDone || result == lrConflict;
  });
  return result != lrDone;
}

bool TOrvDatabaseFile::IsByteLocked(int64_t offset) {
  CheckOpened("IsByteLocked");
  return TestLocked(offset, 1);
}

bool TOrvDatabaseFile::IsRegionLocked(int64_t offset, int32_t count) {
  CheckOpened("IsRegionLocked");
  return TestLocked(offset, count);
}

bool TOrvDatabaseFile::FindSignature(int64_t& offset) {
  const int64_t savedPosition = GetPosition();
  TOrvMemoryBlock block(kSearchBlockSize);
  const uint8_t* bytes = block.Get();
  bool found = false;
  try {
    const int64_t size = GetSize();
    for (int64_t blockStart = 0; !found && blockStart < size; blockStart += kSearchStep) {
      const int64_t read = PlainRead(block.Get(), kSearchBlockSize, blockStart);
      // A failed read is an error, never "no database here": only the file's end stops the scan.
      if (read < 0) RaiseTransferError(kReadError, 0, blockStart, kSearchBlockSize);
      for (int64_t i = 0; i + kCandidateSize <= read; ++i) {
        if (bytes[i] == OrvDatabaseSignature[0] &&
            std::memcmp(bytes + i, OrvDatabaseSignature, OrvDatabaseSignatureSize) == 0 &&
            LoadValue<int16_t>(bytes + i + OrvDatabaseSignatureSize) ==
                TOrvDBHeader::StoredSize) {
          offset = blockStart + i;
          found = true;
          break;
        }
      }
      if (read < kSearchBlockSize) break;
    }
  } catch (...) {
    try {
      SetPosition(savedPosition);
    } catch (...) {
      // the first failure is the one to report
    }
    throw;
  }
  SetPosition(savedPosition);
  return found;
}

}  // namespace orv
