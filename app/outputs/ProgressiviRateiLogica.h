// TProgressiviRateiLogica: the logic of the yearly accruals form. For one relationship and one
// year it lists, month by month, the holidays and permits accrued and taken, the thirteenth month
// accrued and paid and the severance-pay accrual as the saved payslips hold them, with their
// running residuals, and sums the year up in one line. It reads the payslips only and writes
// nothing. No Qt header.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/core/ElencoRapporti.h"

namespace orv {

inline constexpr int kColonneProgressivi = 11;
using TRigaProgressivi = std::array<std::string, kColonneProgressivi>;

// The grid's titles, column by column.
const TRigaProgressivi& TitoliProgressivi();

class TProgressiviRateiLogica {
public:
  // Every relationship, active or ended, by the worker's surname and name, each by its
  // NomeRapporto. An engine error passes with the list empty.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // Loads the months of the year `testoAnno` (the year edit's text) for a relationship: one row
  // per month that has a saved payslip, in month order, each month's values and the residuals
  // running from the first listed month (earlier years never enter), then the year's totals.
  // Without a relationship (0) nothing changes and false is answered; a year outside 1900 to 2100
  // raises ENumeroNonValido (AnnoDaTesto). An engine error passes with no rows and no totals.
  bool Carica(int idRapporto, const std::string& testoAnno);

  // The months loaded, as the grid's texts.
  const std::vector<TRigaProgressivi>& Righe() const { return FRighe; }
  // The year's totals on one line; "" before a load.
  const std::string& Totali() const { return FTotali; }

private:
  TElencoRapporti FRapporti;
  std::vector<TRigaProgressivi> FRighe;
  std::string FTotali;
};

}  // namespace orv
