// The Italian tax code (codice fiscale) as the registries keep and check it.
//
// A person's code has 16 characters: three letters of the surname, three of the first name, the
// year's two digits, the month's letter (A B C D E H L M P R S T), the day's two digits (plus 40
// for a woman), the town's letter and three digits, and a check letter worked out from the first
// fifteen. When two people would share a code, digits of the numeric places are replaced, from
// the right, by L M N P Q R S T U V (for 0 to 9): such a code is as valid, its check letter
// worked out on the characters as they stand. A company's code (its partita IVA) and a
// provisional one are 11 digits, the last a check digit.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// The longest code is 16 characters; its edit takes as many again for blanks typed between its
// parts ("RSS MRA 85T10 A562S"), which the stored code drops.
inline constexpr size_t kLunghezzaCodiceFiscale = 16;
inline constexpr int kLunghezzaCodiceFiscaleDigitato = 2 * kLunghezzaCodiceFiscale;

// The code as stored: every blank dropped, also between its parts, letters in upper case.
std::string CodiceFiscaleNormalizzato(std::string_view testo);

// Whether `codice` (as stored) is a person's code of the right form whose check letter matches,
// or 11 digits whose check digit matches; anything else is not.
bool CodiceFiscaleValido(std::string_view codice);

}  // namespace orv
