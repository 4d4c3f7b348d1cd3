// Number and Boolean fields, with their native forms:
//   TSmallintField   ftSmallint  int16        TIntegerField  ftInteger  int32
//   TWordField       ftWord      uint16       TAutoIncField  ftAutoInc  int32 (writable)
//   TLargeintField   ftLargeint  int64        TFloatField    ftFloat    double
//   TCurrencyField   ftCurrency  double       TBooleanField  ftBoolean  int16, True = -1
// Integers never wrap: a value outside the kind's range raises the range error; a real becomes an
// integer rounded halves to even. A currency field shows its amount as money ("1.404,51 €")
// and edits it with up to four decimals, so editing never rounds a stored amount; AsCurrency
// rounds the double to four decimals halves to even.
#pragma once

#include <cstdint>

#include "platform/data/Field.h"

namespace orv {

// The integer kinds: one native width and range each.
class TIntegralField : public TField {
public:
  int DataSize() const override { return FDataSize; }
  int64_t MinValue() const { return FMinValue; }
  int64_t MaxValue() const { return FMaxValue; }

protected:
  TIntegralField(TComponent* owner, TFieldType dataType, int dataSize, int64_t minValue,
                 int64_t maxValue, TVarType varType);
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t value) override { SetAsLargeIntValue(value); }
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t value) override;
  double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
  void SetAsFloatValue(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrencyValue(Currency value) override;

private:
  int FDataSize;
  int64_t FMinValue;
  int64_t FMaxValue;
  TVarType FVarType;
};

class TSmallintField : public TIntegralField {
public:
  explicit TSmallintField(TComponent* owner)
      : TIntegralField(owner, ftSmallint, 2, INT16_MIN, INT16_MAX, varSmallint) {}
};

class TIntegerField : public TIntegralField {
public:
  explicit TIntegerField(TComponent* owner) : TIntegerField(owner, ftInteger) {}

protected:
  TIntegerField(TComponent* owner, TFieldType dataType)
      : TIntegralField(owner, dataType, 4, INT32_MIN, INT32_MAX, varInteger) {}
};

class TAutoIncField : public TIntegerField {
public:
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc) {}
};

class TWordField : public TIntegralField {
public:
  explicit TWordField(TComponent* owner)
      : TIntegralField(owner, ftWord, 2, 0, UINT16_MAX, varWord) {}
};

class TLargeintField : public TIntegralField {
public:
  explicit TLargeintField(TComponent* owner)
      : TIntegralField(owner, ftLargeint, 8, INT64_MIN, INT64_MAX, varInt64) {}
};

class TFloatField : public TField {
public:
  explicit TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}
  int DataSize() const override { return 8; }

protected:
  TFloatField(TComponent* owner, TFieldType dataType) : TField(owner, dataType, 0) {}
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t value) override { SetAsFloatValue(value); }
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrencyValue(Currency value) override { SetAsFloatValue(value.ToDouble()); }
};

class TCurrencyField : public TFloatField {
public:
  explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) {}

protected:
  TVariant GetAsVariant() const override;
  void SetAsStringValue(const std::string& value) override;
  std::string GetText(bool displayText) const override;
};

class TBooleanField : public TField {
public:
  explicit TBooleanField(TComponent* owner) : TField(owner, ftBoolean, 0) {}
  int DataSize() const override { return 2; }

protected:
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  // "True" or "False"; setting takes either, or a leading part of one, ignoring case.
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool value) override;
};

}  // namespace orv
