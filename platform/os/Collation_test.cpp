#include "platform/os/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing/AnsiStringPrinter.h"
#include "testing/CrashCampaign.h"
#include "testing/ScopedCollation.h"

namespace orv {
namespace {

// The Italian order with blanks and punctuation counted: a blank, hyphen or apostrophe sorts before
// any letter at the same place; then, among texts equal in letters, the one without accents comes
// first, and only among texts equal in accents too, lower case before upper case.
const std::vector<std::string> kSortedWords = {
    "ancora", "Ancora", "àncora",
    "co-autore", "coautore",
    "d'Amico", "D'Amico", "dAmico",
    "de Luca", "De Luca",
    "Dell'Acqua", "dellacqua",
    "eclair", "éclair",
    "perche", "Perche", "perché",
    "pesca", "pèsca",
    "zucca", "Zürich",
};

template <class Text, class Convert>
std::vector<std::string> SortShuffled(Convert toText, std::string (*back)(const Text&)) {
  std::vector<Text> texts;
  for (const std::string& word : kSortedWords) texts.push_back(toText(word));
  std::mt19937 random(20240611);
  std::shuffle(texts.begin(), texts.end(), random);
  std::sort(texts.begin(), texts.end(),
            [](const Text& a, const Text& b) { return LocaleCompare(a, b) < 0; });
  std::vector<std::string> sorted;
  for (const Text& text : texts) sorted.push_back(back(text));
  return sorted;
}

std::string WideBack(const std::u16string& s) { return WideToUtf8(s); }
std::string AnsiBack(const AnsiString& s) { return AnsiToUtf8(s); }

TEST(CollationTest, ItalianWordsSortInTheLocaleOrder) {
  EXPECT_EQ(SortShuffled<std::u16string>([](const std::string& s) { return Utf8ToWide(s); },
                                         &WideBack),
            kSortedWords);
  EXPECT_EQ(SortShuffled<AnsiString>([](const std::string& s) { return Utf8ToAnsi(s); },
                                     &AnsiBack),
            kSortedWords);
}

TEST(CollationTest, IgnoringCaseKeepsAccentsApart) {
  struct Case {
    const char* A;
    const char* B;
    int CaseSensitive;  // sign of the comparison
    int IgnoringCase;
  };
  const Case cases[] = {
      {"PERCHÉ", "perché", 1, 0},
      {"perche", "perché", -1, -1},
      {"Perche", "perché", -1, -1},
      {"a", "A", -1, 0},
      {"A", "à", -1, -1},
      {"de Luca", "DE LUCA", -1, 0},
      {"de Luca", "deLuca", -1, -1},  // the blank counts even when case does not
      {"ZÜRICH", "zürich", 1, 0},
      {"abc", "abc", 0, 0},
      {"", "a", -1, -1},
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    const std::u16string a = Utf8ToWide(c.A), b = Utf8ToWide(c.B);
    EXPECT_EQ(sign(LocaleCompare(a, b)), c.CaseSensitive) << c.A << " / " << c.B;
    EXPECT_EQ(sign(LocaleCompare(a, b, true)), c.IgnoringCase) << c.A << " / " << c.B;
    EXPECT_EQ(sign(LocaleCompare(b, a, true)), -c.IgnoringCase) << c.B << " / " << c.A;
    EXPECT_EQ(sign(LocaleCompare(Utf8ToAnsi(c.A), Utf8ToAnsi(c.B), true)), c.IgnoringCase)
        << c.A << " / " << c.B;
  }
}

TEST(CollationTest, PrefixCompareLooksOnlyAtTheFirstCharacters) {
  const std::u16string rossi = u"Rossini", rosso = u"Rossetti";
  EXPECT_EQ(LocaleCompareN(rossi, rosso, 4), 0);
  EXPECT_GT(LocaleCompareN(rossi, rosso, 5), 0);  // "Rossi" after "Rosse"
  EXPECT_GT(LocaleCompareN(u"ROSSINI", rossi, 4), 0) << "case still counts within the prefix";
  EXPECT_EQ(LocaleCompareN(u"ROSSINI", rossi, 4, true), 0);
  // A text shorter than the prefix takes part whole.
  EXPECT_LT(LocaleCompareN(u"Ros", rossi, 4), 0);
  EXPECT_EQ(LocaleCompareN(u"Ros", u"Ros", 10), 0);
  EXPECT_EQ(LocaleCompareN(u"abc", u"xyz", 0), 0);

  EXPECT_EQ(LocaleCompareN(AnsiString("Rossini"), AnsiString("Rossetti"), 4), 0);
  EXPECT_GT(LocaleCompareN(AnsiString("Rossini"), AnsiString("Rossetti"), 5), 0);
  EXPECT_EQ(LocaleCompareN(AnsiString("P\xC9RE"), AnsiString("p\xE9ra"), 3, true), 0);
  EXPECT_NE(LocaleCompareN(AnsiString("PERE"), AnsiString("p\xE9ra"), 3, true), 0);
}

TEST(CollationTest, ConcurrentComparisonsAgree) {
  // The collator is built by whichever thread comes first and then shared.
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        if (LocaleCompare(u"perche", u"perché") >= 0) ++failures[t];
        if (LocaleCompare(u"PERCHÉ", u"perché", true) != 0) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

// Swedish sorts o with diaeresis after z, Italian beside o: another locale in force changes the
// order of every comparison, and its version names it, until the scope puts Italian back.
TEST(CollationTest, AnotherLocaleInForceOrdersByItsRulesUntilReplaced) {
  const std::u16string ora = u"\u00F6ra";
  const TCollationVersion italian = GetCollationVersion();
  EXPECT_EQ(italian.Locale, "it");
  EXPECT_NE(italian.Version, (std::array<uint8_t, 4>{}));
  EXPECT_LT(LocaleCompare(ora, u"zeta"), 0);
  {
    testing::TScopedCollationLocale swedish("sv");
    EXPECT_GT(LocaleCompare(ora, u"zeta"), 0);
    EXPECT_GT(LocaleCompareAnsi(Utf8ToAnsi("\u00F6ra").bytes(), "zeta"), 0);
    EXPECT_EQ(GetCollationVersion().Locale, "sv");
  }
  EXPECT_LT(LocaleCompare(ora, u"zeta"), 0);
  EXPECT_EQ(GetCollationVersion(), italian);
}

// Ignoring case, texts of plain characters below 128 are compared by a table of the collator's
// ranks: it must give the collator's answer. Every pair of texts of at most one such character
// (controls and DEL included, which the table leaves to the collator), wide and ANSI.
void ExpectTableAgreesOnSingleCharacters() {
  std::vector<std::u16string> texts = {u""};
  for (char16_t c = 0; c < 128; ++c) texts.push_back(std::u16string(1, c));
  for (const std::u16string& a : texts) {
    for (const std::u16string& b : texts) {
      const int expected = LocaleCompareByCollator(a, b, true);
      const int wide = LocaleCompare(a, b, true);
      const int ansi = LocaleCompareAnsi(WideToAnsi(a).bytes(), WideToAnsi(b).bytes(), true);
      if (wide != expected || ansi != expected)
        ADD_FAILURE() << "characters " << (a.empty() ? -1 : int(a[0])) << " and "
                      << (b.empty() ? -1 : int(b[0])) << ": collator " << expected << ", wide "
                      << wide << ", ANSI " << ansi;
    }
  }
}

TEST(CollationTest, IgnoringCaseThePlainCharacterTableGivesTheCollatorsAnswer) {
  std::string printable;
  for (char c = 0x20; c < 0x7F; ++c) printable += c;
  // Italian has no contraction of plain characters: the table ranks every printable one.
  EXPECT_EQ(CaseInsensitiveRankedCharacters(), printable);
  ExpectTableAgreesOnSingleCharacters();
  EXPECT_EQ(LocaleCompare(u"de Luca", u"DE LUCA", true), 0);
  EXPECT_LT(LocaleCompare(u"de Luca", u"deLuca", true), 0);
  EXPECT_LT(LocaleCompare(u"Ab", u"abc", true), 0);
  EXPECT_GT(LocaleCompare(u"b", u"Abc", true), 0);
  // Czech makes one letter of "ch", sorted after "h": the table leaves c and h to its collator.
  testing::TScopedCollationLocale czech("cs");
  const std::string ranked = CaseInsensitiveRankedCharacters();
  EXPECT_EQ(ranked.find_first_of("cChH"), std::string::npos);
  EXPECT_NE(ranked.find('a'), std::string::npos);
  EXPECT_GT(LocaleCompare(u"chata", u"hrad", true), 0);
  EXPECT_GT(LocaleCompareAnsi("CHATA", "hrad", true), 0);
  ExpectTableAgreesOnSingleCharacters();
}

// Random pairs of texts, wide and ANSI, set against the collator: mostly texts of a few plain
// characters that often share a start or differ in case only, now and then with a control, DEL
// or an accented letter (which leave the table). A seeded slice in the suite, millions of pairs
// with ORV_FULL_CAMPAIGNS, under Italian and under a locale with contractions.
TEST(CollationTest, IgnoringCaseRandomTextsCompareAsTheCollatorSays) {
  const int pairs = testing::FullCampaigns() ? 4000000 : 60000;
  const std::u16string common = u"aAbBcCeEhHlLzZ09 -'.,_~";
  const std::u16string rare = u"\x01\x1f\x7f\u00e8\u00c8!\"#$%&()*+/:;<=>?@[\\]^`{|}";
  for (const char* locale : {"it", "cs"}) {
    SCOPED_TRACE(locale);
    testing::TScopedCollationLocale scoped(locale);
    std::mt19937_64 random(20261213);
    const auto text = [&] {
      std::u16string t(random() % 7, u' ');
      for (char16_t& c : t)
        c = random() % 16 == 0 ? rare[random() % rare.size()]
            : random() % 8 == 0 ? static_cast<char16_t>(0x20 + random() % 95)
                                : common[random() % common.size()];
      return t;
    };
    int failures = 0;
    for (int i = 0; i < pairs && failures < 5; ++i) {
      std::u16string a = text(), b = random() % 4 == 0 ? WideLowerCase(a) : text();
      if (random() % 3 == 0) b = a.substr(0, random() % (a.size() + 1)) + b;
      const int expected = LocaleCompareByCollator(a, b, true);
      const int wide = LocaleCompare(a, b, true);
      const int ansi = LocaleCompareAnsi(WideToAnsi(a).bytes(), WideToAnsi(b).bytes(), true);
      if (wide == expected && ansi == expected) continue;
      ++failures;
      ADD_FAILURE() << "\"" << WideToUtf8(a) << "\" and \"" << WideToUtf8(b) << "\": collator "
                    << expected << ", wide " << wide << ", ANSI " << ansi;
    }
  }
}

TEST(CollationTest, CaseMappingIsOneCharacterForOne) {
  EXPECT_EQ(CharUpper(u'ß'), u'ß');
  EXPECT_EQ(WideUpperCase(u"straße"), u"STRAßE");
  EXPECT_EQ(WideUpperCase(u"perché àncora ÿ"), u"PERCHÉ ÀNCORA Ÿ");
  EXPECT_EQ(WideLowerCase(u"PERCHÉ ÀNCORA Ÿ İ"), u"perché àncora ÿ i");
  EXPECT_EQ(CharUpper(u'ș'), u'Ș');
  EXPECT_EQ(CharLower(u'Ł'), u'ł');
  EXPECT_EQ(CharUpper(u'1'), u'1');
  // A character of another plane maps within it; an unpaired surrogate stays as it is.
  EXPECT_EQ(WideUpperCase(u"\U00010428"), u"\U00010400");
  const std::u16string unpaired = {0xD801, u'a'};
  EXPECT_EQ(WideUpperCase(unpaired), (std::u16string{0xD801, u'A'}));
  EXPECT_EQ(WideUpperCase(u""), u"");
}

TEST(CollationTest, AnsiCaseMappingStaysInTheCodePage) {
  EXPECT_EQ(AnsiUpperCase(AnsiString("perch\xE9 \x9A\x9C\xFF")), AnsiString("PERCH\xC9 \x8A\x8C\x9F"));
  EXPECT_EQ(AnsiLowerCase(AnsiString("PERCH\xC9 \x8A\x8C\x9F")), AnsiString("perch\xE9 \x9A\x9C\xFF"));
  // Micro sign and sharp s have upper cases outside the code page (or none): they stay.
  EXPECT_EQ(AnsiUpperCase(AnsiString("\xB5\xDF")), AnsiString("\xB5\xDF"));
  // Every byte maps to one byte; mapping up then down keeps every lower-case letter.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  EXPECT_EQ(AnsiUpperCase(AnsiString(all)).size(), 256u);
  EXPECT_EQ(AnsiLowerCase(AnsiUpperCase(AnsiString("abc\xE0\xE8\xF9"))), AnsiString("abc\xE0\xE8\xF9"));
}

}  // namespace
}  // namespace orv
