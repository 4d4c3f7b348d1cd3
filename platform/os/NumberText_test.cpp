/*
 * Checks the conversions between numbers and text: integer and real parsing, reads with a default,
 * float and money text, and rounding. The larger groups run a table of cases through a loop that
 * adds the current case to a failure message, then check a few error types and messages one by
 * one. Parsing goes mostly through the Try forms, with the throwing forms used where the message
 * matters. Calls that pass no separator expect a decimal comma from the current format settings,
 * which nothing here sets. The tests share just constants, so their order does not matter.
 */
#include "platform/os/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"

namespace orv {
namespace {

// The smallest value cannot be written as a plain literal: the minus is applied to
// 9223372036854775808, which is already too large for a signed 64-bit type.
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// ---- Integers -------------------------------------------------------------------------------

struct IntegerCase {
  const char* text;
  std::optional<int32_t> as32;  // nullopt: refused
  // Kept apart from as32 because the width changes the meaning as well as the range: "$FFFFFFFF"
  // is -1 in 32 bits and 4294967295 in 64.
  std::optional<int64_t> as64;
};

// The limits come in pairs, the last value that fits and the first that does not, for both widths.
// For hexadecimal the value counts and not the number of digits: "$000000001" has nine digits and
// still fits 32 bits, while "$100000000" needs a 33rd bit. Blanks are taken in front but not
// behind, so "   -42" is read and " 12 " refused.
const IntegerCase kIntegerCases[] = {
    {"0", 0, 0},
    {"123", 123, 123},
    {"   -42", -42, -42},
    {"+7", 7, 7},
    {"00012", 12, 12},
    {"2147483647", 2147483647, 2147483647},
    {"-2147483648", INT32_MIN, -2147483648LL},
    {"2147483648", std::nullopt, 2147483648LL},
    {"-2147483649", std::nullopt, -2147483649LL},
    {"9223372036854775807", std::nullopt, kInt64Max},
    {"-9223372036854775808", std::nullopt, kInt64Min},
    {"9223372036854775808", std::nullopt, std::nullopt},
    {"99999999999999999999999", std::nullopt, std::nullopt},
    // Hexadecimal: every bit of the width may be used, read as two's complement.
    {"$1F", 31, 31},
    {"0x1f", 31, 31},
    {"0X1F", 31, 31},
    {"-$10", -16, -16},
    {" +0x7FFFFFFF", 2147483647, 2147483647},
    {"$FFFFFFFF", -1, 4294967295LL},
    {"$80000000", INT32_MIN, 2147483648LL},
    {"$000000001", 1, 1},
    {"$100000000", std::nullopt, 4294967296LL},
    {"$FFFFFFFFFFFFFFFF", std::nullopt, -1},
    {"$10000000000000000", std::nullopt, std::nullopt},
    // Refused.
    {"", std::nullopt, std::nullopt},
    {" ", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {"$", std::nullopt, std::nullopt},
    {"0x", std::nullopt, std::nullopt},
    {"1.5", std::nullopt, std::nullopt},
    {"1,5", std::nullopt, std::nullopt},
    {" 12 ", std::nullopt, std::nullopt},
    {"\t12", std::nullopt, std::nullopt},
    {"- 5", std::nullopt, std::nullopt},
    {"--5", std::nullopt, std::nullopt},
    {"$-5", std::nullopt, std::nullopt},
    {"$G", std::nullopt, std::nullopt},
    {"1e3", std::nullopt, std::nullopt},
    {"nan", std::nullopt, std::nullopt},
    {"inf", std::nullopt, std::nullopt},
    {"0x1p3", std::nullopt, std::nullopt},
};

// Both widths read the same text, so a change to one parser that breaks the other's rules shows
// here.
TEST(NumberText, IntegerParsingFollowsThePlatformRules) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.text);
    // The starting value is the expected result of no case, so a parser that reports success
    // without storing a number fails the comparison below.
    int32_t v32 = 12345;
    // ASSERT ends the test when acceptance itself is wrong, since comparing the number would then
    // mean nothing; a wrong number is reported by EXPECT and the loop goes on.
    ASSERT_EQ(TryStrToInt(c.text, v32), c.as32.has_value());
    if (c.as32) {
      EXPECT_EQ(v32, *c.as32);
    }
    int64_t v64 = 12345;
    ASSERT_EQ(TryStrToInt64(c.text, v64), c.as64.has_value());
    if (c.as64) {
      EXPECT_EQ(v64, *c.as64);
    }
  }
}

