// Files opened by name. Every file the system touches goes through one replaceable TFileSystem,
// so that a test can install its own and inject a failing read or write, a full disk or a crash
// at a chosen write. The default is the operating system's (POSIX calls).
//
// Failures of the operating system raise EOSError carrying the system's error number (errno),
// except where a call says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/DateTime.h"
#include "platform/os/FileLock.h"
#include "platform/os/Stream.h"

namespace orv {

// Open modes: an access value combined with a sharing value, or fmCreate alone.
enum : uint16_t {
  fmCreate = 0xFF00,  // create, replacing any file of that name; read and write access
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
};

// An open file. Its position is the one Read, Write and Seek use; ReadAt and WriteAt take their
// own position and leave it alone. The destructor closes the file quietly; Close reports a
// failure. Once closed, every operation raises EOSError (EBADF).
//
// Transfers move at most count bytes and return how many moved. A read returns fewer only at the
// end of the file. When the system fails after some bytes have moved, the call returns that short
// count (the failure shows at the next call); when it fails before any byte moved, it raises. A
// count below 1 moves nothing and returns 0.
class TFile {
public:
  virtual ~TFile() = default;

  virtual const std::string& GetFileName() const = 0;
  // The mode the file was opened with (fmCreate for a created file).
  virtual uint16_t GetMode() const = 0;
  virtual bool IsOpen() const = 0;

  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int32_t ReadAt(void* buffer, int32_t count, int64_t position) = 0;
  virtual int32_t WriteAt(const void* buffer, int32_t count, int64_t position) = 0;
  // Moves the file position and returns the new one; a result below 0 raises (EINVAL).
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize() = 0;
  // Cuts or extends the file to size bytes (an extension reads as zeros); the position stays.
  virtual void SetSize(int64_t size) = 0;
  // Writes what the system holds for the file to the disk.
  virtual void Flush() = 0;
  virtual void Close() = 0;

  // Byte-range locks of this open, with the rules of TFileRangeLocks (FileLock.h): never
  // re-entrant, released only by the exact range, all dropped when the file is closed. They
  // answer a result rather than raise; a closed file answers lrInvalidHandle.
  virtual TLockResult LockRange(int64_t offset, int64_t count, TLockKind kind) = 0;
  virtual TLockResult UnlockRange(int64_t offset, int64_t count) = 0;
  virtual TLockResult TestRange(int64_t offset, int64_t count) = 0;
};

// One entry of a folder as the folder holds it: a symbolic link is a link, whatever it points to.
struct TFolderEntry {
  enum TKind { fekFile, fekFolder, fekLink, fekOther };
  std::string Name;  // without the folder
  TKind Kind = fekOther;
};

// The file operations by name. Sharing values are accepted and kept in the file's mode but not
// enforced here: locks on Linux are advisory, and whole-file locks would collide with the
// byte-range locks that several programs use to share one database file. The database file
// enforces its own sharing through a byte-range lock.
class TFileSystem {
public:
  virtual ~TFileSystem() = default;

  // Creates the file (replacing one of that name, keeping nothing of it) with read and write
  // access. A temporary file loses its name at once and is removed by the system when closed
  // (also when the process dies); only a crash between its creation and the loss of its name
  // could leave one behind.
  virtual std::unique_ptr<TFile> CreateFile(const std::string& fileName, bool temporary) = 0;
  // Creates a new, empty file with read and write access in the temporary folder (TempFolder())
  // and answers it without a name: it is made under the prefix, six random characters and ".tmp",
  // a name that leaves the folder before the call returns and that GetFileName keeps only for
  // messages. The system removes the file when it is closed, also when the process dies. The
  // engine's temporary files (large temporary streams, spilled records and pages) come from here.
  virtual std::unique_ptr<TFile> CreateTempFile(const std::string& prefix) = 0;
  // Opens an existing regular file with an access value and a sharing value (see fmOpenRead and
  // the others). Another mode, or a folder, raises (EINVAL, EISDIR).
  virtual std::unique_ptr<TFile> OpenFile(const std::string& fileName, uint16_t mode) = 0;

  // True when something other than a folder exists under that name.
  virtual bool FileExists(const std::string& fileName) = 0;
  // True when the file's permission bits let no one write it (the platform's read-only
  // attribute); what this process may do does not count, since a privileged one writes anyway.
  // A missing file raises.
  virtual bool FileIsReadOnly(const std::string& fileName) = 0;
  // True when both names exist and lead to one file (the same name spelt another way, a link).
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;
  // The name that one file keeps however it is spelt: the real path of its folder (absolute,
  // links resolved) followed by the file's own name. A folder that does not exist is only made
  // absolute and normalised. The file itself need not exist.
  virtual std::string CanonicalFileName(const std::string& fileName);
  virtual void DeleteFile(const std::string& fileName) = 0;
  // Makes the folder's entries durable (a file created, renamed or deleted in it), as a flush
  // does for a file's bytes. By default the operating system's folder is flushed.
  virtual void FlushFolder(const std::string& folderName);
  // The bytes that this process may still write into the folder's file system (what the system
  // leaves to unprivileged callers). A missing folder raises. By default the operating system's.
  virtual int64_t GetFreeSpace(const std::string& folderName);
  // True when a folder exists under that name.
  virtual bool DirectoryExists(const std::string& folderName);
  // Creates the folder together with every missing parent; nothing when it exists. The folder or
  // a parent whose name something other than a folder takes raises EEXIST; any failure of the
  // system raises, with the folders made before it left in place. By default the operating
  // system's.
  virtual void ForceDirectories(const std::string& folderName);
  // The entries of the folder ("." and ".." left out) in the order the system gives them; links
  // are reported, never followed. A missing folder raises. By default the operating system's.
  virtual std::vector<TFolderEntry> ListFolder(const std::string& folderName);
  // When the file's contents last changed, as a local date-time (whole seconds). A missing file
  // raises. By default the operating system's.
  virtual TDateTime FileAge(const std::string& fileName);
  // Moves the file to the new name; with replaceExisting false an existing target raises (EEXIST).
  virtual void RenameFile(const std::string& oldName, const std::string& newName,
                          bool replaceExisting) = 0;
  // Copies the contents into the target (created, or replaced unless failIfExists). A target that
  // is the source itself raises (EINVAL) and keeps the source whole; a target that this call
  // created is removed again when the copy fails.
  virtual void CopyFile(const std::string& source, const std::string& target,
                        bool failIfExists) = 0;
};

// The folder part of a file name: what comes before its last "/" ("/" for a file of the root,
// "." for a bare name).
std::string FolderOf(const std::string& fileName);

// The file system in force: the operating system's unless a test installed another.
TFileSystem& FileSystem();
// Installs a file system (nullptr restores the operating system's) and answers the one it
// replaced (nullptr for the operating system's); the caller keeps it alive while it is installed.
TFileSystem* SetFileSystem(TFileSystem* fileSystem);
// The operating system's file system, for a test file system that passes calls on.
TFileSystem& PosixFileSystem();

}  // namespace orv
