// Conversions between the engine's stored dates and times and the platform's date-time values, and
// strict parsers for the ISO-style texts "YYYY-MM-DD", "HH:MM:SS" and "YYYY-MM-DD HH:MM:SS".
//
// The engine's date is a day number with 0001-01-01 as day 1 (1899-12-30 is day 693594); its time
// is milliseconds since midnight. A platform date-time value counts days since 1899-12-30 with the
// time as the fraction.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/foundations/OrvTypes.h"
#include "platform/os/AnsiString.h"
#include "platform/os/DateTime.h"

namespace orv {

// date - 693594. A day number below INT32_MIN + 693594 raises EIntOverflow.
TDateTime DateToDateTime(int32_t date);
// The value truncated toward zero, plus 693594. A result outside 32 bits raises EIntOverflow; NaN
// raises EInvalidOp.
int32_t DateTimeToDate(TDateTime dateTime);
// The fractional part of time / 86400000 (whole days are dropped; a negative time gives a negative
// fraction).
TDateTime TimeToDateTime(int32_t time);
// The fractional part of the value times 86400000, rounded to the nearest millisecond (halves to
// even). A negative value gives a negative count. A value within half a millisecond of the next
// midnight gives 86399999 (-86399999 for negative values), never a whole day. NaN raises EInvalidOp.
int32_t DateTimeToTime(TDateTime dateTime);

// DateToDateTime(Date) + TimeToDateTime(Time).
TDateTime PackedDateTimeToDateTime(const TOrvDateTime& value);
// Date = DateTimeToDate, Time = the rounded milliseconds of the fraction; a time that rounds to a
// whole day carries into the date (Time 0 of the next day, or of the day before for negative
// values), so the pair always reads back within half a millisecond of the value.
TOrvDateTime DateTimeToPackedDateTime(TDateTime dateTime);

// Reads a run of decimal digits starting at the 1-based position pos, then moves pos one past the
// character that ended the run (any non-digit is a separator) or past the end. True when the run
// had exactly count digits and their value fits 16 bits; value is then that number.
bool ReadDigits(const AnsiString& s, int32_t count, uint16_t& value, int32_t& pos);
bool ReadDigits(std::u16string_view s, int32_t count, uint16_t& value, int32_t& pos);

// Strict parsers. Each part has a fixed number of digits (year 4, the others 2) and is followed by
// one separator of any kind; at most one character may follow the last part. A text that does not
// fit gives false; parts that fit but are out of range (month 13, hour 24) reach the platform's
// date and time encoding, whose EConvertError passes to the caller.
bool TryParseDate(const AnsiString& s, TDateTime& dateTime);
bool TryParseDate(std::u16string_view s, TDateTime& dateTime);
bool TryParseTime(const AnsiString& s, TDateTime& dateTime);
bool TryParseTime(std::u16string_view s, TDateTime& dateTime);
bool TryParseDateTime(const AnsiString& s, TDateTime& dateTime);
bool TryParseDateTime(std::u16string_view s, TDateTime& dateTime);

}  // namespace orv