// The message must quote the text as it was given, blanks included. FAIL returns from the test and
// does not throw, so the catch below cannot swallow it.
TEST(NumberText, RefusedIntegerRaisesConvertErrorNamingTheText) {
  try {
    StrToInt(" 12 ");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "' 12 ' is not a valid integer value");
  }
  try {
    StrToInt64("9223372036854775808");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'9223372036854775808' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt("-$10"), -16);
  // The magnitude of the smallest value does not fit int64_t, so a parser that builds the positive
  // number first and then negates it would refuse this text.
  EXPECT_EQ(StrToInt64("-9223372036854775808"), kInt64Min);
}

TEST(NumberText, IntegerText) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(kInt64Min), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x1234ABCD, 2), "1234ABCD");
  // Asking for no digits still gives one, as zero would otherwise be empty text.
  EXPECT_EQ(IntToHex(0, 0), "0");
  EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFFFFFFFFFF");
  // The cast makes the argument 4294967295, which widens without sign extension and gives eight
  // digits; a plain -1 gives sixteen, as above.
  EXPECT_EQ(IntToHex(static_cast<uint32_t>(-1), 8), "FFFFFFFF");
}

// ---- Reals ----------------------------------------------------------------------------------

struct RealCase {
  const char* text;
  char separator;
  // An empty optional means the text is refused.
  std::optional<double> value;
};

// One digit on either side of the separator is enough, so ",5" and "5," are read while "," is not.
// The separator is exactly the one given: "1.000,5" fails with a comma because the full stop has
// no meaning there.
const RealCase kRealCases[] = {
    {"1,5", ',', 1.5},
    {"1.5", '.', 1.5},
    {"  -0,25  ", ',', -0.25},
    {"+3", ',', 3.0},
    {",5", ',', 0.5},
    {"5,", ',', 5.0},
    {"0,1", ',', 0.1},
    {"1E3", ',', 1000.0},
    {"1e-3", ',', 0.001},
    {"2,5E+2", ',', 250.0},
    {"000123,4500", ',', 123.45},
    {"123456789012345678901234567890", '.', 123456789012345678901234567890.0},
    {"0.000000000000000000000000000001", '.', 1e-30},
    {"1.7976931348623157e308", '.', 1.7976931348623157e308},
    {"1e-400", '.', 0.0},  // too small for a double: zero
    {"1e400", '.', std::nullopt},  // too large: refused
    {"1,5", '.', std::nullopt},
    {"1.5", ',', std::nullopt},
    {"1.000,5", ',', std::nullopt},
    {"1,2,3", ',', std::nullopt},
    {"", ',', std::nullopt},
    {" ", ',', std::nullopt},
    {",", ',', std::nullopt},
    {"-", ',', std::nullopt},
    {"E5", ',', std::nullopt},
    {"1E", ',', std::nullopt},
    {"1E+", ',', std::nullopt},
    {"1E5,5", ',', std::nullopt},
    {"1 5", ',', std::nullopt},
    {"1,5 E3", ',', std::nullopt},
    {"++1", ',', std::nullopt},
    {"nan", '.', std::nullopt},
    {"NAN", '.', std::nullopt},
    {"inf", '.', std::nullopt},
    {"-INF", '.', std::nullopt},
    {"infinity", '.', std::nullopt},
    {"0x1p3", '.', std::nullopt},
    {"$10", '.', std::nullopt},
};

TEST(NumberText, RealParsingWithAnExplicitSeparator) {
  for (const RealCase& c : kRealCases) {
    // The separator belongs in the trace because the same text occurs with both: "1.5" is read
    // with a full stop and refused with a comma.
    SCOPED_TRACE(std::string(c.text) + " with '" + c.separator + "'");
    double value = 12345;
    ASSERT_EQ(TryStrToFloat(c.text, value, c.separator), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(value, *c.value);
    }  // the nearest double, exactly
  }
}

TEST(NumberText, RealParsingUsesTheSettingsSeparator) {
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  try {
    StrToFloat("1.5");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'1.5' is not a valid floating point value");
  }
  EXPECT_EQ(StrToFloat("1.5", '.'), 1.5);
  // Negative zero compares equal to zero, so the sign bit has to be looked at to see that the
  // minus was kept.
  EXPECT_TRUE(std::signbit(StrToFloat("-0")));
}

