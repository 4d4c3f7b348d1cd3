// Deleting and renaming a database file. The file is held exclusively across the operation, so a
// file that any program (this one included) has open is refused: unlinking or renaming it under
// an open database would let its owner go on writing into a file no one can reach. The file's
// rollback journal goes with it, so a journal never outlives its database or meets another one.
#include <exception>

#include "engine/components/OrvDatabase.h"
#include "engine/file/OrvDatabaseFile.h"
#include "engine/file/OrvRollbackJournal.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/FileSystem.h"

namespace orv {

template <typename Operation>
void TOrvDatabase::WithFileHeld(int32_t errorCode, const std::string& failure,
                                Operation operation) {
  TOrvDatabaseFile file;
  try {
    file.OpenFile(FDatabaseFileName, amReadWrite, smExclusive);
    operation();
  } catch (const std::exception& error) {
    throw EOrvException(errorCode, failure + ". " + error.what());
  }
  try {
    file.CloseFile();
  } catch (const std::exception&) {
    // The operation is done; the handle of a file that is gone or moved is of no further use.
  }
}

void TOrvDatabase::DeleteDatabase() {
  CheckFileOperation();
  CheckNotConnected();
  if (!FileSystem().FileExists(FDatabaseFileName)) return;
  const std::string journal = JournalFileName(FDatabaseFileName);
  WithFileHeld(20502, "Cannot delete database file '" + FDatabaseFileName + "'", [&] {
    FileSystem().DeleteFile(FDatabaseFileName);
    if (FileSystem().FileExists(journal)) FileSystem().DeleteFile(journal);
  });
}

void TOrvDatabase::RenameDatabase(const std::string& newDatabaseFileName) {
  CheckFileOperation();
  CheckNotConnected();
  const std::string journal = JournalFileName(FDatabaseFileName);
  const std::string newJournal = JournalFileName(newDatabaseFileName);
  // A journal under the new name would be taken for the renamed file's.
  for (const std::string& target : {newDatabaseFileName, newJournal}) {
    if (FileSystem().FileExists(target)) {
      throw EOrvException(20504, "Cannot rename database file '%s' to '%s'. File '%s' already exists",
                          {FDatabaseFileName, newDatabaseFileName, target});
    }
  }
  const std::string failure =
      "Cannot rename database file '" + FDatabaseFileName + "' to '" + newDatabaseFileName + "'";
  WithFileHeld(20503, failure, [&] {
    FileSystem().RenameFile(FDatabaseFileName, newDatabaseFileName, false);
    if (FileSystem().FileExists(journal)) FileSystem().RenameFile(journal, newJournal, false);
  });
  FDatabaseFileName = newDatabaseFileName;
}

}  // namespace orv
