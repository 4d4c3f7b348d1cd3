/*
 * Lists the reference table queries with their parameters and expected rows, as a new vector on
 * each call. The same statement may appear several times with other parameters, each entry being a
 * separate case with its own result.
 */
#include "testing/ApplicationQueriesFamilies.h"

namespace orv::testing {

// The queries of the reference tables (app/core/SqlRiferimenti.cpp).
std::vector<TApplicationQuery> RiferimentiQueries() {
  // Riferimenti.FestivitaFissa is asked four times to cover the range of years: holiday 4 has
  // ANNO_AL 1976, so November gives no row for 2026 (an empty list of runs) and one for 1970.
  // Holiday 2 has ANNO_AL 0 and is still found in 2026, so 0 leaves the range open just as NULL
  // does for holidays 5 and 6. Rows with equal ORDINE in Riferimenti.VociPaga (ANT and PB, both 1)
  // stand in separate runs, so their order is checked as well, while levels B and BS share a run
  // and may swap.
  return {
      {"Riferimenti.Livelli",
       {},
       {"CODICE", "DESCRIZIONE"},
       {},
       {{"A|Livello A"}, {"AS|Livello A super"}, {"B|Livello B", "BS|Livello B super"}}},
      {"Riferimenti.MinimoCCNL",
       {{"L", qpText, "BS"}, {"T", qpText, "NON CONVIVENTE"}, {"TR", qpText, "ORARIA"}, {"D", qpDate, "2026-03-10"}},
       {"DECORRENZA", "MINIMO", "INDENNITA"},
       {},
       {{"2026-01-01|7.6|0"}, {"2024-01-01|7.3|0"}}},
      {"Riferimenti.CausaliPresenza",
       {},
       {"ID", "CODICE", "DESCRIZIONE", "RETRIBUITA", "ORE_CONTRIBUTIVE", "INCIDE_FERIE", "INCIDE_13", "INCIDE_TFR", "ATTIVA", "ORDINE"},
       {},
       {{"1|ORD|Ordinario|True|True|True|True|True|True|1"}, {"3|FER|Ferie|True|True|True|True|True|True|2"}, {"4|ANR|Assenza non retribuita|False|False|False|False|False|False|3"}, {"2|MAL|Malattia|True|True|False|True|True|True|3"}}},
      {"Riferimenti.Festivita",
       {},
       {"ID", "DESCRIZIONE", "GIORNO", "MESE", "ANNO_DAL", "ANNO_AL", "MOBILE", "NAZIONALE", "PATRONO", "ATTIVA"},
       {},
       {{"3|Pasqua|NULL|NULL|0|NULL|True|True|False|True"}, {"1|Capodanno|1|1|0|NULL|False|True|False|True"}, {"2|Festa della Liberazione|25|4|0|0|False|True|False|True"}, {"4|Festa dell'Unità nazionale|4|11|0|1976|False|True|False|True"}, {"6|Immacolata Concezione|8|12|0|NULL|False|True|False|True"}, {"5|Santo Stefano|26|12|0|NULL|False|True|False|True"}}},
      {"Riferimenti.FestivitaFissa",
       {{"M", qpInteger, "4"}, {"A", qpInteger, "2026"}},
       {"GIORNO", "DESCRIZIONE"},
       {},
       {{"25|Festa della Liberazione"}}},
      // two in one month, in no order the statement asks for
      {"Riferimenti.FestivitaFissa",
       {{"M", qpInteger, "12"}, {"A", qpInteger, "2026"}},
       {"GIORNO", "DESCRIZIONE"},
       {},
       {{"26|Santo Stefano", "8|Immacolata Concezione"}}},
      // a holiday that ended in 1976
      {"Riferimenti.FestivitaFissa",
       {{"M", qpInteger, "11"}, {"A", qpInteger, "2026"}},
       {"GIORNO", "DESCRIZIONE"},
       {},
       {}},
      {"Riferimenti.FestivitaFissa",
       {{"M", qpInteger, "11"}, {"A", qpInteger, "1970"}},
       {"GIORNO", "DESCRIZIONE"},
       {},
       {{"4|Festa dell'Unità nazionale"}}},
      {"Riferimenti.ContributiDomestici",
       {},
       {"CONTRIBUTI_DOMESTICI.*"},
       {"ID", "ANNO", "TIPO_FASCIA", "TEMPO_DETERMINATO", "CUAF"},
       {{"1|2026|F1|False|True"}, {"2|2026|F2|False|True"}, {"3|2026|F4|False|True"}, {"5|2026|F1|True|True"}, {"4|2025|F1|False|True"}}},
      {"Riferimenti.VociPaga",
       {},
       {"TIPI_VOCE_PAGA.*"},
       {"ID", "CODICE", "ORDINE"},
       {{"2|ANT|1"}, {"3|PB|1"}, {"4|BON|2"}, {"1|RIMB|2"}, {"5|VEC|3"}}},
  };
}

}  // namespace orv::testing
