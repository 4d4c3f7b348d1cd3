/*
 * Encrypts and decrypts database pages in place under a password, with a table pairing each
 * algorithm with a block cipher and a key hash. The free functions key a cipher for one buffer and
 * drop it, while the class keeps its cipher, algorithm and password between calls. Both paths
 * share the same lookup, keying and coding helpers, so their bytes agree. Exceptions raised while
 * keying or coding end here as a false result.
 */
#include "engine/foundations/OrvPageCipher.h"

#include "engine/foundations/OrvBlockCiphers.h"

namespace orv {

namespace {

struct TPageCipherChoice {
  const TCipherClass* Cipher;
  const THashClass* Hash;
};

// Indexed by the algorithm's ordinal, which the database file stores.
const TPageCipherChoice kPageCiphers[8] = {
    {&TCipher_Rijndael::Class, &THash_RipeMD128::Class},  // craRijndael_128
    {&TCipher_Rijndael::Class, &THash_RipeMD256::Class},  // craRijndael_256
    {&TCipher_1DES::Class, &THash_RipeMD128::Class},      // craDES_Single
    {&TCipher_3TDES::Class, &THash_RipeMD128::Class},     // craDES_Triple
    {&TCipher_Blowfish::Class, &THash_RipeMD256::Class},  // craBlowfish
    {&TCipher_Twofish::Class, &THash_RipeMD128::Class},   // craTwofish_128
    {&TCipher_Twofish::Class, &THash_RipeMD256::Class},   // craTwofish_256
    {&TCipher_Square::Class, &THash_RipeMD128::Class},    // craSquare
};

const TPageCipherChoice* Choice(TOrvCryptoAlgorithm algorithm) {
  // The unsigned cast lets one comparison reject both ends: 8 fails the bound of 8, and a negative
  // value wraps to a huge number and fails too.
  const auto ordinal = static_cast<unsigned>(algorithm);
  return ordinal < std::size(kPageCiphers) ? &kPageCiphers[ordinal] : nullptr;
}

// A cipher of the choice keyed by the password, ready for its first buffer.
std::unique_ptr<TCipher> KeyedCipher(const TPageCipherChoice& choice, const AnsiString& password) {
  std::unique_ptr<TCipher> cipher = choice.Cipher->Create(password);
  cipher->SetHashClass(choice.Hash);
  // This must follow SetHashClass, because the key is the digest made by the hash chosen there.
  cipher->InitKey(password, cipher->Vector());
  return cipher;
}

void CodeBuffer(TCipher& cipher, void* buffer, int32_t size, bool encode) {
  if (encode)
    cipher.EncodeBuffer(buffer, buffer, size);
  else
    cipher.DecodeBuffer(buffer, buffer, size);
}

bool CodePage(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size, const AnsiString& password,
              bool encode) {
  const TPageCipherChoice* choice = Choice(algorithm);
  if (choice == nullptr) return false;
  try {
    // The temporary cipher lives until the end of this statement, so it is destroyed before the
    // function returns.
    CodeBuffer(*KeyedCipher(*choice, password), buffer, size, encode);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

const TCipherClass* PageCipherClass(TOrvCryptoAlgorithm algorithm) {
  const TPageCipherChoice* choice = Choice(algorithm);
  return choice ? choice->Cipher : nullptr;
}

const THashClass* PageHashClass(TOrvCryptoAlgorithm algorithm) {
  const TPageCipherChoice* choice = Choice(algorithm);
  return choice ? choice->Hash : nullptr;
}

bool EncryptBuffer(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                   const AnsiString& password) {
  return CodePage(algorithm, buffer, size, password, true);
}

bool DecryptBuffer(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                   const AnsiString& password) {
  return CodePage(algorithm, buffer, size, password, false);
}

bool TOrvPageCipher::Encrypt(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                             const AnsiString& password) {
  return Code(algorithm, buffer, size, password, true);
}

bool TOrvPageCipher::Decrypt(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                             const AnsiString& password) {
  return Code(algorithm, buffer, size, password, false);
}

bool TOrvPageCipher::Code(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                          const AnsiString& password, bool encode) {
  const TPageCipherChoice* choice = Choice(algorithm);
  if (choice == nullptr) return false;
  // Held from the key comparison through Done, so no other thread can rekey the cipher or move its
  // feedback halfway through a buffer.
  std::lock_guard<std::mutex> lock(FLock);
  try {
    // The null test is needed: a new object already holds craRijndael_128 and an empty password,
    // which could match a first call.
    if (!FCipher || FAlgorithm != algorithm || FPassword != password) {
      FCipher.reset();
      FCipher = KeyedCipher(*choice, password);
      // Recorded only once keying has succeeded; if copying the password throws, the handler drops
      // the cipher, so a stale pair is never matched.
      FAlgorithm = algorithm;
      FPassword = password;
    }
    CodeBuffer(*FCipher, buffer, size, encode);
    // Without this the next buffer would chain on from this one's feedback, and the same page
    // would encrypt differently the second time.
    FCipher->Done();
    return true;
  } catch (...) {
    FCipher.reset();  // its feedback is wherever the failure left it
    return false;
  }
}

}  // namespace orv
