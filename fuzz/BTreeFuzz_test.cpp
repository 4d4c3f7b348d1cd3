// A short, seeded fuzzing run inside the test suite: page-number indexes made by the index itself
// are damaged by random mutations and opened, walked and changed again.
#include "fuzz/BTreeFuzz.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/Mutation.h"

namespace orv {
namespace {

using testing::Bytes;
using testing::Iterations;
using testing::RunMutations;

TEST(BTreeFuzzTest, MutatedPageIndexes) {
  std::vector<Bytes> seeds;
  for (uint8_t control = 0; control < 4; ++control)
    for (int32_t pageCount : {0, 5, 40, 200}) seeds.push_back(BTreePagesSeed(control, pageCount));
  RunMutations(seeds, FuzzBTreePages, 20261212, Iterations(3000));
}

}  // namespace
}  // namespace orv
