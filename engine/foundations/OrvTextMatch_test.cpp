/*
 * Runs tables of LIKE cases through the narrow, zero-terminated and wide matchers and requires the
 * same verdict from the three. Further tests call the matchers directly for characters outside the
 * ANSI code page and for a pattern that is costly to backtrack. The last test covers the wide case
 * mapping, whose results must keep the length of the input.
 */
#include "engine/foundations/OrvTextMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

// One row of a table, in the order text, pattern, escape settings, case handling and expected
// verdict. The escape character is converted to a single ANSI character, so it has to exist in
// that code page; rows without useEscape pass 0.
struct TLikeCase {
  std::u16string text;
  std::u16string pattern;
  bool useEscape;
  char16_t escapeChar;
  bool caseInsensitive;
  bool matches;
};

// Runs a case through the ANSI matcher (both the AnsiString and the zero-terminated forms) and the
// wide one. Every text here lies within the ANSI code page, so all three must agree.
void ExpectLike(const TLikeCase& c) {
  const AnsiString text = WideToAnsi(c.text);
  const AnsiString pattern = WideToAnsi(c.pattern);
  // The conversion works on strings, so the character goes through one of length 1.
  const char escape = static_cast<char>(WideToAnsi(std::u16string(1, c.escapeChar))[0]);
  const std::string trace = WideToUtf8(c.text) + " LIKE " + WideToUtf8(c.pattern);
  EXPECT_EQ(MatchLikePattern(text, pattern, c.useEscape, escape, c.caseInsensitive), c.matches)
      << "ANSI: " << trace;
  // This form ends at the first zero byte, so the tables must not contain texts with a zero
  // character inside.
  EXPECT_EQ(MatchLikePattern(text.c_str(), pattern.c_str(), c.useEscape, escape, c.caseInsensitive),
            c.matches)
      << "zero-terminated: " << trace;
  EXPECT_EQ(MatchLikePatternW(c.text, c.pattern, c.useEscape, c.escapeChar, c.caseInsensitive),
            c.matches)
      << "wide: " << trace;
}

TEST(OrvTextMatchTest, WildcardsAndLiterals) {
  // In "aab" LIKE "%a_", the first try matches "aa" and leaves "b" over. The "%" then takes one
  // character, and "ab" fits the rest of the pattern.
  const TLikeCase cases[] = {
      {u"abc", u"abc", false, 0, false, true},
      {u"abc", u"a%", false, 0, false, true},
      {u"abc", u"%c", false, 0, false, true},
      {u"abc", u"%", false, 0, false, true},
      {u"abc", u"a_c", false, 0, false, true},
      {u"abc", u"a%c%", false, 0, false, true},
      {u"abc", u"%b%", false, 0, false, true},
      {u"abc", u"%%c", false, 0, false, true},
      {u"abc", u"%%%", false, 0, false, true},
      {u"abc", u"___", false, 0, false, true},
      {u"abc", u"ab", false, 0, false, false},
      {u"abc", u"abcd", false, 0, false, false},
      {u"abc", u"a%%d", false, 0, false, false},
      {u"abc", u"_", false, 0, false, false},
      {u"abc", u"", false, 0, false, false},
      {u"abc", u"____", false, 0, false, false},
      // A "%" must be able to give back characters it took.
      {u"aab", u"%a_", false, 0, false, true},
      {u"abcabd", u"%ab_", false, 0, false, true},
      {u"mississippi", u"%iss%pi", false, 0, false, true},
      {u"mississippi", u"%iss%ppx", false, 0, false, false},
      {u"ab", u"%b_", false, 0, false, false},
  };
  for (const auto& c : cases) ExpectLike(c);
}

TEST(OrvTextMatchTest, ExhaustedTextMatchesOnlyPercentRests) {
  // "a" LIKE "a%_" fails because "%" may take nothing but "_" still needs a character, and none is
  // left.
  const TLikeCase cases[] = {
      {u"", u"", false, 0, false, true},
      {u"", u"%", false, 0, false, true},
      {u"", u"%%", false, 0, false, true},
      {u"", u"_", false, 0, false, false},
      {u"", u"a", false, 0, false, false},
      {u"", u"%a", false, 0, false, false},
      {u"a", u"a%", false, 0, false, true},
      {u"a", u"a%%", false, 0, false, true},
      {u"a", u"%a%%", false, 0, false, true},
      {u"a", u"a%_", false, 0, false, false},
  };
  for (const auto& c : cases) ExpectLike(c);
}

