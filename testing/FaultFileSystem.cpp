/*
 * Wraps the real file system so that a test can count operations, make chosen ones fail, limit the
 * disk space and simulate a crash. Each call is admitted first, which counts it and may raise, and
 * then goes to PosixFileSystem. Handles on named files share a log per file name that holds the
 * changes made since the last flush, and renames are listed until their folders are flushed. A
 * crash takes these back, then replays the changes chosen to survive. It also raises the
 * generation number, which makes every handle opened before it dead. FLock guards this state and
 * is recursive, because admitted calls and hooks enter the file system again.
 */
#include "testing/FaultFileSystem.h"

#include <algorithm>
#include <filesystem>

#include "platform/os/Exception.h"

namespace orv::testing {

namespace {

size_t Index(TFileOp op) { return static_cast<size_t>(op); }

// The bytes of [position, position + count) that lie within the file's first size bytes.
std::vector<uint8_t> ReadOld(TFile& file, int64_t position, int64_t count, int64_t size) {
  // Clips the range to the file: with size 100, 20 bytes at 90 give the 10 bytes from 90 to 99,
  // while a start at or beyond 100 gives none, since the negative length is raised to 0.
  const int64_t end = std::min(position + count, size);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(end - position, 0)));
  // The result shrinks to what was really read, so a short read leaves no made-up zeros among the
  // old bytes.
  if (!bytes.empty())
    bytes.resize(static_cast<size_t>(
        file.ReadAt(bytes.data(), static_cast<int32_t>(bytes.size()), position)));
  return bytes;
}

std::vector<uint8_t> ReadWhole(const std::string& fileName) {
  // Goes to the real file system, so the read is neither counted nor open to planned faults.
  auto file = PosixFileSystem().OpenFile(fileName, fmOpenRead | fmShareDenyNone);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->GetSize()));
  if (!bytes.empty())
    bytes.resize(static_cast<size_t>(
        file->ReadAt(bytes.data(), static_cast<int32_t>(bytes.size()), 0)));
  return bytes;
}

void WriteWhole(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  auto file = PosixFileSystem().CreateFile(fileName, false);
  if (!bytes.empty()) file->WriteAt(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
  file->Close();
}

}  // namespace

// Passes every call to the real file. Before a write or a size change of a tracked file it notes
// what the change replaces, so that a crash can take the change back.
class TFaultFile : public TFile {
public:
  TFaultFile(std::unique_ptr<TFile> file, TFaultFileSystem& owner,
             std::shared_ptr<TFaultFileSystem::TFileLog> log)
      : FFile(std::move(file)), FOwner(owner), FLog(std::move(log)),
        FGeneration(owner.FGeneration) {
    // What a change replaces is read back first, which a write-only handle cannot do itself.
    if (FLog && (FFile->GetMode() & 0x000F) == fmOpenWrite)
      FReader = PosixFileSystem().OpenFile(FLog->FileName, fmOpenRead | fmShareDenyNone);
    // The opener already holds FLock and Register takes it again, which works only because the
    // mutex is recursive.
    FOwner.Register(this);
  }
  // Runs before the members are destroyed, so KillHandles cannot reach a handle whose files are
  // already gone.
  ~TFaultFile() override { FOwner.Unregister(this); }

  const std::string& GetFileName() const override { return FFile->GetFileName(); }
  uint16_t GetMode() const override { return FFile->GetMode(); }
  bool IsOpen() const override { return FFile->IsOpen(); }

