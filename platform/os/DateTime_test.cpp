/*
 * Checks the date-time functions from calendar arithmetic through formatting to parsing. Encoding
 * and decoding are held against fixed day numbers and against a plain calendar walked over the
 * whole range. The text tests name no settings unless they install or pass their own, so they
 * expect the Italian ones to be in force. Parsing that depends on the current year runs in the
 * DateParsing fixture, whose fake clock stands in 2025. Failures are checked both ways, as false
 * from the Try functions and as an exception with its message.
 */
#include "platform/os/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "testing/FakeClock.h"

namespace orv {
namespace {

struct Ymd {
  int year, month, day;
};

// Starts from zeros and returns the parts together, so one decoded date can be compared field by
// field.
Ymd Decoded(TDateTime value) {
  Ymd d{};
  DecodeDate(value, d.year, d.month, d.day);
  return d;
}

// Joins the results of both decoders in one text, so a date and a time that disagree about
// midnight show up in a single comparison.
std::string DecodedText(TDateTime value) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
  return text;
}

// ---- Encoding and decoding ------------------------------------------------------------------

TEST(DateTime, EncodeDateCountsDaysFromTheLastDaysOf1899) {
  const struct {
    int year, month, day;
    double value;
  } cases[] = {
      {1899, 12, 30, 0},      {1899, 12, 31, 1},        {1900, 1, 1, 2},
      {1899, 12, 29, -1},     {1, 1, 1, -693593},       {9999, 12, 31, 2958465},
      {1900, 3, 1, 61},       {2000, 2, 29, 36585},     {2000, 3, 1, 36586},
      {2024, 2, 29, 45351},   {2024, 3, 5, 45356},      {2023, 3, 1, 44986},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    // Whole day numbers are exact in a double, so plain equality is right here and no tolerance is
    // needed.
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.value);
    const Ymd back = Decoded(c.value);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
  }
}

TEST(DateTime, EveryDayFromYear1To9999DecodesAsACalendarCountsIt) {
  // A plain calendar walked one day at a time against the day numbers.
  Ymd day{1, 1, 1};
  // From 0001-01-01 to 9999-12-31, the full range that TryEncodeDate accepts: 3652059 days.
  for (int64_t n = -693593; n <= 2958465; ++n) {
    const Ymd got = Decoded(static_cast<double>(n));
    // An assertion that ends the test, since one wrong day would put the rest of the walk out of
    // step and repeat the error for every later day.
    ASSERT_TRUE(got.year == day.year && got.month == day.month && got.day == day.day)
        << n << " decoded as " << got.year << "-" << got.month << "-" << got.day;
    ASSERT_EQ(EncodeDate(day.year, day.month, day.day), n);
    ASSERT_EQ(DayOfWeek(static_cast<double>(n)), ((n + 693593) % 7 + 1) % 7 + 1);  // 1-1-1: Monday
    // The carry relies on DaysInMonth and so on IsLeapYear; the table above and the leap year test
    // check those against fixed dates.
    if (++day.day > DaysInMonth(day.year, day.month)) {
      day.day = 1;
      if (++day.month > 12) {
        day.month = 1;
        ++day.year;
      }
    }
  }
}

TEST(DateTime, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2000));
  // Divisible by 100 but not by 400, so a common year, unlike 2000.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
}

TEST(DateTime, InvalidPartsRaiseConvertError) {
  // Each row breaks one limit, among them 29 February in 2023 and in 1900, and the years on either
  // side of 1..9999.
  const int dates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},   {10000, 1, 1}, {2024, 0, 1},
                          {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}, {-1, 1, 1},    {2024, 1, 32}};
  for (const auto& d : dates) {
    SCOPED_TRACE(std::to_string(d[0]) + "-" + std::to_string(d[1]) + "-" + std::to_string(d[2]));
    // Any value that encoding would not produce by chance will do; it must still be there after
    // the refusal.
    TDateTime untouched = 42;
    EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], untouched));
    EXPECT_EQ(untouched, 42);
    try {
      EncodeDate(d[0], d[1], d[2]);
      // Records the failure without leaving the loop, so the remaining rows are still tried.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to date encode");
    }
  }
  // One step past each limit, above and below, one part at a time.
  const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000},
                          {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -1}};
  for (const auto& t : times) {
    SCOPED_TRACE(std::to_string(t[0]) + ":" + std::to_string(t[1]) + ":" + std::to_string(t[2]) +
                 "." + std::to_string(t[3]));
    try {
      EncodeTime(t[0], t[1], t[2], t[3]);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to time encode");
    }
  }
}

