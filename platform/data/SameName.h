// Names of fields and definitions compare ignoring case, by the locale's simple case mapping;
// parameter names (and the few fixed words of the framework) ignore ASCII case only, as the
// engine's lexer compares them.
#pragma once

#include <string_view>

#include "platform/os/AsciiCase.h"

namespace orv {

bool SameName(std::string_view a, std::string_view b);

}  // namespace orv
