#include "platform/os/Random.h"

#include <atomic>
#include <mutex>
#include <random>

#include "platform/os/Exception.h"

namespace orv {

void TSeededRandom::Seed(uint64_t seed) {
  // Spread the seed (splitmix64) so that small seeds give unrelated sequences; the state must not
  // be 0, which xorshift never leaves.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  FState = z != 0 ? z : 0x9E3779B97F4A7C15ull;
}

int32_t TSeededRandom::Next(int32_t n) {
  if (n < 1) throw ERangeError();
  FState ^= FState >> 12;
  FState ^= FState << 25;
  FState ^= FState >> 27;
  const uint64_t word = FState * 0x2545F4914F6CDD1Dull;
  // The high 32 bits scaled to 0..n-1 (multiply-shift, no modulo bias worth speaking of).
  return static_cast<int32_t>(((word >> 32) * static_cast<uint64_t>(n)) >> 32);
}

namespace {

// The process's own source, seeded once from the system; draws are serialised.
class TProcessRandom : public TRandomSource {
public:
  TProcessRandom() : FGenerator(std::random_device{}()) {}
  int32_t Next(int32_t n) override {
    std::lock_guard lock(FLock);
    return FGenerator.Next(n);
  }

private:
  std::mutex FLock;
  TSeededRandom FGenerator;
};

TProcessRandom& ProcessRandom() {
  static TProcessRandom source;
  return source;
}

std::atomic<TRandomSource*> installedSource{nullptr};

}  // namespace

int32_t Random(int32_t n) {
  if (n < 1) throw ERangeError();
  TRandomSource* source = installedSource.load(std::memory_order_acquire);
  return source ? source->Next(n) : ProcessRandom().Next(n);
}

TRandomSource* SetRandomSource(TRandomSource* source) {
  return installedSource.exchange(source, std::memory_order_acq_rel);
}

}  // namespace orv
