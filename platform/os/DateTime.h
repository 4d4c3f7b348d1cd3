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
int DaysInMonth(int year, int month);

// Encoding raises EConvertError "Invalid argument to date encode" / "Invalid argument to time
// encode" for a part out of range (year 1..9999, month 1..12, day 1..days of the month; hour
// 0..23, minute and second 0..59, millisecond 0..999).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// The date part and the time part of a value.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Text with the platform's format patterns: d dd ddd dddd (day, short and long day name),
// m mm mmm mmmm (month, short and long month name; M works alike), yy yyyy, h hh (hour),
// n nn (minute; m after an hour also means minute), s ss, z zzz, am/pm a/p ampm, "/" the date
// separator, ":" the time separator, c the short date and long time, quoted text literal.
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);

// Short date, long time, and both (the time left out when it is midnight).
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

// Parsing by the order of the short date format (day, month, year for Italian) with the date
// separator, and times with the time separator (hours, minutes, optional seconds, optional
// AM/PM). Two-digit years follow the century window. Failure raises EConvertError
// "'%s' is not a valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(std::string_view text);
TDateTime StrToTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text);
bool TryStrToDate(std::string_view text, TDateTime& value);
bool TryStrToTime(std::string_view text, TDateTime& value);
bool TryStrToDateTime(std::string_view text, TDateTime& value);

}  // namespace orv
