// TCipher_1DES, TCipher_3DES and TCipher_3TDES. The DES core works on the two 32-bit halves of a
// block; the round function is eight look-ups in tables that combine each S-box with the P
// permutation, and the initial and final permutations are byte-wise look-ups.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/foundations/OrvBlockCiphers.h"

namespace orv {

namespace {

// The tables of the DES publication; bit positions count from 1 at the most significant bit.
// clang-format off
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Entry i names the input bit that becomes output bit i + 1: output bit 1 comes from input bit 16.
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// The first 28 entries fill C, the other 28 fill D. Bits 8, 16, ... 64 do not occur, which is why
// the parity bits of a key have no effect.
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Positions 1 to 28 lie in C and 29 to 56 in D, so the first four six-bit groups of a round key
// come from C and the last four from D.
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn: after round 16 C and D are back where they began.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 values stored one after the other, in the order that row * 16 +
// column expects.
constexpr uint8_t kSBox[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11}};
// clang-format on

// A bit permutation of 64 bits as eight tables, one per input byte: the output is the or of the
// eight looked-up words. table[i] is the input bit (1 = most significant) that becomes output bit
// i + 1.
struct TBytePermutation {
  // The first index is the input byte, 0 being the most significant; the second is that byte's
  // value.
  uint64_t T[8][256]{};
};

constexpr TBytePermutation MakeBytePermutation(const std::array<uint8_t, 64>& table) {
  TBytePermutation p;
  for (int i = 0; i < 64; ++i) {
    // For i = 0, kIP gives 58, so from = 57: byte 7, shift 6. Each value of that byte with bit
    // 0x40 set then contributes output bit 63, the most significant.
    const int from = table[i] - 1;
    for (int value = 0; value < 256; ++value)
      if ((value >> (7 - from % 8)) & 1) p.T[from / 8][value] |= uint64_t{1} << (63 - i);
  }
  return p;
}

constexpr std::array<uint8_t, 64> kIPArray = std::to_array(kIP);
constexpr std::array<uint8_t, 64> kFPArray = [] {
  std::array<uint8_t, 64> inverse{};
  // If input bit 58 became output bit 1, the inverse must send bit 1 back to 58: kIP[0] = 58 sets
  // inverse[57] = 1.
  for (int i = 0; i < 64; ++i) inverse[kIP[i] - 1] = static_cast<uint8_t>(i + 1);
  return inverse;
}();

constexpr TBytePermutation kInitialPermutation = MakeBytePermutation(kIPArray);
constexpr TBytePermutation kFinalPermutation = MakeBytePermutation(kFPArray);

// SP[i][x]: S-box i applied to the six bits x, its four output bits put in their place and moved
// by P.
struct TSPTables {
  uint32_t SP[8][64]{};
};

// P merely moves bits, so permuting the four output bits of each box separately and combining the
// eight results equals permuting the whole word once. That lets a round do S-boxes and P in one
// look-up per box.
constexpr TSPTables MakeSPTables() {
  TSPTables t;
  for (int box = 0; box < 8; ++box)
    for (int x = 0; x < 64; ++x) {
      // The outer two of the six bits choose the row, the inner four the column. For x = 27
      // (011011) the row is 1 and the column 13, which in box 0 holds 5.
      const int row = ((x >> 4) & 2) | (x & 1);
      const int column = (x >> 1) & 0xF;
      // Box 0 fills the top four bits and box 7 the lowest, so the boxes' outputs never overlap.
      const uint32_t s = uint32_t{kSBox[box][row * 16 + column]} << (28 - 4 * box);
      // Going on with box 0 and x = 27: s = 0x50000000 has bits 2 and 4 set, which P sends to
      // output bits 17 and 31, so the entry is 0x00008002.
      uint32_t p = 0;
      for (int i = 0; i < 32; ++i)
        if ((s >> (32 - kP[i])) & 1) p |= uint32_t{1} << (31 - i);
      t.SP[box][x] = p;
    }
  return t;
}

constexpr TSPTables kSP = MakeSPTables();

// One DES key schedule: the eight six-bit groups of each round key, for encryption and, in
// reverse round order, for decryption.
struct TDesKeys {
  // Indexed by round, then S-box; each byte holds six key bits in its low end, ready to be
  // combined with a table index.
  uint8_t Encrypt[16][8];
  uint8_t Decrypt[16][8];
};
// The 256 and 768 in the class records below are one and three of these schedules. A change of the
// layout has to be carried over to them.
static_assert(sizeof(TDesKeys) == 256);

// Each byte of v selects a word holding just the output bits that come from it, so combining the
// eight words with or loses nothing.
uint64_t Permute(const TBytePermutation& p, uint64_t v) {
  uint64_t out = 0;
  for (int byte = 0; byte < 8; ++byte) out |= p.T[byte][(v >> (56 - 8 * byte)) & 0xFF];
  return out;
}

void MakeDesKeys(const uint8_t key[8], TDesKeys& keys) {
  uint64_t k = 0;
  // The first key byte ends up most significant, so that bit n of the published numbering is
  // reached by a shift of 64 - n.
  for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
  // C and D, 28 bits each, the first bits of PC1 most significant.
  uint32_t c = 0, d = 0;
  for (int i = 0; i < 28; ++i) {
    c = (c << 1) | static_cast<uint32_t>((k >> (64 - kPC1[i])) & 1);
    d = (d << 1) | static_cast<uint32_t>((k >> (64 - kPC1[28 + i])) & 1);
  }
  // The rotations accumulate: C and D carry over from one round to the next, so the rounds must
  // run in ascending order here even for the decryption keys.
  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < kShifts[round]; ++s) {
      // A rotation within 28 bits: c >> 27 brings the top bit round to the bottom, and the mask
      // drops the copy that moved up to bit 28.
      c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
    }
    // The joined value has 56 bits, which is why the PC2 positions are subtracted from 56 and not
    // 64.
    const uint64_t cd = (uint64_t{c} << 28) | d;
    for (int group = 0; group < 8; ++group) {
      uint8_t bits = 0;
      for (int j = 0; j < 6; ++j)
        bits = static_cast<uint8_t>((bits << 1) | ((cd >> (56 - kPC2[6 * group + j])) & 1));
      keys.Encrypt[round][group] = bits;
      // Decryption is the same pass with the round keys reversed: the key of round 0 goes to row
      // 15.
      keys.Decrypt[15 - round][group] = bits;
    }
  }
}

