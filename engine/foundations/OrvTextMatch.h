// Wide-text case mapping and SQL LIKE matching, both through the locale's text services
// (platform/os/Collation.h), so that LIKE and the case functions agree with the order of indexes.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/AnsiString.h"

namespace orv {

// A copy of s with every character mapped by the locale's simple per-character case mapping; the
// length never changes.
std::u16string UpperCaseWide(std::u16string_view s);
std::u16string LowerCaseWide(std::u16string_view s);

// SQL LIKE: "%" matches any run of characters, also an empty one; "_" matches exactly one
// character; any other pattern character matches a text character that the locale comparison finds
// equal to it, ignoring case when caseInsensitive (accents still count). With useEscape, the escape
// character makes the pattern character after it literal, so an escaped "%" or "_" matches only
// itself; "%" and "_" themselves cannot serve as the escape character (they keep their meaning),
// and an escape character at the very end of the pattern matches nothing.
// A rest of the pattern made only of "%" matches whatever remains of the text, the empty rest too.
// The zero-terminated form stops each text at its first zero byte.
bool MatchLikePattern(const AnsiString& text, const AnsiString& pattern, bool useEscape,
                      char escapeChar, bool caseInsensitive);
bool MatchLikePattern(const char* text, const char* pattern, bool useEscape, char escapeChar,
                      bool caseInsensitive);
// The same on UTF-16 text, one code unit being one character.
bool MatchLikePatternW(std::u16string_view text, std::u16string_view pattern, bool useEscape,
                       char16_t escapeChar, bool caseInsensitive);

}  // namespace orv
