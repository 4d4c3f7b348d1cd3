#include "app/core/Iban.h"

namespace orv {

namespace {

bool Lettera(char c) { return c >= 'A' && c <= 'Z'; }
bool Cifra(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IbanValido(std::string_view iban) {
  if (iban.size() < 15 || iban.size() > 34) return false;
  if (!Lettera(iban[0]) || !Lettera(iban[1]) || !Cifra(iban[2]) || !Cifra(iban[3])) return false;
  // The remainder worked out a character at a time, so the number never needs to be held.
  int resto = 0;
  for (size_t i = 0; i < iban.size(); ++i) {
    const char c = iban[(i + 4) % iban.size()];
    if (Cifra(c)) {
      resto = (resto * 10 + (c - '0')) % 97;
    } else if (Lettera(c)) {
      resto = (resto * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return resto == 1;
}

}  // namespace orv
