#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmGestioneTFR.h"
#include "app/outputs/FrmProgressiviRatei.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuTFRClick", CreaFrmGestioneTFR);
  RegistraFormComando("mnuProgressiviClick", CreaFrmProgressiviRatei);
}

}  // namespace orv
