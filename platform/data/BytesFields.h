// Byte fields: TBytesField (ftBytes) and TVarBytesField (ftVarBytes) both keep exactly Size bytes
// natively, with no stored length, so a value reads back as all Size bytes (a shorter value is
// padded with zeros, a longer one cut). AsAnsiString and AsVariant (varString) carry the bytes as
// they stand; AsString reads them as Windows-1252 text.
#pragma once

#include "platform/data/Field.h"

namespace orv {

class TBytesField : public TField {
public:
  explicit TBytesField(TComponent* owner, int size = 16) : TBytesField(owner, ftBytes, size) {}
  int DataSize() const override { return Size(); }

protected:
  TBytesField(TComponent* owner, TFieldType dataType, int size) : TField(owner, dataType, size) {}
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override { return AnsiToUtf8(GetAsAnsiString()); }
  void SetAsStringValue(const std::string& value) override {
    SetAsAnsiStringValue(Utf8ToAnsi(value));
  }
  AnsiString GetAsAnsiString() const override;
  void SetAsAnsiStringValue(const AnsiString& value) override;
};

class TVarBytesField : public TBytesField {
public:
  explicit TVarBytesField(TComponent* owner, int size = 16)
      : TBytesField(owner, ftVarBytes, size) {}
};

}  // namespace orv
