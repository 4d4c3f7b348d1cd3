/*
 * Converts between TDateTime values, counted in days from 1899-12-30, and the native bytes of four
 * kinds of field. Setting a date, number, variant or text ends in SetAsDateTimeValue, where the
 * virtual ToNative fills a buffer for SetData; reading goes back through GetData and FromNative.
 * Each ToNative calls TotalMSecs, so all four share one range check.
 */
#include "platform/data/DateTimeFields.h"

#include <cmath>
#include <cstring>

#include "platform/data/VariantConvert.h"
#include "platform/os/Format.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

constexpr int64_t MSecsADay = 86400000;
constexpr int64_t FirstDay = 1;        // 0001-01-01
constexpr int64_t LastDay = 3652059;   // 9999-12-31

struct TimeStampRecord {
  int16_t Year;
  uint16_t Month, Day, Hour, Minute, Second;
  uint32_t Fractions;
};
// The record is copied out byte for byte, so it must have no padding: six 2-byte parts and one of
// 4 bytes make 16.
static_assert(sizeof(TimeStampRecord) == 16);

}  // namespace

// ---- TDateTimeField ----

int64_t TDateTimeField::TotalMSecs(TDateTime value) const {
  // Refuses NaN, infinities and huge values before rounding: 1e7 days are 8.64e14 milliseconds,
  // which still fit in int64_t.
  if (!std::isfinite(value) || std::fabs(value) > 1e7) InvalidValue(FloatToStr(value));
  int64_t total = Round(value * static_cast<double>(MSecsADay));
  int64_t day = DateDelta + total / MSecsADay;  // the day truncated toward zero
  if (day < FirstDay || day > LastDay) InvalidValue(FloatToStr(value));
  return total;
}

void TDateTimeField::ToNative(TDateTime value, void* buffer) const {
  double native = static_cast<double>(TotalMSecs(value) + DateDelta * MSecsADay);
  std::memcpy(buffer, &native, 8);
}

TDateTime TDateTimeField::FromNative(const void* buffer) const {
  double native;
  std::memcpy(&native, buffer, 8);
  return (native - static_cast<double>(DateDelta * MSecsADay)) / static_cast<double>(MSecsADay);
}

TDateTime TDateTimeField::GetAsDateTime() const {
  // Sized for the largest native form, the 16-byte time stamp, because the derived fields share
  // this code.
  uint8_t buffer[16];
  // A null field reads as 0, the same as 1899-12-30, so the variant and text getters test IsNull
  // first.
  return GetData(buffer) ? FromNative(buffer) : 0;
}

void TDateTimeField::SetAsDateTimeValue(TDateTime value) {
  uint8_t buffer[16];
  ToNative(value, buffer);
  SetData(buffer);
}

TVariant TDateTimeField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  return TVariant::FromDate(GetAsDateTime());
}

void TDateTimeField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsDateTimeValue(VarToDateTime(value));
}

std::string TDateTimeField::GetAsString() const {
  if (IsNull()) return std::string();
  TDateTime value = GetAsDateTime();
  switch (FTextPart) {
    case DateOnly: return DateToStr(value);
    case TimeOnly: return TimeToStr(value);
    default: return DateTimeToStr(value);
  }
}

void TDateTimeField::SetAsStringValue(const std::string& value) {
  if (value.empty()) return Clear();
  switch (FTextPart) {
    case DateOnly: return SetAsDateTimeValue(ParseOrRefuse<TDateTime>(value, TryStrToDate));
    case TimeOnly: return SetAsDateTimeValue(ParseOrRefuse<TDateTime>(value, TryStrToTime));
    default: return SetAsDateTimeValue(ParseOrRefuse<TDateTime>(value, TryStrToDateTime));
  }
}

// ---- TDateField ----

void TDateField::ToNative(TDateTime value, void* buffer) const {
  // The division drops the time of day: 1.75 gives 1 whole day and is stored as 693595.
  int32_t days = static_cast<int32_t>(DateDelta + TotalMSecs(value) / MSecsADay);
  std::memcpy(buffer, &days, 4);
}

TDateTime TDateField::FromNative(const void* buffer) const {
  int32_t days;
  std::memcpy(&days, buffer, 4);
  return static_cast<double>(days) - DateDelta;
}

// ---- TTimeField ----

void TTimeField::ToNative(TDateTime value, void* buffer) const {
  int64_t total = TotalMSecs(value);
  // The sign goes before the remainder because the time counts forward on negative dates too:
  // -1.25 leaves 21600000, which is 06:00.
  int32_t msecs = static_cast<int32_t>((total < 0 ? -total : total) % MSecsADay);
  std::memcpy(buffer, &msecs, 4);
}

TDateTime TTimeField::FromNative(const void* buffer) const {
  int32_t msecs;
  std::memcpy(&msecs, buffer, 4);
  return static_cast<double>(msecs) / static_cast<double>(MSecsADay);
}

// ---- TSQLTimeStampField ----

void EncodeSQLTimeStamp(TDateTime value, void* buffer) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  TimeStampRecord record{static_cast<int16_t>(year),   static_cast<uint16_t>(month),
                         static_cast<uint16_t>(day),   static_cast<uint16_t>(hour),
                         static_cast<uint16_t>(minute), static_cast<uint16_t>(second),
                         static_cast<uint32_t>(msec)};
  std::memcpy(buffer, &record, sizeof record);
}

// Leaves `value` untouched when it answers false. For 1899-12-29 06:00 the date is -1 and the time
// 0.25, which combine to -1.25.
bool DecodeSQLTimeStamp(const void* buffer, TDateTime& value) {
  TimeStampRecord r;
  std::memcpy(&r, buffer, sizeof r);
  TDateTime date, time;
  if (!TryEncodeDate(r.Year, r.Month, r.Day, date) ||
      !TryEncodeTime(r.Hour, r.Minute, r.Second, static_cast<int>(r.Fractions), time))
    return false;
  // Before 1899-12-30 the time still counts forward within the day.
  value = date < 0 ? date - time : date + time;
  return true;
}

void TSQLTimeStampField::ToNative(TDateTime value, void* buffer) const {
  // Called only for its range check, which must raise before anything is written to the buffer.
  TotalMSecs(value);
  EncodeSQLTimeStamp(value, buffer);
}

TDateTime TSQLTimeStampField::FromNative(const void* buffer) const {
  TDateTime value;
  if (!DecodeSQLTimeStamp(buffer, value)) {
    // The failed decoding hands nothing back, so the raw parts are read again for the error text.
    TimeStampRecord r;
    std::memcpy(&r, buffer, sizeof r);
    InvalidValue(Format("%d-%d-%d %d:%d:%d.%u",
                        {r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second, r.Fractions}));
  }
  return value;
}

}  // namespace orv
