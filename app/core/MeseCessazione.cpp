#include "app/core/MeseCessazione.h"

#include "app/core/CalcoloCedolino.h"
#include "app/core/CalcoloLiquidazione.h"
#include "app/core/ColonneRiga.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/SalvataggioCedolino.h"
#include "app/core/SqlCedolini.h"
#include "app/core/TestoEuro.h"
#include "platform/data/Field.h"

namespace orv {

namespace {

// The stored settlement's figures as its row keeps them (the daily value is not kept).
TFigureLiquidazione FigureSalvate(const TOrvQuery& q) {
  TFigureLiquidazione f;
  f.FFerieResidue = ColonnaNumero(q, "FERIE_RESIDUE");
  f.FImportoFerie = ColonnaDenaro(q, "IMPORTO_FERIE");
  f.FPermessiResidui = ColonnaNumero(q, "PERMESSI_RESIDUI");
  f.FImportoPermessi = ColonnaDenaro(q, "IMPORTO_PERMESSI");
  f.F13Residua = ColonnaDenaro(q, "TREDICESIMA_RESIDUA");
  f.FTFRMaturato = ColonnaDenaro(q, "TFR_MATURATO");
  f.FTFRRivalutato = ColonnaDenaro(q, "TFR_RIVALUTATO");
  f.FAnticipi = ColonnaDenaro(q, "ANTICIPI_TFR");
  f.FTFRDaLiquidare = ColonnaDenaro(q, "TFR_DA_LIQUIDARE");
  f.FGiorniPreavviso = ColonnaIntero(q, "GIORNI_PREAVVISO");
  f.FPreavviso = ColonnaDenaro(q, "PREAVVISO");
  f.FAltre = ColonnaDenaro(q, "ALTRE_COMPETENZE");
  f.FTrattenute = ColonnaDenaro(q, "TRATTENUTE");
  f.FTotale = ColonnaDenaro(q, "TOTALE_LIQUIDAZIONE");
  f.FUltimoLordo = ColonnaDenaro(q, "ULTIMO_LORDO");
  f.FUltimiContributi = ColonnaDenaro(q, "ULTIMI_CONTRIBUTI");
  f.FUltimoNetto = ColonnaDenaro(q, "ULTIMO_NETTO");
  return f;
}

// The figures a row keeps, the daily value aside; with `informative` false, also the last
// payslip's figures aside, which the statement shows for information only.
bool StesseFigure(TFigureLiquidazione a, const TFigureLiquidazione& b, bool informative) {
  a.FValoreGiorno = b.FValoreGiorno;
  if (!informative) {
    a.FUltimoLordo = b.FUltimoLordo;
    a.FUltimiContributi = b.FUltimiContributi;
    a.FUltimoNetto = b.FUltimoNetto;
  }
  return a == b;
}

// The passes that bring the settlement and the final payslip together: the amounts, then the
// last payslip's net (which the settlement's total changes), then one that finds nothing to do.
constexpr int kPassi = 3;

}  // namespace

std::optional<TCedolinoCessazione> RicalcolaCedolinoCessazione(int idRapporto) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto || !rapporto->DATA_CESSAZIONE) return std::nullopt;
  int anno, mese, giorno;
  DecodeDate(*rapporto->DATA_CESSAZIONE, anno, mese, giorno);
  if (ApriUltimoCedolino(idRapporto, anno, mese)->Eof()) return std::nullopt;
  const std::optional<TDatiCedolino> dati = LeggiDatiCedolino(idRapporto, anno, mese);
  if (!dati) return std::nullopt;
  TCedolinoCessazione cessazione{{idRapporto, anno, mese}, CalcolaCedolino(*dati)};
  SalvaCedolino(cessazione.Chiave, cessazione.Cedolino.Figure);
  return cessazione;
}

std::optional<TLiquidazioneRicalcolata> AllineaLiquidazione(int idRapporto) {
  const auto salvata = ApriStampaLiquidazione(idRapporto);
  if (salvata->Eof() || salvata->FieldByName("DATA_CESSAZIONE")->IsNull()) return std::nullopt;
  const TDateTime data = DateOf(salvata->FieldByName("DATA_CESSAZIONE")->AsDateTime());
  // A settlement of another termination than the relationship's (its date changed or taken
  // away since) is not this relationship's to work out again.
  const std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto || !rapporto->DATA_CESSAZIONE || DateOf(*rapporto->DATA_CESSAZIONE) != data)
    return std::nullopt;
  const std::string motivo = ColonnaTesto(*salvata, "MOTIVO");
  const bool senzaPreavviso = ColonnaFlag(*salvata, "ESCLUDI_PREAVVISO");
  TLiquidazioneRicalcolata ricalcolata;
  ricalcolata.Prima = ricalcolata.Dopo = FigureSalvate(*salvata);
  bool scritta = false;
  for (int passo = 0; passo < kPassi; ++passo) {
    const TFigureLiquidazione figure =
        CalcolaLiquidazione({idRapporto, data, motivo, senzaPreavviso, ricalcolata.Prima.FAltre,
                             ricalcolata.Prima.FTrattenute})
            .Figure;
    if (StesseFigure(ricalcolata.Dopo, figure, true)) break;
    RegistraCessazione(idRapporto, data, motivo, senzaPreavviso, figure);
    ricalcolata.Dopo = figure;
    scritta = true;
    if (auto cedolino = RicalcolaCedolinoCessazione(idRapporto))
      ricalcolata.Cedolino = std::move(cedolino);
  }
  if (!scritta) return std::nullopt;
  return ricalcolata;
}

bool ImportiCambiati(const TLiquidazioneRicalcolata& ricalcolata) {
  return !StesseFigure(ricalcolata.Prima, ricalcolata.Dopo, false);
}

std::string TestoLiquidazioneRicalcolata(const TLiquidazioneRicalcolata& ricalcolata) {
  return "Liquidazione ricalcolata con i cedolini salvati: totale competenze di cessazione " +
         TestoEuro(ricalcolata.Dopo.FTotale) + " (prima " + TestoEuro(ricalcolata.Prima.FTotale) +
         ").";
}

std::string TestoCedolinoCessazione(const TCedolinoCessazione& cedolino) {
  const TChiaveCedolino& chiave = cedolino.Chiave;
  return "Cedolino di " + NomiMesi()[static_cast<size_t>(chiave.Mese - 1)] + " " +
         std::to_string(chiave.Anno) + " ricalcolato con la liquidazione: netto " +
         TestoEuro(cedolino.Cedolino.Figure.FNetto) + ".";
}

}  // namespace orv
