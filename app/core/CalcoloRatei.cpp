// Accruals and contributions: manual items, the month's accruals of holidays, permits, thirteenth
// month and severance pay, the thirteenth month paid, the INPS contribution and the settlement of
// the termination month.
#include "app/core/CalcoloCedolino.h"

#include <algorithm>

#include "app/core/TabelleCedolino.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

Currency Assoluto(Currency importo) {
  return importo < Currency{} ? Currency{} - importo : importo;
}

}  // namespace

// Earnings join the gross and, by their flags, the contribution, thirteenth-month and severance
// bases; deductions only lower the net. Each amount is taken to the cent, as every line.
void TCalcoloCedolino::VociManuali() {
  lordoAutomatico_ = F_.FLordo;
  for (const TVoceManuale& voce : dati_.VociManuali) {
    const Currency importo = RoundToCents(Assoluto(voce.IMPORTO));
    if (SameAsciiText(voce.TIPO, "TRATTENUTA")) {
      risultato_.Voci.push_back(TVoceCedolino{voce.CODICE, voce.DESCRIZIONE, voce.QUANTITA,
                                              voce.BASE, voce.ALIQUOTA, Currency{} - importo,
                                              kVoceTrattenuta});
      trattenuteManuali_ += importo;
      continue;
    }
    risultato_.Voci.push_back(TVoceCedolino{voce.CODICE, voce.DESCRIZIONE, voce.QUANTITA,
                                            voce.BASE, voce.ALIQUOTA, importo, kVoceCompetenza});
    F_.FLordo += importo;
    if (voce.IMPONIBILE_INPS) imponibileINPS_ += importo;
    if (voce.INCIDE_13) aggiunte13_ += importo;
    if (voce.INCIDE_TFR) aggiunteTFR_ += importo;
  }
}

// A month accrues when the relationship covers 15 or more of its days, counted from the later of
// the hiring and the 1st to the earlier of the termination and the last day.
void TCalcoloCedolino::Ratei() {
  const TRapportoCedolino& rapporto = dati_.Rapporto;
  const TDateTime dal =
      std::max(primoGiorno_, DateOf(rapporto.DATA_ASSUNZIONE.value_or(primoGiorno_)));
  const TDateTime al =
      std::min(ultimoGiorno_, DateOf(rapporto.DATA_CESSAZIONE.value_or(ultimoGiorno_)));
  const bool maturato = al - dal + 1 >= 15;

  F_.FFerieMaturate = maturato ? 26.0 / 12 : 0;
  F_.FFerieGodute = oreSettimanali_ > 0 ? oreFerie_ / (oreSettimanali_ * 4.333 / 26) : 0;

  double permessiAnnui = 0;
  if (rapporto.CONVIVENTE)
    permessiAnnui = 16;
  else if (oreSettimanali_ >= 30)
    permessiAnnui = 12;
  else if (oreSettimanali_ > 0)
    permessiAnnui = oreSettimanali_ / 30 * 12;
  F_.FPermessiMaturati = maturato ? permessiAnnui / 12 : 0;
  F_.FPermessiGoduti = orePermesso_;

  // The thirteenth month and severance bases hold the automatic gross and the flagged manual
  // earnings, never the thirteenth month paid or the settlement.
  if (maturato) {
    F_.FRateoTredicesima = ImportoAlCentesimo((lordoAutomatico_ + aggiunte13_).ToDouble() / 12);
    F_.FRateoTFR = ImportoAlCentesimo(
        (lordoAutomatico_ + aggiunteTFR_ + F_.FRateoTredicesima).ToDouble() / 13.5);
  }

  AggiungiVoce("FERMAT", "Ferie maturate nel mese (giorni)", F_.FFerieMaturate, {}, 0, {},
               kVoceRateo);
  if (F_.FFerieGodute > 0)
    AggiungiVoce("FERGOD", "Ferie godute nel mese (giorni)", F_.FFerieGodute, {}, 0, {},
                 kVoceRateo);
  AggiungiVoce("PERMAT", "Permessi maturati nel mese (ore)", F_.FPermessiMaturati, {}, 0, {},
               kVoceRateo);
  if (F_.FPermessiGoduti > 0)
    AggiungiVoce("PERGOD", "Permessi goduti nel mese (ore)", F_.FPermessiGoduti, {}, 0, {},
                 kVoceRateo);
  AggiungiVoce("13RATEO", "Rateo tredicesima maturato", 1, F_.FRateoTredicesima, 0,
               F_.FRateoTredicesima, kVoceRateo);
}

