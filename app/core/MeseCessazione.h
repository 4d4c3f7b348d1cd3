// The termination month kept in step. The settlement and the payslip of the termination month
// read each other: the settlement sums the payslips saved up to that month (the month's own
// accruals among them), and that payslip carries the settlement's lines. Whatever the order the
// user saves them in, the save of one works the other out again inside the save's transaction
// (each writer joins it), so the settlement statement, the final payslip (its residues after the
// settlement 0,00) and the yearly certification show the same amounts.
//
// A payslip's accruals never depend on the settlement, so one pass settles both: the settlement
// worked out from the payslips saved, then the final payslip computed with that settlement.
// Engine errors pass on, for the caller's transaction to roll everything back.
#pragma once

#include <optional>

#include <string>
#include <vector>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/CedolinoSalvato.h"
#include "app/core/DatiCedolino.h"
#include "app/core/SqlLiquidazione.h"

namespace orv {

// A saved payslip computed again and saved in its place, with what was saved before.
struct TCedolinoCessazione {
  TChiaveCedolino Chiave;
  TCedolinoCalcolato Cedolino;
  std::optional<TCedolinoSalvato> Salvato;
};

// When relationship `idRapporto` is terminated and the payslip of its termination month is saved,
// that payslip is computed again from what is stored now (the settlement's lines included) and
// saved in its place; none otherwise.
std::optional<TCedolinoCessazione> RicalcolaCedolinoCessazione(int idRapporto);

// The stored settlement worked out again and what followed from it.
struct TLiquidazioneRicalcolata {
  TFigureLiquidazione Prima, Dopo;
  std::optional<TCedolinoCessazione> Cedolino;  // the final payslip, when it was saved again
};

// Works the stored settlement of relationship `idRapporto` out again from what it was saved with
// (termination date, reason, notice box, other items and deductions) over the payslips saved
// now. When a stored figure changes, the settlement is stored again and the payslip of the
// termination month follows it (RicalcolaCedolinoCessazione), until neither changes; none when
// nothing changed, or no settlement is stored with the relationship's own termination date.
std::optional<TLiquidazioneRicalcolata> AllineaLiquidazione(int idRapporto);
// Whether an amount of the settlement changed, not only the last payslip's figures it shows for
// information.
bool ImportiCambiati(const TLiquidazioneRicalcolata& ricalcolata);

// A termination moved to another month. The months after the one of `data` whose payslips are
// saved, each "Febbraio 2026", by date: a termination is not stored before them.
std::vector<std::string> MesiSalvatiDopo(int idRapporto, TDateTime data);
// "Il rapporto ha cedolini salvati dopo il mese della cessazione al 20/01/2026: Febbraio 2026.
// Indicare una data di cessazione nel mese dell'ultimo cedolino salvato o successiva."
std::string TestoCedoliniDopo(TDateTime data, const std::vector<std::string>& mesi);
// The saved payslips of months before the termination month of relationship `idRapporto` that
// still carry settlement lines (the termination was in their month before), computed again
// without them and saved, by date.
std::vector<TCedolinoCessazione> TogliLiquidazioneAltriMesi(int idRapporto);

// What the user is told: the settlement's total worked out again, before and after; the final
// payslip saved again, with its month and net; a former month's payslip without the settlement.
// A payslip's text goes on with TestoCifreDiverse when its figures differ from those saved.
std::string TestoLiquidazioneRicalcolata(const TLiquidazioneRicalcolata& ricalcolata);
std::string TestoCedolinoCessazione(const TCedolinoCessazione& cedolino);
std::string TestoLiquidazioneTolta(const TCedolinoCessazione& cedolino);

}  // namespace orv
