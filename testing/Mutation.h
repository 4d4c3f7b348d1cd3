// Seeded mutation runs for the fuzz entry points in the test suite: valid inputs damaged by
// random mutations and fed to the same entry points the fuzzer drives. A failure names the seed
// and iteration, so it can be replayed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testing/SampleData.h"

namespace orv::testing {

using Bytes = std::vector<uint8_t>;

// Applies one to four random mutations: bit flips, byte overwrites (random, 0x00, 0xFF), a cut,
// an inserted run, a removed range, a copied range.
inline void Mutate(Bytes& data, std::mt19937& rng) {
  auto below = [&](size_t n) { return n == 0 ? size_t{0} : size_t(rng() % n); };
  const int count = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < count && !data.empty(); ++i) {
    const size_t at = below(data.size());
    switch (rng() % 7) {
      case 0:
        data[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:
        data[at] = static_cast<uint8_t>(rng());
        break;
      case 2:
        data[at] = rng() % 2 ? 0x00 : 0xFF;
        break;
      case 3:
        data.resize(at);
        break;
      case 4: {
        const Bytes run = RandomBytes(1 + below(16), rng());
        data.insert(data.begin() + static_cast<ptrdiff_t>(at), run.begin(), run.end());
        break;
      }
      case 5:
        data.erase(data.begin() + static_cast<ptrdiff_t>(at),
                   data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), at + 1 + below(32))));
        break;
      default: {
        const size_t from = below(data.size());
        const size_t n = std::min({data.size() - from, data.size() - at, 1 + below(16)});
        std::copy_n(data.begin() + static_cast<ptrdiff_t>(from), n,
                    data.begin() + static_cast<ptrdiff_t>(at));
        break;
      }
    }
  }
}

// Mutated inputs per run: a fixed count, so that every machine runs the same cases;
// ORV_FUZZ_ITERATIONS asks for another (a long campaign).
inline int Iterations(int standard) {
  const char* asked = std::getenv("ORV_FUZZ_ITERATIONS");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : standard;
}

// The input as text, bytes outside printable ASCII as \xNN, for a failure's message.
inline std::string PrintableInput(const Bytes& input) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : input) {
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      text += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 15];
    }
  }
  return text;
}

// Runs the entry point over the seeds and then over the given number of their mutations.
template <typename Entry>
void RunMutations(const std::vector<Bytes>& seeds, Entry entry, uint32_t seed, int iterations) {
  std::mt19937 rng(seed);
  for (const Bytes& s : seeds) {
    std::string failure;
    ASSERT_TRUE(entry(s.data(), s.size(), failure)) << "unmutated seed: " << failure;
  }
  for (int i = 0; i < iterations; ++i) {
    Bytes input = seeds[rng() % seeds.size()];
    Mutate(input, rng);
    std::string failure;
    ASSERT_TRUE(entry(input.data(), input.size(), failure))
        << failure << " (seed " << seed << ", iteration " << i << ", input '"
        << PrintableInput(input) << "')";
  }
}

}  // namespace orv::testing
