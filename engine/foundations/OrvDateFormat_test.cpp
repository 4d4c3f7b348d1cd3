/*
 * Checks the date formatter and the calendar routines against tables of expected results written
 * as plain calendar fields. One direction encodes a stamp into a date-time value, formats it and
 * compares the text; the other parses a text and decodes the value back into a stamp. Month and
 * day names come from the format settings in force, so the formatter tests run in a fixture that
 * installs the Italian ones before the test body starts. Failures are checked by exception type
 * and, where the wording matters, by the whole message.
 */
#include "engine/foundations/OrvDateFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"

namespace orv {
namespace {

// A calendar date and time, the form the expectations are written in.
struct TStamp {
  int Year, Month, Day, Hour, Minute, Second;
  // Member-wise equality compares the whole stamp, so a stray minute also fails a test that is
  // about dates.
  friend bool operator==(const TStamp&, const TStamp&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the fields
// rather than raw bytes.
std::ostream& operator<<(std::ostream& os, const TStamp& s) {
  return os << s.Year << '-' << s.Month << '-' << s.Day << ' ' << s.Hour << ':' << s.Minute << ':'
            << s.Second;
}

TDateTime ValueOf(const TStamp& s) {
  const TDateTime date = EncodeDate(s.Year, s.Month, s.Day);
  const TDateTime time = EncodeTime(s.Hour, s.Minute, s.Second, 0);
  // The time runs forward within the day even when the date is negative, so there it is
  // subtracted: 29 December 1899 06:00 is -1 - 0.25 = -1.25. Adding it would give -0.75, which
  // reads as 30 December 18:00.
  return date < 0 ? date - time : date + time;
}

TStamp StampOf(TDateTime value) {
  TStamp s{};
  // Taken because the decoding call has to store it somewhere, then dropped: stamps compare to the
  // whole second.
  int msec;
  DecodeDate(value, s.Year, s.Month, s.Day);
  DecodeTime(value, s.Hour, s.Minute, s.Second, msec);
  return s;
}

std::string Format(std::string_view dateFormat, const TStamp& s) {
  return TDateFormater(dateFormat).ToString(ValueOf(s));
}

TStamp Parse(std::string_view dateFormat, std::string_view text) {
  return StampOf(TDateFormater(dateFormat).ToDate(text));
}

using TTokenList = std::vector<std::pair<TDateFormatType, std::string>>;

// Copies the tokens into pairs, which have the equality operator that TDateFormatToken lacks.
TTokenList TokensOf(std::string_view dateFormat) {
  TTokenList list;
  // GetTokens returns a reference into the formatter, so a named local keeps the vector alive for
  // the whole loop.
  const TDateFormater formater(dateFormat);
  for (const TDateFormatToken& token : formater.GetTokens())
    list.emplace_back(token.TokenType, token.Text);
  return list;
}

// Every test runs with the Italian settings, whatever another test left installed.
class DateFormatTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test. This member is therefore constructed
  // before the body runs and destroyed after any settings object the body declares, which keeps
  // nested settings in order.
  TScopedFormatSettings italian_{TFormatSettings::Italian()};
};

// The single-digit month, day, minute and second show whether a keyword pads, and the afternoon
// hour tells the 24-hour clock (14) from the 12-hour one (2). In this leap year the date is day 31
// + 29 + 5 = 65.
constexpr TStamp kTuesday{2024, 3, 5, 14, 7, 9};

TEST_F(DateFormatTest, TemplateSplitsIntoKeywordsAndLiterals) {
  struct Case {
    const char* dateFormat;
    TTokenList tokens;
  };
  // Adjacent unquoted literal characters share one token, but quoted text is a token of its own,
  // even when empty or next to another literal, and an unclosed quote runs to the end of the
  // template. The longest match is sought anew at each position: MONTHMONMMM gives MONTH, then
  // MON, then MM out of the three letters left, then M.
  const Case cases[] = {
      {"dd.mm.yyyy", {{dfDD, "dd"}, {dfText, "."}, {dfMM, "mm"}, {dfText, "."}, {dfYYYY, "yyyy"}}},
      {"Month", {{dfMONTH, "Month"}}},
      {"\"at\" HH24", {{dfText, "at"}, {dfText, " "}, {dfHH24, "HH24"}}},
      // A doubled quote closes the literal and opens the next one.
      {"'it''s'", {{dfText, "it"}, {dfText, "s"}}},
      {"''", {{dfText, ""}}},
      {"'a\"b'x", {{dfText, "a\"b"}, {dfText, "x"}}},
      {"HH24 'open", {{dfHH24, "HH24"}, {dfText, " "}, {dfText, "open"}}},
      // Longest keyword first.
      {"HH24HH12HHH", {{dfHH24, "HH24"}, {dfHH12, "HH12"}, {dfHH, "HH"}, {dfH, "H"}}},
      {"MONTHMONMMM", {{dfMONTH, "MONTH"}, {dfMON, "MON"}, {dfMM, "MM"}, {dfM, "M"}}},
      {"DDDDAYDYDWD", {{dfDDD, "DDD"}, {dfDAY, "DAY"}, {dfDY, "DY"}, {dfDW, "DW"}, {dfD, "D"}}},
      {"YEARYYYYYYQRM", {{dfYEAR, "YEAR"}, {dfYYYY, "YYYY"}, {dfYY, "YY"}, {dfQ, "Q"}, {dfRM, "RM"}}},
      {"h12:n:s ampm", {{dfH12, "h12"}, {dfText, ":"}, {dfN, "n"}, {dfText, ":"}, {dfS, "s"},
                        {dfText, " "}, {dfAMPM, "ampm"}}},
      // Letters that start no keyword stay literal; "Date" holds the keyword D.
      {"Date", {{dfD, "D"}, {dfText, "ate"}}},
      {"\u00E0 H24", {{dfText, "\u00E0 "}, {dfH24, "H24"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TokensOf(c.dateFormat), c.tokens) << c.dateFormat;
}

TEST_F(DateFormatTest, DebugTokenListNamesEveryToken) {
  // The keyword keeps its mixed case, while the quoted x is listed without its quotes.
  EXPECT_EQ(TDateFormater("yyyy-Mon'x'").DebugGetTotenList(),
            "1 <dfYYYY> = 'yyyy'\r\n2 <dfText> = '-'\r\n3 <dfMON> = 'Mon'\r\n"
            "4 <dfText> = 'x'\r\n");
  EXPECT_EQ(TDateFormater("").DebugGetTotenList(), "");
}

TEST_F(DateFormatTest, FormatsEveryKeyword) {
  struct Case {
    const char* dateFormat;
    TStamp stamp;
    const char* text;
  };
  // DDD and MON both give "mar" for this Tuesday in March, so the keyword decides which name list
  // is used. The year 905 shows the padding: 0905 in four digits, 05 in two. In the rows near day
  // zero, 29 December 1899 is day 365 - 2 = 363 of a common year, and its 06:00 must not turn into
  // 18:00.
  const Case cases[] = {
      {"YYYY-MM-DD HH24:NN:SS", kTuesday, "2024-03-05 14:07:09"},
      {"YEAR YY", kTuesday, "2024 24"},
      {"YYYY/YY", {905, 1, 2, 0, 0, 0}, "0905/05"},
      {"M/D H24:N:S", kTuesday, "3/5 14:7:9"},
      {"HH12:NN AMPM", kTuesday, "02:07 PM"},
      {"Q", kTuesday, "1"},
      {"Q", {2024, 12, 31, 0, 0, 0}, "4"},
      {"RM", kTuesday, "III"},
      {"RM RM", {2024, 9, 1, 0, 0, 0}, "IX IX"},
      {"DY", kTuesday, "65"},
      {"DY", {2024, 12, 31, 0, 0, 0}, "366"},
      {"DY", {2023, 12, 31, 0, 0, 0}, "365"},
      {"DW", kTuesday, "2"},
      {"DW", {2023, 12, 31, 0, 0, 0}, "7"},
      {"DAY DD MONTH YYYY", kTuesday, "marted\u00EC 05 marzo 2024"},
      {"DDD, D MON", kTuesday, "mar, 5 mar"},
      {"DAY", {2024, 3, 10, 0, 0, 0}, "domenica"},
      {"'at' HH24\"h\"", kTuesday, "at 14h"},
      // Before 30 December 1899 the value runs backwards by days but forwards within the day.
      {"YYYY-MM-DD HH24:NN DY DW", {1899, 12, 29, 6, 0, 0}, "1899-12-29 06:00 363 5"},
      {"YYYY-MM-DD DY DW", {1899, 12, 30, 0, 0, 0}, "1899-12-30 364 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.dateFormat, c.stamp), c.text) << c.dateFormat;
}

// Day -700000 lies before 0001-01-01: it decodes as year, month and day 0, so its month has no
// name, while its weekday (a Saturday) has one.
TEST_F(DateFormatTest, ADateBeforeYearOneFormatsWithoutAMonthName) {
  const struct {
    const char* dateFormat;
    const char* text;
  } cases[] = {
      {"MONTH", ""},         {"MON", ""},       {"RM", ""},
      {"[MONTH|MON|RM]", "[||]"},
      {"YYYY-MM-DD", "0000-00-00"}, {"YY M D Q", "00 0 0 1"},
      {"DAY DDD DW", "sabato sab 6"}, {"HH24:NN:SS", "00:00:00"},
  };
  // The raw day number goes straight to ToString, since the date has no calendar fields to encode.
  // 700000 is a multiple of 7 and day 0 is a Saturday, hence weekday 6. A missing name leaves
  // nothing behind, while the literals around it stay.
  for (const auto& c : cases)
    EXPECT_EQ(TDateFormater(c.dateFormat).ToString(-700000), c.text) << c.dateFormat;
  // The day of the year needs a calendar year, which such a day has not.
  EXPECT_THROW(TDateFormater("DY").ToString(-700000), EConvertError);
}

TEST_F(DateFormatTest, TwelveHourClockShowsTwelveForMidnightAndNoon) {
  struct Case {
    int hour, minute;
    const char* hh;  // HH12:NN AMPM
    const char* h;   // H12 / H
  };
  // Hours 0 and 12 both show as 12, so AMPM alone tells them apart; 13 shows as 1. HH has to
  // behave as HH12, and H as H12.
  const Case cases[] = {
      {0, 30, "12:30 AM", "12"}, {1, 0, "01:00 AM", "1"},   {11, 59, "11:59 AM", "11"},
      {12, 0, "12:00 PM", "12"}, {13, 5, "01:05 PM", "1"},  {23, 59, "11:59 PM", "11"},
  };
  for (const Case& c : cases) {
    const TStamp stamp{2024, 1, 1, c.hour, c.minute, 0};
    EXPECT_EQ(Format("HH12:NN AMPM", stamp), c.hh) << c.hour;
    EXPECT_EQ(Format("HH:NN AMPM", stamp), c.hh) << c.hour;
    EXPECT_EQ(Format("H12", stamp), c.h) << c.hour;
    EXPECT_EQ(Format("H", stamp), c.h) << c.hour;
  }
}

TEST_F(DateFormatTest, ParsesByTemplate) {
  struct Case {
    const char* dateFormat;
    const char* text;
    TStamp expected;
  };
  // A quarter stands for its first month: 2 gives (2 - 1) * 3 + 1 = 4, hence 15 April. DY is read
  // but not checked against the date, so 5 is accepted beside 5 March, which is day 65. The
  // template without separators works because each of its keywords takes a fixed number of digits.
  // The upper-case day name also requires case to be ignored beyond ASCII, for its accented last
  // letter.
  const Case cases[] = {
      {"D/M/YYYY", "5/3/2024", {2024, 3, 5, 0, 0, 0}},
      {"D/M/YYYY", "15/11/2024", {2024, 11, 15, 0, 0, 0}},
      {"DD/MM/YY", "05/03/24", {2024, 3, 5, 0, 0, 0}},
      {"DD/MM/YY", "05/03/45", {1945, 3, 5, 0, 0, 0}},
      {"DD/MM/YY", "05/03/29", {2029, 3, 5, 0, 0, 0}},
      {"DD/MM/YY", "05/03/30", {1930, 3, 5, 0, 0, 0}},
      {"YYYY Q DD", "2024 2 15", {2024, 4, 15, 0, 0, 0}},
      // Without a year, a month and a day the date is 30 December 1899.
      {"Q", "2", {1899, 12, 30, 0, 0, 0}},
      {"YYYY-MM", "2024-03", {1899, 12, 30, 0, 0, 0}},
      {"HH24", "11", {1899, 12, 30, 11, 0, 0}},
      {"YYYYMMDDHH24NNSS", "20240305140709", {2024, 3, 5, 14, 7, 9}},
      {"H:NN", "7:05", {1899, 12, 30, 7, 5, 0}},
      {"H12:NN", "10:05", {1899, 12, 30, 10, 5, 0}},
      {"H24:N:S", "17:5:9", {1899, 12, 30, 17, 5, 9}},
      // Literals are skipped by their length, not compared; text after the last token is ignored.
      {"YYYY-MM-DD", "2024x03x05 and more", {2024, 3, 5, 0, 0, 0}},
      // Names and numbers that carry no part of the value are skipped.
      {"DAY DD MONTH YYYY", "marted\u00EC 05 marzo 2024", {2024, 3, 5, 0, 0, 0}},
      {"DAY DD MONTH YYYY", "MARTED\u00CC 05 MARZO 2024", {2024, 3, 5, 0, 0, 0}},
      {"DDD, D MON YYYY", "Mar, 5 MAR 2024", {2024, 3, 5, 0, 0, 0}},
      {"DY DW YYYY-MM-DD", "65 2 2024-03-05", {2024, 3, 5, 0, 0, 0}},
      {"DY/YYYY-MM-DD", "5/2024-03-05", {2024, 3, 5, 0, 0, 0}},
      {"RM-YYYY-DD", "XII-2024-01", {2024, 12, 1, 0, 0, 0}},
      {"RM-YYYY-DD", "viii-2024-01", {2024, 8, 1, 0, 0, 0}},
      {"RM-YYYY-DD", "IV-2024-01", {2024, 4, 1, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(c.dateFormat, c.text), c.expected) << c.dateFormat << " / " << c.text;
}

TEST_F(DateFormatTest, AmPmCombinesWithTheHourWhereverItStands) {
  struct Case {
    const char* dateFormat;
    const char* text;
    int hour;
  };
  // Where the word comes first, it can be applied only once the hour is known: PM 3 becomes 3 + 12
  // = 15, but PM 12 stays 12. Hour 00 is accepted on the 12-hour clock and stays 0 with AM.
  const Case cases[] = {
      {"HH12 AMPM", "12 AM", 0},      {"HH12 AMPM", "12 PM", 12},    {"HH12 AMPM", "01 PM", 13},
      {"HH12 AMPM", "11 am", 11},     {"HH12 AMPM", "11 pm", 23},    {"HH12 AMPM", "00 AM", 0},
      {"H AMPM", "7 pm", 19},         {"H12:NN AMPM", "12:30 AM", 0},
      // The AMPM word before the hour.
      {"AMPM HH", "PM 12", 12},       {"AMPM HH", "AM 12", 0},       {"AMPM H", "PM 3", 15},
      // No hour at all: AM/PM alone is hour 0 or 12.
      {"AMPM", "PM", 12},
      // A 24-hour hour stands; its AM/PM word only has to agree with it.
      {"HH24 AMPM", "14 PM", 14},     {"HH24 AMPM", "00 AM", 0},     {"H24 AMPM", "12 PM", 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(c.dateFormat, c.text).Hour, c.hour) << c.dateFormat << " / " << c.text;
}

TEST_F(DateFormatTest, UnreadableTextRaisesAConversionError) {
  struct Case {
    const char* dateFormat;
    const char* text;
    const char* message;
  };
  // Positions count from 1 and mark where the unreadable part should begin. A literal is skipped
  // even past the end of the text, so "2024-03" fails on the day at 9, not on the absent dash at
  // 8. With MON, "5 marzo 2024" takes "mar" from positions 3 to 5, skips the "z" in place of the
  // blank and expects the year at 7. "lunedi" fails because the day name ends in an accented
  // letter.
  const Case cases[] = {
      {"DD/MM/YYYY", "xx/03/2024",
       "'xx/03/2024' does not match the date format: day expected at position 1"},
      {"DD/MM/YYYY", "5/03/2024",
       "'5/03/2024' does not match the date format: day expected at position 1"},
      {"YYYY-MM-DD", "2024-03",
       "'2024-03' does not match the date format: day expected at position 9"},
      {"D/M/YYYY", "5//2024", "'5//2024' does not match the date format: month expected at position 3"},
      {"D MONTH YYYY", "5 marzio 2024",
       "'5 marzio 2024' does not match the date format: month name expected at position 3"},
      {"D MON YYYY", "5 marzo 2024",
       "'5 marzo 2024' does not match the date format: year expected at position 7"},
      {"DAY D/M/YYYY", "lunedi 4/3/2024",
       "'lunedi 4/3/2024' does not match the date format: day name expected at position 1"},
      {"RM/YYYY", "Q/2024", "'Q/2024' does not match the date format: Roman month expected at position 1"},
      {"DW D/M/YYYY", "x 4/3/2024",
       "'x 4/3/2024' does not match the date format: day of the week expected at position 1"},
      {"DY D/M/YYYY", " 4/3/2024",
       "' 4/3/2024' does not match the date format: day of the year expected at position 1"},
      {"HH24:NN", "7:30", "'7:30' does not match the date format: hour expected at position 1"},
      {"H:NN:SS", "7:30:", "'7:30:' does not match the date format: second expected at position 6"},
      {"HH12 AMPM", "13 PM", "'13 PM' does not match the date format: hour 13 is not on the 12-hour clock"},
      {"HH24 AMPM", "14 AM", "'14 AM' does not match the date format: hour 14 contradicts AM"},
      {"HH24 AMPM", "02 PM", "'02 PM' does not match the date format: hour 2 contradicts PM"},
  };
  for (const Case& c : cases) {
    try {
      TDateFormater(c.dateFormat).ToDate(c.text);
      // Without this line a text that parses would pass unnoticed. An exception of another type
      // gets past the handler below, and GoogleTest reports it as a failure.
      ADD_FAILURE() << c.dateFormat << " / " << c.text << ": no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

TEST_F(DateFormatTest, DatesAndTimesThatDoNotExistRaiseTheEncodingError) {
  // These texts have the shape their templates ask for, so it is the values that fail. Quarter 5
  // would stand for month (5 - 1) * 3 + 1 = 13.
  const std::pair<const char*, const char*> cases[] = {
      {"YYYY-MM-DD", "2024-13-01"}, {"YYYY-MM-DD", "2023-02-29"}, {"YYYY-MM-DD", "2024-00-05"},
      {"HH24:NN", "24:00"},         {"HH24:NN", "23:60"},         {"YYYY Q DD", "2024 5 01"},
      // A full date is taken as read: a month, day or year of zero is no way to the zero date.
      {"YYYY-MM-DD", "2024-03-00"}, {"YYYY-MM-DD", "0000-03-05"},
  };
  for (const auto& [dateFormat, text] : cases)
    EXPECT_THROW(TDateFormater(dateFormat).ToDate(text), EConvertError) << text;
  // The counterpart of 2023-02-29 above: the same month and day are accepted in a year that has
  // them.
  EXPECT_EQ(Parse("YYYY-MM-DD", "2024-02-29"), (TStamp{2024, 2, 29, 0, 0, 0}));
}

TEST_F(DateFormatTest, WrongAmPmWordRaises30129) {
  // In the last row the text ends after the hour. The blank is skipped past the end, and the empty
  // word found there is reported like any other wrong word.
  const std::pair<const char*, const char*> cases[] = {
      {"09 XM", "AM/PM word expected, but 'XM' found - Native error: 30129"},
      {"09 p", "AM/PM word expected, but 'p' found - Native error: 30129"},
      {"09", "AM/PM word expected, but '' found - Native error: 30129"},
  };
  for (const auto& [text, message] : cases) {
    try {
      TDateFormater("HH AMPM").ToDate(text);
      ADD_FAILURE() << text << ": no error";
    } catch (const EOrvException& e) {
      // EOrvException derives from Exception and not from EConvertError, so a caller that handles
      // just conversion errors does not catch this one.
      EXPECT_EQ(e.NativeError, 30129);
      EXPECT_EQ(e.Message, message);
    }
  }
}

TEST_F(DateFormatTest, TextRoundTripsThroughEveryFullTemplate) {
  // None of these uses YY, which would lose the century: 1850 would come back as 1950. The last
  // template holds both Q and MM. December is written as quarter 4, whose first month is October,
  // so the round trip succeeds only if MM decides the month.
  const char* const dateFormats[] = {
      "YYYY-MM-DD HH24:NN:SS",
      "DD/MM/YYYY HH12:NN:SS AMPM",
      "AMPM H12.N.S D/M/YEAR",
      "DAY D MONTH YYYY, H:NN:SS AMPM",
      "DDD DD MON YYYY H24:N:S",
      "YYYYMMDDHH24NNSS",
      "DW DY RM YYYY DD HH24-NN-SS",
      "'Day' Q DD.MM.YYYY \"at\" HH24:NN:SS",
  };
  // The edges that matter: half past midnight and noon for the 12-hour clock, a leap day, 1850 as
  // a negative value with a time of day, day zero itself, and the years 1 and 9999.
  const TStamp stamps[] = {
      kTuesday,
      {2000, 1, 1, 0, 0, 0},
      {1999, 12, 31, 23, 59, 59},
      {2024, 2, 29, 12, 0, 0},
      {2024, 12, 31, 0, 30, 5},
      {2024, 7, 14, 12, 59, 1},
      {1850, 6, 15, 6, 0, 0},
      {1899, 12, 30, 11, 11, 11},
      {9999, 12, 31, 23, 59, 59},
      {1, 1, 1, 1, 1, 1},
  };
  for (const char* dateFormat : dateFormats) {
    const TDateFormater formater(dateFormat);
    for (const TStamp& stamp : stamps) {
      const std::string text = formater.ToString(ValueOf(stamp));
      // Comparing decoded fields avoids demanding that two doubles, reached by different
      // arithmetic, be bit-equal.
      EXPECT_EQ(StampOf(formater.ToDate(text)), stamp) << dateFormat << " / " << text;
    }
  }
}

TEST_F(DateFormatTest, ItalianMonthNamesFormatAndParse) {
  // The names are spelled out here rather than taken from the settings, so a wrong or misplaced
  // entry in the settings fails the test.
  const std::array<const char*, 12> longNames = {
      "gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
      "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
  const std::array<const char*, 12> shortNames = {"gen", "feb", "mar", "apr", "mag", "giu",
                                                  "lug", "ago", "set", "ott", "nov", "dic"};
  const TDateFormater longForm("D MONTH YYYY");
  const TDateFormater shortForm("D MON YYYY");
  for (int month = 1; month <= 12; ++month) {
    const TDateTime value = EncodeDate(2024, month, 1);
    const std::string longText = std::string("1 ") + longNames[month - 1] + " 2024";
    const std::string shortText = std::string("1 ") + shortNames[month - 1] + " 2024";
    EXPECT_EQ(longForm.ToString(value), longText);
    EXPECT_EQ(shortForm.ToString(value), shortText);
    EXPECT_EQ(MonthOfDate(longForm.ToDate(longText)), month) << longText;
    EXPECT_EQ(MonthOfDate(shortForm.ToDate(shortText)), month) << shortText;
  }
  EXPECT_EQ(MonthOfDate(longForm.ToDate("1 SETTEMBRE 2024")), 9);
  // MONTH reads long names only, MON short names only.
  EXPECT_THROW(longForm.ToDate("1 set 2024"), EConvertError);
}

TEST_F(DateFormatTest, NamesFollowTheSettingsInForce) {
  // Starting from the Italian settings and replacing the two month lists leaves the day names
  // Italian.
  TFormatSettings english = TFormatSettings::Italian();
  english.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
  english.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  TScopedFormatSettings scoped(english);
  EXPECT_EQ(Format("MONTH D", kTuesday), "March 5");
  EXPECT_EQ(Parse("D MONTH YYYY", "5 may 2024"), (TStamp{2024, 5, 5, 0, 0, 0}));
  EXPECT_EQ(Parse("D MON YYYY", "5 Sep 2024"), (TStamp{2024, 9, 5, 0, 0, 0}));
}

TEST_F(DateFormatTest, DataTypeFollowsTheKindsOfKeywords) {
  // Literals count as neither kind, so a template without keywords gives aftDateTime, just as a
  // mixed one does. DW counts as a date keyword and S as a time keyword.
  const std::pair<const char*, TOrvAdvancedFieldType> cases[] = {
      {"HH24:NN", aftTime},        {"AMPM", aftTime},     {"YYYY", aftDate},
      {"DD/MM/YYYY", aftDate},     {"YYYY HH24", aftDateTime}, {"'literal only'", aftDateTime},
      {"", aftDateTime},           {"DW S", aftDateTime},
  };
  for (const auto& [dateFormat, type] : cases)
    EXPECT_EQ(TDateFormater(dateFormat).GetDataType(), type) << dateFormat;
}

TEST_F(DateFormatTest, StringMaxSizeSumsTheTokenWidths) {
  // Sizes are in bytes and follow the output, not the template's spelling: HH24 counts 2, and the
  // quoted accented letter 2 without its quotes. The full date and time takes 14 bytes of digits
  // and 5 of separators, 19 in all.
  const std::pair<const char*, int32_t> cases[] = {
      {"DAY, DD MONTH YYYY", 31}, {"YYYY-MM-DD HH24:NN:SS", 19}, {"RM DY Q", 11},
      {"DDD MON", 7},             {"'\u00E0'", 2},               {"", 0},
  };
  for (const auto& [dateFormat, size] : cases)
    EXPECT_EQ(TDateFormater(dateFormat).GetStringMaxSize(), size) << dateFormat;
}

TEST_F(DateFormatTest, StringMaxSizeCoversEveryFormattedValue) {
  // Every keyword on its own, over every day of a leap year at hours that reach every width.
  for (std::string_view keyword : {"YYYY", "YY", "YEAR", "Q", "MONTH", "MON", "MM", "M", "RM",
                                   "DDD", "DD", "DAY", "DY", "DW", "D", "HH12", "HH24", "HH", "H12",
                                   "H24", "H", "NN", "N", "SS", "S", "AMPM"}) {
    const TDateFormater formater(keyword);
    const size_t maxSize = static_cast<size_t>(formater.GetStringMaxSize());
    for (int day = 0; day < 366; ++day) {
      // The remainder walks through hours 0 to 23 as the days advance. The added 0.0007 of a day,
      // about 60 seconds, keeps the value clear of the hour boundary, where rounding could yield
      // the hour before.
      const TDateTime value = EncodeDate(2024, 1, 1) + day + (day % 24) / 24.0 + 0.0007;
      // This is an upper bound: a size that is larger than needed passes, one that is a byte short
      // fails.
      EXPECT_LE(formater.ToString(value).size(), maxSize) << keyword << " day " << day;
    }
  }
}

TEST_F(DateFormatTest, LongerNamesOfTheSettingsWidenTheMaxSize) {
  // The name arrays count from 0: month index 4 is May, and day index 0 is Sunday and 1 Monday. DW
  // numbers differ, with Monday as 1 and Sunday as 7.
  TFormatSettings wide = TFormatSettings::Italian();
  wide.LongMonthNames[4] = "Maggio-lunghissimo";  // 18 bytes
  wide.LongDayNames[1] = "luned\u00EC-lunghissimo";  // 19 bytes
  wide.ShortMonthNames[0] = "genn";
  wide.ShortDayNames[0] = "dome";
  TScopedFormatSettings scoped(wide);
  EXPECT_EQ(TDateFormater("MONTH").GetStringMaxSize(), 18);
  EXPECT_EQ(TDateFormater("DAY").GetStringMaxSize(), 19);
  // "genn" and "dome" take 4 bytes each, and the blank between them makes 9.
  EXPECT_EQ(TDateFormater("MON DDD").GetStringMaxSize(), 9);
}

// Runs without the fixture, since these routines return numbers and dates and no names.
TEST(DateRoutinesTest, CalendarPartsOfAValue) {
  struct Case {
    TStamp stamp;
    int dayOfYear, dayOfWeek;
  };
  // For 29 December 1899 06:00 the year starts at -363, so whole days give -1 + 363 + 1 = 363.
  // Working with -1.25, time included, would give 362.75 and truncate to 362.
  const Case cases[] = {
      {kTuesday, 65, 2},
      {{2024, 1, 1, 0, 0, 0}, 1, 1},
      {{2024, 12, 31, 23, 59, 59}, 366, 2},
      {{2023, 12, 31, 12, 0, 0}, 365, 7},
      {{1899, 12, 30, 0, 0, 0}, 364, 6},
      // A negative value with a time of day: 29 December 1899, 06:00 is -1.25.
      {{1899, 12, 29, 6, 0, 0}, 363, 5},
      {{1, 1, 1, 0, 0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    const TDateTime value = ValueOf(c.stamp);
    EXPECT_EQ(YearOfDate(value), c.stamp.Year) << c.stamp;
    EXPECT_EQ(MonthOfDate(value), c.stamp.Month) << c.stamp;
    EXPECT_EQ(HourOfDate(value), c.stamp.Hour) << c.stamp;
    EXPECT_EQ(StartOfYearDate(value), EncodeDate(c.stamp.Year, 1, 1)) << c.stamp;
    EXPECT_EQ(DayOfYearOfDate(value), c.dayOfYear) << c.stamp;
    EXPECT_EQ(DayOfWeekOfDate(value), c.dayOfWeek) << c.stamp;
  }
  // Pins the helper itself, so that the negative row above is known to test the intended value.
  EXPECT_EQ(ValueOf({1899, 12, 29, 6, 0, 0}), -1.25);
}

}  // namespace
}  // namespace orv
