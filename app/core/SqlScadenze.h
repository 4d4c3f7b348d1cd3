// The deadlines: the rows the automatic pass reads and writes, the calendar's list and its manual
// deadlines, and the dashboard's counts. Each function runs one statement of IstruzioniScadenze()
// with its parameters set; a reading answers the opened query for the caller to walk.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/os/DateTime.h"

namespace orv {

// --- The automatic pass ---
// ID, ORIGINE, CHIAVE_ORIGINE, ESEGUITO, DATA_ESECUZIONE of every deadline with an origin key.
std::unique_ptr<TOrvQuery> ApriScadenzeConOrigine();
// The year's quarters and the quarters due in the year (the fourth of the year before): ID,
// IDRAPPORTO, TRIMESTRE, DATA_SCADENZA, PAGATO, DATA_PAGAMENTO, TOTALE.
std::unique_ptr<TOrvQuery> ApriTrimestriAnno(int anno);
// The fixed-term relationships with an end (ID, DATA_TERMINE).
std::unique_ptr<TOrvQuery> ApriTerminiRapporti();
// The relationships with a hiring date and a probation (ID, DATA_ASSUNZIONE, GIORNI_PROVA).
std::unique_ptr<TOrvQuery> ApriProveRapporti();
// The relationships with a hiring date in force on some day from `inizio` to `fine` (ID).
std::unique_ptr<TOrvQuery> ApriRapportiInVigore(TDateTime inizio, TDateTime fine);

// Inserts automatic deadlines (open, NOTE ''), one prepared statement for a whole pass.
class TInserimentoScadenze {
public:
  void Inserisci(int idRapporto, TDateTime data, const std::string& tipo, const std::string& descrizione,
                 const std::string& origine, const std::string& chiave);

private:
  std::unique_ptr<TOrvQuery> FQ;
};

// A deadline's state: done on the date, or open (no date).
void ImpostaStatoScadenza(int idScadenza, std::optional<TDateTime> eseguita);
// The same for every deadline of the origin and key.
void ImpostaStatoScadenzeOrigine(const std::string& origine, const std::string& chiave,
                                 std::optional<TDateTime> eseguita);

// --- The calendar ---
// The year's deadlines (S.* with DC, DN, LC, LN of the relationship's employer and worker, empty
// without one) by date and kind: of one relationship when `idRapporto` is not 0, the open ones
// only when `soloDaFare`.
std::unique_ptr<TOrvQuery> ApriElencoScadenze(int anno, int idRapporto, bool soloDaFare);
// Adds a manual deadline (kind 'Manuale', open); `idRapporto` 0 for none.
void InserisciScadenzaManuale(int idRapporto, TDateTime data, const std::string& descrizione);

// --- The dashboard ---
// The open deadlines due up to `data`.
int ScadenzeEntro(TDateTime data);
// The open deadlines due before `oggi`.
int ScadenzeScadute(TDateTime oggi);

}  // namespace orv
