/*
 * Checks the engine's block ciphers against published vectors, independent models and OpenSSL, and
 * the engine's own alternative forms against each other. Keyed builds a ready cipher; Encrypted
 * and Decrypted then call its block functions directly, so the chaining modes stay out of play
 * except in the test that codes whole buffers. Where a cipher departs from its publication, the
 * standard variant is held to the published answers and the engine variant to a model or a
 * reconstruction from simpler parts. A model is first shown to give published answers before it
 * judges the engine. Random inputs come from fixed seeds, so a failure repeats with the same data.
 */
#include "engine/foundations/OrvBlockCiphers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

#include "testing/CipherModels.h"
#include "testing/HexBytes.h"

namespace orv {
namespace {

using testing::BytesToHex;
using testing::HexToBytes;
using testing::TBytes;
namespace model = testing::model;

// A cipher of the class keyed with raw bytes (vector from the key, as Init with nullptr does).
template <typename TCipherType>
std::unique_ptr<TCipherType> Keyed(const TBytes& key, bool standard = false) {
  auto cipher = std::make_unique<TCipherType>();
  // Ciphers without this setter still compile here and ignore the standard argument, because the
  // requires test is false for them. The variant is set before Init, which runs the key set-up
  // and, given no vector, also encrypts the initial 0xFF block: both must already follow the
  // chosen variant.
  if constexpr (requires { cipher->SetStandardVariant(true); })
    cipher->SetStandardVariant(standard);
  cipher->Init(key.data(), static_cast<int32_t>(key.size()), nullptr);
  return cipher;
}

// Takes the data by value, so the caller's bytes stay as they were for later comparison. The
// length must be a multiple of BufSize, or the last call would run past the end. With 24 bytes, an
// 8-byte cipher is called at 0, 8 and 16, and a 24-byte cipher once.
TBytes Encrypted(TCipher& cipher, TBytes block) {
  for (size_t at = 0; at < block.size(); at += static_cast<size_t>(cipher.BufSize()))
    cipher.EncryptBlock(block.data() + at);
  return block;
}

// The mirror of Encrypted, with the same need for whole blocks. Blocks are independent here:
// neither the vector nor the feedback takes part, so one cipher object can serve both directions
// in turn.
TBytes Decrypted(TCipher& cipher, TBytes block) {
  for (size_t at = 0; at < block.size(); at += static_cast<size_t>(cipher.BufSize()))
    cipher.DecryptBlock(block.data() + at);
  return block;
}

// A triple-length key made of one single key three times.
TBytes ThreeTimes(const TBytes& k) {
  TBytes key = k;
  // Both inserts read from k and not from key, since growing a vector from its own range would use
  // iterators that the insertion invalidates.
  key.insert(key.end(), k.begin(), k.end());
  key.insert(key.end(), k.begin(), k.end());
  return key;
}

// One vector as hex text. Plain and Cipher may hold several blocks, as the triple DES vectors do,
// but must have the same length and end on a block boundary of the cipher under test.
struct TKnownAnswer {
  const char* Key;
  const char* Plain;
  const char* Cipher;
};

// Encrypting gives the published ciphertext and decrypting it gives the plaintext back.
template <typename TCipherType>
void ExpectKnownAnswers(std::initializer_list<TKnownAnswer> answers, bool standard = false) {
  for (const TKnownAnswer& kat : answers) {
    SCOPED_TRACE(std::string("key ") + kat.Key);
    auto cipher = Keyed<TCipherType>(HexToBytes(kat.Key), standard);
    // The expected text goes through HexToBytes and back, so both sides are written in the same
    // form and a mismatch prints as readable hex.
    EXPECT_EQ(BytesToHex(Encrypted(*cipher, HexToBytes(kat.Plain))),
              BytesToHex(HexToBytes(kat.Cipher)));
    // Decrypts the published ciphertext, not the output of the line before, so decryption is
    // judged by itself even when encryption has gone wrong.
    EXPECT_EQ(BytesToHex(Decrypted(*cipher, HexToBytes(kat.Cipher))),
              BytesToHex(HexToBytes(kat.Plain)));
  }
}

// ---------------------------------------------------------------------------------------------
// Published known answers (standard variants where the engine's cipher departs)

constexpr const char* kAesPlain = "00112233445566778899aabbccddeeff";
constexpr const char* kAes256Key =
    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr const char* kAes256Cipher = "8ea2b7ca516745bfeafc49904b496089";

// Runs both variants through the same answers: 16-byte and 24-byte keys must come out alike, since
// the engine's own expansion applies to longer keys.
TEST(RijndaelTest, KeysUpTo24BytesAreFips197) {
  // Keys of up to 24 bytes do not depend on the variant.
  for (bool standard : {false, true})
    ExpectKnownAnswers<TCipher_Rijndael>(
        {{"000102030405060708090a0b0c0d0e0f", kAesPlain, "69c4e0d86a7b0430d8cdb78070b4c55a"},
         {"000102030405060708090a0b0c0d0e0f1011121314151617", kAesPlain,
          "dda97ca4864cdfe06eaf70a0ec0d7191"}},
        standard);
}

TEST(RijndaelTest, StandardVariantWith32ByteKeyIsAes256) {
  ExpectKnownAnswers<TCipher_Rijndael>({{kAes256Key, kAesPlain, kAes256Cipher}}, true);
}

// The round count is the same 14 as in AES-256, so the differing ciphertext has to come from the
// round keys.
TEST(RijndaelTest, EngineVariantWith32ByteKeyIsNotAes256ButInverts) {
  auto cipher = Keyed<TCipher_Rijndael>(HexToBytes(kAes256Key));
  EXPECT_EQ(cipher->Rounds(), 14);
  const TBytes encrypted = Encrypted(*cipher, HexToBytes(kAesPlain));
  // Compared as text, which relies on BytesToHex writing lowercase. The decryption check that
  // follows would fail if it did not, as kAesPlain contains letters.
  EXPECT_NE(BytesToHex(encrypted), kAes256Cipher);
  EXPECT_EQ(BytesToHex(Decrypted(*cipher, encrypted)), kAesPlain);
}

// The engine's 14-round key expansion, modelled from its description and run through the AES
// rounds: the model's published form gives the FIPS-197 AES-256 answer, and its engine form gives
// what the engine computes for every key of 25 to 32 bytes (completed with zeros to 32).
TEST(RijndaelTest, KeysOf25To32BytesFollowTheModelOfTheEnginesExpansion) {
  const TBytes published = model::AesRounds14(
      model::RijndaelRoundKeys32(HexToBytes(kAes256Key), true), HexToBytes(kAesPlain));
  // An assertion and not an expectation: if the model's rounds were wrong, the comparisons below
  // would mean nothing, so the test stops here.
  ASSERT_EQ(BytesToHex(published), kAes256Cipher) << "the model's rounds are AES";
  std::mt19937 random(25);
  // Eight sizes with eight trials each give 64 keys. These are the lengths above 24 bytes, which
  // use the 14-round expansion.
  for (int keySize = 25; keySize <= 32; ++keySize)
    for (int trial = 0; trial < 8; ++trial) {
      TBytes key(static_cast<size_t>(keySize)), block(16);
      for (auto& b : key) b = static_cast<uint8_t>(random());
      for (auto& b : block) b = static_cast<uint8_t>(random());
      TBytes completed = key;
      // The model gets the completed key while the cipher gets the short one and has to complete
      // it itself. For a key of 27 bytes, bytes 27 to 31 are the zeros added here.
      completed.resize(32, 0);
      const TBytes expected = model::AesRounds14(model::RijndaelRoundKeys32(completed, false), block);
      auto cipher = Keyed<TCipher_Rijndael>(key);
      const TBytes encrypted = Encrypted(*cipher, block);
      ASSERT_EQ(BytesToHex(encrypted), BytesToHex(expected)) << "key " << BytesToHex(key);
      ASSERT_EQ(Decrypted(*cipher, encrypted), block);
    }
}

// A length of 20 falls between 16 and 24 and is taken up to 24, hence 12 rounds; appending four
// zero bytes by hand must give the same schedule.
TEST(RijndaelTest, KeyOf20BytesIsAes192WithZerosAppended) {
  const TBytes key = HexToBytes("0f1e2d3c4b5a69788796a5b4c3d2e1f001122334");
  TBytes padded = key;
  padded.resize(24, 0);
  auto short_ = Keyed<TCipher_Rijndael>(key);
  auto full = Keyed<TCipher_Rijndael>(padded);
  EXPECT_EQ(short_->Rounds(), 12);
  const TBytes block = HexToBytes(kAesPlain);
  EXPECT_EQ(Encrypted(*short_, block), Encrypted(*full, block));
}

// The rounds on the processor's AES instructions and over the tables give the same blocks for
// every key length and both 32-byte expansions, in both directions. (The known answers above run
// on whichever form this processor uses.)
TEST(RijndaelTest, InstructionAndTableRoundsAgree) {
  // Without the instructions there would be no second form to compare with the tables, and
  // agreement would prove nothing.
  if (!TCipher_Rijndael::ProcessorHasAesInstructions())
    GTEST_SKIP() << "this processor has no AES instructions";
  std::mt19937 random(31);
  auto bytes = [&](size_t n) {
    TBytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(random());
    return b;
  };
  // Two lengths for each expansion, one short and one full: 1 and 16, 20 and 24, 27 and 32. The
  // variant matters for the last pair; for the others it must change nothing.
  for (const size_t keySize : {1, 16, 20, 24, 27, 32})
    for (const bool standard : {false, true}) {
      SCOPED_TRACE(std::to_string(keySize) + (standard ? " bytes, standard" : " bytes"));
      const TBytes key = bytes(keySize);
      auto instructions = Keyed<TCipher_Rijndael>(key, standard);
      auto tables = Keyed<TCipher_Rijndael>(key, standard);
      // Switched after Keyed returns, so both ciphers were keyed the same way and differ in this
      // setting alone when the blocks are coded.
      tables->SetUseAesInstructions(false);
      const TBytes blocks = bytes(16 * 64);
      const TBytes encrypted = Encrypted(*tables, blocks);
      // Guards against both forms agreeing merely because neither changes the data.
      EXPECT_NE(encrypted, blocks);
      EXPECT_EQ(Encrypted(*instructions, blocks), encrypted);
      EXPECT_EQ(Decrypted(*instructions, encrypted), blocks);
      EXPECT_EQ(Decrypted(*tables, encrypted), blocks);
    }
}

// Buffers coded in the chaining modes, whose whole blocks the instructions decrypt eight at a
// time and encrypt with the feedback kept in a register, give what the table rounds give one
// block at a time: lengths below, at and across runs of eight blocks, with a tail, and coded in
// two calls that carry the feedback over.
TEST(RijndaelTest, InstructionAndTableCodingAgreeInEveryMode) {
  if (!TCipher_Rijndael::ProcessorHasAesInstructions())
    GTEST_SKIP() << "this processor has no AES instructions";
  std::mt19937 random(32);
  const TBytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const TCipherMode mode : {cmCTS, cmCBC, cmECB})
    for (const size_t length : {16u, 112u, 128u, 144u, 149u, 287u, 4056u}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(length));
      TBytes encoded(length);
      for (auto& x : encoded) x = static_cast<uint8_t>(random());
      // For 149 bytes: 9 blocks, half is 4, so the cut is at 4 * 16 + 16 = 80, leaving 69 bytes,
      // which are 4 blocks and the tail. For 16 bytes the cut is 16 and the second call gets 0
      // bytes, which returns at once. A cut inside a block would send its remainder through the
      // tail coding in mid-buffer.
      const size_t cut = length / 16 / 2 * 16 + 16;  // within the buffer, at a block's end
      // Each run keys a fresh cipher, so the feedback starts from the same vector. The random
      // bytes serve as plaintext or as ciphertext, since any byte string can be coded in either
      // direction.
      auto code = [&](bool instructions, bool decoding) {
        auto cipher = Keyed<TCipher_Rijndael>(key);
        cipher->SetUseAesInstructions(instructions);
        cipher->SetMode(mode);
        TBytes coded = encoded;
        for (const auto& [at, count] : {std::pair(size_t{0}, cut), std::pair(cut, length - cut)}) {
          if (decoding)
            cipher->DecodeBuffer(coded.data() + at, coded.data() + at, static_cast<int32_t>(count));
          else
            cipher->EncodeBuffer(coded.data() + at, coded.data() + at, static_cast<int32_t>(count));
        }
        // The feedback is compared too, because a wrong value left after the last block would not
        // show in the coded bytes. Done is not called before this, as it would put the vector back
        // into the feedback.
        return std::pair(coded, BytesToHex(cipher->Feedback(), 16));
      };
      EXPECT_EQ(code(true, true), code(false, true));
      EXPECT_EQ(code(true, false), code(false, false));
    }
}

