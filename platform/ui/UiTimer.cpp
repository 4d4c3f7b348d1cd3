/*
 * Turns event loop timeouts into handler calls run through Guard. The factory is consulted only at
 * creation, so swapping it leaves timers made earlier as they are.
 */
#include "platform/ui/UiTimer.h"

#include <QTimer>
#include <utility>

#include "platform/ui/Application.h"

namespace orv {

void TUiTimer::Fire() { Guard(FOnTimer); }

namespace {

class TQtUiTimer : public TUiTimer {
public:
  TQtUiTimer() {
    // FTimer is also the context object, so the connection ends with it and cannot call into a
    // destroyed timer.
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Fire(); });
  }
  void SetInterval(int milliseconds) override { FTimer.setInterval(milliseconds); }
  int Interval() const override { return FTimer.interval(); }
  void Start() override { FTimer.start(); }
  void Stop() override { FTimer.stop(); }
  bool Active() const override { return FTimer.isActive(); }

private:
  QTimer FTimer;
};

TUiTimerFactory& InstalledFactory() {
  // Built at first use, so it is ready even during static initialisation.
  static TUiTimerFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<TUiTimer> CreateUiTimer() {
  if (InstalledFactory()) return InstalledFactory()();
  return std::make_unique<TQtUiTimer>();
}

TUiTimerFactory SetUiTimerFactory(TUiTimerFactory factory) {
  return std::exchange(InstalledFactory(), std::move(factory));
}

}  // namespace orv
