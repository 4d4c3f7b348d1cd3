#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmDocumentiAssunzione.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuDocumentiAssunzioneClick", CreaFrmDocumentiAssunzione);
}

}  // namespace orv
