#include "app/outputs/LiquidazioneRapportoLogica.h"

#include "app/core/ColonneRiga.h"
#include "app/core/CalcoloLiquidazione.h"
#include "app/core/DM.h"
#include "app/core/MeseCessazione.h"
#include "app/core/LetturaDate.h"
#include "app/core/LetturaNumeri.h"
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

// A reason as it is compared: trimmed, in upper case.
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
  // What the payslips and the fund gave goes at once (a refused date leaves it at 0); a
  // completed calculation replaces every figure.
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
  const TLiquidazioneCalcolata calcolata = CalcolaLiquidazione(
      {input.IDRapporto, data, input.Motivo, input.SenzaPreavviso, altre, trattenute});
  F = calcolata.Figure;
  FPreavvisoCalcolato = calcolata.PreavvisoCalcolato;
  CompilaRighe();
  FPronta = true;
  return true;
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
  // A termination falls in the month of the last payslip saved or after it: a payslip after the
  // termination would be of a month the relationship no longer reaches.
  if (const std::vector<std::string> dopo = MesiSalvatiDopo(input.IDRapporto, data);
      !dopo.empty()) {
    DialogService().ShowMessage(TestoCedoliniDopo(data, dopo));
    return false;
  }
  // The save ends the relationship: the user says so first, told which one.
  if (DialogService().MessageDlg(DomandaCessazione(input.IDRapporto, data), mtConfirmation,
                                 {mbYes, mbNo}) != mrYes)
    return false;

  // The relationship's end, its settlement and the termination month's payslip go together or
  // not at all: the payslip takes the settlement's lines, and should its accruals change (a new
  // termination date) the settlement follows them.
  // A termination moved from an earlier month takes the settlement off that month's payslip.
  std::vector<TCedolinoCessazione> tolti;
  std::optional<TCedolinoCessazione> cedolino;
  std::optional<TLiquidazioneRicalcolata> ricalcolata;
  {
    TTransazione transazione(DM().OrvDatabase1);
    RegistraCessazione(input.IDRapporto, data, input.Motivo, input.SenzaPreavviso, F);
    tolti = TogliLiquidazioneAltriMesi(input.IDRapporto);
    cedolino = RicalcolaCedolinoCessazione(input.IDRapporto);
    ricalcolata = AllineaLiquidazione(input.IDRapporto);
    transazione.Commit();
  }
  if (ricalcolata) {
    F = ricalcolata->Dopo;
    FRighe.clear();
    CompilaRighe();
    if (ricalcolata->Cedolino) {
      // Told against the payslip saved before this save began.
      if (cedolino) ricalcolata->Cedolino->Salvato = cedolino->Salvato;
      cedolino = ricalcolata->Cedolino;
    }
  }

  DialogService().ShowMessage("Cessazione e liquidazione salvate.");
  for (const TCedolinoCessazione& tolto : tolti)
    DialogService().ShowMessage(TestoLiquidazioneTolta(tolto));
  if (cedolino) DialogService().ShowMessage(TestoCedolinoCessazione(*cedolino));
  if (ricalcolata && ImportiCambiati(*ricalcolata))
    DialogService().ShowMessage(TestoLiquidazioneRicalcolata(*ricalcolata));
  return true;
}

std::string TLiquidazioneRapportoLogica::DomandaCessazione(int idRapporto, TDateTime data) const {
  const int indice = FRapporti.IndiceDi(idRapporto);
  const std::string nome =
      indice < 0 ? "" : " di " + FRapporti.Voci()[static_cast<size_t>(indice)];
  return "Salvare la cessazione del rapporto" + nome + " al " + DateToStr(data) +
         "? Il rapporto risulterà cessato.";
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
