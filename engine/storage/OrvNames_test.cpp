// The three case rules of names and the stored length of a name.
#include "engine/storage/OrvNames.h"

#include <gtest/gtest.h>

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
