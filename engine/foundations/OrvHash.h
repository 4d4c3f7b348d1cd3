// The message digests of the cipher library: MD4, RIPEMD-128 and RIPEMD-256.
//
// A cipher's key is the digest of a password (TCipher::InitKey); that is their one use in the
// engine. A hash is also a TProtection, so it can take part in protection actions and chains.
//
// A hash class is named by its THashClass descriptor (THash_MD4::Class, ...), which knows the
// digest size without an object and offers the one-call digests of a buffer, string or stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundations/OrvProtection.h"

namespace orv {

class THash;
class TStream;

// The class of a hash: what is known without an object, and the one-call digests. Each call
// creates an object chained to the given protection, runs Init, Calc and Done, frees the object
// and returns the digest as text of the format.
struct THashClass {
  const char* ClassName;
  int DigestKeySize;
  const char* TestVectorMessage;
  std::unique_ptr<THash> (*NewInstance)(std::shared_ptr<TProtection> protection);

  AnsiString CalcBuffer(const void* buffer, int32_t bufferSize,
                        std::shared_ptr<TProtection> protection = nullptr,
                        int format = fmtDEFAULT) const;
  AnsiString CalcString(const AnsiString& data, std::shared_ptr<TProtection> protection = nullptr,
                        int format = fmtDEFAULT) const;
  // streamSize below zero: the whole stream from position 0; otherwise streamSize bytes from the
  // current position. Read in chunks of at most 4096 bytes until done or a read returns nothing.
  AnsiString CalcStream(TStream& stream, int32_t streamSize,
                        std::shared_ptr<TProtection> protection = nullptr,
                        int format = fmtDEFAULT) const;
  // The whole of a file, opened for reading (others may read and write it).
  AnsiString CalcFile(const std::string& fileName,
                      std::shared_ptr<TProtection> protection = nullptr,
                      int format = fmtDEFAULT) const;
  // Not available: raises Exception "Not implemented 14".
  [[noreturn]] void SelfTest() const;
};

// The abstract hash. Init starts a digest, Calc adds bytes, Done finishes it; DigestKey then points
// at DigestKeySize digest bytes, valid until the next Init or Calc. Destroying the object
// overwrites the digest with zeros.
class THash : public TProtection {
 public:
  explicit THash(std::shared_ptr<TProtection> protection = nullptr)
      : TProtection(std::move(protection)) {}
  virtual const THashClass& ClassType() const = 0;

  // Raises Exception with the class's test-vector message.
  [[noreturn]] virtual void TestVector();
  virtual void Init() {}
  // Adds dataSize bytes; nothing happens for a size of zero or less.
  virtual void Calc(const void* data, int32_t dataSize);
  virtual void Done() {}
  virtual uint8_t* DigestKey();
  int DigestKeySize() const { return ClassType().DigestKeySize; }
  // The digest as text of a registered format.
  AnsiString DigestStr(int format = fmtDEFAULT);

  // As a protection: BeginAction starts a digest (paWipe raises "Not implemented 12"); EndAction
  // finishes it for paCalc and restarts it for the other actions. ProcessBuffer adds the buffer
  // (paCalc), replaces it with digests of its chunks (paScramble, paWipe) or xors it with a
  // digest stream (paEncode, paDecode).
  void BeginAction(TPAction action) override;
  void EndAction(TPAction action) override;
  void ProcessBuffer(void* buffer, int32_t size, TPAction action) override;
};

// MD4 (RFC 1320), and the buffering and finishing shared with the RIPEMD digests: whole 64-byte
// blocks are compressed straight from the caller's memory, only a partial block is kept. The
// length field of the last block is the byte count times 8 in 32 bits, so messages of 2^29 bytes
// or more do not give the standard digest.
class THash_MD4 : public THash {
 public:
  static const THashClass Class;
  explicit THash_MD4(std::shared_ptr<TProtection> protection = nullptr);
  ~THash_MD4() override;
  const THashClass& ClassType() const override { return Class; }

  void Init() override;
  void Calc(const void* data, int32_t dataSize) override;
  void Done() override;
  // The chaining state itself: after Done it is the digest. Encrypting or overwriting it in place
  // (as the key set-up of a cipher does) leaves no copy of the digest behind.
  uint8_t* DigestKey() override { return FDigest; }

 protected:
  // Compresses one 64-byte block into the state.
  virtual void HashBlock(const uint8_t* block);
  // Loads the algorithm's initial state words.
  virtual void InitState();

  uint32_t StateWord(int i) const { return LoadLE32(FDigest + 4 * i); }
  void SetStateWord(int i, uint32_t value) { StoreLE32(FDigest + 4 * i, value); }

  uint32_t FCount = 0;    // bytes passed to Calc since Init, wrapping at 32 bits
  uint8_t FBuffer[64]{};  // the part of the current block not yet compressed
  // The chaining state as ten little-endian words; MD4 and RIPEMD-128 use 4, RIPEMD-256 uses 8.
  uint8_t FDigest[40]{};
};

class THash_RipeMD128 : public THash_MD4 {
 public:
  static const THashClass Class;
  using THash_MD4::THash_MD4;
  const THashClass& ClassType() const override { return Class; }

 protected:
  void HashBlock(const uint8_t* block) override;
};

class THash_RipeMD256 : public THash_MD4 {
 public:
  static const THashClass Class;
  using THash_MD4::THash_MD4;
  const THashClass& ClassType() const override { return Class; }

 protected:
  void HashBlock(const uint8_t* block) override;
  void InitState() override;
};

}  // namespace orv
