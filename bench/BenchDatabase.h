// A new 4096-byte-page database in the temporary folder for the benchmarks, removed with its
// journal at the end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvRollbackJournal.h"

namespace orv {

// A new empty file's name in the temporary folder.
inline std::string NewBenchFileName() {
  char pattern[] = "/tmp/orvbench-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd >= 0) ::close(fd);
  return pattern;
}
// Removes a bench database file and its journal.
inline void RemoveBenchFile(const std::string& name) {
  ::unlink(name.c_str());
  ::unlink(JournalFileName(name).c_str());
}

class TBenchDatabase {
public:
  static constexpr int32_t kSession = 0;

  explicit TBenchDatabase(const TOrvPassword& password = {}) : FName(NewBenchFileName()) {
    Manager.CreateAndOpenDatabase(FName, password, 4096, 8);
  }
  ~TBenchDatabase() {
    Manager.CloseDatabase();
    RemoveBenchFile(FName);
  }
  TBenchDatabase(const TBenchDatabase&) = delete;
  TBenchDatabase& operator=(const TBenchDatabase&) = delete;

  // Adds count pages and commits them; answers their numbers.
  std::vector<int32_t> AddCommitted(int32_t count) {
    std::vector<int32_t> pages;
    for (int32_t i = 0; i < count; ++i)
      pages.push_back(TOrvPageGuard::Add(Manager, kSession, ptTableRecord)->GetPageNo());
    Manager.ApplyChanges(kSession);
    return pages;
  }
  // Changes a byte of each page and commits them, as rows updated in place.
  void CommitChanged(const std::vector<int32_t>& pages) {
    for (const int32_t pageNo : pages) {
      TOrvPageGuard page = TOrvPageGuard::Get(Manager, kSession, pageNo, ptTableRecord, false);
      ++page->GetPageData()[0];
      page->SetIsDirty(true);
    }
    Manager.ApplyChanges(kSession);
  }

  std::string FName;
  TOrvDiskPageManager Manager;
};

}  // namespace orv