TEST(DateTime, TimesEncodeAsFractionsOfADay) {
  EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0);
  // Halves and quarters of a day are exact in binary, so these compare without a tolerance.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // The sum of date and time is only close to the exact millisecond, and the rounding in the
  // decoder has to bring it back. The last millisecond of a day is the hardest case, as a slip
  // would change the date too.
  EXPECT_EQ(DecodedText(EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 999)),
            "2024-03-05 23:59:59.999");
  // The largest day number leaves the fewest bits for the time of day.
  EXPECT_EQ(DecodedText(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999)),
            "9999-12-31 23:59:59.999");
  EXPECT_EQ(DecodedText(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45)),
            "2024-03-05 14:07:09.045");
}

TEST(DateTime, DecodingRoundsToMillisecondsSoDateAndTimeAgree) {
  // Less than half a millisecond before midnight is midnight of the next day.
  EXPECT_EQ(DecodedText(EncodeDate(2024, 2, 28) + 1 - 1e-10), "2024-02-29 00:00:00.000");
  // 1e-8 of a day is 0.864 ms, so the nearest millisecond is the last one of the day; the 1e-10
  // above is under 0.01 ms and rounds up to midnight.
  EXPECT_EQ(DecodedText(EncodeDate(2024, 2, 28) + 1 - 1e-8), "2024-02-28 23:59:59.999");
}

TEST(DateTime, NegativeValuesTruncateTheDayAndCountTheTimeForward) {
  EXPECT_EQ(DecodedText(-1.25), "1899-12-29 06:00:00.000");
  EXPECT_EQ(DecodedText(-1.75), "1899-12-29 18:00:00.000");
  // The day truncates to 0 and the time comes from the absolute fraction, so -0.5 decodes to the
  // same noon as 0.5.
  EXPECT_EQ(DecodedText(-0.5), "1899-12-30 12:00:00.000");
  // Noon of the very first day: truncation gives -693593, which is still day 1.
  EXPECT_EQ(DecodedText(-693593.5), "0001-01-01 12:00:00.000");
  // Before 0001-01-01 there is no date.
  EXPECT_EQ(DecodedText(-693594), "0000-00-00 00:00:00.000");
  // The two parts add up to the value again, which is why the time part of a negative value is
  // negative.
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), -0.25);
  EXPECT_EQ(TimeOf(2.75), 0.75);
}

TEST(DateTime, ValuesBeyondTheMillisecondRangeRaiseInvalidOp) {
  int y, m, d;
  EXPECT_THROW(DecodeDate(1e300, y, m, d), EInvalidOp);
  EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EInvalidOp);
  // Only the exception matters, so y can serve for two of the outputs.
  EXPECT_THROW(DecodeTime(-std::numeric_limits<double>::infinity(), y, m, d, y), EInvalidOp);
}

TEST(DateTime, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(DayOfWeek(0), 7);                           // 1899-12-30, a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);      // Sunday
  // A time late in the day must not push the weekday on to Wednesday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5) + 0.9), 3);  // Tuesday
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);         // Monday
}

// ---- Text -----------------------------------------------------------------------------------

