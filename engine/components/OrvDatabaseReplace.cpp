#include "engine/components/OrvDatabaseReplace.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/file/OrvDatabaseFile.h"
#include "engine/file/OrvRollbackJournal.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"

namespace orv {

void CheckFreeSpace(int64_t neededBytes, const std::string& newFileName) {
  if (neededBytes > FileSystem().GetFreeSpace(FolderOf(newFileName))) {
    throw EOrvException(20303, "There is not enough free space on drive to perform required "
                               "operation with the database file.");
  }
}

int64_t DatabaseFileSize(const std::string& fileName) {
  std::unique_ptr<TFile> file = FileSystem().OpenFile(fileName, fmOpenRead | fmShareDenyNone);
  const int64_t size = file->GetSize();
  file->Close();
  return size;
}

std::string BackupFileName(const std::string& fileName, TDateTime at) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(at, year, month, day);
  DecodeTime(at, hour, minute, second, msec);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, ".%04d%02d%02d_%02d%02d%02d.bak", year, month, day, hour,
                minute, second);
  return fileName + stamp;
}

void MakeBackupCopy(const std::string& fileName, const std::string& backupName) {
  TFileSystem& files = FileSystem();
  files.CopyFile(fileName, backupName, true);
  std::unique_ptr<TFile> copy = files.OpenFile(backupName, fmOpenRead | fmShareDenyNone);
  copy->Flush();
  copy->Close();
  files.FlushFolder(FolderOf(backupName));
}

namespace {

void FlushClosedFile(const std::string& fileName) {
  std::unique_ptr<TFile> file = FileSystem().OpenFile(fileName, fmOpenReadWrite | fmShareDenyNone);
  file->Flush();
  file->Close();
}

void RemoveIfPresent(const std::string& fileName) {
  if (FileSystem().FileExists(fileName)) FileSystem().DeleteFile(fileName);
}

}  // namespace

TDatabaseFileHold::TDatabaseFileHold(const std::string& fileName) {
  FFile.OpenFile(fileName, amReadWrite, smExclusive);
  RollBackJournal(FFile);
  RemoveIfPresent(JournalFileName(fileName));
}

TDatabaseFileHold::~TDatabaseFileHold() {
  try {
    FFile.CloseFile();
  } catch (const std::exception&) {
    // The handle may be of a file that no name reaches any more.
  }
}

void ReplaceDatabaseFile(const std::string& workingCopy, const std::string& target,
                         bool heldByCaller) {
  std::unique_ptr<TDatabaseFileHold> held;
  try {
    if (!heldByCaller) {
      held = std::make_unique<TDatabaseFileHold>(target);
    } else {
      // The caller's exclusive open rolled a hot journal back; what is left beside the name is
      // an ended one. A file read-only on the disk was not held, as its open could not be
      // exclusive: it is not replaced.
      if (FileSystem().FileIsReadOnly(target)) throw Exception("The file is read-only.");
      RemoveIfPresent(JournalFileName(target));
    }
    FlushClosedFile(workingCopy);
    RemoveIfPresent(JournalFileName(workingCopy));
    FileSystem().RenameFile(workingCopy, target, true);
    FileSystem().FlushFolder(FolderOf(target));
  } catch (const Exception& error) {
    // A simulated crash (no Exception) passes, as the process it stands for would stop.
    throw EOrvException(20531, "Cannot replace database file '%s' by '%s'. %s",
                        {target, workingCopy, std::string(error.what())});
  }
}

}  // namespace orv
