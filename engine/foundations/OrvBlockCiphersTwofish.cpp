// TCipher_Twofish: 16 Feistel rounds over four little-endian words. The key-dependent S-boxes are
// folded with the MDS matrix into four tables of 256 words at key set-up, so g(X) is four look-ups.
#include <algorithm>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvGaloisField.h"

namespace orv {

namespace {

// The fixed permutations q0 and q1, built from their four 4-bit tables each.
struct TTwofishQ {
  uint8_t Q[2][256]{};
};

constexpr uint8_t kQTables[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

constexpr uint8_t Ror4(uint8_t v) { return static_cast<uint8_t>(((v >> 1) | (v << 3)) & 0xF); }

constexpr TTwofishQ MakeQ() {
  TTwofishQ q;
  for (int n = 0; n < 2; ++n)
    for (int x = 0; x < 256; ++x) {
      const auto& t = kQTables[n];
      uint8_t a = static_cast<uint8_t>(x >> 4), b = static_cast<uint8_t>(x & 0xF);
      uint8_t a1 = a ^ b;
      uint8_t b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (8 * a)) & 0xF);
      a = t[0][a1];
      b = t[1][b1];
      a1 = a ^ b;
      b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (8 * a)) & 0xF);
      q.Q[n][x] = static_cast<uint8_t>((t[3][b1] << 4) | t[2][a1]);
    }
  return q;
}

constexpr TTwofishQ kQ = MakeQ();

using gf256::Mul;

constexpr unsigned kMdsPoly = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPoly = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {{0x01, 0xEF, 0x5B, 0x5B},
                                {0x5B, 0xEF, 0xEF, 0x01},
                                {0xEF, 0x5B, 0x01, 0xEF},
                                {0xEF, 0x01, 0xEF, 0x5B}};

constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// MDS column j times the byte y, as a little-endian word.
constexpr uint32_t MdsColumn(int j, uint8_t y) {
  uint32_t z = 0;
  for (int i = 0; i < 4; ++i) z |= uint32_t{Mul(kMds[i][j], y, kMdsPoly)} << (8 * i);
  return z;
}

struct TMdsTables {
  uint32_t M[4][256]{};
};

constexpr TMdsTables MakeMds() {
  TMdsTables t;
  for (int j = 0; j < 4; ++j)
    for (int y = 0; y < 256; ++y) t.M[j][y] = MdsColumn(j, static_cast<uint8_t>(y));
  return t;
}

constexpr TMdsTables kMdsTables = MakeMds();

// Which of q0 / q1 each byte position goes through at each stage of h. Stage s (1..4) is the
// permutation applied just before the xor with key word L[s-1]; stage 0 is the final one. A key of
// k words starts at stage k.
constexpr uint8_t kQOrder[5][4] = {
    {1, 0, 1, 0},  // final
    {0, 0, 1, 1},  // before L[0]
    {0, 1, 0, 1},  // before L[1]
    {1, 1, 0, 0},  // before L[2]
    {1, 0, 0, 1},  // before L[3]
};

// The byte position j of h(X, L) before the MDS matrix, for a key of k words L[0..k-1].
inline uint8_t HByte(int j, uint8_t y, const uint32_t* l, int k) {
  for (int stage = k; stage >= 1; --stage)
    y = static_cast<uint8_t>(kQ.Q[kQOrder[stage][j]][y] ^ (l[stage - 1] >> (8 * j)));
  return kQ.Q[kQOrder[0][j]][y];
}

uint32_t H(uint32_t x, const uint32_t* l, int k) {
  uint32_t z = 0;
  for (int j = 0; j < 4; ++j)
    z ^= kMdsTables.M[j][HByte(j, static_cast<uint8_t>(x >> (8 * j)), l, k)];
  return z;
}

// The key-schedule area: g(X) as four tables, then the 40 round subkeys.
struct TTwofishSchedule {
  uint32_t G[4][256];
  uint32_t K[40];
};
static_assert(sizeof(TTwofishSchedule) == 4256);

inline uint32_t G(const TTwofishSchedule& s, uint32_t x) {
  return s.G[0][x & 0xFF] ^ s.G[1][(x >> 8) & 0xFF] ^ s.G[2][(x >> 16) & 0xFF] ^ s.G[3][x >> 24];
}

}  // namespace

constinit const TCipherClass TCipher_Twofish::Class = {
    "TCipher_Twofish",
    16,
    32,
    4256,
    "TCipher_Twofish.TestVector not implemented 26",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<TCipher> {
      return std::make_unique<TCipher_Twofish>(std::move(p));
    }};

TCipher_Twofish::TCipher_Twofish(std::shared_ptr<TProtection> protection)
    : TCipher(Class, std::move(protection)) {}

