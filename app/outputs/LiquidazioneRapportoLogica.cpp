#include "app/outputs/LiquidazioneRapportoLogica.h"

#include <algorithm>
#include <cmath>

#include "app/core/ColonneRiga.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/LetturaDate.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/PrezziCedolino.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

const char* const kDataNonValida = "Data cessazione non valida.";
const char* const kPrecedeAssunzione = "Data cessazione precedente all'assunzione.";

bool Contiene(const std::string& testo, const char* parte) {
  return testo.find(parte) != std::string::npos;
}

// A reason or a pay type as it is compared: trimmed, in upper case.
std::string Normalizzato(const std::string& testo) { return AsciiUpperCase(Trim(testo)); }

// The termination date as typed, read as every date typed into the program (a year from 1900 to
// 2100).
bool LeggiData(const std::string& testo, TDateTime& data) {
  if (!LeggiDataDigitata(testo, data)) return false;
  data = DateOf(data);
  return true;
}

// Whether `data` falls before the relationship's hiring date.
bool PrecedeAssunzione(int idRapporto, TDateTime data) {
  const auto q = ApriTerminiLiquidazione(idRapporto);
  const TField& assunzione = *q->FieldByName("DATA_ASSUNZIONE");
  return !q->Eof() && !assunzione.IsNull() && data < DateOf(assunzione.AsDateTime());
}

std::string Testo(Currency importo) { return FormatFloat("#,##0.00", importo); }

}  // namespace

TLiquidazioneRapportoLogica::TLiquidazioneRapportoLogica(TPreparazioniStampa preparazioni)
    : FPreparazioni(std::move(preparazioni)) {
  CaricaRapporti();
}

const std::vector<std::string>& TLiquidazioneRapportoLogica::Motivi() {
  static const std::vector<std::string> motivi{
      "Dimissioni ordinarie",        "Dimissioni per giusta causa",
      "Licenziamento con preavviso", "Licenziamento per giusta causa",
      "Risoluzione consensuale",     "Scadenza tempo determinato",
      "Decesso datore di lavoro",    "Decesso lavoratore"};
  return motivi;
}

std::optional<bool> TLiquidazioneRapportoLogica::SenzaPreavvisoDelMotivo(
    const std::string& motivo) {
  const std::string m = Normalizzato(motivo);
  for (const char* senza : {"LICENZIAMENTO PER GIUSTA CAUSA", "RISOLUZIONE CONSENSUALE",
                            "SCADENZA TEMPO DETERMINATO", "DECESSO LAVORATORE"})
    if (Contiene(m, senza)) return true;
  for (const char* con :
       {"DIMISSIONI PER GIUSTA CAUSA", "DIMISSIONI ORDINARIE", "LICENZIAMENTO CON PREAVVISO"})
    if (Contiene(m, con)) return false;
  return std::nullopt;
}

TDateTime TLiquidazioneRapportoLogica::AggiungiMesi(TDateTime data, int mesi) {
  int anno, mese, giorno;
  DecodeDate(data, anno, mese, giorno);
  const int indice = anno * 12 + (mese - 1) + mesi;
  anno = indice / 12;
  mese = indice % 12 + 1;
  return EncodeDate(anno, mese, std::min(giorno, DaysInMonth(anno, mese)));
}

int TLiquidazioneRapportoLogica::GiorniPreavviso(TDateTime assunzione, TDateTime cessazione,
                                                 double oreSettimanali, const std::string& motivo) {
  const TDateTime giorno = DateOf(cessazione);
  if (oreSettimanali >= 25) {
    const int giorni = giorno < AggiungiMesi(assunzione, 60) ? 15 : 30;
    return Contiene(Normalizzato(motivo), "DIMISSIONI ORDINARIE") ? (giorni + 1) / 2 : giorni;
  }
  return giorno < AggiungiMesi(assunzione, 24) ? 8 : 15;
}

void TLiquidazioneRapportoLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::PiuRecenti);
}

