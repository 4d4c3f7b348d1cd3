// The base of the engine's cipher library.
//
// TProtection is the common base of the block ciphers (TCipher) and the hashes (THash): an object
// that processes buffers, streams and strings for an action (encode, decode, scramble, calculate,
// wipe) and may be chained to a second protection object that takes part in every action.
//
// TStringFormat and its descendants turn binary strings into text and back; they are registered by
// their numeric identifier. MIME Base 64 is the default and the only one with a working alphabet;
// the hexadecimal, UU and XX formats exist by identifier but raise when asked to convert.
//
// The small bit and buffer routines at the end are shared by the ciphers and hashes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/os/AnsiString.h"
#include "platform/os/Exception.h"

namespace orv {

class TStream;

enum TPAction : uint8_t { paEncode = 0, paDecode = 1, paScramble = 2, paCalc = 3, paWipe = 4 };

// A set of TPAction, one bit per action.
using TPActions = uint8_t;
constexpr TPActions ActionBit(TPAction action) { return static_cast<TPActions>(1u << action); }
constexpr TPActions AllActions = 0x1F;

class EProtection : public Exception {
  using Exception::Exception;
};
class EStringFormat : public Exception {
  using Exception::Exception;
};

// The default text format of every routine that takes a format identifier: MIME Base 64.
constexpr int fmtDEFAULT = -1;

// A protection object and its chain. The chain is a counted reference: a chained object lives at
// least as long as every object that chains to it, so GetProtection never yields a destroyed one.
// An object is used by one thread at a time.
class TProtection {
 public:
  explicit TProtection(std::shared_ptr<TProtection> protection = nullptr);
  virtual ~TProtection();
  TProtection(const TProtection&) = delete;
  TProtection& operator=(const TProtection&) = delete;

  // The chained protection, or nullptr.
  const std::shared_ptr<TProtection>& GetProtection() const { return FProtection; }
  // Chains another object (nullptr removes the chain). Raises EProtection "Circular Protection
  // detected, Protection Object is invalid." when this object is part of the new object's chain;
  // the chain is then left as it was.
  void SetProtection(std::shared_ptr<TProtection> protection);

  // The actions this object performs itself; all five when created. The chain is not affected.
  TPActions GetActions() const { return FActions; }
  void SetActions(TPActions actions) { FActions = actions; }

  // Not available: always raises Exception "Not implemented 13".
  [[noreturn]] uint16_t Identity() const;

  // The three steps of every action. The base only forwards them to the chained protection;
  // ciphers and hashes override them and call the base at a defined point, so every action runs
  // through the whole chain.
  virtual void BeginAction(TPAction action);
  virtual void EndAction(TPAction action);
  virtual void ProcessBuffer(void* buffer, int32_t size, TPAction action);

  // Processes dataSize bytes of source from its position into dest (nullptr: source itself, in
  // place), in chunks of 4096 bytes; a dataSize below zero means the whole of source from its
  // start. For paCalc the data is only read. A nil source does nothing. EndAction runs also when
  // processing fails.
  virtual void CodeStream(TStream* source, TStream* dest, int32_t dataSize, TPAction action);
  // Processes the whole of the file source. With a dest that names another file, or for paCalc,
  // source is only read and the result is written to dest, created anew (paCalc writes nothing);
  // with a blank dest, or one that leads to the source file itself, source is processed in place.
  // A separate dest is cut at the end of what was written.
  virtual void CodeFile(const std::string& source, const std::string& dest, TPAction action);
  // Processes the bytes of a string. For paDecode the source is first read as text of the format
  // and the processed bytes are the result; for the other actions the bytes of source are
  // processed and the result is their text in the format. An empty source gives "".
  virtual AnsiString CodeString(const AnsiString& source, TPAction action, int format);
  // BeginAction, ProcessBuffer, EndAction (the last also when processing fails); returns
  // bufferSize.
  virtual int32_t CodeBuffer(void* buffer, int32_t bufferSize, TPAction action);

