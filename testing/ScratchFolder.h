// A fresh, empty folder for one test, removed with everything in it when the test ends; and a guard
// that points $TMPDIR at such a folder, so that the temporary files a test makes can be watched.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::testing {

class TScratchFolder {
public:
  TScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder");
    FPath = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return FPath; }
  // The full name of an entry of the folder.
  std::string File(const std::string& name) const { return FPath + "/" + name; }
  // The names of the folder's entries.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath))
      names.push_back(entry.path().filename().string());
    return names;
  }

private:
  std::string FPath;
};

// Sets $TMPDIR to a folder for the life of the guard, then restores it.
class TTmpDirOverride {
public:
  explicit TTmpDirOverride(const std::string& folder) {
    if (const char* old = ::getenv("TMPDIR")) FOld = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TTmpDirOverride() {
    if (FOld)
      ::setenv("TMPDIR", FOld->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TTmpDirOverride(const TTmpDirOverride&) = delete;
  TTmpDirOverride& operator=(const TTmpDirOverride&) = delete;

private:
  std::optional<std::string> FOld;
};

}  // namespace orv::testing