std::optional<TLiquidazioneRapportoLogica::TCessazioneSalvata>
TLiquidazioneRapportoLogica::CessazioneSalvata(int idRapporto) const {
  if (idRapporto == 0) return std::nullopt;
  const auto q = ApriCessazioneRegistrata(idRapporto);
  if (q->Eof()) return std::nullopt;
  TCessazioneSalvata salvata;
  const TField* data = q->FieldByName("DATA_CESSAZIONE");
  salvata.Data = DateToStr(data->IsNull() ? DateOf(Now()) : data->AsDateTime());
  if (!q->FieldByName("MOTIVO_CESSAZIONE")->IsNull())
    salvata.Motivo = ColonnaTesto(*q, "MOTIVO_CESSAZIONE");
  const auto importi = ApriImportiDigitati(idRapporto);
  if (!importi->Eof()) {
    salvata.Altre = ColonnaDenaro(*importi, "ALTRE_COMPETENZE");
    salvata.Trattenute = ColonnaDenaro(*importi, "TRATTENUTE");
  }
  return salvata;
}

std::optional<TLiquidazioneRapportoLogica::TTermini> TLiquidazioneRapportoLogica::LeggiTermini(
    int idRapporto, TDateTime data) {
  const auto q = ApriTerminiLiquidazione(idRapporto);
  if (q->Eof()) return std::nullopt;
  TTermini t;
  t.TipoRetribuzione = ColonnaTesto(*q, "TIPO_RETRIBUZIONE");
  if (!q->FieldByName("DATA_ASSUNZIONE")->IsNull())
    t.Assunzione = DateOf(q->FieldByName("DATA_ASSUNZIONE")->AsDateTime());
  t.Ore = ColonnaNumero(*q, "ORE_SETTIMANALI");
  t.Oraria = ColonnaDenaro(*q, "PAGA_ORARIA").ToDouble();
  t.Mensile = ColonnaDenaro(*q, "PAGA_MENSILE").ToDouble();
  t.Aggiunte =
      ColonnaDenaro(*q, "SUPERMINIMO").ToDouble() + ColonnaDenaro(*q, "ALTRE_INDENNITA").ToDouble();
  int anno, mese, giorno;
  DecodeDate(data, anno, mese, giorno);
  // Under the CCNL table the month's row prices the day and the notice as it prices the payslip,
  // whatever pay the relationship still stores.
  const TPagaCCNL ccnl = LeggiPagaCCNL(idRapporto, anno, mese);
  t.Indennita = ccnl.Indennita.ToDouble();
  if (ccnl.Minimo)
    (Normalizzato(t.TipoRetribuzione) == "MENSILE" ? t.Mensile : t.Oraria) = ccnl.Minimo->ToDouble();
  return t;
}

Currency TLiquidazioneRapportoLogica::ValoreGiornaliero(const TTermini& t) {
  // Hourly pay: a day is a sixth of the weekly hours. The allowances are monthly amounts and
  // enter only the monthly rule.
  if (Contiene(Normalizzato(t.TipoRetribuzione), "OR") || (t.Oraria > 0 && t.Mensile == 0))
    return Currency::FromDouble(t.Ore / 6 * (t.Oraria + t.Indennita));
  return Currency::FromDouble((t.Mensile + t.Aggiunte + t.Indennita) / 26);
}

bool TLiquidazioneRapportoLogica::CalcolaPreavviso(const TInputLiquidazione& input,
                                                   const std::optional<TTermini>& termini,
                                                   TDateTime data) {
  AzzeraPreavviso();
  if (input.SenzaPreavviso || !termini || !termini->Assunzione) return false;
  const TTermini& t = *termini;
  F.FGiorniPreavviso = GiorniPreavviso(*t.Assunzione, data, t.Ore, input.Motivo);
  const double paga =
      t.Mensile > 0 ? t.Mensile + t.Indennita : (t.Oraria + t.Indennita) * t.Ore * 52 / 12;
  const Currency base = Currency::FromDouble(paga + t.Aggiunte);
  F.FPreavviso = ImportoAlCentesimo(base.ToDouble() / 30 * F.FGiorniPreavviso);
  return true;
}

