#include "engine/foundations/OrvPageCipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvMemory.h"
#include "testing/CipherModels.h"
#include "testing/HexBytes.h"

namespace orv {
namespace {

using testing::BytesToHex;
using testing::TBytes;
namespace model = testing::model;

struct TAlgorithm {
  TOrvCryptoAlgorithm Value;
  const TCipherClass* Cipher;
  const THashClass* Hash;
};

// The cipher and hash of every choice, as the database file format fixes them.
const TAlgorithm kAlgorithms[] = {
    {craRijndael_128, &TCipher_Rijndael::Class, &THash_RipeMD128::Class},
    {craRijndael_256, &TCipher_Rijndael::Class, &THash_RipeMD256::Class},
    {craDES_Single, &TCipher_1DES::Class, &THash_RipeMD128::Class},
    {craDES_Triple, &TCipher_3TDES::Class, &THash_RipeMD128::Class},
    {craBlowfish, &TCipher_Blowfish::Class, &THash_RipeMD256::Class},
    {craTwofish_128, &TCipher_Twofish::Class, &THash_RipeMD128::Class},
    {craTwofish_256, &TCipher_Twofish::Class, &THash_RipeMD256::Class},
    {craSquare, &TCipher_Square::Class, &THash_RipeMD128::Class}};

std::vector<size_t> PageLengths() {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 100; ++n) lengths.push_back(n);
  lengths.push_back(4056);
  return lengths;
}

TBytes Page(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  TBytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TBytes Encrypted(TOrvCryptoAlgorithm algorithm, TBytes data, const char* password) {
  EXPECT_TRUE(EncryptBuffer(algorithm, data.data(), static_cast<int32_t>(data.size()),
                            AnsiString(password)));
  return data;
}

TBytes Decrypted(TOrvCryptoAlgorithm algorithm, TBytes data, const char* password) {
  EXPECT_TRUE(DecryptBuffer(algorithm, data.data(), static_cast<int32_t>(data.size()),
                            AnsiString(password)));
  return data;
}

// The page encryption from its description: the key is the hash's digest of the password cut to
// the key size, the feedback starts at 0xFF bytes, whole blocks are C = E(P xor F) with
// F = C xor F, and a tail of r bytes is xored with the first r bytes of E(F).
TBytes ModelEncryption(const TAlgorithm& a, const TBytes& plain, const AnsiString& password) {
  auto hash = a.Hash->NewInstance(nullptr);
  hash->Init();
  hash->Calc(password.data(), static_cast<int32_t>(password.size()));
  hash->Done();
  auto cipher = a.Cipher->NewInstance(nullptr);
  cipher->Init(hash->DigestKey(), std::min(a.Hash->DigestKeySize, a.Cipher->KeySize), nullptr);
  const size_t b = static_cast<size_t>(a.Cipher->BufSize);
  TBytes f(b, 0xFF), out = plain;
  size_t at = 0;
  for (; plain.size() - at >= b; at += b) {
    for (size_t i = 0; i < b; ++i) out[at + i] ^= f[i];
    cipher->EncryptBlock(out.data() + at);
    for (size_t i = 0; i < b; ++i) f[i] ^= out[at + i];
  }
  TBytes k = f;
  cipher->EncryptBlock(k.data());
  for (size_t i = 0; at + i < plain.size(); ++i) out[at + i] ^= k[i];
  return out;
}

TEST(PageCipherTest, EachChoiceHasItsCipherAndHash) {
  for (const TAlgorithm& a : kAlgorithms) {
    EXPECT_EQ(PageCipherClass(a.Value), a.Cipher) << OrvCryptoAlgorithmNames[a.Value];
    EXPECT_EQ(PageHashClass(a.Value), a.Hash) << OrvCryptoAlgorithmNames[a.Value];
  }
  EXPECT_EQ(PageCipherClass(static_cast<TOrvCryptoAlgorithm>(8)), nullptr);
}

TEST(PageCipherTest, EveryChoiceFollowsTheModelForEveryPageLength) {
  const AnsiString password("Cedolini#2024");
  for (const TAlgorithm& a : kAlgorithms)
    for (size_t length : PageLengths()) {
      const TBytes plain = Page(length, static_cast<uint32_t>(length) + 1);
      ASSERT_EQ(BytesToHex(Encrypted(a.Value, plain, password.c_str())),
                BytesToHex(ModelEncryption(a, plain, password)))
          << OrvCryptoAlgorithmNames[a.Value] << ", " << length << " bytes";
    }
}

// ---- Golden pages --------------------------------------------------------------------------

// The digests of the password "abc" are the published RIPEMD-128 and RIPEMD-256 answers.
constexpr const char* kAbcRipeMD128 = "c14a12199c66e4ba84636b0f69144c77";
constexpr const char* kAbcRipeMD256 =
    "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65";

// One block of each choice keyed by the digest of "abc", computed apart from the engine: OpenSSL
// for AES-128, DES and Blowfish, the test models for the engine's own forms.
std::function<TBytes(const TBytes&)> IndependentBlock(TOrvCryptoAlgorithm algorithm) {
  const TBytes md128 = testing::HexToBytes(kAbcRipeMD128);
  const TBytes md256 = testing::HexToBytes(kAbcRipeMD256);
  auto& openSsl = model::TOpenSsl::Instance();
  switch (algorithm) {
    case craRijndael_128:
      return [=, &openSsl](const TBytes& b) { return openSsl.Ecb("AES-128-ECB", md128, b, true).value(); };
    case craRijndael_256: {
      const auto words = model::RijndaelRoundKeys32(md256, false);
      return [=](const TBytes& b) { return model::AesRounds14(words, b); };
    }
    case craDES_Single: {
      const TBytes k(md128.begin(), md128.begin() + 8);
      return [=](const TBytes& b) { return model::Des(k, b, true); };
    }
    case craDES_Triple: {
      // Keys k1 and k2 from the 16-byte digest, k3 of zeros; three sub-blocks per layer, and
      // bytes 4..7 and 8..11 exchanged between the layers.
      const TBytes k1(md128.begin(), md128.begin() + 8), k2(md128.begin() + 8, md128.end()),
          k3(8, 0);
      return [=](TBytes block) {
        auto layer = [&](const TBytes& key, bool encrypt) {
          for (size_t at = 0; at < 24; at += 8) {
            const TBytes part = model::Des(key, TBytes(block.begin() + at, block.begin() + at + 8),
                                           encrypt);
            std::copy(part.begin(), part.end(), block.begin() + static_cast<ptrdiff_t>(at));
          }
        };
        auto exchange = [&] { std::swap_ranges(block.begin() + 4, block.begin() + 8, block.begin() + 8); };
        layer(k1, true);
        exchange();
        layer(k2, false);
        exchange();
        layer(k3, true);
        return block;
      };
    }
    case craBlowfish:
      return [=, &openSsl](const TBytes& b) { return openSsl.Ecb("BF-ECB", md256, b, true).value(); };
    case craTwofish_128: {
      const model::TTwofishModel twofish(md128, false);
      return [=](const TBytes& b) { return twofish.Encrypt(b); };
    }
    case craTwofish_256: {
      const model::TTwofishModel twofish(md256, false);
      return [=](const TBytes& b) { return twofish.Encrypt(b); };
    }
    default:
      return nullptr;  // Square: no model apart from the engine's published cipher
  }
}

// A page's data area (4056 bytes: whole blocks and a tail for every block size) of known bytes.
TBytes GoldenPlainPage() {
  TBytes page(4056);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 31 + 7);
  return page;
}

std::string Sha256Hex(const TBytes& bytes) {
  const auto digest = model::Sha256(bytes);
  return BytesToHex(TBytes(digest.begin(), digest.end()));
}

// Every encrypted database depends on these bytes: the page of each choice under the password
// "abc", pinned by its first 16 bytes and the SHA-256 of the whole, as the independent blocks
// give them. Square has no block apart from the engine's own cipher (pinned by the published
// answers), so its page is pinned only by the model of the page routine above.
TEST(PageCipherTest, AnEncryptedPageHasTheGoldenBytesOfItsChoice) {
  const struct {
    TOrvCryptoAlgorithm Algorithm;
    const char* First16;
    const char* Sha256;
  } golden[] = {
      {craRijndael_128, "a7f998eda4b7a33844385f00f05c151c",
       "8af02e6b9d7fd640f48e725e8ef9ca4e8c17d3f0bb1ccbe77d6a7261efbd8f21"},
      {craRijndael_256, "a2caac0c9144e11e32ca8bd49fcadd55",
       "df3561771e533532b6b59ff2927330e949bc82ee964eacc5cbd7c95ed35b67c9"},
      {craDES_Single, "a0ac277735535a773fbd6ea3d0949900",
       "462ade2073c503100a552d7c4fd339f95d25635bdc843d1dc8bc17f269a7c063"},
      {craDES_Triple, "c644fa16419421fad02bcd1e16988124",
       "97861d32d8c84a04106aa56c6aea241de76cfb3f030f6f299c0ae10719d3f2f5"},
      {craBlowfish, "608036d38ffe78004f3a6a4070f73fde",
       "128bda895a5df595fe4a785e77ae3b0624923690eba2f491e3ea106d22b79e06"},
      {craTwofish_128, "c1e7e60e35cc9adaf0652b206680511d",
       "185d73ab1e7ea499a28b42cab7518686fd738f892cf5f75e8a901f27bfa23997"},
      {craTwofish_256, "7f13afa2165f4801f1c79dd885b9ddaa",
       "1ea4dbe2b841e7947f1d84bb36dd10c34e87bd483a88c190ac211c4393a5eb9a"},
  };
  const TBytes plain = GoldenPlainPage();
  for (const auto& g : golden) {
    SCOPED_TRACE(OrvCryptoAlgorithmNames[g.Algorithm]);
    const size_t blockSize = static_cast<size_t>(PageCipherClass(g.Algorithm)->BufSize);
    const TBytes expected = model::PageModel(IndependentBlock(g.Algorithm), blockSize, plain);
    ASSERT_EQ(Sha256Hex(expected), g.Sha256) << "the independent blocks still give the golden page";
    const TBytes encrypted = Encrypted(g.Algorithm, plain, "abc");
    EXPECT_EQ(BytesToHex(TBytes(encrypted.begin(), encrypted.begin() + 16)), g.First16);
    EXPECT_EQ(Sha256Hex(encrypted), g.Sha256);
    EXPECT_EQ(BytesToHex(encrypted), BytesToHex(expected));
    EXPECT_EQ(Decrypted(g.Algorithm, encrypted, "abc"), plain);
  }
}

TEST(PageCipherTest, RoundTripDeterministicAndKeyedByThePassword) {
  for (const TAlgorithm& a : kAlgorithms)
    for (size_t length : PageLengths()) {
      SCOPED_TRACE(std::string(OrvCryptoAlgorithmNames[a.Value]) + ", " + std::to_string(length) +
                   " bytes");
      const TBytes plain = Page(length, static_cast<uint32_t>(length) + 1000);
      const TBytes once = Encrypted(a.Value, plain, "segreto");
      ASSERT_EQ(once.size(), length);
      ASSERT_EQ(Encrypted(a.Value, plain, "segreto"), once);
      ASSERT_EQ(Decrypted(a.Value, once, "segreto"), plain);
      if (length == 0) continue;
      ASSERT_NE(once, plain);
      ASSERT_NE(Encrypted(a.Value, plain, "segreta"), once);
      ASSERT_NE(Decrypted(a.Value, once, "segreta"), plain);
    }
}

// A tail shorter than a block is xored with a key stream: flipping one of its bits flips the
// same bit of the result and nothing else, while a bit of a whole block spreads over the block.
TEST(PageCipherTest, TailBytesAreAKeyStreamAndWholeBlocksAreNot) {
  for (const TAlgorithm& a : kAlgorithms) {
    SCOPED_TRACE(OrvCryptoAlgorithmNames[a.Value]);
    const size_t b = static_cast<size_t>(a.Cipher->BufSize);
    const size_t length = 2 * b + 5;
    const TBytes plain = Page(length, 77);
    const TBytes encrypted = Encrypted(a.Value, plain, "pw");
    TBytes tailFlipped = plain;
    tailFlipped[2 * b + 3] ^= 0x10;
    TBytes expected = encrypted;
    expected[2 * b + 3] ^= 0x10;
    EXPECT_EQ(Encrypted(a.Value, tailFlipped, "pw"), expected);
    TBytes blockFlipped = plain;
    blockFlipped[b + 1] ^= 0x10;
    const TBytes changed = Encrypted(a.Value, blockFlipped, "pw");
    EXPECT_TRUE(std::equal(changed.begin(), changed.begin() + static_cast<ptrdiff_t>(b),
                           encrypted.begin()));
    int differing = 0;
    for (size_t i = b; i < 2 * b; ++i) differing += changed[i] != encrypted[i];
    EXPECT_GT(differing, 1);
  }
}

TEST(PageCipherTest, UnknownChoiceIsAFailureAndLeavesTheBuffer) {
  TBytes data = Page(64, 3);
  const TBytes original = data;
  for (int ordinal : {8, 9, 255}) {
    const auto algorithm = static_cast<TOrvCryptoAlgorithm>(ordinal);
    EXPECT_FALSE(EncryptBuffer(algorithm, data.data(), 64, AnsiString("pw")));
    EXPECT_FALSE(DecryptBuffer(algorithm, data.data(), 64, AnsiString("pw")));
  }
  EXPECT_EQ(data, original);
}

// Restores the memory manager's limit however the test ends.
class TMemoryLimit {
 public:
  explicit TMemoryLimit(int64_t extra) : saved_(MemoryManager().GetMaxMemorySize()) {
    MemoryManager().SetMaxMemorySize(MemoryManager().GetTotalMemAllocated() + extra);
  }
  ~TMemoryLimit() { MemoryManager().SetMaxMemorySize(saved_); }

