#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/core/MainLogica.h"
#include "app/outputs/FrmScadenzario.h"
#include "app/outputs/ScadenzarioLogica.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuScadenzarioClick", CreaFrmScadenzario);
  // At start-up the main window brings the current year's automatic deadlines up to date.
  RegistraControlloScadenze(
      [] { TScadenzarioLogica().GeneraScadenze(TScadenzarioLogica::AnnoCorrente()); });
}

}  // namespace orv