void TLiquidazioneRapportoLogica::AzzeraPreavviso() {
  F.FGiorniPreavviso = 0;
  F.FPreavviso = {};
}

bool TLiquidazioneRapportoLogica::Calcola(const TInputLiquidazione& input) {
  if (input.IDRapporto == 0) return false;
  Currency altre, trattenute;
  try {
    altre = LeggiImporto(input.Altre, CampoImporto("Altre competenze"), "edAltre");
    trattenute = LeggiImporto(input.Trattenute, CampoImportoConSegno("Altre trattenute"),
                              "edTrattenute");
  } catch (const ENumeroNonValido&) {
    // The figures no longer answer the typed data: no settlement to store until corrected.
    FPronta = false;
    throw;
  }
  FRighe.clear();
  // What the payslips and the fund gave goes at once; the notice, the typed items and the total
  // are replaced as the calculation reaches them.
  F.FFerieResidue = F.FPermessiResidui = 0;
  F.FImportoFerie = F.FImportoPermessi = F.F13Residua = {};
  F.FTFRMaturato = F.FTFRRivalutato = F.FAnticipi = {};
  F.FUltimoLordo = F.FUltimiContributi = F.FUltimoNetto = {};

  TDateTime data = 0;
  const bool dataValida = LeggiData(input.Data, data);
  if (!dataValida || PrecedeAssunzione(input.IDRapporto, data)) {
    // Half the figures are gone: they are no settlement to store.
    FPronta = false;
    DialogService().ShowMessage(dataValida ? kPrecedeAssunzione : kDataNonValida);
    return false;
  }
  int anno, mese, giorno;
  DecodeDate(data, anno, mese, giorno);

  const std::optional<TTermini> termini = LeggiTermini(input.IDRapporto, data);
  F.FValoreGiorno = termini ? ValoreGiornaliero(*termini) : Currency{};
  FPreavvisoCalcolato = CalcolaPreavviso(input, termini, data);
  // Every line of the statement is money to the cent, so the lines add up to the total.
  F.FAltre = RoundToCents(altre);
  F.FTrattenute = RoundToCents(trattenute);
  LeggiCedolini(input.IDRapporto, anno, mese);
  LeggiFondo(input.IDRapporto);

  const double valoreGiorno = F.FValoreGiorno.ToDouble();
  F.FImportoFerie = ImportoAlCentesimo(F.FFerieResidue * valoreGiorno);
  // Permits are hours: an hour is worth the day divided by the hours of an average day (a sixth
  // of the weekly hours).
  const double oreSettimanali = termini ? termini->Ore : 0;
  F.FImportoPermessi =
      oreSettimanali > 0
          ? ImportoAlCentesimo(F.FPermessiResidui * valoreGiorno / (oreSettimanali / 6))
          : Currency{};
  F.FTFRDaLiquidare = F.FTFRMaturato + F.FTFRRivalutato - F.FAnticipi;
  F.FTotale = F.FImportoFerie + F.FImportoPermessi + F.F13Residua + F.FTFRDaLiquidare +
              F.FPreavviso + F.FAltre - F.FTrattenute;
  CompilaRighe();
  FPronta = true;
  return true;
}

void TLiquidazioneRapportoLogica::LeggiCedolini(int idRapporto, int anno, int mese) {
  if (const auto q = ApriResiduiCedolini(idRapporto, anno, mese); !q->Eof()) {
    F.FFerieResidue = ColonnaNumero(*q, "FERIE");
    F.FPermessiResidui = ColonnaNumero(*q, "PERMESSI");
    F.F13Residua = ImportoAlCentesimo(ColonnaNumero(*q, "R13"));
    F.FTFRMaturato = ImportoAlCentesimo(ColonnaNumero(*q, "TFR"));
  }
  if (const auto q = ApriCedoliniFinoA(idRapporto, anno, mese); !q->Eof()) {
    F.FUltimoLordo = ColonnaDenaro(*q, "LORDO");
    F.FUltimiContributi = ColonnaDenaro(*q, "CONTRIBUTI_LAVORATORE");
    F.FUltimoNetto = ColonnaDenaro(*q, "NETTO");
  }
}

