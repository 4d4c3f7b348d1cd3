/*
 * Joins the families' statement lists into one, and turns a statement into a query in steps that
 * nest: CreaQuery makes it, PerID binds its ID, Aperta opens it.
 */
#include "app/core/IstruzioniSql.h"

#include "app/core/DM.h"
#include "engine/components/OrvQuery.h"

namespace orv {

const std::vector<const TIstruzioneSql*>& IstruzioniProgramma() {
  // Built on the first call and shared by reference afterwards; it holds pointers, so the
  // families' statements must outlive it.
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

std::unique_ptr<TOrvQuery> PerID(const TIstruzioneSql& istruzione, int id) {
  auto query = CreaQuery(istruzione);
  query->ParamByName("ID").SetAsInteger(id);
  return query;
}

std::unique_ptr<TOrvQuery> Aperta(std::unique_ptr<TOrvQuery> query) {
  query->Open();
  return query;
}

// The temporary query lives until the end of the expression, so N is read before it is destroyed.
int ContaN(std::unique_ptr<TOrvQuery> query) { return Aperta(std::move(query))->FieldByName("N")->AsInteger(); }

}  // namespace orv
