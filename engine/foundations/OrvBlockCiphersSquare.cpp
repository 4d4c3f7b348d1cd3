// TCipher_Square: the Square cipher, 8 rounds over a 4 x 4 byte state.
//
// The state's row i is bytes 4i..4i+3 of the block. Square = rho[k8] ... rho[k1] sigma[k0]
// theta^-1, where a round rho[k] = sigma[k] pi gamma theta: theta multiplies each row by the
// polynomial c(x) = 2 + x + x^2 + 3x^3 modulo x^4 + 1, gamma substitutes every byte, pi transposes
// the state and sigma[k] adds the round key. With theta applied to the round keys k0..k7, theta of
// one round and gamma and pi of the next fold into four tables of 256 words:
//   T0 = P xor theta(k0);  Tt = theta pi gamma(Tt-1) xor theta(kt), t = 1..7;
//   C = pi gamma(T7) xor k8.
// Decryption runs the same shape backwards with theta^-1 and the inverse S-box over the keys
// k8, k7, ..., k1 and finally theta(k0).
#include <algorithm>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvGaloisField.h"

namespace orv {

namespace {

constexpr unsigned kSquarePoly = 0x1F5;  // x^8 + x^7 + x^6 + x^5 + x^4 + x^2 + 1

constexpr uint8_t GfMul(uint8_t a, uint8_t b) { return gf256::Mul(a, b, kSquarePoly); }

// The coefficients of c(x) and of its inverse d(x) modulo x^4 + 1.
constexpr uint8_t kTheta[4] = {0x02, 0x01, 0x01, 0x03};
constexpr uint8_t kThetaInverse[4] = {0x0E, 0x09, 0x0D, 0x0B};

constexpr bool ThetaInverseHolds() {
  for (int j = 0; j < 4; ++j) {
    uint8_t sum = 0;
    for (int k = 0; k < 4; ++k) sum ^= GfMul(kTheta[(j - k + 4) % 4], kThetaInverse[k]);
    if (sum != (j == 0 ? 1 : 0)) return false;
  }
  return true;
}
static_assert(ThetaInverseHolds());

// gamma: the multiplicative inverse (0 for 0), then the affine map that sends bit k of the inverse
// to kAffineColumn[k], plus the constant 0xB1.
constexpr uint8_t kAffineColumn[8] = {0x7F, 0xDA, 0xBC, 0x78, 0xF0, 0x60, 0xC0, 0x80};
constexpr uint8_t kAffineConstant = 0xB1;

struct TSquareTables {
  uint8_t S[256]{};
  uint8_t Si[256]{};
  uint32_t Te[4][256]{};  // Te[k][x]: byte j = c(j-k) * S[x]
  uint32_t Td[4][256]{};  // Td[k][x]: byte j = d(j-k) * Si[x]
};

constexpr TSquareTables MakeSquareTables() {
  TSquareTables t;
  const std::array<uint8_t, 256> inverses = gf256::InverseTable(kSquarePoly);
  for (int x = 0; x < 256; ++x) {
    const uint8_t inverse = inverses[x];
    uint8_t s = kAffineConstant;
    for (int k = 0; k < 8; ++k)
      if ((inverse >> k) & 1) s ^= kAffineColumn[k];
    t.S[x] = s;
    t.Si[s] = static_cast<uint8_t>(x);
  }
  for (int k = 0; k < 4; ++k)
    for (int x = 0; x < 256; ++x) {
      uint32_t e = 0, d = 0;
      for (int j = 0; j < 4; ++j) {
        e |= uint32_t{GfMul(kTheta[(j - k + 4) % 4], t.S[x])} << (8 * j);
        d |= uint32_t{GfMul(kThetaInverse[(j - k + 4) % 4], t.Si[x])} << (8 * j);
      }
      t.Te[k][x] = e;
      t.Td[k][x] = d;
    }
  return t;
}

constexpr TSquareTables kSquare = MakeSquareTables();

// A state or round key: four rows, byte j of a row in bits 8j..8j+7.
using TSquareRows = uint32_t[4];

// theta over each row.
void ApplyTheta(const TSquareRows in, TSquareRows out) {
  for (int i = 0; i < 4; ++i) {
    uint32_t row = 0;
    for (int j = 0; j < 4; ++j) {
      uint8_t b = 0;
      for (int k = 0; k < 4; ++k)
        b ^= GfMul(kTheta[(j - k + 4) % 4], static_cast<uint8_t>(in[i] >> (8 * k)));
      row |= uint32_t{b} << (8 * j);
    }
    out[i] = row;
  }
}

// The key-schedule area: the round keys in the order encryption uses them, then those of
// decryption.
struct TSquareSchedule {
  uint32_t Encrypt[9][4];
  uint32_t Decrypt[9][4];
};
static_assert(sizeof(TSquareSchedule) == 288);

inline uint8_t Byte(uint32_t w, int j) { return static_cast<uint8_t>(w >> (8 * j)); }

// One folded round: row i of the result takes byte i of every row through the tables.
inline void Round(const uint32_t (&table)[4][256], const uint32_t in[4], uint32_t out[4],
                  const uint32_t key[4]) {
  for (int i = 0; i < 4; ++i)
    out[i] = table[0][Byte(in[0], i)] ^ table[1][Byte(in[1], i)] ^ table[2][Byte(in[2], i)] ^
             table[3][Byte(in[3], i)] ^ key[i];
}

// The last round: substitution and transposition only.
inline void LastRound(const uint8_t (&box)[256], const uint32_t in[4], uint32_t out[4],
                      const uint32_t key[4]) {
  for (int i = 0; i < 4; ++i)
    out[i] = (uint32_t{box[Byte(in[0], i)]} | uint32_t{box[Byte(in[1], i)]} << 8 |
              uint32_t{box[Byte(in[2], i)]} << 16 | uint32_t{box[Byte(in[3], i)]} << 24) ^
             key[i];
}

void Crypt(const uint32_t (&table)[4][256], const uint8_t (&box)[256], const uint32_t (*keys)[4],
           uint8_t* io) {
  uint32_t a[4], b[4];
  for (int i = 0; i < 4; ++i) a[i] = LoadLE32(io + 4 * i) ^ keys[0][i];
  for (int round = 1; round < 8; ++round) {
    Round(table, a, b, keys[round]);
    std::copy(b, b + 4, a);
  }
  LastRound(box, a, b, keys[8]);
  for (int i = 0; i < 4; ++i) StoreLE32(io + 4 * i, b[i]);
}

}  // namespace

constinit const TCipherClass TCipher_Square::Class = {
    "TCipher_Square",
    16,
    16,
    288,
    "TCipher_Square.TestVector not implemented 27",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<TCipher> {
      return std::make_unique<TCipher_Square>(std::move(p));
    }};

TCipher_Square::TCipher_Square(std::shared_ptr<TProtection> protection)
    : TCipher(Class, std::move(protection)) {}

void TCipher_Square::SetupKey(const uint8_t* key, int32_t size) {
  uint8_t padded[16] = {};
  std::copy(key, key + size, padded);
  uint32_t k[9][4];
  for (int i = 0; i < 4; ++i) k[0][i] = LoadLE32(padded + 4 * i);
  // The key evolution: the new first row is the last row rotated by one byte to the left, xored
  // with the first row and a constant that doubles from 1 (in byte 0); each further row is xored
  // with the new row before it.
  uint8_t constant = 1;
  for (int t = 1; t <= 8; ++t) {
    k[t][0] = k[t - 1][0] ^ std::rotr(k[t - 1][3], 8) ^ constant;
    for (int i = 1; i < 4; ++i) k[t][i] = k[t - 1][i] ^ k[t][i - 1];
    constant = static_cast<uint8_t>(constant << 1);
  }
  TSquareSchedule& s = *UserArea<TSquareSchedule>();
  for (int t = 0; t < 8; ++t) ApplyTheta(k[t], s.Encrypt[t]);
  std::copy(k[8], k[8] + 4, s.Encrypt[8]);
  for (int t = 0; t < 8; ++t) std::copy(k[8 - t], k[8 - t] + 4, s.Decrypt[t]);
  ApplyTheta(k[0], s.Decrypt[8]);
  WipeBuffer(padded, sizeof padded);
  WipeBuffer(k, sizeof k);
}

void TCipher_Square::EncryptBlock(void* block) {
  Crypt(kSquare.Te, kSquare.S, UserArea<TSquareSchedule>()->Encrypt, static_cast<uint8_t*>(block));
}

void TCipher_Square::DecryptBlock(void* block) {
  Crypt(kSquare.Td, kSquare.Si, UserArea<TSquareSchedule>()->Decrypt, static_cast<uint8_t*>(block));
}

}  // namespace orv
