#include "app/core/CodiceFiscale.h"

#include <array>
#include <string>

#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

constexpr std::string_view kMesi = "ABCDEHLMPRST";
// The letters that stand for 0 to 9 in the numeric places of a person's code.
constexpr std::string_view kOmocodia = "LMNPQRSTUV";

// The digit a numeric place of a person's code holds, its letter read back; -1 for neither.
int CifraNumerica(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  const size_t posto = kOmocodia.find(c);
  return posto == std::string_view::npos ? -1 : static_cast<int>(posto);
}

// What a character in the first, third, fifth... place adds to the check sum; a digit counts as
// the letter of its rank (0 as A). In the even places a character adds its rank itself.
constexpr std::array<int, 26> kValoriDispari = {1,  0,  5,  7,  9,  13, 15, 17, 19,
                                                21, 2,  4,  18, 20, 11, 3,  6,  8,
                                                12, 14, 16, 10, 22, 25, 24, 23};

char LetteraDiControllo(std::string_view primi15) {
  int somma = 0;
  for (size_t i = 0; i < 15; ++i) {
    const char c = primi15[i];
    const int rango = IsAsciiDigit(c) ? c - '0' : c - 'A';
    somma += i % 2 == 0 ? kValoriDispari[static_cast<size_t>(rango)] : rango;
  }
  return static_cast<char>('A' + somma % 26);
}

bool CodicePersonaValido(std::string_view codice) {
  for (const size_t i : {0, 1, 2, 3, 4, 5, 11, 15})
    if (!IsAsciiUpper(codice[i])) return false;
  for (const size_t i : {6, 7, 9, 10, 12, 13, 14})
    if (CifraNumerica(codice[i]) < 0) return false;
  if (kMesi.find(codice[8]) == std::string_view::npos) return false;
  const int giorno = CifraNumerica(codice[9]) * 10 + CifraNumerica(codice[10]);
  if ((giorno < 1 || giorno > 31) && (giorno < 41 || giorno > 71)) return false;
  return codice[15] == LetteraDiControllo(codice);
}

// The first ten digits add up, those in the even places doubled (less 9 above 9); the check
// digit brings the sum to a multiple of ten.
bool CodiceNumericoValido(std::string_view codice) {
  int somma = 0;
  for (size_t i = 0; i < 11; ++i)
    if (!IsAsciiDigit(codice[i])) return false;
  for (size_t i = 0; i < 10; ++i) {
    int cifra = codice[i] - '0';
    if (i % 2 == 1) {
      cifra *= 2;
      if (cifra > 9) cifra -= 9;
    }
    somma += cifra;
  }
  return (10 - somma % 10) % 10 == codice[10] - '0';
}

}  // namespace

std::string CodiceFiscaleNormalizzato(std::string_view testo) {
  std::string codice = AsciiUpperCase(testo);
  std::erase_if(codice, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  return codice;
}

bool CodiceFiscaleValido(std::string_view codice) {
  if (codice.size() == 16) return CodicePersonaValido(codice);
  if (codice.size() == 11) return CodiceNumericoValido(codice);
  return false;
}

}  // namespace orv
