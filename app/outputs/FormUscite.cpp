#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmFascicoloLavoratore.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuFascicoloClick", CreaFrmFascicoloLavoratore);
}

}  // namespace orv
