// Watching the engine's spill to temporary files: a limit on the engine memory manager for a
// scope (the TEMP managers read their budgets from it when they are made), and the count of the
// process's open temporary files of a folder, read from /proc/self/fd.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/foundations/OrvMemory.h"

namespace orv::testing {

// Sets the memory manager's limit for the life of the guard, then puts the previous one back.
class TScopedMemoryLimit {
public:
  explicit TScopedMemoryLimit(int64_t limit) : FSaved(MemoryManager().GetMaxMemorySize()) {
    MemoryManager().SetMaxMemorySize(limit);
  }
  ~TScopedMemoryLimit() { MemoryManager().SetMaxMemorySize(FSaved); }
  TScopedMemoryLimit(const TScopedMemoryLimit&) = delete;
  TScopedMemoryLimit& operator=(const TScopedMemoryLimit&) = delete;

private:
  int64_t FSaved;
};

// The open files of this process that were made in the folder under the engine's temporary
// prefix and have lost their name: the engine's temporary files.
inline int32_t OpenTempFileCount(const std::string& folder) {
  const std::string prefix = folder + "/Orv";
  const std::string unlinked = " (deleted)";
  int32_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    char target[4096];
    const ssize_t length = ::readlink(entry.path().c_str(), target, sizeof target);
    if (length <= 0) continue;
    const std::string name(target, static_cast<size_t>(length));
    if (name.starts_with(prefix) && name.ends_with(unlinked)) ++count;
  }
  return count;
}

}  // namespace orv::testing
