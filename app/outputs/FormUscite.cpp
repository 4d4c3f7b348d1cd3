#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmLiquidazioneRapporto.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuCessazioneClick", CreaFrmLiquidazioneRapporto);
}

}  // namespace orv
