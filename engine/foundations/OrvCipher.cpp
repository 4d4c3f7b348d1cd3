#include "engine/foundations/OrvCipher.h"

#include <algorithm>
#include <mutex>

#include "engine/foundations/OrvBlockCiphers.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Format.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// dest[i] ^= src[i]
// dest and src are the same bytes or apart, never overlapping otherwise, so they may be xored a
// word at a time.
inline void XorInto(uint8_t* dest, const uint8_t* src, int32_t size) {
  int32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t d, s;
    std::memcpy(&d, dest + i, 8);
    std::memcpy(&s, src + i, 8);
    d ^= s;
    std::memcpy(dest + i, &d, 8);
  }
  for (; i < size; ++i) dest[i] ^= src[i];
}

constexpr int32_t RoundUp16(int32_t n) { return (n + 15) & ~15; }

// Chains a run of blocks just decrypted in place (their ciphertext kept in run): each block is
// xored with the feedback, which then takes in the block's ciphertext (cts) or becomes it. Blocks
// of kSize bytes, or of size bytes when kSize is 0: a size known when compiled lets the xors of
// the common 16-byte blocks go without a loop.
template <int32_t kSize>
void ChainDecrypted(uint8_t* data, const uint8_t* run, uint8_t* feedback, int32_t size,
                    int32_t blocks, bool cts) {
  const int32_t b = kSize != 0 ? kSize : size;
  for (int32_t i = 0; i < blocks; ++i) {
    XorInto(data + i * b, feedback, b);
    if (cts)
      XorInto(feedback, run + i * b, b);
    else
      std::memcpy(feedback, run + i * b, static_cast<size_t>(b));
  }
}

// The whole blocks decoded together in the chaining modes.
constexpr int32_t kRunBlocks = 8;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCipherClass

std::unique_ptr<TCipher> TCipherClass::Create(const AnsiString& password,
                                              std::shared_ptr<TProtection> protection) const {
  std::unique_ptr<TCipher> cipher = NewInstance(std::move(protection));
  if (!password.empty()) cipher->InitKey(password, nullptr);
  return cipher;
}

void TCipherClass::SelfTest() const {
  std::unique_ptr<TCipher> cipher = NewInstance(nullptr);
  const std::string key = ClassName;
  cipher->Init(key.data(), static_cast<int32_t>(key.size()), nullptr);
  throw Exception("Not implemented 14");
}

// ---------------------------------------------------------------------------------------------
// Life and key set-up

TCipher::TCipher(const TCipherClass& cls, std::shared_ptr<TProtection> protection)
    : TProtection(std::move(protection)),
      FHashClass(&GetDefaultHashClass()),
      FKeySize(cls.KeySize),
      FBufSize(cls.BufSize),
      FUserSize(cls.UserSize) {
  // The key schedule comes first so that it is 16-byte aligned like the block itself.
  const int32_t userArea = RoundUp16(FUserSize);
  FBlock = TOrvMemoryBlock(userArea + (3 + kRunBlocks) * FBufSize, /*zeroed=*/true);
  FUser = FBlock.Get();
  FBuffer = FUser + userArea;
  FVector = FBuffer + FBufSize;
  FFeedback = FVector + FBufSize;
  FRun = FFeedback + FBufSize;
  Protect();
}

TCipher::~TCipher() { Protect(); }

const THashClass& TCipher::GetDefaultHashClass() { return THash_RipeMD256::Class; }

void TCipher::SetHashClass(const THashClass* hashClass) {
  if (hashClass == nullptr) hashClass = &GetDefaultHashClass();
  if (hashClass == FHashClass) return;
  FHash.reset();
  FHashClass = hashClass;
}

THash& TCipher::GetHash() {
  if (!FHash) FHash = FHashClass->NewInstance(nullptr);
  return *FHash;
}

void TCipher::SetFlagBit(int bit, bool value) {
  if (value)
    FFlags |= 1 << bit;
  else
    FFlags &= ~(1 << bit);
}

void TCipher::Protect() {
  SetFlagBit(0, false);
  SetFlagBit(1, false);
  // Overwrite twice with alternating bit patterns before leaving the resting values.
  for (const uint8_t pattern : {uint8_t{0xAA}, uint8_t{0x55}}) {
    std::memset(FVector, pattern, static_cast<size_t>(FBufSize));
    std::memset(FFeedback, pattern, static_cast<size_t>(FBufSize));
    std::memset(FBuffer, pattern, static_cast<size_t>(FBufSize));
    std::memset(FUser, pattern, static_cast<size_t>(FUserSize));
  }
  std::memset(FVector, 0xFF, static_cast<size_t>(FBufSize));
  std::memset(FFeedback, 0xFF, static_cast<size_t>(FBufSize));
  WipeBuffer(FBuffer, static_cast<size_t>(FBufSize));
  WipeBuffer(FUser, static_cast<size_t>(FUserSize));
}

void TCipher::PrepareInit(int32_t& size) {
  SetFlagBit(1, false);
  Protect();
  size = std::clamp(size, 0, FKeySize);
}

