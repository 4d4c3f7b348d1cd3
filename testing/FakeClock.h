// A clock for tests: the wall clock and the tick count stand still until the test moves them, and
// a sleep returns at once, having moved both forward by the time asked. A fake clock is the clock
// in force for its whole life and gives back the one it replaced when it goes, so fakes nest.
// For one thread: its fields are read and written without a lock.
#pragma once

#include <cstdint>

#include "platform/os/DateTime.h"
#include "platform/os/ScopedInstall.h"
#include "platform/os/SystemServices.h"

namespace orv::testing {

class TFakeClock : public TClock {
public:
  explicit TFakeClock(TDateTime now = 0, uint32_t ticks = 0)
      : FNow(now), FTicks(ticks) {}

  TDateTime Now() override { return FNow; }
  uint32_t GetTickCount() override { return FTicks; }
  void Sleep(uint32_t milliseconds) override {
    ++FSleepCount;
    FSleptMilliseconds += milliseconds;
    Advance(milliseconds);
  }

  void SetNow(TDateTime now) { FNow = now; }
  // Moves the wall clock and the tick count (which wraps as the real one does) forward.
  void Advance(uint32_t milliseconds) {
    FTicks += milliseconds;
    FNow += milliseconds / MSecsPerDay;
  }
  // The sleeps asked for since the clock was made, and the milliseconds they asked for in all.
  int64_t GetSleepCount() const { return FSleepCount; }
  int64_t GetSleptMilliseconds() const { return FSleptMilliseconds; }

private:
  TDateTime FNow;
  uint32_t FTicks;
  int64_t FSleepCount = 0;
  int64_t FSleptMilliseconds = 0;
  TScopedInstall<TClock, SetClock> FInstall{*this};
};

}  // namespace orv::testing
