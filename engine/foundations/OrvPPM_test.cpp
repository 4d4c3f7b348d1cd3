#include "engine/foundations/OrvPPM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "testing/SampleData.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::RandomBytes;

// One short line over and over.
Bytes RepetitiveBytes(size_t size) {
  static const std::string line = "Cedolino paga: ore ordinarie 40, straordinario 2, festivita 1.\r\n";
  Bytes data(size);
  for (size_t i = 0; i < size; ++i) data[i] = uint8_t(line[i % line.size()]);
  return data;
}

// Words drawn at random: text with real statistics, which keeps many contexts of several states
// busy (escape estimation, rescaling).
Bytes TextBytes(size_t size, uint32_t seed) {
  static const char* const words[] = {"il ",       "datore ",  "di ",        "lavoro ",   "domestico ",
                                      "versa ",    "la ",      "retribuzione ", "mensile ", "per ",
                                      "ore ",      "ferie, ",  "tredicesima. ", "TFR ",     "INPS ",
                                      "trimestre\n"};
  std::mt19937 gen(seed);
  Bytes data;
  data.reserve(size);
  while (data.size() < size) {
    for (const char* p = words[gen() % 16]; *p != 0 && data.size() < size; ++p) data.push_back(uint8_t(*p));
  }
  return data;
}

// Shuffled runs of all 256 byte values: every byte is one the model expects least, so a short
// input comes out larger than the first output buffer.
Bytes PermutationBytes(int runs, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes data;
  for (int r = 0; r < runs; ++r) {
    Bytes run(256);
    std::iota(run.begin(), run.end(), uint8_t(0));
    std::shuffle(run.begin(), run.end(), gen);
    data.insert(data.end(), run.begin(), run.end());
  }
  return data;
}

Bytes Compress(const Bytes& in, int level) {
  Bytes out;
  EXPECT_TRUE(PPMCompressBuffer(in.data(), int32_t(in.size()), out, level)) << "level " << level;
  return out;
}

// Decodes into a buffer of exactly capacity bytes followed by a guard area, checks that the guard
// was not touched and that the reported size stays inside the buffer, and returns the result
// with the bytes decoded (none on failure).
struct TDecoded {
  bool Ok;
  Bytes Data;
};
TDecoded Decompress(const Bytes& in, int32_t capacity) {
  constexpr size_t kGuard = 64;
  Bytes buffer(size_t(std::max(capacity, 0)) + kGuard, 0xA5);
  int32_t outSize = capacity;
  const bool ok = PPMDecompressBuffer(in.data(), int32_t(in.size()), buffer.data(), outSize);
  EXPECT_TRUE(std::all_of(buffer.end() - kGuard, buffer.end(), [](uint8_t b) { return b == 0xA5; }))
      << "the decoder wrote past its output buffer";
  EXPECT_GE(outSize, 0);
  EXPECT_LE(outSize, std::max(capacity, 0));
  if (!ok) {
    EXPECT_EQ(outSize, 0);
  }
  buffer.resize(size_t(std::clamp(outSize, 0, std::max(capacity, 0))));
  return {ok, buffer};
}

uint32_t HeaderOf(const Bytes& stream) {
  uint32_t word;
  std::memcpy(&word, stream.data(), 4);
  return word;
}

TEST(OrvPPM, LevelTableAndHeaderWord) {
  struct TCase {
    int Level, Order, MemoryMB;
  };
  const TCase cases[] = {{1, 2, 2},  {2, 3, 3},  {3, 4, 7},    {4, 5, 16},  {5, 7, 22},
                         {6, 8, 25}, {7, 10, 40}, {8, 13, 100}, {9, 16, 100}};
  const Bytes in = RepetitiveBytes(100);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    EXPECT_EQ(PPMLevelParams(c.Level).ModelOrder, c.Order);
    EXPECT_EQ(PPMLevelParams(c.Level).MemoryMB, c.MemoryMB);
    const uint32_t expected = uint32_t(c.Order - 1) | uint32_t(c.MemoryMB - 1) << 4 | 6u << 12;
    EXPECT_EQ(PPMHeaderWord(c.Level), expected);
    EXPECT_EQ(HeaderOf(Compress(in, c.Level)), expected);
  }
  EXPECT_EQ(PPMHeaderWord(5), 0x6156u);
}

