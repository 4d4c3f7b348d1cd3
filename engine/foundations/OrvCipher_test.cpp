/*
 * Checks the block ciphers through their public calls, comparing the chaining modes with results
 * built by hand from single encrypted blocks. FreshCipher gives its objects one fixed key and a
 * vector of 0xFF bytes, so two fresh objects of a class start in the same state and their outputs
 * can be compared. Encode and Decode run data through such an object, whose feedback register
 * moves on with the call, so an expected value depends on whether a test takes a new cipher, keeps
 * one, or calls Done. Later tests cover key set-up from passwords, ciphers chained as protections,
 * the class registry and the coding of whole files.
 */
#include "engine/foundations/OrvCipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvExcept.h"
#include "testing/FileBytes.h"
#include "testing/HexBytes.h"
#include "testing/SampleData.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::BytesToHex;
using testing::RandomBytes;
using testing::TBytes;

// Sixteen bytes fit the largest key of the three classes passed to FreshCipher (32, 56 and 24
// bytes), so Init does not cut the key.
const TBytes kKey = RandomBytes(16, 99);

// A cipher keyed with kKey and the vector of 0xFF bytes, as the page encryption leaves it.
std::unique_ptr<TCipher> FreshCipher(const TCipherClass& cls = TCipher_Rijndael::Class) {
  auto cipher = cls.NewInstance(nullptr);
  // The cipher's own Vector() is passed because Init wipes that memory to 0xFF before copying from
  // it. With nullptr the vector would be the encrypted 0xFF block, and CtsModel, which starts from
  // 0xFF bytes, would no longer match.
  cipher->Init(kKey.data(), static_cast<int32_t>(kKey.size()), cipher->Vector());
  return cipher;
}

// Takes the data by value and codes the copy in place, so the caller's bytes stay as they were.
// The cipher is taken by reference and keeps its moved feedback for the next call.
TBytes Encode(TCipher& cipher, TBytes data) {
  cipher.EncodeBuffer(data.data(), data.data(), static_cast<int32_t>(data.size()));
  return data;
}

TBytes Decode(TCipher& cipher, TBytes data) {
  cipher.DecodeBuffer(data.data(), data.data(), static_cast<int32_t>(data.size()));
  return data;
}

// Encrypts one bare block under kKey, with no feedback mixed in; the block must hold exactly
// BufSize bytes.
TBytes EncryptedBlock(const TCipherClass& cls, const TBytes& block) {
  auto cipher = FreshCipher(cls);
  TBytes out = block;
  cipher->EncryptBlock(out.data());
  return out;
}

// cmCTS from its definition, with F starting at 0xFF bytes: each whole block C = E(P xor F),
// then F = C xor F; a tail is xored with K = E(F).
TBytes CtsModel(const TCipherClass& cls, const TBytes& plain) {
  const size_t b = static_cast<size_t>(cls.BufSize);
  TBytes f(b, 0xFF), out;
  size_t at = 0;
  // The subtraction is unsigned but cannot wrap, since at only grows by b while at least b bytes
  // remain. With 40 bytes and 16-byte blocks the loop takes offsets 0 and 16 and leaves 8 tail
  // bytes at 32.
  for (; plain.size() - at >= b; at += b) {
    TBytes block(plain.begin() + static_cast<ptrdiff_t>(at),
                 plain.begin() + static_cast<ptrdiff_t>(at + b));
    for (size_t i = 0; i < b; ++i) block[i] ^= f[i];
    block = EncryptedBlock(cls, block);
    for (size_t i = 0; i < b; ++i) f[i] ^= block[i];
    out.insert(out.end(), block.begin(), block.end());
  }
  // K comes from the feedback after the last whole block, or from the 0xFF vector when the input
  // is shorter than a block. When no tail is left, the loop below adds nothing.
  const TBytes k = EncryptedBlock(cls, f);
  for (size_t i = 0; at + i < plain.size(); ++i) out.push_back(plain[at + i] ^ k[i]);
  return out;
}

// ---------------------------------------------------------------------------------------------
// cmCTS

