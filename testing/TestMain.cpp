// The main of every test program: GoogleTest with the leak listener.
#include <gtest/gtest.h>

#include <memory>

#include "testing/LeakGuard.h"

namespace {

class TLeakListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    guard_ = std::make_unique<orv::testing::TLeakGuard>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const int64_t leaked = guard_->Leaked();
    guard_.reset();
    EXPECT_EQ(leaked, 0) << "the engine memory manager's total changed during the test";
  }
  std::unique_ptr<orv::testing::TLeakGuard> guard_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TLeakListener);
  return RUN_ALL_TESTS();
}
