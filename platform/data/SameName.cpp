#include "platform/data/SameName.h"

#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"

namespace orv {

bool SameName(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return WideUpperCase(Utf8ToWide(a)) == WideUpperCase(Utf8ToWide(b));
}

}  // namespace orv
