// The record error of the datasets that a call raised, for tests of the engine's result codes.
#pragma once

#include "engine/components/OrvEngineError.h"

namespace orv::testing {

// Runs the call and answers the engine error it raised; code 0 when it raised none. Any other
// exception passes on.
template <typename Call>
EOrvEngineError EngineErrorOf(Call&& call) {
  try {
    call();
  } catch (const EOrvEngineError& e) {
    return e;
  }
  return EOrvEngineError(0, "");
}

}  // namespace orv::testing
