#include "app/core/IstruzioniSql.h"

#include "app/core/DM.h"

namespace orv {

const std::vector<const TIstruzioneSql*>& IstruzioniProgramma() {
  static const std::vector<const TIstruzioneSql*> tutte = [] {
    std::vector<const TIstruzioneSql*> elenco;
    for (const auto* famiglia :
         {&IstruzioniAnagrafiche(), &IstruzioniRapporti(), &IstruzioniPresenze(), &IstruzioniRiferimenti(),
          &IstruzioniCedolini(), &IstruzioniContributi(), &IstruzioniLiquidazione(), &IstruzioniScadenze()})
      elenco.insert(elenco.end(), famiglia->begin(), famiglia->end());
    return elenco;
  }();
  return tutte;
}

std::unique_ptr<TOrvQuery> CreaQuery(const TIstruzioneSql& istruzione) { return CreaQuery(istruzione.Testo); }

}  // namespace orv
