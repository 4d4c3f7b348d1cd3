#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmArchivioCedolini.h"
#include "app/outputs/FrmStampeFastReport.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuStampeClick", CreaFrmStampeFastReport);
  RegistraFormComando("mnuCertificazioneClick", CreaFrmStampeFastReportModalita);
  RegistraFormComando("mnuArchivioClick", CreaFrmArchivioCedolini);
}

}  // namespace orv
