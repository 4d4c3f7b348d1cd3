// The silent exception: an operation that stops on purpose raises EAbort, which unwinds like any
// failure but is never shown to the user.
#pragma once

#include "platform/os/Exception.h"

namespace orv {

class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};

// Raises EAbort.
[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace orv
