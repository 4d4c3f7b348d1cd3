// Conversions of a TVariant into the value kinds of fields and parameters, kept here once for the
// whole data-set framework. Each raises EVariantTypeCastError "Could not convert variant of type
// (%s) into type (%s)" when the variant's kind does not convert (Null and Empty included) or its
// text does not parse. Reals become integers rounded halves to even; texts parse with the strict
// parsers and the settings in force; Boolean True is -1 as a number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/AnsiString.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/Variant.h"

namespace orv {

class EVariantTypeCastError : public Exception { using Exception::Exception; };

// The platform's name of a variant type code ("Integer", "String", "UnicodeString", ...).
std::string VarTypeName(TVarType varType);

// True for the integer codes (varSmallint .. varInt64, Boolean excluded).
bool VarIsOrdinal(TVarType varType);
// True for the text codes (ANSI and UTF-16).
bool VarIsText(TVarType varType);

int64_t VarToInt64(const TVariant& value);
double VarToDouble(const TVariant& value);
Currency VarToCurrency(const TVariant& value);
bool VarToBoolean(const TVariant& value);
TDateTime VarToDateTime(const TVariant& value);
// Texts: numbers as IntToStr and FloatToStr write them, money as CurrToStr, dates as
// DateTimeToStr, Boolean as "True" or "False".
std::string VarToUtf8(const TVariant& value);
std::u16string VarToWide(const TVariant& value);
AnsiString VarToAnsi(const TVariant& value);

}  // namespace orv
