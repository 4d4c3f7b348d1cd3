#include "engine/storage/OrvNames.h"


#include "engine/foundations/OrvExcept.h"
#include "platform/os/Collation.h"

namespace orv {

std::string LocaleUpperName(std::string_view name) {
  return WideToUtf8(WideUpperCase(Utf8ToWide(name)));
}

std::string LocaleLowerName(std::string_view name) {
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
    const bool startsCharacter = (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
    if (startsCharacter && ++characters > maxLength) return name.substr(0, at);
  }
  return name;
}

}  // namespace orv
