// Trimming text the way the forms read what was typed: blanks and control characters (every
// byte up to the space) go from both ends; bytes of UTF-8 sequences never count as blanks.
#pragma once

#include <string>
#include <string_view>

namespace orv {

inline std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

inline std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

}  // namespace orv
