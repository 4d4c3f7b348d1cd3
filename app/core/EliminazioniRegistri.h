// What a delete from the registries must not strand. An employer or a worker named by a
// relationship stays, and so does a relationship with history (payslips, a settlement, quarters,
// the severance fund's records, progressive totals, filed documents): each is refused with a
// message that names what holds it. A relationship without history goes together with every row
// that names it (schedule, attendance, changes, deadlines, manual items), after a question that
// says what goes. No Qt header.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv {

struct TRigheDelRapporto;

// How many documents are filed beside the program for relationship `id`. The documents' part
// installs it at start-up; until then none are known.
using TDocumentiRapporto = std::function<int(int id)>;
// Installs the count (an empty one: none) and answers the one it replaces.
TDocumentiRapporto RegistraDocumentiRapporto(TDocumentiRapporto conta);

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

// The message that refuses to delete a relationship with these rows and `documenti` filed
// documents, "" when it has no history: "Il rapporto ha 3 cedolini, 1 liquidazione e 1 documento
// archiviato: non si può eliminare."
std::string RifiutoEliminaRapporto(const std::vector<TRigheDelRapporto>& righe, int documenti);
// The question before deleting a relationship with these rows: "Eliminare il rapporto
// selezionato?", followed, when rows go with it, by a line naming them ("Saranno eliminati anche:
// l'orario settimanale (5 giorni), 31 giorni di presenze e 2 variazioni.").
std::string DomandaEliminaRapporto(const std::vector<TRigheDelRapporto>& righe);
// The documents filed for relationship `id`, by the count installed.
int DocumentiDelRapporto(int id);

}  // namespace orv
