// The pseudo-random source: replayable by seed, in range, replaceable for a scope.
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/Exception.h"
#include "testing/ScopedRandom.h"

namespace orv {
namespace {

// Draws through the global Random, so the numbers come from whichever source is installed at the
// time of the call.
std::vector<int32_t> Draw(int count, int32_t n) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(Random(n));
  return numbers;
}

TEST(RandomTest, ASeedReplaysItsSequenceInsideAScopeAndOnlyThere) {
  std::vector<int32_t> first;
  {
    testing::TScopedRandom seeded(42);
    first = Draw(100, 1000);
  }
  testing::TScopedRandom again(42);
  EXPECT_EQ(Draw(100, 1000), first);
  // Declared while again still lives; locals end in reverse order, so this one is undone first.
  testing::TScopedRandom other(43);
  EXPECT_NE(Draw(100, 1000), first);
}

TEST(RandomTest, EveryNumberLiesBelowTheBoundAndEachValueComes) {
  testing::TScopedRandom seeded(7);
  // A bound of 1 leaves 0 as the sole answer, and 0x7FFFFFFF is the largest int32_t.
  for (int32_t n : {1, 2, 3, 10, 0x3FFFFFFF, 0x7FFFFFFF}) {
    for (int i = 0; i < 1000; ++i) {
      const int32_t x = Random(n);
      ASSERT_GE(x, 0);
      ASSERT_LT(x, n);
    }
  }
  std::vector<int> seen(10);
  for (int i = 0; i < 1000; ++i) ++seen[Random(10)];
  // An even spread gives about 100 of each value, so 50 leaves a wide margin.
  for (int count : seen) EXPECT_GT(count, 50);
}

TEST(RandomTest, ABoundBelowOneIsRefused) {
  EXPECT_THROW(Random(0), ERangeError);
  EXPECT_THROW(Random(-5), ERangeError);
}

}  // namespace
}  // namespace orv
