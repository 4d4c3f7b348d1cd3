// The pseudo-random source: initial page states, object ids for read-only opens, lock back-off.
// Nothing that needs secrecy draws from it. The source in force is a seeded generator; tests
// install their own (testing/ScopedRandom.h) to replay a sequence, as they do with the clock.
#pragma once

#include <cstdint>

namespace orv {

class TRandomSource {
public:
  virtual ~TRandomSource() = default;
  // A number from 0 to n - 1; n is above 0.
  virtual int32_t Next(int32_t n) = 0;
};

// A small fast generator (xorshift64*) that gives the same sequence for the same seed.
class TSeededRandom : public TRandomSource {
public:
  explicit TSeededRandom(uint64_t seed) { Seed(seed); }
  void Seed(uint64_t seed);
  int32_t Next(int32_t n) override;

private:
  uint64_t FState;
};

// A number from 0 to n - 1 from the source in force. n below 1 raises ERangeError.
int32_t Random(int32_t n);
// Installs a source (nullptr restores the process's own, seeded from the system at first use) and
// answers the one it replaces (nullptr for the process's own); the caller keeps it alive while
// installed.
TRandomSource* SetRandomSource(TRandomSource* source);

}  // namespace orv
