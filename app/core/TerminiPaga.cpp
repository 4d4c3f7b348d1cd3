/*
 * Turns the six typed texts into numbers one after another, each with its own label, limits and
 * edit name; a refused text raises at once, so no half-read set of terms reaches the caller.
 */
#include "app/core/TerminiPaga.h"

#include "app/core/LetturaNumeri.h"

namespace orv {

TTerminiPaga LeggiTerminiPaga(const TTestiPaga& testi) {
  TTerminiPaga termini;
  termini.Ore = Leggi(testi.Ore, CampoOreSettimana("Ore settimanali"), "edOre");
  termini.Giorni = LeggiIntero(testi.Giorni, CampoGiorni("Giorni settimanali", 7), "edGiorni");
  termini.PagaOra = LeggiImporto(testi.PagaOra, CampoImporto("Paga oraria"), "edPagaOra");
  termini.PagaMese = LeggiImporto(testi.PagaMese, CampoImporto("Paga mensile"), "edPagaMese");
  termini.Super = LeggiImporto(testi.Super, CampoImporto("Superminimo"), "edSuper");
  termini.Ind = LeggiImporto(testi.Ind, CampoImporto("Altre indennità"), "edInd");
  return termini;
}

}  // namespace orv
