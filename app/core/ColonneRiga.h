// Reading the current row of a query column by column, a NULL read as 0, False or empty text, as
// the forms and the documents show and compute what may not have been filled in.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"

namespace orv {

inline double ColonnaNumero(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? 0 : f->AsFloat();
}
inline Currency ColonnaDenaro(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? Currency{} : f->AsCurrency();
}
inline int ColonnaIntero(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? 0 : f->AsInteger();
}
inline bool ColonnaFlag(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return !f->IsNull() && f->AsBoolean();
}
inline std::string ColonnaTesto(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? std::string() : f->AsString();
}
// An amount as an edit or a cell shows it: two decimals, and the third and fourth when the amount
// holds them ("1.234,50", "7,015", "0,1234"), with the comma, so the number reader reads it back
// to the same amount and a save of what is shown never changes an amount nobody touched.
inline std::string TestoImporto(Currency importo) { return FormatFloat("#,##0.00##", importo); }
// A quantity (hours, a rate) likewise: "7,50", "7,015", "38,00".
inline std::string TestoQuantita(double valore) { return FormatFloat("0.00##", valore); }
// A column's amount as TestoImporto shows it; empty for NULL.
inline std::string ColonnaImporto(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? std::string() : TestoImporto(f->AsCurrency());
}
// "surname name" of a row's two columns, trimmed.
inline std::string ColonnaPersona(const TOrvQuery& q, const char* cognome, const char* nome) {
  return Trim(ColonnaTesto(q, cognome) + " " + ColonnaTesto(q, nome));
}
// A field as a document prints it: `testo` trimmed, between the label and the punctuation that
// exist only for it ("C.F. " + code, "(" + province + ")"); nothing at all when the trimmed text is
// empty, so that a field not filled in leaves no bare label or brackets behind.
inline std::string TestoCampo(const std::string& prima, const std::string& testo,
                              const std::string& dopo = {}) {
  const std::string dato = Trim(testo);
  return dato.empty() ? std::string() : prima + dato + dopo;
}
// The parts that are not empty once trimmed, trimmed and joined by `separatore`: a part missing
// takes no separator with it.
inline std::string UnisciCampi(std::initializer_list<std::string> parti,
                               const std::string& separatore) {
  std::string testo;
  for (const std::string& parte : parti) {
    const std::string dato = Trim(parte);
    if (dato.empty()) continue;
    if (!testo.empty()) testo += separatore;
    testo += dato;
  }
  return testo;
}
// "postcode town (province)", the parts filled in.
inline std::string TestoLocalita(const std::string& cap, const std::string& comune,
                                 const std::string& provincia) {
  return UnisciCampi({cap, comune, TestoCampo("(", provincia, ")")}, " ");
}
// "street - postcode town (province)", as the documents print an address: a part not filled in
// is left out with its dash or brackets, so that an address not known prints nothing rather than
// "- ()".
inline std::string TestoIndirizzo(const std::string& via, const std::string& cap,
                                  const std::string& comune, const std::string& provincia) {
  return UnisciCampi({via, TestoLocalita(cap, comune, provincia)}, " - ");
}
// "C.F. code", as the documents head a person's tax code.
inline std::string TestoCodiceFiscale(const std::string& codice) {
  return TestoCampo("C.F. ", codice);
}
// "Tel. number  E-mail: address", the contacts filled in.
inline std::string TestoContatti(const std::string& telefono, const std::string& email) {
  return UnisciCampi({TestoCampo("Tel. ", telefono), TestoCampo("E-mail: ", email)}, "  ");
}
// "town, date", as a letter is placed and dated.
inline std::string TestoLuogoData(const std::string& comune, const std::string& data) {
  return UnisciCampi({comune, data}, ", ");
}
// The address of a row's four columns (TestoIndirizzo).
inline std::string ColonnaIndirizzo(const TOrvQuery& q, const char* via, const char* cap,
                                    const char* comune, const char* provincia) {
  return TestoIndirizzo(ColonnaTesto(q, via), ColonnaTesto(q, cap), ColonnaTesto(q, comune),
                        ColonnaTesto(q, provincia));
}
// A date in the short date format of the settings in force; "" for NULL.
inline std::string ColonnaData(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? std::string() : DateToStr(f->AsDateTime());
}

}  // namespace orv
