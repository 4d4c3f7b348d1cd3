/*
 * Binds one query to a data source at construction, opens it in Aggiorna and reuses the same query
 * object at each later refresh.
 */
#include "app/core/ElencoRiferimentoLogica.h"

#include "app/core/ModificaInSospeso.h"

namespace orv {

TElencoRiferimentoLogica::TElencoRiferimentoLogica(TElencoRiferimento elenco)
    : FElenco(elenco), FQry(QueryElenco(elenco)) {
  FSorgente.SetDataSet(FQry.get());
}

void TElencoRiferimentoLogica::Aggiorna() {
  PostaModificaInSospeso(*FQry);
  RipristinaElenco(*FQry, FElenco);
  FQry->Open();
}

void TElencoRiferimentoLogica::Chiudi() { PostaModificaInSospeso(*FQry); }

}  // namespace orv
