/*
 * Checks that a guard reports the net change of its own manager's total since construction, on the
 * global manager and on a local one.
 */
#include "testing/LeakGuard.h"

#include <gtest/gtest.h>

namespace orv::testing {
namespace {

TEST(LeakGuardTest, ReportsABlockLeftAllocatedUntilItIsFreed) {
  TLeakGuard guard;
  void* block = MemoryManager().GetMem(48);
  EXPECT_EQ(guard.Leaked(), 48);
  MemoryManager().FreeAndNillMem(block);
  EXPECT_EQ(guard.Leaked(), 0);
}

TEST(LeakGuardTest, WatchesTheManagerItWasGiven) {
  TOrvMemoryManager manager;
  void* before = manager.GetMem(10);
  TLeakGuard guard(manager);
  void* during = manager.GetMem(5);
  void* global = MemoryManager().GetMem(7);  // another manager's block does not count
  EXPECT_EQ(guard.Leaked(), 5);
  manager.FreeAndNillMem(before);
  // The 10 bytes predate the guard, so freeing them counts as negative: 5 - 10 = -5.
  EXPECT_EQ(guard.Leaked(), -5);
  manager.FreeAndNillMem(during);
  MemoryManager().FreeAndNillMem(global);
  EXPECT_EQ(guard.Leaked(), -10);
}

}  // namespace
}  // namespace orv::testing