TEST(DesTest, PublishedVectors) {
  ExpectKnownAnswers<TCipher_1DES>({{"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
                                    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"}});
}

// Each plaintext is 24 bytes: three blocks for the 8-byte cipher, one for the 24-byte cipher. The
// first key repeats one 8-byte key, so its first block, 4e6f772069732074 to 3fa40e8a984d4815, is
// the same as the second vector of DesTest. The second key has equal first and third parts, and
// the third has three different parts.
constexpr TKnownAnswer kTripleDesAnswers[] = {{"0123456789abcdef0123456789abcdef0123456789abcdef",
                                               "4e6f77206973207468652074696d6520666f7220616c6c20",
                                               "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
                                              {"0123456789abcdeffedcba98765432100123456789abcdef",
                                               "4e6f77206973207468652074696d6520666f7220616c6c20",
                                               "d80a0d8b2bae5e4e6a0094171abcfc2775d2235a706e232c"},
                                              {"0123456789abcdef23456789abcdef01456789abcdef0123",
                                               "54686520717566636b2062726f776e20666f78206a756d70",
                                               "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900"}};

TEST(TripleDesTest, PublishedVectorsBlockByBlock) {
  // An array does not convert to an initializer_list, so each answer is passed as a list of one.
  for (const TKnownAnswer& kat : kTripleDesAnswers) ExpectKnownAnswers<TCipher_3DES>({kat});
}

// Without the exchange between layers the 24-byte cipher is triple DES over three blocks.
TEST(TripleDesTest, StandardVariantOf24ByteBlockIsTripleDesOverThreeBlocks) {
  for (const TKnownAnswer& kat : kTripleDesAnswers) ExpectKnownAnswers<TCipher_3TDES>({kat}, true);
}

// Triple DES encrypts, decrypts and encrypts again. With three equal keys the second step undoes
// the first, and one single encryption remains.
TEST(TripleDesTest, EqualKeysGiveSingleDes) {
  const TBytes k = HexToBytes("133457799bbcdff1");
  const TBytes key = ThreeTimes(k);
  auto triple = Keyed<TCipher_3DES>(key);
  auto single = Keyed<TCipher_1DES>(k);
  const TBytes block = HexToBytes("0123456789abcdef");
  EXPECT_EQ(Encrypted(*triple, block), Encrypted(*single, block));
}

TEST(BlowfishTest, PublishedVectors) {
  ExpectKnownAnswers<TCipher_Blowfish>(
      {{"0000000000000000", "0000000000000000", "4ef997456198dd78"},
       {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
       {"3000000000000000", "1000000000000001", "7d856f9a613063f2"}});
}

// Blowfish repeats its key bytes over the subkeys instead of completing them with zeros, so a key
// of no bytes gives it nothing to repeat.
TEST(BlowfishTest, EmptyKeyIsRefused) {
  TCipher_Blowfish cipher;
  try {
    cipher.Init("", 0, nullptr);
    FAIL() << "an empty key was taken";
  } catch (const ECipherException& e) {
    EXPECT_EQ(e.ErrorCode, errCipherInvalidKey);
  }
  // Init marks the cipher as initialized in its last step, after the key set-up and the vector, so
  // an exception on the way leaves it unusable for coding.
  EXPECT_FALSE(cipher.Initialized());
}

constexpr TKnownAnswer kTwofishAnswers[] = {
    {"00000000000000000000000000000000", "00000000000000000000000000000000",
     "9f589f5cf6122c32b6bfec2f2ae8c35a"},
    {"bca724a54533c6987e14aa827952f921", "6b459286f3ffd28d49f15b1581b08e42",
     "5d9d4eeffa9151575524f115815a12e0"},
    {"fb66522c332fcc4c042abe32fa9e902fdea4f3da75ec7a8e", "f0ab73301125fa21ef70be5385fb76b6",
     "e75449212beef9f4a390bd860a640941"},
    {"248a7f3528b168acfdd1386e3f51e30c2e2158bc3e5fc714c1eeeca0ea696d48",
     "431058f4dbc7f734da4f02f04cc4f459", "37fe26ff1cf66175f5ddf4c33b97a205"}};

TEST(TwofishTest, StandardVariantGivesPublishedVectors) {
  for (const TKnownAnswer& kat : kTwofishAnswers) ExpectKnownAnswers<TCipher_Twofish>({kat}, true);
}

TEST(TwofishTest, EngineVariantDepartsFromPublishedButInvertsForEveryKeyLength) {
  auto zero = Keyed<TCipher_Twofish>(TBytes(16, 0));
  // The literal is the answer of the first entry in kTwofishAnswers, whose key and block are also
  // all zeros.
  EXPECT_NE(BytesToHex(Encrypted(*zero, TBytes(16, 0))), "9f589f5cf6122c32b6bfec2f2ae8c35a");
  std::mt19937 random(7);
  for (int keySize : {16, 24, 32}) {
    SCOPED_TRACE(keySize);
    TBytes key(static_cast<size_t>(keySize)), block(16);
    for (auto& b : key) b = static_cast<uint8_t>(random());
    for (auto& b : block) b = static_cast<uint8_t>(random());
    auto cipher = Keyed<TCipher_Twofish>(key);
    const TBytes encrypted = Encrypted(*cipher, block);
    EXPECT_NE(encrypted, block);
    EXPECT_EQ(Decrypted(*cipher, encrypted), block);
  }
}

// Twofish modelled from its publication with the engine's odd subkeys, ROL(A + (B shr 1), 9):
// with the published subkeys the model gives the published answers, and with the engine's it
// gives what the engine computes for keys of every length (short ones completed with zeros).
TEST(TwofishTest, EngineOddSubkeysFollowTheModel) {
  for (const TKnownAnswer& kat : kTwofishAnswers)
    ASSERT_EQ(BytesToHex(model::TTwofishModel(HexToBytes(kat.Key), true)
                             .Encrypt(HexToBytes(kat.Plain))),
              kat.Cipher)
        << "the model is Twofish";
  std::mt19937 random(26);
  // Three lengths for each of the key sizes 16, 24 and 32: the shortest that belongs to it, one in
  // between and the full one.
  for (int keySize : {1, 9, 16, 17, 20, 24, 25, 30, 32})
    for (int trial = 0; trial < 6; ++trial) {
      TBytes key(static_cast<size_t>(keySize)), block(16);
      for (auto& b : key) b = static_cast<uint8_t>(random());
      for (auto& b : block) b = static_cast<uint8_t>(random());
      TBytes completed = key;
      // Rounds the length up to the next key size: 9 becomes 16, 17 becomes 24 and 25 becomes 32.
      // The cipher below receives the key before completion.
      completed.resize(keySize <= 16 ? 16 : keySize <= 24 ? 24 : 32, 0);
      const TBytes expected = model::TTwofishModel(completed, false).Encrypt(block);
      auto cipher = Keyed<TCipher_Twofish>(key);
      const TBytes encrypted = Encrypted(*cipher, block);
      ASSERT_EQ(BytesToHex(encrypted), BytesToHex(expected)) << "key " << BytesToHex(key);
      ASSERT_EQ(Decrypted(*cipher, encrypted), block);
    }
}

// The Square vectors of the reference set; the state takes the block's bytes row by row.
TEST(SquareTest, PublishedVectors) {
  // One bit is set in the key and then in the block, with the other input all zeros, so each input
  // is exercised by itself.
  ExpectKnownAnswers<TCipher_Square>(
      {{"80000000000000000000000000000000", "00000000000000000000000000000000",
        "05f8aafdefb4f5f9c751e5b36c8a37d8"},
       {"00000000000000000000000000000000", "80000000000000000000000000000000",
        "c17b878eaf7d8ca82414e6e4c4a95149"}});
}

// ---------------------------------------------------------------------------------------------
// The 24-byte triple DES and its exchange between layers

// Builds the engine's 24-byte cipher from single DES: each layer treats the three sub-blocks,
// and bytes 4..7 and 8..11 change places between the layers.
TBytes ThreeLayers(const TBytes& key, TBytes block) {
  // Needs a key of exactly 24 bytes, since the third part runs to the end and each DES cipher is
  // to get 8 bytes.
  auto k1 = Keyed<TCipher_1DES>(TBytes(key.begin(), key.begin() + 8));
  auto k2 = Keyed<TCipher_1DES>(TBytes(key.begin() + 8, key.begin() + 16));
  auto k3 = Keyed<TCipher_1DES>(TBytes(key.begin() + 16, key.end()));
  auto exchange = [&] {
    // Swaps the second half of sub-block 0 with the first half of sub-block 1. Bytes 12 to 23
    // never move, so sub-block 2, bytes 16 to 23, goes through ordinary triple DES.
    std::swap_ranges(block.begin() + 4, block.begin() + 8, block.begin() + 8);
  };
  for (int i = 0; i < 3; ++i) k1->EncryptBlock(block.data() + 8 * i);
  exchange();
  // The middle layer decrypts, as in triple DES; without the two exchanges this function would be
  // triple DES over three separate blocks.
  for (int i = 0; i < 3; ++i) k2->DecryptBlock(block.data() + 8 * i);
  exchange();
  for (int i = 0; i < 3; ++i) k3->EncryptBlock(block.data() + 8 * i);
  return block;
}

TEST(TripleDes24Test, ExchangesBytes4To11BetweenLayers) {
  std::mt19937 random(24);
  for (int trial = 0; trial < 20; ++trial) {
    TBytes key(24), block(24);
    for (auto& b : key) b = static_cast<uint8_t>(random());
    for (auto& b : block) b = static_cast<uint8_t>(random());
    auto cipher = Keyed<TCipher_3TDES>(key);
    const TBytes encrypted = Encrypted(*cipher, block);
    EXPECT_EQ(BytesToHex(encrypted), BytesToHex(ThreeLayers(key, block)));
    EXPECT_EQ(Decrypted(*cipher, encrypted), block);
  }
}

// With equal keys the layers would cancel down to single DES but for the exchange, which separates
// them in the first 16 bytes. Bytes 16 to 23 are not exchanged and do equal single DES, so the
// comparison has to cover the whole block.
TEST(TripleDes24Test, EqualKeysAreNeitherIdentityNorSingleDes) {
  const TBytes k = HexToBytes("0123456789abcdef");
  const TBytes key = ThreeTimes(k);
  auto cipher = Keyed<TCipher_3TDES>(key);
  auto single = Keyed<TCipher_1DES>(k);
  const TBytes block = HexToBytes("4e6f77206973207468652074696d6520666f7220616c6c20");
  const TBytes encrypted = Encrypted(*cipher, block);
  EXPECT_NE(encrypted, block);
  EXPECT_NE(encrypted, Encrypted(*single, block));
  EXPECT_EQ(Decrypted(*cipher, encrypted), block);
}

// ---------------------------------------------------------------------------------------------
// Key lengths

// A key shorter than the cipher takes is completed with zero bytes to the length its class uses.
TEST(BlockCipherKeyTest, ShortKeysAreCompletedWithZeros) {
  // Short is the number of key bytes given, and Completed the length to which the class is
  // expected to fill them. Blowfish has no case here, as it repeats short keys.
  struct TCase {
    const TCipherClass* Class;
    int Short;
    int Completed;
  };
  const TCase cases[] = {{&TCipher_Rijndael::Class, 10, 16}, {&TCipher_Rijndael::Class, 27, 32},
                         {&TCipher_1DES::Class, 5, 8},       {&TCipher_3DES::Class, 13, 24},
                         {&TCipher_3TDES::Class, 20, 24},    {&TCipher_Twofish::Class, 9, 16},
                         {&TCipher_Twofish::Class, 20, 24},  {&TCipher_Twofish::Class, 30, 32},
                         {&TCipher_Square::Class, 11, 16}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Class->ClassName) + " " + std::to_string(c.Short));
    TBytes key(static_cast<size_t>(c.Completed), 0);
    for (int i = 0; i < c.Short; ++i)
      key[static_cast<size_t>(i)] = static_cast<uint8_t>(0x31 + 7 * i);
    auto shortKey = c.Class->NewInstance(nullptr);
    auto fullKey = c.Class->NewInstance(nullptr);
    // Both calls read the same buffer and differ in the size passed; the bytes from Short to
    // Completed are the zeros it was created with.
    shortKey->Init(key.data(), c.Short, nullptr);
    fullKey->Init(key.data(), c.Completed, nullptr);
    const TBytes block(static_cast<size_t>(c.Class->BufSize), 0x5A);
    EXPECT_EQ(Encrypted(*shortKey, block), Encrypted(*fullKey, block));
    // The vector (the encrypted 0xFF block) depends on the same key.
    EXPECT_EQ(BytesToHex(shortKey->Vector(), static_cast<size_t>(c.Class->BufSize)),
              BytesToHex(fullKey->Vector(), static_cast<size_t>(c.Class->BufSize)));
  }
}

TEST(BlockCipherKeyTest, KeysLongerThanTheKeySizeAreCut) {
  for (const TCipherClass* cls :
       {&TCipher_Rijndael::Class, &TCipher_Blowfish::Class, &TCipher_1DES::Class,
        &TCipher_3TDES::Class, &TCipher_Twofish::Class, &TCipher_Square::Class}) {
    SCOPED_TRACE(cls->ClassName);
    TBytes key(80);
    // The values wrap at 256, but 13 is odd, so the 80 bytes all differ and cutting at another
    // place would give a different key.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 13 + 1);
    auto longKey = cls->NewInstance(nullptr);
    auto cutKey = cls->NewInstance(nullptr);
    // Init limits the size to the class's KeySize before the key set-up, so bytes beyond it must
    // have no influence on the result.
    longKey->Init(key.data(), 80, nullptr);
    cutKey->Init(key.data(), cls->KeySize, nullptr);
    const TBytes block(static_cast<size_t>(cls->BufSize), 0x11);
    EXPECT_EQ(Encrypted(*longKey, block), Encrypted(*cutKey, block));
  }
}

// ---------------------------------------------------------------------------------------------
// Differential check against OpenSSL's libcrypto on random keys and blocks

template <typename TCipherType>
void CompareWithOpenSSL(const char* name, std::initializer_list<int> keySizes, bool legacy,
                        uint32_t seed) {
  // The skip returns from this helper alone, though it marks the calling test as skipped. The DES
  // and Blowfish tests ask for the legacy provider; the AES and triple DES tests do not.
  if (legacy && !model::TOpenSsl::Instance().HasLegacy())
    GTEST_SKIP() << "OpenSSL's legacy provider is not available";
  std::mt19937 random(seed);
  for (int keySize : keySizes)
    for (int trial = 0; trial < 50; ++trial) {
      // 48 bytes are whole blocks for each size used: six of 8, three of 16 or two of 24.
      TBytes key(static_cast<size_t>(keySize)), data(48);
      for (auto& b : key) b = static_cast<uint8_t>(random());
      for (auto& b : data) b = static_cast<uint8_t>(random());
      std::optional<TBytes> expected = model::TOpenSsl::Instance().Ecb(name, key, data, true);
      // Has to stop the test here, because the comparison below dereferences the result.
      ASSERT_TRUE(expected.has_value()) << name << " with a key of " << keySize;
      // OpenSSL knows the published ciphers, so the standard variant is chosen wherever the class
      // has one.
      auto cipher = Keyed<TCipherType>(key, true);
      const TBytes encrypted = Encrypted(*cipher, data);
      ASSERT_EQ(BytesToHex(encrypted), BytesToHex(*expected)) << name << " key " << BytesToHex(key);
      ASSERT_EQ(Decrypted(*cipher, encrypted), data);
    }
}

TEST(OpenSSLDifferentialTest, Aes) {
  CompareWithOpenSSL<TCipher_Rijndael>("AES-128-ECB", {16}, false, 1);
  CompareWithOpenSSL<TCipher_Rijndael>("AES-192-ECB", {24}, false, 2);
  CompareWithOpenSSL<TCipher_Rijndael>("AES-256-ECB", {32}, false, 3);
}

TEST(OpenSSLDifferentialTest, Des) { CompareWithOpenSSL<TCipher_1DES>("DES-ECB", {8}, true, 4); }

TEST(OpenSSLDifferentialTest, TripleDes) {
  CompareWithOpenSSL<TCipher_3DES>("DES-EDE3-ECB", {24}, false, 5);
  // The 24-byte cipher can be compared with ordinary triple DES because its standard variant
  // leaves out the exchange between layers.
  CompareWithOpenSSL<TCipher_3TDES>("DES-EDE3-ECB", {24}, false, 6);
}

TEST(OpenSSLDifferentialTest, BlowfishOfEveryKeyLength) {
  // The lengths include ones that are not multiples of 4, where the repeated key bytes shift
  // against the 32-bit subkeys: a 5-byte key starts again within the second word.
  CompareWithOpenSSL<TCipher_Blowfish>(
      "BF-ECB", {1, 2, 3, 4, 5, 7, 8, 13, 16, 20, 31, 32, 33, 48, 55, 56}, true, 7);
}

}  // namespace
}  // namespace orv
