// Numbers laid out by a picture such as "0.00" or "#,##0.00", with the separators of the format
// settings in force.
//
// The picture holds digit places and at most one decimal point: "0" is a digit that is always
// written, "#" one written only when it is not a leading or trailing zero; a "," anywhere before
// the point groups the whole part by thousands. The value is rounded to the decimal places the
// picture has, halves away from zero; a negative value that does not round to zero keeps its "-".
// A picture with any other character raises EConvertError "Format '%s' invalid".
#pragma once

#include <string>
#include <string_view>

#include "platform/os/Currency.h"

namespace orv {

// A double is rounded from the decimal of its 17 significant digits (FloatToDecimal), so 0.125
// with "0.00" is "0,13". NaN and the infinities give "NAN", "INF" and "-INF".
std::string FormatFloat(std::string_view picture, double value);
// A money amount is rounded from its exact four decimals, so 28.0450 with "0.00" is "28,05".
std::string FormatFloat(std::string_view picture, Currency value);

}  // namespace orv
