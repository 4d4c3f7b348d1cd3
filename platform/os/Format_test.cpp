/*
 * Checks Format directive by directive, then the errors it raises, and last the FloatText routines
 * for general and fixed text. Most Format cases pass explicit settings with a full stop, so they
 * do not depend on the settings in force; one test takes the Italian set for its money forms. The
 * tables hold a template, its arguments and the expected text.
 */
#include "platform/os/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/os/Exception.h"
#include "platform/os/FloatText.h"
#include "platform/os/FormatSettings.h"

namespace orv {
namespace {

// Plain settings with a full stop, so the cases read like the templates.
TFormatSettings DotSettings() {
  // Starts from the member defaults, not from Italian(), so the date and name texts stay empty.
  TFormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.CurrencyString = "$";
  s.CurrencyFormat = 0;
  // Form 1 puts the minus before the symbol, as in "-$1,234.50".
  s.NegCurrFormat = 1;
  s.CurrencyDecimals = 2;
  return s;
}

struct TCase {
  const char* fmt;
  std::vector<TVarRec> args;
  const char* expected;
};

TEST(Format, DirectivesFollowThePlatformRules) {
  const TFormatSettings settings = DotSettings();
  // An explicit index also moves the position for what follows: in "%1:s %0:s %s" the last
  // directive takes argument 1 again, giving "b a b". A star uses up an argument, so "%*d" with 5
  // and 42 pads 42 to width 5. An int of -1 shows as eight hex digits, not sixteen.
  const TCase cases[] = {
      {"%d", {42}, "42"},
      {"%.5d", {2011}, "02011"},
      {"%5d", {2011}, " 2011"},
      {"%.5d", {-5}, "-00005"},
      {"%-6d|", {12}, "12    |"},
      {"%d", {int64_t{-9223372036854775807LL - 1}}, "-9223372036854775808"},
      {"%u", {-1}, "4294967295"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%s and %s", {"a", std::string("b")}, "a and b"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d", {5, 42}, "   42"},
      {"100%%", {}, "100%"},
      {"%f", {1.5}, "1.50"},
      {"%.3f", {-0.0005}, "-0.001"},
      {"%.2f", {0.004}, "0.00"},
      {"%.0f", {2.5}, "3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%e", {1.5}, "1.50000000000000E+000"},
      {"%.3e", {-123456.0}, "-1.23E+005"},
      {"%g", {0.1 + 0.2}, "0.3"},
      {"%g", {1e20}, "1E020"},
      {"%g", {123.25}, "123.25"},
      {"%m", {TVarRec::Currency(-1234.5)}, "-$1,234.50"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%p", {static_cast<const void*>(nullptr)}, "00000000"},
      {"%s", {AnsiString("\xE0")}, "\xC3\xA0"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Format(c.fmt, c.args, settings), c.expected) << c.fmt;
}

TEST(Format, MoneyTakesTheItalianForms) {
  TFormatSettings s = TFormatSettings::Italian();
  // Format 3 sets the symbol after the amount with a blank; negative form 8 does the same behind a
  // leading minus.
  EXPECT_EQ(Format("%m", std::vector<TVarRec>{1234.5}, s), "1.234,50 \xE2\x82\xAC");
  EXPECT_EQ(Format("%m", std::vector<TVarRec>{-1234.5}, s), "-1.234,50 \xE2\x82\xAC");
  EXPECT_EQ(Format("%.1f", std::vector<TVarRec>{2.25}, s), "2,3");
}

TEST(Format, MissingOrMismatchedArgumentsRaise) {
  const TFormatSettings settings = DotSettings();
  // The rows cover too few arguments, wrong kinds (an integer is not accepted for "%f", nor a real
  // for "%d"), an unknown type letter, templates that end before their type, an index past the
  // last argument, a text given for a star, and widths or precisions above 65535, both written out
  // and taken from an argument.
  const std::vector<std::pair<const char*, std::vector<TVarRec>>> bad = {
      {"%s", {}},          {"%d %d", {1}},   {"%d", {"text"}}, {"%d", {1.5}},
      {"%f", {1}},         {"%s", {7}},      {"%p", {1}},      {"%k", {1}},
      {"%", {1}},          {"%5", {1}},      {"%3:d", {1}},    {"%*d", {"w", 1}},
      {"%99999d", {1}},    {"%*d", {0x7FFFFFFF, 1}},             {"%.*f", {100000, 1.5}},
  };
  for (const auto& [fmt, args] : bad)
    EXPECT_THROW(Format(fmt, args, settings), EConvertError) << fmt;
  // EXPECT_THROW checks only the type, so the message is read in a handler; FAIL ends the test if
  // nothing was thrown.
  try {
    Format("Value %s", std::vector<TVarRec>{}, settings);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "No argument for format 'Value %s'");
  }
  try {
    Format("Value %d", std::vector<TVarRec>{"x"}, settings);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Format 'Value %d' invalid or incompatible with argument");
  }
}

TEST(FloatText, GeneralFormSwitchesToScientificOutsideFifteenDigits) {
  // With 15 digits, 1e15 would need a sixteenth and turns scientific, while 123456789012345 still
  // fits. On the small side 0.0001 stays fixed and 0.00001 does not. 0.9999999999999999 has
  // sixteen nines and rounds up to 1.
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1e15, "1E15"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {0.9999999999999999, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToTextGeneral(c.value, 15, 0, '.'), c.expected);
  EXPECT_EQ(FloatToTextGeneral(std::numeric_limits<double>::infinity(), 15, 0, '.'), "INF");
  EXPECT_EQ(FloatToTextGeneral(-std::numeric_limits<double>::infinity(), 15, 0, '.'), "-INF");
  EXPECT_EQ(FloatToTextGeneral(std::nan(""), 15, 0, '.'), "NAN");
}

TEST(FloatText, DecimalDigitsRoundHalfAwayFromZero) {
  // 0.125 is exact in binary, so this is a true half and the sign must not change its direction.
  EXPECT_EQ(FloatToTextFixed(0.125, 2, '.'), "0.13");
  EXPECT_EQ(FloatToTextFixed(-0.125, 2, '.'), "-0.13");
  EXPECT_EQ(FloatToTextFixed(9.995, 2, '.'), "9.99");  // 9.99499999... in binary
  EXPECT_EQ(FloatToTextFixed(99.5, 0, '.'), "100");
  EXPECT_EQ(FloatToTextFixed(-0.001, 2, '.'), "0.00");
}

}  // namespace
}  // namespace orv