TEST(CipherCtsTest, EncodesWholeBlocksChainedAndTheTailWithTheNextKeyBlock) {
  for (const TCipherClass* cls :
       {&TCipher_Rijndael::Class, &TCipher_Blowfish::Class, &TCipher_3TDES::Class}) {
    // Up to a page of 4096 bytes: many runs of eight blocks decoded together.
    for (size_t length : {0u, 1u, 7u, 8u, 10u, 16u, 23u, 24u, 40u, 49u, 100u, 200u, 4096u}) {
      SCOPED_TRACE(std::string(cls->ClassName) + " " + std::to_string(length));
      const TBytes plain = RandomBytes(length, static_cast<uint32_t>(length));
      auto cipher = FreshCipher(*cls);
      const TBytes encoded = Encode(*cipher, plain);
      EXPECT_EQ(BytesToHex(encoded), BytesToHex(CtsModel(*cls, plain)));
      auto decoder = FreshCipher(*cls);
      EXPECT_EQ(Decode(*decoder, encoded), plain);
    }
  }
}

TEST(CipherCtsTest, FeedbackCarriesOverCallsUntilDone) {
  const TBytes plain = RandomBytes(64, 5);
  // The cut at 32 falls on a block border. A cut inside a block would make the first call code a
  // tail with E(F), and the joined output would differ from a single run.
  const TBytes first(plain.begin(), plain.begin() + 32), second(plain.begin() + 32, plain.end());
  auto cipher = FreshCipher();
  TBytes joined = Encode(*cipher, first);
  const TBytes rest = Encode(*cipher, second);
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined, Encode(*FreshCipher(), plain));
  // After Done the next call starts from the vector again.
  cipher->Done();
  EXPECT_EQ(Encode(*cipher, second), Encode(*FreshCipher(), second));
}

TEST(CipherCtsTest, ZeroBytesChangeNothingNotEvenTheFeedback) {
  auto cipher = FreshCipher();
  // Twenty bytes are a whole block and a 4-byte tail, so the register has left the vector before
  // the empty calls; a wrong return to the vector would show.
  Encode(*cipher, RandomBytes(20, 1));
  const std::string feedback = BytesToHex(cipher->Feedback(), 16);
  uint8_t untouched[4] = {1, 2, 3, 4};
  cipher->EncodeBuffer(untouched, untouched, 0);
  cipher->DecodeBuffer(untouched, untouched, 0);
  EXPECT_EQ(BytesToHex(cipher->Feedback(), 16), feedback);
  EXPECT_EQ(BytesToHex(untouched, 4), "01020304");
}

TEST(CipherCtsTest, SeparateSourceIsLeftUnchanged) {
  const TBytes plain = RandomBytes(40, 2);
  const TBytes encoded = Encode(*FreshCipher(), plain);
  TBytes dest(40, 0);
  auto cipher = FreshCipher();
  // A second copy goes in as the source, so that encoded remains as the reference for what the
  // source held before the call.
  const TBytes source = encoded;
  cipher->DecodeBuffer(source.data(), dest.data(), 40);
  EXPECT_EQ(source, encoded);
  EXPECT_EQ(dest, plain);
  // Decoding has moved the feedback; without Done the encoding below would go on from there and
  // not give the bytes of a fresh cipher.
  cipher->Done();
  cipher->EncodeBuffer(plain.data(), dest.data(), 40);
  EXPECT_EQ(dest, encoded);
}

// ---------------------------------------------------------------------------------------------
// The other modes

TEST(CipherModeTest, EveryModeDecodesWhatItEncodes) {
  // Blocks of 16, 8 and 24 bytes; lengths across the runs of eight blocks decoded together.
  for (const TCipherClass* cls :
       {&TCipher_Rijndael::Class, &TCipher_Blowfish::Class, &TCipher_3TDES::Class}) {
    // The MAC modes are left out because they write no output that could be decoded.
    for (TCipherMode mode : {cmCTS, cmCBC, cmCFB, cmOFB, cmECB}) {
      for (size_t length : {1u, 15u, 16u, 33u, 64u, 200u, 500u}) {
        SCOPED_TRACE(std::string(cls->ClassName) + " " + std::to_string(mode) + " " +
                     std::to_string(length));
        const TBytes plain = RandomBytes(length, 3);
        auto encoder = FreshCipher(*cls);
        auto decoder = FreshCipher(*cls);
        encoder->SetMode(mode);
        decoder->SetMode(mode);
        const TBytes encoded = Encode(*encoder, plain);
        // At length 1 cmCTS only xors the byte with the first byte of E(vector), so this needs
        // that key byte to be other than zero; a different kKey could fail here by chance.
        EXPECT_NE(encoded, plain);
        EXPECT_EQ(Decode(*decoder, encoded), plain);
      }
    }
  }
}

