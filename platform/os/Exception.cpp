#include "platform/os/Exception.h"

#include <cstring>

namespace orv {

EOSError EOSError::FromErrno(int errorCode) {
  return EOSError(errorCode, "System Error.  Code: " + std::to_string(errorCode) + ".\n" +
                                 std::strerror(errorCode));
}

}  // namespace orv
