/*
 * Turns a caller-supplied errno value into text, or an exception carrying both.
 */
#include "platform/os/Exception.h"

#include <cstring>

namespace orv {

// The returned string is a copy, since later strerror calls may overwrite its buffer.
std::string SysErrorMessage(int errorCode) { return std::strerror(errorCode); }

EOSError EOSError::FromErrno(int errorCode) {
  return EOSError(errorCode, "System Error.  Code: " + std::to_string(errorCode) + ".\n" +
                                 SysErrorMessage(errorCode));
}

}  // namespace orv