TEST(OrvPPM, LevelsOutsideOneToNineCodeLikeTheNearestEnd) {
  const Bytes in = TextBytes(5000, 3);
  const Bytes level1 = Compress(in, 1);
  const Bytes level9 = Compress(in, 9);
  ASSERT_NE(level1, level9);
  for (int level : {-7, 0}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(PPMClampLevel(level), 1);
    EXPECT_EQ(Compress(in, level), level1);
  }
  for (int level : {10, 11, 12, 255}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(PPMClampLevel(level), 9);
    EXPECT_EQ(Compress(in, level), level9);
  }
  for (int level = 0; level <= 12; ++level) {
    SCOPED_TRACE(level);
    const TDecoded back = Decompress(Compress(in, level), int32_t(in.size()));
    EXPECT_TRUE(back.Ok);
    EXPECT_EQ(back.Data, in);
  }
}

// Sizes 1, 255, 256 and 65,537 run at every level. 3 MB runs at every level for repetitive data
// and text, which code quickly, and at level 1 only for random data, which costs seconds per call
// under the sanitizers; level 1's 2 MB model fills up and restarts many times on it.
TEST(OrvPPM, RoundTripsEverySizeAndKind) {
  struct TKind {
    const char* Name;
    Bytes (*Make)(size_t);
    std::vector<int> LevelsFor3MB;
  };
  const TKind kinds[] = {
      {"random", [](size_t n) { return RandomBytes(n, uint32_t(n)); }, {1}},
      {"repetitive", RepetitiveBytes, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"text", [](size_t n) { return TextBytes(n, uint32_t(n)); }, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const TKind& kind : kinds) {
    for (size_t size : {size_t(1), size_t(255), size_t(256), size_t(65537), size_t(3) << 20}) {
      const Bytes in = kind.Make(size);
      const bool big = size > 65537;
      for (int level = 1; level <= 9; ++level) {
        if (big && std::find(kind.LevelsFor3MB.begin(), kind.LevelsFor3MB.end(), level) == kind.LevelsFor3MB.end())
          continue;
        SCOPED_TRACE(std::string(kind.Name) + " size " + std::to_string(size) + " level " + std::to_string(level));
        const Bytes packed = Compress(in, level);
        const TDecoded back = Decompress(packed, int32_t(in.size()));
        EXPECT_TRUE(back.Ok);
        EXPECT_TRUE(back.Data == in);
        // From order 3 on, every byte of the repeated line is predicted by its context.
        if (kind.Make == RepetitiveBytes && size >= 65537 && level >= 2) {
          EXPECT_LT(packed.size(), size / 100);
        }
      }
    }
  }
}

TEST(OrvPPM, CompressingTwiceGivesTheSameBytes) {
  const Bytes in = TextBytes(20000, 8);
  for (int level : {1, 5, 9}) {
    SCOPED_TRACE(level);
    const Bytes first = Compress(in, level);
    Compress(RandomBytes(3000, 9), level);  // another call in between leaves nothing behind
    EXPECT_EQ(Compress(in, level), first);
    Bytes into(first.size());
    int32_t outSize = 0;
    EXPECT_TRUE(PPMCompressInto(in.data(), int32_t(in.size()), into.data(), int32_t(into.size()), outSize, level));
    EXPECT_EQ(outSize, int32_t(first.size()));
    EXPECT_EQ(into, first);
  }
}

// Derived by hand from the model's starting state: the byte 0 is the one symbol of the order-1
// context of the restart chain (frequency 1, suffix of 256 states: probability 16384 - 0x6BCA / 2
// = 2587 of 16384); the end symbol escapes from the order-2 context that has just learnt 0 at
// frequency 2 after a success (16384 - 0x1F3F / 3 = 13718, escape [13718, 16384)), skips order 1,
// whose only symbol is masked, and escapes from order 0 among 255 unmasked symbols of frequency 1
// and escape 1 ([255, 256) of 256). The coder emits one byte on the way and four at the end.
TEST(OrvPPM, OneByteAtLevelOneGivesTheBytesOfTheModelsStartingState) {
  const Bytes in = {0x00};
  const Bytes expected = {0x11, 0x60, 0x00, 0x00, 0x28, 0x65, 0x2B, 0xC2, 0x00};
  EXPECT_EQ(Compress(in, 1), expected);
  const TDecoded back = Decompress(expected, 1);
  EXPECT_TRUE(back.Ok);
  EXPECT_EQ(back.Data, in);
}

TEST(OrvPPM, OneByteCompressesToAFewBytesAfterTheHeaderAtEveryLevel) {
  for (int level = 1; level <= 9; ++level) {
    for (uint8_t value : {uint8_t(0x00), uint8_t('A'), uint8_t(0xFF)}) {
      SCOPED_TRACE(std::to_string(level) + " " + std::to_string(value));
      const Bytes in = {value};
      const Bytes packed = Compress(in, level);
      EXPECT_EQ(HeaderOf(packed), PPMHeaderWord(level));
      EXPECT_GE(packed.size(), 4u + 4u);
      EXPECT_LE(packed.size(), 4u + 12u);
      const TDecoded back = Decompress(packed, 1);
      EXPECT_TRUE(back.Ok);
      EXPECT_EQ(back.Data, in);
    }
  }
}

// The stored form of a short text, pinned so that any change to the model or the coder, which
// would make data already stored unreadable, shows here.
TEST(OrvPPM, StoredFormOfAShortTextIsPinned) {
  const std::string text = "abracadabra abracadabra, alla cassa abracadabra";
  const Bytes in(text.begin(), text.end());
  const Bytes expected = {0x56, 0x61, 0x00, 0x00, 0xB4, 0x1C, 0x9A, 0xFB, 0x3C, 0xC9,
                          0x81, 0x07, 0x4B, 0x39, 0x4E, 0x98, 0xA5, 0x3F, 0x50, 0x54,
                          0x16, 0xA0, 0x1C, 0xAD, 0xB7, 0x9F, 0xAC, 0xCB, 0x00};
  EXPECT_EQ(Compress(in, 5), expected);
}

TEST(OrvPPM, EmptyInputCompressesButDoesNotDecompress) {
  const Bytes packed = Compress({}, 5);
  ASSERT_GE(packed.size(), 8u);
  EXPECT_LE(packed.size(), 12u);
  EXPECT_EQ(HeaderOf(packed), 0x6156u);
  EXPECT_FALSE(Decompress(packed, 0).Ok);   // the size must be given
  EXPECT_FALSE(Decompress(packed, 16).Ok);  // and no byte comes out
}

// A short input whose compressed form is larger than InSize + InSize / 20 + 50 bytes still
// compresses; into a fixed buffer it fails without writing past it.
TEST(OrvPPM, IncompressibleInputOutgrowsTheFirstBuffer) {
  for (int level : {1, 5, 9}) {
    SCOPED_TRACE(level);
    const Bytes in = PermutationBytes(4, 1);
    const int64_t first = PPMFirstOutputSize(int32_t(in.size()));
    ASSERT_EQ(first, 1024 + 51 + 50);

    Bytes fixed(size_t(first) + 32, 0x5A);
    int32_t outSize = -1;
    ASSERT_FALSE(PPMCompressInto(in.data(), int32_t(in.size()), fixed.data(), int32_t(first), outSize, level))
        << "the fixture no longer outgrows the first buffer";
    EXPECT_EQ(outSize, 0);
    EXPECT_TRUE(std::all_of(fixed.begin() + first, fixed.end(), [](uint8_t b) { return b == 0x5A; }));

    const Bytes packed = Compress(in, level);
    EXPECT_GT(int64_t(packed.size()), first);
    const TDecoded back = Decompress(packed, int32_t(in.size()));
    EXPECT_TRUE(back.Ok);
    EXPECT_EQ(back.Data, in);

    Bytes exact(packed.size());
    EXPECT_TRUE(PPMCompressInto(in.data(), int32_t(in.size()), exact.data(), int32_t(exact.size()), outSize, level));
    EXPECT_EQ(exact, packed);
  }
}

TEST(OrvPPM, RandomInputRoundTripsLargerThanItCameIn) {
  const Bytes in = RandomBytes(200000, 77);
  const Bytes packed = Compress(in, 5);
  EXPECT_GT(packed.size(), in.size());
  EXPECT_LE(int64_t(packed.size()), PPMFirstOutputSize(int32_t(in.size())));
  EXPECT_EQ(Decompress(packed, int32_t(in.size())).Data, in);
}

TEST(OrvPPM, RefusedArguments) {
  const Bytes in = TextBytes(1000, 4);
  const Bytes packed = Compress(in, 5);
  Bytes out;
  EXPECT_FALSE(PPMCompressBuffer(in.data(), -1, out, 5));
  EXPECT_FALSE(PPMCompressBuffer(nullptr, 10, out, 5));
  EXPECT_TRUE(out.empty());

  Bytes buffer(2000);
  int32_t outSize = 0;
  EXPECT_FALSE(PPMDecompressBuffer(packed.data(), int32_t(packed.size()), buffer.data(), outSize));
  outSize = -5;
  EXPECT_FALSE(PPMDecompressBuffer(packed.data(), int32_t(packed.size()), buffer.data(), outSize));
  EXPECT_EQ(outSize, 0);
  outSize = 2000;
  EXPECT_FALSE(PPMDecompressBuffer(nullptr, int32_t(packed.size()), buffer.data(), outSize));
  outSize = 2000;
  EXPECT_FALSE(PPMDecompressBuffer(packed.data(), 3, buffer.data(), outSize));
}

TEST(OrvPPM, HeaderOfAnotherVariantIsRefused) {
  const Bytes in = TextBytes(1000, 5);
  const Bytes packed = Compress(in, 5);
  for (uint32_t variant : {0u, 5u, 7u, 6u + (1u << 8)}) {
    SCOPED_TRACE(variant);
    Bytes other = packed;
    const uint32_t word = (HeaderOf(packed) & 0xFFF) | variant << 12;
    std::memcpy(other.data(), &word, 4);
    EXPECT_FALSE(Decompress(other, int32_t(in.size())).Ok);
  }
}

TEST(OrvPPM, HeaderThatNoLevelWritesIsRefused) {
  const Bytes in = TextBytes(1000, 5);
  const Bytes packed = Compress(in, 5);
  // Variant G, but no level's pair: order 7 with 23 MB (which would decode this stream just as well
  // as 22 MB), order 7 with 255 MB, order 16 with 256 MB.
  for (uint32_t orderAndMemory : {0x6u | 22u << 4, 0x6u | 254u << 4, 0xFu | 255u << 4}) {
    SCOPED_TRACE(orderAndMemory);
    Bytes other = packed;
    const uint32_t word = orderAndMemory | 6u << 12;
    std::memcpy(other.data(), &word, 4);
    EXPECT_FALSE(Decompress(other, int32_t(in.size())).Ok);
  }
}

TEST(OrvPPM, OutputIsBoundedByTheGivenSize) {
  const Bytes in = TextBytes(1000, 6);
  const Bytes packed = Compress(in, 5);
  EXPECT_FALSE(Decompress(packed, 999).Ok);
  EXPECT_FALSE(Decompress(packed, 1).Ok);
  const TDecoded larger = Decompress(packed, 1500);  // the stream's end decides the size
  EXPECT_TRUE(larger.Ok);
  EXPECT_EQ(larger.Data, in);
}

// The bound a reader puts on a stored size holds for the input the coder shrinks most: one
// byte over and over, where every context has one state at its highest probability.
TEST(OrvPPM, NoInputDecodesFromFewerBytesThanTheBoundAllows) {
  const Bytes in(size_t{1} << 21, 0);
  for (int level : {1, 9}) {
    SCOPED_TRACE(level);
    const Bytes packed = Compress(in, level);
    EXPECT_GE(PPMMaxDecompressedSize(int32_t(packed.size())), int64_t(in.size()))
        << packed.size() << " bytes";
  }
  EXPECT_EQ(PPMMaxDecompressedSize(4), 0);
  EXPECT_EQ(PPMMaxDecompressedSize(5), 2837);
}

TEST(OrvPPM, EveryTruncationFails) {
  const Bytes in = TextBytes(3000, 7);
  const Bytes packed = Compress(in, 1);
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes prefix(packed.begin(), packed.begin() + cut);
    EXPECT_FALSE(Decompress(prefix, int32_t(in.size())).Ok);
  }
}

