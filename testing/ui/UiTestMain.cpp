// The main of every GUI test program: the application object, the leak listener, and for each
// test a scripted dialog service, so that no test ever waits on a real message box; a test that
// expects questions installs its own on top. The tests run on Qt's offscreen platform unless
// QT_QPA_PLATFORM names another, so the program needs no display, also when it only lists its tests.
#include <gtest/gtest.h>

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
  auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new orv::testing::TLeakListener);
  listeners.Append(new TDialogListener);
  return RUN_ALL_TESTS();
}
