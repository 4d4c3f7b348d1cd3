// Relationships (RAPPORTI_LAVORO) and their changes (STORICO_RAPPORTO): the statements the program
// runs on them, and the two pieces the other families build their statements from: the join of a
// relationship with its employer and worker, and the relationship pickers' list.
#pragma once

#include "app/core/IstruzioniSql.h"

namespace orv {

class TElencoRapporti;

// A relationship R with its employer D (DATORI) and its worker L (DOMESTICI): the FROM part of
// every statement that reads a relationship together with its people. A relationship whose
// employer or worker row is gone yields no row.
inline constexpr const char* kRapportoDatoreLavoratore =
    "RAPPORTI_LAVORO R JOIN DATORI D ON D.ID=R.IDDATORE JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO";

// The relationships a picker offers, each choice one statement of this unit.
enum class TSceltaRapporti {
  Tutti,          // every relationship, by the worker's surname and name
  MesiAperti,     // those whose months can still be worked on (kRapportiConMesiAperti), same order
  PerLavoratore,  // every relationship, by worker and, for one worker, the latest hiring first
  PiuRecenti,     // every relationship, the latest registered first
};

// The picker's statement of `scelta`: the columns ID, DATA_ASSUNZIONE, DC, DN, LC and LN that
// NomeRapporto names a relationship by.
const TIstruzioneSql& IstruzioneScelta(TSceltaRapporti scelta);

// Fills `elenco` with the relationships of `scelta`, each named by NomeRapporto (an engine error
// passes with the list left empty).
void CaricaElenco(TElencoRapporti& elenco, TSceltaRapporti scelta);

}  // namespace orv
