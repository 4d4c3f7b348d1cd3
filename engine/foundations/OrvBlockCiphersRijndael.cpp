// TCipher_Rijndael: the AES rounds over table look-ups, or on the processor's AES instructions
// where it has them, with the AES key expansion for keys of up to 24 bytes and the engine's own
// 14-round expansion for longer keys. Both forms of the rounds take the same expanded round keys.
#include <immintrin.h>

#include <algorithm>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvGaloisField.h"

namespace orv {

namespace {

constexpr unsigned kAesPoly = 0x11B;  // x^8 + x^4 + x^3 + x + 1

constexpr uint8_t GfMul(uint8_t a, uint8_t b) { return gf256::Mul(a, b, kAesPoly); }

constexpr uint8_t Rotl8(uint8_t v, int s) {
  return static_cast<uint8_t>((v << s) | (v >> (8 - s)));
}

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | b3;
}

// The S-box and its inverse, and the round tables: Te[0][x] is the MixColumns column of S[x],
// Td[0][x] the InvMixColumns column of Si[x]; tables 1 to 3 are the same words rotated by one,
// two and three bytes.
struct TAesTables {
  uint8_t S[256]{};
  uint8_t Si[256]{};
  uint32_t Te[4][256]{};
  uint32_t Td[4][256]{};
};

constexpr TAesTables MakeAesTables() {
  TAesTables t;
  const std::array<uint8_t, 256> inverses = gf256::InverseTable(kAesPoly);
  for (int x = 0; x < 256; ++x) {
    const uint8_t inverse = inverses[x];
    const uint8_t s = inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^ Rotl8(inverse, 3) ^
                      Rotl8(inverse, 4) ^ 0x63;
    t.S[x] = s;
    t.Si[s] = static_cast<uint8_t>(x);
  }
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = t.S[x];
    const uint8_t si = t.Si[x];
    const uint32_t e = Word(GfMul(s, 2), s, s, GfMul(s, 3));
    const uint32_t d = Word(GfMul(si, 14), GfMul(si, 9), GfMul(si, 13), GfMul(si, 11));
    for (int k = 0; k < 4; ++k) {
      t.Te[k][x] = std::rotr(e, 8 * k);
      t.Td[k][x] = std::rotr(d, 8 * k);
    }
  }
  return t;
}

constexpr TAesTables kAes = MakeAesTables();

constexpr int kMaxRoundKeyWords = 60;

// The key-schedule area: encryption round keys, then decryption round keys in the order they are
// used (the encryption keys backwards, InvMixColumns applied to the inner rounds).
struct TRijndaelSchedule {
  uint32_t Encrypt[kMaxRoundKeyWords];
  uint32_t Decrypt[kMaxRoundKeyWords];
};
static_assert(sizeof(TRijndaelSchedule) == 480);

inline uint32_t SubWord(uint32_t w) {
  return Word(kAes.S[w >> 24], kAes.S[(w >> 16) & 0xFF], kAes.S[(w >> 8) & 0xFF], kAes.S[w & 0xFF]);
}

inline uint32_t InvMixColumn(uint32_t w) {
  return kAes.Td[0][kAes.S[w >> 24]] ^ kAes.Td[1][kAes.S[(w >> 16) & 0xFF]] ^
         kAes.Td[2][kAes.S[(w >> 8) & 0xFF]] ^ kAes.Td[3][kAes.S[w & 0xFF]];
}

