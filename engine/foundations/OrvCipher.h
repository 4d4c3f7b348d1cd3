// TCipher: the base of the engine's block ciphers.
//
// It owns what every cipher shares: the key set-up from a password through a hash, the
// initialisation vector and the feedback register, the chaining modes, and the wiping of key
// material. A concrete cipher (OrvBlockCiphers.h) supplies only its sizes, its key schedule and the
// encryption and decryption of one block.
//
// Life of a cipher object: uninitialised when created without a password, after Protect and while
// a key is being set; initialised once Init or InitKey has set a key and the vector. EncodeBuffer
// and DecodeBuffer need the initialised state. The feedback register starts at the vector, moves
// with every EncodeBuffer / DecodeBuffer call, and returns to the vector at Done.
//
// A cipher class is named by its TCipherClass descriptor (TCipher_Rijndael::Class, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvHash.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvProtection.h"

namespace orv {

class TCipher;

// The chaining modes. A cipher is in cmCTS when created; the database uses only cmCTS.
enum TCipherMode : uint8_t {
  cmCTS = 0,
  cmCBC = 1,
  cmCFB = 2,
  cmOFB = 3,
  cmECB = 4,
  cmCTSMAC = 5,
  cmCBCMAC = 6,
  cmCFBMAC = 7,
};

class ECipherException : public Exception {
 public:
  ECipherException(int errorCode, std::string message)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

// ErrorCode of a cipher used before a key was set.
constexpr int errCipherNotInitialized = 3;
// ErrorCode of a key that the cipher cannot take (an empty Blowfish key).
constexpr int errCipherInvalidKey = 4;

// The class of a cipher: its sizes and a way to make one.
struct TCipherClass {
  const char* ClassName;
  int BufSize;   // block size in bytes
  int KeySize;   // largest key in bytes
  int UserSize;  // size of the key-schedule area
  const char* TestVectorMessage;
  std::unique_ptr<TCipher> (*NewInstance)(std::shared_ptr<TProtection> protection);

  // A new cipher chained to the protection; a non-empty password is set as key with
  // InitKey(password, nullptr), an empty one leaves the cipher uninitialised.
  std::unique_ptr<TCipher> Create(const AnsiString& password,
                                  std::shared_ptr<TProtection> protection = nullptr) const;
  int MaxKeySize() const { return KeySize; }
  // Not available: sets the class name as key on a new object, then raises Exception
  // "Not implemented 14".
  [[noreturn]] void SelfTest() const;
};

class TCipher : public TProtection {
 public:
  ~TCipher() override;

  virtual const TCipherClass& ClassType() const = 0;

  // Key set-up from text: the key is the digest of the key's bytes by the hash class, cut to
  // KeySize; then Init(digest, size, iVector). The digest is encrypted in place afterwards so
  // that it does not stay in memory in plain, and the run ends with Done. iVector nullptr makes
  // the vector the encryption of a block of 0xFF bytes under the new key; passing Vector() gives a
  // vector of 0xFF bytes (the key set-up wipes it to 0xFF before copying from it).
  void InitKey(const AnsiString& key, const void* iVector);
  // Key set-up from raw bytes: wipes all key material, cuts size to 0..KeySize (a nil key counts
  // as empty), builds the key schedule and sets the vector (copied from iVector, or nullptr: the
  // encrypted 0xFF block).
  virtual void Init(const void* key, int32_t size, const void* iVector);
  // Encrypt or decrypt dataSize bytes in the current mode; the length never changes. Source and
  // dest may be the same memory. The feedback carries over from call to call until Done. Raises
  // ECipherException (errCipherNotInitialized) on an uninitialised cipher.
  void EncodeBuffer(const void* source, void* dest, int32_t dataSize);
  void DecodeBuffer(const void* source, void* dest, int32_t dataSize);
  // Ends a run of EncodeBuffer / DecodeBuffer calls: the feedback returns to the vector.
  virtual void Done();
  // Wipes the key material: the vector and feedback become 0xFF bytes, the work block and key
  // schedule zeros, and the cipher is uninitialised.
  virtual void Protect();

  // One block in place, with the current key schedule.
  virtual void EncryptBlock(void* block) = 0;
  virtual void DecryptBlock(void* block) = 0;
  // count blocks side by side in place, each as DecryptBlock does it; a cipher that can work on
  // several blocks at once gives its own (the base decrypts one after the other).
  virtual void DecryptBlocks(uint8_t* blocks, int32_t count);
  // count blocks in place, one after the other, as the chaining modes encrypt them: each block is
  // xored with feedback (BufSize bytes) and encrypted, and feedback then takes the ciphertext in,
  // xored into it (xorFeedback, cmCTS) or as it stands (cmCBC). A cipher that can keep its keys
  // and the feedback at hand across the blocks gives its own.
  virtual void EncryptChained(uint8_t* blocks, int32_t count, uint8_t* feedback, bool xorFeedback);
  // Raises Exception with the class's test-vector message.
  [[noreturn]] virtual void TestVector();