 private:
  std::shared_ptr<TProtection> FProtection;
  TPActions FActions = AllActions;
};

// A text format. Formats are used through the one constant instance of each class, never copied;
// FindStringFormat hands those instances out by identifier. In every conversion a len below zero
// means: up to the terminating zero byte.
class TStringFormat {
 public:
  virtual ~TStringFormat() = default;
  // Text of the format to bytes.
  virtual AnsiString ToStr(const char* value, int32_t len) const;
  // Bytes to text of the format.
  virtual AnsiString StrTo(const char* value, int32_t len) const;
  virtual std::string Name() const;
  // The format's identifier.
  virtual int Format() const;
  // Whether the input can be converted: text of the format (toStr true) or bytes (toStr false).
  virtual bool IsValid(const char* value, int32_t len, bool toStr) const;
  // The format's alphabet; nullptr for a format without one.
  virtual const char* CharTable() const { return nullptr; }
};

// The hexadecimal format exists by identifier only: a conversion of a non-empty input and a text
// check raise through CharTable ("Not Implemented 2").
class TStringFormat_HEX : public TStringFormat {
 public:
  AnsiString ToStr(const char* value, int32_t len) const override;
  AnsiString StrTo(const char* value, int32_t len) const override;
  std::string Name() const override { return "Hexadecimal"; }
  int Format() const override { return 16; }
  bool IsValid(const char* value, int32_t len, bool toStr) const override;
  const char* CharTable() const override;
};

class TStringFormat_HEXL : public TStringFormat_HEX {
 public:
  std::string Name() const override { return "Hexadecimal lowercase"; }
  int Format() const override { return 1016; }
  const char* CharTable() const override;  // raises "Not implemented 3"
};

// MIME Base 64 (the RFC 4648 alphabet, "=" as padding, no line breaks).
class TStringFormat_MIME64 : public TStringFormat_HEX {
 public:
  // The text is padded with "=" to a multiple of four characters; characters outside the alphabet
  // are skipped; every "=" shortens the output of its group by one byte.
  AnsiString ToStr(const char* value, int32_t len) const override;
  // Three bytes become four characters; a last group of one or two bytes is completed with "==" or
  // "=".
  AnsiString StrTo(const char* value, int32_t len) const override;
  std::string Name() const override { return "MIME Base 64"; }
  int Format() const override { return 4196; }
  // Text: every character is one of the 65 of the alphabet (with "="); bytes: always true.
  bool IsValid(const char* value, int32_t len, bool toStr) const override;
  const char* CharTable() const override;
};

// UU and XX exist by identifier only and raise as the hexadecimal format does.
class TStringFormat_UU : public TStringFormat {
 public:
  AnsiString ToStr(const char* value, int32_t len) const override;
  AnsiString StrTo(const char* value, int32_t len) const override;
  std::string Name() const override { return "UU Coding"; }
  int Format() const override { return 21845; }
  bool IsValid(const char* value, int32_t len, bool toStr) const override;
  const char* CharTable() const override;  // raises "Not implemented 5"
};

class TStringFormat_XX : public TStringFormat_UU {
 public:
  std::string Name() const override { return "XX Coding"; }
  int Format() const override { return 22616; }
  const char* CharTable() const override;  // raises "Not implemented 6"
};

// The one instance of each format class.
extern const TStringFormat StringFormat_Copy;
extern const TStringFormat_HEX StringFormat_HEX;
extern const TStringFormat_HEXL StringFormat_HEXL;
extern const TStringFormat_MIME64 StringFormat_MIME64;
extern const TStringFormat_UU StringFormat_UU;
extern const TStringFormat_XX StringFormat_XX;

// The registry of text formats. It starts with the six formats above in that order. Registering a
// format whose identifier is already present replaces that entry; otherwise it is appended; a
// format with identifier -1 is not registered.
void RegisterStringFormats(std::initializer_list<const TStringFormat*> formats);
// The first registered format with the identifier; fmtDEFAULT (-1) gives the MIME Base 64 entry;
// nullptr when there is none.
const TStringFormat* FindStringFormat(int format);

// Bytes to text of a registered format. A nil value, len 0, or (len below 0) an empty zero-
// terminated text gives "". Raises EStringFormat "String Format "%d" not exists." for an unknown
// identifier and "Input can not be convert to %s Format." when the format refuses the input.
AnsiString StrToFormat(const char* value, int32_t len, int format);
// Text of a registered format to bytes; as StrToFormat, but a refused input raises "Input is not
// an valid %s Format.".
AnsiString FormatToStr(const char* value, int32_t len, int format);

// Bit and buffer routines of the ciphers and hashes.
constexpr uint32_t ROL(uint32_t value, int shift) { return std::rotl(value, shift); }
constexpr uint32_t ROR(uint32_t value, int shift) { return std::rotr(value, shift); }
// dest[i] = a[i] xor b[i] for size bytes; dest may be a or b.
void XORBuffers(const void* a, const void* b, int32_t size, void* dest);
// Whether the two buffers hold the same size bytes (always, for a size of 0 or less). The
// storage engine compares records with it too. Nil buffers raise 10122 and 10123 "Nil pointer
// occured".
bool CompareBuffers(const void* a, const void* b, int32_t size);
// Overwrites size bytes with zeros in a way the compiler keeps even when the memory is about to be
// released (key material and digests are wiped this way).
void WipeBuffer(void* buffer, size_t size);

// Multi-byte values inside byte buffers, read and written byte by byte in a fixed order.
inline uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline uint32_t LoadLE32(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace orv
