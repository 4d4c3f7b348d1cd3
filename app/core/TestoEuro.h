// Money as the windows write it inside a sentence: the amount with a thousands dot, a decimal
// comma and two decimals, then " EUR" ("1.053,39 EUR"; "-12,50 EUR").
#pragma once

#include <string>

#include "platform/os/Currency.h"
#include "platform/os/FormatFloat.h"

namespace orv {

inline std::string TestoEuro(Currency importo) { return FormatFloat("#,##0.00", importo) + " EUR"; }
inline std::string TestoEuro(double importo) { return FormatFloat("#,##0.00", importo) + " EUR"; }

}  // namespace orv
