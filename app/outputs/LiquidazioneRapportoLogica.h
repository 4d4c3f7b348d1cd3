// TLiquidazioneRapportoLogica: the logic of ending an employment relationship and settling it.
// It lists every relationship, active or ended, newest first; reads a relationship's stored
// termination; reads what was typed and has the settlement of a termination date worked out
// (app/core/CalcoloLiquidazione.h: residual holidays and permits at the daily value, residual
// thirteenth month, severance pay, notice, other items); and stores it as the relationship's one
// settlement row while marking the relationship ended, in one transaction that also keeps the
// termination month's payslip in step with it (app/core/MeseCessazione.h). The two documents of a
// termination are printed from the stored row through the printing frame's logic. No Qt widget
// header.
//
// Figures are kept from one calculation to the next; any change of the relationship, the date,
// the reason or the no-notice box makes them stale (Invalida) and the save refuses stale figures,
// so a settlement is never stored under a relationship or date it was not worked out for.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/core/CalcoloLiquidazione.h"
#include "app/core/SqlLiquidazione.h"
#include "app/outputs/StampeFastReportLogica.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// What the form shows and the user typed when a calculation or a save runs.
struct TInputLiquidazione {
  int IDRapporto = 0;
  std::string Data;    // the termination date as typed
  std::string Motivo;  // the reason's text
  bool SenzaPreavviso = false;
  std::string Altre;       // other amounts due, as typed
  std::string Trattenute;  // other deductions, as typed
  // The same relationship with the same texts and box: nothing typed since.
  bool operator==(const TInputLiquidazione&) const = default;
};

class TLiquidazioneRapportoLogica {
public:
  // Reads the relationships; the prints go through the printing frame with `preparazioni`.
  explicit TLiquidazioneRapportoLogica(TPreparazioniStampa preparazioni = PreparazioniDocumenti());

  // The eight termination reasons, in the order the list offers them.
  static const std::vector<std::string>& Motivi();
  // What a reason does to the no-notice box: tick it (true), untick it (false) or leave it as it
  // is (none: "Decesso datore di lavoro", an empty or unknown reason).
  static std::optional<bool> SenzaPreavvisoDelMotivo(const std::string& motivo);

  // Every relationship, newest first, each by its NomeRapporto.
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // The relationship's stored termination: its date (today's when none is stored), its reason
  // (none when none is stored) and the other items and deductions typed for its stored settlement
  // (none without one), so that a settlement worked out again keeps them. Nothing for
  // relationship 0 or a missing row.
  struct TCessazioneSalvata {
    std::string Data;
    std::optional<std::string> Motivo;
    std::optional<Currency> Altre, Trattenute;
  };
  std::optional<TCessazioneSalvata> CessazioneSalvata(int idRapporto) const;

  // The no-notice box was ticked: the notice becomes 0 days and 0,00 at once.
  void AzzeraPreavviso();

  // The whole calculation. Without a relationship nothing happens (false). "Altre competenze" and
  // "Altre trattenute" are read first by the numbers' reader (app/core/LetturaNumeri.h): a refused
  // one raises ENumeroNonValido naming its edit, and the save waits for a new calculation. A date
  // that is no date ("Data cessazione non valida.") or falls before the hiring date ("Data
  // cessazione precedente all'assunzione."): the message, the rows emptied and the figures of the
  // payslips and the fund zeroed (false). Otherwise the figures and the 14 rows are ready and the
  // save allowed.
  bool Calcola(const TInputLiquidazione& input);
  // Whether the last calculation worked the notice out (its edits then show it); not with the box
  // ticked or without the relationship's row or hiring date, when the edits keep their text.
  bool PreavvisoCalcolato() const { return FPreavvisoCalcolato; }
  // The figures are stale: the save is refused until the next calculation.
  void Invalida() { FPronta = false; }
  bool Pronta() const { return FPronta; }

  // Stores the termination on the relationship and the settlement of the last calculation, in one
  // transaction with the termination month's payslip, when saved, computed again with the
  // settlement's lines (and the settlement worked out again should that payslip's accruals
  // change: app/core/MeseCessazione.h); then says "Cessazione e liquidazione salvate.", and, when
  // it happened, that the payslip was computed again (its month and net) and the settlement's new
  // total, which the figures and rows now hold. Nothing is written for stale figures (false), a
  // date that is no date ("Data cessazione non valida.", false) or before the hiring date ("Data
  // cessazione precedente all'assunzione.", false), or when the user does not answer Yes to the
  // question that the relationship will end, which names it (DomandaCessazione), nor when
  // payslips are saved for months after the termination's (TestoCedoliniDopo names them). A
  // termination moved from an earlier month takes the settlement off that month's payslip,
  // computed again and saved in the same transaction, and says so (TestoLiquidazioneTolta). An
  // engine failure rolls everything back and passes to the caller.
  bool Salva(const TInputLiquidazione& input);
  // "Salvare la cessazione del rapporto di <the relationship's name> al <date>? Il rapporto
  // risulterà cessato." (without the name for a relationship the list does not hold).
  std::string DomandaCessazione(int idRapporto, TDateTime data) const;

  // The settlement statement's preview, the termination letter's preview, and the letter archived
  // as PDF, each from the stored settlement; nothing for relationship 0.
  void AnteprimaLiquidazione(int idRapporto) const;
  void AnteprimaLetteraCessazione(int idRapporto) const;
  void SalvaLetteraCessazionePDF(int idRapporto) const;

  const TFigureLiquidazione& Figure() const { return F; }
  // The grid's rows after the header: the item and its amount ("#,##0.00").
  const std::vector<std::pair<std::string, std::string>>& Righe() const { return FRighe; }

private:
  void CaricaRapporti();
  void AggiungiRiga(const std::string& voce, Currency importo);
  void CompilaRighe();

  TPreparazioniStampa FPreparazioni;
  TElencoRapporti FRapporti;
  TFigureLiquidazione F;
  std::vector<std::pair<std::string, std::string>> FRighe;
  bool FPronta = false;
  bool FPreavvisoCalcolato = false;
};

}  // namespace orv
