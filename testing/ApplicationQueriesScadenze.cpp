#include "testing/ApplicationQueriesFamilies.h"

namespace orv::testing {

// The queries of the deadlines (app/core/SqlScadenze.cpp).
std::vector<TApplicationQuery> ScadenzeQueries() {
  return {
      // the deadlines with an origin key (4 and 6 have none), in any order
      {"Scadenze.ConOrigine",
       {},
       {"ID", "ORIGINE", "CHIAVE_ORIGINE", "ESEGUITO", "DATA_ESECUZIONE"},
       {},
       {{"1|INPS|Q-1-2025-4|False|NULL", "2|AUTO|P-1|NULL|NULL", "3|AUTO|T-3|False|NULL", "5|AUTO|T-2|True|NULL", "7|INPS|Q-1-2025-3|True|NULL"}}},
      {"Scadenze.Termini",
       {},
       {"ID", "DATA_TERMINE"},
       {},
       {{"2|2026-01-31", "3|2026-04-05"}}},
      {"Scadenze.Prove",
       {},
       {"ID", "DATA_ASSUNZIONE", "GIORNI_PROVA"},
       {},
       {{"1|2024-02-01|8", "2|2025-09-01|30", "5|2026-04-01|8"}}},
      // in force in 2025: 1 and 2 (terminated in 2026); 3 and 5 are hired later, 4 has no hiring
      // date
      {"Scadenze.RapportiInVigore",
       {{"FINE", qpDate, "2025-12-31"}, {"INIZIO", qpDate, "2025-01-01"}},
       {"ID"},
       {},
       {{"1", "2"}}},
      // the undated open deadline is left out by the statement's own IS NOT NULL
      {"Scadenze.Entro",
       {{"D", qpDate, "2026-03-25"}},
       {"N"},
       {},
       {{"3"}}},
      // nor is it overdue
      {"Scadenze.Scadute",
       {{"OGGI", qpDate, "2026-03-10"}},
       {"N"},
       {},
       {{"1"}}},
      // 2026's quarters and the fourth of 2025, due in January 2026
      {"Scadenze.TrimestriAnno",
       {{"A", qpInteger, "2026"}},
       {"ID", "IDRAPPORTO", "TRIMESTRE", "DATA_SCADENZA", "PAGATO", "DATA_PAGAMENTO", "TOTALE"},
       {},
       {{"1|1|4|2026-01-10|True|2026-01-09|300", "2|1|1|2026-04-10|False|NULL|285", "3|2|1|2026-04-10|NULL|NULL|130", "4|1|1|2026-04-10|True|2026-03-05|285"}}},
      // the undated deadline has no year; the one without a relationship is padded
      {"Scadenze.Elenco",
       {{"A", qpInteger, "2026"}},
       {"SCADENZE.*", "DC", "DN", "LC", "LN"},
       {"ID", "DATA_SCADENZA", "TIPO", "ESEGUITO", "DC", "DN", "LC", "LN"},
       {{"5|2026-01-31|Fine tempo determinato|True|Bianchi|Lucia|Esposito|Maria Josè"}, {"7|2026-02-16|INPS|True|Rossi|Mario|Ferrari|Giulia"}, {"1|2026-03-09|INPS|False|Rossi|Mario|Ferrari|Giulia"}, {"2|2026-03-20|Promemoria contratto|NULL|Rossi|Mario|Ferrari|Giulia", "6|2026-03-20|Promemoria contratto|False|NULL|NULL|NULL|NULL"}, {"3|2026-03-26|Fine tempo determinato|False|Rossi|Anna|Ferrari|Giulia"}}},
      {"Scadenze.ElencoRapporto",
       {{"A", qpInteger, "2026"}, {"R", qpInteger, "1"}},
       {"SCADENZE.*", "DC", "DN", "LC", "LN"},
       {"ID", "DATA_SCADENZA", "TIPO", "ESEGUITO", "DC", "DN", "LC", "LN"},
       {{"7|2026-02-16|INPS|True|Rossi|Mario|Ferrari|Giulia"}, {"1|2026-03-09|INPS|False|Rossi|Mario|Ferrari|Giulia"}, {"2|2026-03-20|Promemoria contratto|NULL|Rossi|Mario|Ferrari|Giulia"}}},
      {"Scadenze.ElencoDaFare",
       {{"A", qpInteger, "2026"}},
       {"SCADENZE.*", "DC", "DN", "LC", "LN"},
       {"ID", "DATA_SCADENZA", "TIPO", "ESEGUITO", "DC", "DN", "LC", "LN"},
       {{"1|2026-03-09|INPS|False|Rossi|Mario|Ferrari|Giulia"}, {"2|2026-03-20|Promemoria contratto|NULL|Rossi|Mario|Ferrari|Giulia", "6|2026-03-20|Promemoria contratto|False|NULL|NULL|NULL|NULL"}, {"3|2026-03-26|Fine tempo determinato|False|Rossi|Anna|Ferrari|Giulia"}}},
      {"Scadenze.ElencoRapportoDaFare",
       {{"A", qpInteger, "2026"}, {"R", qpInteger, "1"}},
       {"SCADENZE.*", "DC", "DN", "LC", "LN"},
       {"ID", "DATA_SCADENZA", "TIPO", "ESEGUITO", "DC", "DN", "LC", "LN"},
       {{"1|2026-03-09|INPS|False|Rossi|Mario|Ferrari|Giulia"}, {"2|2026-03-20|Promemoria contratto|NULL|Rossi|Mario|Ferrari|Giulia"}}},
  };
}

}  // namespace orv::testing