  int32_t Read(void* buffer, int32_t count) override {
    Alive();
    // An empty request ends before admission, so it has no number and cannot trigger a fault; the
    // write methods do the same.
    if (count < 1) return 0;
    FOwner.AdmitRead(count);
    const int32_t read = FFile->Read(buffer, count);
    FOwner.FBytesRead += read;
    return read;
  }
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override {
    Alive();
    if (count < 1) return 0;
    FOwner.AdmitRead(count);
    const int32_t read = FFile->ReadAt(buffer, count, position);
    FOwner.FBytesRead += read;
    return read;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    Alive();
    if (count < 1) return 0;
    // Built on WriteAt so that counting, faults and logging are in one place. The file position is
    // then moved by hand, and only past the bytes really written.
    const int64_t position = FFile->Seek(0, TSeekOrigin::soCurrent);
    const int32_t written = WriteAt(buffer, count, position);
    FFile->Seek(position + written, TSeekOrigin::soBeginning);
    return written;
  }
  int32_t WriteAt(const void* buffer, int32_t count, int64_t position) override {
    Alive();
    if (count < 1) return 0;
    // Held from admission to the end of the change, so that the count read in Change is still this
    // write's number and no crash from another thread falls between writing and logging.
    std::lock_guard<std::recursive_mutex> lock(FOwner.FLock);
    // Stays -1 for a normal write; 0 or more means that the system crashes at this write with that
    // many bytes reaching the file.
    int32_t tornBytes = -1;
    const int32_t admitted = FOwner.AdmitWrite(count, tornBytes);
    Alive();  // the hook may have crashed the system
    if (tornBytes >= 0) {
      // The torn part is logged as one that must be kept, otherwise the crash that follows could
      // take it back like any unflushed write. With 10 torn bytes of 4096, exactly the first 10
      // survive.
      if (tornBytes > 0) Change(buffer, std::min(tornBytes, count), position, true);
      FOwner.SimulateCrash();
      throw ESimulatedCrash();
    }
    // The admitted count can be below the requested one when disk space runs short; the caller
    // then sees a short write, not an error.
    const int32_t written = Change(buffer, admitted, position, false);
    FOwner.FBytesWritten += written;
    return written;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    Alive();
    return FFile->Seek(offset, origin);
  }
  int64_t GetSize() override {
    Alive();
    return FFile->GetSize();
  }
  void SetSize(int64_t size) override {
    Alive();
    std::lock_guard<std::recursive_mutex> lock(FOwner.FLock);
    FOwner.Admit(TFileOp::SetSize);
    if (FLog && !FLog->Gone) {
      // For a size change the Position field holds the new size, which the replay in SimulateCrash
      // uses.
      TFaultFileSystem::TChange change{TFileOp::SetSize, FOwner.GetCount(TFileOp::SetSize), size,
                                       {}, {}, FFile->GetSize(), false};
      // Shrinking from 100 to 60 saves the 40 bytes from 60 on. Growing makes the count negative,
      // and ReadOld then returns nothing.
      change.OldBytes = ReadOld(Reader(), size, change.OldSize - size, change.OldSize);
      FFile->SetSize(size);
      FLog->Changes.push_back(std::move(change));
      return;
    }
    FFile->SetSize(size);
  }
  void Flush() override {
    Alive();
    std::lock_guard<std::recursive_mutex> lock(FOwner.FLock);
    FOwner.Admit(TFileOp::Flush);
    FFile->Flush();
    // Reached only if neither the admission nor the real flush raised; after a failed flush the
    // changes stay in the log and can still be lost.
    if (FLog) FLog->Changes.clear();
  }
  void Close() override {
    // A handle that died in a crash or was killed closes quietly: it is not counted and no error
    // comes out, so cleanup code can run after a crash.
    if (FGeneration != FOwner.FGeneration || FKilled) {
      try {
        FFile->Close();
      } catch (const Exception&) {
      }
      return;
    }
    try {
      FOwner.Admit(TFileOp::Close);
    } catch (const EOSError&) {
      // The descriptor goes whatever close answers.
      try {
        FFile->Close();
      } catch (const Exception&) {
      }
      throw;
    }
    FFile->Close();
  }

  TLockResult LockRange(int64_t offset, int64_t count, TLockKind kind) override {
    return LockCall([&] { return FFile->LockRange(offset, count, kind); });
  }
  TLockResult UnlockRange(int64_t offset, int64_t count) override {
    return LockCall([&] { return FFile->UnlockRange(offset, count); });
  }
  TLockResult TestRange(int64_t offset, int64_t count) override {
    return LockCall([&] { return FFile->TestRange(offset, count); });
  }

