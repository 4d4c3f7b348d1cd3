/*
 * Converts a variant by testing its type code branch by branch and reading it with the accessor
 * that fits. Text goes through TextOf to a parser, other kinds convert directly, and whatever
 * matches no branch or fails to parse drops to the CastError at the end. The functions share no
 * state but build on one another: money and dates from numbers go through VarToDouble, and wide
 * and ANSI results of non-text values go through VarToUtf8.
 */
#include "platform/data/VariantConvert.h"

#include <cmath>

#include "platform/data/DataTexts.h"
#include "platform/data/SameName.h"
#include "platform/os/Format.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

// Being noreturn, it can end a function that returns a value without a return statement after it.
[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantTypeCastError(
      Format(DataTexts::SVarTypeCastError, {VarTypeName(from), VarTypeName(to)}));
}

// Dates count as reals here, so a caller that treats them differently has to test varDate itself,
// as VarToBoolean does.
bool IsReal(TVarType t) { return t == varSingle || t == varDouble || t == varDate; }

// The text of a text variant as UTF-8 (the parsers read UTF-8).
std::string TextOf(const TVariant& value) {
  return value.VarType() == varOleStr || value.VarType() == varUString
             ? WideToUtf8(value.AsWideString())
             : AnsiToUtf8(value.AsAnsiString());
}

}  // namespace

std::string VarTypeName(TVarType varType) {
  switch (varType) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    case varVariant: return "Variant";
    default:
      // Clearing the array flag before the recursion makes it stop after one step: varArray |
      // varInteger gives "Array Integer".
      if (varType & varArray) return "Array " + VarTypeName(varType & ~varArray);
      return "Unknown";
  }
}

bool VarIsOrdinal(TVarType t) {
  return t == varSmallint || t == varInteger || t == varShortInt || t == varByte ||
         t == varWord || t == varLongWord || t == varInt64;
}

bool VarIsText(TVarType t) {
  return t == varOleStr || (t >= varStrArgFirst && t <= varStrArgLast);
}

int64_t VarToInt64(const TVariant& value) {
  TVarType t = value.VarType();
  if (VarIsOrdinal(t)) return value.AsInt64();
  if (t == varBoolean) return value.AsBoolean() ? -1 : 0;
  // A value that Round rejects with EInvalidOp leaves as a cast error, so the caller sees the same
  // exception as for a wrong kind.
  try {
    if (IsReal(t)) return Round(value.AsDouble());
    if (t == varCurrency) return Round(value.AsCurrency().ToDouble());
  } catch (const EInvalidOp&) {
    CastError(t, varInt64);
  }
  if (VarIsText(t)) {
    int64_t result;
    if (TryStrToInt64(TextOf(value), result)) return result;
  }
  CastError(t, varInt64);
}

double VarToDouble(const TVariant& value) {
  TVarType t = value.VarType();
  // Beyond 2^53 a double cannot hold every integer: 9007199254740993 becomes 9007199254740992.
  if (VarIsOrdinal(t)) return static_cast<double>(value.AsInt64());
  if (t == varBoolean) return value.AsBoolean() ? -1 : 0;
  if (IsReal(t)) return value.AsDouble();
  if (t == varCurrency) return value.AsCurrency().ToDouble();
  if (VarIsText(t)) {
    double result;
    if (TryStrToFloat(TextOf(value), result)) return result;
  }
  CastError(t, varDouble);
}

Currency VarToCurrency(const TVariant& value) {
  TVarType t = value.VarType();
  // Returned before any other test, so money never passes through a double here.
  if (t == varCurrency) return value.AsCurrency();
  try {
    if (VarIsText(t)) {
      double amount;
      if (TryStrToCurr(TextOf(value), amount)) return Currency::FromDouble(amount);
      // Passes the handler below untouched, since EVariantTypeCastError derives from Exception and
      // not from EMathError.
      CastError(t, varCurrency);
    }
    if (VarIsOrdinal(t) || t == varBoolean || IsReal(t))
      return Currency::FromDouble(VarToDouble(value));
  } catch (const EMathError&) {
    CastError(t, varCurrency);
  }
  CastError(t, varCurrency);
}

bool VarToBoolean(const TVariant& value) {
  TVarType t = value.VarType();
  if (t == varBoolean || VarIsOrdinal(t)) return value.AsInt64() != 0;
  // A date is kept out and ends in the cast error: it has no truth value.
  if (IsReal(t) && t != varDate) return value.AsDouble() != 0;
  if (t == varCurrency) return value.AsCurrency().Value != 0;
  if (VarIsText(t)) {
    std::string text = TextOf(value);
    // The words are tried before the number, in any ASCII case: "TRUE" gives true, "0" false and
    // "-1" true.
    if (SameAsciiText(text, "True")) return true;
    if (SameAsciiText(text, "False")) return false;
    int64_t number;
    if (TryStrToInt64(text, number)) return number != 0;
  }
  CastError(t, varBoolean);
}

TDateTime VarToDateTime(const TVariant& value) {
  TVarType t = value.VarType();
  // The number becomes the date value as it stands. Boolean is not accepted, although VarToDouble
  // would convert it.
  if (IsReal(t) || VarIsOrdinal(t)) return VarToDouble(value);
  if (t == varCurrency) return value.AsCurrency().ToDouble();
  if (VarIsText(t)) {
    TDateTime result;
    if (TryStrToDateTime(TextOf(value), result)) return result;
  }
  CastError(t, varDate);
}

std::string VarToUtf8(const TVariant& value) {
  TVarType t = value.VarType();
  if (VarIsText(t)) return TextOf(value);
  if (VarIsOrdinal(t)) return IntToStr(value.AsInt64());
  if (t == varBoolean) return value.AsBoolean() ? "True" : "False";
  // Spelled out instead of calling IsReal, which would write a date as a plain number.
  if (t == varSingle || t == varDouble) return FloatToStr(value.AsDouble());
  if (t == varCurrency) return CurrToStr(value.AsCurrency().ToDouble());
  if (t == varDate) return DateTimeToStr(value.AsDouble());
  // VarToWide and VarToAnsi also end here for a kind without a text, so their error names
  // UnicodeString as the target too.
  CastError(t, varUString);
}

std::u16string VarToWide(const TVariant& value) {
  TVarType t = value.VarType();
  // Returned as stored, so an unpaired surrogate survives; by way of UTF-8 it would become U+FFFD.
  if (t == varOleStr || t == varUString) return value.AsWideString();
  if (VarIsText(t)) return AnsiToWide(value.AsAnsiString());
  return Utf8ToWide(VarToUtf8(value));
}

AnsiString VarToAnsi(const TVariant& value) {
  TVarType t = value.VarType();
  if (t == varOleStr || t == varUString) return WideToAnsi(value.AsWideString());
  if (VarIsText(t)) return value.AsAnsiString();
  return Utf8ToAnsi(VarToUtf8(value));
}

}  // namespace orv
