/*
 * Turns a date template such as "YYYY-MM-DD HH24:NN:SS" into a list of tokens and uses that list
 * to read and write dates as text. The constructor does the splitting once; reading, writing, the
 * size estimate, the data type and the debug listing each walk the finished list without changing
 * it. Month and day names come from the platform's format settings, which are asked for on each
 * call and not stored with the tokens. Reading collects the fields from all tokens first and then
 * settles AM/PM, a missing date and the encoding, so the order of the tokens in the template is
 * free. The small date helpers at the end serve the day-of-year and day-of-week tokens and callers
 * outside.
 */
#include "engine/foundations/OrvDateFormat.h"

#include <algorithm>
#include <array>

#include "engine/foundations/OrvExcept.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"

namespace orv {

namespace {

// In the order of TDateFormatType, so that a keyword's index is its token type.
constexpr std::array<std::string_view, dfText> kKeywords = {
    "YYYY", "YY", "YEAR", "Q",    "MONTH", "MON", "MM", "M",  "RM", "DDD", "DD", "DAY", "DY",
    "DW",   "D",  "HH12", "HH24", "HH",    "H12", "H24", "H", "NN", "N",   "SS", "S",   "AMPM"};

// Worked out at compile time from the table (5, for "MONTH"), so a longer keyword added there is
// tried by the constructor without further changes.
constexpr size_t kMaxKeywordLength = [] {
  size_t longest = 0;
  for (std::string_view keyword : kKeywords) longest = std::max(longest, keyword.size());
  return longest;
}();

// The index plus one is the month number, for reading and writing alike.
constexpr std::array<std::string_view, 12> kRomanMonths = {"I",   "II", "III", "IV", "V",  "VI",
                                                            "VII", "VIII", "IX", "X", "XI", "XII"};

// Changes the letters a to z and leaves every other byte alone, so keyword matching does not
// depend on the locale.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The whole candidate must equal a keyword; a mere prefix does not count. Just the candidate is
// converted to upper case, so entries of the table must be written in capitals. dfText means that
// nothing matched.
TDateFormatType KeywordType(std::string_view candidate) {
  for (size_t i = 0; i < kKeywords.size(); ++i) {
    std::string_view keyword = kKeywords[i];
    if (keyword.size() == candidate.size() &&
        std::equal(keyword.begin(), keyword.end(), candidate.begin(),
                   [](char k, char c) { return k == AsciiUpper(c); }))
      return static_cast<TDateFormatType>(i);
  }
  return dfText;
}

// These two tests rely on the order of TDateFormatType: the date types come first up to dfD, then
// the time types from dfHH12 to dfAMPM. dfText lies after both ranges and is neither. A new type
// has to be placed inside its range.
bool IsDateToken(TDateFormatType type) { return type <= dfD; }
bool IsTimeToken(TDateFormatType type) { return type >= dfHH12 && type <= dfAMPM; }

// Pads but does not cut: 7 with two digits gives "07", while 12345 with four digits stays "12345".
std::string ZeroPadded(int value, size_t digits) {
  std::string text = std::to_string(value);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Case-insensitive equality of two UTF-8 texts by the locale's simple case mapping, so that
// accented names ("LUNEDÌ") match too.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // Equal bytes need no conversion to wide text, which spares the two case mappings in the common
  // case.
  if (a == b) return true;
  return WideUpperCase(Utf8ToWide(a)) == WideUpperCase(Utf8ToWide(b));
}

// The name of a month 1 to 12 from a table of twelve; a day before 0001-01-01 decodes as month 0,
// which has no name.
template <typename Names>
std::string_view MonthName(const Names& names, int month) {
  // An empty result lets ToString append nothing instead of indexing outside the table.
  if (month < 1 || month > 12) return {};
  return names[static_cast<size_t>(month - 1)];
}

// Lengths are in bytes, as the size estimate needs, so an accented UTF-8 letter counts more than
// once.
template <size_t N>
size_t LongestName(const std::array<std::string, N>& names) {
  size_t longest = 0;
  for (const std::string& name : names) longest = std::max(longest, name.size());
  return longest;
}

// Reads a text by the tokens of a template, left to right.
class TDateTextReader {
public:
  // Keeps a view and not a copy, so the text must outlive the reader.
  explicit TDateTextReader(std::string_view text) : FText(text) {}

  size_t Position() const { return FPos; }
  // Does not look at the end of the text. A position past the end is caught by the next read,
  // which compares it with the size before touching any character.
  void Skip(size_t count) { FPos += count; }

