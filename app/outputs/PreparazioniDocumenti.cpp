#include "app/outputs/StampaCedolino.h"
#include "app/outputs/StampeFastReportLogica.h"
#include "platform/report/Report.h"

namespace orv {

// Each document of the printing frame, filled by its own unit.
TPreparazioniStampa PreparazioniDocumenti() {
  TPreparazioniStampa preparazioni;
  preparazioni.Cedolino = PreparaCedolino;
  return preparazioni;
}

}  // namespace orv