  // The handle dies: the real descriptors close (the locks go with them) and every later call
  // of the real file raises EBADF.
  void Kill() {
    // Marks the handle so that its later Close is silent. Errors are swallowed for each file, so a
    // failure on the first does not keep the reader open.
    FKilled = true;
    for (TFile* file : {FFile.get(), FReader.get()}) {
      if (!file || !file->IsOpen()) continue;
      try {
        file->Close();
      } catch (const Exception&) {
      }
    }
  }

private:
  template <typename Call>
  TLockResult LockCall(Call call) {
    // Locking, unlocking and testing share one operation count. A planned fault is turned into a
    // lock result, as these calls report failure by their answer; a dead handle still raises.
    Alive();
    try {
      FOwner.Admit(TFileOp::Lock);
    } catch (const EOSError& e) {
      return LockResultOf(e.ErrorCode);
    }
    return call();
  }

  void Alive() const {
    // SimulateCrash raises the owner's number, so handles from before it differ for good, while
    // files opened afterwards work normally.
    if (FGeneration != FOwner.FGeneration) throw ESimulatedCrash();
  }

  TFile& Reader() { return FReader ? *FReader : *FFile; }

  // Writes count bytes at position, noting the change in the file's log when it is tracked.
  int32_t Change(const void* buffer, int32_t count, int64_t position, bool mustKeep) {
    // A deleted or replaced file cannot come back in a crash, so writes through a handle still
    // open on it need no log.
    if (!FLog || FLog->Gone) return FFile->WriteAt(buffer, count, position);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    TFaultFileSystem::TChange change{TFileOp::Write, FOwner.GetCount(TFileOp::Write), position,
                                     {}, {}, FFile->GetSize(), mustKeep};
    // Must come before the write, which destroys these bytes. Writing 20 bytes at 90 of a 100-byte
    // file saves 10 old bytes and the old size 100, enough to restore both contents and length.
    change.OldBytes = ReadOld(Reader(), position, count, change.OldSize);
    const int32_t written = FFile->WriteAt(buffer, count, position);
    // Only the bytes that reached the file are noted, so a replay after a short write does not add
    // more than was written.
    change.NewBytes.assign(bytes, bytes + written);
    if (written > 0) FLog->Changes.push_back(std::move(change));
    return written;
  }

  std::unique_ptr<TFile> FFile;
  TFaultFileSystem& FOwner;
  std::shared_ptr<TFaultFileSystem::TFileLog> FLog;  // nullptr for an untracked file
  std::unique_ptr<TFile> FReader;  // a read-only handle for a write-only file
  int64_t FGeneration;             // the crashes before the file was opened
  bool FKilled = false;            // KillHandles reached it
};

void TFaultFileSystem::Register(TFaultFile* file) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FOpenFiles.push_back(file);
}

void TFaultFileSystem::Unregister(TFaultFile* file) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  std::erase(FOpenFiles, file);
}

void TFaultFileSystem::KillHandles() {
  // The generation and the logs stay as they are: files can be opened again at once, and unflushed
  // changes remain open to a later crash.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (TFaultFile* file : FOpenFiles) file->Kill();
}

void TFaultFileSystem::FailFrom(TFileOp op, int64_t n, int errorCode) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // n is compared with the running count of the operation, not counted from now: with 3 done, n =
  // 5 lets the 4th pass and fails from the 5th on. A value below 1 switches the plan off.
  FPlans[Index(op)] = {n, false, errorCode};
}

void TFaultFileSystem::FailOnly(TFileOp op, int64_t n, int errorCode) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // There is one plan per operation, so this replaces an earlier FailFrom or FailOnly for it.
  FPlans[Index(op)] = {n, true, errorCode};
}

int64_t TFaultFileSystem::GetCount(TFileOp op) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FCounts[Index(op)];
}

