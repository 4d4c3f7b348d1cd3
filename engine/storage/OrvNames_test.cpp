// The three case rules of names and the stored length of a name.
#include "engine/storage/OrvNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/SameName.h"
#include "platform/os/Collation.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

TEST(NameCase, EachRuleMapsItsOwnLetters) {
  EXPECT_EQ(LocaleUpperName("città é"), "CITTÀ É");
  EXPECT_EQ(LocaleLowerName("CITTÀ É"), "città é");
  EXPECT_EQ(AsciiUpperCase("città_1"), "CITTà_1") << "ASCII letters only";
  EXPECT_TRUE(SameAsciiText("Amount", "AMOUNT"));
  EXPECT_FALSE(SameAsciiText("città", "CITTÀ"));
}

// The ASCII fast paths of the case mappings and of the name comparison against the locale's
// mapping they stand for: every pair of ASCII characters, names of several characters, and names
// whose non-ASCII characters map onto ASCII ones (dotless i, long s, Kelvin sign) or not at all.
TEST(NameCase, AsciiNamesMapAndCompareAsTheLocaleDoes) {
  const auto viaLocale = [](std::string_view name, bool upper) {
    const std::u16string wide = Utf8ToWide(name);
    return WideToUtf8(upper ? WideUpperCase(wide) : WideLowerCase(wide));
  };
  std::vector<std::string> names;
  for (int c = 1; c < 128; ++c) names.emplace_back(1, static_cast<char>(c));
  for (const char* name : {"", "IdRapporto", "id_rapporto", "DATA PRESENZA", "ı", "ıd", "ID",
                           "ſ", "S", "âª", "k", "città", "CITTÀ", "straße", "STRASSE",
                           "cittàx", "CITTÀX", "cittày", "ſx", "SX", "ıdx", "IDY"})
    names.emplace_back(name);
  for (const std::string& a : names) {
    ASSERT_EQ(LocaleUpperName(a), viaLocale(a, true)) << a;
    ASSERT_EQ(LocaleLowerName(a), viaLocale(a, false)) << a;
    for (const std::string& b : names)
      ASSERT_EQ(SameName(a, b), viaLocale(a, true) == viaLocale(b, true)) << a << " " << b;
  }
  EXPECT_TRUE(SameName("ıd", "ID"));
  EXPECT_TRUE(SameName("Città", "CITTÀ"));
  EXPECT_FALSE(SameName("ID", "IDX"));
}

TEST(NameLength, CountsStoredBytes) {
  CheckNameLength(std::string(255, 'x'));
  const auto error = testing::Raised([] { CheckNameLength(std::string(255, 'x'), 254); });
  EXPECT_EQ(error.NativeError, 20322);
  EXPECT_NE(error.Message.find("is longer than 254 characters"), std::string::npos);
  EXPECT_EQ(NameToStored("è"), AnsiString("\xE8"));
  EXPECT_EQ(StoredToName(AnsiString("\xE8")), "è");
}

}  // namespace
}  // namespace orv
