// Names of fields and definitions compare ignoring case, by the locale's simple case mapping.
#pragma once

#include <string_view>

namespace orv {

bool SameName(std::string_view a, std::string_view b);

}  // namespace orv
