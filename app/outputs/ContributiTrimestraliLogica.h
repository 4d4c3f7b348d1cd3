// TContributiTrimestraliLogica: the INPS contributions of one relationship over one calendar
// quarter, summed from the payslips already saved, with the quarter's ordinary due date and its
// payment state kept in CONTRIBUTI_TRIMESTRALI. It prints the quarter's prospectus (preview, or
// PDF under "ContributiINPS/<year>/<worker>") and supports paying through pagoPA: the data the
// user needs for the official notice on the INPS portal, the INPS page in the browser, and the
// notice and receipt PDFs the user downloaded, filed under "PagoPA_INPS/<year>/<worker>" with
// their codes and amounts on the quarter's row. Nothing here contacts a payment service.
//
// The figures an action stores or prints always belong to the quarter it names: the logic keeps
// the relationship, year and quarter of its last computation, and every action that uses the
// figures computes first when it is asked about another quarter. No Qt widget header.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/core/ConvenzioniStampa.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/SqlContributi.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

class TfrxReport;

// The INPS page on paying domestic workers' contributions, opened by "Apri Portale INPS".
inline constexpr const char* kPortaleINPS = "https://www.inps.it";

inline constexpr const char* kZeroContributi =
    "Il totale contributi e' zero. Registrare comunque il pagamento?";
inline constexpr const char* kCopiaAvvisoFallita = "Impossibile copiare l'avviso pagoPA nel fascicolo.";
inline constexpr const char* kCopiaRicevutaFallita = "Impossibile copiare la ricevuta nel fascicolo.";

class TContributiTrimestraliLogica {
public:
  static constexpr int kColonne = 7;
  // The grid's texts: the three months, then the totals.
  using TRighe = std::array<std::array<std::string, kColonne>, 4>;

  // The four quarters as the quarter list shows them ("1 - Gennaio / Marzo" ...).
  static const std::array<std::string, 4>& NomiTrimestri();
  // The ordinary due date: the 10th of April, July or October of the year for quarters 1 to 3,
  // the 10th of January of the next year for quarter 4 (and any other value).
  static TDateTime ScadenzaTrimestre(int anno, int trimestre);

  // Every relationship, active or not, by worker, each by its NomeRapporto.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // Computes the quarter from the newest saved payslip of each of its months (a month without
  // one reads "Non elaborato" and counts 0) and refreshes the payment, notice and receipt blocks.
  // Each month's worker and employer share is taken to the cent, as its payslip shows it; a
  // month's total and the quarter's sums are sums of those cents, so every row, the totals, the
  // stored row and the amount to pay add up as shown. Hours are summed as stored.
  // Without a relationship it shows "Selezionare un rapporto di lavoro." and answers false,
  // changing nothing. An engine error passes on and leaves no quarter computed.
  bool Elabora(const TTrimestre& trimestre);

  // The figures of the last computation (zero before the first).
  const TRighe& Righe() const { return FRighe; }
  double Ore() const { return FOre; }
  Currency QuotaLavoratore() const { return FQuotaLav; }
  Currency QuotaDatore() const { return FQuotaDat; }
  Currency Totale() const { return FTotale; }
  TDateTime Scadenza() const { return FScadenza; }
  bool Pagato() const { return FPagato; }
  TDateTime DataPagamento() const { return FDataPagamento; }

  // The bold lines under the grid ("" before the first computation).
  const std::string& TestoTotali() const { return FTestoTotali; }
  const std::string& TestoScadenza() const { return FTestoScadenza; }
  const std::string& TestoPagamento() const { return FTestoPagamento; }
  const std::string& TestoAvviso() const { return FTestoAvviso; }
  const std::string& TestoRicevuta() const { return FTestoRicevuta; }
  // The notice code and the payment reference as their edits hold them: the view writes what the
  // user typed here before an action and shows them again after it, since showing a quarter's
  // notice or receipt puts the stored ones in.
  std::string& CodiceAvviso() { return FCodiceAvviso; }
  std::string& RifPagamento() { return FRifPagamento; }

