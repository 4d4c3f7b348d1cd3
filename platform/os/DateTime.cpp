/*
 * Turns day-count date-times into calendar parts and text, and text back into values. Decoding
 * goes through DateTimeToTimeStamp, which rounds to whole milliseconds before it splits, so date,
 * time and weekday agree. Formatting walks a pattern with TDateTimeFormatter, which decodes the
 * value when a pattern first needs it. Parsing moves a TDateTimeScanner over the text, after which
 * the caller must check that nothing is left. Missing and two-digit years are completed from
 * Now(), so parsing depends on the clock as well as on the settings.
 */
#include "platform/os/DateTime.h"

#include <cmath>

#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

// An integer twin of MSecsPerDay, so that the split into days and milliseconds uses exact integer
// division.
constexpr int64_t kMSecsPerDay = 86400000;
// 400 * 365 days plus 97 leap days.
constexpr int kDaysPer400Years = 146097;
// 100 * 365 plus 24 leap days, for a century whose last year is not a leap year; the fourth
// century of a cycle has one day more.
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;

// Row 1 is for leap years; the column is the month less one.
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// A value as whole days since 0001-01-01 (day 1) and milliseconds into the day.
struct TTimeStamp {
  // Zero or negative for days before 0001-01-01.
  int64_t Date;
  // Between 0 and 86399999, also for negative values.
  int32_t Time;
};

// Rounds the value to whole milliseconds first (halves to even), then splits: the day truncated
// toward zero, the time from the absolute remainder.
TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // The product in extended precision where there is one, so that the rounding to milliseconds
  // sees the value rather than an error of the multiplication.
  const long double ms = static_cast<long double>(value) * kMSecsPerDay;
  // Written as a negation so that NaN, for which both comparisons are false, is refused together
  // with values out of range.
  if (!(ms > -0x1p63L && ms < 0x1p63L)) throw EInvalidOp();
  long double whole = std::trunc(ms);
  const long double fraction = std::fabs(ms - whole);
  // 2.5 ms stays at 2 because 2 is even, while 3.5 ms moves on to 4.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0))
    whole += ms < 0 ? -1 : 1;
  const int64_t count = static_cast<int64_t>(whole);
  // Negating in unsigned arithmetic keeps the lowest int64_t well defined, where a signed negation
  // would overflow.
  const uint64_t magnitude = count < 0 ? uint64_t{0} - static_cast<uint64_t>(count)
                                       : static_cast<uint64_t>(count);
  const int64_t days = static_cast<int64_t>(magnitude / kMSecsPerDay);
  TTimeStamp stamp;
  // For -1.25 the count is -108000000: one whole day and 21600000 ms remain, so the day is -1 +
  // DateDelta and the time 06:00.
  stamp.Date = (count < 0 ? -days : days) + DateDelta;
  stamp.Time = static_cast<int32_t>(magnitude % kMSecsPerDay);
  return stamp;
}

// Adds up the full months before the given one: for March 2024 that is 31 + 29 = 60. The month
// must already be checked, since it bounds the table index.
int DayOfYearBefore(int year, int month) {
  int days = 0;
  for (int m = 0; m < month - 1; ++m) days += kMonthDays[IsLeapYear(year) ? 1 : 0][m];
  return days;
}

// ---- Text -----------------------------------------------------------------------------------

