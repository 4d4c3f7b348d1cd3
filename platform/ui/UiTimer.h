// A repeating timer of the event loop, behind a seam: CreateUiTimer makes a QTimer-driven one
// unless a test installed a factory of fake timers (testing/ui/FakeUiTimers.h) that fire as the
// test moves time. The handler runs through Guard.
#pragma once

#include <functional>
#include <memory>

namespace orv {

class TUiTimer {
public:
  virtual ~TUiTimer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
  // Starting a running timer starts its interval again.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  void SetOnTimer(std::function<void()> handler) { FOnTimer = std::move(handler); }

protected:
  // Calls the handler through Guard.
  void Fire();

private:
  std::function<void()> FOnTimer;
};

using TUiTimerFactory = std::function<std::unique_ptr<TUiTimer>()>;

std::unique_ptr<TUiTimer> CreateUiTimer();
// Installs `factory` (empty: the QTimer one) and answers the one it replaces.
TUiTimerFactory SetUiTimerFactory(TUiTimerFactory factory);

}  // namespace orv