int64_t TFaultFileSystem::GetUnflushedCount(const std::string& fileName) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  const auto found = FLogs.find(fileName);
  return found == FLogs.end() ? 0 : static_cast<int64_t>(found->second->Changes.size());
}

int64_t TFaultFileSystem::GetUnflushedRenameCount() const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Includes renames that are durable themselves but wait behind an earlier one that is not.
  return static_cast<int64_t>(FRenames.size());
}

void TFaultFileSystem::Admit(TFileOp op) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // A call is counted before it can fail, so failed ones use up a number: with a one-time plan for
  // 3, the third call raises and a retry, being the fourth, passes.
  const int64_t n = ++FCounts[Index(op)];
  const TFaultPlan& plan = FPlans[Index(op)];
  if (plan.From > 0 && (plan.Once ? n == plan.From : n >= plan.From))
    throw EOSError::FromErrno(plan.Errno);
}

void TFaultFileSystem::AdmitRead(int32_t count) {
  // The hook runs before the read is counted, hence the + 1 to give it the number this read is
  // about to get.
  if (BeforeRead) BeforeRead(GetReadCount() + 1, count);
  Admit(TFileOp::Read);
}

int32_t TFaultFileSystem::AdmitWrite(int32_t count, int32_t& tornBytes) {
  const int64_t writeNo = FCounts[Index(TFileOp::Write)] + 1;
  if (BeforeWrite) BeforeWrite(writeNo);
  Admit(TFileOp::Write);
  // Checked after Admit, so a planned error on the same write wins over the crash. A negative torn
  // size becomes 0, because below 0 tornBytes means no crash.
  if (FCrashAtWrite > 0 && writeNo == FCrashAtWrite) {
    tornBytes = std::max(FTornWriteBytes, 0);
    return 0;
  }
  // A negative limit means unlimited space.
  if (FDiskSpace < 0) return count;
  // Space is used up by bytes written, even when they overwrite old ones. With a limit of 100 and
  // 90 written, a write of 20 is admitted for 10, and the next one raises ENOSPC.
  const int64_t room = FDiskSpace - FBytesWritten;
  if (room <= 0) throw EOSError::FromErrno(ENOSPC);
  return room < count ? static_cast<int32_t>(room) : count;
}

bool TFaultFileSystem::Keep(TFileOp op, int64_t number) {
  // The test's hook decides if there is one; otherwise each change survives with even odds.
  if (KeepOnCrash) return KeepOnCrash(op, number);
  return (FCrashRandom() & 1) != 0;
}

void TFaultFileSystem::UndoRenames() {
  // Renames survive only as an unbroken run from the oldest. If the second of three is lost, the
  // third goes too without being asked about, because it may build on the second.
  size_t firstLost = 0;
  while (firstLost < FRenames.size() && Keep(TFileOp::Rename, FRenames[firstLost].Number))
    ++firstLost;
  // Newest first, so that each step finds the names as its rename left them.
  for (size_t i = FRenames.size(); i-- > firstLost;) {
    const TRename& rename = FRenames[i];
    if (PosixFileSystem().FileExists(rename.NewName)) {
      PosixFileSystem().RenameFile(rename.NewName, rename.OldName, true);
      // The file's unflushed changes follow it back.
      if (const auto moved = FLogs.find(rename.NewName); moved != FLogs.end()) {
        std::shared_ptr<TFileLog> log = moved->second;
        FLogs.erase(moved);
        // SimulateCrash opens the file by the name in its log, so the name must move back with the
        // file.
        log->FileName = rename.OldName;
        FLogs[rename.OldName] = std::move(log);
      }
    }
    // Only after the renamed file has left the name can the file it replaced be written back
    // there.
    if (rename.Replaced) WriteWhole(rename.NewName, rename.ReplacedBytes);
  }
  FRenames.clear();
}

