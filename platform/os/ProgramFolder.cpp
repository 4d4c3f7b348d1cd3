#include "platform/os/ProgramFolder.h"

#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/os/Exception.h"

namespace orv {

namespace {

std::mutex folderLock;
std::string setFolder;

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The kernel's link to the running executable names the file itself, not how it was started.
std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw EOSError::FromErrno(error.value());
  return WithSlash(executable.parent_path().string());
}

}  // namespace

std::string ProgramFolder() {
  {
    const std::lock_guard<std::mutex> guard(folderLock);
    if (!setFolder.empty()) return setFolder;
  }
  return ExecutableFolder();
}

std::string SetProgramFolder(const std::string& folder) {
  const std::lock_guard<std::mutex> guard(folderLock);
  return std::exchange(setFolder, WithSlash(folder));
}

}  // namespace orv
