/*
 * Implements the file interfaces with POSIX calls. A file system object opens or creates a
 * descriptor, a guard owns it until a TPosixFile takes it over, and that object then serves
 * transfers, size changes and range locks until it is closed. Failures travel as exceptions built
 * from errno, while the lock calls answer results instead. At the end stand the defaults that the
 * base class forwards to the POSIX implementation, and the atomic pointer through which another
 * file system can be installed for the whole process.
 */
#include "platform/os/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ctime>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/os/Exception.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

[[noreturn]] void RaiseErrno(int errorCode) { throw EOSError::FromErrno(errorCode); }
// Reads errno at the moment of the call, so it must directly follow the failed system call; any
// call in between could overwrite the number.
[[noreturn]] void RaiseLastError() { RaiseErrno(errno); }

// Owns its descriptor: FFd is 0 or more while open and -1 once closed, and the other methods judge
// the state by that alone.
class TPosixFile : public TFile {
public:
  // The access bits tell the locks which kinds this open can hold. fmCreate needs its own check:
  // 0xFF00 & 0x000F is 0, the value of fmOpenRead, so a created file would otherwise count as not
  // writable.
  TPosixFile(int fd, std::string fileName, uint16_t mode)
      : FFd(fd),
        FFileName(std::move(fileName)),
        FMode(mode),
        FLocks(mode == fmCreate || (mode & 0x000F) != fmOpenWrite,
               mode == fmCreate || (mode & 0x000F) != fmOpenRead) {}
  // Ignores a failure of close, since a destructor must not throw. Callers who need to know call
  // Close first, which leaves FFd at -1 so nothing is closed twice.
  ~TPosixFile() override {
    if (FFd >= 0) ::close(FFd);
  }

  const std::string& GetFileName() const override { return FFileName; }
  uint16_t GetMode() const override { return FMode; }
  bool IsOpen() const override { return FFd >= 0; }

  int32_t Read(void* buffer, int32_t count) override {
    return Transfer(count, [&](int32_t done) {
      // The step starts behind the bytes already moved and asks only for the remainder. The
      // descriptor's own position advances with each call, so no offset is passed.
      return ::read(Fd(), static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    });
  }

  int32_t Write(const void* buffer, int32_t count) override {
    return Transfer(count, [&](int32_t done) {
      return ::write(Fd(), static_cast<const char*>(buffer) + done,
                     static_cast<size_t>(count - done));
    });
  }

  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override {
    // Runs before Transfer, so a negative position raises even when count is 0. It also guarantees
    // that position + done cannot overflow in the step.
    CheckRange(count, position);
    return Transfer(count, [&](int32_t done) {
      return ::pread(Fd(), static_cast<char*>(buffer) + done, static_cast<size_t>(count - done),
                     static_cast<off_t>(position + done));
    });
  }

  int32_t WriteAt(const void* buffer, int32_t count, int64_t position) override {
    CheckRange(count, position);
    return Transfer(count, [&](int32_t done) {
      return ::pwrite(Fd(), static_cast<const char*>(buffer) + done,
                      static_cast<size_t>(count - done), static_cast<off_t>(position + done));
    });
  }

  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int whence = SEEK_SET;
    if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
    if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
    const off_t result = ::lseek(Fd(), static_cast<off_t>(offset), whence);
    if (result < 0) RaiseLastError();
    // An offset beyond the end is a valid result; the file grows only when something is written
    // there.
    return result;
  }

  int64_t GetSize() override {
    struct stat info {};
    if (::fstat(Fd(), &info) != 0) RaiseLastError();
    return info.st_size;
  }

  void SetSize(int64_t size) override {
    while (::ftruncate(Fd(), static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) RaiseLastError();
    }
  }

  void Flush() override {
    if (::fsync(Fd()) != 0) RaiseLastError();
  }

