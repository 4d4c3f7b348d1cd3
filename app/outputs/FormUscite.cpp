#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmContributiTrimestrali.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuRiepilogoINPSClick", CreaFrmContributiTrimestraliModalita);
  RegistraFormComando("mnuPagoPAClick", CreaFrmContributiTrimestraliModalita);
}

}  // namespace orv
