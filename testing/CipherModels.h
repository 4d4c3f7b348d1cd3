// Models of the engine's block ciphers and of its page encryption, written from their descriptions
// and built on OpenSSL's libcrypto where the algorithm is published, so that tests can pin the
// engine's bytes without taking them from the engine:
//   - ECB encryption and decryption by OpenSSL (AES, DES through triple DES with one key three
//     times, Blowfish from the legacy provider);
//   - the Rijndael key expansion for keys of 25 to 32 bytes (14 rounds), run through OpenSSL's AES
//     rounds, and the published AES-256 expansion beside it;
//   - Twofish with the published round subkeys or the engine's odd ones;
//   - the page encryption: cmCTS from a feedback of 0xFF bytes, a tail xored with E(F).
// A program using it links OpenSSL::Crypto.
#pragma once

#define OPENSSL_SUPPRESS_DEPRECATED  // AES_encrypt with round keys of our own
#include <openssl/aes.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orv::testing::model {

using TBytes = std::vector<uint8_t>;

// ---- OpenSSL ---------------------------------------------------------------------------------

// Loads the default and legacy providers once; the legacy one (DES, Blowfish) may be missing.
class TOpenSsl {
public:
  static TOpenSsl& Instance() {
    static TOpenSsl instance;
    return instance;
  }
  bool HasLegacy() const { return FLegacy != nullptr; }

  // ECB over whole blocks without padding; nullopt when the algorithm is not available.
  std::optional<TBytes> Ecb(const char* name, const TBytes& key, const TBytes& data,
                            bool encrypt) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (cipher == nullptr) return std::nullopt;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    TBytes out(data.size() + 64);
    int n = 0;
    const int enc = encrypt ? 1 : 0;
    bool ok = EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, enc, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size())) == 1 &&
              EVP_CipherInit_ex2(ctx, nullptr, key.data(), nullptr, enc, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size())) == 1;
    int total = n;
    ok = ok && EVP_CipherFinal_ex(ctx, out.data() + total, &n) == 1;
    total += n;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    if (!ok) return std::nullopt;
    out.resize(static_cast<size_t>(total));
    return out;
  }

private:
  TOpenSsl()
      : FDefault(OSSL_PROVIDER_load(nullptr, "default")),
        FLegacy(OSSL_PROVIDER_load(nullptr, "legacy")) {}
  ~TOpenSsl() {
    if (FLegacy) OSSL_PROVIDER_unload(FLegacy);
    if (FDefault) OSSL_PROVIDER_unload(FDefault);
  }
  OSSL_PROVIDER* FDefault;
  OSSL_PROVIDER* FLegacy;
};

// Single DES of one 8-byte block: triple DES with the key three times is single DES, and needs
// no legacy provider.
inline TBytes Des(const TBytes& key8, const TBytes& block, bool encrypt) {
  TBytes key = key8;
  key.insert(key.end(), key8.begin(), key8.end());
  key.insert(key.end(), key8.begin(), key8.end());
  return TOpenSsl::Instance().Ecb("DES-EDE3-ECB", key, block, encrypt).value();
}

inline std::array<uint8_t, 32> Sha256(const TBytes& data) {
  std::array<uint8_t, 32> digest{};
  SHA256(data.data(), data.size(), digest.data());
  return digest;
}

// ---- Finite-field helpers ---------------------------------------------------------------------

// Product in GF(2^8) modulo the polynomial (with its x^8 bit, 0x11B for AES).
inline uint8_t GfMul(uint8_t a, uint8_t b, unsigned poly) {
  unsigned x = a, product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= x;
    x <<= 1;
    if (x & 0x100) x ^= poly;
  }
  return static_cast<uint8_t>(product);
}

inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// ---- Rijndael ----------------------------------------------------------------------------------

// The AES S-box: the inverse in GF(2^8) (0 for 0), then the affine map of FIPS-197.
inline const std::array<uint8_t, 256>& AesSBox() {
  static const std::array<uint8_t, 256> box = [] {
    std::array<uint8_t, 256> s{};
    for (unsigned x = 0; x < 256; ++x) {
      uint8_t inverse = 0;
      for (unsigned y = 1; y < 256 && x != 0; ++y)
        if (GfMul(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x11B) == 1) {
          inverse = static_cast<uint8_t>(y);
          break;
        }
      auto rotl8 = [](uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); };
      s[x] = static_cast<uint8_t>(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^
                                  rotl8(inverse, 3) ^ rotl8(inverse, 4) ^ 0x63);
    }
    return s;
  }();
  return box;
}

using TWord = std::array<uint8_t, 4>;  // four bytes in key order

