// A column of a query's current row read with NULL as 0, False or empty text: how the payslip's
// readers take the columns whose NULL means nothing.
#pragma once

#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"

namespace orv {

inline double Numero(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? 0 : f->AsFloat();
}
inline Currency Denaro(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? Currency{} : f->AsCurrency();
}
inline bool Flag(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return !f->IsNull() && f->AsBoolean();
}
inline std::string Testo(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? std::string() : f->AsString();
}
inline int Intero(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  return f->IsNull() ? 0 : f->AsInteger();
}

}  // namespace orv
