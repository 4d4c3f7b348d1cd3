#include "app/core/LetturaNumeriCampi.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Trim.h"

namespace orv {

void LeggiCampiConLettore(TDataSet& dati,
                          const std::vector<std::pair<std::string, TCampoNumero>>& regole) {
  for (const auto& [nome, campoNumero] : regole) {
    const TCampoNumero regola = campoNumero;
    dati.FieldByName(nome)->SetOnSetText([regola](TField& campo, const std::string& testo) {
      if (TrimView(testo).empty()) {
        campo.Clear();
        return;
      }
      const double valore = Leggi(testo, regola, campo.FieldName());
      switch (campo.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
          campo.SetAsInteger(static_cast<int32_t>(valore));
          break;
        case ftCurrency:
        case ftBCD:
          campo.SetAsCurrency(Currency::FromDouble(valore));
          break;
        default:
          campo.SetAsFloat(valore);
      }
    });
  }
}

}  // namespace orv
