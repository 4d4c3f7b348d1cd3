#include "app/outputs/StampeFastReportLogica.h"

namespace orv {

// Each document of the printing frame, filled by its own unit.
TPreparazioniStampa PreparazioniDocumenti() { return {}; }

}  // namespace orv
