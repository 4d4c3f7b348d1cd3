// Text fields. TStringField holds Windows-1252 text, natively Size + 1 bytes ending in a zero
// (ftString, or ftFixedChar); TGuidField is a TStringField of 38 characters for a GUID in braces;
// TWideStringField holds UTF-16 text, natively 2 x (Size + 1) bytes ending in a zero unit. Text
// longer than Size is cut there (wide text never inside a surrogate pair); UTF-8 and UTF-16 text
// reaches an 8-bit field by the best fit into Windows-1252. An empty text is stored as an empty
// text, not as NULL. The numeric, Boolean and date accessors parse and write the text.
#pragma once

#include "platform/data/Field.h"

namespace orv {

class TStringField : public TField {
public:
  explicit TStringField(TComponent* owner, int size = 20) : TStringField(owner, ftString, size) {}
  int DataSize() const override { return Size() + 1; }
  // ftFixedChar instead of ftString.
  bool FixedChar() const { return DataType() == ftFixedChar; }

protected:
  TStringField(TComponent* owner, TFieldType dataType, int size) : TField(owner, dataType, size) {}
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  std::u16string GetAsWideString() const override;
  void SetAsWideStringValue(const std::u16string& value) override;
  AnsiString GetAsAnsiString() const override;
  void SetAsAnsiStringValue(const AnsiString& value) override;
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t value) override;
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double value) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime value) override;
  bool KeepsEmptyText() const override { return true; }
};

// A TStringField of type ftFixedChar.
class TFixedCharField : public TStringField {
public:
  explicit TFixedCharField(TComponent* owner, int size = 20)
      : TStringField(owner, ftFixedChar, size) {}
};

class TGuidField : public TStringField {
public:
  explicit TGuidField(TComponent* owner) : TStringField(owner, ftGuid, 38) {}
};

class TWideStringField : public TField {
public:
  explicit TWideStringField(TComponent* owner, int size = 20)
      : TField(owner, ftWideString, size) {}
  int DataSize() const override { return 2 * (Size() + 1); }

protected:
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& value) override;
  std::u16string GetAsWideString() const override;
  void SetAsWideStringValue(const std::u16string& value) override;
  AnsiString GetAsAnsiString() const override;
  void SetAsAnsiStringValue(const AnsiString& value) override;
  bool KeepsEmptyText() const override { return true; }
};

}  // namespace orv
