#include "platform/data/SameName.h"

#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"

namespace orv {

bool SameName(std::string_view a, std::string_view b) {
  // Plain ASCII names (nearly all) compare without leaving UTF-8: the locale's mapping of ASCII
  // letters is the ASCII one.
  bool ascii = true;
  if (a.size() == b.size()) {
    for (size_t i = 0; i < a.size() && ascii; ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x >= 0x80 || y >= 0x80) {
        ascii = false;
      } else {
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
      }
    }
    if (ascii) return true;
  }
  return WideUpperCase(Utf8ToWide(a)) == WideUpperCase(Utf8ToWide(b));
}

}  // namespace orv