// The 60 round-key words of a 32-byte key. Each group of eight words comes from the one before:
// W0 ^= SubWord(RotWord(W7)) ^ Rcon, then W1..W7 each xor the word before it; the engine's form
// then does W4 ^= SubWord(W3) and chains W5..W7 again, where AES-256 chains only W1..W3 before
// W4 ^= SubWord(W3) and then W5..W7.
inline std::vector<TWord> RijndaelRoundKeys32(const TBytes& key32, bool published) {
  const auto& sbox = AesSBox();
  auto xorWord = [](TWord& w, const TWord& v) {
    for (int i = 0; i < 4; ++i) w[i] ^= v[i];
  };
  auto subWord = [&](TWord w) {
    for (auto& b : w) b = sbox[b];
    return w;
  };
  std::vector<TWord> words;
  for (int i = 0; i < 8; ++i) words.push_back({key32[4 * i], key32[4 * i + 1], key32[4 * i + 2],
                                              key32[4 * i + 3]});
  uint8_t rcon = 1;
  while (words.size() < 60) {
    TWord g[8];
    for (int i = 0; i < 8; ++i) g[i] = words[words.size() - 8 + i];
    TWord t = subWord({g[7][1], g[7][2], g[7][3], g[7][0]});
    t[0] ^= rcon;
    rcon = GfMul(rcon, 2, 0x11B);
    xorWord(g[0], t);
    const int firstPass = published ? 4 : 8;
    for (int i = 1; i < firstPass; ++i) xorWord(g[i], g[i - 1]);
    xorWord(g[4], subWord(g[3]));
    for (int i = 5; i < 8; ++i) xorWord(g[i], g[i - 1]);
    for (int i = 0; i < 8 && words.size() < 60; ++i) words.push_back(g[i]);
  }
  return words;
}

// One block through the AES rounds (OpenSSL's) with the given 15 round keys. How OpenSSL keeps a
// word in its key structure depends on its build; its own expansion of the published AES-256
// key shows which order it takes.
inline TBytes AesRounds14(const std::vector<TWord>& words, const TBytes& block) {
  static const bool bigEndianWords = [] {
    const TBytes probe(32, 0);
    AES_KEY reference{};
    AES_set_encrypt_key(probe.data(), 256, &reference);
    const TWord w = RijndaelRoundKeys32(probe, true)[8];
    return reference.rd_key[8] == ((uint32_t{w[0]} << 24) | (uint32_t{w[1]} << 16) |
                                   (uint32_t{w[2]} << 8) | w[3]);
  }();
  AES_KEY key{};
  for (size_t i = 0; i < words.size(); ++i) {
    const TWord& w = words[i];
    key.rd_key[i] = bigEndianWords ? (uint32_t{w[0]} << 24) | (uint32_t{w[1]} << 16) |
                                         (uint32_t{w[2]} << 8) | w[3]
                                   : (uint32_t{w[3]} << 24) | (uint32_t{w[2]} << 16) |
                                         (uint32_t{w[1]} << 8) | w[0];
  }
  key.rounds = 14;
  TBytes out(16);
  AES_encrypt(block.data(), out.data(), &key);
  return out;
}

// ---- Twofish -----------------------------------------------------------------------------------