  // Exactly `width` decimal digits.
  int ReadDigits(size_t width, const char* what) {
    // The length test must come first: it keeps the iterators in the second test inside the text.
    if (FPos + width > FText.size() ||
        !std::all_of(FText.begin() + FPos, FText.begin() + FPos + width, IsDigit))
      Fail(what);
    return TakeNumber(width);
  }

  // One to maxDigits decimal digits, as many as there are.
  int ReadDigitsUpTo(size_t maxDigits, const char* what) {
    // With a maximum of 2, "5-" gives 5 and "123" gives 12, leaving the "3" for the next token.
    size_t width = 0;
    while (width < maxDigits && FPos + width < FText.size() && IsDigit(FText[FPos + width])) ++width;
    if (width == 0) Fail(what);
    return TakeNumber(width);
  }

  // The index of the longest of the names that the text continues with, ignoring case.
  template <typename Names>
  size_t ReadName(const Names& names, const char* what) {
    // The size of the table serves as the mark for "no name found", since it is no valid index.
    size_t found = names.size();
    size_t foundLength = 0;
    // All names are tried because one can be the beginning of another. For "VIII" the Roman table
    // matches "V", "VI", "VII" and "VIII" in turn, and the last gives index 7, August; stopping at
    // the first match would give May.
    for (size_t i = 0; i < names.size(); ++i) {
      std::string_view name = names[i];
      // Empty names would match anywhere and are passed over. A name no longer than the best match
      // so far cannot improve on it, so of two equal names the first wins. The last test keeps the
      // comparison inside the text.
      if (name.empty() || name.size() <= foundLength || FPos + name.size() > FText.size()) continue;
      if (SameTextIgnoringCase(FText.substr(FPos, name.size()), name)) {
        found = i;
        foundLength = name.size();
      }
    }
    if (found == names.size()) Fail(what);
    FPos += foundLength;
    return found;
  }

  // Up to `count` characters as they stand (fewer at the end of the text).
  std::string_view Take(size_t count) {
    // substr throws when the start lies beyond the end, which can happen after a skipped literal,
    // hence the test. The position advances by the full count even if fewer characters were left.
    std::string_view part = FPos < FText.size() ? FText.substr(FPos, count) : std::string_view();
    FPos += count;
    return part;
  }

  // Reports the position counted from 1 and does not return, so callers can go on as if their
  // check had passed.
  [[noreturn]] void Fail(std::string_view what) const {
    throw EConvertError("'" + std::string(FText) + "' does not match the date format: " +
                        std::string(what) + " expected at position " + std::to_string(FPos + 1));
  }

private:
  // The callers have already checked that these characters are digits. At most four are asked for
  // in this code, so the number fits an int.
  int TakeNumber(size_t width) {
    int value = 0;
    for (size_t i = 0; i < width; ++i) value = value * 10 + (FText[FPos + i] - '0');
    FPos += width;
    return value;
  }

