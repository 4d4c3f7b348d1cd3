#include "platform/data/SameName.h"

#include <algorithm>

#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"

namespace orv {

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  // Plain ASCII names (nearly all) compare without leaving UTF-8: the locale's mapping of ASCII
  // letters is the ASCII one.
  if (IsAscii(a) && IsAscii(b)) return SameAsciiText(a, b);
  return WideUpperCase(Utf8ToWide(a)) == WideUpperCase(Utf8ToWide(b));
}

}  // namespace orv
