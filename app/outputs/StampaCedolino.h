// The printed payslip of one relationship's month: "CedolinoDomestico.fr3" filled from the newest
// payslip saved for that month with the terms it was priced under (so that a reprint shows what
// was paid, whatever the relationship became since), its relationship's parties and level, the
// month's attendance,
// the payroll parameters in force on its first day, its stored items and the relationship's
// totals up to that month; a termination payslip shows the residues its settlement leaves. No Qt
// widget header.
#pragma once

#include <memory>

#include "app/core/ConvenzioniStampa.h"

namespace orv {

class TfrxReport;

// The payslip's preparing operation for the printing frame. Answers the report with its template
// loaded and every variable set, or null once the user has been told why: no relationship
// selected ("Selezionare un rapporto."), the template missing ("Modello non trovato: " + path),
// no payslip saved for the month ("Cedolino non trovato. Calcolarlo e salvarlo prima della
// stampa."). When the payslip has more item rows than the template's ten, an information box says
// how many were left out once the variables are set.
std::unique_ptr<TfrxReport> PreparaCedolino(const TSelezioneStampa& selezione);

}  // namespace orv
