// A seeded fuzzing run over schema metadata: the sample schema's stored bytes damaged by random
// mutations and loaded through the fuzz entry point. A failure names the seed and iteration.
// ORV_FUZZ_ITERATIONS sets a longer run.
#include "testing/SchemaFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/BytesStream.h"
#include "testing/SampleSchema.h"
#include "testing/TestExpression.h"

namespace orv::testing {
namespace {

// One to four mutations: a flipped bit, a byte set to a random value, 0x00 or 0xFF, the stream
// cut, or a run of random bytes inserted.
void Mutate(TBytes& data, std::mt19937& rng) {
  const int count = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < count && !data.empty(); ++i) {
    const size_t at = rng() % data.size();
    switch (rng() % 5) {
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
      default:
        for (uint32_t n = 1 + rng() % 8; n > 0; --n) {
          data.insert(data.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(rng()));
        }
    }
  }
}

TEST(SchemaFuzz, DamagedMetadataEndsInAnEngineErrorOrLoadsConsistently) {
  const TBytes seed = JoinStoredFields(SampleSchemaStoredFields());
  std::string failure;
  ASSERT_TRUE(FuzzSchemaMetadata(seed.data(), seed.size(), failure)) << failure;

  const char* requested = std::getenv("ORV_FUZZ_ITERATIONS");
  const int iterations = requested ? std::atoi(requested) : 20000;
  constexpr uint32_t kSeed = 20261212;
  std::mt19937 rng(kSeed);
  for (int i = 0; i < iterations; ++i) {
    TBytes input = seed;
    Mutate(input, rng);
    ASSERT_TRUE(FuzzSchemaMetadata(input.data(), input.size(), failure))
        << failure << " (seed " << kSeed << ", iteration " << i << ")";
  }
}

}  // namespace
}  // namespace orv::testing
