// A seeded random source for tests: in force for its whole life, it gives back the one it replaced
// when it goes, so that a test replays the same sequence on every run.
#pragma once

#include <cstdint>

#include "platform/os/Random.h"

namespace orv::testing {

class TScopedRandom : public TSeededRandom {
public:
  explicit TScopedRandom(uint64_t seed) : TSeededRandom(seed), FReplaced(SetRandomSource(this)) {}
  ~TScopedRandom() override { SetRandomSource(FReplaced); }
  TScopedRandom(const TScopedRandom&) = delete;
  TScopedRandom& operator=(const TScopedRandom&) = delete;

private:
  TRandomSource* FReplaced;
};

}  // namespace orv::testing