void TCipher_Twofish::SetupKey(const uint8_t* key, int32_t size) {
  uint8_t padded[32] = {};
  std::copy(key, key + size, padded);
  const int k = size <= 16 ? 2 : size <= 24 ? 3 : 4;  // key length in 64-bit units
  uint32_t even[4], odd[4], sbox[4];
  for (int i = 0; i < k; ++i) {
    even[i] = LoadLE32(padded + 8 * i);
    odd[i] = LoadLE32(padded + 8 * i + 4);
    // The S-box key words come from the RS code over each eight key bytes, used in reverse order.
    uint32_t s = 0;
    for (int row = 0; row < 4; ++row) {
      uint8_t v = 0;
      for (int c = 0; c < 8; ++c) v ^= Mul(kRs[row][c], padded[8 * i + c], kRsPoly);
      s |= uint32_t{v} << (8 * row);
    }
    sbox[k - 1 - i] = s;
  }
  TTwofishSchedule& sched = *UserArea<TTwofishSchedule>();
  constexpr uint32_t rho = 0x01010101;
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t a = H(2 * i * rho, even, k);
    const uint32_t b = std::rotl(H((2 * i + 1) * rho, odd, k), 8);
    sched.K[2 * i] = a + b;
    // The engine's odd subkeys take B shifted right by one bit where the published ones double it.
    sched.K[2 * i + 1] = std::rotl(a + (FStandardVariant ? 2 * b : b >> 1), 9);
  }
  for (int j = 0; j < 4; ++j)
    for (int x = 0; x < 256; ++x)
      sched.G[j][x] = kMdsTables.M[j][HByte(j, static_cast<uint8_t>(x), sbox, k)];
  WipeBuffer(padded, sizeof padded);
  WipeBuffer(even, sizeof even);
  WipeBuffer(odd, sizeof odd);
  WipeBuffer(sbox, sizeof sbox);
}

void TCipher_Twofish::EncryptBlock(void* block) {
  auto* io = static_cast<uint8_t*>(block);
  const TTwofishSchedule& s = *UserArea<TTwofishSchedule>();
  uint32_t r0 = LoadLE32(io) ^ s.K[0];
  uint32_t r1 = LoadLE32(io + 4) ^ s.K[1];
  uint32_t r2 = LoadLE32(io + 8) ^ s.K[2];
  uint32_t r3 = LoadLE32(io + 12) ^ s.K[3];
  for (int round = 0; round < 16; round += 2) {
    uint32_t t0 = G(s, r0), t1 = G(s, std::rotl(r1, 8));
    r2 = std::rotr(r2 ^ (t0 + t1 + s.K[2 * round + 8]), 1);
    r3 = std::rotl(r3, 1) ^ (t0 + 2 * t1 + s.K[2 * round + 9]);
    t0 = G(s, r2);
    t1 = G(s, std::rotl(r3, 8));
    r0 = std::rotr(r0 ^ (t0 + t1 + s.K[2 * round + 10]), 1);
    r1 = std::rotl(r1, 1) ^ (t0 + 2 * t1 + s.K[2 * round + 11]);
  }
  StoreLE32(io, r2 ^ s.K[4]);
  StoreLE32(io + 4, r3 ^ s.K[5]);
  StoreLE32(io + 8, r0 ^ s.K[6]);
  StoreLE32(io + 12, r1 ^ s.K[7]);
}

void TCipher_Twofish::DecryptBlock(void* block) {
  auto* io = static_cast<uint8_t*>(block);
  const TTwofishSchedule& s = *UserArea<TTwofishSchedule>();
  uint32_t r2 = LoadLE32(io) ^ s.K[4];
  uint32_t r3 = LoadLE32(io + 4) ^ s.K[5];
  uint32_t r0 = LoadLE32(io + 8) ^ s.K[6];
  uint32_t r1 = LoadLE32(io + 12) ^ s.K[7];
  for (int round = 14; round >= 0; round -= 2) {
    uint32_t t0 = G(s, r2), t1 = G(s, std::rotl(r3, 8));
    r0 = std::rotl(r0, 1) ^ (t0 + t1 + s.K[2 * round + 10]);
    r1 = std::rotr(r1 ^ (t0 + 2 * t1 + s.K[2 * round + 11]), 1);
    t0 = G(s, r0);
    t1 = G(s, std::rotl(r1, 8));
    r2 = std::rotl(r2, 1) ^ (t0 + t1 + s.K[2 * round + 8]);
    r3 = std::rotr(r3 ^ (t0 + 2 * t1 + s.K[2 * round + 9]), 1);
  }
  StoreLE32(io, r0 ^ s.K[0]);
  StoreLE32(io + 4, r1 ^ s.K[1]);
  StoreLE32(io + 8, r2 ^ s.K[2]);
  StoreLE32(io + 12, r3 ^ s.K[3]);
}

}  // namespace orv
