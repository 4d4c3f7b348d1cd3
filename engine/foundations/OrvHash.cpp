/*
 * Computes MD4, RIPEMD-128 and RIPEMD-256 digests, either in one call through a class descriptor
 * or step by step on an object. Input flows from Calc through a 64-byte buffer into the virtual
 * HashBlock, which updates the state kept in FDigest; Done pads the last block and leaves the
 * digest in that same memory. The three algorithms share the buffering and padding and differ in
 * HashBlock and, for RIPEMD-256, in InitState. Init has to run before the first Calc, because
 * construction leaves the state words zero. The same objects also serve as protections that hash,
 * scramble or xor a caller's buffer.
 */
#include "engine/foundations/OrvHash.h"

#include <algorithm>

#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Stream.h"

namespace orv {

// ---------------------------------------------------------------------------------------------
// THashClass

namespace {

// Runs one complete digest over data handed in by feed and returns it as text.
template <typename Feed>
AnsiString OneCallDigest(const THashClass& cls, std::shared_ptr<TProtection> protection, int format,
                         Feed feed) {
  // The unique_ptr frees the object also when feed raises, for example on a stream error. The text
  // is made before the object is destroyed, since DigestKey points into it.
  std::unique_ptr<THash> hash = cls.NewInstance(std::move(protection));
  hash->Init();
  feed(*hash);
  hash->Done();
  return hash->DigestStr(format);
}

}  // namespace

AnsiString THashClass::CalcBuffer(const void* buffer, int32_t bufferSize,
                                  std::shared_ptr<TProtection> protection, int format) const {
  return OneCallDigest(*this, std::move(protection), format,
                       [&](THash& hash) { hash.Calc(buffer, bufferSize); });
}

AnsiString THashClass::CalcString(const AnsiString& data, std::shared_ptr<TProtection> protection,
                                  int format) const {
  return CalcBuffer(data.data(), static_cast<int32_t>(data.size()), std::move(protection), format);
}

AnsiString THashClass::CalcStream(TStream& stream, int32_t streamSize,
                                  std::shared_ptr<TProtection> protection, int format) const {
  return OneCallDigest(*this, std::move(protection), format, [&](THash& hash) {
    // Changes this call's own copy of streamSize, captured by reference, which then counts down
    // the bytes still wanted.
    if (streamSize < 0) {
      stream.SetPosition(0);
      streamSize = static_cast<int32_t>(stream.GetSize());
    }
    constexpr int32_t kChunk = 4096;
    TOrvMemoryBlock chunk(kChunk);
    // 10000 bytes are read as 4096, 4096 and 1808. Calc gets the number of bytes actually read, so
    // short reads do no harm, and a stream that ends early gives the digest of what it delivered,
    // without an error.
    while (streamSize > 0) {
      const int32_t got = stream.Read(chunk.Get(), std::min(streamSize, kChunk));
      if (got <= 0) break;
      hash.Calc(chunk.Get(), got);
      streamSize -= got;
    }
  });
}

AnsiString THashClass::CalcFile(const std::string& fileName,
                                std::shared_ptr<TProtection> protection, int format) const {
  TOrvFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  return CalcStream(file, -1, std::move(protection), format);
}

void THashClass::SelfTest() const { throw Exception("Not implemented 14"); }

// ---------------------------------------------------------------------------------------------
// THash

void THash::TestVector() { throw Exception(ClassType().TestVectorMessage); }

// The base adds nothing and has no digest to point at: a hash class must override both Calc and
// DigestKey, or DigestStr raises.
void THash::Calc(const void*, int32_t) {}

uint8_t* THash::DigestKey() { throw Exception("Not implemented 14"); }

AnsiString THash::DigestStr(int format) {
  // The length is passed explicitly because a digest may contain zero bytes.
  return StrToFormat(reinterpret_cast<const char*>(DigestKey()), DigestKeySize(), format);
}

void THash::BeginAction(TPAction action) {
  // Runs before the paWipe test, so even a refused wipe discards a digest in progress.
  Init();
  if (action == paWipe) throw Exception("Not implemented 12");
  TProtection::BeginAction(action);
}

void THash::EndAction(TPAction action) {
  TProtection::EndAction(action);
  // After paCalc the digest stays readable through DigestKey. The other actions leave only key
  // stream or scramble state, which Init replaces with a fresh start.
  if (action == paCalc)
    Done();
  else
    Init();
}

void THash::ProcessBuffer(void* buffer, int32_t size, TPAction action) {
  // The inherited step comes first for every action except paDecode, where it comes last, so
  // decoding undoes the steps of encoding in reverse order. It runs even when this object's own
  // action is not enabled.
  if (action != paDecode) TProtection::ProcessBuffer(buffer, size, action);
  if ((GetActions() & ActionBit(action)) != 0 && buffer != nullptr && size > 0) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const int32_t digestSize = DigestKeySize();
    switch (action) {
      case paCalc:
        Calc(buffer, size);
        break;
      case paScramble:
      case paWipe:
        // Each chunk is replaced by the first bytes of the running digest over it.
        for (int32_t at = 0; at < size; at += digestSize) {
          // With a 16-byte digest, 40 bytes are handled as 16, 16 and 8. Init is not called
          // between chunks, so each result also depends on the chunks before it.
          const int32_t n = std::min(digestSize, size - at);
          Calc(bytes + at, n);
          Done();
          std::memcpy(bytes + at, DigestKey(), static_cast<size_t>(n));
        }
        break;
      case paEncode:
      case paDecode:
        // A key stream: the digest is fed back into itself, one digest per chunk.
        for (int32_t at = 0; at < size; at += digestSize) {
          const int32_t n = std::min(digestSize, size - at);
          // The digest is advanced before it is used, and the buffer's content never enters it, so
          // encoding and decoding are the same xor. Every call starts with a new digest: 10 bytes
          // use up a whole 16-byte one and drop the last 6. Decoding must therefore split the data
          // into calls as encoding did.
          Calc(DigestKey(), digestSize);
          Done();
          XORBuffers(bytes + at, DigestKey(), n, bytes + at);
        }
        break;
    }
  }
  if (action == paDecode) TProtection::ProcessBuffer(buffer, size, action);
}

