#include "app/core/NuovaRigaCopiata.h"

#include <memory>
#include <optional>

#include "platform/data/DataSet.h"

namespace orv {

void NuoveRigheDaRigaCorrente(TDataSet& dati, std::vector<std::string> campi,
                              TCompletaNuovaRiga completa) {
  // The values are taken before the new row replaces the current one and laid on it once it
  // exists; an insert refused in between leaves nothing behind for the next one.
  auto copia = std::make_shared<std::optional<std::vector<TVariant>>>();
  dati.SetBeforeInsert([copia, campi](TDataSet& d) {
    copia->reset();
    if (d.IsEmpty()) return;
    std::vector<TVariant> valori;
    valori.reserve(campi.size());
    for (const std::string& campo : campi) valori.push_back(d.FieldByName(campo)->AsVariant());
    *copia = std::move(valori);
  });
  dati.SetOnNewRecord([copia, campi, completa = std::move(completa)](TDataSet& d) {
    const bool copiata = copia->has_value();
    if (copiata) {
      for (size_t i = 0; i < campi.size(); ++i) d.FieldByName(campi[i])->SetAsVariant((**copia)[i]);
      copia->reset();
    }
    completa(d, copiata);
  });
}

}  // namespace orv
