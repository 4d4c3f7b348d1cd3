#include "engine/foundations/OrvPageCipher.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvMemory.h"
#include "testing/HexBytes.h"

namespace orv {
namespace {

using testing::BytesToHex;
using testing::TBytes;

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

}  // namespace
}  // namespace orv
