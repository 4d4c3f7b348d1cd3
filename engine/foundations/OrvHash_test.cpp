/*
 * Checks the MD4, RIPEMD-128 and RIPEMD-256 digests against fixed vectors, against OpenSSL's MD4
 * and against themselves when a message arrives in different pieces. An instance made from a class
 * object goes through Init, Calc and Done before DigestKey is read; HexDigest wraps that order for
 * a message held in one piece. The class objects also digest buffers, strings, streams and files
 * in one call. As a protection, a hash works on the caller's buffer through CodeBuffer, where the
 * action decides whether the bytes change.
 */
#include "engine/foundations/OrvHash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <random>
#include <string>

#include "engine/foundations/OrvExcept.h"
#include "testing/BytesStream.h"
#include "testing/FileBytes.h"
#include "testing/HexBytes.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::BytesToHex;
using testing::TBytes;

// Done has to run before DigestKey is read, because it completes the digest with the padding and
// the length field. The size comes from the instance, so a 16-byte digest gives 32 hex digits and
// a 32-byte one gives 64.
std::string HexDigest(const THashClass& cls, const std::string& message) {
  auto hash = cls.NewInstance(nullptr);
  hash->Init();
  hash->Calc(message.data(), static_cast<int32_t>(message.size()));
  hash->Done();
  return BytesToHex(hash->DigestKey(), static_cast<size_t>(hash->DigestKeySize()));
}

const std::string kDigits80 = [] {
  std::string s;
  for (int i = 0; i < 8; ++i) s += "1234567890";
  return s;
}();