// The AES key expansion for a key of nk words (4, 6 or 8) into `words` round-key words.
void ExpandStandard(uint32_t* w, int nk, int words) {
  uint8_t rcon = 1;
  for (int i = nk; i < words; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubWord(std::rotl(temp, 8)) ^ (uint32_t{rcon} << 24);
      rcon = GfMul(rcon, 2);
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
}

// The engine's expansion of a 32-byte key. Each group of eight words is made from the previous
// group in place: the first word takes the rotated and substituted last word and the round
// constant, then every further word is chained to the one before it; only after that does the
// fifth word take the substituted fourth, and the last three are chained once more. (AES-256
// chains the last four words only once, after the substitution.)
void ExpandLongKey(uint32_t* w, int words) {
  uint8_t rcon = 1;
  for (int base = 8; base < words; base += 8) {
    uint32_t g[8];
    std::copy(w + base - 8, w + base, g);
    g[0] ^= SubWord(std::rotl(g[7], 8)) ^ (uint32_t{rcon} << 24);
    rcon = GfMul(rcon, 2);
    for (int i = 1; i < 8; ++i) g[i] ^= g[i - 1];
    g[4] ^= SubWord(g[3]);
    for (int i = 5; i < 8; ++i) g[i] ^= g[i - 1];
    std::copy(g, g + std::min(8, words - base), w + base);
  }
}

// The rounds on the AES instructions. A round-key word holds its four bytes most significant
// first, as the tables use them; the instructions take a round key as 16 bytes in order, so each
// word's bytes are reversed on loading. The decryption keys are already those of the equivalent
// inverse cipher (InvMixColumns applied to the inner rounds), which AESDEC expects.
__attribute__((target("aes,ssse3"))) inline __m128i LoadRoundKey(const uint32_t* words) {
  const __m128i reverseWordBytes = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)),
                          reverseWordBytes);
}

// One block through every round, encrypting or decrypting.
template <bool Encrypt>
__attribute__((target("aes,ssse3"))) void CodeWithInstructions(uint8_t* io, const uint32_t* rk,
                                                                int rounds) {
  __m128i state = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(io)),
                                LoadRoundKey(rk));
  for (int round = 1; round < rounds; ++round) {
    const __m128i key = LoadRoundKey(rk + 4 * round);
    state = Encrypt ? _mm_aesenc_si128(state, key) : _mm_aesdec_si128(state, key);
  }
  const __m128i last = LoadRoundKey(rk + 4 * rounds);
  state = Encrypt ? _mm_aesenclast_si128(state, last) : _mm_aesdeclast_si128(state, last);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(io), state);
}

// Blocks decrypted side by side: the instructions of one block wait on each other, those of
// different blocks do not, so eight blocks take little longer than one.
__attribute__((target("aes,ssse3"))) void DecryptWithInstructions(uint8_t* blocks, int32_t count,
                                                                   const uint32_t* rk,
                                                                   int rounds) {
  __m128i keys[15];
  for (int round = 0; round <= rounds; ++round) keys[round] = LoadRoundKey(rk + 4 * round);
  constexpr int32_t kLanes = 8;
  auto* io = reinterpret_cast<__m128i*>(blocks);
  int32_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    __m128i state[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
      state[lane] = _mm_xor_si128(_mm_loadu_si128(io + i + lane), keys[0]);
    for (int round = 1; round < rounds; ++round)
      for (int lane = 0; lane < kLanes; ++lane)
        state[lane] = _mm_aesdec_si128(state[lane], keys[round]);
    for (int lane = 0; lane < kLanes; ++lane)
      _mm_storeu_si128(io + i + lane, _mm_aesdeclast_si128(state[lane], keys[rounds]));
  }
  for (; i < count; ++i) {
    __m128i state = _mm_xor_si128(_mm_loadu_si128(io + i), keys[0]);
    for (int round = 1; round < rounds; ++round) state = _mm_aesdec_si128(state, keys[round]);
    _mm_storeu_si128(io + i, _mm_aesdeclast_si128(state, keys[rounds]));
  }
}

