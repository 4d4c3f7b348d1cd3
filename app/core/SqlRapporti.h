// Relationships (RAPPORTI_LAVORO) and their changes (STORICO_RAPPORTO): the statements the program
// runs on them, and the two pieces the other families build their statements from: the join of a
// relationship with its employer and worker, and the relationship pickers' list.
#pragma once

#include <memory>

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

// The relationships' list, closed: every relationship (R.*) with its employer's and worker's
// "surname name" (DATORE, LAVORATORE), the latest registered first.
std::unique_ptr<TOrvQuery> QueryElencoRapporti();
// Reopens `elenco` (QueryElencoRapporti) on the relationships as they are now.
void RiapriElencoRapporti(TOrvQuery& elenco);
// The statement that writes a relationship's terms, closed, its parameters for the caller to set:
// a new row, or (`nuovo` false) the row :ID.
std::unique_ptr<TOrvQuery> IstruzioneSalvaRapporto(bool nuovo);
void EliminaRapporto(int id);

// The relationship `id`, every column, opened (no row when it is gone).
std::unique_ptr<TOrvQuery> ApriRapporto(int id);
// The relationship `id` with its employer's and worker's particulars, opened: R.* and DC, DN, DCF,
// DIND, DCAP, COMUNE_DAT, DPROV, DTEL, DEMAIL, LC, LN, LCF, LIND, LCAP, LCOM, LPROV, LTEL, LEMAIL.
std::unique_ptr<TOrvQuery> ApriRapportoConPersone(int id);
// The surname and name (COGNOME, NOME) of the worker of relationship `id`, opened.
std::unique_ptr<TOrvQuery> ApriLavoratoreDelRapporto(int id);

// The changes of a relationship, closed: the list the changes form keeps, newest first.
std::unique_ptr<TOrvQuery> QueryStoricoRapporto();
// Reopens `storico` (QueryStoricoRapporto) on the changes of relationship `id`.
void RiapriStoricoRapporto(TOrvQuery& storico, int id);
// The two statements of a change, closed, their parameters for the caller to set: the history row
// (previous and new terms) and the relationship's new terms (:ID, :LN, :MN, :ON, :GN, :PON, :PMN,
// :SN, :IN, :CN, :TDN, :DTN).
std::unique_ptr<TOrvQuery> IstruzioneInserisciVariazione();
std::unique_ptr<TOrvQuery> IstruzioneAggiornaTermini();

}  // namespace orv