void TLiquidazioneRapportoLogica::LeggiFondo(int idRapporto) {
  if (const auto q = ApriRivalutazioniNette(idRapporto); !q->Eof())
    F.FTFRRivalutato = ImportoAlCentesimo(ColonnaNumero(*q, "RV"));
  if (const auto q = ApriAnticipiTFR(idRapporto); !q->Eof())
    F.FAnticipi = ImportoAlCentesimo(ColonnaNumero(*q, "ANT"));
}

void TLiquidazioneRapportoLogica::AggiungiRiga(const std::string& voce, Currency importo) {
  FRighe.emplace_back(voce, Testo(importo));
}

void TLiquidazioneRapportoLogica::CompilaRighe() {
  AggiungiRiga("Ferie residue: " + FormatFloat("0.00", F.FFerieResidue) + " giorni",
               F.FImportoFerie);
  AggiungiRiga("Permessi residui: " + FormatFloat("0.00", F.FPermessiResidui) + " ore",
               F.FImportoPermessi);
  AggiungiRiga("Tredicesima residua", F.F13Residua);
  AggiungiRiga("TFR maturato", F.FTFRMaturato);
  AggiungiRiga("Rivalutazione TFR netta registrata", F.FTFRRivalutato);
  AggiungiRiga("Anticipi TFR gia corrisposti", F.FAnticipi);
  AggiungiRiga("TFR da liquidare", F.FTFRDaLiquidare);
  AggiungiRiga("Preavviso: " + std::to_string(F.FGiorniPreavviso) + " giorni di calendario",
               F.FPreavviso);
  AggiungiRiga("Altre competenze", F.FAltre);
  AggiungiRiga("Altre trattenute", F.FTrattenute);
  AggiungiRiga("TOTALE COMPETENZE DI CESSAZIONE", F.FTotale);
  AggiungiRiga("Ultimo cedolino - lordo (informativo)", F.FUltimoLordo);
  AggiungiRiga("Ultimo cedolino - contributi lavoratore (informativo)", F.FUltimiContributi);
  AggiungiRiga("Ultimo cedolino - netto (informativo)", F.FUltimoNetto);
}

bool TLiquidazioneRapportoLogica::Salva(const TInputLiquidazione& input) {
  TDateTime data = 0;
  if (!LeggiData(input.Data, data)) {
    DialogService().ShowMessage(kDataNonValida);
    return false;
  }
  if (!FPronta || input.IDRapporto == 0) return false;
  if (PrecedeAssunzione(input.IDRapporto, data)) {
    DialogService().ShowMessage(kPrecedeAssunzione);
    return false;
  }
  // The save ends the relationship: the user says so first.
  if (DialogService().MessageDlg("Salvare la cessazione del rapporto al " + DateToStr(data) +
                                     "? Il rapporto risulterà cessato.",
                                 mtConfirmation, {mbYes, mbNo}) != mrYes)
    return false;

  // The relationship's end and its settlement go together or not at all.
  RegistraCessazione(input.IDRapporto, data, input.Motivo, input.SenzaPreavviso, F);

  DialogService().ShowMessage("Cessazione e liquidazione salvate.");
  return true;
}

void TLiquidazioneRapportoLogica::AnteprimaLiquidazione(int idRapporto) const {
  if (idRapporto == 0) return;
  TStampeFastReportLogica(FPreparazioni).AnteprimaLiquidazione({idRapporto, 0, 0});
}

void TLiquidazioneRapportoLogica::AnteprimaLetteraCessazione(int idRapporto) const {
  if (idRapporto == 0) return;
  TStampeFastReportLogica(FPreparazioni).AnteprimaLetteraCessazione({idRapporto, 0, 0});
}

void TLiquidazioneRapportoLogica::SalvaLetteraCessazionePDF(int idRapporto) const {
  if (idRapporto == 0) return;
  TStampeFastReportLogica(FPreparazioni).SalvaLetteraCessazionePDF({idRapporto, 0, 0});
}

}  // namespace orv
