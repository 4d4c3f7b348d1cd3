// TStampeFastReportLogica: the logic of the report printing frame. It lists every relationship,
// active or ended, by worker, and previews or exports the documents of a selection: the payslip
// of a month, the settlement and termination letter of a relationship, the yearly certification.
// Each document is filled by its preparing operation; the frame previews what it gets or files it
// through SalvaPDF (app/core/ConvenzioniStampa.h). The settlement form drives it without a view.
// No Qt widget header.
#pragma once

#include <functional>
#include <memory>

#include "app/core/ConvenzioniStampa.h"
#include "app/core/ElencoRapporti.h"

namespace orv {

class TfrxReport;

// A document's preparing operation: a new report with its template loaded (or its page built) and
// every variable set, or null once it has told the user why there is none (or stopped silently
// where its document says so).
using TPreparaStampa = std::function<std::unique_ptr<TfrxReport>(const TSelezioneStampa&)>;

// The preparing operations of the four documents the frame prints; tests put their own.
struct TPreparazioniStampa {
  TPreparaStampa Cedolino;
  TPreparaStampa Liquidazione;
  TPreparaStampa LetteraCessazione;
  TPreparaStampa Certificazione;
};

// The program's own documents (PreparazioniDocumenti.cpp).
TPreparazioniStampa PreparazioniDocumenti();

class TStampeFastReportLogica {
public:
  // The list of relationships starts empty: a caller that prints for a relationship it already
  // knows (the settlement form) reads none.
  explicit TStampeFastReportLogica(TPreparazioniStampa preparazioni = PreparazioniDocumenti());

  // Every relationship by worker surname and name, each by its NomeRapporto. An engine error
  // passes with the list left empty.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // Preview, or export under the default name "Cedolino_<yyyy>_<mm>.pdf".
  void AnteprimaCedolino(const TSelezioneStampa& selezione) const;
  void CedolinoPDF(const TSelezioneStampa& selezione) const;
  // Preview, or export under "Liquidazione_<id>.pdf" (always through the save dialog).
  void AnteprimaLiquidazione(const TSelezioneStampa& selezione) const;
  void LiquidazionePDF(const TSelezioneStampa& selezione) const;
  // Preview, or export under "Certificazione_Redditi_<yyyy>_<id>.pdf".
  void AnteprimaCertificazione(const TSelezioneStampa& selezione) const;
  void CertificazionePDF(const TSelezioneStampa& selezione) const;
  // Preview, or archive in the termination documents (replacing an earlier copy unasked).
  void AnteprimaLetteraCessazione(const TSelezioneStampa& selezione) const;
  void SalvaLetteraCessazionePDF(const TSelezioneStampa& selezione) const;

private:
  static void Anteprima(const TPreparaStampa& prepara, const TSelezioneStampa& selezione);
  static void Esporta(const TPreparaStampa& prepara, const TSelezioneStampa& selezione,
                      const std::string& nomePredefinito);

  TPreparazioniStampa FPreparazioni;
  TElencoRapporti FRapporti;
};

}  // namespace orv
