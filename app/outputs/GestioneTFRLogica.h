// TGestioneTFRLogica: the logic of the severance-fund form. For one relationship and one year it
// works out the fund carried into the year (the accruals of the saved payslips of earlier years
// less the advances and payouts filed for them), its revaluation at 1.5 % plus three quarters of
// the ISTAT index, the substitute tax on the revaluation and the fund at the end of the year; it
// records the year's revaluation and the advances paid on the fund, which the settlement reads
// back. No Qt header.
//
// Kept as the fund has always been worked out: the fund carried leaves out the revaluations of
// earlier years, the year's own accruals are not revalued, the tax is 17 %, and the revaluation's
// replacement (a DELETE then an INSERT) runs without a transaction.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/core/SqlLiquidazione.h"
#include "platform/os/Currency.h"

namespace orv {

// The year's revaluation of the fund carried. Every amount is money to the cent as it is worked
// out (the fund carried and the year's accruals too, for payslips saved with four decimals; the
// tax from the revaluation in cents), so the final fund is the exact sum of the figures shown.
TFondoTFR CalcolaFondoTFR(Currency fondoIniziale, Currency quoteAnno, double indice);

// The year an edit holds (AnnoDaTesto: 1900 to 2100, else ENumeroNonValido naming "edAnno").
int AnnoTFR(const std::string& testo);

class TGestioneTFRLogica {
public:
  // Every relationship whose employer and worker exist, by the worker's surname and name, each by
  // its NomeRapporto. An engine error passes with the list empty.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // Works out the fund of a relationship (0: none, nothing happens, false) for the year, with
  // the index typed in `testoIndice` (-100 to 100, six decimals, 0 when empty; app/core/LetturaNumeri.h, a
  // refused one raises ENumeroNonValido naming "edIndice"), and keeps it to be shown. Engine
  // errors pass.
  bool Calcola(int idRapporto, int anno, const std::string& testoIndice);

  // Works the year out again and files it as the relationship's one revaluation row of that
  // year, replacing an earlier one, then tells "Rivalutazione TFR registrata.". Nothing happens
  // without a relationship.
  void RegistraRivalutazione(int idRapporto, int anno, const std::string& testoIndice);

  // Asks the amount of an advance ("Anticipo TFR", "Importo anticipo", "0"); an amount above 0
  // (read by the numbers' reader: a refused text or a negative one raises ENumeroNonValido
  // "Importo anticipo: importo non valido...") is filed with today's date under the current calendar year,
  // then "Anticipo registrato." is told. Cancel, or 0 or less, files nothing; nothing is asked
  // without a relationship.
  void RegistraAnticipo(int idRapporto);

  // Whether a year has been worked out, and its figures.
  bool Calcolato() const { return FCalcolato; }
  const TFondoTFR& Fondo() const { return FFondo; }
  // The grid's six rows {item, value} of the last calculation.
  std::vector<std::pair<std::string, std::string>> Righe() const;
  // "Fondo finale: <amount> EUR" of the last calculation.
  std::string TestoFondo() const;

private:
  TElencoRapporti FRapporti;
  TFondoTFR FFondo;
  bool FCalcolato = false;
};

}  // namespace orv
