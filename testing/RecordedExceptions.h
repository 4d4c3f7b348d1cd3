// Installs an exception handler that records the messages it is given, for the life of the
// object, and puts the previous handler back afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/data/DatabaseError.h"

namespace orv::testing {

class TRecordedExceptions {
public:
  TRecordedExceptions()
      : FPrevious(SetExceptionHandler([this](TComponent*, const std::exception& error) {
          Messages.emplace_back(error.what());
        })) {}
  ~TRecordedExceptions() { SetExceptionHandler(std::move(FPrevious)); }
  TRecordedExceptions(const TRecordedExceptions&) = delete;
  TRecordedExceptions& operator=(const TRecordedExceptions&) = delete;

  std::vector<std::string> Messages;

private:
  TExceptionHandler FPrevious;
};

}  // namespace orv::testing
