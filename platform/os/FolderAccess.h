// Whether the program may make files in a folder, asked of the operating system.
#pragma once

#include <string>

namespace orv {

// True when no new file can be made in the folder: its mode lets nobody write, the system refuses
// this program, or the medium is mounted read-only. A folder that cannot be examined raises
// EOSError.
bool DirectoryIsReadOnly(const std::string& folderName);

}  // namespace orv
