// Case of ASCII letters only, every other byte as it stands: how SQL names (reserved words,
// parameter names) and index column look-ups compare, and how codes made of upper-case letters
// and digits are read.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace orv {

constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char AsciiUpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

inline std::string AsciiUpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpperChar);
  return upper;
}

inline bool SameAsciiText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiUpperChar(x) == AsciiUpperChar(y); });
}

}  // namespace orv
