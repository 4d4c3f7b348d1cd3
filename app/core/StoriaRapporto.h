// What a stored relationship keeps once it has history. Its payslips, settlement, quarters, fund
// records and filed documents were made out to its employer and worker, so neither can be swapped
// for another (the user terminates it and opens a new one); its payslips and the attendance with
// hours were worked from its hiring date, so that date cannot move past them (earlier is fine).
// Each check answers the refusal's message, "" when the change may be stored. No Qt header.
#pragma once

#include <string>

#include "platform/os/DateTime.h"

namespace orv {

// Relationship `id` stored with other parties than `idDatore` and `idDomestico` while it has
// history (app/core/EliminazioniRegistri.h): "Il rapporto ha 1 cedolino: il lavoratore non si
// può cambiare. Cessare il rapporto e aprirne uno nuovo con l'altro lavoratore." (the employer
// first, "il datore di lavoro", when both changed). "" when neither changed, the relationship has
// no history or is gone.
std::string RifiutoCambioParti(int id, int idDatore, int idDomestico);

// The hiring date of relationship `id` moved later to `assunzione` while a saved payslip's month
// ends before it, or attendance with hours falls before it: "Data di assunzione 01/01/2027
// successiva alla storia del rapporto: cedolino di Dicembre 2026; presenze con ore di Dicembre
// 2026. La data di assunzione non può essere successiva al 01/12/2026." The months of each kind
// come in order, the first kMesiNominati of them, then ", ..."; the last date allowed is the
// earlier of the first payslip month's last day and the first day with hours. "" when the date
// is not later than the stored one or nothing falls before it.
std::string RifiutoAssunzione(int id, TDateTime assunzione);
inline constexpr int kMesiNominati = 3;

}  // namespace orv