TEST(CipherModeTest, CbcAndEcbFollowTheirDefinitions) {
  const TBytes plain = RandomBytes(32, 8);
  auto cbc = FreshCipher();
  cbc->SetMode(cmCBC);
  TBytes expected(plain.begin(), plain.begin() + 16);
  // Xoring with 0xFF is the xor with the vector that FreshCipher sets; the first block has no
  // earlier ciphertext to chain to.
  for (auto& b : expected) b ^= 0xFF;
  expected = EncryptedBlock(TCipher_Rijndael::Class, expected);  // C1 = E(P1 xor vector)
  TBytes second(plain.begin() + 16, plain.end());
  for (size_t i = 0; i < 16; ++i) second[i] ^= expected[i];
  second = EncryptedBlock(TCipher_Rijndael::Class, second);  // C2 = E(P2 xor C1)
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Encode(*cbc, plain), expected);

  auto ecb = FreshCipher();
  ecb->SetMode(cmECB);
  // Without chaining, each block is encrypted on its own, so the expected value is just the two
  // encrypted blocks joined.
  TBytes blocks =
      EncryptedBlock(TCipher_Rijndael::Class, TBytes(plain.begin(), plain.begin() + 16));
  const TBytes b2 =
      EncryptedBlock(TCipher_Rijndael::Class, TBytes(plain.begin() + 16, plain.end()));
  blocks.insert(blocks.end(), b2.begin(), b2.end());
  EXPECT_EQ(Encode(*ecb, plain), blocks);
}

// In the byte-wise modes the first byte is xored with the first byte of E(vector); OFB's key
// stream does not depend on the data.
TEST(CipherModeTest, ByteModesUseTheFirstByteOfTheEncryptedFeedback) {
  const uint8_t k0 = EncryptedBlock(TCipher_Rijndael::Class, TBytes(16, 0xFF))[0];
  for (TCipherMode mode : {cmCFB, cmOFB}) {
    auto cipher = FreshCipher();
    cipher->SetMode(mode);
    EXPECT_EQ(Encode(*cipher, {0x42})[0], 0x42 ^ k0);
  }
  auto zeros = FreshCipher();
  zeros->SetMode(cmOFB);
  // Zero bytes xored with the key stream give the key stream itself, which must then explain the
  // encoding of other data from the same start.
  const TBytes stream = Encode(*zeros, TBytes(40, 0));
  const TBytes plain = RandomBytes(40, 4);
  auto ofb = FreshCipher();
  ofb->SetMode(cmOFB);
  const TBytes encoded = Encode(*ofb, plain);
  for (size_t i = 0; i < 40; ++i) EXPECT_EQ(encoded[i], plain[i] ^ stream[i]) << i;
}

TEST(CipherModeTest, MacModesWriteNothingAndEveryByteCounts) {
  for (TCipherMode mode : {cmCTSMAC, cmCBCMAC, cmCFBMAC}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TBytes data = RandomBytes(20, 6);
    const TBytes original = data;
    // Computes the MAC with a new cipher each time, so that runs start from the same vector. The
    // dest is filled with 0xCC to show up a write, as the result is found only in the feedback
    // register.
    auto mac = [&](const TBytes& input) {
      auto cipher = FreshCipher();
      cipher->SetMode(mode);
      TBytes dest(input.size(), 0xCC);
      cipher->EncodeBuffer(input.data(), dest.data(), static_cast<int32_t>(input.size()));
      EXPECT_EQ(dest, TBytes(input.size(), 0xCC));
      return BytesToHex(cipher->Feedback(), 16);
    };
    const std::string value = mac(data);
    EXPECT_EQ(data, original);
    // Thirty-two f digits are the 16 bytes of the starting vector, so this fails if the register
    // never moved.
    EXPECT_NE(value, std::string(32, 'f'));
    EXPECT_EQ(mac(data), value);
    data[19] ^= 1;  // a byte of the partial last block
    EXPECT_NE(mac(data), value);
  }
}

