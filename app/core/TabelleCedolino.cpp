/*
 * Picks one row from a table already in memory by scanning it once: rows that don't match are
 * skipped and a pointer to the best so far is kept. The winner is copied out at the end, so the
 * caller's result doesn't depend on the vector's life.
 */
#include "app/core/TabelleCedolino.h"

#include "platform/os/AsciiCase.h"

namespace orv {

std::optional<TRigaCCNL> CercaRigaCCNL(const std::vector<TRigaCCNL>& righe,
                                       std::string_view livello, std::string_view tipo,
                                       std::string_view tipoRetribuzione, TDateTime data) {
  const TRigaCCNL* scelta = nullptr;
  for (const TRigaCCNL& riga : righe) {
    if (!riga.ATTIVA || riga.LIVELLO != livello || riga.TIPO != tipo ||
        riga.TIPO_RETRIBUZIONE != tipoRetribuzione)
      continue;
    if (riga.DECORRENZA > data || (riga.DATA_FINE && *riga.DATA_FINE < data)) continue;
    // The strict comparison keeps the earlier row when two start on the same date.
    if (!scelta || riga.DECORRENZA > scelta->DECORRENZA) scelta = &riga;
  }
  if (!scelta) return std::nullopt;
  return *scelta;
}

std::optional<TRigaCCNL> CercaRigaCCNL(const std::vector<TRigaCCNL>& righe,
                                       const TRapportoCedolino& rapporto, TDateTime data) {
  return CercaRigaCCNL(righe, rapporto.LIVELLO,
                       rapporto.CONVIVENTE ? "CONVIVENTE" : "NON_CONVIVENTE",
                       AsciiUpperCase(rapporto.TIPO_RETRIBUZIONE), data);
}

std::optional<TFasciaContributiva> CercaFasciaContributiva(
    const std::vector<TFasciaContributiva>& fasce, int anno, bool tempoDeterminato, bool cuaf,
    double oreSettimanali, double pagaOraria) {
  // Exactly 24 hours is still judged by pay; 24.0001 is not.
  const bool oltre24 = oreSettimanali > 24;
  const TFasciaContributiva* scelta = nullptr;
  for (const TFasciaContributiva& fascia : fasce) {
    if (fascia.ANNO != anno || fascia.TEMPO_DETERMINATO != tempoDeterminato ||
        fascia.CUAF != cuaf)
      continue;
    if (fascia.ORE_SETTIMANALI_DA > oreSettimanali || fascia.ORE_SETTIMANALI_A < oreSettimanali)
      continue;
    if (oltre24) {
      // The pay bounds are not looked at on this path, so even a pay of 0 finds its band.
      if (!scelta || fascia.ORE_SETTIMANALI_DA > scelta->ORE_SETTIMANALI_DA) scelta = &fascia;
      continue;
    }
    if (fascia.RETRIBUZIONE_DA.ToDouble() > pagaOraria ||
        fascia.RETRIBUZIONE_A.ToDouble() < pagaOraria)
      continue;
    // Both pay bounds are inclusive, so 9.61 fits a band ending there and one starting there; the
    // higher start wins.
    if (!scelta || fascia.RETRIBUZIONE_DA > scelta->RETRIBUZIONE_DA) scelta = &fascia;
  }
  if (!scelta) return std::nullopt;
  return *scelta;
}

}  // namespace orv
