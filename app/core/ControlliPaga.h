// The checks of a relationship's pay and weekly hours before they are stored, by the relationship
// form and by a change of the relationship alike. Refusals come first, each stopping with its
// message; then the questions, each with No the default, where No stops the save:
//
// - weekly hours 0: "Inserire le ore settimanali.";
// - without the CCNL table, the pay of the pay type 0 (an empty edit reads 0): "Inserire la paga
//   oraria." or, under "MENSILE", "Inserire la paga mensile.";
// - without the CCNL table, that pay below the MINIMO of the table's row in force on the date for
//   the level, the table type and the pay type (the row the payslip reads, LeggiRigaCCNL):
//   "Paga oraria 5,00 inferiore al minimo CCNL 7,01 per il livello B. Salvare comunque?" (or
//   "Paga mensile ..."); nothing is asked when no row is in force;
// - weekly hours above the agreement's most, 40 for a worker who does not live in and 54 for one
//   who does: "Ore settimanali 45 oltre il massimo CCNL di 40 per il lavoratore non convivente.
//   Salvare comunque?" (or "... di 54 per il lavoratore convivente. ...").
//
// Under the CCNL table the payslip takes the table's pay, so the pay typed is not checked.
#pragma once

#include <string>

#include "app/core/TerminiPaga.h"
#include "platform/os/DateTime.h"

namespace orv {

// What the checks read: the pay terms as read, and what picks the CCNL row.
struct TPagaDaVerificare {
  TTerminiPaga Paga;
  std::string Livello;
  bool Convivente = false;
  std::string TipoRetribuzione;  // "MENSILE" in any case is monthly pay, anything else hourly
  bool UsaCCNL = false;
  TDateTime Data = 0;  // the day whose CCNL row the pay is compared with
};

// True when the pay and hours may be stored; false after a refusal shown or a No.
bool VerificaPagaEOre(const TPagaDaVerificare& paga);

}  // namespace orv
