// One line of a payslip: a row of the payslip grid, built by the calculation and rebuilt in part by
// the printed payslip.
#pragma once

#include <array>
#include <string>

#include "platform/os/Currency.h"

namespace orv {

// Line kinds. An earning, a deduction (negative amount), information counting nowhere, an accrual
// shown for information, an item of the termination settlement. Whether an amount enters the
// gross or the net is the calculation's rule per line, not the kind's.
inline constexpr const char* kVoceCompetenza = "COMP";
inline constexpr const char* kVoceTrattenuta = "TRATT";
inline constexpr const char* kVoceInfo = "INFO";
inline constexpr const char* kVoceRateo = "RATEO";
inline constexpr const char* kVoceLiquidazione = "LIQ";

struct TVoceCedolino {
  std::string Codice;
  std::string Descrizione;
  double Quantita = 0;
  Currency Base;
  double Aliquota = 0;  // percent
  Currency Importo;
  std::string Tipo;
};

// The seven texts of the line's grid row, with the separators in force: code, description,
// quantity and base with the decimals they hold, two to four (TestoQuantita and TestoImporto,
// app/core/ColonneRiga.h: "115,50", "7,0149"), so that quantity x base gives the amount to the
// cent, rate "0.00" followed by "%" (empty when the rate is 0), amount "#,##0.00" ("1.200,00"),
// kind.
std::array<std::string, 7> TestiVoce(const TVoceCedolino& voce);

}  // namespace orv
