// Date and time fields. Each holds a TDateTime and keeps it in its native form:
//   TDateField          ftDate       int32   days from 0001-01-01 as day 1 (the date + 693594)
//   TTimeField          ftTime       int32   milliseconds since midnight
//   TDateTimeField      ftDateTime   double  milliseconds from 0001-01-01 ((the value + 693594)
//                                            x 86400000)
//   TSQLTimeStampField  ftTimeStamp  16 bytes: year (int16); month, day, hour, minute, second
//                                            (uint16 each); milliseconds (uint32)
// A value is first rounded to whole milliseconds (halves to even); a date before 0001-01-01 or
// after 9999-12-31 raises "'%s' is not a valid value for field '%s'". Texts are DateToStr,
// TimeToStr and DateTimeToStr of the settings in force, and parse with their strict parsers.
#pragma once

#include <cstdint>

#include "platform/data/Field.h"

namespace orv {

class TDateTimeField : public TField {
public:
  explicit TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime, DateAndTime) {}
  int DataSize() const override { return 8; }

protected:
  // Which part of the value the text shows and reads.
  enum TTextPart : uint8_t { DateOnly, TimeOnly, DateAndTime };

  TDateTimeField(TComponent* owner, TFieldType dataType, TTextPart textPart)
      : TField(owner, dataType, 0), FTextPart(textPart) {}
  // The native form of a value already checked and rounded, and back.
  virtual void ToNative(TDateTime value, void* buffer) const;
  virtual TDateTime FromNative(const void* buffer) const;

  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloatValue(double value) override { SetAsDateTimeValue(value); }
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime value) override;

  // Milliseconds of the value from 1899-12-30, checked against the date range.
  int64_t TotalMSecs(TDateTime value) const;

private:
  TTextPart FTextPart;
};

class TDateField : public TDateTimeField {
public:
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate, DateOnly) {}
  int DataSize() const override { return 4; }

protected:
  void ToNative(TDateTime value, void* buffer) const override;
  TDateTime FromNative(const void* buffer) const override;
};

class TTimeField : public TDateTimeField {
public:
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime, TimeOnly) {}
  int DataSize() const override { return 4; }

protected:
  void ToNative(TDateTime value, void* buffer) const override;
  TDateTime FromNative(const void* buffer) const override;
};

// The 16-byte native form of a time-stamp field from a date-time value, and back; decoding
// answers false for a record that holds no valid date and time.
void EncodeSQLTimeStamp(TDateTime value, void* buffer);
bool DecodeSQLTimeStamp(const void* buffer, TDateTime& value);

class TSQLTimeStampField : public TDateTimeField {
public:
  explicit TSQLTimeStampField(TComponent* owner)
      : TDateTimeField(owner, ftTimeStamp, DateAndTime) {}
  int DataSize() const override { return 16; }

protected:
  void ToNative(TDateTime value, void* buffer) const override;
  TDateTime FromNative(const void* buffer) const override;
};

}  // namespace orv