// "MENSILE" pays each month's accrual; "DICEMBRE" pays in December what the year accrued (a
// residue of payslips saved with four decimals is taken to the cent).
void TCalcoloCedolino::Tredicesima() {
  if (modalita13_ == "MENSILE") {
    F_.FTredicesimaPagata = F_.FRateoTredicesima;
  } else if (modalita13_ == "DICEMBRE" && dati_.Mese == 12) {
    F_.FTredicesimaPagata =
        F_.FRateoTredicesima + RoundToCents(dati_.Residuo13.value_or(Currency{}));
  }
  if (F_.FTredicesimaPagata <= Currency{}) return;
  AggiungiVoce("13PAG", "Tredicesima corrisposta", 1, F_.FTredicesimaPagata, 0,
               F_.FTredicesimaPagata, kVoceCompetenza);
  F_.FLordo += F_.FTredicesimaPagata;
}

// The band is chosen on the hourly pay plus the taxable manual earnings spread over the
// contribution hours; the worker's share and the employer's rest are per contribution hour.
void TCalcoloCedolino::Contributi() {
  double pagaContributiva = pagaOraria_.ToDouble();
  if (imponibileINPS_ != Currency{} && F_.FOreContributive > 0)
    pagaContributiva += imponibileINPS_.ToDouble() / F_.FOreContributive;
  const std::optional<TFasciaContributiva> fascia =
      CercaFasciaContributiva(dati_.Fasce, dati_.Anno, dati_.Rapporto.TEMPO_DETERMINATO, cuaf_,
                              oreSettimanali_, pagaContributiva);
  risultato_.FasciaTrovata = fascia.has_value();
  if (!fascia) {
    risultato_.Info = kFasciaNonTrovata;
    return;
  }
  F_.FContributi = ImportoAlCentesimo(F_.FOreContributive * fascia->QUOTA_LAVORATORE.ToDouble());
  F_.FContributiDatore = ImportoAlCentesimo(
      (fascia->CONTRIBUTO_ORARIO - fascia->QUOTA_LAVORATORE).ToDouble() * F_.FOreContributive);
  AggiungiVoce("INPS", "Contributi INPS quota lavoratore", F_.FOreContributive,
               fascia->QUOTA_LAVORATORE, 0, Currency{} - F_.FContributi, kVoceTrattenuta);
  risultato_.Info = "INPS " + IntToStr(dati_.Anno) + ": " +
                    FormatFloat("0.00", F_.FOreContributive) +
                    " ore contributive; contributo totale/orario " +
                    FormatFloat("0.00", fascia->CONTRIBUTO_ORARIO) + " EUR.";
}

// In the termination month the newest settlement shows its items; they act on the net through
// its total only. A settlement saved with four decimals shows each item and its total to the cent.
void TCalcoloCedolino::Liquidazione() {
  const auto& cessazione = dati_.Rapporto.DATA_CESSAZIONE;
  if (!cessazione || DateOf(*cessazione) < primoGiorno_ || DateOf(*cessazione) > ultimoGiorno_ ||
      !dati_.Liquidazione)
    return;
  const TLiquidazioneRapporto& liq = *dati_.Liquidazione;
  F_.FLiqFerie = RoundToCents(liq.IMPORTO_FERIE);
  F_.FLiqPermessi = RoundToCents(liq.IMPORTO_PERMESSI);
  F_.FLiq13 = RoundToCents(liq.TREDICESIMA_RESIDUA);
  F_.FLiqTFR = RoundToCents(liq.TFR_DA_LIQUIDARE);
  F_.FGiorniPreavviso = liq.GIORNI_PREAVVISO;
  F_.FLiqPreavviso = RoundToCents(liq.PREAVVISO);
  F_.FLiqAltre = RoundToCents(liq.ALTRE_COMPETENZE);
  F_.FLiqTrattenute = RoundToCents(liq.TRATTENUTE);
  F_.FLiquidazioneTotale = RoundToCents(liq.TOTALE_LIQUIDAZIONE);

  const std::string preavviso =
      "Indennita sostitutiva preavviso (" + IntToStr(F_.FGiorniPreavviso) + " gg)";
  const struct {
    const char* codice;
    const char* descrizione;
    Currency importo;
  } voci[] = {{"LIQ_FER", "Liquidazione ferie residue", F_.FLiqFerie},
              {"LIQ_PER", "Liquidazione permessi residui", F_.FLiqPermessi},
              {"LIQ_13", "Tredicesima residua cessazione", F_.FLiq13},
              {"LIQ_PRE", preavviso.c_str(), F_.FLiqPreavviso},
              {"LIQ_TFR", "TFR da liquidare", F_.FLiqTFR},
              {"LIQ_ALT", "Altre competenze cessazione", F_.FLiqAltre}};
  for (const auto& v : voci) {
    if (v.importo != Currency{})
      AggiungiVoce(v.codice, v.descrizione, 1, v.importo, 0, v.importo, kVoceLiquidazione);
  }
  if (F_.FLiqTrattenute != Currency{})
    AggiungiVoce("LIQ_TRA", "Trattenute cessazione", 1, F_.FLiqTrattenute, 0,
                 Currency{} - F_.FLiqTrattenute, kVoceLiquidazione);
}

}  // namespace orv
