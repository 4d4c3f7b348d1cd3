#include "platform/os/ReplaceFile.h"

#include <algorithm>
#include <memory>

#include "platform/os/FileSystem.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

// "<folder>/.<name>.<random>.tmp" beside the target, so that the rename stays in one file system.
std::string TemporaryNameFor(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::string random;
  for (char c : NewGUIDString())
    if (c != '{' && c != '}' && c != '-') random += c;
  return folder + "." + name + "." + random.substr(0, 12) + ".tmp";
}

}  // namespace

void ReplaceFileContents(const std::string& fileName, const std::string& bytes) {
  TFileSystem& files = FileSystem();
  const std::string temporary = TemporaryNameFor(fileName);
  bool created = false;
  try {
    std::unique_ptr<TFile> file = files.CreateFile(temporary, false);
    created = true;
    size_t done = 0;
    while (done < bytes.size()) {
      const size_t chunk = std::min<size_t>(bytes.size() - done, 64 * 1024);
      const int32_t written = file->Write(bytes.data() + done, int32_t(chunk));
      if (written <= 0) throw EWriteError();
      done += size_t(written);
    }
    file->Flush();
    file->Close();
    files.RenameFile(temporary, fileName, true);
    created = false;
    // The rename is durable only once the folder's entry is on the disk.
    files.FlushFolder(FolderOf(fileName));
  } catch (const Exception& error) {
    if (created) {
      try {
        files.DeleteFile(temporary);
      } catch (const Exception&) {
        // The cause reported is the first failure; a temporary file the system would not
        // delete either is named by nothing and harms no reader of the target.
      }
    }
    throw EReplaceFileError("Cannot write the file " + fileName + ": " + error.Message);
  }
}

}  // namespace orv
