// TDomesticoLogica: the domestic workers' registry (table DOMESTICI). It stores through a table
// positioned on the worker's key, so the columns it shows no edit for (birth date and place,
// citizenship, notes) keep their stored values, and stay NULL for a worker made here.
//
// Saving: the trimmed surname must not be empty ("Inserire il cognome."); the tax code is checked
// as the registries check it (TAnagraficaLogica::CodiceFiscaleDaSalvare) and an IBAN that fails
// its check (app/core/Iban.h) is kept only on Yes to "L'IBAN <iban> non risulta valido. Salvare
// comunque?" (No the default). The texts are stored trimmed, the tax code in upper case, the IBAN
// without any blank inside and in upper case. An edit writes the row whose key "Modifica"
// took; when that row is gone: "Lavoratore non trovato. Aggiornare l'elenco e riprovare.", nothing
// stored, still editing. After a save the whole table is listed, the edited worker current (the
// first row after a new one).
#pragma once

#include "app/core/AnagraficaLogica.h"

namespace orv {

class TDomesticoLogica : public TAnagraficaLogica {
public:
  TDomesticoLogica();

  bool Salva(const TDati& dati) override;

protected:
  std::string DomandaElimina() const override { return "Eliminare il lavoratore selezionato?"; }
  std::string RifiutoElimina(int id) const override;
  void EliminaRiga(int id) override;
};

// The IBAN as stored: without blanks or control characters anywhere.
std::string IbanSenzaSpazi(std::string_view iban);

}  // namespace orv