// The forms' reads: a text that is not a number gives the default; the settings' comma is the only
// decimal separator and no thousands separator is read.
TEST(NumberText, DefaultReadsTakeTheDefaultForWhatIsNotANumber) {
  struct Case {
    const char* text;
    double asFloat;  // StrToFloatDef with default 0
    // Differs from asFloat where more than four decimals are given: 0,00015 is 1.5
    // ten-thousandths, a tie that goes to the even 2, hence 0.0002.
    double asCurr;   // StrToCurrDef with default 0
  };
  const Case cases[] = {
      {"abc", 0, 0},          {"2,5", 2.5, 2.5},      {"2.5", 0, 0},
      {"", 0, 0},             {" 12 ", 12, 12},       {"1.404,51", 0, 0},
      {"1404,51", 1404.51, 1404.51}, {"-3,25", -3.25, -3.25}, {"0,00015", 0.00015, 0.0002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToFloatDef(c.text, 0), c.asFloat);
    EXPECT_EQ(StrToCurrDef(c.text, 0), c.asCurr);
  }
  // A default other than 0 tells a refused text from one that was read as zero, which the table
  // above cannot.
  EXPECT_EQ(StrToFloatDef("x", -1), -1);
  EXPECT_EQ(StrToCurrDef("1e300", 7), 7);  // beyond the money range

  struct IntCase {
    const char* text;
    int32_t value;
  };
  const IntCase ints[] = {{"", 0}, {"42", 42}, {"-7", -7}, {"4,0", 0}, {"2147483648", 0},
                          {"$1F", 31}, {"12a", 0}};
  for (const IntCase& c : ints) EXPECT_EQ(StrToIntDef(c.text, 0), c.value) << c.text;
  EXPECT_EQ(StrToIntDef("no", 99), 99);
}

struct FloatTextCase {
  double value;
  const char* text;
};

// The digits are rounded to fifteen before the form is chosen. 1234567890123456 has sixteen, so
// its last 6 lifts the 5 before it and gives "1,23456789012346E15"; 0.1 + 0.2 is slightly above
// 0.3 and loses the excess. -0.000099999999999999 has just fourteen nines, so nothing carries it
// up to 0,0001 and it stays scientific.
const FloatTextCase kFloatTextCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {-1.5, "-1,5"},
    {100.0, "100"},
    {12345.678, "12345,678"},
    // Fixed up to fifteen digits before the point, scientific from 1E15.
    {123456789012345.0, "123456789012345"},
    {999999999999999.0, "999999999999999"},
    {1e15, "1E15"},
    {999999999999999.9, "1E15"},  // rounding to 15 digits carries into the exponent
    {1234567890123456.0, "1,23456789012346E15"},
    {1e20, "1E20"},
    {-2.5e100, "-2,5E100"},
    // Fixed down to 0,0001, scientific below.
    {0.0001, "0,0001"},
    {0.00012345, "0,00012345"},
    {0.00001, "1E-5"},
    {1.5e-7, "1,5E-7"},
    {-0.000099999999999999, "-9,9999999999999E-5"},
    {0.1 + 0.2, "0,3"},
    {1.0 / 3, "0,333333333333333"},
    {2.0 / 3, "0,666666666666667"},
    {1.7976931348623157e308, "1,79769313486232E308"},
    {4.9406564584124654e-324, "4,94065645841247E-324"},
    {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
};

TEST(NumberText, GeneralFloatTextWithFifteenDigits) {
  for (const FloatTextCase& c : kFloatTextCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value), c.text);
  }
  EXPECT_EQ(FloatToStr(1.5e-7, '.'), "1.5E-7");
  // A local settings object with its separator changed shows that this overload follows its
  // argument and not the current settings.
  TFormatSettings point = TFormatSettings::Italian();
  point.DecimalSeparator = '.';
  EXPECT_EQ(FloatToStr(12345.678, point), "12345.678");
}

TEST(NumberText, FloatTextReadsBackToTheSameFifteenDigits) {
  // Whatever the form chosen, the text parses back to the value within 15 significant digits.
  for (double v : {1e15, 0.00001, 1.5e-7, 123456789012345.0, 0.1 + 0.2, 6.02214076e23}) {
    SCOPED_TRACE(v);
    const double back = StrToFloat(FloatToStr(v));
    // The bound is tight: 0.1 + 0.2 comes back as 0.3, about 5.6e-17 off where 3e-16 is allowed.
    // Dropping digits after the fifteenth can cost up to 5e-15 of a value, so not every double
    // would pass if added to the list.
    EXPECT_LE(std::fabs(back - v), std::fabs(v) * 1e-15);
  }
}

