// The file steps of a rebuild that replaces a database file: the free-space check before a new
// file is written, the backup copy a repair keeps, and putting the rebuilt working copy in the
// old file's place so that a crash at any moment leaves either the old file whole or the new one
// whole under the name, never neither and never a journal that belongs to the other.
#pragma once

#include <cstdint>
#include <string>

#include "engine/file/OrvDatabaseFile.h"
#include "platform/os/DateTime.h"

namespace orv {

// Raises 20303 "There is not enough free space on drive to perform required operation with the
// database file." when `neededBytes` exceed the space left in the folder of newFileName.
void CheckFreeSpace(int64_t neededBytes, const std::string& newFileName);

// The size of the file (opened for reading, shared) in bytes.
int64_t DatabaseFileSize(const std::string& fileName);

// "<fileName>.<yyyymmdd_hhnnss>.bak", the time being `at`.
std::string BackupFileName(const std::string& fileName, TDateTime at);

// Copies the file to backupName (an existing file of that name is refused), flushes the copy and
// its folder.
void MakeBackupCopy(const std::string& fileName, const std::string& backupName);

// Holds a database file exclusively for as long as it lives, so no other program opens it, and
// writes nothing into it but the rollback of a hot journal, which the hold's open makes; the
// ended journal beside it is removed. The open's error (a file another program has open) passes
// on.
class TDatabaseFileHold {
public:
  explicit TDatabaseFileHold(const std::string& fileName);
  ~TDatabaseFileHold();
  TDatabaseFileHold(const TDatabaseFileHold&) = delete;
  TDatabaseFileHold& operator=(const TDatabaseFileHold&) = delete;

private:
  TOrvDatabaseFile FFile;
};

// Puts workingCopy (closed) in the place of target. Target is held exclusively across the step,
// so a file another program has open is refused; its journal is rolled back when hot and then
// removed, so no journal beside the name can be applied to the new file. With heldByCaller the
// caller's own exclusive open (or a TDatabaseFileHold), which rolled a hot journal back and
// writes nothing else, holds it (it is not opened again) and the ended journal is removed; a file read-only on the disk, which
// no open holds exclusively, is refused. The working copy is flushed, its journal removed, and it is renamed over target
// (target is never deleted first); then the folder is flushed. Any failure raises 20531 "Cannot
// replace database file '%s' by '%s'. %s" with the reason; one before the rename leaves target
// as it was, and the working copy is left to the caller.
void ReplaceDatabaseFile(const std::string& workingCopy, const std::string& target,
                         bool heldByCaller);

}  // namespace orv
