// A clock for tests of several programs on one file: the tick count and the wall clock advance by
// every sleep's full time, while the real sleep lasts a hundredth of it, so the waits keep their
// counts and delays (a 90-second lock wait asks for 90 seconds) and last seconds at most. Another
// program sharing the clock (a forked child inherits it) runs meanwhile in real time. A real sleep
// lasts at least MinRealSleep, so that the short retries of the file's own locks (200 x 20 ms for
// the tables) still outlast the other program's brief holds on a busy machine. The clock is the
// one in force for its whole life and gives back the one it replaced when it goes.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/os/DateTime.h"
#include "platform/os/ScopedInstall.h"
#include "platform/os/SystemServices.h"

namespace orv::testing {

class TScaledClock : public TClock {
public:
  static constexpr uint32_t Scale = 100;
  static constexpr std::chrono::microseconds MinRealSleep{3000};

  TDateTime Now() override { return FStart + FTicks.load() / MSecsPerDay; }
  uint32_t GetTickCount() override { return static_cast<uint32_t>(FTicks.load()); }
  void Sleep(uint32_t milliseconds) override {
    FSleptMilliseconds += milliseconds;
    if (milliseconds > 0) {
      std::this_thread::sleep_for(std::max(
          MinRealSleep, std::chrono::microseconds(uint64_t{milliseconds} * 1000 / Scale)));
    }
    FTicks += milliseconds;
  }

  // The milliseconds the sleeps asked for since the clock was made (or last reset).
  int64_t GetSleptMilliseconds() const { return FSleptMilliseconds.load(); }
  void ResetSlept() { FSleptMilliseconds = 0; }

private:
  TDateTime FStart = 46000;
  std::atomic<int64_t> FTicks{0};
  std::atomic<int64_t> FSleptMilliseconds{0};
  TScopedInstall<TClock, SetClock> FInstall{*this};
};

}  // namespace orv::testing
