#include "app/outputs/StampaCertificazione.h"
#include "app/outputs/StampeFastReportLogica.h"
#include "platform/report/Report.h"

namespace orv {

// Each document of the printing frame, filled by its own unit.
TPreparazioniStampa PreparazioniDocumenti() {
  TPreparazioniStampa preparazioni;
  preparazioni.Certificazione = PreparaCertificazione;
  return preparazioni;
}

}  // namespace orv
