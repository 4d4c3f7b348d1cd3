// The seven block ciphers of the engine. Each supplies its sizes, its key schedule and the
// encryption and decryption of one block; key set-up from a password, vector, modes and wiping are
// TCipher's.
//
// Three of them depart on purpose from the published algorithm of the same name, and the bytes of
// every encrypted database depend on the departures:
//   TCipher_Rijndael  keys of 25 to 32 bytes use a 14-round key expansion of its own;
//   TCipher_3TDES     exchanges bytes between its three 8-byte sub-blocks between the DES layers;
//   TCipher_Twofish   computes the odd round subkeys from B shifted right by one bit.
// Each of the three has SetStandardVariant(true), which makes the object compute the published
// algorithm instead, so that everything but the departure itself can be checked against the
// published known answers. A new object always starts with the engine's own variant.
#pragma once

#include <cstdint>

#include "engine/foundations/OrvCipher.h"

namespace orv {

// Rijndael with a 16-byte block. Keys up to 16 bytes: AES-128; 17 to 24: AES-192; 25 to 32: 14
// rounds with the engine's key expansion (AES-256 in the standard variant). A shorter key is
// completed with zero bytes to the length of its class.
class TCipher_Rijndael : public TCipher {
 public:
  static const TCipherClass Class;
  explicit TCipher_Rijndael(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;
  // On the AES instructions eight blocks at a time.
  void DecryptBlocks(uint8_t* blocks, int32_t count) override;
  // On the AES instructions with the round keys and the feedback kept in registers.
  void EncryptChained(uint8_t* blocks, int32_t count, uint8_t* feedback,
                      bool xorFeedback) override;
  // Takes effect at the next Init.
  void SetStandardVariant(bool standard) { FStandardVariant = standard; }
  int Rounds() const { return FRounds; }
  // The rounds run on the processor's AES instructions where it has them, over the same round
  // keys, and over the look-up tables otherwise; false keeps this cipher on the tables.
  static bool ProcessorHasAesInstructions();
  void SetUseAesInstructions(bool value) { FUseAesInstructions = value && ProcessorHasAesInstructions(); }

 protected:
  void SetupKey(const uint8_t* key, int32_t size) override;

 private:
  int FRounds = 0;
  bool FStandardVariant = false;
  bool FUseAesInstructions = ProcessorHasAesInstructions();
};

// Blowfish, 16 rounds; a key of 1 to 56 bytes (an empty key raises ECipherException
// errCipherInvalidKey).
class TCipher_Blowfish : public TCipher {
 public:
  static const TCipherClass Class;
  explicit TCipher_Blowfish(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;

 protected:
  void SetupKey(const uint8_t* key, int32_t size) override;
};

// DES; an 8-byte key, a shorter one completed with zero bytes, parity bits ignored.
class TCipher_1DES : public TCipher {
 public:
  static const TCipherClass Class;
  explicit TCipher_1DES(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;

 protected:
  TCipher_1DES(const TCipherClass& cls, std::shared_ptr<TProtection> protection)
      : TCipher(cls, std::move(protection)) {}
  void SetupKey(const uint8_t* key, int32_t size) override;
};

// Triple DES, encrypt-decrypt-encrypt with keys k1, k2, k3 from key bytes 0..7, 8..15, 16..23 of a
// 24-byte area completed with zero bytes.
class TCipher_3DES : public TCipher_1DES {
 public:
  static const TCipherClass Class;
  explicit TCipher_3DES(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;

 protected:
  TCipher_3DES(const TCipherClass& cls, std::shared_ptr<TProtection> protection)
      : TCipher_1DES(cls, std::move(protection)) {}
  void SetupKey(const uint8_t* key, int32_t size) override;
};

// Triple DES over a 24-byte block of three 8-byte sub-blocks, keys as TCipher_3DES. Each layer
// treats the three sub-blocks alike; between the layers bytes 4..7 and 8..11 exchange places.
// The standard variant leaves out the exchange, which makes it triple DES over three blocks.
class TCipher_3TDES : public TCipher_3DES {
 public:
  static const TCipherClass Class;
  explicit TCipher_3TDES(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;
  void SetStandardVariant(bool standard) { FStandardVariant = standard; }

 private:
  bool FStandardVariant = false;
};

// Twofish, 16 rounds; keys of up to 16, 24 or 32 bytes, completed with zero bytes to that length.
// The odd round subkeys are the engine's own (the published ones in the standard variant).
class TCipher_Twofish : public TCipher {
 public:
  static const TCipherClass Class;
  explicit TCipher_Twofish(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;
  // Takes effect at the next Init.
  void SetStandardVariant(bool standard) { FStandardVariant = standard; }

 protected:
  void SetupKey(const uint8_t* key, int32_t size) override;

 private:
  bool FStandardVariant = false;
};

// Square, 8 rounds over a 16-byte block with a 16-byte key (a shorter one completed with zero
// bytes).
class TCipher_Square : public TCipher {
 public:
  static const TCipherClass Class;
  explicit TCipher_Square(std::shared_ptr<TProtection> protection = nullptr);
  const TCipherClass& ClassType() const override { return Class; }
  void EncryptBlock(void* block) override;
  void DecryptBlock(void* block) override;

 protected:
  void SetupKey(const uint8_t* key, int32_t size) override;
};

}  // namespace orv
