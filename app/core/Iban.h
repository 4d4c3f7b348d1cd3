// The check of an IBAN (ISO 13616): the country's two letters, two check digits, then the
// account's letters and digits, 15 to 34 characters in all; moved so that the first four come
// last and each letter read as 10 to 35, the whole is a number whose remainder by 97 is 1.
#pragma once

#include <string_view>

namespace orv {

// Whether `iban`, without blanks and in upper case, has that form and passes the check.
bool IbanValido(std::string_view iban);

}  // namespace orv
