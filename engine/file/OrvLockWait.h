// Waiting for a lock byte of a database file: a lock another program holds is tried again after a
// pause, for as long as every wait of the file lasts.
#pragma once

#include <cstdint>
#include <functional>

namespace orv {

// Tries and the pause between them of every wait for a lock byte of the file (90 seconds).
inline constexpr int32_t OrvLockTryCount = 4500;
inline constexpr int32_t OrvLockDelayMS = 20;

// Calls lockFunction up to tryCount times, sleeping delayMS milliseconds on the clock after each
// refusal; True at the first success.
bool TryLock(int32_t tryCount, int32_t delayMS, const std::function<bool()>& lockFunction);

}  // namespace orv
