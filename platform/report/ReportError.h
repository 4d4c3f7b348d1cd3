// The report layer's failure: a malformed template ("<file>:<line>:<column>: <what>"), a bad
// variable, a report with nothing to show, or a PDF that could not be written.
#pragma once

#include "platform/os/Exception.h"

namespace orv {

class EReportError : public Exception { using Exception::Exception; };

}  // namespace orv
