/*
 * Retries a lock callback with a fixed pause, which also follows the last refusal before false is
 * returned.
 */
#include "engine/file/OrvLockWait.h"

#include "platform/os/SystemServices.h"

namespace orv {

bool TryLock(int32_t tryCount, int32_t delayMS, const std::function<bool()>& lockFunction) {
  for (int32_t i = 0; i < tryCount; ++i) {
    if (lockFunction()) return true;
    Sleep(static_cast<uint32_t>(delayMS));
  }
  return false;
}

}  // namespace orv
