/*
 * The tests reach the scripted UI through the global accessor, as engine code would, then compare
 * the recorded dialog calls with exact lists. The UI object must be alive before a dialog is
 * requested.
 */
#include "testing/ScriptedEngineUi.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::testing {
namespace {

// An operation as the engine runs one: show, step the bar, stop when the user aborts, close.
std::vector<int> RunSteps(int step) {
  std::unique_ptr<TOrvWaitDialog> dialog = EngineUi().CreateWaitDialog();
  dialog->Show("Compacting Database...");
  std::vector<int> done;
  // The abort is looked at before each step, so the position that triggers it is still in the
  // result. The step must be positive for the bar to advance.
  for (int position = 0; position <= 100 && !dialog->Terminated(); position += step) {
    dialog->SetPosition(position);
    done.push_back(position);
  }
  dialog->Close();
  return done;
}

TEST(ScriptedEngineUiTest, WaitDialogsRecordTheirTextsPositionsAndClose) {
  TScriptedEngineUi ui;
  EXPECT_EQ(RunSteps(50), (std::vector<int>{0, 50, 100}));
  // Numbered 2 because the first run used 1. It is never closed, so the expected list ends without
  // a Close for it.
  std::unique_ptr<TOrvWaitDialog> second = EngineUi().CreateWaitDialog();
  second->SetMessage("Repairing Database...");
  second->SetPosition(7);
  EXPECT_EQ(second->Position(), 7);
  EXPECT_FALSE(second->Terminated());
  using C = TWaitDialogCall;
  EXPECT_EQ(ui.WaitCalls(), (std::vector<TWaitDialogRecord>{
                                {1, C::Show, "Compacting Database...", 0},
                                {1, C::SetPosition, "", 0},
                                {1, C::SetPosition, "", 50},
                                {1, C::SetPosition, "", 100},
                                {1, C::Close, "", 0},
                                {2, C::SetMessage, "Repairing Database...", 0},
                                {2, C::SetPosition, "", 7},
                            }));
  EXPECT_EQ(ui.WaitPositions(), (std::vector<int>{0, 50, 100, 7}));
}

TEST(ScriptedEngineUiTest, AbortIsPressedOnceTheChosenPositionIsReached) {
  TScriptedEngineUi ui;
  ui.AbortWaitAt(40);
  // A step that lands past the position aborts there too.
  EXPECT_EQ(RunSteps(15), (std::vector<int>{0, 15, 30, 45}));
  // Each dialog starts with its own clear flag, so the earlier abort does not carry over; 40
  // itself already counts as reached.
  EXPECT_EQ(RunSteps(40), (std::vector<int>{0, 40}));
  EXPECT_EQ(ui.WaitCalls().back().Call, TWaitDialogCall::Close);
}

}  // namespace
}  // namespace orv::testing
