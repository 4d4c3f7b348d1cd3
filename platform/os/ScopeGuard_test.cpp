#include "platform/os/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

// Leaves a scope holding a guard that counts its runs: by a return or by an exception, dismissed
// or not; answers the runs.
int RunsOnLeaving(bool throwing, bool dismissed) {
  int runs = 0;
  try {
    TScopeGuard guard([&] { ++runs; });
    if (dismissed) guard.Dismiss();
    if (throwing) throw std::runtime_error("step failed");
  } catch (const std::runtime_error&) {
  }
  return runs;
}

TEST(TScopeGuardTest, RunsOnLeavingTheScopeUnlessDismissed) {
  EXPECT_EQ(RunsOnLeaving(false, false), 1);
  EXPECT_EQ(RunsOnLeaving(true, false), 1);
  EXPECT_EQ(RunsOnLeaving(false, true), 0);
  EXPECT_EQ(RunsOnLeaving(true, true), 0);
}

TEST(TScopeGuardTest, AFailingCleanUpGivesWayToTheErrorUnwindingAndIsRaisedOnANormalExit) {
  const auto failingCleanUp = [] { throw std::logic_error("clean-up failed"); };
  try {
    TScopeGuard guard(failingCleanUp);
    throw std::runtime_error("step failed");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "step failed");
  }
  EXPECT_THROW({ TScopeGuard guard(failingCleanUp); }, std::logic_error);
}

// A guard made in a destructor that runs while another exception unwinds tells the end of its own
// scope from an unwinding of it.
TEST(TScopeGuardTest, TellsANormalExitInsideADestructorRunByAnUnwinding) {
  bool raised = false;
  struct TUnwound {
    bool& Raised;
    ~TUnwound() {
      try {
        TScopeGuard guard([] { throw std::logic_error("clean-up failed"); });
      } catch (const std::logic_error&) {
        Raised = true;
      }
    }
  };
  try {
    TUnwound unwound{raised};
    throw std::runtime_error("outer");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(raised);
}

}  // namespace
}  // namespace orv
