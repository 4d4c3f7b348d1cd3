/*
 * Routes each print request to the preparing operation of its document, then shows, exports or
 * archives the report that comes back. A null report ends the request without a word, because
 * explaining the reason is the operation's task. The print methods are const and work only from
 * the selection they receive, so they do not need CaricaRapporti to have run.
 */
#include "app/outputs/StampeFastReportLogica.h"

#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/report/Report.h"

namespace orv {
namespace {

// Gives "04" for 4 and "12" for 12. The parentheses matter: without them the sum would belong to
// the second branch alone and 4 would give just "0".
std::string DueCifre(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

TStampeFastReportLogica::TStampeFastReportLogica(TPreparazioniStampa preparazioni)
    : FPreparazioni(std::move(preparazioni)) {}

void TStampeFastReportLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::Tutti);
}

void TStampeFastReportLogica::Anteprima(const TPreparaStampa& prepara,
                                        const TSelezioneStampa& selezione) {
  // Calling an empty std::function throws, so a document with no operation set is skipped instead.
  if (!prepara) return;
  if (const auto report = prepara(selezione)) report->ShowReport(true);
}

void TStampeFastReportLogica::Esporta(const TPreparaStampa& prepara,
                                      const TSelezioneStampa& selezione,
                                      const std::string& nomePredefinito) {
  if (!prepara) return;
  // The report is owned here and lives until SalvaPDF returns.
  if (const auto report = prepara(selezione)) SalvaPDF(*report, nomePredefinito, selezione);
}

void TStampeFastReportLogica::AnteprimaCedolino(const TSelezioneStampa& selezione) const {
  Anteprima(FPreparazioni.Cedolino, selezione);
}

void TStampeFastReportLogica::CedolinoPDF(const TSelezioneStampa& selezione) const {
  // April 2026 gives "Cedolino_2026_04.pdf"; the padded month keeps a year's files in order when
  // sorted by name.
  Esporta(FPreparazioni.Cedolino, selezione,
          "Cedolino_" + std::to_string(selezione.Anno) + "_" + DueCifre(selezione.Mese) + ".pdf");
}

void TStampeFastReportLogica::AnteprimaLiquidazione(const TSelezioneStampa& selezione) const {
  Anteprima(FPreparazioni.Liquidazione, selezione);
}

void TStampeFastReportLogica::LiquidazionePDF(const TSelezioneStampa& selezione) const {
  Esporta(FPreparazioni.Liquidazione, selezione,
          "Liquidazione_" + std::to_string(selezione.IDRapporto) + ".pdf");
}

void TStampeFastReportLogica::AnteprimaCertificazione(const TSelezioneStampa& selezione) const {
  Anteprima(FPreparazioni.Certificazione, selezione);
}

void TStampeFastReportLogica::CertificazionePDF(const TSelezioneStampa& selezione) const {
  Esporta(FPreparazioni.Certificazione, selezione,
          "Certificazione_Redditi_" + std::to_string(selezione.Anno) + "_" +
              std::to_string(selezione.IDRapporto) + ".pdf");
}

void TStampeFastReportLogica::AnteprimaLetteraCessazione(const TSelezioneStampa& selezione) const {
  Anteprima(FPreparazioni.LetteraCessazione, selezione);
}

void TStampeFastReportLogica::SalvaLetteraCessazionePDF(const TSelezioneStampa& selezione) const {
  // This path archives rather than exports, so it does not pass through Esporta and has to test
  // for an empty operation itself.
  if (!FPreparazioni.LetteraCessazione) return;
  if (const auto report = FPreparazioni.LetteraCessazione(selezione))
    ArchiviaLetteraCessazione(*report, selezione.IDRapporto);
}

}  // namespace orv
