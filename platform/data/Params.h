// The parameters of a query: TParam holds one named value with its declared field type, TParams
// the list. A text's parameters are made from its ":name" references (ParseSQL, which finds them
// exactly as the engine's lexer binds them), and names compare ignoring ASCII case only, as the
// lexer binds, so the parameter found by name is the one a reference binds to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/FieldType.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "platform/os/Variant.h"

namespace orv {

class TComponent;

class TParam {
public:
  explicit TParam(std::string name = {}, TFieldType dataType = ftUnknown)
      : FName(std::move(name)), FDataType(dataType) {}

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name) { FName = name; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType dataType) { FDataType = dataType; }
  // Whether a value was given explicitly (every setter marks it).
  bool Bound() const { return FBound; }
  void SetBound(bool bound) { FBound = bound; }

  // The value as a variant, Null when none. Setting it marks the parameter bound; a parameter of
  // type ftUnknown takes the variant's type (Null and Empty leave it unknown).
  const TVariant& Value() const { return FValue; }
  void SetValue(const TVariant& value);
  bool IsNull() const { return FValue.IsNull() || FValue.IsEmpty(); }
  // Drops the value; the type and Bound stay.
  void Clear() { FValue = TVariant::Null(); }
  // Copies name, type, value and Bound.
  void Assign(const TParam& source);

  // Typed access. A getter converts the value (VariantConvert.h; NULL reads as zero or empty);
  // a setter stores the value and sets the type named beside it and Bound.
  int32_t AsInteger() const;
  void SetAsInteger(int32_t value);             // ftInteger, varInteger
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t value);            // ftLargeint, varInt64
  double AsFloat() const;
  void SetAsFloat(double value);                // ftFloat, varDouble
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);           // ftCurrency, varCurrency
  bool AsBoolean() const;
  void SetAsBoolean(bool value);                // ftBoolean, varBoolean
  std::string AsString() const;
  void SetAsString(const std::string& value);   // ftString, varUString (UTF-16 kept)
  std::u16string AsWideString() const;
  void SetAsWideString(const std::u16string& value);  // ftWideString, varUString
  TDateTime AsDate() const { return AsDateTime(); }
  void SetAsDate(TDateTime value);              // ftDate, varDate
  TDateTime AsTime() const { return AsDateTime(); }
  void SetAsTime(TDateTime value);              // ftTime, varDate
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);          // ftDateTime, varDate
  AnsiString AsMemo() const;
  void SetAsMemo(const AnsiString& value);      // ftMemo, varString (8-bit text)
  std::u16string AsWideMemo() const { return AsWideString(); }
  void SetAsWideMemo(const std::u16string& value);    // ftWideMemo, varUString
  // The bytes of a BLOB.
  AnsiString AsBlob() const { return AsMemo(); }
  void SetAsBlob(const AnsiString& value);      // ftBlob, varString

private:
  void Set(TFieldType dataType, TVariant value);

  std::string FName;
  TFieldType FDataType;
  TVariant FValue = TVariant::Null();
  bool FBound = false;
};

class TParams {
public:
  // `owner` (may be null) names the component in error messages.
  explicit TParams(const TComponent* owner = nullptr) : FOwner(owner) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  TParam& Items(int index) const { return *FItems.at(index); }
  // The first parameter of that name (ASCII case ignored); nullptr when none.
  TParam* FindParam(const std::string& name) const;
  // The same, raising "Parameter '%s' not found" when none.
  TParam& ParamByName(const std::string& name) const;
  // Appends a parameter of that name and type.
  TParam& CreateParam(TFieldType dataType, const std::string& name);
  void Clear() { FItems.clear(); }
  // Makes this list a copy of `source`.
  void Assign(const TParams& source);
  // Each parameter of this list that `source` has by name takes its value, type and Bound.
  void AssignValues(const TParams& source);
  // The parameter names of `sql` (ParamScanner.h), one per name (ASCII case ignored, the first
  // spelling kept) in order of first appearance. With `doCreate` each name not yet in the list
  // is appended as an ftUnknown parameter. Never raises.
  std::vector<std::string> ParseSQL(const std::string& sql, bool doCreate);
  // Makes the list hold one parameter per name of `names`, in that order: a parameter already
  // present under a name (ASCII case ignored) stays the same object with its name, type and
  // value; a new name gets an ftUnknown parameter; the others are freed.
  void Rebuild(const std::vector<std::string>& names);

private:
  const TComponent* FOwner;
  std::vector<std::unique_ptr<TParam>> FItems;
};

}  // namespace orv