bool SameTextAt(std::string_view text, size_t pos, std::string_view word) {
  // The subtraction is unsigned, so pos must not be past the end of the text. Refusing the empty
  // word keeps an empty AM or PM setting from matching everywhere.
  if (word.empty() || text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = text[pos + i];
    char b = word[i];
    // Case is folded for ASCII letters alone; other bytes must match exactly.
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Number(int value, int minDigits) {
  // Widened before the negation, because the lowest int has no positive int counterpart. The zeros
  // go in before the sign, so -5 in two digits is -05.
  std::string text = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
  if (static_cast<int>(text.size()) < minDigits)
    text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
  return value < 0 ? "-" + text : text;
}

// Builds the text of one value by a pattern; nested formats (c, ddddd, t ...) go at most two
// levels deep, so settings whose formats name each other cannot recurse without end.
class TDateTimeFormatter {
public:
  TDateTimeFormatter(TDateTime value, const TFormatSettings& settings)
      : value_(value), settings_(settings) {}

  // text_ is never cleared, so a formatter serves for a single Run.
  std::string Run(std::string_view format) {
    Append(format.empty() ? std::string_view("C") : format);
    return text_;
  }

private:
  void Append(std::string_view format) {
    // The caller's pattern runs at level 1 and a format it names at level 2; anything named from
    // there adds no text. The return comes before the increment, so the count stays balanced.
    if (level_ >= 2) return;
    ++level_;
    size_t p = 0;
    // Only letters change this, so the separator in "hh:mm" and the quoted text in "hh'h'mm" still
    // leave the m next to its hour. Once an m has become N, a later m means the month again.
    char lastToken = ' ';
    while (p < format.size()) {
      const char starter = format[p++];
      char token = UpperAscii(starter);
      if (token >= 'A' && token <= 'Z') {
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // The run of the same character that starts here.
      auto count = [&] {
        // Moves p past the run as it counts. It compares with the character as written, so a
        // change of case starts a new run.
        int n = 1;
        while (p < format.size() && format[p] == starter) {
          ++p;
          ++n;
        }
        return n;
      };
      switch (token) {
        case 'Y': {
          const int n = count();
          Date();
          // Three or more letters give the full year, so "yyy" prints 2024 and "y" prints 24.
          text_ += n <= 2 ? Number(year_ % 100, 2) : Number(year_, 4);
          break;
        }
        case 'M': {
          const int n = count();
          Date();
          if (n <= 2)
            text_ += Number(month_, n);
          else
            text_ += MonthName(n == 3);
          break;
        }
        case 'D': {
          const int n = count();
          Date();
          switch (n) {
            case 1:
            case 2: text_ += Number(day_, n); break;
            case 3: text_ += DayName(true); break;
            case 4: text_ += DayName(false); break;
            // The nested format writes straight into the same text_, using the parts already
            // decoded.
            case 5: Append(settings_.ShortDateFormat); break;
            default: Append(settings_.LongDateFormat); break;
          }
          break;
        }
        case 'H': {
          const int n = count();
          Time();
          int hour = hour_;
          // p is already past the h run, so the search looks only at what follows. With a marker
          // ahead, hour 0 prints as 12 and hour 14 as 2.
          if (AmPmFollows(format, p)) {
            if (hour == 0)
              hour = 12;
            else if (hour > 12)
              hour -= 12;
          }
          text_ += Number(hour, n > 2 ? 2 : n);
          break;
        }
        case 'N':
          // The comma operator makes sure the time is decoded before minute_ is read. count() may
          // run before or after that, as it touches nothing but p.
          text_ += Number((Time(), minute_), count() == 1 ? 1 : 2);
          break;
        case 'S':
          text_ += Number((Time(), second_), count() == 1 ? 1 : 2);
          break;
        case 'Z':
          // 45 ms prints as 45 for a single z and as 045 for any longer run.
          text_ += Number((Time(), msec_), count() == 1 ? 1 : 3);
          break;
        case 'T':
          Append(count() == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat);
          break;
        case 'C':
          // Called only to skip the run, so "cc" prints the same as "c".
          count();
          Append(settings_.ShortDateFormat);
          Time();
          // Milliseconds are not looked at: half a second past midnight still prints as the date
          // alone.
          if (hour_ != 0 || minute_ != 0 || second_ != 0) {
            text_ += ' ';
            Append(settings_.LongTimeFormat);
          }
          break;
        case 'A':
          AmPm(format, p);
          break;
        case '/':
          text_ += settings_.DateSeparator;
          break;
        case ':':
          text_ += settings_.TimeSeparator;
          break;
        case '\'':
        case '"': {
          // A quote is closed by its own kind only, so the other kind can stand inside it. Without
          // a closing quote the rest of the pattern is literal.
          const size_t close = format.find(starter, p);
          const size_t end = close == std::string_view::npos ? format.size() : close;
          text_.append(format.substr(p, end - p));
          p = end == format.size() ? end : end + 1;
          break;
        }
        default:
          // Copies one byte at a time, which also carries multi-byte characters through unchanged.
          text_ += starter;
          break;
      }
    }
    --level_;
  }

  // Whether an am/pm pattern comes before the next hour pattern: only the first "a" outside
  // quotes counts.
  static bool AmPmFollows(std::string_view format, size_t p) {
    bool quoted = false;
    for (; p < format.size(); ++p) {
      const char c = format[p];
      if (c == '\'' || c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        // The first unquoted a settles the answer, so in "h aaa am/pm" the day name pattern keeps
        // the hour on the 24-hour clock.
        return SameTextAt(format, p, "AM/PM") || SameTextAt(format, p, "A/P") ||
               SameTextAt(format, p, "AMPM");
      } else if (!quoted && (c == 'h' || c == 'H')) {
        return false;
      }
    }
    return false;
  }

  // At an "a": p is just past it.
  void AmPm(std::string_view format, size_t& p) {
    const size_t start = p - 1;
    // The order of the tests matters where one pattern begins another: AAAA has to be tried before
    // AAA, or it would leave a stray a behind.
    if (SameTextAt(format, start, "AM/PM")) {
      Time();
      // Copies the two letters out of the pattern itself, which keeps their case: the afternoon
      // half starts three characters in, after "AM/".
      text_.append(format.substr(hour_ >= 12 ? start + 3 : start, 2));
      p = start + 5;
    } else if (SameTextAt(format, start, "A/P")) {
      Time();
      text_.append(format.substr(hour_ >= 12 ? start + 2 : start, 1));
      p = start + 3;
    } else if (SameTextAt(format, start, "AMPM")) {
      Time();
      text_ += hour_ < 12 ? settings_.TimeAMString : settings_.TimePMString;
      p = start + 4;
    } else if (SameTextAt(format, start, "AAAA")) {
      Date();
      text_ += DayName(false);
      p = start + 4;
    } else if (SameTextAt(format, start, "AAA")) {
      Date();
      text_ += DayName(true);
      p = start + 3;
    } else {
      // A lone a is ordinary text; p already stands just past it.
      text_ += format[start];
    }
  }

  std::string MonthName(bool shortName) const {
    // Month 0 is what DecodeDate gives for a day before 0001-01-01; it prints no name instead of
    // indexing below the array.
    if (month_ < 1 || month_ > 12) return std::string();
    return shortName ? settings_.ShortMonthNames[static_cast<size_t>(month_ - 1)]
                     : settings_.LongMonthNames[static_cast<size_t>(month_ - 1)];
  }

  std::string DayName(bool shortName) const {
    // DayOfWeek counts from 1 for Sunday, so the name arrays must start with Sunday at index 0.
    const size_t index = static_cast<size_t>(DayOfWeek(value_) - 1);
    return shortName ? settings_.ShortDayNames[index] : settings_.LongDayNames[index];
  }

  // Decodes once and keeps the parts for later patterns and nested formats. A value out of range
  // therefore raises only if the pattern asks for a part of it.
  void Date() {
    if (!haveDate_) DecodeDate(value_, year_, month_, day_);
    haveDate_ = true;
  }

  void Time() {
    if (!haveTime_) DecodeTime(value_, hour_, minute_, second_, msec_);
    haveTime_ = true;
  }

  TDateTime value_;
  // Held by reference: the settings must outlive the formatter.
  const TFormatSettings& settings_;
  std::string text_;
  int level_ = 0;
  bool haveDate_ = false;
  bool haveTime_ = false;
  int year_ = 0, month_ = 0, day_ = 0;
  int hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
};

// ---- Parsing --------------------------------------------------------------------------------

// A cursor over the text being parsed; blanks are skipped before every element.
class TDateTimeScanner {
public:
  TDateTimeScanner(std::string_view text, const TFormatSettings& settings)
      : text_(text), settings_(settings) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t Position() const { return pos_; }
  void SetPosition(size_t pos) { pos_ = pos; }

  // Skips spaces only; a tab stops the scan.
  void Blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // Up to four digits; `length` is how many were read.
  bool Number(int& value, int& length) {
    Blanks();
    value = 0;
    length = 0;
    // The limit is on the value, not on the count of digits: "20245" reads as 2024 and leaves the
    // 5, while leading zeros pass without limit. The result is at most 9999.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && value < 1000) {
      value = value * 10 + (text_[pos_++] - '0');
      ++length;
    }
    return length > 0;
  }

  // Blanks before the character stay consumed even when it does not match.
  bool Char(char c) {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // A word, case ignored; the empty word never matches.
  bool Word(std::string_view word) {
    Blanks();
    if (!SameTextAt(text_, pos_, word)) return false;
    pos_ += word.size();
    return true;
  }

  // On failure the position stays wherever the scan stopped, so another attempt needs a fresh
  // scanner or SetPosition.
  bool Date(TDateTime& value) {
    enum { kMDY, kDMY, kYMD } order = kMDY;
    // The first letter found decides, so the loop stops there. A format with none of these letters
    // reads as month, day, year.
    for (char c : settings_.ShortDateFormat) {
      const char u = UpperAscii(c);
      if (u == 'Y' || u == 'E') {
        order = kYMD;
        break;
      }
      if (u == 'M') break;
      if (u == 'D') {
        order = kDMY;
        break;
      }
    }

    int n1, n2, n3, l1, l2, l3;
    if (!(Number(n1, l1) && Char(settings_.DateSeparator) && Number(n2, l2))) return false;
    int year, month, day;
    if (Char(settings_.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      int yearLength;
      switch (order) {
        case kMDY: year = n3; yearLength = l3; month = n1; day = n2; break;
        case kDMY: year = n3; yearLength = l3; month = n2; day = n1; break;
        default: year = n1; yearLength = l1; month = n2; day = n3; break;
      }
      // Goes by the digits typed, not by the value: "24" gets a century, "024" is the year 24.
      if (yearLength <= 2) {
        // With 2025 as the current year and a window of 50, the base is 1975 and its century 1900.
        // 75 becomes 1975 and stays; 74 becomes 1974, lies before the base and moves to 2074. A
        // window of 0 skips the move and keeps the current century.
        const int window = settings_.TwoDigitYearCenturyWindow;
        const int centuryBase = CurrentYear() - window;
        year += centuryBase / 100 * 100;
        if (window > 0 && year < centuryBase) year += 100;
      }
    } else {
      // With two numbers the year is left out, and the year-first order then reads month before
      // day, just as the month-first order does.
      year = CurrentYear();
      if (order == kDMY) {
        day = n1;
        month = n2;
      } else {
        month = n1;
        day = n2;
      }
    }
    // Accepts a closing separator, then skips blanks so that the scanner stands at the end or at
    // the start of a time.
    Char(settings_.DateSeparator);
    Blanks();
    return TryEncodeDate(year, month, day, value);
  }

  bool Time(TDateTime& value) {
    // -1 means no marker seen yet; otherwise this is what gets added to the hour, 0 or 12.
    int baseHour = -1;
    if (Word(settings_.TimeAMString) || Word("AM"))
      baseHour = 0;
    else if (Word(settings_.TimePMString) || Word("PM"))
      baseHour = 12;
    int hour, minute = 0, second = 0, msec = 0, length;
    if (!Number(hour, length)) return false;
    if (Char(settings_.TimeSeparator)) {
      if (!Number(minute, length)) return false;
      if (Char(settings_.TimeSeparator)) {
        if (!Number(second, length)) return false;
        // The digits count milliseconds and are no decimal fraction: with a comma as the
        // separator, "09,5" is 9 seconds and 5 ms.
        if (Char(settings_.DecimalSeparator) && !Number(msec, length)) return false;
      }
    }
    // A marker after the time is looked for only if none came before it, so a second one stays
    // unread and AtEnd fails.
    if (baseHour < 0) {
      if (Word(settings_.TimeAMString) || Word("AM"))
        baseHour = 0;
      else if (Word(settings_.TimePMString) || Word("PM"))
        baseHour = 12;
    }
    if (baseHour >= 0) {
      // On the 12-hour clock 12 stands for 0, so 12 AM becomes hour 0 and 12 PM becomes 0 + 12.
      // Hours 0 and 13 do not exist there.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += baseHour;
    }
    Blanks();
    return TryEncodeTime(hour, minute, second, msec, value);
  }

private:
  // Asks Now() instead of the system, so a replaced clock also decides the century and the missing
  // year.
  static int CurrentYear() {
    int year, month, day;
    DecodeDate(Now(), year, month, day);
    return year;
  }

  // A view, not a copy: the text has to outlive the scanner.
  std::string_view text_;
  const TFormatSettings& settings_;
  size_t pos_ = 0;
};

// Never returns, so the callers reach their own return only with a parsed value.
[[noreturn]] void Invalid(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

// ---- Calendar -------------------------------------------------------------------------------

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) throw ERangeError();
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  // DaysInMonth raises for a bad month, so the month must be tested before it in this chain.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  const int before = year - 1;
  // For 2024-03-05: 2023 * 365 + 505 - 20 + 5 = 738885 days in full years, plus 60 for January and
  // February, plus 5, is 738950; less DateDelta that is 45356.
  const int days = before * 365 + before / 4 - before / 100 + before / 400 +
                   DayOfYearBefore(year, month) + day;
  result = static_cast<TDateTime>(days - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  // The sum is at most 86399999 and fits an int; dividing by the double constant gives the
  // fraction, such as 21600000 / 86400000 = 0.25 for 06:00.
  result = (hour * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result = 0;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError("Invalid argument to date encode");
  return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime result = 0;
  if (!TryEncodeTime(hour, min, sec, msec, result))
    throw EConvertError("Invalid argument to time encode");
  return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const int64_t date = DateTimeToTimeStamp(value).Date;
  if (date <= 0) {
    year = month = day = 0;
    return;
  }
  // Counts from zero, so that the divisions below give whole cycles already passed.
  int64_t rest = date - 1;
  int64_t y = 1 + rest / kDaysPer400Years * 400;
  rest %= kDaysPer400Years;
  // For 2000-12-31 the rest is 146096, exactly four centuries of 36524 days, although the day
  // still belongs to the fourth. Held at 3, it leaves 36524 days: 24 leap cycles and 1460 days.
  // That gives four years of 365, again held at 3, and rest 365, the 366th day of the year.
  int64_t centuries = rest / kDaysPer100Years;
  if (centuries == 4) centuries = 3;  // the last day of a 400-year cycle
  rest -= centuries * kDaysPer100Years;
  y += centuries * 100 + rest / kDaysPer4Years * 4;
  rest %= kDaysPer4Years;
  int64_t years = rest / 365;
  if (years == 4) years = 3;  // the last day of a leap cycle
  rest -= years * 365;
  y += years;
  year = static_cast<int>(y);
  const int* days = kMonthDays[IsLeapYear(year) ? 1 : 0];
  // The rest is less than the length of the year, so the loop below stops within the twelve
  // months.
  int m = 0;
  while (rest >= days[m]) rest -= days[m++];
  month = m + 1;
  day = static_cast<int>(rest) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  const int32_t time = DateTimeToTimeStamp(value).Time;
  hour = time / 3600000;
  min = time / 60000 % 60;
  sec = time / 1000 % 60;
  msec = time % 1000;
}

int DayOfWeek(TDateTime value) {
  // Day 1, 0001-01-01, was a Monday.
  const int64_t date = DateTimeToTimeStamp(value).Date;
  // The remainder of a negative day is negative in C++, hence the second step. Day 1 gives 1 + 1 =
  // 2, Monday.
  return static_cast<int>(((date % 7) + 7) % 7) + 1;
}

// Cuts without the rounding that decoding does: 1 - 1e-10 gives 0 here, while DecodeDate already
// takes it for day 1.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return value - std::trunc(value); }

TDateTime Now() { return Clock().Now(); }

// ---- Text -----------------------------------------------------------------------------------

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings) {
  return TDateTimeFormatter(value, settings).Run(format);
}

std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }

std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

bool TryStrToDate(std::string_view text, TDateTime& value) {
  TDateTimeScanner scanner(text, FormatSettings());
  // With text left over the result is false although value has been written, so value counts only
  // when this returns true.
  return scanner.Date(value) && scanner.AtEnd();
}

bool TryStrToTime(std::string_view text, TDateTime& value) {
  TDateTimeScanner scanner(text, FormatSettings());
  return scanner.Time(value) && scanner.AtEnd();
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
  TDateTimeScanner scanner(text, FormatSettings());
  TDateTime date = 0;
  TDateTime time = 0;
  // Date and time go to locals first. For "29/12/1899 06:00" they are -1 and 0.25, which combine
  // to -1.25.
  if (scanner.Date(date) && (scanner.AtEnd() || (scanner.Time(time) && scanner.AtEnd()))) {
    // A negative day counts its time forward too.
    value = date >= 0 ? date + time : date - time;
    return true;
  }
  // Starts again from the first character, since the attempt at a date has already moved the
  // scanner.
  return TryStrToTime(text, value);
}

TDateTime StrToDate(std::string_view text) { return StrToDate(text, FormatSettings()); }

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
  TDateTime value = 0;
  TDateTimeScanner scanner(text, settings);
  if (!scanner.Date(value) || !scanner.AtEnd()) Invalid(text, "date");
  return value;
}

TDateTime StrToTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value)) Invalid(text, "time");
  return value;
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value)) Invalid(text, "date and time");
  return value;
}

}  // namespace orv
