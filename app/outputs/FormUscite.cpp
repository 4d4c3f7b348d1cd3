#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/core/MainLogica.h"
#include "app/outputs/FrmScadenzario.h"
#include "app/outputs/ScadenzarioLogica.h"
#include "platform/os/DateTime.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuScadenzarioClick", CreaFrmScadenzario);
  // At start-up the main window brings the current year's automatic deadlines up to date.
  RegistraControlloScadenze([] {
    int anno = 0, mese = 0, giorno = 0;
    DecodeDate(Now(), anno, mese, giorno);
    TScadenzarioLogica().GeneraScadenze(anno);
  });
}

}  // namespace orv
