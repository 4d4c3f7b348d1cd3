/*
 * Checks both FormatFloat overloads against tables of picture, value and expected text. The two
 * table tests run under the default settings, with a decimal comma and a grouping full stop, and
 * look at rounding, signs and optional places. The others swap the separators for one scope and
 * check that pictures with unsupported characters raise EConvertError.
 */
#include "platform/os/FormatFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"

namespace orv {
namespace {

struct DoubleCase {
  const char* picture;
  double value;
  const char* text;
};

TEST(FormatFloat, DoublesByPicture) {
  const DoubleCase cases[] = {
      {"0.00", 1404.51, "1404,51"},
      {"#,##0.00", 1404.51, "1.404,51"},
      {"#,##0.00", 1234567.5, "1.234.567,50"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"0.00", 0.125, "0,13"},        // the decimal of 17 digits is exactly a half
      {"0.00", 2.675, "2,67"},        // the double lies below the half: 2.67499999999999982...
      {"0.00", 3.0002307, "3,00"},
      {"0.00", -0.001, "0,00"},       // rounds to zero: no sign
      {"0.00", 0.0, "0,00"},
      {"0", 2.5, "3"},
      {"#.##", 0.5, ",5"},
      {"0.0#", 1.5, "1,5"},           // optional places drop trailing zeros
      {"0.0#", 1.256, "1,26"},
      {"000", 7.0, "007"},
      {"#,##0", 999.0, "999"},
      {"#,##0", 1000.0, "1.000"},
      {"0.##", 54.0, "54"},
      {"0.##", 24.5, "24,5"},
      {"0.000", 2.311148, "2,311"},
  };
  // Picture and value are streamed so that a failing row can be told from the others.
  for (const DoubleCase& c : cases)
    EXPECT_EQ(FormatFloat(c.picture, c.value), c.text) << c.picture << " " << c.value;
  // Values without digits skip the layout, so the picture's places have no effect on them.
  EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
  EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

struct MoneyCase {
  const char* picture;
  int64_t units;  // ten-thousandths
  const char* text;
};

TEST(FormatFloat, MoneyRoundsFromItsFourDecimals) {
  // The two int64_t limits end in 08 and 07 units; both rests are below the half of 50, so the
  // amounts differ only in sign. The smallest one also needs a magnitude that int64_t cannot hold.
  const MoneyCase cases[] = {
      {"0.00", 280450, "28,05"},          // a double 28.045 would give 28,04
      {"0.00", 280449, "28,04"},
      {"0.00", -280450, "-28,05"},
      {"#,##0.00", 10758985, "1.075,90"},
      {"#,##0.00", 10033585, "1.003,36"},
      {"0.00", 225085, "22,51"},
      {"0.00", 45017, "4,50"},
      {"0.00", -49, "0,00"},
      {"0.0000", 12345, "1,2345"},
      {"0.000000", 12345, "1,234500"},
      {"0", 15000, "2"},
      {"#,##0.00", std::numeric_limits<int64_t>::min(), "-922.337.203.685.477,58"},
      {"#,##0.00", std::numeric_limits<int64_t>::max(), "922.337.203.685.477,58"},
  };
  for (const MoneyCase& c : cases)
    EXPECT_EQ(FormatFloat(c.picture, Currency{c.units}), c.text) << c.picture << " " << c.units;
}

TEST(FormatFloat, UsesTheSettingsInForce) {
  TFormatSettings settings = TFormatSettings::Italian();
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = ',';
  // The guard puts the former settings back when the test ends, so other tests still see the
  // comma.
  TScopedFormatSettings scoped(settings);
  EXPECT_EQ(FormatFloat("#,##0.00", 1404.51), "1,404.51");
  // 14045100 units are 1404.5100, so both overloads must give the same text.
  EXPECT_EQ(FormatFloat("#,##0.00", Currency{14045100}), "1,404.51");
}

TEST(FormatFloat, RefusesOtherCharacters) {
  for (const char* picture : {"0.00 EUR", "0.0.0", "0;0", "E+00"})
    EXPECT_THROW(FormatFloat(picture, 1.0), EConvertError) << picture;
}

}  // namespace
}  // namespace orv
