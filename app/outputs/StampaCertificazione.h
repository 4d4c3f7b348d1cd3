// The yearly certification of the sums an employer paid to one worker: one A4 page built in code
// (no template) from the relationship, the newest saved payslip of each month of the year and the
// settlements whose termination date lies in the year. It lists the twelve months' gross pay,
// thirteenth month and contributions, the sums of a termination taxed apart, and the year's totals.
#pragma once

#include <memory>
#include <string>

#include "app/core/ConvenzioniStampa.h"
#include "platform/report/ReportObjects.h"

namespace orv {

class TfrxReport;

// The certification of the selection's relationship and year (the month plays no part): a new
// report holding the built page, or null after "Selezionare un rapporto." (no relationship) or
// "Rapporto non trovato." (no such row). Database errors pass.
std::unique_ptr<TfrxReport> PreparaCertificazione(const TSelezioneStampa& selezione);

// Adds one memo to `band` at the given place (layout units) with its text, font size in points and
// fill. Right-aligned wins over centred; a framed memo draws all four lines and, like a vertically
// centred one, centres its text vertically. The font face is the report's default.
TfrxMemoView& AggiungiMemo(TfrxBand& band, const std::string& testo, double dimensione,
                           double left, double top, double width, double height, bool grassetto,
                           TColor sfondo, bool cornice, bool allineaDestra, bool centrato,
                           bool centratoVerticale);

}  // namespace orv