 private:
  int64_t saved_;
};

TEST(PageCipherTest, FailureInsideTheCipherIsReportedAndNotTakenForSuccess) {
  for (const TAlgorithm& a : kAlgorithms) {
    SCOPED_TRACE(OrvCryptoAlgorithmNames[a.Value]);
    TBytes data = Page(100, 5);
    const TBytes original = data;
    {
      // Too little memory for the cipher's key schedule.
      TMemoryLimit limit(64);
      EXPECT_FALSE(EncryptBuffer(a.Value, data.data(), 100, AnsiString("pw")));
      EXPECT_FALSE(DecryptBuffer(a.Value, data.data(), 100, AnsiString("pw")));
    }
    EXPECT_EQ(data, original);
    EXPECT_TRUE(EncryptBuffer(a.Value, data.data(), 100, AnsiString("pw")));
  }
}

// A cipher keyed once gives every buffer the bytes of a fresh cipher, whatever came before it:
// pages of every length coded one after another in both directions, with the algorithm and the
// password changing between them.
TEST(PageCipherTest, ACipherKeyedOnceCodesEveryPageAsAFreshOne) {
  TOrvPageCipher keyed;
  const char* passwords[] = {"Cedolini#2024", "abc"};
  uint32_t seed = 1;
  for (const char* password : passwords)
    for (const TAlgorithm& a : kAlgorithms)
      for (const size_t length : {size_t{4056}, size_t{7}, size_t{4056}, size_t{33}, size_t{0}}) {
        SCOPED_TRACE(std::string(OrvCryptoAlgorithmNames[a.Value]) + ", " + password + ", " +
                     std::to_string(length) + " bytes");
        const TBytes plain = Page(length, ++seed);
        TBytes page = plain;
        const int32_t size = static_cast<int32_t>(length);
        ASSERT_TRUE(keyed.Encrypt(a.Value, page.data(), size, AnsiString(password)));
        ASSERT_EQ(page, Encrypted(a.Value, plain, password));
        // Another page decrypted between, then this one back.
        TBytes other = Encrypted(a.Value, Page(length + 5, seed), password);
        ASSERT_TRUE(keyed.Decrypt(a.Value, other.data(), size + 5, AnsiString(password)));
        EXPECT_EQ(other, Page(length + 5, seed));
        ASSERT_TRUE(keyed.Decrypt(a.Value, page.data(), size, AnsiString(password)));
        EXPECT_EQ(page, plain);
      }
  TBytes page = Page(16, 1);
  EXPECT_FALSE(keyed.Encrypt(static_cast<TOrvCryptoAlgorithm>(8), page.data(), 16, AnsiString("x")));
  EXPECT_EQ(page, Page(16, 1));
}

// A cipher that could not be keyed is not kept: the buffer is left as it was, and the next call
// keys afresh and codes the page as a fresh cipher does.
TEST(PageCipherTest, ACipherKeyedOnceKeysAgainAfterAFailure) {
  TOrvPageCipher keyed;
  const TBytes plain = Page(100, 9);
  TBytes page = plain;
  {
    TMemoryLimit limit(64);
    EXPECT_FALSE(keyed.Encrypt(craBlowfish, page.data(), 100, AnsiString("pw")));
  }
  EXPECT_EQ(page, plain);
  ASSERT_TRUE(keyed.Encrypt(craBlowfish, page.data(), 100, AnsiString("pw")));
  EXPECT_EQ(page, Encrypted(craBlowfish, plain, "pw"));
}

}  // namespace
}  // namespace orv
