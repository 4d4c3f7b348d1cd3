// Relationships (RAPPORTI_LAVORO) and their changes (STORICO_RAPPORTO): the statements the program
// runs on them, and the two pieces the other families build their statements from: the join of a
// relationship with its employer and worker, and the relationship pickers' list.
#pragma once

#include <memory>

#include "app/core/IstruzioniSql.h"
#include "platform/os/DateTime.h"

namespace orv {

class TElencoRapporti;

// A relationship R with its employer D (DATORI) and its worker L (DOMESTICI): the FROM part of
// every statement that reads a relationship together with its people. A relationship whose
// employer or worker row is gone yields no row (the relationships' list alone keeps it).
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
// The surname and name (LC, LN) of the worker of relationship `id`, opened.
std::unique_ptr<TOrvQuery> ApriLavoratoreDelRapporto(int id);
// The surnames and names of the employer (DC, DN) and the worker (LC, LN) of relationship `id`,
// opened.
std::unique_ptr<TOrvQuery> ApriNomiPersone(int id);

// Single columns of relationship `id`, opened (no row when it is gone): the weekly hours and kind
// of schedule (ORE_SETTIMANALI, TIPO_ORARIO); the weekly hours alone; the termination date
// (DATA_CESSAZIONE); the terms an attendance month is generated from (DATA_ASSUNZIONE,
// DATA_CESSAZIONE, TIPO_RETRIBUZIONE, ORE_SETTIMANALI).
std::unique_ptr<TOrvQuery> ApriOrarioContratto(int id);
std::unique_ptr<TOrvQuery> ApriOreSettimanali(int id);
std::unique_ptr<TOrvQuery> ApriCessazione(int id);
std::unique_ptr<TOrvQuery> ApriTerminiPresenze(int id);
// The patron saint (PATRONO) of the employer of relationship `id` and its day (GIORNO_PATRONO)
// when that day falls in `mese`, opened; no row in any other month.
std::unique_ptr<TOrvQuery> ApriPatrono(int id, int mese);

// How many active relationships hired by `fineMese` have no payslip for `anno`/`mese`.
int ContaSenzaCedolino(int anno, int mese, TDateTime fineMese);
// How many active relationships have a fixed term ending from `dal` to `al`.
int ContaTerminiTra(TDateTime dal, TDateTime al);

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
