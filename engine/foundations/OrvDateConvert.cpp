#include "engine/foundations/OrvDateConvert.h"

#include <cmath>
#include <limits>

#include "platform/os/Exception.h"

namespace orv {

namespace {

constexpr int32_t kMSecsPerDay = 86400000;

double Frac(double value) {
  double whole;
  return std::modf(value, &whole);
}

// The milliseconds of the value's fraction, rounded halves to even (the default rounding mode,
// which the program never changes). The result lies in -86400000..86400000.
int32_t RoundedMilliseconds(TDateTime dateTime) {
  if (std::isnan(dateTime)) throw EInvalidOp();
  return static_cast<int32_t>(std::nearbyint(Frac(dateTime) * MSecsPerDay));
}

template <typename Text>
bool ReadDigitsOf(const Text& s, int32_t count, uint16_t& value, int32_t& pos) {
  const int64_t length = static_cast<int64_t>(s.size());
  int32_t digits = 0;
  uint32_t number = 0;
  while (pos >= 1 && pos <= length) {
    const auto c = s[static_cast<size_t>(pos - 1)];
    if (c < '0' || c > '9') break;
    // Only a run of at most count digits is kept; a longer one fails anyway.
    if (digits < count) number = number * 10 + static_cast<uint32_t>(c - '0');
    ++digits;
    ++pos;
  }
  ++pos;  // past the separator that ended the run, or past the end
  if (digits != count || number > std::numeric_limits<uint16_t>::max()) return false;
  value = static_cast<uint16_t>(number);
  return true;
}

// Reads the given digit counts in turn, then checks that at most one character follows.
template <typename Text, size_t N>
bool ReadParts(const Text& s, const int32_t (&counts)[N], uint16_t (&parts)[N]) {
  int32_t pos = 1;
  for (size_t i = 0; i < N; ++i)
    if (!ReadDigitsOf(s, counts[i], parts[i], pos)) return false;
  return static_cast<int64_t>(s.size()) < pos;
}

template <typename Text>
bool ParseDate(const Text& s, TDateTime& dateTime) {
  uint16_t p[3];
  if (!ReadParts(s, {4, 2, 2}, p)) return false;
  dateTime = EncodeDate(p[0], p[1], p[2]);
  return true;
}

template <typename Text>
bool ParseTime(const Text& s, TDateTime& dateTime) {
  uint16_t p[3];
  if (!ReadParts(s, {2, 2, 2}, p)) return false;
  dateTime = EncodeTime(p[0], p[1], p[2], 0);
  return true;
}

template <typename Text>
bool ParseDateTime(const Text& s, TDateTime& dateTime) {
  uint16_t p[6];
  if (!ReadParts(s, {4, 2, 2, 2, 2, 2}, p)) return false;
  const TDateTime date = EncodeDate(p[0], p[1], p[2]);
  const TDateTime time = EncodeTime(p[3], p[4], p[5], 0);
  // Before 1899-12-30 the whole days are negative while the time still counts forward within
  // the day, so the fraction is subtracted (-1.25 is 29 December 1899, 06:00).
  dateTime = date < 0 ? date - time : date + time;
  return true;
}

}  // namespace

TDateTime DateToDateTime(int32_t date) {
  if (date < std::numeric_limits<int32_t>::min() + DateDelta) throw EIntOverflow();
  return static_cast<TDateTime>(date - DateDelta);
}

int32_t DateTimeToDate(TDateTime dateTime) {
  if (std::isnan(dateTime)) throw EInvalidOp();
  const double day = std::trunc(dateTime) + DateDelta;
  if (!(day >= std::numeric_limits<int32_t>::min() && day <= std::numeric_limits<int32_t>::max()))
    throw EIntOverflow();
  return static_cast<int32_t>(day);
}

// The whole days are dropped in integers first, so the fraction is the nearest double to the
// milliseconds left (the remainder keeps the sign of the time, as the fractional part does).
TDateTime TimeToDateTime(int32_t time) { return (time % kMSecsPerDay) / MSecsPerDay; }

int32_t DateTimeToTime(TDateTime dateTime) {
  const int32_t ms = RoundedMilliseconds(dateTime);
  if (ms == kMSecsPerDay) return kMSecsPerDay - 1;
  if (ms == -kMSecsPerDay) return -(kMSecsPerDay - 1);
  return ms;
}

TDateTime PackedDateTimeToDateTime(const TOrvDateTime& value) {
  return DateToDateTime(value.Date) + TimeToDateTime(value.Time);
}

TOrvDateTime DateTimeToPackedDateTime(TDateTime dateTime) {
  TOrvDateTime result{DateTimeToDate(dateTime), RoundedMilliseconds(dateTime)};
  if (result.Time == kMSecsPerDay || result.Time == -kMSecsPerDay) {
    const int32_t step = result.Time > 0 ? 1 : -1;
    if ((step > 0 && result.Date == std::numeric_limits<int32_t>::max()) ||
        (step < 0 && result.Date == std::numeric_limits<int32_t>::min()))
      throw EIntOverflow();
    result.Date += step;
    result.Time = 0;
  }
  return result;
}

bool ReadDigits(const AnsiString& s, int32_t count, uint16_t& value, int32_t& pos) {
  return ReadDigitsOf(s.bytes(), count, value, pos);
}
bool ReadDigits(std::u16string_view s, int32_t count, uint16_t& value, int32_t& pos) {
  return ReadDigitsOf(s, count, value, pos);
}

bool TryParseDate(const AnsiString& s, TDateTime& dateTime) { return ParseDate(s.bytes(), dateTime); }
bool TryParseDate(std::u16string_view s, TDateTime& dateTime) { return ParseDate(s, dateTime); }
bool TryParseTime(const AnsiString& s, TDateTime& dateTime) { return ParseTime(s.bytes(), dateTime); }
bool TryParseTime(std::u16string_view s, TDateTime& dateTime) { return ParseTime(s, dateTime); }
bool TryParseDateTime(const AnsiString& s, TDateTime& dateTime) {
  return ParseDateTime(s.bytes(), dateTime);
}
bool TryParseDateTime(std::u16string_view s, TDateTime& dateTime) {
  return ParseDateTime(s, dateTime);
}

}  // namespace orv
