/*
 * Reads the relationship once, sorts the caller's days and stops at the earliest one
 * GiornoNelRapporto rejects, so the message names that day whatever order the days came in.
 */
#include "app/core/GiorniFuoriRapporto.h"

#include <algorithm>

#include "app/core/LetturaCedolino.h"
#include "app/core/PrezziCedolino.h"

namespace orv {

namespace {

std::string Giorno(TDateTime data) { return FormatDateTime("dd/mm/yyyy", data); }

}  // namespace

std::optional<std::string> RifiutoGiorniFuoriRapporto(int idRapporto,
                                                      std::vector<TDateTime> giorniConOre) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto) return std::nullopt;
  const std::optional<TDateTime>& assunzione = rapporto->DATA_ASSUNZIONE;
  const std::optional<TDateTime>& cessazione = rapporto->DATA_CESSAZIONE;
  std::sort(giorniConOre.begin(), giorniConOre.end());
  for (const TDateTime giorno : giorniConOre) {
    if (GiornoNelRapporto(assunzione, cessazione, giorno)) continue;
    if (assunzione && DateOf(giorno) < *assunzione)
      return "Ore del " + Giorno(giorno) + " prima dell'assunzione (" + Giorno(*assunzione) +
             "): presenze non salvate.";
    // Reached when the day is rejected yet not before the hiring, which leaves the termination as
    // the limit it passes; reading `*cessazione` relies on GiornoNelRapporto rejecting such a day
    // only when that date is set.
    return "Ore del " + Giorno(giorno) + " dopo la cessazione del rapporto (" +
           Giorno(*cessazione) + "): presenze non salvate.";
  }
  return std::nullopt;
}

}  // namespace orv