  std::string_view FText;
  size_t FPos = 0;  // 0-based; may pass the end after a literal is skipped
};

// None means that no AM/PM word was read, and the hour is then taken as it stands.
enum class TDayHalf { None, AM, PM };

}  // namespace

// Scans from left to right and tries, at each position, a quoted literal, then the longest
// keyword, then a single literal character. "YYYY-MM-DD" becomes five tokens: YYYY, "-", MM, "-",
// DD. Letters outside quotes can turn into keywords by accident: "MI" is read as the month token M
// followed by a literal "I". Minutes are written N or NN, as MM is the month wherever it stands.
TDateFormater::TDateFormater(std::string_view dateFormat) {
  std::string pending;  // literal characters not yet given to a token
  // Runs before another token is added, so that literals keep their place in the list. The clear
  // puts the string back into a known state after its content was moved out.
  auto flushPending = [&] {
    if (!pending.empty()) FDateFormat.push_back({dfText, std::move(pending)});
    pending.clear();
  };
  size_t i = 0;
  while (i < dateFormat.size()) {
    const char c = dateFormat[i];
    if (c == '\'' || c == '"') {
      // A quoted literal is one token even when empty; an unclosed one runs to the end.
      flushPending();
      const size_t close = dateFormat.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? dateFormat.size() : close;
      // Takes what lies between the quotes without the quotes themselves. The other kind of quote
      // may appear inside, since the search looks for the character that opened the literal.
      FDateFormat.push_back({dfText, std::string(dateFormat.substr(i + 1, end - i - 1))});
      i = close == std::string_view::npos ? end : close + 1;
      continue;
    }
    // Longer pieces go first, so "MONTH" wins over "MON" and "M", and "HH24" over "HH". The length
    // falls to 0 when nothing matches, which marks a literal character.
    size_t length = std::min(kMaxKeywordLength, dateFormat.size() - i);
    TDateFormatType type = dfText;
    for (; length > 0; --length) {
      type = KeywordType(dateFormat.substr(i, length));
      if (type != dfText) break;
    }
    if (length > 0) {
      flushPending();
      // The text is kept as written in the template; the debug listing shows it, while reading and
      // writing go by the type.
      FDateFormat.push_back({type, std::string(dateFormat.substr(i, length))});
      i += length;
    } else {
      pending += c;
      ++i;
    }
  }
  // A literal at the end of the template has no token after it to trigger this.
  flushPending();
}

// Every token consumes its part of the text and stores a field; where two tokens set the same
// field, the later one wins. Range checks are largely left to the encoding at the end, which sees
// the complete set of fields.
TDateTime TDateFormater::ToDate(std::string_view str) const {
  const TFormatSettings& settings = FormatSettings();
  TDateTextReader reader(str);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool yearRead = false, monthRead = false, dayRead = false;
  // Without an hour keyword, AM/PM counts as on the 12-hour clock from hour 0.
  bool twelveHourClock = true;
  TDayHalf dayHalf = TDayHalf::None;

  for (const TDateFormatToken& token : FDateFormat) {
    switch (token.TokenType) {
      case dfYYYY:
      case dfYEAR:
        year = reader.ReadDigits(4, "year");
        yearRead = true;
        break;
      case dfYY: {
        const int y = reader.ReadDigits(2, "year");
        // Two-digit years cover 1930 to 2029: 29 gives 2029 and 30 gives 1930.
        year = y < 30 ? 2000 + y : 1900 + y;
        yearRead = true;
        break;
      }
      case dfQ:
        // A quarter stands for its first month: 3 gives (3 - 1) * 3 + 1 = 7, July. A digit of 5
        // gives month 13, which the encoding refuses if the date is otherwise complete.
        month = (reader.ReadDigits(1, "quarter") - 1) * 3 + 1;
        monthRead = true;
        break;
      case dfMONTH:
        month = static_cast<int>(reader.ReadName(settings.LongMonthNames, "month name")) + 1;
        monthRead = true;
        break;
      case dfMON:
        month = static_cast<int>(reader.ReadName(settings.ShortMonthNames, "month name")) + 1;
        monthRead = true;
        break;
      case dfMM:
        month = reader.ReadDigits(2, "month");
        monthRead = true;
        break;
      case dfM:
        month = reader.ReadDigitsUpTo(2, "month");
        monthRead = true;
        break;
      case dfRM:
        month = static_cast<int>(reader.ReadName(kRomanMonths, "Roman month")) + 1;
        monthRead = true;
        break;
      case dfDDD:
        // Day names must be present and known, but they are not compared with the date. The same
        // holds for the numbers of DY and DW below: they are read to move past them and then
        // dropped.
        reader.ReadName(settings.ShortDayNames, "day name");
        break;
      case dfDAY:
        reader.ReadName(settings.LongDayNames, "day name");
        break;
      case dfDD:
        day = reader.ReadDigits(2, "day");
        dayRead = true;
        break;
      case dfD:
        day = reader.ReadDigitsUpTo(2, "day");
        dayRead = true;
        break;
      case dfDY:
        reader.ReadDigitsUpTo(3, "day of the year");
        break;
      case dfDW:
        reader.ReadDigits(1, "day of the week");
        break;
      case dfHH24:
        hour = reader.ReadDigits(2, "hour");
        // The hour token read last decides which clock the AM/PM word is checked against.
        twelveHourClock = false;
        break;
      case dfH24:
        hour = reader.ReadDigitsUpTo(2, "hour");
        twelveHourClock = false;
        break;
      case dfHH12:
      case dfHH:
      case dfH12:
      case dfH:
        // One digit is enough here even for HH and HH12, although ToString writes two for them.
        hour = reader.ReadDigitsUpTo(2, "hour");
        twelveHourClock = true;
        break;
      case dfNN:
        minute = reader.ReadDigits(2, "minute");
        break;
      case dfN:
        minute = reader.ReadDigitsUpTo(2, "minute");
        break;
      case dfSS:
        second = reader.ReadDigits(2, "second");
        break;
      case dfS:
        second = reader.ReadDigitsUpTo(2, "second");
        break;
      case dfAMPM: {
        // At the end of the text the word may be shorter than two characters or empty; it then
        // matches neither form and is quoted in the error.
        const std::string_view word = reader.Take(2);
        std::string upper(word);
        std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
        if (upper == "AM")
          dayHalf = TDayHalf::AM;
        else if (upper == "PM")
          dayHalf = TDayHalf::PM;
        else
          throw EOrvException(30129, "AM/PM word expected, but '%s' found", {word});
        break;
      }
      case dfText:
        // Literals are passed over by their length in bytes and not compared, so "2024/03/05" can
        // be read with "YYYY-MM-DD".
        reader.Skip(token.Text.size());
        break;
    }
  }

  // AM/PM is applied once everything is read, so that it may stand before or after the hour.
  if (dayHalf != TDayHalf::None) {
    const bool pm = dayHalf == TDayHalf::PM;
    if (twelveHourClock) {
      if (hour > 12)
        throw EConvertError("'" + std::string(str) + "' does not match the date format: hour " +
                            std::to_string(hour) + " is not on the 12-hour clock");
      // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 1
      // PM is 13.
      hour = hour % 12 + (pm ? 12 : 0);
    } else if ((hour >= 12) != pm) {
      // On the 24-hour clock the word adds nothing to the hour and must merely agree with it: 14
      // with AM is refused, 14 with PM stays 14.
      throw EConvertError("'" + std::string(str) + "' does not match the date format: hour " +
                          std::to_string(hour) + " contradicts " + (pm ? "PM" : "AM"));
    }
  }

  // A template without a full date gives the zero date; a full date is taken as read, so that a
  // month or day of 00 is refused by the encoding rather than turned into the zero date.
  if (!(yearRead && monthRead && dayRead)) {
    // This date encodes as 0, so the result is the time alone. Parts that were read are discarded:
    // "YYYY-MM" by itself gives the zero date.
    year = 1899;
    month = 12;
    day = 30;
  }
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, minute, second, 0);
  // Before 30 December 1899 the day counts backwards while the time still runs forward.
  return date < 0 ? date - time : date + time;
}

