// TDatoreLogica: the employers' registry (table DATORI). Besides the personal and contact data an
// employer carries the local patron saint's name, day and month, which the attendance treats as a
// holiday.
//
// Saving checks, in order, each stopping with its message: the trimmed surname is not empty
// ("Inserire il cognome."), the patron day is 0..31 ("Giorno patrono non valido.") and the month
// 0..12 ("Mese patrono non valido."), each read by the numbers' reader (app/core/LetturaNumeri.h),
// empty counting as 0, and a day with a month falls in that month, 29/02 included ("Giorno patrono
// non valido per il mese."); these three raise ENumeroNonValido naming their edit; then the tax
// code as the registries check it (TAnagraficaLogica::CodiceFiscaleDaSalvare). Texts are stored
// as typed, the tax code trimmed and in upper case, the patron's name trimmed. An edit updates the
// row whose key "Modifica" took; when that row is gone: "Datore non trovato. Aggiornare l'elenco e
// riprovare.", still editing. After a save the whole table is listed, its first row current.
#pragma once

#include "app/core/AnagraficaLogica.h"

namespace orv {

class TDatoreLogica : public TAnagraficaLogica {
public:
  TDatoreLogica();

  bool Salva(const TDati& dati) override;

protected:
  std::string DomandaElimina() const override { return "Eliminare il datore selezionato?"; }
  std::string RifiutoElimina(int id) const override;
  void EliminaRiga(int id) override;
};

}  // namespace orv
