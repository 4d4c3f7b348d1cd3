// How the payslip prices hours and days: the hourly pay of the month, hours at a pay (plain or
// raised by a percentage), the daily value, the shares of sickness and injury days, maternity's
// conventional wage, and which attendance days are holidays not worked or days of absence. The
// calculation prices its lines through these and the printed payslip rebuilds its rows with them,
// so a printed row is worth what the calculated line was. Plain values only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/DatiCedolino.h"

namespace orv {

// An attendance row's reason code as the payslip compares it: blanks trimmed, upper case.
std::string CodiceCausale(std::string_view causale);

// An amount of the payslip worked out in double, as money to the cent: the value kept with four
// decimals (Currency::FromDouble), then taken to the cent as a document shows it (RoundToCents,
// halves away from zero; 38.98665 is 38.9866, then 38.99). Every amount the payslip adds as a line
// or keeps as a printed figure is made here, so its printed lines add up to its printed totals;
// rates and the values amounts are worked out from (hourly pay, daily value, monthly value) keep
// their four decimals.
Currency ImportoAlCentesimo(double valore);

// pay x hours (or days), an amount to the cent.
Currency ImportoOre(double ore, Currency paga);
// hours x (1 + percentuale / 100) x pay, an amount to the cent: overtime, holiday and Sunday work.
Currency ImportoMaggiorato(double ore, double percentuale, Currency paga);

// The hourly pay of the month from the overtime step on. `pagaBase` is the payslip's pay base
// (the hourly or monthly pay with its allowances). Under hourly pay it is the pay base; under
// monthly pay the relationship's own hourly pay, or without one the pay base over the month's
// contractual hours (weekly hours x 52 / 12). When that leaves 0, the PAGA_ORARIA_CALCOLO
// parameter.
Currency PagaOrariaDelMese(bool mensile, Currency pagaBase, Currency pagaOrariaRapporto,
                           double oreSettimanali, const TParametriCedolino& parametri);

// What one day is worth: a thirtieth of the monthly reference value.
Currency ValoreGiornaliero(Currency valoreMensile);

// Absence days on consecutive dates make one event; a later date a day or more apart starts
// another.
bool NuovoEvento(TDateTime precedente, TDateTime giorno);
// The share of the daily value the employer pays for day `giornoEvento` (from 1) of a sickness
// event: half for the first three days, whole from the fourth.
double QuotaMalattia(int giornoEvento);
// The same for an injury event: the first day whole, the second to fourth 60 %, nothing from the
// fifth, when INAIL pays.
double QuotaInfortunio(int giornoEvento);

// Maternity's conventional hourly wage: 6.20 above 24 weekly hours; otherwise 8.52 for an hourly
// figure up to 9.61, 9.61 up to 11.70, 11.70 above.
Currency SalarioConvenzionaleMaternita(double oreSettimanali, double figuraOraria);
// What INPS pays for maternity hours: 80 % of the conventional wage, an amount to the cent.
Currency IndennitaMaternita(double ore, Currency salario);

// Whether `giorno` is a day of the relationship: not before its hiring nor after its termination
// (either absent: no bound on that side). Only those days are worked, paid or accrue.
bool GiornoNelRapporto(const std::optional<TDateTime>& assunzione,
                       const std::optional<TDateTime>& cessazione, TDateTime giorno);
// Whether an attendance row holds hours in any of its columns (worked, overtime, holiday and
// Sunday work, leave, permits, every absence).
bool PresenzaConOre(const TPresenza& p);

// A public holiday not worked: a holiday row with reason "FES". Its ORE_LAVORATE_FESTIVO are never
// paid at the holiday-work premium; under monthly pay they are inside the monthly pay and bear
// contributions, under hourly pay the holiday is paid by FestivitaRetribuite alone.
bool FestivitaNonLavorata(const TPresenza& presenza);

// The hours one public holiday is worth: a sixth of the relationship's weekly hours, or of its
// weekly schedule's total (`oreOrario`) when it has none; 0 when both are 0.
double OreDiUnaFestivita(double oreSettimanali, double oreOrario);

// The public holidays a month pays on their own, as the collective agreement pays them: each
// holiday row (FESTIVO, one per date, whatever its reason, weekday or schedule) dated inside the
// relationship (from the hiring date to the termination date) is worth OreDiUnaFestivita hours.
// Under hourly pay each is paid at the hourly pay ("FES"); under monthly pay the holidays are
// inside the monthly pay, and each that falls on a Sunday adds a 26th of it ("FESDOM"), whether
// or not the weekly hours are known: only the hours need them.
struct TFestivitaRetribuite {
  double Ore = 0;            // the sum of the holidays' hours
  int Domenicali = 0;        // the holidays on a Sunday
  double OreDomenicali = 0;  // the sum of their hours
  bool SenzaOre = false;     // there are holidays but no weekly hours: no holiday has hours
};
TFestivitaRetribuite FestivitaRetribuite(const TRapportoCedolino& rapporto, double oreOrario,
                                         const std::vector<TPresenza>& presenze, int anno,
                                         int mese);
// The Sunday holidays of monthly pay: `festivita` 26ths of the monthly pay, an amount to the cent.
Currency ImportoFestivitaDomenicali(int festivita, Currency pagaMensile);
// What one Sunday holiday adds, the base of that line: a 26th of the monthly pay (four decimals).
Currency QuotaFestivitaDomenicale(Currency pagaMensile);
// The distinct dates from `dal` to `al` with hours of any of the five kinds of absence, public
// holidays (FESTIVO) left out: the days the absence deduction of monthly pay counts.
int GiorniConAssenze(const std::vector<TPresenza>& presenze, TDateTime dal, TDateTime al);

}  // namespace orv
