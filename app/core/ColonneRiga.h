// Reading the current row of a query column by column, a NULL read as 0, False or empty text, as
// the forms and the documents show and compute what may not have been filled in.
#pragma once

#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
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
// "surname name" of a row's two columns, trimmed.
inline std::string ColonnaPersona(const TOrvQuery& q, const char* cognome, const char* nome) {
  return Trim(ColonnaTesto(q, cognome) + " " + ColonnaTesto(q, nome));
}
// "street - postcode town (province)", as the documents print an address: a part not filled in
// is left out with its dash or brackets, so that an address not known prints nothing rather than
// "- ()".
inline std::string TestoIndirizzo(const std::string& via, const std::string& cap,
                                  const std::string& comune, const std::string& provincia) {
  const std::string sigla = Trim(provincia);
  std::string luogo = Trim(Trim(cap) + " " + Trim(comune));
  if (!sigla.empty()) luogo = Trim(luogo + " (" + sigla + ")");
  const std::string strada = Trim(via);
  if (strada.empty() || luogo.empty()) return strada + luogo;
  return strada + " - " + luogo;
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