  void Close() override {
    // Fd() raises EBADF on a closed file, so a second Close raises. FFd is reset before close is
    // called, so even if close fails and this raises, the destructor will not close a number that
    // may already belong to another file.
    const int fd = Fd();
    FFd = -1;
    FLocks.Clear();
    // The descriptor is gone whatever close answers (also after EINTR), so it is never retried.
    if (::close(fd) != 0 && errno != EINTR) RaiseLastError();
  }

  TLockResult LockRange(int64_t offset, int64_t count, TLockKind kind) override {
    // Tests FFd directly instead of calling Fd(), which would raise; the lock calls report a
    // closed file as a result.
    return FFd < 0 ? lrInvalidHandle : FLocks.Lock(FFd, offset, count, kind);
  }
  TLockResult UnlockRange(int64_t offset, int64_t count) override {
    return FFd < 0 ? lrInvalidHandle : FLocks.Unlock(FFd, offset, count);
  }
  TLockResult TestRange(int64_t offset, int64_t count) override {
    return FFd < 0 ? lrInvalidHandle : FLocks.Test(FFd, offset, count);
  }

private:
  // The gate for operations that raise on a closed file: they fetch the descriptor here, so -1
  // never reaches a system call from them.
  int Fd() const {
    if (FFd < 0) RaiseErrno(EBADF);
    return FFd;
  }

  // A transfer at a position must lie within the file offsets the system can address.
  static void CheckRange(int32_t count, int64_t position) {
    if (position < 0) RaiseErrno(EINVAL);
    // Written as a subtraction because position + count could overflow. With count 10, position
    // INT64_MAX - 10 passes and INT64_MAX - 9 raises EFBIG.
    if (count > 0 && position > INT64_MAX - count) RaiseErrno(EFBIG);
  }

  // Runs step until count bytes moved, the end of the file is met (a step answers 0) or the
  // system fails; a failure after some bytes have moved gives the short count.
  template <typename Step>
  int32_t Transfer(int32_t count, Step step) {
    if (count < 1) return 0;
    int32_t done = 0;
    while (done < count) {
      // Each step asks for at most count - done bytes, so n fits into 32 bits and done cannot pass
      // count. For 100 bytes, steps moving 60 and 40 end the loop at 100.
      const ssize_t n = step(done);
      if (n < 0) {
        // A signal arrived before anything moved; the same step is simply repeated.
        if (errno == EINTR) continue;
        // Raising here would hide from the caller that bytes have moved. The error is dropped, and
        // a lasting cause shows again at the next call.
        if (done > 0) break;
        RaiseLastError();
      }
      if (n == 0) break;
      done += static_cast<int32_t>(n);
    }
    return done;
  }

  int FFd;
  std::string FFileName;
  uint16_t FMode;
  // Remembers what this open holds; Close clears it, because the system drops the locks together
  // with the descriptor.
  TFileRangeLocks FLocks;
};

int OpenOrRaise(const std::string& fileName, int flags, mode_t permissions = 0) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs this process starts. An inherited copy would
    // keep the open, and with it its range locks, alive after this process closed its own. The
    // permissions matter only when the flags include O_CREAT.
    fd = ::open(fileName.c_str(), flags | O_CLOEXEC, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseLastError();
  return fd;
}

// Closes a descriptor on the way out of a routine that raises.
struct TFdGuard {
  // Set to -1 once another object owns the descriptor; until then an exception closes it here.
  int fd;
  ~TFdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

// What an entry is, its links not followed; an entry gone meanwhile counts as "other".
TFolderEntry::TKind KindOf(const std::string& path) {
  struct stat info {};
  // lstat describes the link itself where stat would describe its target, so a link to a folder is
  // reported as a link and a walk over the entries does not enter it.
  if (::lstat(path.c_str(), &info) != 0) return TFolderEntry::fekOther;
  if (S_ISLNK(info.st_mode)) return TFolderEntry::fekLink;
  if (S_ISDIR(info.st_mode)) return TFolderEntry::fekFolder;
  return S_ISREG(info.st_mode) ? TFolderEntry::fekFile : TFolderEntry::fekOther;
}

// Has no fields, so the one instance shared by the whole process carries nothing over from one
// call to the next.
class TPosixFileSystem : public TFileSystem {
public:
  std::unique_ptr<TFile> CreateFile(const std::string& fileName, bool temporary) override {
    TFdGuard guard{OpenOrRaise(fileName, O_RDWR | O_CREAT | O_TRUNC, 0666)};
    // An unlinked file lives on while a descriptor refers to it, so the name can go at once. If
    // unlink fails, the guard closes the descriptor.
    if (temporary && ::unlink(fileName.c_str()) != 0) RaiseLastError();
    auto file = std::make_unique<TPosixFile>(guard.fd, fileName, fmCreate);
    // Released only after the TPosixFile exists: if its allocation throws, the guard still closes
    // the descriptor.
    guard.fd = -1;
    return file;
  }

