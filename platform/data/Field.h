// TField: one column of a dataset as the program sees it. A field never keeps its value: it reads
// and writes the native form of its kind through its dataset (GetFieldData / SetFieldData), which
// takes it from the record buffer of the dataset's state. NULL is a missing value; the typed
// accessors then give zero, False or empty text, and AsVariant gives Null.
//
// Each kind of field (StringFields.h, NumericFields.h, DateTimeFields.h, BytesFields.h) declares
// its native form and the accessors it supports; an accessor it does not support raises
// "Cannot access field '%s' as type %s". A value a kind cannot hold raises EDatabaseError: "%s is
// not a valid value for field '%s'. The allowed range is %s to %s" for a number out of range,
// "'%s' is not a valid value for field '%s'" for a text that does not parse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/data/Component.h"
#include "platform/data/FieldType.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "platform/os/Variant.h"

namespace orv {

class TDataSet;

enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

class TField : public TComponent {
public:
  using TFieldNotifyEvent = std::function<void(TField& sender)>;
  using TFieldSetTextEvent = std::function<void(TField& sender, const std::string& text)>;

  // Leaves its dataset's field list.
  ~TField() override;

  // The dataset whose fields list holds this field; setting it moves the field between lists
  // (only while both datasets are closed).
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);

  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& name);
  // DisplayLabel is the caption; empty stands for the field name. DisplayName is the name
  // messages use: the label when set, else the field name.
  std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const std::string& label) { FDisplayLabel = label; }
  std::string DisplayName() const { return DisplayLabel(); }
  // A data field's 1-based column number in its dataset's definitions while bound; -1 for other
  // kinds; 0 while unbound.
  int FieldNo() const { return FFieldNo; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind kind);
  TFieldType DataType() const { return FDataType; }
  // Characters of a text field, bytes of a bytes field, 0 for fixed-size kinds.
  int Size() const { return FSize; }
  void SetSize(int size);
  // Bytes of the native form that GetData and SetData move.
  virtual int DataSize() const = 0;
  bool Required() const { return FRequired; }
  void SetRequired(bool required) { FRequired = required; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible) { FVisible = visible; }
  virtual bool IsBlob() const { return false; }

  // Calculated and lookup fields: where the value lies in a record buffer's calculated area
  // (its has-value byte, then DataSize bytes); the dataset sets it when it binds its fields.
  int Offset() const { return FOffset; }
  // A lookup field's value is LookupDataSet->Lookup(LookupKeyFields, the values of this
  // dataset's KeyFields, LookupResultField); "A;B" lists several fields.
  TDataSet* LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet* dataSet);
  const std::string& LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const std::string& fields) { FLookupKeyFields = fields; }
  const std::string& LookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const std::string& field) { FLookupResultField = field; }
  const std::string& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const std::string& fields) { FKeyFields = fields; }

  bool IsNull() const;
  void Clear() { SetData(nullptr); }

  // Value and AsVariant are one: the kind's own variant type (Null when NULL). Setting converts
  // the variant into the kind (VariantConvert.h); Null and Empty clear.
  TVariant Value() const { return GetAsVariant(); }
  void SetValue(const TVariant& value) { SetVarValue(value); }
  TVariant AsVariant() const { return GetAsVariant(); }
  void SetAsVariant(const TVariant& value) { SetVarValue(value); }

  // Text accessors: AsString is UTF-8, AsWideString UTF-16, AsAnsiString Windows-1252.
  std::string AsString() const { return GetAsString(); }
  void SetAsString(const std::string& value) { SetAsStringValue(value); }
  std::u16string AsWideString() const { return GetAsWideString(); }
  void SetAsWideString(const std::u16string& value) { SetAsWideStringValue(value); }
  AnsiString AsAnsiString() const { return GetAsAnsiString(); }
  void SetAsAnsiString(const AnsiString& value) { SetAsAnsiStringValue(value); }
  int32_t AsInteger() const { return GetAsInteger(); }
  void SetAsInteger(int32_t value) { SetAsIntegerValue(value); }
  int64_t AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(int64_t value) { SetAsLargeIntValue(value); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double value) { SetAsFloatValue(value); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  void SetAsCurrency(Currency value) { SetAsCurrencyValue(value); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool value) { SetAsBooleanValue(value); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime value) { SetAsDateTimeValue(value); }

  // DisplayText is the text shown, Text the text edited; both are empty for NULL. Setting Text
  // to "" clears a non-text field; any other text is parsed by the kind.
  std::string DisplayText() const { return FieldText(true); }
  std::string Text() const { return FieldText(false); }
  void SetText(const std::string& text) { SetFieldText(text); }
  // OnSetText, when set, takes the place of the kind's reading of every text given to SetText
  // (the empty one too) and stores the value itself.
  void SetOnSetText(TFieldSetTextEvent handler) { FOnSetText = std::move(handler); }

  // Runs OnValidate for a value about to be stored (its native form; nullptr for NULL). While
  // the handler runs, the field reads that value. The dataset calls it before storing.
  void Validate(const void* buffer);
  void SetOnValidate(TFieldNotifyEvent handler) { FOnValidate = std::move(handler); }

  // Copies the source's value: NULL clears, anything else goes through Value.
  virtual void Assign(const TField& source);

  // The native value through the dataset: False for NULL (buffer untouched), else True with
  // DataSize bytes written into `buffer` (which may be nullptr to test for NULL only).
  bool GetData(void* buffer) const;
  // Stores a native value (nullptr = NULL) through the dataset. A read-only field raises
  // "Field '%s' cannot be modified" outside the dataset's internal states.
  void SetData(const void* buffer);

protected:
  TField(TComponent* owner, TFieldType dataType, int size);
  // Forgets a lookup dataset that is going away.
  void Notification(TComponent* component, TOperation operation) override;

  // The accessors each kind overrides for what it supports; the defaults raise the access error,
  // except the wide and ANSI texts, which go through AsString.
  virtual TVariant GetAsVariant() const;
  virtual void SetVarValue(const TVariant& value);
  virtual std::string GetAsString() const;
  virtual void SetAsStringValue(const std::string& value);
  virtual std::u16string GetAsWideString() const;
  virtual void SetAsWideStringValue(const std::u16string& value);
  virtual AnsiString GetAsAnsiString() const;
  virtual void SetAsAnsiStringValue(const AnsiString& value);
  virtual int32_t GetAsInteger() const;
  virtual void SetAsIntegerValue(int32_t value);
  virtual int64_t GetAsLargeInt() const;
  virtual void SetAsLargeIntValue(int64_t value);
  virtual double GetAsFloat() const;
  virtual void SetAsFloatValue(double value);
  virtual Currency GetAsCurrency() const;
  virtual void SetAsCurrencyValue(Currency value);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBooleanValue(bool value);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTimeValue(TDateTime value);
  // The text of a non-NULL value; the default is AsString for both purposes.
  virtual std::string GetText(bool displayText) const;
  // Parses a non-empty text; the default is SetAsString.
  virtual void SetNonEmptyText(const std::string& text);
  // Whether SetText("") stores an empty text instead of clearing (text fields).
  virtual bool KeepsEmptyText() const { return false; }

  // Clears the field when the variant is Null or Empty and answers whether it did.
  bool ClearedBy(const TVariant& value);
  // The text parsed by `tryParse` (a platform Try parser); a text it refuses raises "'%s' is not a
  // valid value for field '%s'".
  template <typename T, typename TryParse>
  T ParseOrRefuse(const std::string& text, TryParse tryParse) const {
    T value{};
    if (!tryParse(text, value)) InvalidValue(text);
    return value;
  }

  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RangeError(const std::string& value, const std::string& min,
                               const std::string& max) const;
  [[noreturn]] void InvalidValue(const std::string& text) const;

private:
  friend class TDataSet;

  std::string FieldText(bool displayText) const;
  void SetFieldText(const std::string& text);

  TDataSet* FDataSet = nullptr;
  std::string FFieldName;
  std::string FDisplayLabel;
  int FFieldNo = 0;
  int FOffset = 0;
  TDataSet* FLookupDataSet = nullptr;
  std::string FLookupKeyFields;
  std::string FLookupResultField;
  std::string FKeyFields;
  TFieldKind FFieldKind = fkData;
  TFieldType FDataType;
  int FSize;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FVisible = true;
  TFieldNotifyEvent FOnValidate;
  TFieldSetTextEvent FOnSetText;
  bool FValidating = false;
  const void* FValidateBuffer = nullptr;  // the value OnValidate reads while FValidating
};

}  // namespace orv
