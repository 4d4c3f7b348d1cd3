// The pay terms typed for a relationship and for a change of it, read by the numbers' reader
// (app/core/LetturaNumeri.h): a refused one raises ENumeroNonValido naming its edit (edOre,
// edGiorni, edPagaOra, edPagaMese, edSuper, edInd, the same in both forms).
#pragma once

#include <string>

#include "platform/os/Currency.h"

namespace orv {

struct TTestiPaga {
  std::string Ore, Giorni, PagaOra, PagaMese, Super, Ind;
};

struct TTerminiPaga {
  double Ore = 0;  // a week
  int Giorni = 0;  // a week
  Currency PagaOra, PagaMese, Super, Ind;
};

TTerminiPaga LeggiTerminiPaga(const TTestiPaga& testi);

}  // namespace orv
