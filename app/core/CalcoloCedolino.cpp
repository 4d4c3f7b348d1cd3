/*
 * Runs the payslip calculation as one fixed chain of steps over a single object. Each step reads
 * the input and what earlier steps left in the members, then adds lines and figures to the shared
 * result. The month check comes first, so a refused month throws before any line exists. The net
 * pay and the texts come last, because they read totals that the earlier steps build up.
 */
#include "app/core/CalcoloCedolino.h"

#include <utility>

#include "platform/os/AsciiCase.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"

namespace orv {

TCedolinoCalcolato CalcolaCedolino(const TDatiCedolino& dati) {
  return TCalcoloCedolino(dati).Calcola();
}

// F_ is an alias of risultato_.Figure, so risultato_ must stay declared before it. The input is
// held by reference and must outlive the run.
TCalcoloCedolino::TCalcoloCedolino(const TDatiCedolino& dati)
    : dati_(dati), F_(risultato_.Figure) {}

TCedolinoCalcolato TCalcoloCedolino::Calcola() {
  Periodo();
  Rapporto();
  MinimoCCNL();
  Presenze();
  Paga();
  Straordinari();
  FestiviEDomenicali();
  Festivita();
  FerieEPermessi();
  ValoriDiRiferimento();
  StornoAssenze();
  Malattia();
  Infortunio();
  MaternitaCongedoAssenze();
  VociManuali();
  Ratei();
  Tredicesima();
  // Added here so that the line falls between the thirteenth month and the contributions. The
  // figure is read at this point, so it must already be set.
  AggiungiVoce("TFR", "Quota TFR maturata", 1, F_.FRateoTFR, 0, F_.FRateoTFR, kVoceRateo);
  Contributi();
  Liquidazione();
  NettoETesti();
  // The result is moved out, so an object serves for one run only.
  return std::move(risultato_);
}

// The month's bounds, and the refusal of a month the relationship does not reach: one after the
// month of termination, or one that ends before the hiring (a payslip there would accrue and
// contribute for days the worker was not employed).
void TCalcoloCedolino::Periodo() {
  primoGiorno_ = EncodeDate(dati_.Anno, dati_.Mese, 1);
  ultimoGiorno_ = EncodeDate(dati_.Anno, dati_.Mese, DaysInMonth(dati_.Anno, dati_.Mese));
  fineMese_ = ultimoGiorno_ + EncodeTime(23, 59, 59, 999);

  const TRapportoCedolino& rapporto = dati_.Rapporto;
  if (rapporto.DATA_CESSAZIONE) {
    int anno, mese, giorno;
    DecodeDate(*rapporto.DATA_CESSAZIONE, anno, mese, giorno);
    // Compares whole months: a termination on 10/03 gives 31/03, which lets March through and
    // refuses April, since 31/03 is before 01/04.
    if (EncodeDate(anno, mese, DaysInMonth(anno, mese)) < primoGiorno_)
      throw ECedolinoRifiutato(kMeseDopoCessazione);
  }
  // Measured against the last moment of the month, so someone hired on its last day still gets a
  // payslip.
  if (rapporto.DATA_ASSUNZIONE && fineMese_ < *rapporto.DATA_ASSUNZIONE)
    throw ECedolinoRifiutato(kMesePrimaAssunzione);
}

void TCalcoloCedolino::Rapporto() {
  const TRapportoCedolino& rapporto = dati_.Rapporto;
  F_.FTipoRetribuzione = AsciiUpperCase(rapporto.TIPO_RETRIBUZIONE);
  // Any other text, even an empty one, counts as not monthly.
  mensile_ = F_.FTipoRetribuzione == "MENSILE";
  pagaOraria_ = rapporto.PAGA_ORARIA;
  pagaMensile_ = rapporto.PAGA_MENSILE;
  F_.FSuperminimo = rapporto.SUPERMINIMO;
  F_.FAltre = rapporto.ALTRE_INDENNITA;
  oreSettimanali_ = rapporto.ORE_SETTIMANALI;
  F_.FLivello = rapporto.LIVELLO;
  F_.FPagaOrariaRapporto = rapporto.PAGA_ORARIA;
  F_.FPagaMensileRapporto = rapporto.PAGA_MENSILE;
  F_.FOreSettimanali = rapporto.ORE_SETTIMANALI;
  cuaf_ = rapporto.CUAF.value_or(true);
  usaCCNL_ = rapporto.USA_TABELLA_CCNL.value_or(false);
  if (rapporto.MODALITA_13) modalita13_ = AsciiUpperCase(*rapporto.MODALITA_13);
}

void TCalcoloCedolino::AggiungiVoce(const char* codice, std::string descrizione, double quantita,
                                    Currency base, double aliquota, Currency importo,
                                    const char* tipo) {
  // Only appends the line: the caller must update the gross and the other figures itself.
  risultato_.Voci.push_back(
      TVoceCedolino{codice, std::move(descrizione), quantita, base, aliquota, importo, tipo});
}

// The net pay: the gross less the worker's contribution, plus the settlement total, less the
// manual deductions; then the three totals under the grid.
void TCalcoloCedolino::NettoETesti() {
  // With 576.00 gross, 34.40 of contributions and neither settlement nor deductions, the net is
  // 541.60. The employer's share is shown in the text below but not subtracted.
  F_.FNetto = F_.FLordo - F_.FContributi + F_.FLiquidazioneTotale - trattenuteManuali_;

  F_.FOreMal = oreAssenza_[kMalattia];
  F_.FOreInf = oreAssenza_[kInfortunio];
  F_.FOreMat = oreAssenza_[kMaternita];
  F_.FOreCng = oreAssenza_[kCongedo];
  F_.FOreANR = oreAssenza_[kAssenzaNR];

  risultato_.PagaOraria = pagaOraria_;
  risultato_.TestoLordo = "Lordo: " + FormatFloat("#,##0.00", F_.FLordo) + " EUR";
  risultato_.TestoContributi = "INPS lavoratore: " + FormatFloat("#,##0.00", F_.FContributi) +
                               " EUR  | Datore: " + FormatFloat("#,##0.00", F_.FContributiDatore) +
                               " EUR";
  risultato_.TestoNetto = "Netto provvisorio: " + FormatFloat("#,##0.00", F_.FNetto) + " EUR";
}

}  // namespace orv
