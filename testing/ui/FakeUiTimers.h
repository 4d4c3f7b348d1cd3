// TFakeUiTimers: while it lives, every timer made through CreateUiTimer is a fake one that fires
// only when the test moves time with Advance, in the order of their due times. Timers repeat, as
// the platform's do. Destroy it after the timers it made.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/UiTimer.h"

namespace orv::testing {

class TFakeUiTimers {
public:
  TFakeUiTimers();
  ~TFakeUiTimers();
  TFakeUiTimers(const TFakeUiTimers&) = delete;
  TFakeUiTimers& operator=(const TFakeUiTimers&) = delete;

  int64_t Now() const { return FNow; }
  // Moves time forward by `milliseconds`, firing every timer that falls due on the way.
  void Advance(int64_t milliseconds);

private:
  class TFakeTimer;
  std::vector<TFakeTimer*> FTimers;  // the live timers it made
  int64_t FNow = 0;
  TUiTimerFactory FReplaced;
};

}  // namespace orv::testing
