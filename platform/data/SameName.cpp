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
  // Plain ASCII names (nearly all) compare in place, and most pairs differ at their first
  // letters: the locale's mapping of ASCII letters is the ASCII one, and maps no other character
  // to one, so equal bytes and a pair of ASCII letters that differ decide as the mapping would.
  // Only a difference at a byte of another character needs the mapping of both names.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if (x >= 0x80 || y >= 0x80) break;
    if (AsciiUpperChar(a[i]) != AsciiUpperChar(b[i])) return false;
  }
  if (IsAscii(a) && IsAscii(b)) return SameAsciiText(a, b);
  return WideUpperCase(Utf8ToWide(a)) == WideUpperCase(Utf8ToWide(b));
}

}  // namespace orv