// Damaged streams end with false or with some output inside the buffer, never by reading or
// writing out of bounds (the sanitizers watch) or by hanging. Most rounds use level 1: under the
// sanitizers each call pays about a millisecond per MB of model memory.
TEST(OrvPPM, DamagedStreamsStayInBounds) {
  const Bytes sources[] = {TextBytes(4000, 11), RandomBytes(1500, 12), RepetitiveBytes(5000), PermutationBytes(3, 13)};
  const int levelPicks[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 5, 7, 9};
  std::map<int, Bytes> streams[std::size(sources)];
  for (size_t i = 0; i < std::size(sources); ++i)
    for (int level : levelPicks) streams[i].try_emplace(level, Compress(sources[i], level));

  std::mt19937 gen(20240611);
  int failures = 0;
  int successes = 0;
  for (int round = 0; round < 400; ++round) {
    const size_t source = gen() % std::size(sources);
    Bytes stream = streams[source].at(levelPicks[gen() % std::size(levelPicks)]);
    switch (gen() % 5) {
      case 0:  // flip bits in the coded data
        for (int k = 1 + int(gen() % 4); k > 0; --k) stream[4 + gen() % (stream.size() - 4)] ^= uint8_t(1u << gen() % 8);
        break;
      case 1:  // overwrite a byte anywhere, header included, keeping the variant
        stream[gen() % stream.size()] = uint8_t(gen());
        stream[1] = uint8_t((stream[1] & 0x0F) | 0x60);
        stream[2] = 0;
        stream[3] = 0;
        break;
      case 2:  // cut and append noise
        stream.resize(4 + gen() % (stream.size() - 4));
        for (int k = int(gen() % 32); k > 0; --k) stream.push_back(uint8_t(gen()));
        break;
      case 3:  // replace the coded data with noise
        for (size_t i = 4; i < stream.size(); ++i) stream[i] = uint8_t(gen());
        break;
      default:  // insert a byte
        stream.insert(stream.begin() + 4 + gen() % (stream.size() - 4), uint8_t(gen()));
        break;
    }
    const size_t size = sources[source].size();
    const int32_t capacity = gen() % 4 == 0 ? int32_t(size / 2) : int32_t(size);
    const TDecoded result = Decompress(stream, capacity);
    (result.Ok ? successes : failures)++;
  }
  EXPECT_GT(failures, 200);  // most damage is caught by running past the input or the size
  RecordProperty("damaged_successes", successes);
}