class TTwofishModel {
public:
  // key of 16, 24 or 32 bytes; published false gives the engine's odd subkeys,
  // ROL(A + (B shr 1), 9) in place of ROL(A + 2B, 9).
  TTwofishModel(const TBytes& key, bool published) : FK(static_cast<int>(key.size()) / 8) {
    std::vector<uint32_t> me, mo;
    for (int i = 0; i < 2 * FK; ++i) (i % 2 == 0 ? me : mo).push_back(LoadWord(key, 4 * i));
    // S-box key words from the RS code, used in reverse order.
    for (int i = FK - 1; i >= 0; --i) FS.push_back(RsWord(key, 8 * i));
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t a = H(2 * i * 0x01010101u, me);
      const uint32_t b = Rol(H((2 * i + 1) * 0x01010101u, mo), 8);
      FSubkeys[2 * i] = a + b;
      FSubkeys[2 * i + 1] = Rol(published ? a + 2 * b : a + (b >> 1), 9);
    }
  }

  TBytes Encrypt(const TBytes& block) const {
    uint32_t r[4];
    for (int i = 0; i < 4; ++i) r[i] = LoadWord(block, 4 * i) ^ FSubkeys[i];
    for (int round = 0; round < 16; ++round) {
      const uint32_t t0 = H(r[0], FS), t1 = H(Rol(r[1], 8), FS);
      const uint32_t f0 = t0 + t1 + FSubkeys[2 * round + 8];
      const uint32_t f1 = t0 + 2 * t1 + FSubkeys[2 * round + 9];
      const uint32_t r2 = Ror(r[2] ^ f0, 1), r3 = Rol(r[3], 1) ^ f1;
      r[2] = r[0];
      r[3] = r[1];
      r[0] = r2;
      r[1] = r3;
    }
    const uint32_t c[4] = {r[2] ^ FSubkeys[4], r[3] ^ FSubkeys[5], r[0] ^ FSubkeys[6],
                           r[1] ^ FSubkeys[7]};
    TBytes out(16);
    for (int i = 0; i < 16; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(c[i / 4] >> (8 * (i % 4)));
    return out;
  }

private:
  static uint32_t LoadWord(const TBytes& bytes, int at) {
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | bytes[static_cast<size_t>(at + i)];
    return w;
  }

  // The permutations q0 and q1 from their four 4-bit tables each, written again from the
  // publication so that the model owes nothing to the engine's tables.
  static uint8_t Q(int which, uint8_t x) {
    static const uint8_t t[2][4][16] = {
        {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
         {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
         {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
         {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
        {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
         {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
         {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
         {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};
    auto ror4 = [](unsigned v) { return ((v >> 1) | (v << 3)) & 0xF; };
    unsigned a = x >> 4, b = x & 0xF;
    for (int step = 0; step < 2; ++step) {
      const unsigned a1 = a ^ b, b1 = (a ^ ror4(b) ^ (8 * a)) & 0xF;
      a = t[which][2 * step][a1];
      b = t[which][2 * step + 1][b1];
    }
    return static_cast<uint8_t>(16 * b + a);
  }

  // h(X, L): the q-permutations keyed by the words of L, then the MDS matrix (modulo 0x169).
  uint32_t H(uint32_t x, const std::vector<uint32_t>& l) const {
    uint8_t y[4];
    for (int i = 0; i < 4; ++i) y[i] = static_cast<uint8_t>(x >> (8 * i));
    auto key = [&](int word, int i) { return static_cast<uint8_t>(l[static_cast<size_t>(word)] >> (8 * i)); };
    if (FK == 4) {
      y[0] = Q(1, y[0]) ^ key(3, 0); y[1] = Q(0, y[1]) ^ key(3, 1);
      y[2] = Q(0, y[2]) ^ key(3, 2); y[3] = Q(1, y[3]) ^ key(3, 3);
    }
    if (FK >= 3) {
      y[0] = Q(1, y[0]) ^ key(2, 0); y[1] = Q(1, y[1]) ^ key(2, 1);
      y[2] = Q(0, y[2]) ^ key(2, 2); y[3] = Q(0, y[3]) ^ key(2, 3);
    }
    y[0] = Q(1, Q(0, Q(0, y[0]) ^ key(1, 0)) ^ key(0, 0));
    y[1] = Q(0, Q(0, Q(1, y[1]) ^ key(1, 1)) ^ key(0, 1));
    y[2] = Q(1, Q(1, Q(0, y[2]) ^ key(1, 2)) ^ key(0, 2));
    y[3] = Q(0, Q(1, Q(1, y[3]) ^ key(1, 3)) ^ key(0, 3));
    static const uint8_t mds[4][4] = {{0x01, 0xEF, 0x5B, 0x5B},
                                      {0x5B, 0xEF, 0xEF, 0x01},
                                      {0xEF, 0x5B, 0x01, 0xEF},
                                      {0xEF, 0x01, 0xEF, 0x5B}};
    uint32_t z = 0;
    for (int row = 0; row < 4; ++row) {
      uint8_t sum = 0;
      for (int col = 0; col < 4; ++col) sum ^= GfMul(mds[row][col], y[col], 0x169);
      z |= uint32_t{sum} << (8 * row);
    }
    return z;
  }

  // One S-box key word: the RS matrix (modulo 0x14D) times eight key bytes.
  static uint32_t RsWord(const TBytes& key, int at) {
    static const uint8_t rs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                                     {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                                     {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                                     {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};
    uint32_t word = 0;
    for (int row = 0; row < 4; ++row) {
      uint8_t sum = 0;
      for (int col = 0; col < 8; ++col)
        sum ^= GfMul(rs[row][col], key[static_cast<size_t>(at + col)], 0x14D);
      word |= uint32_t{sum} << (8 * row);
    }
    return word;
  }

  int FK;                    // key length in 64-bit words: 2, 3 or 4
  std::vector<uint32_t> FS;  // S-box key words, last first
  uint32_t FSubkeys[40];
};

// ---- Page encryption ---------------------------------------------------------------------------

// cmCTS over a page from a feedback of 0xFF bytes: whole blocks C = E(P xor F), F = C xor F; a
// tail of r bytes xored with the first r bytes of E(F).
inline TBytes PageModel(const std::function<TBytes(const TBytes&)>& encryptBlock, size_t blockSize,
                        const TBytes& plain) {
  TBytes f(blockSize, 0xFF), out = plain;
  size_t at = 0;
  for (; plain.size() - at >= blockSize; at += blockSize) {
    TBytes block(out.begin() + static_cast<ptrdiff_t>(at),
                 out.begin() + static_cast<ptrdiff_t>(at + blockSize));
    for (size_t i = 0; i < blockSize; ++i) block[i] ^= f[i];
    block = encryptBlock(block);
    for (size_t i = 0; i < blockSize; ++i) {
      out[at + i] = block[i];
      f[i] ^= block[i];
    }
  }
  const TBytes k = encryptBlock(f);
  for (size_t i = 0; at + i < plain.size(); ++i) out[at + i] ^= k[i];
  return out;
}

}  // namespace orv::testing::model
