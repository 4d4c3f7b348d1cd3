#include "app/core/SqlRiferimenti.h"

#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

const TIstruzioneSql kLivelli{"Riferimenti.Livelli", "SELECT CODICE, DESCRIZIONE FROM LIVELLI ORDER BY ORDINE"};
const TIstruzioneSql kMinimoCCNL{"Riferimenti.MinimoCCNL",
    "SELECT DECORRENZA,MINIMO,INDENNITA FROM RETRIBUZIONI_CCNL WHERE LIVELLO=:L AND TIPO=:T AND "
    "TIPO_RETRIBUZIONE=:TR AND DECORRENZA<=:D AND (DATA_FINE IS NULL OR DATA_FINE>=:D) AND "
    "ATTIVA=True ORDER BY DECORRENZA DESC"};

}  // namespace

const std::vector<const TIstruzioneSql*>& IstruzioniRiferimenti() {
  static const std::vector<const TIstruzioneSql*> istruzioni{&kLivelli, &kMinimoCCNL};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> QueryLivelli() { return CreaQuery(kLivelli); }

std::unique_ptr<TOrvQuery> ApriMinimoCCNL(const std::string& livello, const std::string& tipo,
                                          const std::string& tipoRetribuzione, TDateTime data) {
  auto query = CreaQuery(kMinimoCCNL);
  query->ParamByName("L").SetAsString(livello);
  query->ParamByName("T").SetAsString(tipo);
  query->ParamByName("TR").SetAsString(tipoRetribuzione);
  query->ParamByName("D").SetAsDate(data);
  query->Open();
  return query;
}

}  // namespace orv
