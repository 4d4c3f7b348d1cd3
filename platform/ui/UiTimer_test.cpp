/*
 * Checks timers first against the real event loop, then on a fake clock that moves only through
 * Advance. TFakeUiTimers has to exist before CreateUiTimer is called, because the factory decides
 * a timer's kind when it is made.
 */
#include "platform/ui/UiTimer.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/os/Exception.h"
#include "testing/ui/FakeUiTimers.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

TEST(UiTimer, TheEventLoopFiresItUntilStopped) {
  auto timer = CreateUiTimer();
  int fired = 0;
  timer->SetInterval(5);
  timer->SetOnTimer([&] {
    if (++fired == 2) timer->Stop();
  });
  timer->Start();
  EXPECT_TRUE(timer->Active());
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, 2000));
  EXPECT_FALSE(timer->Active());
  // 30 ms is six intervals, so a timer still running would raise the count.
  QTest::qWait(30);
  EXPECT_EQ(fired, 2);
}

TEST(UiTimer, FakeTimersFireInOrderOfTheirDueTimes) {
  testing::TFakeUiTimers timers;
  std::vector<std::string> trace;
  auto slow = CreateUiTimer();
  auto fast = CreateUiTimer();
  slow->SetInterval(500);
  fast->SetInterval(200);
  slow->SetOnTimer([&] { trace.push_back("slow@" + std::to_string(timers.Now())); });
  fast->SetOnTimer([&] { trace.push_back("fast@" + std::to_string(timers.Now())); });
  slow->Start();
  fast->Start();
  timers.Advance(199);
  EXPECT_TRUE(trace.empty());
  // 199 + 401 = 600: fast is due at 200, 400 and 600, slow at 500 only.
  timers.Advance(401);
  EXPECT_EQ(trace, (std::vector<std::string>{"fast@200", "fast@400", "slow@500", "fast@600"}));
  fast->Stop();
  // Slow was next due at 1000; restarted at 600, it is due at 1100.
  slow->Start();  // starts its interval again
  timers.Advance(499);
  EXPECT_EQ(trace.size(), 4u);
  timers.Advance(1);
  EXPECT_EQ(trace.back(), "slow@1100");
}

TEST(UiTimer, AHandlerThatRaisesIsShownAndTheTimerGoesOn) {
  testing::TScriptedDialogs dialogs;
  testing::TFakeUiTimers timers;
  auto timer = CreateUiTimer();
  timer->SetInterval(100);
  timer->SetOnTimer([] { throw Exception("Errore nel timer"); });
  timer->Start();
  timers.Advance(200);
  // Two intervals of 100 fit in 200, so the second text proves the first exception did not stop
  // the timer.
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"Errore nel timer.", "Errore nel timer."}));
  EXPECT_TRUE(timer->Active());
}

}  // namespace
}  // namespace orv
