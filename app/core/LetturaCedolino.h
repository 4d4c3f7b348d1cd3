// The payslip's reader: gathers from the program's database (through the payslips' statements,
// app/core/SqlCedolini.h) everything the calculation of one relationship's month is computed from. It reads and never writes; an engine
// error passes to the caller with nothing returned.
//
// NULL columns read as 0, False or empty, except those TDatiCedolino keeps as optional (absent:
// the calculation's default applies).
#pragma once

#include <optional>
#include <vector>

#include "app/core/DatiCedolino.h"

namespace orv {

// The newest active CCNL row for the relationship's level, table type ("CONVIVENTE" or
// "NON_CONVIVENTE" by its live-in flag) and pay type (upper case) in force on `data`: DECORRENZA on
// or before it and DATA_FINE NULL or on or after it. None when no row fits. The printed payslip
// and the settlement price through it as the payslip does.
std::optional<TRigaCCNL> LeggiRigaCCNL(const TRapportoCedolino& rapporto, TDateTime data);

// The payroll parameters in force on `data` (each absent without a row in force).
TParametriCedolino LeggiParametri(TDateTime data);
// The attendance rows of relationship `idRapporto` dated from `dal` to `al`, by date.
std::vector<TPresenza> LeggiPresenze(int idRapporto, TDateTime dal, TDateTime al);
// The relationship's injury dates up to `fineMese`, by date.
std::vector<TDateTime> LeggiInfortuni(int idRapporto, TDateTime fineMese);
// What the CCNL table gives relationship `idRapporto` in month `mese` (1..12) of `anno`, as the
// payslip prices that month (its terms of the month, LeggiRapportoDelMese). When the relationship follows the table and a row is in force on the
// 1st (LeggiRigaCCNL): Minimo is the row's MINIMO, which replaces the pay of the pay type
// (PAGA_MENSILE under "MENSILE" in any case, else PAGA_ORARIA), and Indennita its INDENNITA.
// Otherwise no Minimo (the relationship's own pay stands) and Indennita is the row's INDENNITA
// (0 when none fits) under the table, else the relationship's own INDENNITA_CCNL. Nothing at all
// when the relationship has no row. The settlement values its days and its notice with it.
struct TPagaCCNL {
  std::optional<Currency> Minimo;
  Currency Indennita;
};
TPagaCCNL LeggiPagaCCNL(int idRapporto, int anno, int mese);
// The same for the terms `termini` of relationship `idRapporto` (LeggiRapportoAl).
TPagaCCNL LeggiPagaCCNL(int idRapporto, const TRapportoCedolino& termini, int anno, int mese);

// The terms of relationship `idRapporto` as its row holds them now; none when it has no row.
std::optional<TRapportoCedolino> LeggiRapporto(int idRapporto);
// The terms of relationship `idRapporto` in force on `data`: its row with every change that
// starts after that day undone, the last first, each term a change altered (its value before and
// after differ) put back to its value before. The level, weekly hours, hourly and monthly pay,
// superminimum, other allowances, live-in and fixed-term flags have a history; the pay type, the
// CCNL choice, the dates and the weekly schedule have none and read as they are now. None when
// the relationship has no row.
std::optional<TRapportoCedolino> LeggiRapportoAl(int idRapporto, TDateTime data);
// The day whose terms price month `mese` (1..12) of `anno`: its last day, or the termination
// date when the relationship ends inside the month. A change that starts inside a month prices
// the whole month from its start.
TDateTime GiornoDeiTermini(const TRapportoCedolino& rapporto, int anno, int mese);
// The terms that price month `mese` of `anno`: LeggiRapportoAl on GiornoDeiTermini.
std::optional<TRapportoCedolino> LeggiRapportoDelMese(int idRapporto, int anno, int mese);
// The total hours of the relationship's weekly schedule (ORARIO_SETTIMANALE); 0 without rows.
double LeggiOreOrario(int idRapporto);

// The inputs of the payslip of month `mese` (1..12) of `anno` for relationship `idRapporto`:
// its terms of the month (LeggiRapportoDelMese), its weekly schedule's total, the CCNL row in force on the 1st (read only when the
// relationship follows the table), the payroll parameters in force on the 1st, the month's
// attendance, the active reasons, the sickness dates of the year before the month, the injury
// dates up to the month's end (read only when the month has injury hours), the month's manual
// items, the thirteenth-month residue of the saved payslips (December under the "DICEMBRE" mode
// only), the year's contribution bands and, in the termination month, the newest settlement. None
// when the relationship has no row.
std::optional<TDatiCedolino> LeggiDatiCedolino(int idRapporto, int anno, int mese);

}  // namespace orv