TEST(DateTime, FormatPatternsWithItalianSettings) {
  // Day, month, minute and second have one digit, so padding shows; hour 14 tells the two clocks
  // apart, and 45 ms shows whether a third digit is filled in.
  const TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  const struct {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"d/m/yy", "5/3/24"},
      {"yyyy-MM-dd", "2024-03-05"},
      {"yyy", "2024"},
      {"y", "24"},
      {"dddd d mmmm yyyy", "marted\xC3\xAC 5 marzo 2024"},
      {"ddd dd mmm", "mar 05 mar"},
      {"aaaa aaa", "marted\xC3\xAC mar"},
      {"ddddd", "05/03/2024"},
      {"dddddd", "marted\xC3\xAC 5 marzo 2024"},
      {"hh:mm:ss", "14:07:09"},    // m after an hour means minutes
      {"HH:mm", "14:07"},
      {"hh'h'mm", "14h07"},        // a literal between keeps it so
      {"hh:nn:ss.zzz", "14:07:09.045"},
      {"h:n:s z", "14:7:9 45"},
      {"hhh", "14"},
      {"mm/dd hh", "03/05 14"},
      {"hh:mm am/pm", "02:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"h 'am' h", "14 am 14"},    // quoted am is no clock marker
      {"t", "14:07"},
      {"tt", "14:07:09"},
      {"c", "05/03/2024 14:07:09"},
      {"", "05/03/2024 14:07:09"},
      {"'dd' dd \"mm\" mm", "dd 05 mm 03"},
      {"'unclosed", "unclosed"},
      {"dd-mm-yyyy [x]", "05-03-2024 [x]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // In the expected texts \xC3\xAC is the UTF-8 form of an i with a grave accent, written as
    // bytes so that the source encoding does not matter.
    EXPECT_EQ(FormatDateTime(c.pattern, value), c.text);
  }
}

TEST(DateTime, TwelveHourClockAroundMidnightAndNoon) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  // Hour 0 shows as 12 am and hour 12 as 12 pm; neither may print a 0.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", day + EncodeTime(0, 30, 0, 0)), "12:30 am");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", day + EncodeTime(12, 0, 0, 0)), "12:00 pm");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", day + EncodeTime(11, 59, 0, 0)), "11:59 am");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", day + EncodeTime(23, 1, 0, 0)), "11:01 pm");
}

TEST(DateTime, ShortDateAndLongTimeText) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_EQ(DateToStr(day + 0.75), "05/03/2024");
  EXPECT_EQ(TimeToStr(day + EncodeTime(8, 5, 3, 0)), "08:05:03");
  // Zero is midnight, which TimeToStr prints in full, while DateTimeToStr leaves the time out.
  EXPECT_EQ(TimeToStr(0), "00:00:00");
  EXPECT_EQ(DateTimeToStr(day + EncodeTime(8, 5, 3, 0)), "05/03/2024 08:05:03");
  EXPECT_EQ(DateTimeToStr(day), "05/03/2024");  // no time at midnight
  EXPECT_EQ(DateTimeToStr(-1.25), "29/12/1899 06:00:00");
  EXPECT_EQ(DateToStr(EncodeDate(1, 1, 1)), "01/01/0001");
}

TEST(DateTime, SettingsThatNameEachOtherDoNotRecurseWithoutEnd) {
  TFormatSettings s = TFormatSettings::Italian();
  // The outer c writes the short date, which is c again: there both nested formats are refused and
  // only its blank is left. Then comes the outer blank, and the long time "tt" names itself and is
  // refused as well.
  s.ShortDateFormat = "c";
  s.LongTimeFormat = "tt";
  // Two levels deep the nesting stops: only the blanks between date and time remain.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5) + 0.5, s), "  ");
  s.ShortDateFormat = "dd/mm ddddd";
  // The first ddddd runs the format once; the ddddd inside it adds nothing, which leaves the blank
  // at the end.
  EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2024, 3, 5), s), "05/03 ");
}

// ---- Parsing --------------------------------------------------------------------------------

// The parser's current year matters for a year left out and for two-digit years.
class DateParsing : public ::testing::Test {
protected:
  // A member, so the clock is in place before each test body and goes away after it. Noon in
  // mid-June keeps the year clear of any rounding.
  testing::TFakeClock clock_{EncodeDate(2025, 6, 15) + 0.5};
};