void TCipher::SetupVector(const void* iVector) {
  if (iVector != nullptr)
    std::memmove(FVector, iVector, static_cast<size_t>(FBufSize));
  else
    EncryptBlock(FVector);
  std::memcpy(FFeedback, FVector, static_cast<size_t>(FBufSize));
  SetFlagBit(1, true);
}

void TCipher::Init(const void* key, int32_t size, const void* iVector) {
  if (key == nullptr) size = 0;
  PrepareInit(size);
  SetupKey(static_cast<const uint8_t*>(key), size);
  SetupVector(iVector);
}

void TCipher::InitKey(const AnsiString& key, const void* iVector) {
  THash& hash = GetHash();
  hash.Init();
  hash.Calc(key.data(), static_cast<int32_t>(key.size()));
  hash.Done();
  uint8_t* digest = hash.DigestKey();
  const int32_t digestSize = hash.DigestKeySize();
  TScopeGuard wipeDigest([&] { WipeBuffer(digest, static_cast<size_t>(digestSize)); });
  Init(digest, std::min(digestSize, FKeySize), iVector);
  EncodeBuffer(digest, digest, digestSize);
  wipeDigest.Dismiss();
  Done();
  SetFlagBit(0, true);
}

void TCipher::TestVector() { throw Exception(ClassType().TestVectorMessage); }

// ---------------------------------------------------------------------------------------------
// Modes

void TCipher::RequireInitialized() const {
  if (!Initialized())
    throw ECipherException(
        errCipherNotInitialized,
        Format("%s is not initialized call Init() or InitKey() before.", {ClassType().ClassName}));
}

void TCipher::Done() {
  if (!CompareBuffers(FVector, FFeedback, FBufSize)) {
    std::memcpy(FBuffer, FFeedback, static_cast<size_t>(FBufSize));
    std::memcpy(FFeedback, FVector, static_cast<size_t>(FBufSize));
  }
}

void TCipher::ShiftFeedback(uint8_t value) {
  std::memmove(FFeedback, FFeedback + 1, static_cast<size_t>(FBufSize - 1));
  FFeedback[FBufSize - 1] = value;
}

void TCipher::CodeTail(uint8_t* data, int32_t size) {
  if (size <= 0) return;
  std::memcpy(FBuffer, FFeedback, static_cast<size_t>(FBufSize));
  EncryptBlock(FBuffer);
  XorInto(data, FBuffer, size);
  XorInto(FFeedback, FBuffer, FBufSize);
}

void TCipher::CalcMAC(const uint8_t* data, int32_t size) {
  const int32_t b = FBufSize;
  if (FMode == cmCFBMAC) {
    for (int32_t i = 0; i < size; ++i) {
      std::memcpy(FBuffer, FFeedback, static_cast<size_t>(b));
      EncryptBlock(FBuffer);
      ShiftFeedback(static_cast<uint8_t>(data[i] ^ FBuffer[0]));
    }
    return;
  }
  // cmCTSMAC and cmCBCMAC. A final partial block takes part completed with zero bytes, so that
  // every byte of the data counts in the MAC.
  for (int32_t at = 0; at < size; at += b) {
    const int32_t n = std::min(b, size - at);
    std::memcpy(FBuffer, FFeedback, static_cast<size_t>(b));
    XorInto(FBuffer, data + at, n);
    EncryptBlock(FBuffer);
    if (FMode == cmCTSMAC)
      XorInto(FFeedback, FBuffer, b);
    else
      std::memcpy(FFeedback, FBuffer, static_cast<size_t>(b));
  }
}

uint8_t* TCipher::BeginCoding(const void* source, void* dest, int32_t dataSize) {
  RequireInitialized();
  if (dataSize <= 0) return nullptr;
  if (FMode == cmCTSMAC || FMode == cmCBCMAC || FMode == cmCFBMAC) {
    CalcMAC(static_cast<const uint8_t*>(source), dataSize);
    return nullptr;
  }
  auto* data = static_cast<uint8_t*>(dest);
  if (source != dest) std::memmove(data, source, static_cast<size_t>(dataSize));
  return data;
}

void TCipher::CodeBytes(uint8_t* data, int32_t size, bool decoding) {
  for (int32_t at = 0; at < size; ++at) {
    std::memcpy(FBuffer, FFeedback, static_cast<size_t>(FBufSize));
    EncryptBlock(FBuffer);
    const uint8_t in = data[at];
    data[at] ^= FBuffer[0];
    // CFB feeds back the ciphertext byte: the output when encoding, the input when decoding.
    const uint8_t cipherByte = decoding ? in : data[at];
    ShiftFeedback(FMode == cmCFB ? cipherByte : FBuffer[0]);
  }
}