// While another caller holds the critical section, a call waits for it.
TEST(OrvPPM, CallsRunOneAtATime) {
  const Bytes in = TextBytes(2000, 15);
  std::unique_lock<std::recursive_mutex> held(PPMCriticalSection());
  auto call = std::async(std::launch::async, [&in] {
    Bytes out;
    return PPMCompressBuffer(in.data(), int32_t(in.size()), out, 1);
  });
  EXPECT_EQ(call.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  held.unlock();
  EXPECT_TRUE(call.get());
}

TEST(OrvPPM, ConcurrentCallsGiveTheSameBytesAsOneByOne) {
  std::vector<Bytes> inputs;
  for (uint32_t i = 0; i < 4; ++i) inputs.push_back(TextBytes(30000, 100 + i));
  std::vector<Bytes> expected;
  for (const Bytes& in : inputs) expected.push_back(Compress(in, 3));
  std::vector<Bytes> got(inputs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < inputs.size(); ++i)
    threads.emplace_back([&, i] { PPMCompressBuffer(inputs[i].data(), int32_t(inputs[i].size()), got[i], 3); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(got, expected);
}

TEST(OrvPPM, ModelMemoryThatCannotBeTakenFails) {
  const Bytes in = TextBytes(1000, 16);
  const Bytes packed = Compress(in, 1);
  TOrvMemoryManager& manager = MemoryManager();
  const int64_t oldLimit = manager.GetMaxMemorySize();
  manager.SetMaxMemorySize(manager.GetTotalMemAllocated() + (1 << 20));  // less than the 2 MB level 1 needs
  Bytes out;
  const bool compressed = PPMCompressBuffer(in.data(), int32_t(in.size()), out, 1);
  Bytes buffer(in.size());
  int32_t outSize = int32_t(in.size());
  const bool decompressed = PPMDecompressBuffer(packed.data(), int32_t(packed.size()), buffer.data(), outSize);
  manager.SetMaxMemorySize(oldLimit);
  EXPECT_FALSE(compressed);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(decompressed);
  EXPECT_EQ(outSize, 0);
}

}  // namespace
}  // namespace orv
