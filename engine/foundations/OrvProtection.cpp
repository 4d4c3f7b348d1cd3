/*
 * Runs buffers, streams, files and strings through a chain of protection objects, and turns bytes
 * into text and back through a registry of formats. The file and string routines go through
 * CodeStream, which, like CodeBuffer, wraps ProcessBuffer between BeginAction and EndAction; the
 * base versions of these steps hand the call to the next link. CodeString joins the two halves:
 * text becomes bytes before a decode, and bytes become text after any other action. The format
 * registry is shared by all callers and guarded by a mutex, while protection objects carry no
 * lock.
 */
#include "engine/foundations/OrvProtection.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/foundations/OrvBytesStream.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Format.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/Stream.h"

namespace orv {

// ---------------------------------------------------------------------------------------------
// TProtection

TProtection::TProtection(std::shared_ptr<TProtection> protection) {
  SetProtection(std::move(protection));
}

TProtection::~TProtection() = default;

// The walk starts at the new object itself, so chaining an object to itself is refused as well.
// With b -> a, a call of a.SetProtection(b) visits b, then a, and raises. Because each link was
// checked this way before it was set, the chains hold no cycle and the walk ends.
void TProtection::SetProtection(std::shared_ptr<TProtection> protection) {
  if (protection == FProtection) return;
  for (const TProtection* link = protection.get(); link != nullptr; link = link->FProtection.get())
    if (link == this)
      throw EProtection("Circular Protection detected, Protection Object is invalid.");
  // Assigned only after the walk, so a refused object leaves the old link in place. The reference
  // to the former link is released here.
  FProtection = std::move(protection);
}

uint16_t TProtection::Identity() const { throw Exception("Not implemented 13"); }

void TProtection::BeginAction(TPAction action) {
  // The forwarding ends at the link whose FProtection is empty.
  if (FProtection) FProtection->BeginAction(action);
}

void TProtection::EndAction(TPAction action) {
  if (FProtection) FProtection->EndAction(action);
}

void TProtection::ProcessBuffer(void* buffer, int32_t size, TPAction action) {
  // The next link works on the same memory, so an override that calls the base first sees bytes
  // the rest of the chain has already changed.
  if (FProtection) FProtection->ProcessBuffer(buffer, size, action);
}

namespace {

constexpr int32_t kCodeChunkSize = 4096;

}  // namespace

void TProtection::CodeStream(TStream* source, TStream* dest, int32_t dataSize, TPAction action) {
  if (source == nullptr) return;
  if (dest == nullptr) dest = source;
  if (dataSize < 0) {
    // Only a negative dataSize rewinds; an explicit size starts at the current position of source.
    dataSize = static_cast<int32_t>(source->GetSize());
    source->SetPosition(0);
  }
  BeginAction(action);
  // Set up after BeginAction has returned, so a BeginAction that raises is not followed by
  // EndAction.
  TScopeGuard endAction([&] { EndAction(action); });
  TOrvMemoryBlock buffer(kCodeChunkSize, /*zeroed=*/true);
  // Both positions are taken after the rewind above, so an in-place run over the whole stream
  // reads and writes from 0.
  int64_t sourcePosition = source->GetPosition();
  int64_t destPosition = dest->GetPosition();
  while (dataSize > 0) {
    // 10000 bytes are handled as chunks of 4096, 4096 and 1808.
    const int32_t wanted = std::min(dataSize, kCodeChunkSize);
    // The write of the previous chunk may have moved this very stream. paCalc writes nothing, so
    // it simply reads on.
    if (action != paCalc) source->SetPosition(sourcePosition);
    const int32_t got = source->Read(buffer.Get(), wanted);
    // A source that ends early stops the loop without an error, even if dataSize has not been
    // reached.
    if (got <= 0) break;
    ProcessBuffer(buffer.Get(), got, action);
    // Counts what was read, not what was wanted, so a short read is followed by another one for
    // the remainder.
    dataSize -= got;
    if (action == paCalc) continue;
    // Source and dest may be one stream: each side resumes at its own remembered position.
    sourcePosition += got;
    // In place, this goes back over the chunk just read: the second chunk comes from 4096 and is
    // written to 4096.
    dest->SetPosition(destPosition);
    dest->WriteBuffer(buffer.Get(), got);
    destPosition = dest->GetPosition();
  }
}

void TProtection::CodeFile(const std::string& source, const std::string& dest, TPAction action) {
  // A dest made only of spaces and tabs counts as blank.
  const bool blankDest = dest.find_first_not_of(" \t") == std::string::npos;
  // Names are compared as the file system sees them: creating a dest that is the source under
  // another spelling would empty the source before it is read.
  const bool inPlace =
      action != paCalc && (blankDest || dest == source || FileSystem().SameFile(source, dest));
  if (inPlace) {
    // One stream serves for reading and writing; fmCreate must not be used here, since the content
    // is still to be read.
    TOrvFileStream file(source, fmOpenReadWrite | fmShareDenyNone);
    CodeStream(&file, nullptr, -1, action);
    return;
  }
  TOrvFileStream input(source, fmOpenRead | fmShareDenyNone);
  // paCalc never counts as in place, so source is opened for reading only, and a dest that was
  // named is not created.
  if (action == paCalc) {
    CodeStream(&input, nullptr, -1, action);
    return;
  }
  TOrvFileStream output(dest, fmCreate);
  CodeStream(&input, &output, -1, action);
  // CodeStream leaves output just behind its last write, so the position is the length of the
  // result; for an empty source it is 0.
  output.SetSize(output.GetPosition());
}

AnsiString TProtection::CodeString(const AnsiString& source, TPAction action, int format) {
  if (source.empty()) return AnsiString();
  // Text that the format refuses raises here, before BeginAction has run.
  std::string bytes =
      action == paDecode
          ? FormatToStr(source.data(), static_cast<int32_t>(source.size()), format).bytes()
          : source.bytes();
  {
    // The stream works on bytes by reference, so the processed data ends up in that string. The
    // inner scope ends the stream before bytes is moved from or converted.
    TOrvBytesStream<std::string&> stream(bytes);
    CodeStream(&stream, nullptr, -1, action);
  }
  if (action == paDecode) return AnsiString(std::move(bytes));
  return StrToFormat(bytes.data(), static_cast<int32_t>(bytes.size()), format);
}

int32_t TProtection::CodeBuffer(void* buffer, int32_t bufferSize, TPAction action) {
  BeginAction(action);
  TScopeGuard endAction([&] { EndAction(action); });
  ProcessBuffer(buffer, bufferSize, action);
  return bufferSize;
}

// ---------------------------------------------------------------------------------------------
// Text formats

namespace {

// A null value wins over a positive len. A negative len stops at the first zero byte, so binary
// data needs its explicit length.
int32_t EffectiveLength(const char* value, int32_t len) {
  if (value == nullptr) return 0;
  return len < 0 ? static_cast<int32_t>(std::strlen(value)) : len;
}

constexpr char kMime64Table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// The conversions of a format whose alphabet is not available: nothing comes from nothing, and any
// other input raises the error of the format's CharTable.
AnsiString CodeByMissingTable(const TStringFormat& format, const char* value, int32_t len) {
  // Tested before CharTable is called, so empty input does not raise.
  if (EffectiveLength(value, len) == 0) return AnsiString();
  // A virtual call: a descendant that inherits these conversions still raises the message of its
  // own CharTable.
  format.CharTable();
  return AnsiString();
}
bool IsValidByMissingTable(const TStringFormat& format, bool toStr) {
  // Only the text direction raises here. For bytes the check passes, and the error comes from the
  // conversion that follows.
  if (toStr) format.CharTable();
  return true;
}

// The value of a base-64 character: 0..63, 64 for "=", -1 outside the alphabet.
int Mime64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return -1;
}

}  // namespace

