// The listener that every test program's main installs: each test runs inside a TLeakGuard, and
// a change of the engine memory manager's total fails the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testing/LeakGuard.h"

namespace orv::testing {

class TLeakListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    FGuard = std::make_unique<TLeakGuard>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const int64_t leaked = FGuard->Leaked();
    FGuard.reset();
    EXPECT_EQ(leaked, 0) << "the engine memory manager's total changed during the test";
  }
  std::unique_ptr<TLeakGuard> FGuard;
};

}  // namespace orv::testing
