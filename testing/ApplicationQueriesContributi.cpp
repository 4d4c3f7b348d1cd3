/*
 * Lists the contribution queries with their parameters and expected rows, as a new vector on each
 * call; ApplicationQueries moves the entries into the full list and ExpectResult checks the rows.
 */
#include "testing/ApplicationQueriesFamilies.h"

namespace orv::testing {

// The queries of the quarterly contributions (app/core/SqlContributi.cpp).
std::vector<TApplicationQuery> ContributiQueries() {
  // An empty fourth member means the rows show all the columns. Where two rows stand in separate
  // runs their order is checked: Contributi.UltimaRiga must give ID 4 before ID 2, while {"4",
  // "2"} in one run would accept either order. The rows after the first matter too, since
  // ExpectResult compares the total count, so a statement that returned only the newest row would
  // fail here.
  return {
      // the first quarter of 2026 of relationship 1 is recorded twice: the newer row has the notice
      {"Contributi.FileAvviso",
       {{"R", qpInteger, "1"}, {"A", qpInteger, "2026"}, {"T", qpInteger, "1"}},
       {"FILE_AVVISO_PAGOPA"},
       {},
       {{"avviso_2026_1.pdf"}, {"NULL"}}},
      {"Contributi.FileRicevuta",
       {{"R", qpInteger, "1"}, {"A", qpInteger, "2025"}, {"T", qpInteger, "4"}},
       {"FILE_RICEVUTA_PAGOPA"},
       {},
       {{"ricevuta_2025_4.pdf"}}},
      {"Contributi.DaPagare",
       {},
       {"N"},
       {},
       {{"2"}}},
      {"Contributi.UltimaRiga",
       {{"ID", qpInteger, "1"}, {"A", qpInteger, "2026"}, {"T", qpInteger, "1"}},
       {"ID"},
       {},
       {{"4"}, {"2"}}},
      {"Contributi.Stato",
       {{"ID", qpInteger, "1"}, {"A", qpInteger, "2026"}, {"T", qpInteger, "1"}},
       {"PAGATO", "DATA_PAGAMENTO"},
       {},
       {{"True|2026-03-05"}, {"False|NULL"}}},
      {"Contributi.Avviso",
       {{"R", qpInteger, "1"}, {"A", qpInteger, "2026"}, {"T", qpInteger, "1"}},
       {"CODICE_AVVISO_PAGOPA", "FILE_AVVISO_PAGOPA", "IMPORTO_PAGOPA"},
       {},
       {{"301000000000000002|avviso_2026_1.pdf|285"}, {"NULL|NULL|NULL"}}},
      {"Contributi.Ricevuta",
       {{"R", qpInteger, "1"}, {"A", qpInteger, "2026"}, {"T", qpInteger, "1"}},
       {"FILE_RICEVUTA_PAGOPA", "RIF_PAGAMENTO_PAGOPA", "IMPORTO_VERSATO", "DATA_PAGAMENTO"},
       {},
       {{"NULL|RIF-2|280|2026-03-05"}, {"NULL|NULL|NULL|NULL"}}},
      {"Contributi.Cedolino",
       {{"ID", qpInteger, "1"}, {"A", qpInteger, "2026"}, {"M", qpInteger, "3"}},
       {"ORE_CONTRIBUTIVE", "CONTRIBUTI_LAVORATORE", "CONTRIBUTI_DATORE", "LORDO", "STATO"},
       {},
       {{"104|21|81|1010|DEFINITIVO"}, {"104|20|79|990|BOZZA"}}},
  };
}

}  // namespace orv::testing
