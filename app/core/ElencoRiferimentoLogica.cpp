#include "app/core/ElencoRiferimentoLogica.h"

#include "app/core/DM.h"
#include "app/core/ModificaInSospeso.h"

namespace orv {

TElencoRiferimentoLogica::TElencoRiferimentoLogica(std::string sql)
    : FSQL(std::move(sql)), FQry(CreaQuery(FSQL)) {
  FSorgente.SetDataSet(FQry.get());
}

void TElencoRiferimentoLogica::Aggiorna() {
  PostaModificaInSospeso(*FQry);
  FQry->Close();
  FQry->SetSQL(FSQL);
  FQry->Open();
}

void TElencoRiferimentoLogica::Chiudi() { PostaModificaInSospeso(*FQry); }

}  // namespace orv
