#include "engine/foundations/OrvCompression.h"

#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvPPM.h"
#include "testing/SampleData.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using orv::testing::RandomBytes;
using orv::testing::RepetitiveBytes;

Bytes Compress(TOrvCompressionAlgorithm algorithm, uint8_t mode, const Bytes& data) {
  TOrvCompressionBuffer out;
  int32_t outSize = -1;
  if (!CompressBuffer(algorithm, mode, data.data(), static_cast<int32_t>(data.size()), out,
                      outSize)) {
    ADD_FAILURE() << "compression failed: algorithm " << int(algorithm) << " mode " << int(mode)
                  << " size " << data.size();
    return {};
  }
  return Bytes(out.get(), out.get() + outSize);
}

// Decompresses with the given expected size; false on failure.
bool Decompress(TOrvCompressionAlgorithm algorithm, const Bytes& packed, int32_t expected,
                Bytes& result) {
  TOrvCompressionBuffer out;
  int32_t outSize = expected;
  const bool ok = DecompressBuffer(algorithm, packed.data(), static_cast<int32_t>(packed.size()),
                                   out, outSize);
  if (ok) {
    result.assign(out.get(), out.get() + outSize);
  } else {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outSize, 0);
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// CRC-32

TEST(CRC32Test, AbcWithoutInversionGivesTheEnginesSum) {
  EXPECT_EQ(UpdateCRC32(0, "abc", 3), 0xCA6598D0u);
  EXPECT_EQ(UpdateCRC32(0x12345678u, "abc", 0), 0x12345678u);
}

// The sum as defined, one byte at a time over the table of the reflected polynomial 0xEDB88320,
// each entry worked out bit by bit.
uint32_t ByteTableCRC32(uint32_t crc, const uint8_t* data, size_t length) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

TEST(CRC32Test, MatchesTheByteTableOverRandomLengthsAndStarts) {
  // Lengths around the word and block sizes a faster sum works in, and random ones up to a page
  // and beyond; start values of every kind, the engine's 0 and all ones among them.
  const Bytes data = RandomBytes(20000, 5);
  std::mt19937 random(22);
  std::vector<uint32_t> lengths = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65,
                                   4056, 4096, 20000};
  for (int i = 0; i < 200; ++i) lengths.push_back(random() % 20001);
  for (const uint32_t length : lengths) {
    for (const uint32_t start : {0u, 0xFFFFFFFFu, static_cast<uint32_t>(random())}) {
      const size_t offset = random() % (data.size() - length + 1);
      ASSERT_EQ(UpdateCRC32(start, data.data() + offset, length),
                ByteTableCRC32(start, data.data() + offset, length))
          << "length " << length << " start " << start << " offset " << offset;
    }
  }
}

