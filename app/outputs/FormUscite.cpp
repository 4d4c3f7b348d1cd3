#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmArchivioCedolini.h"
#include "app/outputs/FrmStampeFastReport.h"
#include "app/outputs/FrmGestioneTFR.h"
#include "app/outputs/FrmProgressiviRatei.h"
#include "app/outputs/FrmLiquidazioneRapporto.h"
#include "app/outputs/FrmContributiTrimestrali.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuStampeClick", CreaFrmStampeFastReport);
  RegistraFormComando("mnuCertificazioneClick", CreaFrmStampeFastReportModalita);
  RegistraFormComando("mnuArchivioClick", CreaFrmArchivioCedolini);
  RegistraFormComando("mnuTFRClick", CreaFrmGestioneTFR);
  RegistraFormComando("mnuProgressiviClick", CreaFrmProgressiviRatei);
  RegistraFormComando("mnuCessazioneClick", CreaFrmLiquidazioneRapporto);
  RegistraFormComando("mnuRiepilogoINPSClick", CreaFrmContributiTrimestraliModalita);
  RegistraFormComando("mnuPagoPAClick", CreaFrmContributiTrimestraliModalita);
}

}  // namespace orv
