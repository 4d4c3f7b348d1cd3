// Arithmetic in GF(2^8) for building the ciphers' tables at compile time. An element is a byte;
// the field is given by its reduction polynomial with the x^8 bit included (0x11B for Rijndael).
#pragma once

#include <array>
#include <cstdint>

namespace orv::gf256 {

constexpr uint8_t Mul(uint8_t a, uint8_t b, unsigned poly) {
  unsigned r = 0, x = a;
  for (; b != 0; b >>= 1) {
    if (b & 1) r ^= x;
    x <<= 1;
    if (x & 0x100) x ^= poly;
  }
  return static_cast<uint8_t>(r);
}

// The multiplicative inverse of every element, 0 for 0. Built from the powers of a generator of
// the multiplicative group, found by trial, so that it stays cheap to evaluate at compile time.
constexpr std::array<uint8_t, 256> InverseTable(unsigned poly) {
  unsigned generator = 2;
  for (;; ++generator) {
    uint8_t p = 1;
    int order = 0;
    do {
      p = Mul(p, static_cast<uint8_t>(generator), poly);
      ++order;
    } while (p != 1);
    if (order == 255) break;
  }
  std::array<uint8_t, 255> power{};
  std::array<uint8_t, 256> log{};
  uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = p;
    log[p] = static_cast<uint8_t>(i);
    p = Mul(p, static_cast<uint8_t>(generator), poly);
  }
  std::array<uint8_t, 256> inverse{};
  for (int x = 1; x < 256; ++x) inverse[x] = power[(255 - log[x]) % 255];
  return inverse;
}

}  // namespace orv::gf256
