// Checks a reference table runs on a row being posted from its grid, so a row the payslip could
// not use is refused, with a message naming the column as the grid titles it, instead of being
// stored and silently ignored. A check that fails raises Exception with the message given; the
// row stays in edit and the grid shows the message.
#pragma once

#include <string>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Exception.h"
#include "platform/os/Trim.h"

namespace orv {

// The field holds a value (a text, trimmed, not empty).
inline void RichiediValore(const TDataSet& dati, const char* campo, const std::string& messaggio) {
  const TField* f = dati.FieldByName(campo);
  if (f->IsNull() || TrimView(f->AsString()).empty()) throw Exception(messaggio);
}

// The field holds an amount or a quantity above zero.
inline void RichiediPositivo(const TDataSet& dati, const char* campo, const std::string& messaggio) {
  const TField* f = dati.FieldByName(campo);
  if (f->IsNull() || !(f->AsFloat() > 0)) throw Exception(messaggio);
}

// A code column stored as the program compares it: trimmed, upper-case, blanks inside as "_"
// (so "Non convivente" typed is stored "NON_CONVIVENTE"). Answers the code.
inline std::string NormalizzaCodice(TDataSet& dati, const char* campo) {
  TField* f = dati.FieldByName(campo);
  if (f->IsNull()) return "";
  std::string codice = AsciiUpperCase(Trim(f->AsString()));
  for (char& c : codice)
    if (c == ' ') c = '_';
  if (codice != f->AsString()) f->SetAsString(codice);
  return codice;
}

}  // namespace orv