void TFaultFileSystem::SimulateCrash() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Raised first, so every handle opened so far counts as dead even if undoing raises.
  ++FGeneration;
  // Comes before the contents are restored, because the logs must name the files where they now
  // lie.
  UndoRenames();
  for (auto& [name, log] : FLogs) {
    if (log->Gone || log->Changes.empty()) continue;
    // The choice is made once per change, oldest first, before anything is undone, and is kept by
    // index. Changes survive independently, so a later write may stay while an earlier one is
    // lost.
    std::vector<bool> kept;
    for (const TChange& change : log->Changes)
      kept.push_back(change.MustKeep || Keep(change.Op, change.Number));
    auto file = PosixFileSystem().OpenFile(log->FileName, fmOpenReadWrite | fmShareDenyNone);
    // Back to the flushed contents, newest change first ...
    for (auto change = log->Changes.rbegin(); change != log->Changes.rend(); ++change) {
      // A size change is undone by restoring the size first and then the cut-off bytes. A write
      // goes the other way round: its old bytes lie within the old size, and what it added beyond
      // that is cut off last.
      if (change->Op == TFileOp::SetSize) file->SetSize(change->OldSize);
      if (!change->OldBytes.empty())
        file->WriteAt(change->OldBytes.data(), static_cast<int32_t>(change->OldBytes.size()),
                      change->Position);
      if (change->Op == TFileOp::Write) file->SetSize(change->OldSize);
    }
    // ... then forward again through the changes that survive.
    for (size_t i = 0; i < log->Changes.size(); ++i) {
      if (!kept[i]) continue;
      const TChange& change = log->Changes[i];
      if (change.Op == TFileOp::SetSize)
        file->SetSize(change.Position);
      else
        file->WriteAt(change.NewBytes.data(), static_cast<int32_t>(change.NewBytes.size()),
                      change.Position);
    }
    file->Close();
    log->Changes.clear();
  }
  // Files opened before are dead; they need no logs of their own any more.
  FLogs.clear();
}

std::shared_ptr<TFaultFileSystem::TFileLog> TFaultFileSystem::LogFor(const std::string& fileName) {
  // Handles opened under the same name share one log, which keeps their changes in the order they
  // happened.
  std::shared_ptr<TFileLog>& log = FLogs[fileName];
  if (!log) {
    log = std::make_shared<TFileLog>();
    log->FileName = fileName;
  }
  return log;
}

std::unique_ptr<TFile> TFaultFileSystem::CreateFile(const std::string& fileName, bool temporary) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Admission comes before the real call, here and in the methods below, so a planned failure
  // leaves the disk untouched.
  Admit(TFileOp::Create);
  auto file = PosixFileSystem().CreateFile(fileName, temporary);
  if (temporary) return std::make_unique<TFaultFile>(std::move(file), *this, nullptr);
  // The file starts empty, as if flushed so: what its old contents were no crash brings back.
  auto log = LogFor(fileName);
  log->Changes.clear();
  return std::make_unique<TFaultFile>(std::move(file), *this, std::move(log));
}

std::unique_ptr<TFile> TFaultFileSystem::CreateTempFile(const std::string& prefix) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Admit(TFileOp::Create);
  // Temporary files have no log: their operations are counted and can fail, but a crash does not
  // roll back their contents.
  return std::make_unique<TFaultFile>(PosixFileSystem().CreateTempFile(prefix), *this, nullptr);
}

std::unique_ptr<TFile> TFaultFileSystem::OpenFile(const std::string& fileName, uint16_t mode) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Admit(TFileOp::Open);
  auto file = PosixFileSystem().OpenFile(fileName, mode);
  // An existing log is kept, so closing and reopening a file does not make its unflushed changes
  // durable.
  return std::make_unique<TFaultFile>(std::move(file), *this, LogFor(fileName));
}

bool TFaultFileSystem::FileExists(const std::string& fileName) {
  // This and the two queries below are passed on uncounted, and no plan can make them fail.
  return PosixFileSystem().FileExists(fileName);
}