  std::unique_ptr<TFile> CreateTempFile(const std::string& prefix) override {
    const std::string suffix = ".tmp";
    std::string name = TempFolder();
    if (name.back() != '/') name += '/';
    name += prefix + "XXXXXX" + suffix;
    // Replaces the six X in place, so name holds the real file name afterwards. The suffix length
    // (4) tells the call where the X end: folder "/tmp" and prefix "a" give the template
    // "/tmp/aXXXXXX.tmp".
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) RaiseLastError();
    TFdGuard guard{fd};
    if (::unlink(name.c_str()) != 0) RaiseLastError();
    auto file = std::make_unique<TPosixFile>(guard.fd, name, fmCreate);
    guard.fd = -1;
    return file;
  }

  std::unique_ptr<TFile> OpenFile(const std::string& fileName, uint16_t mode) override {
    const uint16_t access = mode & 0x000F;
    const uint16_t sharing = mode & 0x00F0;
    // Each part is checked in its own bits: 0x0042 splits into access 2 and sharing 0x40 and
    // passes, 0x0003 and 0x0050 exceed the largest access and sharing values, and fmCreate fails
    // on its high byte.
    if ((mode & 0xFF00) != 0 || access > fmOpenReadWrite || sharing > fmShareDenyNone)
      RaiseErrno(EINVAL);
    const int flags = access == fmOpenRead    ? O_RDONLY
                      : access == fmOpenWrite ? O_WRONLY
                                              : O_RDWR;
    TFdGuard guard{OpenOrRaise(fileName, flags)};
    struct stat info {};
    if (::fstat(guard.fd, &info) != 0) RaiseLastError();
    // Opening a folder for reading succeeds on Linux, so it has to be caught here. Asking the
    // descriptor and not the name makes sure that the thing checked is the thing opened.
    if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR);
    auto file = std::make_unique<TPosixFile>(guard.fd, fileName, mode);
    guard.fd = -1;
    return file;
  }

  bool FileExists(const std::string& fileName) override {
    struct stat info {};
    // stat follows links, so a link whose target is missing counts as not existing, as does a name
    // that cannot be examined.
    return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }

  bool FileIsReadOnly(const std::string& fileName) override {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) RaiseLastError();
    // One write bit of owner, group or others is enough to make the answer false: 0444 is
    // read-only, 0464 is not.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  }

  void DeleteFile(const std::string& fileName) override {
    if (::unlink(fileName.c_str()) != 0) RaiseLastError();
  }

  void FlushFolder(const std::string& folderName) override {
    // A folder can be opened only for reading, which is enough for fsync. O_DIRECTORY makes the
    // open fail when the name belongs to something else.
    TFdGuard guard{OpenOrRaise(folderName, O_RDONLY | O_DIRECTORY)};
    if (::fsync(guard.fd) != 0) RaiseLastError();
  }

  int64_t GetFreeSpace(const std::string& folderName) override {
    struct statvfs info {};
    if (::statvfs(folderName.c_str(), &info) != 0) RaiseLastError();
    // f_bavail leaves out the blocks reserved for privileged users and is counted in units of
    // f_frsize: 1000 units of 4096 give 4096000 bytes. Both are widened before the multiplication.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
  }

  bool DirectoryExists(const std::string& folderName) override {
    struct stat info {};
    return ::stat(folderName.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  void ForceDirectories(const std::string& folderName) override {
    if (folderName.empty()) RaiseErrno(ENOENT);
    // Each prefix ending before a "/" is a parent, made in order from the root down.
    for (size_t end = folderName.find('/', 1);; end = folderName.find('/', end + 1)) {
      const std::string prefix = folderName.substr(0, end);
      if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) RaiseLastError();
      // EEXIST from mkdir also covers a file of that name, so this check tells the two apart. A
      // link that leads to a folder is accepted.
      if (!DirectoryExists(prefix)) RaiseErrno(EEXIST);
      if (end == std::string::npos) return;
    }
  }

  std::vector<TFolderEntry> ListFolder(const std::string& folderName) override {
    DIR* folder = ::opendir(folderName.c_str());
    if (folder == nullptr) RaiseLastError();
    const std::unique_ptr<DIR, int (*)(DIR*)> guard(folder, ::closedir);
    std::vector<TFolderEntry> entries;
    // readdir answers null both at the end and on failure, and only errno separates them. It is
    // cleared before each call, also after a continue, because the lstat in KindOf may have left
    // an error number behind.
    for (errno = 0; const dirent* entry = ::readdir(folder); errno = 0) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back({name, KindOf(folderName + "/" + name)});
    }
    if (errno != 0) RaiseLastError();
    return entries;
  }

  TDateTime FileAge(const std::string& fileName) override {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) RaiseLastError();
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    // A leap second reads as the last second of its minute.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0);
  }

  void RenameFile(const std::string& oldName, const std::string& newName,
                  bool replaceExisting) override {
    if (replaceExisting) {
      if (::rename(oldName.c_str(), newName.c_str()) != 0) RaiseLastError();
      return;
    }
    // The system checks and renames in one step, so no other program can create the target in
    // between. An existing target gives EEXIST, which is raised below.
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
      return;
    if (errno != EINVAL && errno != ENOSYS) RaiseLastError();
    // A file system that cannot refuse the replacement itself: a hard link fails on an existing
    // target, then the old name goes.
    if (::link(oldName.c_str(), newName.c_str()) != 0) RaiseLastError();
    // Between the two calls both names lead to the file, so a failure here leaves it with two
    // names and its contents intact.
    if (::unlink(oldName.c_str()) != 0) RaiseLastError();
  }

  bool SameFile(const std::string& first, const std::string& second) override {
    struct stat firstInfo {};
    struct stat secondInfo {};
    // Inode numbers are unique only within one file system, so the device has to match as well.
    return ::stat(first.c_str(), &firstInfo) == 0 && ::stat(second.c_str(), &secondInfo) == 0 &&
           firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
  }

  void CopyFile(const std::string& source, const std::string& target,
                bool failIfExists) override {
    // The source is opened and checked before the target is touched, so a missing source or a
    // folder raises with the target unchanged.
    TFdGuard in{OpenOrRaise(source, O_RDONLY)};
    struct stat sourceInfo {};
    if (::fstat(in.fd, &sourceInfo) != 0) RaiseLastError();
    if (S_ISDIR(sourceInfo.st_mode)) RaiseErrno(EISDIR);
    struct stat targetInfo {};
    // Remembered before the open below creates the file, since afterwards a new target could not
    // be told from an old one; the cleanup depends on it.
    const bool targetExisted = ::stat(target.c_str(), &targetInfo) == 0;
    // Truncating the target would destroy the source before it is read.
    if (targetExisted && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino)
      RaiseErrno(failIfExists ? EEXIST : EINVAL);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | (failIfExists ? O_EXCL : 0);
    // A new target gets the source's permission bits, less those the process's umask removes; an
    // existing target keeps its own.
    TFdGuard out{OpenOrRaise(target, flags, sourceInfo.st_mode & 07777)};
    TScopeGuard removeTarget([&] {
      if (!targetExisted) ::unlink(target.c_str());
    });
    // Wrapping the descriptors reuses the retry handling of Transfer. The exchange leaves -1 in
    // the guards, so each descriptor has one owner.
    TPosixFile reader(std::exchange(in.fd, -1), source, fmOpenRead);
    TPosixFile writer(std::exchange(out.fd, -1), target, fmCreate);
    std::vector<char> chunk(65536);
    for (;;) {
      const int32_t n = reader.Read(chunk.data(), static_cast<int32_t>(chunk.size()));
      if (n == 0) break;
      // A short write is followed by another, which raises the system's reason.
      for (int32_t written = 0; written < n;) {
        const int32_t moved = writer.Write(chunk.data() + written, n - written);
        if (moved == 0) RaiseErrno(EIO);
        written += moved;
      }
    }
    // Closed explicitly because the destructor would swallow an error, and some file systems
    // report a failed write only at close. The cleanup is dismissed after this, so such a failure
    // still removes a target created here.
    writer.Close();
    removeTarget.Dismiss();
  }
};

