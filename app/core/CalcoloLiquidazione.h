// The settlement of a relationship's termination, worked out from what is stored: the saved
// payslips up to the termination month (residual holidays and permits, the thirteenth month
// accrued and not paid, the severance pay accrued, the last payslip's figures), the severance
// fund's revaluations and advances and the relationship's terms (the daily value and the
// notice). It reads and never writes; an engine error passes on. The termination form and the
// keeping in step of the termination month (MeseCessazione.h) both work the settlement out here.
//
// Every amount is money to the cent (ImportoAlCentesimo, the residues and the fund's sums read
// from storage and the typed items taken to the cent), so the statement's lines add up to its
// total; the daily value and the notice's monthly base keep four decimals.
#pragma once

#include <optional>
#include <string>

#include "app/core/SqlLiquidazione.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// What a settlement is asked for: the relationship, the termination date, the reason, whether
// the notice is left out, and the other items and deductions typed.
struct TRichiestaLiquidazione {
  int IDRapporto = 0;
  TDateTime Data = 0;
  std::string Motivo;
  bool SenzaPreavviso = false;
  Currency Altre, Trattenute;
};

struct TLiquidazioneCalcolata {
  TFigureLiquidazione Figure;
  // Whether the notice was worked out: not with the notice left out, nor without the
  // relationship's row or its hiring date (the notice is then 0 days and 0,00).
  bool PreavvisoCalcolato = false;
};

TLiquidazioneCalcolata CalcolaLiquidazione(const TRichiestaLiquidazione& richiesta);

// What a termination reason does to the no-notice box: tick it (true), untick it (false) or leave
// it as it is (none: "Decesso datore di lavoro", an empty or unknown reason).
std::optional<bool> SenzaPreavvisoDelMotivo(const std::string& motivo);

// `data` moved forward by `mesi` calendar months, the day clamped to the target month's end
// (29/02/2024 + 24 months is 28/02/2026); the time is dropped.
TDateTime AggiungiMesi(TDateTime data, int mesi);
// Notice days for a termination on `cessazione` of a relationship hired on `assunzione`: from 25
// weekly hours 15 days before the 60th month of service and 30 from it, halved and rounded up on
// an ordinary resignation; below 25 hours 8 days before the 24th month and 15 from it.
int GiorniPreavviso(TDateTime assunzione, TDateTime cessazione, double oreSettimanali,
                    const std::string& motivo);

}  // namespace orv
