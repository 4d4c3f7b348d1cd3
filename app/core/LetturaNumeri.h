// The one reader of the numbers typed into the program's edits and grid cells (pay, hours, days,
// amounts, rates, years). It reads what the program itself shows and what an Italian user writes:
// a decimal comma with or without thousands dots ("1.053,39", "1053,39", "7,01"), thousands dots
// alone in groups of three ("1.000.000"), and a lone decimal point where it cannot be a thousands
// separator ("7.01", "50.5"). One point before three digits ("7.015") reads either way: where the
// field takes both readings it is refused, naming both ways to write it ("scrivere 7,015 oppure
// 7.015,00"); a whole-number field reads thousands, and a field whose bound the thousands reading
// passes reads the decimal point. Anything else, a negative value where the field allows none, more
// decimals than the field keeps and a value beyond the field's bound is refused with a message
// naming the field ("Paga oraria: importo non valido."); a quantity written as a time of day is
// told how to write it ("Ore Ord: valore non valido (scrivere 8,5 e non 8:30)."). Nothing here
// touches a widget: a refusal travels as ENumeroNonValido, which names the control to put the focus
// on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/DatoNonValido.h"
#include "platform/os/Currency.h"

namespace orv {

// How a field's text is read and bounded.
struct TCampoNumero {
  enum TGenere : uint8_t {
    Importo,   // money (Decimali four, as amounts are kept): "importo non valido"
    Quantita,  // hours, rates, indexes: "valore non valido"
    Intero,    // days, years, orders, no fractional part: "valore non valido"
  };

  std::string Nome;  // the field's name at the head of the message
  TGenere Genere = Importo;
  double Minimo = 0;         // below 0 where the field may be negative
  double Massimo = 999999.99;
  std::optional<double> SeVuoto = 0.0;  // the value of an empty text; none: empty is refused
  int Decimali = 4;                     // the most decimals read (0 to 6)
};

// The usual fields: money (0 to 999.999,99), signed money (a deduction or an adjustment), hours
// of a day (0 to 24), hours of a week (0 to 168), days up to `massimo`, a year (1900 to 2100,
// never empty), any other quantity from `minimo` to `massimo`; each reads up to four decimals.
TCampoNumero CampoImporto(std::string nome);
TCampoNumero CampoImportoConSegno(std::string nome);
TCampoNumero CampoOreGiorno(std::string nome);
TCampoNumero CampoOreSettimana(std::string nome);
TCampoNumero CampoGiorni(std::string nome, int massimo);
TCampoNumero CampoAnno(std::string nome = "Anno");
TCampoNumero CampoQuantita(std::string nome, double minimo, double massimo);

// The value of `testo` (trimmed first) under `campo`; nothing when it is refused, with the
// message in `errore` when given.
std::optional<double> LeggiNumero(std::string_view testo, const TCampoNumero& campo,
                                  std::string* errore = nullptr);

// A refused number: Message is the text to show, Controllo the object name of the control (or
// the column title of a grid cell) that holds it.
class ENumeroNonValido : public EDatoNonValido {
public:
  using EDatoNonValido::EDatoNonValido;
};

// The raising reads: the value of `testo` under `campo`, or ENumeroNonValido naming `controllo`.
double Leggi(std::string_view testo, const TCampoNumero& campo, const std::string& controllo);
Currency LeggiImporto(std::string_view testo, const TCampoNumero& campo,
                      const std::string& controllo);
int32_t LeggiIntero(std::string_view testo, const TCampoNumero& campo,
                    const std::string& controllo);

}  // namespace orv
