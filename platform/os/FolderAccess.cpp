#include "platform/os/FolderAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/Exception.h"

namespace orv {

bool DirectoryIsReadOnly(const std::string& folderName) {
  struct stat info {};
  if (::stat(folderName.c_str(), &info) != 0) throw EOSError::FromErrno(errno);
  // The mode first: a program run by the superuser may write anywhere the mode forbids, and the
  // household's intent is what the mode says.
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::access(folderName.c_str(), W_OK) != 0;
}

}  // namespace orv
