// The locale's text order and case mapping: one collator of the Italian locale, created once and
// used wherever text is ordered or compared by the locale, so that every index orders text alike.
// Punctuation and blanks count (they are not ignored); ignoring case keeps accents apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <string>

#include "platform/os/AnsiString.h"

namespace orv {

// Negative, zero or positive as a sorts before, equal to or after b.
int LocaleCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase = false);
int LocaleCompare(const AnsiString& a, const AnsiString& b, bool ignoreCase = false);
// Compares only the first maxLength characters of each text (the whole text when shorter).
int LocaleCompareN(std::u16string_view a, std::u16string_view b, size_t maxLength,
                   bool ignoreCase = false);
int LocaleCompareN(const AnsiString& a, const AnsiString& b, size_t maxLength,
                   bool ignoreCase = false);
// ANSI text given as its bytes, in the same order as LocaleCompare of the same texts; short texts
// are compared without taking memory.
int LocaleCompareAnsi(std::string_view a, std::string_view b, bool ignoreCase = false);

// The collator's first level only: letters count, neither case nor accents ("Città" equals
// "citta"; blanks and punctuation still count). Two texts this orders apart are ordered the same
// way by LocaleCompare, with or without case.
int LocaleCompareLetters(std::u16string_view a, std::u16string_view b);
int LocaleCompareLettersAnsi(std::string_view a, std::string_view b);

// Comparing while ignoring case, texts made only of letters, digits, blanks and punctuation below
// 128 are ordered by a table of the ranks the collator in force gives those characters, built
// from that collator when it is put in force and giving its answer (a character it cannot answer
// for, such as one in a contraction of the locale, is left out). Any other text goes to the
// collator. These two set the table against the collator, for tests:
// the collator's own answer, never the table's;
int LocaleCompareByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase);
// the characters the table ranks, in code order.
std::string CaseInsensitiveRankedCharacters();

// The collator in force: the locale it orders for and the version ICU gives its rules, which
// changes when an ICU upgrade changes the order of some texts.
struct TCollationVersion {
  std::string Locale;
  std::array<uint8_t, 4> Version{};

  bool operator==(const TCollationVersion&) const = default;
};
TCollationVersion GetCollationVersion();
// Puts the collator of another locale in force and answers the locale it replaced. The program
// never calls it: it lets a test write a file under another order. A locale ICU has no rules
// for orders as ICU's root locale does.
std::string SetCollationLocale(const std::string& locale);

// Simple per-character case mapping: one character in, one character out (so the length never
// changes; sharp s stays itself in upper case).
char16_t CharUpper(char16_t c);
char16_t CharLower(char16_t c);
std::u16string WideUpperCase(std::u16string_view text);
std::u16string WideLowerCase(std::u16string_view text);
// ANSI text mapped through the same rules (a result outside the code page keeps the original).
AnsiString AnsiUpperCase(const AnsiString& text);
AnsiString AnsiLowerCase(const AnsiString& text);

}  // namespace orv