std::string TDateFormater::ToString(TDateTime dt) const {
  const TFormatSettings& settings = FormatSettings();
  int year, month, day, hour, minute, second, msec;
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, minute, second, msec);
  // Hour 0 and hour 12 both show as 12, and 13 shows as 1.
  const int twelveHour = hour % 12 == 0 ? 12 : hour % 12;

  std::string result;
  for (const TDateFormatToken& token : FDateFormat) {
    switch (token.TokenType) {
      case dfYYYY:
      case dfYEAR:
        result += ZeroPadded(year, 4);
        break;
      case dfYY:
        result += ZeroPadded(year % 100, 2);
        break;
      case dfQ:
        // July gives (7 - 1) / 3 + 1 = 3. Month 0 gives quarter 1, because -1 / 3 truncates to 0.
        result += std::to_string((month - 1) / 3 + 1);
        break;
      case dfMONTH:
        result += MonthName(settings.LongMonthNames, month);
        break;
      case dfMON:
        result += MonthName(settings.ShortMonthNames, month);
        break;
      case dfMM:
        result += ZeroPadded(month, 2);
        break;
      case dfM:
        result += std::to_string(month);
        break;
      case dfRM:
        result += MonthName(kRomanMonths, month);
        break;
      case dfDDD:
        // DayOfWeek starts at 1 for Sunday, so the name tables are indexed with Sunday at 0.
        result += settings.ShortDayNames[DayOfWeek(dt) - 1];
        break;
      case dfDD:
        result += ZeroPadded(day, 2);
        break;
      case dfDAY:
        result += settings.LongDayNames[DayOfWeek(dt) - 1];
        break;
      case dfDY:
        result += std::to_string(DayOfYearOfDate(dt));
        break;
      case dfDW:
        result += std::to_string(DayOfWeekOfDate(dt));
        break;
      case dfD:
        result += std::to_string(day);
        break;
      case dfHH12:
      case dfHH:
        result += ZeroPadded(twelveHour, 2);
        break;
      case dfHH24:
        result += ZeroPadded(hour, 2);
        break;
      case dfH12:
      case dfH:
        result += std::to_string(twelveHour);
        break;
      case dfH24:
        result += std::to_string(hour);
        break;
      case dfNN:
        result += ZeroPadded(minute, 2);
        break;
      case dfN:
        result += std::to_string(minute);
        break;
      case dfSS:
        result += ZeroPadded(second, 2);
        break;
      case dfS:
        result += std::to_string(second);
        break;
      case dfAMPM:
        // Noon counts as PM and midnight as AM, in line with how ToDate reads the words.
        result += hour >= 12 ? "PM" : "AM";
        break;
      case dfText:
        result += token.Text;
        break;
    }
  }
  return result;
}

