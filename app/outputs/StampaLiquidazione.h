// The two documents of a termination, both filled from the relationship's newest stored
// settlement joined to the relationship, its employer and its worker: the settlement statement
// ("LiquidazioneDomestico.fr3") and the termination letter ("LetteraCessazione.fr3"). They print
// what was saved, never figures on a screen; amounts are the stored money, nothing is worked out
// again. Both are preparing operations of the printing frame. No Qt widget header.
#pragma once

#include <memory>

#include "app/core/ConvenzioniStampa.h"

namespace orv {

class TfrxReport;

// The statement of the selected relationship. Null after "Selezionare un rapporto." (no
// relationship), the missing template's message, or "Liquidazione non trovata. Calcolarla e
// salvarla prima della stampa." (no settlement stored).
std::unique_ptr<TfrxReport> PreparaLiquidazione(const TSelezioneStampa& selezione);

// The letter of the selected relationship. Null silently without a relationship, after the
// missing template's message, or after "Salvare prima la cessazione." (no settlement stored).
std::unique_ptr<TfrxReport> PreparaLetteraCessazione(const TSelezioneStampa& selezione);

}  // namespace orv