AnsiString TStringFormat::ToStr(const char* value, int32_t len) const {
  return AnsiString(value, static_cast<size_t>(EffectiveLength(value, len)));
}

AnsiString TStringFormat::StrTo(const char* value, int32_t len) const {
  return AnsiString(value, static_cast<size_t>(EffectiveLength(value, len)));
}

std::string TStringFormat::Name() const { return "copy Input to Output"; }

int TStringFormat::Format() const { return 1; }

bool TStringFormat::IsValid(const char*, int32_t, bool) const { return true; }

AnsiString TStringFormat_HEX::ToStr(const char* value, int32_t len) const {
  return CodeByMissingTable(*this, value, len);
}

AnsiString TStringFormat_HEX::StrTo(const char* value, int32_t len) const {
  return CodeByMissingTable(*this, value, len);
}

bool TStringFormat_HEX::IsValid(const char*, int32_t, bool toStr) const {
  return IsValidByMissingTable(*this, toStr);
}

const char* TStringFormat_HEX::CharTable() const { throw Exception("Not Implemented 2"); }

const char* TStringFormat_HEXL::CharTable() const { throw Exception("Not implemented 3"); }

const char* TStringFormat_MIME64::CharTable() const { return kMime64Table; }

AnsiString TStringFormat_MIME64::StrTo(const char* value, int32_t len) const {
  len = EffectiveLength(value, len);
  // Read as unsigned bytes; a negative char would be sign-extended and spoil the higher bits of
  // the group.
  const auto* in = reinterpret_cast<const uint8_t*>(value);
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters.
  out.reserve(static_cast<size_t>((len + 2) / 3) * 4);
  int32_t i = 0;
  for (; i + 3 <= len; i += 3) {
    // "foo" is 0x666F6F, which splits into 25, 38, 61 and 47, giving "Zm9v".
    const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kMime64Table[(group >> shift) & 0x3F];
  }
  const int32_t rest = len - i;
  if (rest > 0) {
    // The absent bytes count as zero bits. "f" yields 25 and 32, so "Zg=="; "fo" yields 25, 38 and
    // 60, so "Zm8=".
    uint32_t group = uint32_t{in[i]} << 16;
    if (rest == 2) group |= uint32_t{in[i + 1]} << 8;
    out += kMime64Table[(group >> 18) & 0x3F];
    out += kMime64Table[(group >> 12) & 0x3F];
    out += rest == 2 ? kMime64Table[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return AnsiString(std::move(out));
}

AnsiString TStringFormat_MIME64::ToStr(const char* value, int32_t len) const {
  len = EffectiveLength(value, len);
  std::string text(value == nullptr ? "" : std::string(value, static_cast<size_t>(len)));
  // Three characters get one "=", four get none. The raw length counts here, including characters
  // skipped later.
  text.append((4 - text.size() % 4) % 4, '=');
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int count = 0;
  int padding = 0;
  // Writes one group and resets the shared counters for the next. "Zg==" gives the group 0x660000
  // with a padding of 2, so only the first of its three bytes, "f", is kept.
  auto flush = [&] {
    // A short group (after skipped characters) counts its missing characters as padding.
    padding += 4 - count;
    for (; count < 4; ++count) group <<= 6;
    const char bytes[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                           static_cast<char>(group)};
    // Padding can exceed 3: "Zm9 v" is padded to "Zm9 v===", and its last group of three "=" and
    // one absent character reaches 4. The max turns that into no output.
    out.append(bytes, static_cast<size_t>(std::max(0, 3 - padding)));
    group = 0;
    count = 0;
    padding = 0;
  };
  for (char c : text) {
    const int v = Mime64Value(c);
    if (v < 0) continue;
    // "=" still shifts in six zero bits, which keeps the earlier characters in their places.
    group = (group << 6) | (v == 64 ? 0u : static_cast<uint32_t>(v));
    if (v == 64) ++padding;
    if (++count == 4) flush();
  }
  // Skipped characters can leave fewer than four at the end, although the text was padded to a
  // multiple of four.
  if (count > 0) flush();
  return AnsiString(std::move(out));
}

bool TStringFormat_MIME64::IsValid(const char* value, int32_t len, bool toStr) const {
  // The length is not checked, so unpadded text passes and is completed by ToStr.
  if (!toStr) return true;
  len = EffectiveLength(value, len);
  for (int32_t i = 0; i < len; ++i)
    if (Mime64Value(value[i]) < 0) return false;
  return true;
}

AnsiString TStringFormat_UU::ToStr(const char* value, int32_t len) const {
  return CodeByMissingTable(*this, value, len);
}

AnsiString TStringFormat_UU::StrTo(const char* value, int32_t len) const {
  return CodeByMissingTable(*this, value, len);
}

bool TStringFormat_UU::IsValid(const char*, int32_t, bool toStr) const {
  return IsValidByMissingTable(*this, toStr);
}

const char* TStringFormat_UU::CharTable() const { throw Exception("Not implemented 5"); }

const char* TStringFormat_XX::CharTable() const { throw Exception("Not implemented 6"); }

const TStringFormat StringFormat_Copy{};
const TStringFormat_HEX StringFormat_HEX{};
const TStringFormat_HEXL StringFormat_HEXL{};
const TStringFormat_MIME64 StringFormat_MIME64{};
const TStringFormat_UU StringFormat_UU{};
const TStringFormat_XX StringFormat_XX{};

namespace {

struct TStringFormatRegistry {
  std::mutex Lock;
  // Plain pointers without ownership: a registered format must outlive every later use of the
  // registry.
  std::vector<const TStringFormat*> Formats{&StringFormat_Copy, &StringFormat_HEX,
                                            &StringFormat_HEXL, &StringFormat_MIME64,
                                            &StringFormat_UU,   &StringFormat_XX};
};

TStringFormatRegistry& Registry() {
  // Built on the first call; the language makes this initialisation happen once even when several
  // threads arrive together.
  static TStringFormatRegistry registry;
  return registry;
}

}  // namespace

void RegisterStringFormats(std::initializer_list<const TStringFormat*> formats) {
  TStringFormatRegistry& registry = Registry();
  // Held for the whole list. Format() runs under this lock, so an override must not call back into
  // the registry, whose mutex is not recursive.
  std::lock_guard<std::mutex> guard(registry.Lock);
  for (const TStringFormat* format : formats) {
    // -1 is taken by fmtDEFAULT, so a format with that identifier could not be looked up.
    if (format == nullptr || format->Format() == -1) continue;
    auto same =
        std::find_if(registry.Formats.begin(), registry.Formats.end(),
                     [&](const TStringFormat* f) { return f->Format() == format->Format(); });
    // Replacing in place keeps the order of the entries and one entry per identifier.
    if (same != registry.Formats.end())
      *same = format;
    else
      registry.Formats.push_back(format);
  }
}

const TStringFormat* FindStringFormat(int format) {
  // Translated before the search, so a replacement registered under the MIME Base 64 identifier
  // also becomes the default.
  if (format == fmtDEFAULT) format = StringFormat_MIME64.Format();
  TStringFormatRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  for (const TStringFormat* f : registry.Formats)
    if (f->Format() == format) return f;
  return nullptr;
}

namespace {

const TStringFormat& RequireStringFormat(int format) {
  const TStringFormat* found = FindStringFormat(format);
  if (found == nullptr) throw EStringFormat(Format("String Format \"%d\" not exists.", {format}));
  return *found;
}

}  // namespace

AnsiString StrToFormat(const char* value, int32_t len, int format) {
  len = EffectiveLength(value, len);
  // Comes before the lookup, so empty input gives "" even for an unknown identifier.
  if (len == 0) return AnsiString();
  const TStringFormat& f = RequireStringFormat(format);
  if (!f.IsValid(value, len, false))
    throw EStringFormat(Format("Input can not be convert to %s Format.", {f.Name()}));
  // The format receives the resolved length, never a negative one.
  return f.StrTo(value, len);
}

AnsiString FormatToStr(const char* value, int32_t len, int format) {
  len = EffectiveLength(value, len);
  if (len == 0) return AnsiString();
  const TStringFormat& f = RequireStringFormat(format);
  // Asked before ToStr, so text that the MIME Base 64 converter would partly skip is refused on
  // this path.
  if (!f.IsValid(value, len, true))
    throw EStringFormat(Format("Input is not an valid %s Format.", {f.Name()}));
  return f.ToStr(value, len);
}

// ---------------------------------------------------------------------------------------------
// Buffer routines

void XORBuffers(const void* a, const void* b, int32_t size, void* dest) {
  const auto* pa = static_cast<const uint8_t*>(a);
  const auto* pb = static_cast<const uint8_t*>(b);
  auto* pd = static_cast<uint8_t*>(dest);
  // Both bytes are read before their place is written, which is why dest may be a or b.
  for (int32_t i = 0; i < size; ++i) pd[i] = static_cast<uint8_t>(pa[i] ^ pb[i]);
}

bool CompareBuffers(const void* a, const void* b, int32_t size) {
  // The null checks come before the size test, so a null buffer raises even for size 0.
  if (!a) throw EOrvException(10122, "Nil pointer occured");
  if (!b) throw EOrvException(10123, "Nil pointer occured");
  // A negative size must not reach memcmp, where it would become a huge size_t.
  return size <= 0 || std::memcmp(a, b, static_cast<size_t>(size)) == 0;
}

void WipeBuffer(void* buffer, size_t size) {
  // Writes through a volatile pointer count as observable, so they may not be optimised away.
  volatile auto* p = static_cast<volatile uint8_t*>(buffer);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace orv
