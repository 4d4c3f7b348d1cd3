// Date format templates such as YYYY-MM-DD HH24:NN:SS. A TDateFormater splits a template into
// tokens once and then formats date-time values into text and parses text back by them; the SQL
// functions that format and parse dates keep one formatter per template.
//
// The template language: the keywords below, recognised case-insensitively and longest first
// (MONTH before MON, HH24 before HH before H); text in single or double quotes, taken literally
// (the other kind of quote included, a doubled quote is no escape); every other character is
// literal as it stands.
//
//   YYYY YEAR  four-digit year          YY    two-digit year (parsed: 00-29 are 20xx, else 19xx)
//   Q          quarter 1-4              RM    month as a Roman numeral I-XII
//   MONTH MON  long / short month name  MM M  month, two digits / no leading zero
//   DAY DDD    long / short day name    DD D  day, two digits / no leading zero
//   DY         day of the year 1-366    DW    day of the week, 1 Monday to 7 Sunday
//   HH24 H24   hour 00-23 / 0-23        HH12 HH H12 H  hour on the 12-hour clock, 01-12 / 1-12
//   NN N       minute, 2 digits / bare  SS S  second, 2 digits / bare
//   AMPM       "AM" before noon, "PM" from noon on
//
// Month and day names are those of the format settings in force (FormatSettings()).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvTypes.h"
#include "platform/os/DateTime.h"

namespace orv {

enum TDateFormatType : uint8_t {
  dfYYYY, dfYY, dfYEAR, dfQ, dfMONTH, dfMON, dfMM, dfM, dfRM, dfDDD, dfDD, dfDAY, dfDY, dfDW, dfD,
  dfHH12, dfHH24, dfHH, dfH12, dfH24, dfH, dfNN, dfN, dfSS, dfS, dfAMPM,
  dfText  // literal text
};

struct TDateFormatToken {
  TDateFormatType TokenType;
  // A keyword as spelled in the template (its case kept), or the literal characters.
  std::string Text;
};

class TDateFormater {
public:
  explicit TDateFormater(std::string_view dateFormat);

  // Parses a text by the template. Numbers take the width of their keyword (MM two digits, M one
  // or two, DY one to three); month names, Roman months and day names are matched against the
  // format settings, ignoring case; literals are skipped by their length without being compared;
  // text after the last token is ignored. A 12-hour hour is combined with AM/PM wherever the
  // AMPM word stands (12 AM is 0, 12 PM is 12); a 24-hour hour is kept and its AM/PM word must
  // agree with it. A template that does not read a year, a month and a day gives the date
  // 30 December 1899 (with the time read).
  // Raises 30129 for an AMPM word that is neither AM nor PM, and EConvertError when a part
  // cannot be read or the date or time does not exist.
  TDateTime ToDate(std::string_view str) const;
  std::string ToString(TDateTime dt) const;
  // The longest text ToString can produce, in bytes (names of the format settings in force
  // included).
  int32_t GetStringMaxSize() const;
  // aftDate with date keywords only, aftTime with time keywords only, else aftDateTime.
  TOrvAdvancedFieldType GetDataType() const;
  // One line per token: "1 <dfYYYY> = 'yyyy'" or "2 <dfText> = '-'", each ended by CR LF.
  std::string DebugGetTotenList() const;

  const std::vector<TDateFormatToken>& GetTokens() const { return FDateFormat; }

private:
  std::vector<TDateFormatToken> FDateFormat;
};

int YearOfDate(TDateTime value);
int MonthOfDate(TDateTime value);
int HourOfDate(TDateTime value);
// 1 January of the value's year.
TDateTime StartOfYearDate(TDateTime value);
// 1 to 366.
int DayOfYearOfDate(TDateTime value);
// 1 (Monday) to 7 (Sunday).
int DayOfWeekOfDate(TDateTime value);

}  // namespace orv
