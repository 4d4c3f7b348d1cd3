// A seeded random source for tests: in force for its whole life, it gives back the one it replaced
// when it goes, so that a test replays the same sequence on every run.
#pragma once

#include <cstdint>

#include "platform/os/Random.h"
#include "platform/os/ScopedInstall.h"

namespace orv::testing {

class TScopedRandom : public TSeededRandom {
public:
  explicit TScopedRandom(uint64_t seed) : TSeededRandom(seed) {}

private:
  TScopedInstall<TRandomSource, SetRandomSource> FInstall{*this};
};

}  // namespace orv::testing