bool TFaultFileSystem::FileIsReadOnly(const std::string& fileName) {
  return PosixFileSystem().FileIsReadOnly(fileName);
}

bool TFaultFileSystem::SameFile(const std::string& first, const std::string& second) {
  return PosixFileSystem().SameFile(first, second);
}

void TFaultFileSystem::DeleteFile(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Admit(TFileOp::Delete);
  PosixFileSystem().DeleteFile(fileName);
  const auto found = FLogs.find(fileName);
  if (found == FLogs.end()) return;
  // Handles still open on the file share this log and stop noting changes. Removing it from the
  // map lets a new file of that name start with a log of its own.
  found->second->Gone = true;
  FLogs.erase(found);
}

void TFaultFileSystem::ForceDirectories(const std::string& folderName) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Admit(TFileOp::Create);
  PosixFileSystem().ForceDirectories(folderName);
}

void TFaultFileSystem::FlushFolder(const std::string& folderName) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Shares its count with file flushes, so a plan for the n-th Flush must number both kinds.
  Admit(TFileOp::Flush);
  PosixFileSystem().FlushFolder(folderName);
  const std::string folder = std::filesystem::path(folderName).lexically_normal().string();
  // A rename waits for both the old and the new folder. The folders are compared with SameFile, so
  // another spelling of the same path also counts as flushed.
  for (TRename& rename : FRenames) {
    std::erase_if(rename.UnflushedFolders, [&](const std::string& unflushed) {
      return PosixFileSystem().SameFile(unflushed, folder);
    });
  }
  // A durable rename behind one that is not stays undoable with it, in order.
  while (!FRenames.empty() && FRenames.front().UnflushedFolders.empty())
    FRenames.erase(FRenames.begin());
}

int64_t TFaultFileSystem::GetFreeSpace(const std::string& folderName) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  const int64_t real = PosixFileSystem().GetFreeSpace(folderName);
  if (FDiskSpace < 0) return real;
  // The answer is the smaller of the real space and what is left of the limit, and not below 0.
  return std::min(real, std::max<int64_t>(FDiskSpace - FBytesWritten, 0));
}

void TFaultFileSystem::RenameFile(const std::string& oldName, const std::string& newName,
                                  bool replaceExisting) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Admit(TFileOp::Rename);
  TRename rename{GetCount(TFileOp::Rename), oldName, newName,
                 {FolderOf(oldName), FolderOf(newName)}, false, {}};
  // The old contents of the target must be read before the rename destroys them. The SameFile test
  // keeps a file from being taken as replaced by itself.
  if (PosixFileSystem().FileExists(newName) && !PosixFileSystem().SameFile(oldName, newName)) {
    rename.Replaced = true;
    rename.ReplacedBytes = ReadWhole(newName);
  }
  PosixFileSystem().RenameFile(oldName, newName, replaceExisting);
  // Noted only after the real rename succeeded, so a crash does not undo one that did not happen.
  FRenames.push_back(std::move(rename));
  // The replaced file's log has to leave the name before the moved file's log takes it over.
  if (const auto replaced = FLogs.find(newName); replaced != FLogs.end()) {
    replaced->second->Gone = true;
    FLogs.erase(replaced);
  }
  const auto moved = FLogs.find(oldName);
  if (moved == FLogs.end()) return;
  std::shared_ptr<TFileLog> log = moved->second;
  FLogs.erase(moved);
  log->FileName = newName;
  FLogs[newName] = std::move(log);
}

void TFaultFileSystem::CopyFile(const std::string& source, const std::string& target,
                                bool failIfExists) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  Admit(TFileOp::Copy);
  // Counted as one Copy and not as reads and writes, so the copied bytes do not use up the disk
  // limit.
  PosixFileSystem().CopyFile(source, target, failIfExists);
  // The copy replaced the target's contents for good: nothing of its old changes comes back.
  if (const auto found = FLogs.find(target); found != FLogs.end()) found->second->Changes.clear();
}

}  // namespace orv::testing