TEST(CRC32Test, SumDoesNotDependOnHowTheDataIsSplit) {
  const Bytes data = RandomBytes(300, 11);
  const uint32_t whole = UpdateCRC32(0, data.data(), 300);
  for (uint32_t cut = 0; cut <= 300; ++cut) {
    const uint32_t first = UpdateCRC32(0, data.data(), cut);
    ASSERT_EQ(UpdateCRC32(first, data.data() + cut, 300 - cut), whole) << "cut at " << cut;
  }
  uint32_t byByte = 0;
  for (uint8_t b : data) byByte = UpdateCRC32(byByte, &b, 1);
  EXPECT_EQ(byByte, whole);
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(CompressionAlgorithmFromNameTest, MatchesUpperCasedNamesExactly) {
  const struct {
    const char* name;
    TOrvCompressionAlgorithm expected;
  } cases[] = {
      {"NONE", acaNone}, {"ZLIB", acaZLIB}, {"zlib", acaZLIB}, {"bZiP", acaBZIP},
      {"ppm", acaPPM},   {"PPM ", acaNone}, {" ZLIB", acaNone}, {"", acaNone},
      {"GZIP", acaNone}, {"ZLIB2", acaNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompressionAlgorithmFromName(c.name), c.expected) << '"' << c.name << '"';
  }
}

// ---------------------------------------------------------------------------------------------
// Round trips

// Every level of every algorithm on sizes around the 256-byte and 64 KB boundaries and one of
// 3 MB, random and repetitive. The repetitive data must really shrink.
//
// PPM codes 3 MB of random data at about 13 s a level in the sanitizer build, so that one case
// runs only at level 1, whose 2 MB model fills up and restarts on it; every other size and kind
// runs at every PPM level.
struct RoundTripCase {
  TOrvCompressionAlgorithm algorithm;
  uint8_t firstMode, lastMode;
  int onlyModeForLargeRandom;  // -1: every mode
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << OrvCompressionAlgorithmNames[c.algorithm] << " modes " << int(c.firstMode) << "-"
      << int(c.lastMode);
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, EveryLevelRoundTripsRandomAndRepetitiveData) {
  const RoundTripCase param = GetParam();
  constexpr size_t kLarge = 3 * 1024 * 1024;
  const size_t sizes[] = {1, 255, 256, 65537, kLarge};
  for (size_t size : sizes) {
    const Bytes samples[] = {RandomBytes(size, static_cast<uint32_t>(size)),
                             RepetitiveBytes(size)};
    for (int kind = 0; kind < 2; ++kind) {
      const Bytes& data = samples[kind];
      for (int mode = param.firstMode; mode <= param.lastMode; ++mode) {
        if (size == kLarge && kind == 0 && param.onlyModeForLargeRandom >= 0 &&
            mode != param.onlyModeForLargeRandom) {
          continue;
        }
        SCOPED_TRACE(::testing::Message() << "size " << size << (kind ? " repetitive" : " random")
                                          << " mode " << mode);
        const Bytes packed = Compress(param.algorithm, static_cast<uint8_t>(mode), data);
        ASSERT_FALSE(packed.empty());
        Bytes back;
        ASSERT_TRUE(Decompress(param.algorithm, packed, static_cast<int32_t>(size), back));
        ASSERT_TRUE(back == data);
        if (kind == 1 && size >= 65537 && !(param.algorithm == acaZLIB && mode == 0)) {
          EXPECT_LT(packed.size(), size / 10);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, RoundTripTest,
                         ::testing::Values(RoundTripCase{acaZLIB, 0, 9, -1},
                                           RoundTripCase{acaBZIP, 1, 9, -1},
                                           RoundTripCase{acaPPM, 0, 9, 1}),
                         [](const auto& info) {
                           return std::string(
                               OrvCompressionAlgorithmNames[info.param.algorithm]);
                         });

// The output is a plain zlib or bzip2 stream made with the mode as level or block size, so the
// libraries read it by themselves.
TEST(CompressBufferTest, ZLibOutputIsAZLibStreamOfTheLevel) {
  const Bytes data = orv::testing::ItalianText(5000, 3);
  // The second header byte carries the level class: 0-1 fastest, 2-5 fast, 6 default, 7-9 best.
  const uint8_t levelFlags[] = {0x01, 0x01, 0x5E, 0x5E, 0x5E, 0x5E, 0x9C, 0xDA, 0xDA, 0xDA};
  for (uint8_t mode = 0; mode <= 9; ++mode) {
    const Bytes packed = Compress(acaZLIB, mode, data);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], levelFlags[mode]) << "mode " << int(mode);
    Bytes back(data.size());
    uLongf backSize = static_cast<uLongf>(back.size());
    ASSERT_EQ(uncompress(back.data(), &backSize, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(back, data);
  }
}

TEST(CompressBufferTest, BZip2OutputUsesTheModeAsBlockSize) {
  const Bytes data = orv::testing::ItalianText(5000, 4);
  for (uint8_t mode = 1; mode <= 9; ++mode) {
    const Bytes packed = Compress(acaBZIP, mode, data);
    ASSERT_GE(packed.size(), 4u);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "BZh" + std::to_string(mode));
    Bytes back(data.size());
    unsigned int backSize = static_cast<unsigned int>(back.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(back.data()), &backSize,
                                         reinterpret_cast<char*>(const_cast<uint8_t*>(packed.data())),
                                         static_cast<unsigned int>(packed.size()), 0, 0),
              BZ_OK);
    EXPECT_EQ(back, data);
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals and failures

TEST(CompressBufferTest, RefusesNoneUnknownAlgorithmsEmptyInputAndBadModes) {
  const Bytes data = RandomBytes(100, 1);
  const struct {
    int algorithm;
    uint8_t mode;
    int32_t size;
  } cases[] = {
      {acaNone, 5, 100}, {4, 5, 100},      {255, 5, 100},     {acaZLIB, 5, 0},
      {acaBZIP, 5, 0},   {acaBZIP, 0, 100}, {acaBZIP, 10, 100}, {acaZLIB, 10, 100},
  };
  for (const auto& c : cases) {
    TOrvCompressionBuffer out;
    int32_t outSize = 77;
    EXPECT_FALSE(CompressBuffer(static_cast<TOrvCompressionAlgorithm>(c.algorithm), c.mode,
                                data.data(), c.size, out, outSize))
        << "algorithm " << c.algorithm << " mode " << int(c.mode) << " size " << c.size;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outSize, 0);
  }
}

TEST(DecompressBufferTest, RefusesNoneUnknownAlgorithmsAndEmptyInputLeavingTheSize) {
  const Bytes packed = Compress(acaZLIB, 6, RandomBytes(100, 1));
  const struct {
    int algorithm;
    int32_t size;
  } cases[] = {{acaNone, 10}, {4, 10}, {acaZLIB, 0}, {acaBZIP, 0}, {acaPPM, 0}};
  for (const auto& c : cases) {
    TOrvCompressionBuffer out;
    int32_t outSize = 100;
    EXPECT_FALSE(DecompressBuffer(static_cast<TOrvCompressionAlgorithm>(c.algorithm),
                                  packed.data(), c.size, out, outSize));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outSize, 100);
  }
}

// With a known size, data that decompresses to more is refused; less is returned as it is, for
// the caller to compare; no size at all lets the zlib and bzip2 buffers grow in steps (PPM needs
// a size).
TEST(DecompressBufferTest, KnownSizeBoundsTheOutput) {
  const Bytes data = RepetitiveBytes(1 << 20);  // about 1000 times the zlib input: many steps
  for (auto algorithm : {acaZLIB, acaBZIP, acaPPM}) {
    SCOPED_TRACE(OrvCompressionAlgorithmNames[algorithm]);
    const Bytes packed = Compress(algorithm, 5, data);
    Bytes back;
    EXPECT_FALSE(Decompress(algorithm, packed, (1 << 20) - 1, back));
    EXPECT_FALSE(Decompress(algorithm, packed, 1, back));
    ASSERT_TRUE(Decompress(algorithm, packed, (1 << 20) + 5, back));
    EXPECT_EQ(back, data);
    back.clear();
    if (algorithm == acaPPM) {
      EXPECT_FALSE(Decompress(algorithm, packed, 0, back));
    } else {
      ASSERT_TRUE(Decompress(algorithm, packed, 0, back));
      EXPECT_EQ(back, data);
    }
  }
}

// A PPM size beyond what the compressed bytes can decode to is damage: refused before a buffer of
// that size is taken, while the bound itself is still a size a reader may give.
TEST(DecompressBufferTest, PPMSizeBeyondWhatTheInputDecodesToIsRefused) {
  const Bytes data = RepetitiveBytes(5000);
  const Bytes packed = Compress(acaPPM, 5, data);
  const int64_t bound = PPMMaxDecompressedSize(static_cast<int32_t>(packed.size()));
  ASSERT_LT(bound, INT32_MAX);
  Bytes back;
  ASSERT_TRUE(Decompress(acaPPM, packed, static_cast<int32_t>(bound), back));
  EXPECT_EQ(back, data);
  EXPECT_FALSE(Decompress(acaPPM, packed, static_cast<int32_t>(bound + 1), back));
  EXPECT_FALSE(Decompress(acaPPM, packed, INT32_MAX, back));
}

// Truncated, bit-flipped and foreign data fails cleanly for each algorithm.
TEST(DecompressBufferTest, CorruptInputFailsWithoutCrashing) {
  const Bytes data = orv::testing::ItalianText(20000, 9);
  for (auto algorithm : {acaZLIB, acaBZIP, acaPPM}) {
    SCOPED_TRACE(OrvCompressionAlgorithmNames[algorithm]);
    const Bytes packed = Compress(algorithm, 6, data);
    Bytes back;
    for (size_t keep : {size_t{1}, size_t{2}, size_t{10}, packed.size() / 2, packed.size() - 8}) {
      const Bytes cut(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(keep));
      EXPECT_FALSE(Decompress(algorithm, cut, 20000, back)) << "kept " << keep;
      if (algorithm != acaPPM) {
        EXPECT_FALSE(Decompress(algorithm, cut, 0, back)) << "kept " << keep;
      }
    }
    EXPECT_FALSE(Decompress(algorithm, RandomBytes(500, 5), 20000, back));
    if (algorithm == acaPPM) continue;
    // The stream's own check (Adler-32, block CRC) catches a flipped bit in the middle. PPM
    // has no check of its own: the block CRC-32 of the BLOB stream is what catches it there.
    Bytes flipped = packed;
    flipped[packed.size() / 2] ^= 0x10;
    EXPECT_FALSE(Decompress(algorithm, flipped, 20000, back));
    EXPECT_FALSE(Decompress(algorithm, Bytes(packed.begin(), packed.end() - 1), 20000, back));
    EXPECT_FALSE(Decompress(algorithm, RandomBytes(500, 5), 0, back));
  }
  // Each algorithm refuses the others' streams.
  Bytes back;
  EXPECT_FALSE(Decompress(acaZLIB, Compress(acaBZIP, 9, data), 20000, back));
  EXPECT_FALSE(Decompress(acaBZIP, Compress(acaZLIB, 9, data), 20000, back));
  EXPECT_FALSE(Decompress(acaPPM, Compress(acaZLIB, 9, data), 20000, back));
}

}  // namespace
}  // namespace orv
