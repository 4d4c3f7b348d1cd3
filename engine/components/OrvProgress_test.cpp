/*
 * Checks the progress report against a scripted engine UI that records the wait dialog calls, so
 * whole sequences can be compared. RunSteps plays the operation's part. One test leaves the events
 * unassigned, the other assigns all three and then tries a quiet report.
 */
#include "engine/components/OrvProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/Component.h"
#include "testing/ScriptedEngineUi.h"

namespace orv {
namespace {

using testing::TWaitDialogCall;
using testing::TWaitDialogRecord;

// Before, progress at 0, 50 and 100 (stopping when Continue comes back False), after.
std::vector<int> RunSteps(TOrvProgressReport& report, TComponent& sender) {
  std::vector<int> done;
  report.Before(sender);
  for (int percent : {0, 50, 100}) {
    bool go = true;
    report.Progress(sender, percent, go);
    // Recorded before the stop is looked at, so the list ends with the percentage at which the run
    // was stopped.
    done.push_back(percent);
    if (!go) break;
  }
  // Runs after a stop too, which is what closes the dialog of an aborted run.
  report.After(sender);
  return done;
}

TEST(ProgressReportTest, WithoutEventsTheWaitDialogShowsTheTextAndItsAbortStops) {
  testing::TScriptedEngineUi ui;
  TComponent sender(nullptr);
  TOrvProgressReport report("Copy Table...", false, {}, {}, {});
  EXPECT_EQ(RunSteps(report, sender), (std::vector<int>{0, 50, 100}));
  using C = TWaitDialogCall;
  EXPECT_EQ(ui.WaitCalls(), (std::vector<TWaitDialogRecord>{{1, C::SetPosition, "", 0},
                                                            {1, C::Show, "Copy Table...", 0},
                                                            {1, C::SetPosition, "", 0},
                                                            {1, C::SetPosition, "", 50},
                                                            {1, C::SetPosition, "", 100},
                                                            {1, C::Close, "", 0}}));
  // At 0 the bar is below 40 and the run goes on; at 50 the abort is seen, so 100 is not reported.
  // The second report has a dialog of its own, hence the 2 in the last record.
  ui.AbortWaitAt(40);
  TOrvProgressReport aborted("Compacting Database...", false, {}, {}, {});
  EXPECT_EQ(RunSteps(aborted, sender), (std::vector<int>{0, 50}));
  EXPECT_EQ(ui.WaitCalls().back(), (TWaitDialogRecord{2, C::Close, "", 0}));
}

TEST(ProgressReportTest, AssignedEventsStandInForTheDialogAndQuietShowsNothing) {
  testing::TScriptedEngineUi ui;
  TComponent sender(nullptr);
  std::vector<std::string> calls;
  TOrvProgressReport report(
      "Import Table...", false, [&](TComponent& s) { calls.push_back(&s == &sender ? "before" : "?"); },
      [&](TComponent&, int32_t percent, bool& go) {
        calls.push_back(std::to_string(percent));
        // 0 is below 50 and goes on; 50 is not, so the run ends there.
        go = percent < 50;
      },
      [&](TComponent&) { calls.push_back("after"); });
  EXPECT_EQ(RunSteps(report, sender), (std::vector<int>{0, 50}));
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "0", "50", "after"}));

  TOrvProgressReport quiet("Batch Moving...", true, {}, {}, {});
  EXPECT_EQ(RunSteps(quiet, sender), (std::vector<int>{0, 50, 100}));
  // Both reports ran against this ui, so the empty list covers the assigned events as well as the
  // quiet run.
  EXPECT_TRUE(ui.WaitCalls().empty());
}

}  // namespace
}  // namespace orv
