#include "platform/os/AnsiString.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/AnsiStringPrinter.h"

namespace orv {
namespace {

AnsiString AllBytes() {
  std::string bytes(256, '\0');
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  return AnsiString(bytes);
}

TEST(AnsiStringTest, EveryByteSurvivesTheRoundTripThroughWideAndUtf8) {
  const AnsiString all = AllBytes();
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(AnsiToWide(all), Utf8ToWide(AnsiToUtf8(all)));
  EXPECT_EQ(AnsiToWide(all).size(), 256u);
}

TEST(AnsiStringTest, HighBytesDecodeByTheCodePage) {
  struct Case {
    unsigned char Byte;
    char16_t Char;
  };
  const Case cases[] = {
      {0x80, u'€'}, {0x8A, u'Š'}, {0x8C, u'Œ'}, {0x92, u'’'}, {0x96, u'–'}, {0x99, u'™'},
      {0x9F, u'Ÿ'}, {0xA0, 0x00A0}, {0xE0, u'à'}, {0xFF, u'ÿ'},
      // The five bytes the code page leaves undefined stand for the control of the same number.
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
  };
  for (const Case& c : cases) {
    const AnsiString text(std::string(1, static_cast<char>(c.Byte)));
    EXPECT_EQ(AnsiToWide(text), std::u16string(1, c.Char)) << int(c.Byte);
    EXPECT_EQ(AnsiCodeOf(c.Char), int(c.Byte)) << int(c.Byte);
  }
  for (const char32_t outside : {U'ł', U'\u20AD', U'\U0001F600', char32_t(0x110000), char32_t(-1)})
    EXPECT_EQ(AnsiCodeOf(outside), -1) << uint32_t(outside);
  EXPECT_EQ(AnsiToUtf8(AnsiString("\x80 \xE8")), "€ è");
}

TEST(AnsiStringTest, LettersOutsideTheCodePageBecomeTheirBaseLetter) {
  struct Case {
    const char* Utf8;
    const char* Ansi;
  };
  const Case cases[] = {
      {"Ștefănescu", "Stefanescu"},
      {"Țărână Şerban Ţepeş", "Tar\xE2na Serban Tepes"},  // â is in the code page
      {"Mîndru Vâlcea", "M\xEEndru V\xE2lcea"},  // î and â are in the code page
      {"Łukasz Wójcik", "Lukasz W\xF3jcik"},     // ó is in the code page
      {"Małgorzata Wiśniewska", "Malgorzata Wisniewska"},
      {"Żaneta Kaźmierczak Dąbrowska Gęba Ćwik Ńowak", "Zaneta Kazmierczak Dabrowska Geba Cwik Nowak"},
      {"Đorđević Yıldız Őri Űrös", "Dordevic Yildiz Ori Ur\xF6s"},
      {"Ħal Ŧ ğİ", "Hal T gI"},
      {"\u212B", "\xC5"},  // the angstrom sign composes to A with ring, which the code page has
      {"Šárka Žofie €", "\x8A\xE1rka \x8E" "ofie \x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToAnsi(c.Utf8), AnsiString(c.Ansi)) << c.Utf8;
    EXPECT_EQ(WideToAnsi(Utf8ToWide(c.Utf8)), AnsiString(c.Ansi)) << c.Utf8;
  }
}

TEST(AnsiStringTest, CharactersWithoutABaseLetterBecomeOneQuestionMarkEach) {
  // One "?" per character: the emoji is one character of two UTF-16 units.
  EXPECT_EQ(Utf8ToAnsi("a中b😀c"), AnsiString("a?b?c"));
  EXPECT_EQ(WideToAnsi(u"a中b😀c"), AnsiString("a?b?c"));
  EXPECT_EQ(Utf8ToAnsi("Ωμέγα"), AnsiString("?????"));
  // C1 controls other than the five undefined bytes have no place in the code page.
  EXPECT_EQ(WideToAnsi(std::u16string(1, 0x0080)), AnsiString("?"));
}

TEST(AnsiStringTest, InvalidInputBecomesQuestionMarkOrReplacementCharacter) {
  struct Case {
    std::string Utf8;
    const char* Ansi;
    std::u16string Wide;
  };
  const Case cases[] = {
      {"a\xFF" "b", "a?b", u"a\uFFFDb"},                 // a byte that never starts a character
      {"a\xC3", "a?", u"a\uFFFD"},                        // truncated at the end
      {"\xE2\x82" "x", "?x", u"\uFFFDx"},                 // truncated inside: one mark for the part
      {"\xC0\xAF", "??", u"\uFFFD\uFFFD"},                // over-long form
      {"\xED\xA0\x80", "???", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
      {"\x80\x80", "??", u"\uFFFD\uFFFD"},                // stray continuation bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToAnsi(c.Utf8), AnsiString(c.Ansi)) << ::testing::PrintToString(c.Utf8);
    EXPECT_EQ(Utf8ToWide(c.Utf8), c.Wide) << ::testing::PrintToString(c.Utf8);
  }

  const std::u16string unpaired = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(WideToAnsi(unpaired), AnsiString("a?b?"));
  EXPECT_EQ(WideToUtf8(unpaired), "a\uFFFDb\uFFFD");
}

TEST(AnsiStringTest, Utf8AndUtf16ConvertEveryPlane) {
  const std::string text = "A\u00E9\u20AC\U0001F600\U0010FFFF";
  const std::u16string wide = u"A\u00E9\u20AC\U0001F600\U0010FFFF";
  EXPECT_EQ(Utf8ToWide(text), wide);
  EXPECT_EQ(WideToUtf8(wide), text);
  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(WideToAnsi(u""), AnsiString());
  // An embedded zero is a character like any other.
  EXPECT_EQ(Utf8ToAnsi(std::string_view("a\0b", 3)), AnsiString(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace orv
