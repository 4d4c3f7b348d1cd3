/*
 * Checks the conversions between day numbers, millisecond times and date-time values, and the
 * strict text parsers built on the digit reader. Most tests walk a table of cases and stream the
 * failing input into the message, so one bad row does not hide the others. The conversion tables
 * stay close to the limits: the ends of the 32-bit range, half milliseconds, the last instant
 * before midnight, and negative values. The text tests run the ANSI and the wide overloads on the
 * same input, and the parser tests go through one helper that also compares the two results.
 */
#include "engine/foundations/OrvDateConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/os/Exception.h"

namespace orv {
namespace {

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each row is checked in both directions, so the two functions must be exact inverses on whole
// days. The last two rows are the ends of the range: INT32_MAX maps to 2146790053, and INT32_MIN +
// 693594 is the lowest day number accepted, mapping to INT32_MIN itself.
TEST(OrvDateConvertTest, DayNumbersShiftByTheDaysBefore1899December30) {
  const struct {
    int32_t date;
    double dateTime;
  } cases[] = {
      {693594, 0},      {693595, 1},     {1, -693593},
      {738950, 45356},  // 2024-03-05
      {kInt32Max, double{kInt32Max} - 693594},
      {kInt32Min + 693594, double{kInt32Min}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToDateTime(c.date), c.dateTime) << c.date;
    EXPECT_EQ(DateTimeToDate(c.dateTime), c.date) << c.dateTime;
  }
  EXPECT_THROW(DateToDateTime(kInt32Min), EIntOverflow);
  // One below the lowest accepted day number, which pins the exact place of the range check.
  EXPECT_THROW(DateToDateTime(kInt32Min + 693593), EIntOverflow);
}

TEST(OrvDateConvertTest, DateTimeToDateTruncatesTowardZeroAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(DateTimeToDate(0.75), 693594);
  EXPECT_EQ(DateTimeToDate(-0.75), 693594);
  EXPECT_EQ(DateTimeToDate(-1.25), 693593);
  EXPECT_EQ(DateTimeToDate(45356.999), 738950);
  // The largest day with half a day on top: 2146790053.5 truncates to 2146790053, and adding
  // 693594 gives exactly INT32_MAX. The range is therefore tested after truncation, not on the raw
  // value.
  EXPECT_EQ(DateTimeToDate(double{kInt32Max} - 693594 + 0.5), kInt32Max);

  // The first two values miss the 32-bit range by exactly one day at either end. The infinities
  // survive truncation and fail the same range comparison, while NaN has a check of its own and
  // another exception.
  for (double tooFar : {double{kInt32Max} - 693594 + 1, double{kInt32Min} - 693594 - 1, 1e300,
                        -1e300, kInf, -kInf})
    EXPECT_THROW(DateTimeToDate(tooFar), EIntOverflow) << tooFar;
  EXPECT_THROW(DateTimeToDate(kNaN), EInvalidOp);
}

// The first block converts milliseconds to fractions: 90000000 % 86400000 leaves 3600000, one
// hour, with the sign of the input kept. The table then goes the other way, where whole days in
// the value have no influence on the time.
TEST(OrvDateConvertTest, TimesAreFractionsOfADay) {
  EXPECT_EQ(TimeToDateTime(0), 0.0);
  EXPECT_EQ(TimeToDateTime(43200000), 0.5);
  EXPECT_EQ(TimeToDateTime(-43200000), -0.5);
  EXPECT_EQ(TimeToDateTime(90000000), 3600000.0 / 86400000.0);  // the whole day is dropped
  EXPECT_EQ(TimeToDateTime(-90000000), -3600000.0 / 86400000.0);
  EXPECT_EQ(TimeToDateTime(64800000), 0.75);

  const struct {
    double dateTime;
    int32_t time;
  } cases[] = {
      {0.75, 64800000},
      {45356.5, 43200000},
      {-0.25, -21600000},
      {-1.25, -21600000},
      {0.00048828125, 42188},    // 42187.5 ms: halves go to the even neighbour
      {0.00146484375, 126562},   // 126562.5 ms
      {1.0 - 1e-10, 86399999},   // rounds to a whole day: held just below midnight
      {45356.0 - 1e-10, 86399999},
      {-(1.0 - 1e-10), -86399999},
  };
  // The two tie rows are 1/2048 and 3/2048 of a day, which a double holds exactly, so they really
  // land on .5 and show the rounding to even. A distance of 1e-10 day is under 0.01 ms and so
  // rounds up to the full 86400000.
  for (const auto& c : cases) EXPECT_EQ(DateTimeToTime(c.dateTime), c.time) << c.dateTime;
  EXPECT_THROW(DateTimeToTime(kNaN), EInvalidOp);
}

// Uses the same near-midnight values as the time test, but here the rounded whole day moves the
// date by one and leaves time 0 instead of being held at 86399999.
TEST(OrvDateConvertTest, PackedDateTimeCarriesAWholeDayIntoTheDate) {
  const struct {
    double dateTime;
    int32_t date;
    int32_t time;
  } cases[] = {
      {0.75, 693594, 64800000},
      {45356.5, 738950, 43200000},
      {45356.0 + (1.0 - 1e-10), 738951, 0},  // just below midnight: the next day at 00:00
      {-1.25, 693593, -21600000},           // negative values keep a negative time
      {-(1.0 - 1e-10), 693593, 0},
  };
  for (const auto& c : cases) {
    const TOrvDateTime packed = DateTimeToPackedDateTime(c.dateTime);
    EXPECT_EQ(packed.Date, c.date) << c.dateTime;
    EXPECT_EQ(packed.Time, c.time) << c.dateTime;
    // Reading it back lands within half a millisecond of the value.
    EXPECT_NEAR(PackedDateTimeToDateTime(packed), c.dateTime, 0.5 / 86400000.0) << c.dateTime;
  }
  EXPECT_EQ(PackedDateTimeToDateTime(TOrvDateTime{738950, 43200000}), 45356.5);
  // The date part is out of range, so the exception comes from DateToDateTime inside the packed
  // conversion.
  EXPECT_THROW(PackedDateTimeToDateTime(TOrvDateTime{kInt32Min, 0}), EIntOverflow);
  EXPECT_THROW(DateTimeToPackedDateTime(kNaN), EInvalidOp);
}

// posAfter is checked for failing rows too, because the position moves on whether or not the run
// is accepted. In "20245" all five digits are consumed although four were asked for: the position
// goes from 1 to 6, then one further to 7.
TEST(OrvDateConvertTest, ReadDigitsTakesExactlyCountDigitsAndSkipsOneSeparator) {
  const struct {
    const char* text;
    int32_t count;
    int32_t pos;
    bool ok;
    uint16_t value;
    int32_t posAfter;
  } cases[] = {
      {"2024-03", 4, 1, true, 2024, 6},
      {"2024-03", 2, 6, true, 3, 9},   // the run ends at the end of the text
      {"203-", 4, 1, false, 0, 5},
      {"20245", 4, 1, false, 0, 7},
      {"x12", 2, 1, false, 0, 2},      // a separator first: no digits
      {"12", 2, 3, false, 0, 4},       // starting past the end
      {"65535", 5, 1, true, 65535, 7},
      {"65536", 5, 1, false, 0, 7},    // does not fit 16 bits
  };
  for (const auto& c : cases) {
    for (bool wide : {false, true}) {
      uint16_t value = 0;
      int32_t pos = c.pos;
      const std::string text = c.text;
      const bool ok = wide ? ReadDigits(std::u16string(text.begin(), text.end()), c.count, value, pos)
                           : ReadDigits(AnsiString(text), c.count, value, pos);
      EXPECT_EQ(ok, c.ok) << c.text << (wide ? " wide" : "");
      // A failed read does not write the value, so the 0 in failing rows is not compared.
      if (c.ok) {
        EXPECT_EQ(value, c.value) << c.text;
      }
      EXPECT_EQ(pos, c.posAfter) << c.text << (wide ? " wide" : "");
    }
  }
}

enum class TParser { Date, Time, DateTime };

// Parses through both the ANSI and the wide form; they must agree.
bool Parse(TParser parser, const std::string& text, double& value) {
  const AnsiString ansi(text);
  const std::u16string wide(text.begin(), text.end());
  // Starts from a value none of the parser cases expects, so a wide parser that reported success
  // without storing a result would fail the comparison below.
  double wideValue = -1;
  bool ok = false;
  bool wideOk = false;
  switch (parser) {
    case TParser::Date:
      ok = TryParseDate(ansi, value);
      wideOk = TryParseDate(wide, wideValue);
      break;
    case TParser::Time:
      ok = TryParseTime(ansi, value);
      wideOk = TryParseTime(wide, wideValue);
      break;
    case TParser::DateTime:
      ok = TryParseDateTime(ansi, value);
      wideOk = TryParseDateTime(wide, wideValue);
      break;
  }
  EXPECT_EQ(ok, wideOk) << text;
  if (ok && wideOk) {
    EXPECT_EQ(value, wideValue) << text;
  }
  return ok;
}

// "2024-03-05X" passes because one character may follow the day: the position ends at 12 and the
// length is 11. With " 12" appended the length is 13 and the text is refused.
TEST(OrvDateConvertTest, StrictParsersAcceptOnlyTheFixedDigitCounts) {
  const double kTwoThirty = 14.5 / 24;
  const struct {
    TParser parser;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {TParser::Date, "2024-03-05", true, 45356},
      {TParser::Date, "2024/03/05", true, 45356},
      {TParser::Date, "2024-03-05X", true, 45356},
      {TParser::Date, "1899-12-30", true, 0},
      {TParser::Date, "0001-01-01", true, -693593},
      {TParser::Date, "2024-3-05", false, 0},
      {TParser::Date, "24-03-05", false, 0},
      {TParser::Date, "2024-03-05 12", false, 0},  // two characters after the day
      {TParser::Date, "2024-03", false, 0},
      {TParser::Date, "", false, 0},
      {TParser::Time, "14:30:00", true, kTwoThirty},
      {TParser::Time, "00:00:00", true, 0},
      {TParser::Time, "14:30", false, 0},
      {TParser::Time, "14:30:00.5", false, 0},
      {TParser::DateTime, "2024-03-05 14:30:00", true, 45356 + kTwoThirty},
      {TParser::DateTime, "2024-03-05T14:30:00", true, 45356 + kTwoThirty},
      {TParser::DateTime, "1899-12-29 06:00:00", true, -1.25},  // time counts forward in the day
      {TParser::DateTime, "2024-03-05", false, 0},
      {TParser::DateTime, "2024-03-05 14:30", false, 0},
  };
  for (const auto& c : cases) {
    double value = -12345;
    EXPECT_EQ(Parse(c.parser, c.text, value), c.ok) << c.text;
    if (c.ok) {
      // Compared with a tolerance of a few units in the last place, since the expected fraction
      // 14.5 / 24 and the encoded time may be rounded differently.
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

// Each text has the right digit counts, so reading the parts succeeds and the refusal comes from
// the date or time encoding, as an exception rather than a false result. 2023-02-29 shows that the
// length of the month in that year counts too.
TEST(OrvDateConvertTest, OutOfRangePartsReachTheEncodingError) {
  const struct {
    TParser parser;
    const char* text;
  } cases[] = {
      {TParser::Date, "2024-13-05"},          {TParser::Date, "2023-02-29"},
      {TParser::Date, "0000-01-01"},          {TParser::Time, "24:00:00"},
      {TParser::Time, "12:60:00"},            {TParser::DateTime, "2024-03-05 14:30:60"},
      {TParser::DateTime, "2024-00-05 14:30:00"},
  };
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_THROW(Parse(c.parser, c.text, value), EConvertError) << c.text;
  }
}

}  // namespace
}  // namespace orv
