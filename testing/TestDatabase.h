// A database file in a scratch folder for the tests of the database file's internal and system
// files: created (optionally with its system directory, active sessions file and table list, in
// the order a new database makes them), opened again by as many page managers as a test needs
// (each its own open of the file, so they conflict as programs do), and its raw bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvActiveSessionsFile.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvSystemDirectory.h"
#include "engine/file/OrvTableLocksFile.h"
#include "testing/FileBytes.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {

// A page manager with its own open of an existing database file, writable, without a password.
inline std::unique_ptr<TOrvDiskPageManager> OpenDatabaseFile(const std::string& fileName,
                                                             bool multiUser = true,
                                                             bool exclusive = false) {
  auto manager = std::make_unique<TOrvDiskPageManager>();
  TOrvPassword password;
  bool readOnly = false;
  bool repairNeeded = false;
  manager->OpenDatabase(fileName, password, readOnly, repairNeeded, exclusive, multiUser);
  return manager;
}

class TTestDatabase {
public:
  static constexpr int32_t EngineSession = -2;

  // A new database file holding only its header chain.
  explicit TTestDatabase(uint16_t pageSize = 4096) : FFileName(FFolder.Path() + "/test.orv") {
    TOrvDiskPageManager manager;
    manager.CreateAndOpenDatabase(FFileName, {}, pageSize, 8);
  }

  // Adds the system files for maxSessionCount sessions and commits them.
  void CreateSystemFiles(int32_t maxSessionCount) {
    auto manager = Open(false);
    TOrvSystemDirectory directory(*manager);
    directory.CreateDirectory();
    TOrvActiveSessionsFile sessions(*manager);
    directory.CreateFile(dbftActiveSessionsList, sessions.CreateFile(maxSessionCount));
    TOrvTableListFile tables(*manager);
    directory.CreateFile(dbftTablesList, tables.CreateFile());
    directory.SaveDirectory();
    manager->ApplyChanges(EngineSession);
  }

  // A page manager with its own open of the file.
  std::unique_ptr<TOrvDiskPageManager> Open(bool multiUser = true, bool exclusive = false) const {
    return OpenDatabaseFile(FFileName, multiUser, exclusive);
  }

  // Adds a table's locks file for maxSessionCount sessions and commits it; answers its first page.
  int32_t CreateLocksFile(int32_t maxSessionCount) {
    auto manager = Open(false);
    TOrvTableLocksFile file(*manager);
    const int32_t startPageNo = file.CreateFile(maxSessionCount);
    manager->ApplyChanges(EngineSession);
    return startPageNo;
  }

  // The first page of a system file, as the directory lists it.
  static int32_t FirstPageOf(TOrvDiskPageManager& manager, TOrvDBFileType fileType) {
    TOrvSystemDirectory directory(manager);
    directory.LoadDirectory();
    return directory.GetFileFirstPageNo(fileType);
  }

  std::vector<uint8_t> Bytes() const { return ReadFileBytes(FFileName); }
  // The stored bytes of a page, header included.
  std::vector<uint8_t> PageBytes(const TOrvDiskPageManager& manager, int32_t pageNo) const {
    const std::vector<uint8_t> bytes = Bytes();
    const auto offset = static_cast<size_t>(manager.GetPageOffset(pageNo));
    return {bytes.begin() + offset, bytes.begin() + offset + manager.GetPageSize()};
  }
  const std::string& FileName() const { return FFileName; }

private:
  TScratchFolder FFolder;
  std::string FFileName;
};

}  // namespace orv::testing