// ---- Rounding and money ---------------------------------------------------------------------

TEST(NumberText, RoundGoesHalfToEven) {
  // 2.4999999999999996 and 2.5000000000000004 are the doubles next to 2.5, so they are no ties and
  // go to the nearer integer. 9223372036854774784 is the largest double below 2^63.
  const struct {
    double value;
    int64_t rounded;
  } cases[] = {
      {2.5, 2},          {3.5, 4},
      {-2.5, -2},        {-3.5, -4},
      {0.5, 0},          {-0.5, 0},
      {1.5, 2},          {2.4999999999999996, 2},
      {2.5000000000000004, 3}, {-7.6, -8},
      {1e15 + 0.5, 1000000000000000}, {1e15 + 1.5, 1000000000000002},
      {4503599627370497.0, 4503599627370497}, {-0x1p63, kInt64Min},
      {9223372036854774784.0, 9223372036854774784},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Round(c.value), c.rounded);
  }
  // 2^63 is one more than the largest int64_t, while -2^63 in the table above is still in range.
  EXPECT_THROW(Round(0x1p63), EInvalidOp);
  EXPECT_THROW(Round(-0x1p64), EInvalidOp);
  EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
  EXPECT_THROW(Round(std::numeric_limits<double>::infinity()), EInvalidOp);
}

TEST(NumberText, RoundToCurrencyKeepsFourDecimalsHalfToEven) {
  const struct {
    double value;
    double rounded;
  } cases[] = {
      {0.00005, 0.0},       {0.00015, 0.0002},    {0.00025, 0.0002},
      {0.00035, 0.0004},    {-0.00015, -0.0002},  {1.23455, 1.2346},
      {1.23445, 1.2344},    {1.234451, 1.2345},   {2.5, 2.5},
      {0.1 + 0.2, 0.3},     {123456789.123456, 123456789.1235},
      {1e17, 1e17},         {-1e300, -1e300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundToCurrency(c.value), c.rounded);
  }
  EXPECT_THROW(RoundToCurrency(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
  EXPECT_THROW(RoundToCurrency(std::numeric_limits<double>::infinity()), EOverflow);
}

// The range is that of a 64-bit count of ten-thousandths, so the negative side reaches one step
// further, to 5808. Doubles of this size lie 0.125 apart and cannot tell 5807 from 5808, so the
// limit has to be judged on the text.
TEST(NumberText, CurrencyTextUsesTheSettingsSeparatorAndFourDecimals) {
  const struct {
    const char* text;
    std::optional<double> amount;
  } cases[] = {
      {"12,5", 12.5},
      {" -1,5 ", -1.5},
      {"0,00005", 0.0},
      {"0,00015", 0.0002},
      {"12,34565", 12.3456},
      {"12,345651", 12.3457},
      {"1E3", 1000.0},
      {"922337203685477,5807", 922337203685477.5807},
      {"-922337203685477,5808", -922337203685477.5808},
      {"922337203685477,5808", std::nullopt},
      {"922337203685477,58075", std::nullopt},  // rounds up past the largest amount
      {"1e20", std::nullopt},
      {"1.5", std::nullopt},  // the full stop is not the Italian separator
      {"1.000,5", std::nullopt},
      {"", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double amount = 12345;
    ASSERT_EQ(TryStrToCurr(c.text, amount), c.amount.has_value());
    if (c.amount) {
      EXPECT_EQ(amount, *c.amount);
    }
  }
  try {
    StrToCurr("1.5");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'1.5' is not a valid floating point value");
  }

  EXPECT_EQ(CurrToStr(1.5), "1,5");
  EXPECT_EQ(CurrToStr(100), "100");
  EXPECT_EQ(CurrToStr(0), "0");
  // An amount that rounds to zero loses its minus sign too.
  EXPECT_EQ(CurrToStr(-0.00004), "0");
  EXPECT_EQ(CurrToStr(-0.00015), "-0,0002");
  EXPECT_EQ(CurrToStr(1234567.891), "1234567,891");
  EXPECT_EQ(CurrToStr(0.12345), "0,1234");
  // The fraction ,5 is exact in a double even at this size, which makes the text predictable.
  EXPECT_EQ(CurrToStr(-922337203685477.5), "-922337203685477,5");
  // An amount out of range raises EOverflow here, whereas a text out of range is refused as not
  // being a number.
  EXPECT_THROW(CurrToStr(1e16), EOverflow);
}

}  // namespace
}  // namespace orv
