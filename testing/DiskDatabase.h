// Opening an existing database file for a test: one program alone, writable, no password.
#pragma once

#include <memory>
#include <string>

#include "engine/file/OrvDiskPageManager.h"

namespace orv::testing {

inline std::unique_ptr<TOrvDiskPageManager> OpenDatabaseAlone(const std::string& fileName) {
  auto manager = std::make_unique<TOrvDiskPageManager>();
  TOrvPassword password;
  bool readOnly = false, repairNeeded = false, multiUser = false;
  manager->OpenDatabase(fileName, password, readOnly, repairNeeded, true, multiUser);
  return manager;
}

}  // namespace orv::testing
