/*
 * Pins the Italian conventions and checks that installed settings reach the number, date and time
 * routines and are taken back afterwards. The scope test runs the same date and number through
 * Italian, English and dashed settings, so a routine that ignored the settings in force would fail
 * it.
 */
#include "platform/os/FormatSettings.h"

#include <gtest/gtest.h>

#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/NumberText.h"

namespace orv {
namespace {

TEST(FormatSettings, ItalianConventions) {
  const TFormatSettings s = TFormatSettings::Italian();
  EXPECT_EQ(s.DecimalSeparator, ',');
  EXPECT_EQ(s.ThousandSeparator, '.');
  // Compared as bytes, so the check also fails if the symbol is compiled into another encoding.
  EXPECT_EQ(s.CurrencyString, "\xE2\x82\xAC");  // the euro sign in UTF-8
  EXPECT_EQ(s.CurrencyFormat, 3);
  EXPECT_EQ(s.NegCurrFormat, 8);
  EXPECT_EQ(s.CurrencyDecimals, 2);
  EXPECT_EQ(s.DateSeparator, '/');
  EXPECT_EQ(s.TimeSeparator, ':');
  EXPECT_EQ(s.ShortDateFormat, "dd/MM/yyyy");
  EXPECT_EQ(s.LongTimeFormat, "HH:mm:ss");
  EXPECT_EQ(s.ShortTimeFormat, "HH:mm");
  EXPECT_EQ(s.LongMonthNames[0], "gennaio");
  EXPECT_EQ(s.LongMonthNames[11], "dicembre");
  EXPECT_EQ(s.ShortMonthNames[5], "giu");
  EXPECT_EQ(s.LongDayNames[0], "domenica");
  EXPECT_EQ(s.LongDayNames[1], "luned\xC3\xAC");
  EXPECT_EQ(s.LongDayNames[6], "sabato");
  EXPECT_EQ(s.ShortDayNames[3], "mer");
}

TEST(FormatSettings, ItalianAreInForceByDefault) {
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/MM/yyyy");
}

// Settings of an English-speaking locale: month first, full stop, 12-hour clock.
TFormatSettings EnglishSettings() {
  TFormatSettings s = TFormatSettings::Italian();
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.ShortDateFormat = "M/d/yyyy";
  s.LongTimeFormat = "h:mm:ss AMPM";
  // The other month names stay Italian; the test below formats only a date in March.
  s.LongMonthNames[2] = "March";
  return s;
}

TEST(FormatSettings, ScopedSettingsDriveTheTextRoutinesAndAreRestored) {
  // 5 March 2024, 14:07:09: day and month are both below 13, so swapping them still gives a valid
  // date.
  const TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  {
    TScopedFormatSettings english(EnglishSettings());
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_DOUBLE_EQ(StrToFloat("2.25"), 2.25);
    // The comma is no separator here, so the scan stops at it and refuses the rest of the text.
    EXPECT_THROW(StrToFloat("2,25"), EConvertError);
    EXPECT_EQ(DateToStr(value), "3/5/2024");
    EXPECT_EQ(TimeToStr(value), "2:07:09 PM");
    EXPECT_EQ(FormatDateTime("mmmm", value), "March");
    EXPECT_EQ(StrToDate("3/5/2024"), EncodeDate(2024, 3, 5));
    {
      TFormatSettings dashed = EnglishSettings();
      dashed.DateSeparator = '-';
      // Only the date separator differs, and it replaces the "/" of the "M/d/yyyy" pattern.
      TScopedFormatSettings inner(dashed);
      EXPECT_EQ(DateToStr(value), "3-5-2024");
    }
    // The inner scope must bring back the English settings it found, not the Italian defaults.
    EXPECT_EQ(DateToStr(value), "3/5/2024");
  }
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_EQ(DateToStr(value), "05/03/2024");
  EXPECT_EQ(TimeToStr(value), "14:07:09");
  // The same text was 5 March under the month-first pattern and is 3 May here.
  EXPECT_EQ(StrToDate("3/5/2024"), EncodeDate(2024, 5, 3));
}

}  // namespace
}  // namespace orv
