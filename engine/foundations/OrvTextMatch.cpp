#include "engine/foundations/OrvTextMatch.h"

#include <cstring>

#include "platform/os/Collation.h"

namespace orv {

namespace {

// Matching keeps one backtrack point: the position just after the last "%" run seen, and the
// text position that run was last tried to end at. When a later step fails, that "%" takes one more
// text character and the rest of the pattern is tried again. Each "_", literal or escaped
// character consumes exactly one text character, so letting an earlier "%" take more can never help
// where the last one failed; the cost is at most text length times pattern length comparisons.
template <typename Ch, typename Equal>
bool LikeMatch(std::basic_string_view<Ch> text, std::basic_string_view<Ch> pattern,
               bool useEscape, Ch escapeChar, Equal equal) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  const size_t textLength = text.size();
  const size_t patternLength = pattern.size();
  size_t ti = 0;
  size_t pi = 0;
  size_t afterPercent = kNone;
  size_t percentEnd = 0;
  for (;;) {
    if (pi < patternLength && pattern[pi] == Ch('%')) {
      while (pi < patternLength && pattern[pi] == Ch('%')) ++pi;
      if (pi == patternLength) return true;  // the rest is only "%": any rest of the text
      afterPercent = pi;
      percentEnd = ti;
      continue;
    }
    // An exhausted text matches only an exhausted pattern here (a "%" rest was taken above); a
    // "%" taking more characters would leave even less text, so no backtracking can help.
    if (ti == textLength) return pi == patternLength;
    if (pi < patternLength) {
      const Ch p = pattern[pi];
      bool matched;
      size_t next = pi + 1;
      if (p == Ch('_')) {
        matched = true;
      } else if (useEscape && p == escapeChar) {
        matched = pi + 1 < patternLength && equal(text[ti], pattern[pi + 1]);
        next = pi + 2;
      } else {
        matched = equal(text[ti], p);
      }
      if (matched) {
        ++ti;
        pi = next;
        continue;
      }
    }
    if (afterPercent == kNone) return false;
    pi = afterPercent;
    ti = ++percentEnd;
  }
}

}  // namespace

std::u16string UpperCaseWide(std::u16string_view s) { return WideUpperCase(s); }

std::u16string LowerCaseWide(std::u16string_view s) { return WideLowerCase(s); }

bool MatchLikePattern(const AnsiString& text, const AnsiString& pattern, bool useEscape,
                      char escapeChar, bool caseInsensitive) {
  // Identical characters are equal under any collation; only differing ones go to the locale.
  const auto equal = [caseInsensitive](char a, char b) {
    return a == b || LocaleCompare(AnsiString(&a, 1), AnsiString(&b, 1), caseInsensitive) == 0;
  };
  return LikeMatch<char>(text.bytes(), pattern.bytes(), useEscape, escapeChar, equal);
}

bool MatchLikePattern(const char* text, const char* pattern, bool useEscape, char escapeChar,
                      bool caseInsensitive) {
  return MatchLikePattern(AnsiString(text ? text : "", text ? std::strlen(text) : 0),
                          AnsiString(pattern ? pattern : "", pattern ? std::strlen(pattern) : 0),
                          useEscape, escapeChar, caseInsensitive);
}

bool MatchLikePatternW(std::u16string_view text, std::u16string_view pattern, bool useEscape,
                       char16_t escapeChar, bool caseInsensitive) {
  const auto equal = [caseInsensitive](char16_t a, char16_t b) {
    return a == b ||
           LocaleCompare(std::u16string_view(&a, 1), std::u16string_view(&b, 1), caseInsensitive) ==
               0;
  };
  return LikeMatch<char16_t>(text, pattern, useEscape, escapeChar, equal);
}

}  // namespace orv