TEST(OrvTextMatchTest, EscapedCharactersAreLiteral) {
  // For "50%" LIKE "%!%", the leading "%" grows until only the last character remains, which the
  // escaped "%" then matches literally.
  const TLikeCase cases[] = {
      {u"50%", u"50!%", true, u'!', false, true},
      {u"50x", u"50!%", true, u'!', false, false},
      {u"50%", u"%!%", true, u'!', false, true},
      {u"a_b", u"a!_b", true, u'!', false, true},
      {u"axb", u"a!_b", true, u'!', false, false},
      {u"a!b", u"a!!b", true, u'!', false, true},
      {u"ab", u"!a!b", true, u'!', false, true},
      // An escape at the very end has nothing to make literal.
      {u"a!", u"a!", true, u'!', false, false},
      {u"a", u"a!", true, u'!', false, false},
      // Without useEscape the character is an ordinary one.
      {u"a!b", u"a!b", false, u'!', false, true},
      {u"50x", u"50!%", false, u'!', false, false},
      // "%" and "_" keep their meaning even when named as the escape.
      {u"abc", u"a%", true, u'%', false, true},
      {u"abc", u"a_c", true, u'_', false, true},
  };
  for (const auto& c : cases) ExpectLike(c);
}

TEST(OrvTextMatchTest, CaseIsIgnoredOnlyWhenAskedAndAccentsAlwaysCount) {
  const TLikeCase cases[] = {
      {u"ABC", u"a%", false, 0, true, true},
      {u"ABC", u"a%", false, 0, false, false},
      {u"abc", u"_B_", false, 0, true, true},
      {u"abc", u"_B_", false, 0, false, false},
      {u"\u00C0bc", u"\u00E0%", false, 0, true, true},   // À against à
      {u"\u00C0bc", u"\u00E0%", false, 0, false, false},
      {u"\u00E0", u"a", false, 0, true, false},          // à is not a
      {u"e", u"\u00E8", false, 0, true, false},          // e is not è
      {u"caff\u00C8", u"CAFF\u00E8", false, 0, true, true},
  };
  for (const auto& c : cases) ExpectLike(c);
  // Beyond the ANSI code page, wide text only.
  EXPECT_TRUE(MatchLikePatternW(u"\u0219tefan", u"\u0218TEFAN", false, 0, true));
  EXPECT_FALSE(MatchLikePatternW(u"\u0219tefan", u"stefan", false, 0, true));
}

// With a single backtrack point, only the last "%" moves on when "b" is not found. A matcher that
// retried the earlier ones too would go through a huge number of placements over 2000 characters.
TEST(OrvTextMatchTest, ManyPercentSignsDoNotBacktrackExponentially) {
  const std::u16string text(2000, u'a');
  const std::u16string pattern = u"%a%a%a%a%a%a%a%a%a%a%a%a%b";
  EXPECT_FALSE(MatchLikePatternW(text, pattern, false, 0, false));
  EXPECT_TRUE(MatchLikePatternW(text + u"b", pattern, false, 0, false));
  EXPECT_FALSE(MatchLikePattern(WideToAnsi(text), WideToAnsi(pattern), false, 0, false));
}

TEST(OrvTextMatchTest, WideCaseMappingKeepsTheLength) {
  EXPECT_EQ(UpperCaseWide(u"abc \u00E0\u0219 1"), u"ABC \u00C0\u0218 1");
  EXPECT_EQ(LowerCaseWide(u"ABC \u00C0\u0218 1"), u"abc \u00E0\u0219 1");
  // The sharp s stays as it is: turning it into two letters would change the length.
  EXPECT_EQ(UpperCaseWide(u"stra\u00DFe"), u"STRA\u00DFE");
  EXPECT_EQ(UpperCaseWide(u""), u"");
  EXPECT_EQ(LowerCaseWide(u""), u"");
}

}  // namespace
}  // namespace orv