  // "Segna pagato oggi": the quarter's row stored as paid today, with its total as the amount
  // paid where none is stored, after a question when the total is zero (No stores nothing).
  void SegnaPagato(const TTrimestre& trimestre);
  // "Segna da pagare": the row stored as unpaid, payment date NULL; the pagoPA columns stay.
  void SegnaDaPagare(const TTrimestre& trimestre);

  // The prospectus filled from "ContributiTrimestrali.fr3"; null without a relationship (no
  // message), without the template (its message) or without the relationship's parties.
  std::unique_ptr<TfrxReport> PreparaReport(const TTrimestre& trimestre);
  void Anteprima(const TTrimestre& trimestre);
  // Exports the prospectus to ContributiINPS/<year>/<worker>/Contributi_INPS_T<q>_<year>.pdf,
  // replacing an earlier one, and says where.
  void ArchiviaPDF(const TTrimestre& trimestre);

  // Shows the data for generating the official notice on the INPS portal.
  void PreparaPagoPA(const TTrimestre& trimestre);
  static void ApriPortaleINPS();

  // "Acquisisci avviso": stores the quarter's row with its payment state as it is, lets the user
  // choose the downloaded notice, files a copy as Avviso_pagoPA_INPS_T<q>_<year>.pdf and stores
  // the typed code, the copy's path and the expected amount. A copy that cannot be made (also a
  // path longer than the column keeping it) raises "Impossibile copiare l'avviso pagoPA nel
  // fascicolo." and stores no notice data.
  void AcquisisciAvviso(const TTrimestre& trimestre);
  // "Acquisisci ricevuta": stores the quarter as paid today before the receipt is chosen (it stays
  // paid when the user cancels or the copy fails), files the copy as
  // Ricevuta_pagoPA_INPS_T<q>_<year>.pdf and stores its path, the typed reference, the amount paid
  // and the pagoPA way of payment.
  void AcquisisciRicevuta(const TTrimestre& trimestre);
  // Open the filed notice or receipt of the quarter on the desktop; a message when it was never
  // filed or its file is gone; nothing when the quarter has no row.
  void ApriAvviso(const TTrimestre& trimestre) const;
  void ApriRicevuta(const TTrimestre& trimestre) const;

private:
  // Computes `trimestre` unless it is the quarter last computed; false without a relationship.
  bool Aggiorna(const TTrimestre& trimestre);
  // Updates the quarter's newest row, or inserts one, with the computed figures and the payment
  // state (the date NULL when unpaid); the pagoPA columns stay as they are, but for the amount
  // paid: a paid quarter without one takes its total, an unpaid one without a filed receipt
  // has none.
  void RegistraPagamento(const TTrimestre& trimestre, bool pagato, TDateTime data);
  void MostraStatoPagamento(const TTrimestre& trimestre);
  void MostraAvviso(const TTrimestre& trimestre);
  void MostraRicevuta(const TTrimestre& trimestre);
  // The place of a filed pagoPA document, its folder created; empty without the relationship.
  static TPostoArchivio PercorsoPagoPA(const TTrimestre& trimestre, const std::string& documento);
  // Lets the user choose a PDF and files its copy at the quarter's place for `documento`; the
  // copy's path, or "" when the user cancelled or there is no place. A failed copy raises
  // `fallita`.
  static std::string ArchiviaScelto(const TTrimestre& trimestre, const char* titolo,
                                    const std::string& documento, const char* fallita);
  static void Apri(const TTrimestre& trimestre, TFilePagoPA documento, const char* mancante);
  std::string StatoPagamento() const;

  TElencoRapporti FRapporti;
  std::optional<TTrimestre> FCalcolato;  // the quarter the figures below belong to
  TRighe FRighe{};
  double FOre = 0;
  Currency FQuotaLav;
  Currency FQuotaDat;
  Currency FTotale;
  TDateTime FScadenza = 0;
  bool FPagato = false;
  TDateTime FDataPagamento = 0;  // 0 while unpaid or without a date
  std::string FTestoTotali;
  std::string FTestoScadenza;
  std::string FTestoPagamento;
  std::string FTestoAvviso;
  std::string FTestoRicevuta;
  std::string FCodiceAvviso;
  std::string FRifPagamento;
};

}  // namespace orv