// Null stands for the POSIX file system. The pointer owns nothing; whoever installs an object also
// destroys it.
std::atomic<TFileSystem*> installedFileSystem{nullptr};

}  // namespace

// Only the folder is resolved: if "/data/link" leads to "/srv", then "/data/link/a.db" becomes
// "/srv/a.db", while a link in the last part stays as spelt. Passing an error code keeps canonical
// from throwing for a missing folder, and the merely normalised path is used instead.
std::string TFileSystem::CanonicalFileName(const std::string& fileName) {
  namespace fs = std::filesystem;
  const fs::path path = fs::absolute(fs::path(fileName)).lexically_normal();
  std::error_code error;
  const fs::path folder = fs::canonical(path.parent_path(), error);
  return ((error ? path.parent_path() : folder) / path.filename()).string();
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".", so the answer is never empty and can be
// passed on as a folder name.
std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

TFileSystem& PosixFileSystem() {
  // Constructed on first use, which the language makes thread-safe, so it also works when called
  // during the initialization of other statics.
  static TPosixFileSystem fileSystem;
  return fileSystem;
}

// This default and those below let a substitute file system override only what it needs. They
// reach the overrides in TPosixFileSystem through virtual dispatch; if one of those were removed,
// the forwarding default would call itself without end.
void TFileSystem::FlushFolder(const std::string& folderName) {
  PosixFileSystem().FlushFolder(folderName);
}

int64_t TFileSystem::GetFreeSpace(const std::string& folderName) {
  return PosixFileSystem().GetFreeSpace(folderName);
}

bool TFileSystem::DirectoryExists(const std::string& folderName) {
  return PosixFileSystem().DirectoryExists(folderName);
}

void TFileSystem::ForceDirectories(const std::string& folderName) {
  PosixFileSystem().ForceDirectories(folderName);
}

std::vector<TFolderEntry> TFileSystem::ListFolder(const std::string& folderName) {
  return PosixFileSystem().ListFolder(folderName);
}

TDateTime TFileSystem::FileAge(const std::string& fileName) {
  return PosixFileSystem().FileAge(fileName);
}

TFileSystem& FileSystem() {
  // Pairs with the release in SetFileSystem, so a thread that sees a newly installed pointer also
  // sees the object behind it fully built. The reference is not protected against a later
  // exchange, so the object must outlive the calls made through it.
  TFileSystem* fileSystem = installedFileSystem.load(std::memory_order_acquire);
  return fileSystem ? *fileSystem : PosixFileSystem();
}

TFileSystem* SetFileSystem(TFileSystem* fileSystem) {
  // Swaps in a single step, so two concurrent installers each get back exactly the pointer they
  // displaced, which can be passed in again to restore it.
  return installedFileSystem.exchange(fileSystem, std::memory_order_acq_rel);
}

}  // namespace orv