// Blocks encrypted in a chaining mode: one after the other, since each needs the ciphertext of
// the one before, but with the round keys loaded once and the feedback kept in a register.
__attribute__((target("aes,ssse3"))) void EncryptChainedWithInstructions(
    uint8_t* blocks, int32_t count, uint8_t* feedback, bool xorFeedback, const uint32_t* rk,
    int rounds) {
  __m128i keys[15];
  for (int round = 0; round <= rounds; ++round) keys[round] = LoadRoundKey(rk + 4 * round);
  auto* io = reinterpret_cast<__m128i*>(blocks);
  __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(feedback));
  for (int32_t i = 0; i < count; ++i) {
    __m128i state = _mm_xor_si128(_mm_xor_si128(_mm_loadu_si128(io + i), chain), keys[0]);
    for (int round = 1; round < rounds; ++round) state = _mm_aesenc_si128(state, keys[round]);
    state = _mm_aesenclast_si128(state, keys[rounds]);
    _mm_storeu_si128(io + i, state);
    chain = xorFeedback ? _mm_xor_si128(chain, state) : state;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(feedback), chain);
}

}  // namespace

bool TCipher_Rijndael::ProcessorHasAesInstructions() {
  static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("ssse3");
  return has;
}

constinit const TCipherClass TCipher_Rijndael::Class = {
    "TCipher_Rijndael",
    16,
    32,
    480,
    "TCipher_Rijndael.TestVector not implemented 20",
    [](std::shared_ptr<TProtection> p) -> std::unique_ptr<TCipher> {
      return std::make_unique<TCipher_Rijndael>(std::move(p));
    }};

TCipher_Rijndael::TCipher_Rijndael(std::shared_ptr<TProtection> protection)
    : TCipher(Class, std::move(protection)) {}

void TCipher_Rijndael::SetupKey(const uint8_t* key, int32_t size) {
  uint8_t padded[32] = {};
  std::copy(key, key + size, padded);
  const int nk = size <= 16 ? 4 : size <= 24 ? 6 : 8;
  FRounds = nk + 6;
  const int words = 4 * (FRounds + 1);
  auto* schedule = UserArea<TRijndaelSchedule>();
  uint32_t* w = schedule->Encrypt;
  for (int i = 0; i < nk; ++i) w[i] = LoadBE32(padded + 4 * i);
  if (nk == 8 && !FStandardVariant)
    ExpandLongKey(w, words);
  else
    ExpandStandard(w, nk, words);
  uint32_t* d = schedule->Decrypt;
  for (int round = 0; round <= FRounds; ++round)
    for (int c = 0; c < 4; ++c) {
      const uint32_t k = w[4 * (FRounds - round) + c];
      d[4 * round + c] = (round == 0 || round == FRounds) ? k : InvMixColumn(k);
    }
  WipeBuffer(padded, sizeof padded);
}

void TCipher_Rijndael::EncryptBlock(void* block) {
  auto* io = static_cast<uint8_t*>(block);
  const uint32_t* rk = UserArea<TRijndaelSchedule>()->Encrypt;
  if (FUseAesInstructions) {
    CodeWithInstructions<true>(io, rk, FRounds);
    return;
  }
  const auto& te = kAes.Te;
  uint32_t s0 = LoadBE32(io) ^ rk[0];
  uint32_t s1 = LoadBE32(io + 4) ^ rk[1];
  uint32_t s2 = LoadBE32(io + 8) ^ rk[2];
  uint32_t s3 = LoadBE32(io + 12) ^ rk[3];
  for (int round = 1; round < FRounds; ++round) {
    rk += 4;
    const uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xFF] ^ te[2][(s2 >> 8) & 0xFF] ^
                        te[3][s3 & 0xFF] ^ rk[0];
    const uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xFF] ^ te[2][(s3 >> 8) & 0xFF] ^
                        te[3][s0 & 0xFF] ^ rk[1];
    const uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xFF] ^ te[2][(s0 >> 8) & 0xFF] ^
                        te[3][s1 & 0xFF] ^ rk[2];
    const uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xFF] ^ te[2][(s1 >> 8) & 0xFF] ^
                        te[3][s2 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const uint8_t* S = kAes.S;
  StoreBE32(io, Word(S[s0 >> 24], S[(s1 >> 16) & 0xFF], S[(s2 >> 8) & 0xFF], S[s3 & 0xFF]) ^ rk[0]);
  StoreBE32(io + 4,
            Word(S[s1 >> 24], S[(s2 >> 16) & 0xFF], S[(s3 >> 8) & 0xFF], S[s0 & 0xFF]) ^ rk[1]);
  StoreBE32(io + 8,
            Word(S[s2 >> 24], S[(s3 >> 16) & 0xFF], S[(s0 >> 8) & 0xFF], S[s1 & 0xFF]) ^ rk[2]);
  StoreBE32(io + 12,
            Word(S[s3 >> 24], S[(s0 >> 16) & 0xFF], S[(s1 >> 8) & 0xFF], S[s2 & 0xFF]) ^ rk[3]);
}