// Adds up a width in bytes for each token, enough to size a buffer for the text of ordinary dates.
// It depends on the settings at the time of the call, so a change of the names can change the
// result.
int32_t TDateFormater::GetStringMaxSize() const {
  const TFormatSettings& settings = FormatSettings();
  // The fixed widths hold the usual names; longer names of the settings in force widen them.
  int64_t size = 0;
  for (const TDateFormatToken& token : FDateFormat) {
    switch (token.TokenType) {
      case dfYYYY:
      case dfYEAR:
      // The longest Roman month, "VIII", needs four characters; a day of the year needs at most
      // three and shares the width.
      case dfRM:
      case dfDY:
        size += 4;
        break;
      case dfQ:
        size += 1;
        break;
      case dfMONTH:
        size += std::max<size_t>(9, LongestName(settings.LongMonthNames));
        break;
      case dfMON:
        size += std::max<size_t>(3, LongestName(settings.ShortMonthNames));
        break;
      case dfDDD:
        size += std::max<size_t>(3, LongestName(settings.ShortDayNames));
        break;
      case dfDAY:
        size += std::max<size_t>(12, LongestName(settings.LongDayNames));
        break;
      case dfText:
        size += static_cast<int64_t>(token.Text.size());
        break;
      // What remains are numbers of one or two digits and the words AM and PM.
      default:
        size += 2;
        break;
    }
  }
  // The sum is kept in 64 bits and capped here, so very long literals cannot make the result wrap
  // to a negative size.
  return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

// A template with both kinds of token gives aftDateTime, and so does one with neither, such as a
// template made of literals alone.
TOrvAdvancedFieldType TDateFormater::GetDataType() const {
  bool hasDate = false, hasTime = false;
  for (const TDateFormatToken& token : FDateFormat) {
    hasDate = hasDate || IsDateToken(token.TokenType);
    hasTime = hasTime || IsTimeToken(token.TokenType);
  }
  if (hasDate && !hasTime) return aftDate;
  if (hasTime && !hasDate) return aftTime;
  return aftDateTime;
}

// Writes one line for each token, numbered from 1, for example 1 <dfYYYY> = 'YYYY'. Literals need
// their own branch because the keyword table ends just before dfText.
std::string TDateFormater::DebugGetTotenList() const {
  std::string list;
  for (size_t i = 0; i < FDateFormat.size(); ++i) {
    const TDateFormatToken& token = FDateFormat[i];
    list += std::to_string(i + 1);
    if (token.TokenType == dfText)
      list += " <dfText> = '";
    else
      list += " <df" + std::string(kKeywords[token.TokenType]) + "> = '";
    list += token.Text + "'\r\n";
  }
  return list;
}

int YearOfDate(TDateTime value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  return year;
}

int MonthOfDate(TDateTime value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  return month;
}

int HourOfDate(TDateTime value) {
  int hour, minute, second, msec;
  DecodeTime(value, hour, minute, second, msec);
  return hour;
}

// The time of day is dropped as well: the result is midnight on 1 January.
TDateTime StartOfYearDate(TDateTime value) { return EncodeDate(YearOfDate(value), 1, 1); }

int DayOfYearOfDate(TDateTime value) {
  // Counted on the calendar date rather than on the raw value, which before 1899 runs backwards
  // by days but forwards within a day.
  int year, month, day;
  DecodeDate(value, year, month, day);
  // For 2024-03-05 this is 45356 - 45292 + 1 = 65. Both dates are whole days, so the difference is
  // exact.
  return static_cast<int>(EncodeDate(year, month, day) - EncodeDate(year, 1, 1)) + 1;
}

// Sunday gives (1 + 5) % 7 + 1 = 7 and Monday gives (2 + 5) % 7 + 1 = 1. Adding 5 instead of
// subtracting 2 keeps the remainder from going negative.
int DayOfWeekOfDate(TDateTime value) {
  // DayOfWeek counts from Sunday as 1; here Monday is 1 and Sunday 7.
  return (DayOfWeek(value) + 5) % 7 + 1;
}

}  // namespace orv
