// A short, seeded fuzzing run inside the test suite: valid compressed buffers and BLOB carriers
// are damaged by random mutations and fed to the same entry points the fuzzer drives. A failure
// names the seed and iteration, so it can be replayed.
#include "fuzz/CompressionFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvCompression.h"
#include "testing/Mutation.h"
#include "testing/SampleData.h"

namespace orv {
namespace {

using testing::Bytes;
using testing::Iterations;
using testing::RunMutations;

Bytes DecompressSeed(uint8_t selector, uint32_t parameter, const Bytes& payload) {
  Bytes seed = {selector, static_cast<uint8_t>(parameter), static_cast<uint8_t>(parameter >> 8),
                static_cast<uint8_t>(parameter >> 16)};
  seed.insert(seed.end(), payload.begin(), payload.end());
  return seed;
}

TEST(CompressionFuzzTest, MutatedCompressedBuffers) {
  const Bytes text = orv::testing::ItalianText(1500, 31);
  const Bytes records = orv::testing::RecordDump(900, 32);
  std::vector<Bytes> seeds;
  // Selector bits 0-1: 0 ZLIB, 1 BZIP, 2 PPM; bit 2: round trip.
  const TOrvCompressionAlgorithm algorithms[] = {acaZLIB, acaBZIP, acaPPM};
  for (uint8_t a = 0; a < 3; ++a) {
    for (const Bytes* data : {&text, &records}) {
      TOrvCompressionBuffer packed;
      int32_t packedSize = 0;
      ASSERT_TRUE(CompressBuffer(algorithms[a], 3, data->data(),
                                 static_cast<int32_t>(data->size()), packed, packedSize));
      const Bytes payload(packed.get(), packed.get() + packedSize);
      seeds.push_back(DecompressSeed(a, static_cast<uint32_t>(data->size()), payload));
      if (a == 0) seeds.push_back(DecompressSeed(a, 0, payload));  // zlib without a size
    }
    seeds.push_back(DecompressSeed(static_cast<uint8_t>(a | 4), 3, text));
  }
  RunMutations(seeds, FuzzDecompressBuffer, 20240611, Iterations(3000));
}

// What a seed asks of a run beside its value: the spare bits of the control prefix.
struct TRunChoice {
  bool repair = false;
  uint8_t extreme = 0;        // 1-7: a case at the ends of the 64-bit range
  bool inFile = false;        // the carrier in a temporary file
  uint8_t failingWrite = 0;   // 1-7: the n-th write of the cut and append fails, and all after
  uint8_t laterBlockSize = 0; // 1-7: a stream block size set after opening
};

// A carrier holding one value written by the stream itself, with the control prefix that
// describes it.
Bytes BLOBSeed(TOrvCompressionAlgorithm algorithm, uint8_t mode, int16_t blockSize,
               uint8_t startPosition, const Bytes& value, const TRunChoice& run) {
  TOrvMemoryStream carrier;
  Bytes filler(startPosition, 0xAA);
  if (!filler.empty()) carrier.Write(filler.data(), static_cast<int32_t>(filler.size()));
  TOrvBLOBDescriptor d;
  d.CompressionAlgorithm = algorithm;
  d.CompressionMode = mode;
  d.BlockSize = blockSize;
  d.StartPosition = startPosition;
  TOrvCompressedBLOBStream stream(carrier, d, true, false);
  stream.Write(value.data(), static_cast<int32_t>(value.size()));
  d = stream.GetBLOBDescriptor();

  const auto size = static_cast<uint32_t>(d.UncompressedSize);
  Bytes seed = {static_cast<uint8_t>(algorithm),
                mode,
                static_cast<uint8_t>(blockSize),
                static_cast<uint8_t>(blockSize >> 8),
                static_cast<uint8_t>(d.NumBlocks),
                static_cast<uint8_t>(size),
                static_cast<uint8_t>(size >> 8),
                static_cast<uint8_t>(size >> 16),
                static_cast<uint8_t>(size >> 24),
                static_cast<uint8_t>(startPosition | run.extreme << 5),
                static_cast<uint8_t>(run.repair | run.inFile << 1 | run.failingWrite << 2 |
                                     run.laterBlockSize << 5),
                3};
  EXPECT_EQ(seed.size(), FuzzBLOBControlSize);
  const uint8_t* bytes = carrier.GetBuffer();
  seed.insert(seed.end(), bytes, bytes + carrier.GetSize());
  return seed;
}

TEST(CompressionFuzzTest, MutatedBLOBCarriers) {
  const Bytes text = orv::testing::ItalianText(2000, 33);
  std::vector<Bytes> seeds;
  for (auto algorithm : {acaNone, acaZLIB, acaBZIP, acaPPM}) {
    for (bool repair : {false, true}) {
      seeds.push_back(BLOBSeed(algorithm, 2, 300, repair ? 7 : 0, text, {.repair = repair}));
    }
    for (uint8_t n = 1; n <= 7; ++n) {
      seeds.push_back(BLOBSeed(algorithm, 2, 300, 3, text,
                               {.inFile = n % 2 == 1, .failingWrite = n, .laterBlockSize = n}));
      seeds.push_back(BLOBSeed(algorithm, 2, 300, 3, text,
                               {.extreme = n, .inFile = n % 2 == 0, .failingWrite = n,
                                .laterBlockSize = static_cast<uint8_t>(8 - n)}));
    }
  }
  RunMutations(seeds, FuzzCompressedBLOBStream, 20240612, Iterations(2500));
}

}  // namespace
}  // namespace orv