// ---------------------------------------------------------------------------------------------
// Key set-up

TEST(CipherKeyTest, CreatedWithoutPasswordTheCipherRefusesToWork) {
  auto cipher = TCipher_Rijndael::Class.Create(AnsiString());
  EXPECT_FALSE(cipher->Initialized());
  uint8_t data[16] = {};
  for (bool decode : {false, true}) {
    try {
      if (decode)
        cipher->DecodeBuffer(data, data, 16);
      else
        cipher->EncodeBuffer(data, data, 16);
      FAIL() << "an uninitialised cipher worked";
    } catch (const ECipherException& e) {
      EXPECT_EQ(e.ErrorCode, 3);
      EXPECT_EQ(e.Message, "TCipher_Rijndael is not initialized call Init() or InitKey() before.");
    }
  }
  // The protection route is refused too, because BeginAction also needs an initialised cipher.
  EXPECT_THROW(cipher->CodeBuffer(data, 16, paEncode), ECipherException);
}

TEST(CipherKeyTest, ProtectWipesTheKeyAndTheCipherMustBeKeyedAgain) {
  auto cipher = TCipher_Square::Class.Create(AnsiString("secret"));
  EXPECT_TRUE(cipher->Initialized());
  // The hash-key flag is separate from the initialised flag: it tells that the key came through
  // InitKey, and Protect must clear both.
  EXPECT_TRUE(cipher->HasHashKey());
  cipher->Protect();
  EXPECT_FALSE(cipher->Initialized());
  EXPECT_FALSE(cipher->HasHashKey());
  EXPECT_EQ(BytesToHex(cipher->Vector(), 16), std::string(32, 'f'));
  EXPECT_EQ(BytesToHex(cipher->Feedback(), 16), std::string(32, 'f'));
  uint8_t data[4] = {};
  EXPECT_THROW(cipher->EncodeBuffer(data, data, 4), ECipherException);
}

TEST(CipherKeyTest, InitKeyUsesTheDigestCutToTheKeySize) {
  struct TCase {
    const TCipherClass* Cipher;
    const THashClass* Hash;
    int KeyBytes;
  };
  // KeyBytes is the smaller of the digest size and the cipher's KeySize. The 32-byte RipeMD256
  // digest is cut to 8 for 1DES, while the 16 bytes of RipeMD128 stay whole for 3TDES, which could
  // take 24.
  const TCase cases[] = {{&TCipher_Rijndael::Class, &THash_RipeMD128::Class, 16},
                         {&TCipher_Rijndael::Class, &THash_RipeMD256::Class, 32},
                         {&TCipher_1DES::Class, &THash_RipeMD256::Class, 8},
                         {&TCipher_3TDES::Class, &THash_RipeMD128::Class, 16},
                         {&TCipher_Square::Class, &THash_RipeMD256::Class, 16},
                         {&TCipher_Blowfish::Class, &THash_MD4::Class, 16}};
  const AnsiString password("Cedolini 2024");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Cipher->ClassName) + " " + c.Hash->ClassName);
    auto hash = c.Hash->NewInstance(nullptr);
    hash->Init();
    hash->Calc(password.data(), static_cast<int32_t>(password.size()));
    hash->Done();
    auto byKey = c.Cipher->NewInstance(nullptr);
    byKey->Init(hash->DigestKey(), c.KeyBytes, nullptr);
    auto byPassword = c.Cipher->NewInstance(nullptr);
    // The hash class must be set before InitKey, since a new class takes effect only at the next
    // key set-up.
    byPassword->SetHashClass(c.Hash);
    byPassword->InitKey(password, nullptr);
    const size_t b = static_cast<size_t>(c.Cipher->BufSize);
    // With a nil vector argument the vector is E(0xFF...) under the key.
    EXPECT_EQ(BytesToHex(byPassword->Vector(), b), BytesToHex(byKey->Vector(), b));
    EXPECT_NE(BytesToHex(byPassword->Vector(), b), std::string(2 * b, 'f'));
    const TBytes block(b, 0x3C);
    EXPECT_EQ(Encode(*byPassword, block), Encode(*byKey, block));
    // The digest does not stay in the hash object in plain.
    EXPECT_NE(BytesToHex(byPassword->GetHash().DigestKey(), 16), BytesToHex(hash->DigestKey(), 16));
  }
}