void TCipher_Rijndael::DecryptBlocks(uint8_t* blocks, int32_t count) {
  if (!FUseAesInstructions) {
    TCipher::DecryptBlocks(blocks, count);
    return;
  }
  if (count > 0)
    DecryptWithInstructions(blocks, count, UserArea<TRijndaelSchedule>()->Decrypt, FRounds);
}

void TCipher_Rijndael::EncryptChained(uint8_t* blocks, int32_t count, uint8_t* feedback,
                                      bool xorFeedback) {
  if (!FUseAesInstructions) {
    TCipher::EncryptChained(blocks, count, feedback, xorFeedback);
    return;
  }
  if (count > 0)
    EncryptChainedWithInstructions(blocks, count, feedback, xorFeedback,
                                   UserArea<TRijndaelSchedule>()->Encrypt, FRounds);
}

void TCipher_Rijndael::DecryptBlock(void* block) {
  auto* io = static_cast<uint8_t*>(block);
  const uint32_t* rk = UserArea<TRijndaelSchedule>()->Decrypt;
  if (FUseAesInstructions) {
    CodeWithInstructions<false>(io, rk, FRounds);
    return;
  }
  const auto& td = kAes.Td;
  uint32_t s0 = LoadBE32(io) ^ rk[0];
  uint32_t s1 = LoadBE32(io + 4) ^ rk[1];
  uint32_t s2 = LoadBE32(io + 8) ^ rk[2];
  uint32_t s3 = LoadBE32(io + 12) ^ rk[3];
  for (int round = 1; round < FRounds; ++round) {
    rk += 4;
    const uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xFF] ^ td[2][(s2 >> 8) & 0xFF] ^
                        td[3][s1 & 0xFF] ^ rk[0];
    const uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xFF] ^ td[2][(s3 >> 8) & 0xFF] ^
                        td[3][s2 & 0xFF] ^ rk[1];
    const uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xFF] ^ td[2][(s0 >> 8) & 0xFF] ^
                        td[3][s3 & 0xFF] ^ rk[2];
    const uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xFF] ^ td[2][(s1 >> 8) & 0xFF] ^
                        td[3][s0 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  const uint8_t* Si = kAes.Si;
  StoreBE32(io,
            Word(Si[s0 >> 24], Si[(s3 >> 16) & 0xFF], Si[(s2 >> 8) & 0xFF], Si[s1 & 0xFF]) ^ rk[0]);
  StoreBE32(io + 4,
            Word(Si[s1 >> 24], Si[(s0 >> 16) & 0xFF], Si[(s3 >> 8) & 0xFF], Si[s2 & 0xFF]) ^ rk[1]);
  StoreBE32(io + 8,
            Word(Si[s2 >> 24], Si[(s1 >> 16) & 0xFF], Si[(s0 >> 8) & 0xFF], Si[s3 & 0xFF]) ^ rk[2]);
  StoreBE32(io + 12,
            Word(Si[s3 >> 24], Si[(s2 >> 16) & 0xFF], Si[(s1 >> 8) & 0xFF], Si[s0 & 0xFF]) ^ rk[3]);
}

}  // namespace orv
