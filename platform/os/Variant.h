// TVariant: a small tagged value for callers that hand values around without knowing their type
// in advance (parameters, field values read generically). It carries one of the classic variant
// type codes and the value of that kind; nothing more (no arithmetic, no conversions).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/AnsiString.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// The type codes, with their classic numbers.
using TVarType = uint16_t;
constexpr TVarType varEmpty = 0;
constexpr TVarType varNull = 1;
constexpr TVarType varSmallint = 2;   // 16-bit signed
constexpr TVarType varInteger = 3;    // 32-bit signed
constexpr TVarType varSingle = 4;
constexpr TVarType varDouble = 5;
constexpr TVarType varCurrency = 6;   // the program's fixed-point money
constexpr TVarType varDate = 7;       // a TDateTime
constexpr TVarType varOleStr = 8;     // UTF-16 text
constexpr TVarType varBoolean = 11;
constexpr TVarType varVariant = 12;   // an element type: each item is a variant of its own
constexpr TVarType varShortInt = 16;  // 8-bit signed
constexpr TVarType varByte = 17;
constexpr TVarType varWord = 18;
constexpr TVarType varLongWord = 19;
constexpr TVarType varInt64 = 20;
constexpr TVarType varString = 256;   // ANSI text
constexpr TVarType varUString = 258;  // UTF-16 text
// Codes varStrArgFirst..varStrArgLast are the text kinds; every one of them but varUString holds
// ANSI text.
constexpr TVarType varStrArgFirst = 256;
constexpr TVarType varStrArgLast = 287;
// Flag of an array; a list of values is varArray | varVariant.
constexpr TVarType varArray = 0x2000;

class TVariant {
public:
  // An empty variant (varEmpty).
  TVariant() = default;

  static TVariant Null() { return TVariant(varNull); }
  static TVariant FromShortInt(int8_t v) { return Integral(varShortInt, v); }
  static TVariant FromSmallint(int16_t v) { return Integral(varSmallint, v); }
  static TVariant FromInteger(int32_t v) { return Integral(varInteger, v); }
  static TVariant FromInt64(int64_t v) { return Integral(varInt64, v); }
  static TVariant FromByte(uint8_t v) { return Integral(varByte, v); }
  static TVariant FromWord(uint16_t v) { return Integral(varWord, v); }
  static TVariant FromLongWord(uint32_t v) { return Integral(varLongWord, v); }
  static TVariant FromBoolean(bool v) { return Integral(varBoolean, v ? 1 : 0); }
  static TVariant FromSingle(float v) { return Real(varSingle, v); }
  static TVariant FromDouble(double v) { return Real(varDouble, v); }
  static TVariant FromDate(TDateTime v) { return Real(varDate, v); }
  static TVariant FromCurrency(Currency v) {
    TVariant result(varCurrency);
    result.FCurrency = v;
    return result;
  }
  static TVariant FromOleStr(std::u16string v) { return Wide(varOleStr, std::move(v)); }
  static TVariant FromUString(std::u16string v) { return Wide(varUString, std::move(v)); }
  static TVariant FromString(AnsiString v) { return FromText(varString, std::move(v)); }
  // ANSI text under any text code other than varUString (varStrArgFirst..varStrArgLast).
  static TVariant FromText(TVarType varType, AnsiString v) {
    TVariant result(varType);
    result.FAnsi = std::move(v);
    return result;
  }
  // A list of values (varArray | varVariant), indexed from 0.
  static TVariant FromArray(std::vector<TVariant> items) {
    TVariant result(varArray | varVariant);
    result.FItems = std::move(items);
    return result;
  }
  // A variant of a code with no value of its own (tests use it for codes nothing else makes).
  static TVariant OfType(TVarType varType) { return TVariant(varType); }

  TVarType VarType() const { return FVarType; }
  bool IsEmpty() const { return FVarType == varEmpty; }
  bool IsNull() const { return FVarType == varNull; }
  bool IsArray() const { return (FVarType & varArray) != 0; }

  // The value of the kind the code says; the others read as zero or empty.
  int64_t AsInt64() const { return FInteger; }  // the integer codes; varBoolean as 1 or 0
  bool AsBoolean() const { return FInteger != 0; }
  double AsDouble() const { return FReal; }     // varSingle, varDouble, varDate
  Currency AsCurrency() const { return FCurrency; }
  const AnsiString& AsAnsiString() const { return FAnsi; }
  const std::u16string& AsWideString() const { return FWide; }
  // The items of an array (empty for any other kind); the low bound is 0.
  const std::vector<TVariant>& Items() const { return FItems; }

  friend bool operator==(const TVariant&, const TVariant&) = default;

private:
  explicit TVariant(TVarType varType) : FVarType(varType) {}
  static TVariant Integral(TVarType varType, int64_t v) {
    TVariant result(varType);
    result.FInteger = v;
    return result;
  }
  static TVariant Real(TVarType varType, double v) {
    TVariant result(varType);
    result.FReal = v;
    return result;
  }
  static TVariant Wide(TVarType varType, std::u16string v) {
    TVariant result(varType);
    result.FWide = std::move(v);
    return result;
  }

  TVarType FVarType = varEmpty;
  int64_t FInteger = 0;
  double FReal = 0;
  Currency FCurrency;
  AnsiString FAnsi;
  std::u16string FWide;
  std::vector<TVariant> FItems;
};

}  // namespace orv
