// The main of every GUI test program: the application object, the leak listener, and for each
// test a scripted dialog service, so that no test ever waits on a real message box; a test that
// expects questions installs its own on top. The tests run on Qt's offscreen platform unless
// QT_QPA_PLATFORM names another, so the program needs no display, also when it only lists its tests.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/ui/Application.h"
#include "testing/LeakListener.h"
#include "testing/ui/ScriptedDialogs.h"

namespace {

class TDialogListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    FDialogs = std::make_unique<orv::testing::TScriptedDialogs>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { FDialogs.reset(); }
  std::unique_ptr<orv::testing::TScriptedDialogs> FDialogs;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  orv::TApplication application(argc, argv);
  application.SetTitle("Cedolini");
  // Asked to run with accessibility on (testing/ui/run-with-accessibility), the tests start once
  // Qt's bridge has reached the accessibility bus, so every window they open is seen as a screen
  // reader sees it.
  if (std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") &&
      !QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
    std::fprintf(stderr, "Accessibility asked for but not on after 10 s\n");
  auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new orv::testing::TLeakListener);
  listeners.Append(new TDialogListener);
  return RUN_ALL_TESTS();
}