// ---------------------------------------------------------------------------------------------
// THash_MD4: buffering, padding and MD4 itself

THash_MD4::THash_MD4(std::shared_ptr<TProtection> protection) : THash(std::move(protection)) {}

THash_MD4::~THash_MD4() {
  WipeBuffer(FDigest, sizeof FDigest);
  // The buffer can still hold input when a digest was begun but not finished by Done.
  WipeBuffer(FBuffer, sizeof FBuffer);
}

void THash_MD4::Init() {
  std::memset(FBuffer, 0, sizeof FBuffer);
  // Clears all ten words, so those the algorithm does not use stay zero. It must come before
  // InitState, which writes into the same array.
  std::memset(FDigest, 0, sizeof FDigest);
  InitState();
  FCount = 0;
}

void THash_MD4::InitState() {
  SetStateWord(0, 0x67452301);
  SetStateWord(1, 0xEFCDAB89);
  SetStateWord(2, 0x98BADCFE);
  SetStateWord(3, 0x10325476);
}

void THash_MD4::Calc(const void* data, int32_t dataSize) {
  if (dataSize <= 0) return;
  const auto* in = static_cast<const uint8_t*>(data);
  // The low six bits of the byte count are the fill level of FBuffer, so no separate index is
  // kept. It has to be read before FCount grows.
  const uint32_t filled = FCount & 63;
  FCount += static_cast<uint32_t>(dataSize);
  auto left = static_cast<uint32_t>(dataSize);
  // Tops up a pending block first. With 10 bytes waiting and 150 arriving, 54 complete the block,
  // 64 are compressed from the caller's memory and 32 are kept; FCount is then 160, and 160 & 63 =
  // 32.
  if (filled > 0) {
    const uint32_t n = std::min(64 - filled, left);
    std::memcpy(FBuffer + filled, in, n);
    in += n;
    left -= n;
    if (filled + n < 64) return;
    HashBlock(FBuffer);
  }
  for (; left >= 64; left -= 64, in += 64) HashBlock(in);
  if (left > 0) std::memcpy(FBuffer, in, left);
}

