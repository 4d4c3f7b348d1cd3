// What a dataset's navigation should show, for seeded model tests: the active index among
// `count` records and the end flags, and the campaign that drives such a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace orv::testing {

struct TNavigationModel {
  int Cur = -1;
  bool Bof = true, Eof = true;

  // As MoveBy: nothing toward an end already flagged; stopping at an end flags it.
  void MoveBy(int distance, int count) {
    if (distance == 0 || (distance > 0 && Eof) || (distance < 0 && Bof)) return;
    Bof = Eof = false;
    int target = Cur + distance;
    if (target > count - 1) {
      Cur = count - 1;
      Eof = true;
    } else if (target < 0) {
      Cur = 0;
      Bof = true;
    } else {
      Cur = target;
    }
  }
  // After a resync: both flags clear, or both set when nothing is left.
  void Resynced(int count) {
    Bof = Eof = count == 0;
    if (count == 0) Cur = -1;
  }
};

// Runs `Run(seed, bufferCount)` for rings of 1, 2 and 7 records and seeds from 1: Check() after
// each Step(), CheckAll() at the end. ORV_FULL_CAMPAIGNS chooses the full seeds and steps.
template <typename Run>
void RunModelCampaign(int seeds, int steps, int fullSeeds, int fullSteps) {
  if (std::getenv("ORV_FULL_CAMPAIGNS") != nullptr) {
    seeds = fullSeeds;
    steps = fullSteps;
  }
  for (int bufferCount : {1, 2, 7}) {
    for (int seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE("ring " + std::to_string(bufferCount) + ", seed " + std::to_string(seed));
      Run run(static_cast<uint32_t>(seed), bufferCount);
      for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        run.Step();
        run.Check();
        if (::testing::Test::HasFatalFailure()) return;
      }
      run.CheckAll();
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace orv::testing
