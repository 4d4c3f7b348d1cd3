/*
 * Maps names to upper or lower case, converts them to and from their stored form, and keeps them
 * within a length. Case mapping works on single bytes for ASCII names and goes through wide
 * strings for others. Length is counted in stored bytes or in characters, not in UTF-8 bytes.
 */
#include "engine/storage/OrvNames.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "platform/os/Collation.h"

namespace orv {

namespace {

// Every byte of a multi-byte UTF-8 character is 0x80 or above, so testing bytes is enough; an
// empty name passes.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// The simple mapping of an ASCII character is ASCII's own, so a name of ASCII characters only
// (nearly every name) is mapped without leaving UTF-8.
std::string LocaleUpperName(std::string_view name) {
  if (IsAscii(name)) return AsciiUpperCase(name);
  return WideToUtf8(WideUpperCase(Utf8ToWide(name)));
}

std::string LocaleLowerName(std::string_view name) {
  if (IsAscii(name)) {
    std::string lower(name);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower;
  }
  return WideToUtf8(WideLowerCase(Utf8ToWide(name)));
}

AnsiString NameToStored(std::string_view name) { return Utf8ToAnsi(name); }

std::string StoredToName(const AnsiString& stored) { return AnsiToUtf8(stored); }

void CheckNameLength(std::string_view name, int32_t maxLength) {
  if (NameToStored(name).size() > static_cast<size_t>(maxLength)) {
    throw EOrvException(20322, "Name '%s' is longer than %d characters",
                        {std::string(name), maxLength});
  }
}

std::string CutNameToCharacters(const std::string& name, size_t maxLength) {
  size_t characters = 0;
  for (size_t at = 0; at < name.size(); ++at) {
    // Continuation bytes have the form 10xxxxxx and are not counted. With a limit of 2, "aéb" is
    // cut at byte 3, keeping "aé" whole.
    const bool startsCharacter = (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
    if (startsCharacter && ++characters > maxLength) return name.substr(0, at);
  }
  return name;
}

}  // namespace orv