void THash_MD4::Done() {
  const uint32_t n = FCount & 63;
  FBuffer[n] = 0x80;
  // The length needs the last 8 bytes, so the 0x80 mark must lie within the first 56. For n = 3,
  // bytes 4 to 55 are zeroed and one block is enough. For n = 60, bytes 61 to 63 are zeroed, that
  // block is compressed, and the length goes into a second block.
  if (n + 1 > 56) {
    std::memset(FBuffer + n + 1, 0, 63 - n);
    HashBlock(FBuffer);
    std::memset(FBuffer, 0, 56);
  } else {
    std::memset(FBuffer + n + 1, 0, 55 - n);
  }
  StoreLE32(FBuffer + 56, FCount * 8);
  StoreLE32(FBuffer + 60, 0);
  HashBlock(FBuffer);
  // Removes the message's tail from memory. FCount and the state are kept, so a Calc without Init
  // continues from them, as ProcessBuffer does.
  std::memset(FBuffer, 0, sizeof FBuffer);
}

namespace {

void LoadBlockWords(const uint8_t* block, uint32_t x[16]) {
  // Little-endian, as these digests define it: bytes 01 02 03 04 load as 0x04030201.
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
}

// The five boolean functions of MD4 and RIPEMD.
constexpr uint32_t F1(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
// Selects bit by bit: y where x is 1, z where x is 0. For x = F0, y = AA, z = 55 the result is A5.
constexpr uint32_t F2(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
constexpr uint32_t F3(uint32_t x, uint32_t y, uint32_t z) { return (x | ~y) ^ z; }
// The same selection with z as the selector: x where z is 1, y where it is 0.
constexpr uint32_t F4(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
// A result bit is 1 when at least two of the three inputs have it set.
constexpr uint32_t Majority(uint32_t x, uint32_t y, uint32_t z) {
  return (x & y) | (x & z) | (y & z);
}

}  // namespace

void THash_MD4::HashBlock(const uint8_t* block) {
  uint32_t x[16];
  LoadBlockWords(block, x);
  uint32_t a = StateWord(0), b = StateWord(1), c = StateWord(2), d = StateWord(3);
  static constexpr int kShift1[4] = {3, 7, 11, 19};
  static constexpr int kShift2[4] = {3, 5, 9, 13};
  static constexpr int kShift3[4] = {3, 9, 11, 15};
  static constexpr int kOrder2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  static constexpr int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  // Each step updates one word; the roles of a, b, c, d rotate by one after every step.
  auto step = [&](uint32_t f, int k, uint32_t constant, int s) {
    // Must be computed before the words move, as it uses the old a. The f argument was likewise
    // evaluated from the old b, c and d.
    const uint32_t t = ROL(a + f + x[k] + constant, s);
    a = d;
    d = c;
    c = b;
    b = t;
  };
  for (int i = 0; i < 16; ++i) step(F2(b, c, d), i, 0, kShift1[i & 3]);
  for (int i = 0; i < 16; ++i) step(Majority(b, c, d), kOrder2[i], 0x5A827999, kShift2[i & 3]);
  for (int i = 0; i < 16; ++i) step(F1(b, c, d), kOrder3[i], 0x6ED9EBA1, kShift3[i & 3]);
  // Each round has 16 steps, a multiple of four, so the names a to d are back in their original
  // roles and each is added to its own word.
  SetStateWord(0, StateWord(0) + a);
  SetStateWord(1, StateWord(1) + b);
  SetStateWord(2, StateWord(2) + c);
  SetStateWord(3, StateWord(3) + d);
}

// ---------------------------------------------------------------------------------------------
// RIPEMD-128 and RIPEMD-256: two parallel lines of four rounds each

namespace {

// clang-format off
constexpr uint8_t kLeftWord[64] = {
    0, 1, 2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
    7, 4, 13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,
    3, 10, 14, 4, 9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12,
    1, 9, 11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2};
// Indexed by 16 * round + step. Each row of sixteen holds every number from 0 to 15 once, so a
// round uses each message word exactly once; a changed entry would break that.
constexpr uint8_t kRightWord[64] = {
    5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,
    6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,
    15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,
    8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14};
constexpr uint8_t kLeftShift[64] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,
    7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,
    11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,
    11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12};
constexpr uint8_t kRightShift[64] = {
    8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,
    9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,
    9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,
    15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8};
// clang-format on
constexpr uint32_t kLeftConstant[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
// The zero comes last here but first on the left line, because the right line runs the functions
// backwards and both pair F1 with no constant.
constexpr uint32_t kRightConstant[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

// The function of round r on the left line; the right line uses them in reverse order.
inline uint32_t RoundFunction(int r, uint32_t x, uint32_t y, uint32_t z) {
  switch (r) {
    case 0:
      return F1(x, y, z);
    case 1:
      return F2(x, y, z);
    case 2:
      return F3(x, y, z);
    default:
      return F4(x, y, z);
  }
}

struct TLine {
  uint32_t a, b, c, d;
};

// One round (16 steps) of both lines.
inline void RipeMDRound(int r, const uint32_t x[16], TLine& left, TLine& right) {
  for (int j = 16 * r; j < 16 * (r + 1); ++j) {
    uint32_t t =
        ROL(left.a + RoundFunction(r, left.b, left.c, left.d) + x[kLeftWord[j]] + kLeftConstant[r],
            kLeftShift[j]);
    // The whole line is rebuilt from its old values at once, so no word is overwritten before it
    // has been read.
    left = {left.d, t, left.b, left.c};
    // 3 - r gives the right line F4, F3, F2 and F1 in rounds 0 to 3.
    t = ROL(right.a + RoundFunction(3 - r, right.b, right.c, right.d) + x[kRightWord[j]] +
                kRightConstant[r],
            kRightShift[j]);
    right = {right.d, t, right.b, right.c};
  }
}

}  // namespace

void THash_RipeMD128::HashBlock(const uint8_t* block) {
  uint32_t x[16];
  LoadBlockWords(block, x);
  // The old words are kept in locals because the final sums are rotated: word 3 needs h0 after
  // word 0 has already been overwritten.
  const uint32_t h0 = StateWord(0), h1 = StateWord(1), h2 = StateWord(2), h3 = StateWord(3);
  TLine left{h0, h1, h2, h3};
  TLine right = left;
  for (int r = 0; r < 4; ++r) RipeMDRound(r, x, left, right);
  SetStateWord(0, h1 + left.c + right.d);
  SetStateWord(1, h2 + left.d + right.a);
  SetStateWord(2, h3 + left.a + right.b);
  SetStateWord(3, h0 + left.b + right.c);
}

void THash_RipeMD256::InitState() {
  // Sets the first four words as for MD4; the left line starts from these and the right line from
  // the four set below.
  THash_MD4::InitState();
  SetStateWord(4, 0x76543210);
  SetStateWord(5, 0xFEDCBA98);
  SetStateWord(6, 0x89ABCDEF);
  SetStateWord(7, 0x01234567);
}

void THash_RipeMD256::HashBlock(const uint8_t* block) {
  uint32_t x[16];
  LoadBlockWords(block, x);
  TLine left{StateWord(0), StateWord(1), StateWord(2), StateWord(3)};
  TLine right{StateWord(4), StateWord(5), StateWord(6), StateWord(7)};
  // After each round one word of the two lines changes places: a, then b, c and d.
  RipeMDRound(0, x, left, right);
  // Without these exchanges the two lines would never mix and the result would be two independent
  // 128-bit halves.
  std::swap(left.a, right.a);
  RipeMDRound(1, x, left, right);
  std::swap(left.b, right.b);
  RipeMDRound(2, x, left, right);
  std::swap(left.c, right.c);
  RipeMDRound(3, x, left, right);
  std::swap(left.d, right.d);
  const uint32_t sums[8] = {left.a, left.b, left.c, left.d, right.a, right.b, right.c, right.d};
  // The words are added where they stand after the last exchange, each to the state word of the
  // same index, without the rotation RIPEMD-128 uses.
  for (int i = 0; i < 8; ++i) SetStateWord(i, StateWord(i) + sums[i]);
}

// ---------------------------------------------------------------------------------------------
// Class descriptors

constinit const THashClass THash_MD4::Class = {
    "THash_MD4", 16, "THash_MD4.TestVector not implemented 28",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<THash> {
      return std::make_unique<THash_MD4>(std::move(p));
    }};
// The size of 16 makes DigestStr read the first four state words. The lambda captures nothing, so
// it converts to the plain function pointer, and constinit has the descriptor ready before any
// code runs.
constinit const THashClass THash_RipeMD128::Class = {
    "THash_RipeMD128", 16, "THash_RipeMD128.TestVector not implemented 30",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<THash> {
      return std::make_unique<THash_RipeMD128>(std::move(p));
    }};
// 32 bytes cover all eight state words that this class's InitState and HashBlock maintain; the
// size must change together with them.
constinit const THashClass THash_RipeMD256::Class = {
    "THash_RipeMD256", 32, "THash_RipeMD256.TestVector not implemented 31",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<THash> {
      return std::make_unique<THash_RipeMD256>(std::move(p));
    }};

}  // namespace orv
