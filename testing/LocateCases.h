// Rows and searches for Locate and Lookup, shared by every dataset that searches: the test
// dataset of the framework and the engine's datasets fill a table (ID integer, COGNOME text of 20,
// NOME text of 20) with LocateRows() and run each case.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/os/Variant.h"

namespace orv::testing {

struct TLocateRow {
  int Id;
  const char* Cognome;
  std::optional<std::string> Nome;  // nullopt: NULL
};

inline const std::vector<TLocateRow>& LocateRows() {
  static const std::vector<TLocateRow> rows = {
      {1, "Rossi", "Mario"},  {2, "ROSSI", "Anna"},    {3, "perché", "Luca"},
      {4, "Bianchi", std::nullopt}, {5, "Rossetti", "Paolo"}, {6, "Verdi", "Anna"},
  };
  return rows;
}

struct TLocateCase {
  const char* Name;
  const char* KeyFields;
  TVariant KeyValues;
  TLocateOptions Options;
  int FoundId;  // 0: not found
};

inline TVariant Text(const char16_t* text) { return TVariant::FromUString(text); }

inline const std::vector<TLocateCase>& LocateCases() {
  static const std::vector<TLocateCase> cases = {
      {"exact", "COGNOME", Text(u"Rossi"), 0, 1},
      {"exact upper case", "COGNOME", Text(u"ROSSI"), 0, 2},
      {"case differs", "COGNOME", Text(u"rossi"), 0, 0},
      {"case ignored", "COGNOME", Text(u"rossi"), loCaseInsensitive, 1},
      {"accent differs", "COGNOME", Text(u"perche"), 0, 0},
      {"accent kept when ignoring case", "COGNOME", Text(u"perche"), loCaseInsensitive, 0},
      {"accent and case ignored", "COGNOME", Text(u"PERCHÉ"), loCaseInsensitive, 3},
      {"partial", "COGNOME", Text(u"Ros"), loPartialKey, 1},
      {"partial further", "COGNOME", Text(u"Rosse"), loPartialKey, 5},
      {"partial case differs", "COGNOME", Text(u"ros"), loPartialKey, 0},
      {"both options", "COGNOME", Text(u"ros"), loCaseInsensitive | loPartialKey, 1},
      {"whole key only without partial", "COGNOME", Text(u"Ros"), 0, 0},
      {"two fields", "COGNOME;NOME",
       TVariant::FromArray({Text(u"ROSSI"), Text(u"Anna")}), 0, 2},
      {"two fields, one differs", "COGNOME;NOME",
       TVariant::FromArray({Text(u"Rossi"), Text(u"Anna")}), 0, 0},
      {"null key finds NULL", "NOME", TVariant::Null(), 0, 4},
      {"absent", "COGNOME", Text(u"Neri"), 0, 0},
      {"integer key", "ID", TVariant::FromInteger(5), 0, 5},
      {"text key converted to the field's type", "ID", Text(u"6"), 0, 6},
  };
  return cases;
}

}  // namespace orv::testing