TEST_F(DateParsing, DatesFollowTheShortDateOrder) {
  const struct {
    const char* text;
    // No value means that the text must be refused.
    std::optional<Ymd> date;
  } cases[] = {
      {"05/03/2024", Ymd{2024, 3, 5}},
      {"5/3/2024", Ymd{2024, 3, 5}},
      {" 5 / 3 / 2024 ", Ymd{2024, 3, 5}},
      {"29/02/2024", Ymd{2024, 2, 29}},
      {"01/01/0001", Ymd{1, 1, 1}},
      {"31/12/9999", Ymd{9999, 12, 31}},
      {"05/03", Ymd{2025, 3, 5}},          // the current year
      {"05/03/2024/", Ymd{2024, 3, 5}},    // a closing separator is allowed
      // Two-digit years fall in 1975..2074 (window of 50 years before 2025).
      {"05/03/24", Ymd{2024, 3, 5}},
      {"05/03/75", Ymd{1975, 3, 5}},
      {"05/03/74", Ymd{2074, 3, 5}},
      {"05/03/00", Ymd{2000, 3, 5}},
      {"05/03/024", Ymd{24, 3, 5}},        // three digits are a year as written
      {"29/02/2023", std::nullopt},
      {"31/04/2024", std::nullopt},
      {"32/01/2024", std::nullopt},
      {"05/13/2024", std::nullopt},
      {"00/03/2024", std::nullopt},
      {"05/03/0000", std::nullopt},
      {"2024-03-05", std::nullopt},
      {"05.03.2024", std::nullopt},
      {"05/03/2024x", std::nullopt},
      {"05/03/2024 10:00", std::nullopt},
      {"05", std::nullopt},
      {"05/", std::nullopt},
      {"", std::nullopt},
      {"marzo 5 2024", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects this date, so a parser that returned true without writing a value would be
    // caught.
    TDateTime value = -42;
    // Ends the test on a mismatch, because the comparison below makes sense only if both sides
    // agree that there is a date.
    ASSERT_EQ(TryStrToDate(c.text, value), c.date.has_value());
    if (c.date) {
      EXPECT_EQ(value, EncodeDate(c.date->year, c.date->month, c.date->day));
    }
  }
  try {
    StrToDate("31/02/2024");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'31/02/2024' is not a valid date");
  }
}

TEST_F(DateParsing, TheCenturyWindowFollowsTheSettings) {
  TFormatSettings s = TFormatSettings::Italian();
  s.TwoDigitYearCenturyWindow = 0;  // always the current century
  // In force until the end of the test, so StrToDate without settings reads by it.
  TScopedFormatSettings settings(s);
  // With window 0 the base is 2025 itself; 99 takes its century and stays there, though it lies 74
  // years ahead.
  EXPECT_EQ(StrToDate("05/03/99"), EncodeDate(2099, 3, 5));
  s.TwoDigitYearCenturyWindow = 10;  // 2015..2114
  // Installed while the first scope still lives; locals are destroyed in reverse order, so the two
  // unwind from the inside out.
  TScopedFormatSettings narrower(s);
  EXPECT_EQ(StrToDate("05/03/15"), EncodeDate(2015, 3, 5));
  // 14 first becomes 2014, one year before the base of 2015, and so moves on a century.
  EXPECT_EQ(StrToDate("05/03/14"), EncodeDate(2114, 3, 5));
}

TEST_F(DateParsing, YearFirstOrder) {
  TFormatSettings s = TFormatSettings::Italian();
  s.ShortDateFormat = "yyyy-MM-dd";
  // The separator has to change along with the format: the scanner takes it from this setting, not
  // from the pattern.
  s.DateSeparator = '-';
  TScopedFormatSettings settings(s);
  EXPECT_EQ(StrToDate("2024-03-05"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate("3-5"), EncodeDate(2025, 3, 5));  // month and day in the current year
  // Refused at the first slash, since the separator in force is now the hyphen.
  EXPECT_THROW(StrToDate("05/03/2024"), EConvertError);
  // Settings given for one call read by their own order, whatever is in force.
  EXPECT_EQ(StrToDate("05/03/2024", TFormatSettings::Italian()), EncodeDate(2024, 3, 5));
  // The overload with its own settings also refuses an empty text, for want of a first number.
  EXPECT_THROW(StrToDate("", TFormatSettings::Italian()), EConvertError);
}

TEST(DateTimeParsing, Times) {
  const struct {
    const char* text;
    // The expected values are written as sums, so that hour, minute and second can be read off
    // each row.
    std::optional<int> msecs;  // of the day
  } cases[] = {
      {"14:07:09", ((14 * 60 + 7) * 60 + 9) * 1000},
      {" 14 : 07 ", (14 * 60 + 7) * 60000},
      {"14", 14 * 3600000},                  // the hour alone
      {"0:00", 0},
      {"23:59:59", 86399000},
      {"14:07:09,5", ((14 * 60 + 7) * 60 + 9) * 1000 + 5},
      {"2:07 PM", (14 * 60 + 7) * 60000},
      {"2:07 pm", (14 * 60 + 7) * 60000},
      {"PM 2:07", (14 * 60 + 7) * 60000},
      {"12:30 AM", 30 * 60000},
      {"12:00 PM", 12 * 3600000},
      {"0:30 AM", std::nullopt},
      {"13:00 PM", std::nullopt},
      {"24:00", std::nullopt},
      {"14:60", std::nullopt},
      {"14:07:60", std::nullopt},
      {"14:07:", std::nullopt},
      {"14:07:09x", std::nullopt},
      {"14.07", std::nullopt},
      {":30", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value = -42;
    ASSERT_EQ(TryStrToTime(c.text, value), c.msecs.has_value());
    if (c.msecs) {
      // The fraction times the length of a day may miss the whole number by a tiny amount, so it
      // is rounded before comparing.
      EXPECT_EQ(std::llround(value * MSecsPerDay), *c.msecs);
    }
  }
  try {
    // The hour alone is out of range; the message quotes the whole text as given.
    StrToTime("25:00");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'25:00' is not a valid time");
  }
}

TEST(DateTimeParsing, DateAndTime) {
  // The dates in this test are written with a full year, so no fixed clock is needed.
  const TDateTime day = EncodeDate(2024, 3, 5);
  EXPECT_EQ(StrToDateTime("05/03/2024 14:07:09"), day + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime("05/03/2024"), day);
  // Reading it as a date stops at the colon, after which the whole text is tried again as a time.
  EXPECT_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
  // Day 0 counts as not negative, so the time is added; one day earlier it is subtracted.
  EXPECT_EQ(StrToDateTime("30/12/1899 06:00"), 0.25);
  EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);  // the time counts forward in the day
  // The text in between is "29/12/1899 06:00:00": formatting and parsing have to agree on how
  // negative days carry their time.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(-1.25)), -1.25);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(day + EncodeTime(8, 5, 3, 0))),
            day + EncodeTime(8, 5, 3, 0));
  // In the first three the date is readable but what follows is not. The second try, as a time
  // alone, must fail too, because it reads "05" and leaves the rest.
  for (const char* bad : {"05/03/2024 14:07x", "05/03/2024 25:00", "05/03/2024x", "x", ""}) {
    SCOPED_TRACE(bad);
    TDateTime value = 0;
    EXPECT_FALSE(TryStrToDateTime(bad, value));
  }
  try {
    StrToDateTime("05/03/2024 14:07x");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'05/03/2024 14:07x' is not a valid date and time");
  }
}

TEST(DateTimeParsing, NowIsTheInstalledClocksWhileAFakeClockLives) {
  {
    testing::TFakeClock fixed(EncodeDate(2030, 1, 2));
    EXPECT_EQ(Now(), EncodeDate(2030, 1, 2));
    {
      testing::TFakeClock inner(1.5);
      EXPECT_EQ(Now(), 1.5);
    }
    // The end of the inner clock must bring back the outer one, not the system's.
    EXPECT_EQ(Now(), EncodeDate(2030, 1, 2));
  }
  // With both fakes gone this is the real clock, so only wide bounds can be checked; the machine
  // must be set to a date between 2024 and 2100.
  const TDateTime real = Now();
  EXPECT_GT(real, EncodeDate(2024, 1, 1));
  EXPECT_LT(real, EncodeDate(2100, 1, 1));
}

}  // namespace
}  // namespace orv