// One DES pass over an 8-byte block with the round keys in the order given.
void DesCore(uint8_t* block, const uint8_t (*roundKeys)[8]) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | block[i];
  v = Permute(kInitialPermutation, v);
  uint32_t left = static_cast<uint32_t>(v >> 32);
  uint32_t right = static_cast<uint32_t>(v);
  for (int round = 0; round < 16; ++round) {
    // The expansion E gives the six-bit groups of R rotated: group i is bits 4i .. 4i+5, counting
    // the last bit as bit 0.
    const uint32_t t = std::rotr(right, 1);
    const uint8_t* k = roundKeys[round];
    uint32_t f = 0;
    // Box 0 rotates R left by 5 in total, giving its bits 32, 1, 2, 3, 4, 5; box 7 reaches a count
    // of 34, which std::rotl takes as 2, and gets bits 28 to 32 and 1. The key bits are applied
    // before the look-up because the S-box has to see the mixed value.
    for (int box = 0; box < 8; ++box) f ^= kSP.SP[box][(std::rotl(t, 6 + 4 * box) & 0x3F) ^ k[box]];
    // Computed before left is overwritten, since the old left half is still needed.
    const uint32_t next = left ^ f;
    left = right;
    right = next;
  }
  // The halves are joined right first, which undoes the swap of the last round. Without this the
  // same function could not decrypt by taking the round keys in reverse order.
  v = Permute(kFinalPermutation, (uint64_t{right} << 32) | left);
  // Runs from the last byte to the first because the lowest byte of v is the last byte of the
  // block.
  for (int i = 7; i >= 0; --i, v >>= 8) block[i] = static_cast<uint8_t>(v);
}

