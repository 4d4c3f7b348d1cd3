// Date-time values and their text, with the platform's rules. A TDateTime counts days since
// 30 December 1899; the fraction is the time of day. Negative values count back from that day,
// the fraction still counting forward within the day (-1.25 is 29 December 1899, 06:00).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct TFormatSettings;

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr int32_t DateDelta = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30

bool IsLeapYear(int year);
// Days of the month (1..12) of the year; another month raises ERangeError.
int DaysInMonth(int year, int month);

// Encoding raises EConvertError "Invalid argument to date encode" / "Invalid argument to time
// encode" for a part out of range (year 1..9999, month 1..12, day 1..days of the month; hour
// 0..23, minute and second 0..59, millisecond 0..999).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
// Decoding first rounds the value to whole milliseconds (halves to even), so the date and the
// time always agree (a value a hair below midnight is the next day at 00:00:00.000). The day is
// the value truncated toward zero; the time comes from the absolute fraction. A day before
// 0001-01-01 decodes as year, month and day 0. A value beyond +-2^63 milliseconds, or NaN,
// raises EInvalidOp.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// The date part (truncated toward zero) and the time part (the rest, negative for a negative
// value) of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The local date and time now, from the clock in force (Clock(), SystemServices.h).
TDateTime Now();

// Text with the platform's format patterns (letters in either case; a run of the same letter is
// one pattern):
//   d dd            day without / with leading zero; ddd dddd short / long day name;
//                   ddddd the short date format, dddddd the long date format
//   m mm            month without / with leading zero; mmm mmmm short / long month name
//                   (an m right after an h pattern means minutes)
//   yy yyyy         two-digit / four-digit year
//   h hh            hour (12-hour clock when an am/pm pattern follows before the next h)
//   n nn, s ss      minute, second; z zzz millisecond
//   am/pm a/p       "am"/"pm", "a"/"p" as spelled in the pattern; ampm the settings' AM and PM
//                   strings; aaa aaaa short / long day name
//   t tt            short / long time format; c the short date, then the long time unless the
//                   time is 00:00:00
//   / :             the date and time separators of the settings
//   'x' "x"         literal text; any other character stands for itself
// An empty pattern means "c".
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);

// Short date, long time, and both (the time left out when it is 00:00:00).
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// Parsing by the order of the short date format (the first of its d, m, y letters decides: day,
// month, year for Italian) with the date separator: three numbers, or two (day and month, in the
// current year). Two-digit years fall in the hundred years that start TwoDigitYearCenturyWindow
// years before the current year. Times are an hour, optionally minutes, seconds and milliseconds
// (after the decimal separator), with the time separator, and an optional AM/PM before or after.
// Blanks around the numbers and separators are allowed; nothing else may follow.
// StrToDateTime takes a date, optionally followed by a time, or a time alone. Failure raises
// EConvertError "'%s' is not a valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);
bool TryStrToDate(std::string_view text, TDateTime& value);
// StrToDate by other settings than those in force: a text written in a fixed format is read back
// by that format whatever the user's.
TDateTime StrToDate(std::string_view text, const TFormatSettings& settings);
bool TryStrToTime(std::string_view text, TDateTime& value);
bool TryStrToDateTime(std::string_view text, TDateTime& value);

}  // namespace orv
