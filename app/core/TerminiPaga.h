// The pay terms typed for a relationship and for a change of it, read by the numbers' reader
// (app/core/LetturaNumeri.h): a refused one raises ENumeroNonValido naming its edit (edOre,
// edGiorni, edPagaOra, edPagaMese, edSuper, edInd, the same in both forms).
#pragma once

#include <string>

#include "platform/os/Currency.h"

namespace orv {

// The six pay terms as typed in their edits.
struct TTestiPaga {
  std::string Ore, Giorni, PagaOra, PagaMese, Super, Ind;
};

// The same terms read: weekly hours and days, hourly and monthly pay, the superminimum and the
// other allowances.
struct TTerminiPaga {
  double Ore = 0;  // a week
  int Giorni = 0;  // a week, 0..7
  Currency PagaOra, PagaMese, Super, Ind;
};

// Reads the six texts in the order above; the first refused raises ENumeroNonValido.
TTerminiPaga LeggiTerminiPaga(const TTestiPaga& testi);

}  // namespace orv