TEST(CipherKeyTest, OwnVectorAsArgumentGivesAVectorOf0xFF) {
  auto cipher = TCipher_Twofish::Class.Create(AnsiString("pw"));
  // Create has already keyed the cipher with a nil vector argument, leaving an encrypted vector.
  // Keying again with the cipher's own vector memory must replace that by 0xFF bytes, not keep the
  // old contents.
  cipher->InitKey(AnsiString("pw"), cipher->Vector());
  EXPECT_EQ(BytesToHex(cipher->Vector(), 16), std::string(32, 'f'));
  EXPECT_EQ(BytesToHex(cipher->Feedback(), 16), std::string(32, 'f'));
  EXPECT_TRUE(cipher->HasHashKey());
}

TEST(CipherKeyTest, HashClassDefaultsToRipeMD256AndNilRestoresIt) {
  TCipher_Rijndael cipher;
  EXPECT_EQ(&cipher.GetHashClass(), &THash_RipeMD256::Class);
  cipher.SetHashClass(&THash_MD4::Class);
  // Class descriptors are compared by address. The same check after the reset shows that GetHash
  // does not hand back the MD4 object made here.
  EXPECT_EQ(&cipher.GetHash().ClassType(), &THash_MD4::Class);
  cipher.SetHashClass(nullptr);
  EXPECT_EQ(&cipher.GetHashClass(), &THash_RipeMD256::Class);
  EXPECT_EQ(&cipher.GetHash().ClassType(), &THash_RipeMD256::Class);
}

// ---------------------------------------------------------------------------------------------
// A cipher as a protection

TEST(CipherProtectionTest, ChainEncodesInnerFirstAndDecodesOuterFirst) {
  std::shared_ptr<TCipher> inner = TCipher_Blowfish::Class.Create(AnsiString("inner"));
  auto outer = TCipher_Rijndael::Class.Create(AnsiString("outer"), inner);
  const TBytes plain = RandomBytes(50, 11);
  TBytes data = plain;
  // For paEncode a cipher works after its chain, so the inner Blowfish codes first; for paDecode
  // it works before the chain, so Rijndael is undone first. BeginAction and EndAction run Done,
  // which is why the decoding below needs no reset by hand.
  outer->CodeBuffer(data.data(), 50, paEncode);
  // The same by hand: Blowfish first, then Rijndael, each from its vector.
  auto blowfish = TCipher_Blowfish::Class.Create(AnsiString("inner"));
  auto rijndael = TCipher_Rijndael::Class.Create(AnsiString("outer"));
  EXPECT_EQ(data, Encode(*rijndael, Encode(*blowfish, plain)));
  outer->CodeBuffer(data.data(), 50, paDecode);
  EXPECT_EQ(data, plain);
}

TEST(CipherProtectionTest, WipeIsNotAvailable) {
  // The cipher is keyed so that the exception comes from paWipe and not from a missing key.
  auto cipher = TCipher_Rijndael::Class.Create(AnsiString("pw"));
  uint8_t data[16] = {};
  try {
    cipher->CodeBuffer(data, 16, paWipe);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Not implemented 12");
  }
}

// ---------------------------------------------------------------------------------------------
// Classes

TEST(CipherClassTest, RegistryStartsWithRijndaelAndNamesClassesAfterTheirSuffix) {
  // Looks entries up by class, not by text, so it still finds a class after its name has been
  // replaced.
  auto find = [](const TCipherClass* cls) -> std::string {
    for (const TCipherClassEntry& e : CipherClassList())
      if (e.Class == cls) return e.Text;
    return "(absent)";
  };
  EXPECT_EQ(find(&TCipher_Rijndael::Class), "Rijndael=");
  // A blank name is derived from the class name: TCipher_Square loses everything through the
  // underscore and becomes Square.
  EXPECT_TRUE(AddCipherClass(&TCipher_Square::Class, " ", "sq"));
  EXPECT_EQ(find(&TCipher_Square::Class), "Square=sq");
  // Registering the class again replaces the whole entry text, so the old value sq goes as well as
  // the old name.
  EXPECT_TRUE(AddCipherClass(&TCipher_Square::Class, "Quadrato", ""));
  EXPECT_EQ(find(&TCipher_Square::Class), "Quadrato=");
  EXPECT_FALSE(AddCipherClass(nullptr, "x", "y"));
}