TEST(HashTest, Md4Rfc1320Vectors) {
  const std::pair<std::string, const char*> vectors[] = {
      {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "043f8582f241db351ce627e153e7f0e4"},
      {kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"}};
  for (const auto& [message, digest] : vectors)
    EXPECT_EQ(HexDigest(THash_MD4::Class, message), digest) << '"' << message << '"';
}

TEST(HashTest, RipeMdAuthorsVectors) {
  struct TVector {
    std::string Message;
    const char* RipeMD128;
    const char* RipeMD256;
  };
  // The message ending in nopq is 56 bytes long, the shortest length whose padding spills into a
  // second block: 56 + 1 + 8 = 65.
  const TVector vectors[] = {{"", "cdf26213a150dc3ecb610f18f6b38b46",
                              "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
                             {"a", "86be7afa339d0fc7cfc785e72f578d33",
                              "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
                             {"abc", "c14a12199c66e4ba84636b0f69144c77",
                              "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
                             {"message digest", "9e327b3d6e523062afc1132d7df9d1b8",
                              "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
                             {"abcdefghijklmnopqrstuvwxyz", "fd2aa607f71dc8f510714922b371834e",
                              "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
                             {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                              "a1aa0689d0fafa2ddc22e88b49133a06",
                              "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f"},
                             {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                              "d1e959eb179c911faea4624c60c5c702",
                              "5740a408ac16b720b84424ae931cbb1fe363d1d0bf4017f1a89f7ea6de77a0b8"},
                             {kDigits80, "3f45ef194732c2dbb2c4a2c769795fa3",
                              "06fdcc7a409548aaf91368c06a6275b553e3f099bf0ea4edfd6778df89a890dd"}};
  for (const TVector& v : vectors) {
    EXPECT_EQ(HexDigest(THash_RipeMD128::Class, v.Message), v.RipeMD128) << '"' << v.Message << '"';
    EXPECT_EQ(HexDigest(THash_RipeMD256::Class, v.Message), v.RipeMD256) << '"' << v.Message << '"';
  }
}

// A million "a" fed in uneven pieces, so that the buffered and the direct paths both run.
TEST(HashTest, MillionAInPieces) {
  // 997 is 15 blocks of 64 and 37 bytes more, so successive pieces begin at different offsets
  // within a block. The loop takes 1003 whole pieces, 999991 bytes, and the call after it the
  // remaining 9.
  const std::string piece(997, 'a');
  struct TCase {
    const THashClass* Class;
    const char* Digest;
  };
  for (const TCase& c :
       {TCase{&THash_RipeMD128::Class, "4a7f5723f954eba1216c9d8f6320431f"},
        TCase{&THash_RipeMD256::Class,
              "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"}}) {
    auto hash = c.Class->NewInstance(nullptr);
    hash->Init();
    int left = 1000000;
    for (; left >= static_cast<int>(piece.size()); left -= static_cast<int>(piece.size()))
      hash->Calc(piece.data(), static_cast<int32_t>(piece.size()));
    hash->Calc(piece.data(), left);
    hash->Done();
    EXPECT_EQ(BytesToHex(hash->DigestKey(), static_cast<size_t>(hash->DigestKeySize())), c.Digest)
        << c.Class->ClassName;
  }
}

const THashClass* const kAllHashes[] = {&THash_MD4::Class, &THash_RipeMD128::Class,
                                        &THash_RipeMD256::Class};

TEST(HashTest, SplittingTheMessageAnywhereGivesTheSameDigest) {
  // The fixed seed gives the same message and splits on every run, so a failing length and trial
  // can be repeated.
  std::mt19937 random(1320);
  std::string message(700, '\0');
  for (auto& c : message) c = static_cast<char>(random());
  for (const THashClass* cls : kAllHashes) {
    SCOPED_TRACE(cls->ClassName);
    // These lengths sit on both sides of a change in the block count: 55 bytes fit one block with
    // their padding and 56 do not, 119 fit two and 120 do not.
    for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 700u}) {
      const std::string part = message.substr(0, length);
      const std::string whole = HexDigest(*cls, part);
      for (int trial = 0; trial < 20; ++trial) {
        auto hash = cls->NewInstance(nullptr);
        hash->Init();
        size_t at = 0;
        while (at < length) {
          // A piece has 0 to 79 bytes, so it can be empty, stay within a 64-byte block or run past
          // one. For length 0 the loop makes no Calc call, and the digest must still equal that of
          // HexDigest, which calls Calc with size 0.
          const size_t n = std::min<size_t>(length - at, random() % 80);
          hash->Calc(part.data() + at, static_cast<int32_t>(n));  // n may be 0: ignored
          at += n;
        }
        hash->Done();
        ASSERT_EQ(BytesToHex(hash->DigestKey(), static_cast<size_t>(hash->DigestKeySize())), whole)
            << "length " << length << " trial " << trial;
      }
    }
  }
}

// Counts the compressed blocks of a digest.
class TCountingRipeMD128 : public THash_RipeMD128 {
 public:
  int Blocks = 0;

 protected:
  // Passes the block on after counting it, so the digest is still computed. Padding blocks arrive
  // here too, which is why an empty message counts one.
  void HashBlock(const uint8_t* block) override {
    ++Blocks;
    THash_RipeMD128::HashBlock(block);
  }
};

// Padding adds one byte and an 8-byte length, and the sum is rounded up to whole 64-byte blocks:
// 55 + 9 = 64 gives 1 block, 56 + 9 = 65 gives 2, 119 + 9 = 128 gives 2 and 120 + 9 = 129 gives 3.
TEST(HashTest, LengthFieldNeedsAnExtraBlockFrom56BytesOn) {
  const struct {
    int Length;
    int Blocks;
  } cases[] = {{0, 1}, {55, 1}, {56, 2}, {63, 2}, {64, 2}, {119, 2}, {120, 3}};
  for (const auto& c : cases) {
    TCountingRipeMD128 hash;
    hash.Init();
    const std::string message(static_cast<size_t>(c.Length), 'x');
    hash.Calc(message.data(), c.Length);
    hash.Done();
    EXPECT_EQ(hash.Blocks, c.Blocks) << c.Length << " bytes";
  }
}

TEST(HashTest, DigestSizesAreKnownWithoutAnObject) {
  EXPECT_EQ(THash_MD4::Class.DigestKeySize, 16);
  EXPECT_EQ(THash_RipeMD128::Class.DigestKeySize, 16);
  EXPECT_EQ(THash_RipeMD256::Class.DigestKeySize, 32);
}

TEST(HashTest, CalcWithSizeZeroOrBelowIsIgnored) {
  auto hash = THash_MD4::Class.NewInstance(nullptr);
  hash->Init();
  hash->Calc("abc", 0);
  // Taken as an unsigned length, -5 would be a huge count. The digest below is that of "abc"
  // alone, so neither ignored call left anything behind.
  hash->Calc("abc", -5);
  hash->Calc("abc", 3);
  hash->Done();
  EXPECT_EQ(BytesToHex(hash->DigestKey(), 16), "a448017aaf21d8525fc10ae87aa6729d");
}

TEST(HashTest, TestVectorAndSelfTestAreNotAvailable) {
  auto hash = THash_RipeMD256::Class.NewInstance(nullptr);
  try {
    hash->TestVector();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "THash_RipeMD256.TestVector not implemented 31");
  }
  try {
    THash_MD4::Class.SelfTest();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Not implemented 14");
  }
}

// ---------------------------------------------------------------------------------------------
// One-call digests

TEST(HashClassTest, CalcBufferAndStringGiveTheDigestAsText) {
  // "abc" under MD4 is a448017aaf21d8525fc10ae87aa6729d.
  const std::string expected =
      StrToFormat("\xa4\x48\x01\x7a\xaf\x21\xd8\x52\x5f\xc1\x0a\xe8\x7a\xa6\x72\x9d", 16, 4196)
          .bytes();
  // Without a format argument CalcBuffer gives the same text as format 4196, with which the
  // expected value was built. Format 1 gives the 16 digest bytes as they are.
  EXPECT_EQ(THash_MD4::Class.CalcBuffer("abc", 3).bytes(), expected);
  EXPECT_EQ(THash_MD4::Class.CalcString(AnsiString("abc"), nullptr, 4196).bytes(), expected);
  EXPECT_EQ(THash_MD4::Class.CalcString(AnsiString("abc"), nullptr, 1).bytes(),
            std::string("\xa4\x48\x01\x7a\xaf\x21\xd8\x52\x5f\xc1\x0a\xe8\x7a\xa6\x72\x9d", 16));
}

TEST(HashClassTest, CalcStreamOfWholeStreamStartsAtZeroWherePositioned) {
  std::vector<uint8_t> bytes(10000);
  // The pattern repeats every 253 bytes, so a digest begun at the wrong position does not match:
  // offset 4321 holds 20 and not 0, since 4321 = 17 * 253 + 20.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 253);
  const AnsiString whole = THash_RipeMD256::Class.CalcBuffer(bytes.data(), 10000);
  testing::TBytesStream stream(bytes);
  stream.SetPosition(4321);
  EXPECT_EQ(THash_RipeMD256::Class.CalcStream(stream, -1), whole);
  // A size counts from the current position; a size past the end stops at the end.
  stream.SetPosition(100);
  EXPECT_EQ(THash_RipeMD256::Class.CalcStream(stream, 5000),
            THash_RipeMD256::Class.CalcBuffer(bytes.data() + 100, 5000));
  stream.SetPosition(9000);
  EXPECT_EQ(THash_RipeMD256::Class.CalcStream(stream, 5000),
            THash_RipeMD256::Class.CalcBuffer(bytes.data() + 9000, 1000));
}

// ---------------------------------------------------------------------------------------------
// A hash as a protection

TEST(HashProtectionTest, CalcActionDigestsTheBufferAndLeavesItAlone) {
  THash_RipeMD128 hash;
  char data[] = "message digest";
  // 14 leaves out the terminating zero. The caller needs no Init or Done around CodeBuffer; the
  // digest can be read right after it.
  hash.CodeBuffer(data, 14, paCalc);
  EXPECT_STREQ(data, "message digest");
  EXPECT_EQ(BytesToHex(hash.DigestKey(), 16), "9e327b3d6e523062afc1132d7df9d1b8");
}

// The 100 bytes are six chunks of 16 and a rest of 4, so the round trip covers a partial chunk
// too. Both calls must begin from the same state although they share one object; if state carried
// over, decoding would not restore the data.
TEST(HashProtectionTest, EncodeXorsADigestStreamThatDecodeRemoves) {
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> original = data;
  THash_MD4 hash;
  hash.CodeBuffer(data.data(), 100, paEncode);
  // The first 16 bytes are xored with the digest of the 16 bytes of MD4's initial state.
  const std::string initial =
      std::string("\x01\x23\x45\x67\x89\xab\xcd\xef\xfe\xdc\xba\x98\x76\x54\x32\x10", 16);
  const TBytes key = testing::HexToBytes(HexDigest(THash_MD4::Class, initial));
  for (size_t i = 0; i < 16; ++i) ASSERT_EQ(data[i], original[i] ^ key[i]) << i;
  hash.CodeBuffer(data.data(), 100, paDecode);
  EXPECT_EQ(data, original);
}

TEST(HashProtectionTest, ScrambleReplacesChunksWithDigestsAndWipeIsNotAvailable) {
  std::vector<uint8_t> data(40, 0x61);
  THash_RipeMD256 hash;
  hash.CodeBuffer(data.data(), 40, paScramble);
  // The first chunk (32 bytes) becomes the digest of 32 "a".
  EXPECT_EQ(BytesToHex(data.data(), 32), HexDigest(THash_RipeMD256::Class, std::string(32, 'a')));
  try {
    hash.CodeBuffer(data.data(), 40, paWipe);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Not implemented 12");
  }
}

// ---------------------------------------------------------------------------------------------
// Differential check of MD4 against OpenSSL's libcrypto

TEST(OpenSSLDifferentialTest, Md4OfEveryLengthUpTo300) {
  // MD4 is in OpenSSL's legacy provider. Loading a provider explicitly keeps OpenSSL from bringing
  // in the default one by itself, so that one is loaded explicitly too.
  OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  EVP_MD* md4 = legacy ? EVP_MD_fetch(nullptr, "MD4", nullptr) : nullptr;
  // Each provider is unloaded only if it was obtained. GTEST_SKIP returns from the test, so
  // nothing below runs with a null md4.
  if (md4 == nullptr) {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (defaults) OSSL_PROVIDER_unload(defaults);
    GTEST_SKIP() << "OpenSSL's legacy provider (MD4) is not available";
  }
  std::mt19937 random(4);
  std::string message(300, '\0');
  for (auto& c : message) c = static_cast<char>(random());
  // Covers 301 lengths, from one padded block to five, since 300 + 9 = 309 bytes round up to 320.
  for (size_t length = 0; length <= message.size(); ++length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    ASSERT_EQ(EVP_Digest(message.data(), length, digest, &size, md4, nullptr), 1);
    ASSERT_EQ(HexDigest(THash_MD4::Class, message.substr(0, length)), BytesToHex(digest, size))
        << length << " bytes";
  }
  EVP_MD_free(md4);
  OSSL_PROVIDER_unload(legacy);
  OSSL_PROVIDER_unload(defaults);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(HashClassTest, CalcFileHashesTheWholeFile) {
  testing::TScratchFolder folder;
  std::vector<uint8_t> bytes(9000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  testing::WriteFileBytes(folder.File("data"), bytes);
  EXPECT_EQ(THash_RipeMD128::Class.CalcFile(folder.File("data")),
            THash_RipeMD128::Class.CalcBuffer(bytes.data(), 9000));
  try {
    // A missing file raises an error with its own number; it is not treated as empty input.
    THash_RipeMD128::Class.CalcFile(folder.File("missing"));
    FAIL() << "a missing file was hashed";
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.NativeError, 10105);
  }
}

}  // namespace
}  // namespace orv