  // The hash class InitKey uses; THash_RipeMD256 unless set. Setting nullptr restores that
  // default; a new class takes effect at the next InitKey.
  const THashClass& GetHashClass() const { return *FHashClass; }
  void SetHashClass(const THashClass* hashClass);
  static const THashClass& GetDefaultHashClass();
  // The hash object, made from the hash class when there is none.
  THash& GetHash();

  TCipherMode GetMode() const { return FMode; }
  void SetMode(TCipherMode mode) { FMode = mode; }
  int KeySize() const { return FKeySize; }
  int BufSize() const { return FBufSize; }
  const uint8_t* Vector() const { return FVector; }
  // The feedback register; in the MAC modes it holds the MAC.
  const uint8_t* Feedback() const { return FFeedback; }
  bool Initialized() const { return (FFlags & 2) != 0; }
  bool HasHashKey() const { return (FFlags & 1) != 0; }

  // As a protection: BeginAction needs an initialised cipher and runs Done (except for paCalc);
  // EndAction runs Done (except for paCalc); paWipe is not available and raises
  // "Not implemented 12". ProcessBuffer decodes before the chain for paDecode and encodes after
  // the chain for the other actions, for the actions in GetActions().
  void BeginAction(TPAction action) override;
  void EndAction(TPAction action) override;
  void ProcessBuffer(void* buffer, int32_t size, TPAction action) override;

 protected:
  // Allocates the four buffers with the sizes of the class and wipes them; the cipher is then
  // uninitialised.
  TCipher(const TCipherClass& cls, std::shared_ptr<TProtection> protection);

  virtual void SetFlagBit(int bit, bool value);
  virtual void SetupVector(const void* iVector);
  // Builds the key schedule in FUser from key[0..size-1]; size is already within 0..KeySize.
  virtual void SetupKey(const uint8_t* key, int32_t size) = 0;

  // The key-schedule area of the concrete cipher, UserSize bytes, 16-byte aligned.
  template <typename T>
  T* UserArea() {
    return reinterpret_cast<T*>(FUser);
  }
  template <typename T>
  const T* UserArea() const {
    return reinterpret_cast<const T*>(FUser);
  }

 private:
  void PrepareInit(int32_t& size);
  void RequireInitialized() const;
  // The start shared by EncodeBuffer and DecodeBuffer: checks the state, runs the MAC modes (only
  // the feedback changes) and copies source to dest. Returns dest, the bytes to code in place, or
  // nullptr when nothing is left to do.
  uint8_t* BeginCoding(const void* source, void* dest, int32_t dataSize);
  // The byte-wise modes cmCFB and cmOFB: each byte is xored with the first byte of E(feedback),
  // then the feedback shifts in the ciphertext byte (cmCFB) or that key byte (cmOFB).
  void CodeBytes(uint8_t* data, int32_t size, bool decoding);
  // The final partial block of the chaining modes: xored with E(feedback), and the feedback then
  // becomes E(feedback) xor feedback.
  void CodeTail(uint8_t* data, int32_t size);
  // The three MAC modes: only the feedback register changes.
  void CalcMAC(const uint8_t* data, int32_t size);
  // Shifts the feedback left by one byte and puts value last.
  void ShiftFeedback(uint8_t value);

  TCipherMode FMode = cmCTS;
  std::unique_ptr<THash> FHash;
  const THashClass* FHashClass;
  int FKeySize;
  int FBufSize;
  int FUserSize;
  TOrvMemoryBlock FBlock;  // the one block holding the five buffers below
  uint8_t* FUser = nullptr;      // key schedule
  uint8_t* FBuffer = nullptr;    // work block
  uint8_t* FVector = nullptr;    // initialisation vector
  uint8_t* FFeedback = nullptr;  // feedback register
  uint8_t* FRun = nullptr;       // the ciphertext of the blocks decoded together (eight)
  int FFlags = 0;                // bit 0: key from InitKey; bit 1: initialised
};

// The registry of cipher classes: entries "Name=Value", each with its class. It starts with the
// entry "Rijndael=" for TCipher_Rijndael.
struct TCipherClassEntry {
  std::string Text;
  const TCipherClass* Class;
};
// Puts "name=value" for the class into the registry; a blank name becomes the class name without
// its leading "T" and everything up to and including the first "_" (TCipher_Rijndael: Rijndael).
// A class already registered gets its entry text replaced. False only for a nil class.
bool AddCipherClass(const TCipherClass* cipherClass, const std::string& name,
                    const std::string& value);
std::vector<TCipherClassEntry> CipherClassList();

}  // namespace orv
