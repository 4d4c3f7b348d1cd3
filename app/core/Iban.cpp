#include "app/core/Iban.h"

#include "platform/os/AsciiCase.h"

namespace orv {

bool IbanValido(std::string_view iban) {
  if (iban.size() < 15 || iban.size() > 34) return false;
  if (!IsAsciiUpper(iban[0]) || !IsAsciiUpper(iban[1]) || !IsAsciiDigit(iban[2]) ||
      !IsAsciiDigit(iban[3]))
    return false;
  // The remainder worked out a character at a time, so the number never needs to be held.
  int resto = 0;
  for (size_t i = 0; i < iban.size(); ++i) {
    const char c = iban[(i + 4) % iban.size()];
    if (IsAsciiDigit(c)) {
      resto = (resto * 10 + (c - '0')) % 97;
    } else if (IsAsciiUpper(c)) {
      resto = (resto * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return resto == 1;
}

}  // namespace orv
