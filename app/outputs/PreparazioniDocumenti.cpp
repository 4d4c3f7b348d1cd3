#include "app/outputs/StampaCedolino.h"
#include "app/outputs/StampaLiquidazione.h"
#include "app/outputs/StampaCertificazione.h"
#include "app/outputs/StampeFastReportLogica.h"
#include "platform/report/Report.h"

namespace orv {

// Each document of the printing frame, filled by its own unit.
TPreparazioniStampa PreparazioniDocumenti() {
  TPreparazioniStampa preparazioni;
  preparazioni.Cedolino = PreparaCedolino;
  preparazioni.Liquidazione = PreparaLiquidazione;
  preparazioni.LetteraCessazione = PreparaLetteraCessazione;
  preparazioni.Certificazione = PreparaCertificazione;
  return preparazioni;
}

}  // namespace orv
