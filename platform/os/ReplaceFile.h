// Writes a whole file so that readers see either the old file or the new one, never a part:
// the bytes go to a temporary file in the target's folder, which is flushed and then renamed over
// the target, and the folder is flushed so that the new entry survives a crash, all through the
// platform's file seam. The documents the program saves (PDF, rich text) are written this way.
#pragma once

#include <string>

#include "platform/os/Exception.h"

namespace orv {

// A file that could not be written: "Cannot write the file <name>: <cause>".
class EReplaceFileError : public Exception { using Exception::Exception; };

// Replaces (or creates) fileName with the bytes. On any failure before the rename raises
// EReplaceFileError, leaves an existing file as it was and removes the temporary file; a failing
// flush of the folder after the rename raises the same way, the new file then being in place but
// not known to be durable.
void ReplaceFileContents(const std::string& fileName, const std::string& bytes);

}  // namespace orv
