/*
 * Fills the main window's command table with the factories of the output windows, keyed by each
 * command's handler name, and installs the pass that the main window runs at start-up. Nothing is
 * opened or generated during registration itself; the factories and the pass run later, when
 * called.
 */
#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/MainLogica.h"
#include "app/outputs/DocumentiFascicolo.h"
#include "app/outputs/FrmArchivioCedolini.h"
#include "app/outputs/FrmContributiTrimestrali.h"
#include "app/outputs/FrmDocumentiAssunzione.h"
#include "app/outputs/FrmFascicoloLavoratore.h"
#include "app/outputs/FrmGestioneTFR.h"
#include "app/outputs/FrmLiquidazioneRapporto.h"
#include "app/outputs/FrmProgressiviRatei.h"
#include "app/outputs/FrmScadenzario.h"
#include "app/outputs/FrmStampeFastReport.h"
#include "app/outputs/ScadenzarioLogica.h"
#include "platform/os/ProgramFolder.h"

namespace orv {

void RegistraFormUscite() {
  RegistraFormComando("mnuStampeClick", CreaFrmStampeFastReport);
  RegistraFormComando("mnuCertificazioneClick", CreaFrmStampeFastReportModalita);
  RegistraFormComando("mnuArchivioClick", CreaFrmArchivioCedolini);
  RegistraFormComando("mnuTFRClick", CreaFrmGestioneTFR);
  RegistraFormComando("mnuProgressiviClick", CreaFrmProgressiviRatei);
  RegistraFormComando("mnuCessazioneClick", CreaFrmLiquidazioneRapporto);
  // The same factory serves this command and the next; the mode kept with each command tells them
  // apart, so the window opens as "Contributi INPS trimestrali" here and as "pagoPA contributi
  // INPS" there.
  RegistraFormComando("mnuRiepilogoINPSClick", CreaFrmContributiTrimestraliModalita);
  RegistraFormComando("mnuPagoPAClick", CreaFrmContributiTrimestraliModalita);
  RegistraFormComando("mnuScadenzarioClick", CreaFrmScadenzario);
  RegistraFormComando("mnuDocumentiAssunzioneClick", CreaFrmDocumentiAssunzione);
  RegistraFormComando("mnuFascicoloClick", CreaFrmFascicoloLavoratore);
  // At start-up the main window brings the current year's automatic deadlines up to date, and
  // the documents filed before the program recorded them are recorded with their relationships.
  RegistraControlloScadenze([] {
    // The year is read when the pass runs, not when it is registered. An exception here would
    // leave the older documents unrecorded for that run.
    TScadenzarioLogica().GeneraScadenze(AnnoCorrente());
    RegistraDocumentiPrecedenti(ProgramFolder());
  });
}

}  // namespace orv
