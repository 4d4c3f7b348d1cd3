// The engine error a call raised, for tests that check error codes and messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/foundations/OrvExcept.h"

namespace orv::testing {

// Runs the call and answers the EOrvException it raised; a test failure (and an error of code 0)
// when it raised none.
template <typename Call>
EOrvException Raised(Call&& call) {
  try {
    call();
  } catch (const EOrvException& e) {
    return e;
  }
  ADD_FAILURE() << "no EOrvException";
  return EOrvException(0, "");
}

// Runs the call and gives the native error code of the EOrvException it raised, or 0 when it
// raised none.
template <typename Call>
int32_t NativeErrorOf(Call&& call) {
  try {
    call();
  } catch (const EOrvException& e) {
    return e.NativeError;
  }
  return 0;
}

}  // namespace orv::testing
