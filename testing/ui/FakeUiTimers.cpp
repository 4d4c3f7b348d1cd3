/*
 * Replaces the timer factory with one whose timers enlist with their owner, which fires them from
 * Advance on a simulated clock.
 */
#include "testing/ui/FakeUiTimers.h"

#include <algorithm>
#include <limits>

namespace orv::testing {

class TFakeUiTimers::TFakeTimer : public TUiTimer {
public:
  explicit TFakeTimer(TFakeUiTimers& owner) : FOwner(owner) { FOwner.FTimers.push_back(this); }
  ~TFakeTimer() override { std::erase(FOwner.FTimers, this); }

  void SetInterval(int milliseconds) override { FInterval = milliseconds; }
  int Interval() const override { return FInterval; }
  void Start() override {
    FActive = true;
    FDue = FOwner.FNow + FInterval;
  }
  void Stop() override { FActive = false; }
  bool Active() const override { return FActive; }

  int64_t Due() const { return FDue; }
  void Tick() {
    // Moved on before firing, so a Start in the handler has the last word and a handler may
    // destroy the timer; at least 1, or a zero interval would loop Advance forever.
    FDue += std::max(FInterval, 1);
    Fire();
  }

private:
  TFakeUiTimers& FOwner;
  int FInterval = 1000;
  bool FActive = false;
  int64_t FDue = 0;
};

TFakeUiTimers::TFakeUiTimers()
    : FReplaced(SetUiTimerFactory([this] { return std::make_unique<TFakeTimer>(*this); })) {}

TFakeUiTimers::~TFakeUiTimers() { SetUiTimerFactory(std::move(FReplaced)); }

void TFakeUiTimers::Advance(int64_t milliseconds) {
  const int64_t end = FNow + milliseconds;
  for (;;) {
    // The earliest active timer due by the end; a handler may stop, start or destroy timers.
    TFakeTimer* next = nullptr;
    int64_t due = std::numeric_limits<int64_t>::max();
    for (TFakeTimer* timer : FTimers)
      if (timer->Active() && timer->Due() <= end && timer->Due() < due) {
        next = timer;
        due = timer->Due();
      }
    if (!next) break;
    // Set before the tick, so a timer started by the handler counts from this moment.
    FNow = due;
    next->Tick();
  }
  // A 1000 ms timer started at 0 fires at 1000 and 2000 in Advance(2500), then stays due at 3000.
  FNow = end;
}

}  // namespace orv::testing