TEST(CipherClassTest, SizesAndUnavailableSelfChecks) {
  struct TSizes {
    const TCipherClass* Class;
    int BufSize, KeySize, UserSize;
    const char* TestVector;
  };
  const TSizes sizes[] = {
      {&TCipher_Rijndael::Class, 16, 32, 480, "TCipher_Rijndael.TestVector not implemented 20"},
      {&TCipher_Blowfish::Class, 8, 56, 4168, "TCipher_Blowfish.TestVector not implemented 21"},
      {&TCipher_1DES::Class, 8, 8, 256, "TCipher_1DES.TestVector not implemented"},
      {&TCipher_3DES::Class, 8, 24, 768, "TCipher_3DES.TestVector not implemented 24"},
      {&TCipher_3TDES::Class, 24, 24, 768, "TCipher_3TDES.TestVector not implemented 25"},
      {&TCipher_Twofish::Class, 16, 32, 4256, "TCipher_Twofish.TestVector not implemented 26"},
      {&TCipher_Square::Class, 16, 16, 288, "TCipher_Square.TestVector not implemented 27"}};
  for (const TSizes& s : sizes) {
    SCOPED_TRACE(s.Class->ClassName);
    auto cipher = s.Class->NewInstance(nullptr);
    EXPECT_EQ(&cipher->ClassType(), s.Class);
    EXPECT_EQ(cipher->BufSize(), s.BufSize);
    EXPECT_EQ(cipher->KeySize(), s.KeySize);
    EXPECT_EQ(s.Class->MaxKeySize(), s.KeySize);
    // UserSize is read from the descriptor because the cipher object has no public accessor for
    // it.
    EXPECT_EQ(s.Class->UserSize, s.UserSize);
    EXPECT_EQ(cipher->GetMode(), cmCTS);
    try {
      // No key is set: the call raises the message of the class whatever the state of the cipher.
      cipher->TestVector();
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, s.TestVector);
    }
    try {
      s.Class->SelfTest();
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "Not implemented 14");
    }
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A cipher as a protection over whole files: separate files, in place, and a dest that is the
// source under another spelling (which must be processed in place, not emptied by its creation).
TEST(CipherFileTest, CodeFileEncodesIntoDestInPlaceAndThroughAnotherSpelling) {
  testing::TScratchFolder folder;
  const TBytes plain = RandomBytes(10000, 7);
  const std::string source = folder.File("plain");
  testing::WriteFileBytes(source, plain);
  TBytes expected = plain;
  // The in-memory result is the reference for the file: CodeFile must give the same bytes as one
  // CodeBuffer call over all 10000, which are 625 whole blocks of 16.
  FreshCipher()->CodeBuffer(expected.data(), static_cast<int32_t>(expected.size()), paEncode);

  const std::string encoded = folder.File("encoded");
  // The old file is twice as long as the result, so leftover bytes at its end would make the
  // comparison fail.
  testing::WriteFileBytes(encoded, TBytes(20000, 0xAA));  // replaced whole, not overwritten
  FreshCipher()->CodeFile(source, encoded, paEncode);
  EXPECT_EQ(testing::ReadFileBytes(encoded), expected);
  EXPECT_EQ(testing::ReadFileBytes(source), plain);

  FreshCipher()->CodeFile(encoded, folder.File("decoded"), paDecode);
  EXPECT_EQ(testing::ReadFileBytes(folder.File("decoded")), plain);

  // A blank dest name means coding the source in place. The next step relies on this, as it
  // decodes the file that is now encrypted.
  FreshCipher()->CodeFile(source, " ", paEncode);
  EXPECT_EQ(testing::ReadFileBytes(source), expected);
  // The added "/./" makes the path text differ while it still names the same file, so comparing
  // the two strings would not reveal that source and dest are one.
  FreshCipher()->CodeFile(source, folder.Path() + "/./plain", paDecode);
  EXPECT_EQ(testing::ReadFileBytes(source), plain);

  EXPECT_THROW(FreshCipher()->CodeFile(folder.File("missing"), encoded, paEncode), EOrvException);
}

}  // namespace
}  // namespace orv
