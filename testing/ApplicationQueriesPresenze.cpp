#include "testing/ApplicationQueriesFamilies.h"

namespace orv::testing {

// The queries of the schedule and attendance (app/core/SqlPresenze.cpp).
std::vector<TApplicationQuery> PresenzeQueries() {
  return {
      // the active reasons by code (ANR is not active)
      {"Presenze.CausaliAttive",
       {},
       {"CODICE", "DESCRIZIONE"},
       {},
       {{"FER|Ferie"}, {"MAL|Malattia"}, {"ORD|Ordinario"}}},
      {"Presenze.Orario",
       {{"ID", qpInteger, "1"}},
       {"ORARIO_SETTIMANALE.*"},
       {"GIORNO", "ORA_INIZIO_1", "ORA_FINE_1", "ORA_INIZIO_2", "ORA_FINE_2", "ORE", "RIPOSO"},
       {{"1|08:00|12:00|14:00|15:00|5|False"}, {"2|08:00|13:00|NULL|NULL|5|False"}, {"7|NULL|NULL|NULL|NULL|0|True"}}},
            {"Presenze.Presenze",
       {{"ID", qpInteger, "1"}, {"DAL", qpDate, "2026-03-01"}, {"AL", qpDate, "2026-03-31"}},
       {"PRESENZE.*"},
       {"ID", "DATA_PRESENZA", "CAUSALE"},
       {{"2|2026-03-02|ORD"}, {"3|2026-03-03|MAL"}, {"4|2026-03-04|FER"}, {"5|2026-03-05|PER"}, {"8|2026-03-31|CON"}}},
  };
}

}  // namespace orv::testing
