// Encryption of database pages. Every call makes a fresh cipher of the algorithm's class keyed by
// the password, so no cipher state carries over from one buffer to the next: a buffer encrypts
// and decrypts on its own, and its length never changes.
//
// The sequence, the same for both directions: a cipher of the algorithm's class is created from
// the password, its hash class is set to the algorithm's, the key is set again from the password
// with the cipher's own vector (which leaves a vector of 0xFF bytes), and the buffer is encoded or
// decoded in place in mode cmCTS. The key is the hash's digest of the password bytes, cut to the
// cipher's key size.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/foundations/OrvCipher.h"
#include "engine/foundations/OrvSecurity.h"

namespace orv {

// The cipher and hash classes of an algorithm; nullptr for a value outside the eight choices.
const TCipherClass* PageCipherClass(TOrvCryptoAlgorithm algorithm);
const THashClass* PageHashClass(TOrvCryptoAlgorithm algorithm);

// Encrypt or decrypt size bytes of the buffer in place. True when done; false when the algorithm
// is not one of the eight choices or the cipher failed (out of memory, for instance); the buffer
// may then be partly processed and must not be used as if the call had succeeded.
bool EncryptBuffer(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                   const AnsiString& password);
bool DecryptBuffer(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
                   const AnsiString& password);

// The same encryption with the cipher keyed once: the cipher made for one algorithm and password
// serves buffer after buffer, its feedback back at the vector after each, so that every buffer
// comes out byte for byte as EncryptBuffer / DecryptBuffer make it. Another algorithm or password
// keys a new cipher. Calls from several threads take turns.
class TOrvPageCipher {
public:
  bool Encrypt(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
               const AnsiString& password);
  bool Decrypt(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size,
               const AnsiString& password);

private:
  bool Code(TOrvCryptoAlgorithm algorithm, void* buffer, int32_t size, const AnsiString& password,
            bool encode);

  std::mutex FLock;
  std::unique_ptr<TCipher> FCipher;  // nil until the first buffer and after a failure
  TOrvCryptoAlgorithm FAlgorithm = craRijndael_128;
  AnsiString FPassword;
};

}  // namespace orv
