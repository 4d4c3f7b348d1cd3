// A new 4096-byte-page database in the temporary folder for the benchmarks, removed with its
// journal at the end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvRollbackJournal.h"

namespace orv {

class TBenchDatabase {
public:
  explicit TBenchDatabase(const TOrvPassword& password = {}) {
    char pattern[] = "/tmp/orvbench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    FName = pattern;
    Manager.CreateAndOpenDatabase(FName, password, 4096, 8);
  }
  ~TBenchDatabase() {
    Manager.CloseDatabase();
    ::unlink(FName.c_str());
    ::unlink(JournalFileName(FName).c_str());
  }
  TBenchDatabase(const TBenchDatabase&) = delete;
  TBenchDatabase& operator=(const TBenchDatabase&) = delete;

  std::string FName;
  TOrvDiskPageManager Manager;
};

}  // namespace orv