// Bytes 4..7 and 8..11 of a 24-byte block change places.
void ExchangeMiddle(uint8_t* block) {
  // The first copy into the block overwrites bytes 4..7, so they are kept here. Doing the exchange
  // twice restores the block, so both directions can use it.
  uint8_t t[4];
  std::memcpy(t, block + 4, 4);
  std::memcpy(block + 4, block + 8, 4);
  std::memcpy(block + 8, t, 4);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCipher_1DES

constinit const TCipherClass TCipher_1DES::Class = {
    "TCipher_1DES",
    8,
    8,
    256,
    "TCipher_1DES.TestVector not implemented",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<TCipher> {
      return std::make_unique<TCipher_1DES>(std::move(p));
    }};

TCipher_1DES::TCipher_1DES(std::shared_ptr<TProtection> protection)
    : TCipher(Class, std::move(protection)) {}

// Key bytes beyond the eighth are ignored. The schedules for both directions are made at once, so
// the block methods do no key work.
void TCipher_1DES::SetupKey(const uint8_t* key, int32_t size) {
  uint8_t padded[8] = {};
  std::copy(key, key + std::min(size, 8), padded);
  MakeDesKeys(padded, *UserArea<TDesKeys>());
  // The padded copy holds the raw key and would otherwise stay behind on the stack.
  WipeBuffer(padded, sizeof padded);
}

void TCipher_1DES::EncryptBlock(void* block) {
  DesCore(static_cast<uint8_t*>(block), UserArea<TDesKeys>()->Encrypt);
}

void TCipher_1DES::DecryptBlock(void* block) {
  DesCore(static_cast<uint8_t*>(block), UserArea<TDesKeys>()->Decrypt);
}

// ---------------------------------------------------------------------------------------------
// TCipher_3DES

constinit const TCipherClass TCipher_3DES::Class = {
    "TCipher_3DES",
    8,
    24,
    768,
    "TCipher_3DES.TestVector not implemented 24",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<TCipher> {
      return std::make_unique<TCipher_3DES>(std::move(p));
    }};

TCipher_3DES::TCipher_3DES(std::shared_ptr<TProtection> protection)
    : TCipher_1DES(Class, std::move(protection)) {}

void TCipher_3DES::SetupKey(const uint8_t* key, int32_t size) {
  uint8_t padded[24] = {};
  std::copy(key, key + std::min(size, 24), padded);
  TDesKeys* keys = UserArea<TDesKeys>();
  // A 10-byte key gives k1 eight bytes, k2 two bytes and six zeros, and k3 zeros throughout. The
  // three schedules lie side by side in the user area, in the order the block methods index them.
  for (int i = 0; i < 3; ++i) MakeDesKeys(padded + 8 * i, keys[i]);
  WipeBuffer(padded, sizeof padded);
}

// The middle pass runs backwards, so with k1 equal to k2 the first two passes cancel and the
// result is single DES under k3.
void TCipher_3DES::EncryptBlock(void* block) {
  auto* b = static_cast<uint8_t*>(block);
  const TDesKeys* keys = UserArea<TDesKeys>();
  DesCore(b, keys[0].Encrypt);
  DesCore(b, keys[1].Decrypt);
  DesCore(b, keys[2].Encrypt);
}

// Undoes the passes last to first, each with the opposite schedule of the same key.
void TCipher_3DES::DecryptBlock(void* block) {
  auto* b = static_cast<uint8_t*>(block);
  const TDesKeys* keys = UserArea<TDesKeys>();
  DesCore(b, keys[2].Decrypt);
  DesCore(b, keys[1].Encrypt);
  DesCore(b, keys[0].Decrypt);
}

// ---------------------------------------------------------------------------------------------
// TCipher_3TDES

constinit const TCipherClass TCipher_3TDES::Class = {
    "TCipher_3TDES",
    24,
    24,
    768,
    "TCipher_3TDES.TestVector not implemented 25",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<TCipher> {
      return std::make_unique<TCipher_3TDES>(std::move(p));
    }};

// Key set-up is inherited from TCipher_3DES; what this class changes is the class record, with its
// 24-byte block, and the two block methods.
TCipher_3TDES::TCipher_3TDES(std::shared_ptr<TProtection> protection)
    : TCipher_3DES(Class, std::move(protection)) {}

// The exchange swaps the second half of sub-block 0 with the first half of sub-block 1, so after
// the later layers these two depend on each other's input. Bytes 16..23 are never moved: sub-block
// 2 comes out as plain triple DES in either variant.
void TCipher_3TDES::EncryptBlock(void* block) {
  auto* b = static_cast<uint8_t*>(block);
  const TDesKeys* keys = UserArea<TDesKeys>();
  for (int i = 0; i < 3; ++i) DesCore(b + 8 * i, keys[0].Encrypt);
  if (!FStandardVariant) ExchangeMiddle(b);
  for (int i = 0; i < 3; ++i) DesCore(b + 8 * i, keys[1].Decrypt);
  if (!FStandardVariant) ExchangeMiddle(b);
  for (int i = 0; i < 3; ++i) DesCore(b + 8 * i, keys[2].Encrypt);
}

// Mirrors EncryptBlock with the keys taken in reverse; the exchange is its own inverse and stays
// between the layers. FStandardVariant is read for every block, so it must have the value the
// block was encrypted with.
void TCipher_3TDES::DecryptBlock(void* block) {
  auto* b = static_cast<uint8_t*>(block);
  const TDesKeys* keys = UserArea<TDesKeys>();
  for (int i = 0; i < 3; ++i) DesCore(b + 8 * i, keys[2].Decrypt);
  if (!FStandardVariant) ExchangeMiddle(b);
  for (int i = 0; i < 3; ++i) DesCore(b + 8 * i, keys[1].Encrypt);
  if (!FStandardVariant) ExchangeMiddle(b);
  for (int i = 0; i < 3; ++i) DesCore(b + 8 * i, keys[0].Decrypt);
}

}  // namespace orv
