// What a delete from the registries must not strand. An employer or a worker named by a
// relationship stays, and so does a relationship with history (payslips, a settlement, quarters,
// the severance fund's records, progressive totals, filed documents): each is refused with a
// message that names what holds it. A relationship without history goes together with every row
// that names it (schedule, attendance, changes, deadlines, manual items), after a question that
// says what goes. No Qt header.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct TRigheDelRapporto;

// The message that refuses to delete the employer `id`, "" when no relationship names it:
// "Il datore è indicato in 2 rapporti di lavoro (Rossi Anna dal 01/01/2026, Verdi Luca dal
// 01/03/2026): eliminare prima i rapporti." (for one, "in 1 rapporto di lavoro (...): eliminare
// prima il rapporto."). Each relationship is named by its worker and hiring date, by hiring date;
// the first kRapportiNominati are named, then ", ...".
std::string RifiutoEliminaDatore(int id);
// The same for the worker `id`: "Il lavoratore è indicato in ...", each relationship named by its
// employer.
std::string RifiutoEliminaLavoratore(int id);
inline constexpr int kRapportiNominati = 3;

// The parts joined as a sentence lists them: "a", "a e b", "a, b e c".
std::string Elenca(const std::vector<std::string>& parti);

// The history of a relationship with these rows and `documenti` filed documents, as the refusals
// name it ("3 cedolini, 1 liquidazione e 1 documento archiviato"); "" when it has none.
std::string StoriaDelRapporto(const std::vector<TRigheDelRapporto>& righe, int documenti);
// The message that refuses to delete a relationship with that history, "" when it has none:
// "Il rapporto ha 3 cedolini, 1 liquidazione e 1 documento archiviato: non si può eliminare."
std::string RifiutoEliminaRapporto(const std::vector<TRigheDelRapporto>& righe, int documenti);
// The question before deleting a relationship with these rows: "Eliminare il rapporto
// selezionato?", followed, when rows go with it, by a line naming them ("Saranno eliminati anche:
// l'orario settimanale (5 giorni), 31 giorni di presenze e 2 variazioni.").
std::string DomandaEliminaRapporto(const std::vector<TRigheDelRapporto>& righe);
// The documents filed for relationship `id` that are still there (app/core/DocumentiArchiviati.h).
int DocumentiDelRapporto(int id);

}  // namespace orv
