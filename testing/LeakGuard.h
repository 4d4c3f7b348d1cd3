// The engine's memory-manager total must be the same after every test as before it, also after a
// test that expects an error. TLeakGuard measures one stretch; the test programs' main installs a
// listener that wraps every test in one, so no test has to remember it.
#pragma once

#include <cstdint>

#include "engine/foundations/OrvMemory.h"

namespace orv::testing {

class TLeakGuard {
public:
  explicit TLeakGuard(const TOrvMemoryManager& manager = MemoryManager())
      : manager_(manager), start_(manager.GetTotalMemAllocated()) {}
  // Bytes allocated since the guard was made and not freed (negative: more freed than taken).
  int64_t Leaked() const { return manager_.GetTotalMemAllocated() - start_; }

private:
  const TOrvMemoryManager& manager_;
  int64_t start_;
};

}  // namespace orv::testing