void TCipher::EncodeBuffer(const void* source, void* dest, int32_t dataSize) {
  uint8_t* data = BeginCoding(source, dest, dataSize);
  if (data == nullptr) return;
  const int32_t b = FBufSize;
  int32_t at = 0;
  switch (FMode) {
    case cmCTS:
    case cmCBC:
      at = dataSize / b * b;
      EncryptChained(data, dataSize / b, FFeedback, FMode == cmCTS);
      CodeTail(data + at, dataSize - at);
      break;
    case cmECB:
      // A final partial block is xored with E(feedback) as in cmCTS, so that it decodes again.
      for (; dataSize - at >= b; at += b) EncryptBlock(data + at);
      CodeTail(data + at, dataSize - at);
      break;
    case cmCFB:
    case cmOFB:
      CodeBytes(data, dataSize, /*decoding=*/false);
      break;
    default:
      break;
  }
}

void TCipher::DecryptBlocks(uint8_t* blocks, int32_t count) {
  for (int32_t i = 0; i < count; ++i) DecryptBlock(blocks + i * FBufSize);
}

void TCipher::EncryptChained(uint8_t* blocks, int32_t count, uint8_t* feedback,
                             bool xorFeedback) {
  const int32_t b = FBufSize;
  for (uint8_t* block = blocks; block < blocks + static_cast<ptrdiff_t>(count) * b; block += b) {
    XorInto(block, feedback, b);
    EncryptBlock(block);
    if (xorFeedback)
      XorInto(feedback, block, b);
    else
      std::memcpy(feedback, block, static_cast<size_t>(b));
  }
}

void TCipher::DecodeBuffer(const void* source, void* dest, int32_t dataSize) {
  uint8_t* data = BeginCoding(source, dest, dataSize);
  if (data == nullptr) return;
  const int32_t b = FBufSize;
  int32_t at = 0;
  switch (FMode) {
    case cmCTS:
    case cmCBC:
      // Decryption of a block needs only its ciphertext, so the whole blocks are decrypted a run
      // at a time, the run's ciphertext kept for the chaining: each plaintext block is its
      // decryption xor the feedback, which then takes in the ciphertext block (cmCTS) or becomes
      // it (cmCBC). The work block ends holding the last ciphertext block.
      while (dataSize - at >= b) {
        const int32_t blocks = std::min(kRunBlocks, (dataSize - at) / b);
        std::memcpy(FRun, data + at, static_cast<size_t>(blocks) * b);
        DecryptBlocks(data + at, blocks);
        if (b == 16)
          ChainDecrypted<16>(data + at, FRun, FFeedback, b, blocks, FMode == cmCTS);
        else
          ChainDecrypted<0>(data + at, FRun, FFeedback, b, blocks, FMode == cmCTS);
        at += blocks * b;
        std::memcpy(FBuffer, FRun + (blocks - 1) * b, static_cast<size_t>(b));
      }
      CodeTail(data + at, dataSize - at);
      break;
    case cmECB:
      DecryptBlocks(data, dataSize / b);
      at = dataSize / b * b;
      CodeTail(data + at, dataSize - at);
      break;
    case cmCFB:
    case cmOFB:
      CodeBytes(data, dataSize, /*decoding=*/true);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// As a protection

void TCipher::BeginAction(TPAction action) {
  RequireInitialized();
  if (action == paWipe) throw Exception("Not implemented 12");
  if (action != paCalc) Done();
  TProtection::BeginAction(action);
}

void TCipher::EndAction(TPAction action) {
  TProtection::EndAction(action);
  if (action == paWipe) throw Exception("Not implemented 12");
  if (action != paCalc) Done();
}

void TCipher::ProcessBuffer(void* buffer, int32_t size, TPAction action) {
  const bool mine = (GetActions() & ActionBit(action)) != 0;
  if (action == paDecode) {
    if (mine) DecodeBuffer(buffer, buffer, size);
    TProtection::ProcessBuffer(buffer, size, action);
  } else {
    TProtection::ProcessBuffer(buffer, size, action);
    if (mine) EncodeBuffer(buffer, buffer, size);
  }
}

// ---------------------------------------------------------------------------------------------
// Registry of cipher classes

namespace {

struct TCipherRegistry {
  std::mutex Lock;
  std::vector<TCipherClassEntry> Entries{{"Rijndael=", &TCipher_Rijndael::Class}};
};

TCipherRegistry& CipherRegistry() {
  static TCipherRegistry registry;
  return registry;
}

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

bool AddCipherClass(const TCipherClass* cipherClass, const std::string& name,
                    const std::string& value) {
  if (cipherClass == nullptr) return false;
  std::string entryName = name;
  if (IsBlank(entryName)) {
    entryName = cipherClass->ClassName;
    if (!entryName.empty() && entryName[0] == 'T') entryName.erase(0, 1);
    const size_t underscore = entryName.find('_');
    if (underscore != std::string::npos) entryName.erase(0, underscore + 1);
  }
  TCipherRegistry& registry = CipherRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  std::string text = entryName + "=" + value;
  for (TCipherClassEntry& entry : registry.Entries)
    if (entry.Class == cipherClass) {
      entry.Text = std::move(text);
      return true;
    }
  registry.Entries.push_back({std::move(text), cipherClass});
  return true;
}

std::vector<TCipherClassEntry> CipherClassList() {
  TCipherRegistry& registry = CipherRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  return registry.Entries;
}

}  // namespace orv
