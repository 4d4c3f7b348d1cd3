#include "app/core/FormNucleo.h"

#include "app/core/ComandiMain.h"
#include "app/core/FrmDatore.h"
#include "app/core/FrmDomestico.h"

namespace orv {

void RegistraFormNucleo() {
  RegistraFormComando("mnuDatoriClick", CreaFrmDatore);
  RegistraFormComando("mnuLavoratoriClick", CreaFrmDomestico);
}

}  // namespace orv
