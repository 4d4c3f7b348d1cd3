/*
 * Stores a termination with its settlement and recomputes the saved payslips tied to it.
 * SalvaCessazione is the main path: it records the termination, recomputes earlier months that
 * still carry settlement lines, then the termination month's payslip, and last has
 * AllineaLiquidazione repeat settlement and payslip until the figures stand still. Each step reads
 * back from the database what earlier ones stored, so their order matters. SpostaLiquidazione
 * takes the same path when the relationship's date or reason differs from the settlement's.
 * RifiutoCessazione checks a date change beforehand, and the text functions word the results for
 * the user.
 */
#include "app/core/MeseCessazione.h"

#include "app/core/CalcoloCedolino.h"
#include "app/core/CalcoloLiquidazione.h"
#include "app/core/ColonneRiga.h"
#include "app/core/DM.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/SalvataggioCedolino.h"
#include "app/core/SqlCedolini.h"
#include "app/core/TestoEuro.h"
#include "platform/data/Field.h"

namespace orv {

namespace {

// The termination date of the relationship row `registrata` (ApriCessazioneRegistrata); none
// without a row or a date.
std::optional<TDateTime> DataCessazione(const TOrvQuery& registrata) {
  if (registrata.Eof() || registrata.FieldByName("DATA_CESSAZIONE")->IsNull()) return std::nullopt;
  // The time of day is dropped, so comparisons with this date go by the day alone.
  return DateOf(registrata.FieldByName("DATA_CESSAZIONE")->AsDateTime());
}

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
  // `a` is a copy, so giving it the value of `b` takes a field out of the comparison. Figures from
  // FigureSalvate carry no daily value, and without this line a recalculated settlement could look
  // changed against its own stored row.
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

// The saved payslip of `chiave` computed again from what is stored now and saved in its place;
// none when the month has no saved payslip or the relationship no row.
std::optional<TCedolinoCessazione> RicalcolaSalvato(const TChiaveCedolino& chiave) {
  // Read before SalvaCedolino replaces it; afterwards the stored payslip holds the new figures and
  // the comparison for the user would find no difference.
  std::optional<TCedolinoSalvato> salvato = LeggiCedolinoSalvato(chiave);
  if (!salvato) return std::nullopt;
  const std::optional<TDatiCedolino> dati =
      LeggiDatiCedolino(chiave.IDRapporto, chiave.Anno, chiave.Mese);
  if (!dati) return std::nullopt;
  TCedolinoCessazione ricalcolato{chiave, CalcolaCedolino(*dati), std::move(salvato)};
  SalvaCedolino(chiave, ricalcolato.Cedolino.Figure);
  return ricalcolato;
}

// The month's text followed by the comparison with what was saved, when the figures differ.
std::string ConCifreSalvate(std::string testo, const TCedolinoCessazione& cedolino) {
  if (cedolino.Salvato && CifreDiverse(*cedolino.Salvato, cedolino.Cedolino.Figure))
    testo += " " + TestoCifreDiverse(cedolino.Chiave, *cedolino.Salvato, cedolino.Cedolino.Figure);
  return testo;
}

}  // namespace

std::optional<TCedolinoCessazione> RicalcolaCedolinoCessazione(int idRapporto) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto || !rapporto->DATA_CESSAZIONE) return std::nullopt;
  int anno, mese, giorno;
  DecodeDate(*rapporto->DATA_CESSAZIONE, anno, mese, giorno);
  return RicalcolaSalvato({idRapporto, anno, mese});
}

std::vector<std::string> MesiSalvatiDopo(int idRapporto, TDateTime data) {
  int anno, mese, giorno;
  // Only year and month go into the query: 20/01/2026 and 31/01/2026 list the same months.
  DecodeDate(data, anno, mese, giorno);
  std::vector<std::string> mesi;
  for (const auto q = ApriMesiDopo(idRapporto, anno, mese); !q->Eof(); q->Next())
    mesi.push_back(NomeMese(ColonnaIntero(*q, "ANNO"), ColonnaIntero(*q, "MESE")));
  return mesi;
}

std::string TestoCedoliniDopo(TDateTime data, const std::vector<std::string>& mesi) {
  std::string elenco;
  for (const std::string& mese : mesi) elenco += (elenco.empty() ? "" : ", ") + mese;
  return "Il rapporto ha cedolini salvati dopo il mese della cessazione al " + DateToStr(data) +
         ": " + elenco +
         ". Indicare una data di cessazione nel mese dell'ultimo cedolino salvato o successiva.";
}

std::vector<TCedolinoCessazione> TogliLiquidazioneAltriMesi(int idRapporto) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto || !rapporto->DATA_CESSAZIONE) return {};
  int anno, mese, giorno;
  DecodeDate(*rapporto->DATA_CESSAZIONE, anno, mese, giorno);
  std::vector<TChiaveCedolino> chiavi;
  // The keys are gathered first and the payslips recomputed in a second loop, so none is saved
  // while this query is still being walked.
  for (const auto q = ApriMesiConLiquidazione(idRapporto); !q->Eof(); q->Next()) {
    const TChiaveCedolino chiave{idRapporto, ColonnaIntero(*q, "ANNO"), ColonnaIntero(*q, "MESE")};
    // Months are compared as one running number: December 2025 is 2025 * 12 + 12 = 24312 and
    // January 2026 is 24313, so the order holds across years. The termination month itself fails
    // the test and is left to RicalcolaCedolinoCessazione.
    if (chiave.Anno * 12 + chiave.Mese < anno * 12 + mese) chiavi.push_back(chiave);
  }
  std::vector<TCedolinoCessazione> ricalcolati;
  for (const TChiaveCedolino& chiave : chiavi)
    if (auto cedolino = RicalcolaSalvato(chiave)) ricalcolati.push_back(std::move(*cedolino));
  return ricalcolati;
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
  // Prima stays as the row was on entry, while Dopo follows each save in the loop; with nothing
  // saved yet they are equal.
  ricalcolata.Prima = ricalcolata.Dopo = FigureSalvate(*salvata);
  bool scritta = false;
  // The loop normally leaves by the break, once a recalculation gives what is already stored.
  // kPassi bounds it: figures still changing on the last pass are stored without a further
  // comparison.
  for (int passo = 0; passo < kPassi; ++passo) {
    // The other items and deductions cannot be worked out from payslips, so they are carried over
    // from the stored row on each pass.
    const TFigureLiquidazione figure =
        CalcolaLiquidazione({idRapporto, data, motivo, senzaPreavviso, ricalcolata.Prima.FAltre,
                             ricalcolata.Prima.FTrattenute})
            .Figure;
    // Compared with the last figures stored, not with Prima. The informative payslip figures count
    // here, so a change in the last net alone also rewrites the row.
    if (StesseFigure(ricalcolata.Dopo, figure, true)) break;
    RegistraCessazione(idRapporto, data, motivo, senzaPreavviso, figure);
    ricalcolata.Dopo = figure;
    scritta = true;
    // Without a saved payslip for the termination month this gives none, and the settlement is
    // stored on its own.
    if (auto cedolino = RicalcolaCedolinoCessazione(idRapporto)) {
      // What the user is told is set against the payslip saved before this save began.
      if (ricalcolata.Cedolino) cedolino->Salvato = ricalcolata.Cedolino->Salvato;
      ricalcolata.Cedolino = std::move(cedolino);
    }
  }
  if (!scritta) return std::nullopt;
  return ricalcolata;
}

TCessazioneConLiquidazione SalvaCessazione(int idRapporto, TDateTime data,
                                           const std::string& motivo, bool senzaPreavviso,
                                           const TFigureLiquidazione& figure) {
  TCessazioneConLiquidazione salvata;
  // Opened before the first write and committed after the last, so settlement and payslips are
  // stored together. The code after the commit only arranges the result.
  TTransazione transazione(DM().OrvDatabase1);
  // The steps below take the termination and the settlement from the database, not from these
  // arguments, so this write comes first.
  RegistraCessazione(idRapporto, data, motivo, senzaPreavviso, figure);
  salvata.Tolti = TogliLiquidazioneAltriMesi(idRapporto);
  salvata.Cedolino = RicalcolaCedolinoCessazione(idRapporto);
  // Runs after both payslip steps because the settlement is summed from the payslips as they now
  // stand.
  salvata.Ricalcolata = AllineaLiquidazione(idRapporto);
  transazione.Commit();
  // When the alignment saved the final payslip again, its version is the newer one and replaces
  // that of the earlier step.
  if (salvata.Ricalcolata && salvata.Ricalcolata->Cedolino) {
    // Told against the payslip saved before this save began.
    if (salvata.Cedolino) salvata.Ricalcolata->Cedolino->Salvato = salvata.Cedolino->Salvato;
    salvata.Cedolino = salvata.Ricalcolata->Cedolino;
  }
  return salvata;
}

std::optional<TCessazioneConLiquidazione> SpostaLiquidazione(int idRapporto) {
  const auto salvata = ApriStampaLiquidazione(idRapporto);
  const auto registrata = ApriCessazioneRegistrata(idRapporto);
  const std::optional<TDateTime> cessazione = DataCessazione(*registrata);
  if (salvata->Eof() || !cessazione) return std::nullopt;
  const TDateTime data = *cessazione;
  const std::string motivoSalvato = ColonnaTesto(*salvata, "MOTIVO");
  std::string motivo = ColonnaTesto(*registrata, "MOTIVO_CESSAZIONE");
  // A relationship without a reason keeps the settlement's, so an empty reason alone does not
  // count as a move.
  if (motivo.empty()) motivo = motivoSalvato;
  const TField& prima = *salvata->FieldByName("DATA_CESSAZIONE");
  // Same day and same reason mean there is nothing to move. A settlement row without a date goes
  // on and is stored with the relationship's.
  if (!prima.IsNull() && DateOf(prima.AsDateTime()) == data && motivo == motivoSalvato)
    return std::nullopt;
  // Taken before SalvaCessazione overwrites the row, since Prima is set from it at the end.
  const TFigureLiquidazione figurePrima = FigureSalvate(*salvata);
  bool senzaPreavviso = ColonnaFlag(*salvata, "ESCLUDI_PREAVVISO");
  // Another reason sets the no-notice box as the settlement's form does when it is chosen.
  if (motivo != motivoSalvato)
    senzaPreavviso = SenzaPreavvisoDelMotivo(motivo).value_or(senzaPreavviso);
  const TFigureLiquidazione figure =
      CalcolaLiquidazione(
          {idRapporto, data, motivo, senzaPreavviso, figurePrima.FAltre, figurePrima.FTrattenute})
          .Figure;
  TCessazioneConLiquidazione spostata =
      SalvaCessazione(idRapporto, data, motivo, senzaPreavviso, figure);
  // SalvaCessazione gives no Ricalcolata when its first figures already held, so one is built here
  // to report the move. Otherwise its Prima is the figures this move stored first, and the next
  // line replaces them: with 1000 before the move, 1200 stored first and 1210 after alignment, the
  // result tells 1000 and 1210.
  if (!spostata.Ricalcolata) spostata.Ricalcolata = TLiquidazioneRicalcolata{{}, figure, {}};
  spostata.Ricalcolata->Prima = figurePrima;
  return spostata;
}

std::optional<TDateTime> CessazioneRegistrata(int idRapporto) {
  return DataCessazione(*ApriCessazioneRegistrata(idRapporto));
}

// Looks only for a row: a settlement whose date no longer matches the relationship's still counts.
bool LiquidazioneSalvata(int idRapporto) { return !ApriStampaLiquidazione(idRapporto)->Eof(); }

std::string RifiutoCessazione(int idRapporto, std::optional<TDateTime> cessazione) {
  const std::optional<TDateTime> registrata = CessazioneRegistrata(idRapporto);
  if (cessazione) {
    // An unchanged date is accepted even if later months have saved payslips. With no date
    // registered the comparison is false and the later months are checked.
    if (DateOf(*cessazione) == registrata) return "";
    const std::vector<std::string> dopo = MesiSalvatiDopo(idRapporto, *cessazione);
    return dopo.empty() ? "" : TestoCedoliniDopo(*cessazione, dopo);
  }
  // From here the request is to clear the date, refused only when a date is registered and a
  // settlement is stored.
  const auto salvata = ApriStampaLiquidazione(idRapporto);
  if (!registrata || salvata->Eof()) return "";
  return "Il rapporto ha la liquidazione salvata con la cessazione al " +
         DateToStr(salvata->FieldByName("DATA_CESSAZIONE")->AsDateTime()) +
         ": la data di cessazione non si può togliere. Per spostare la cessazione indicare la "
         "nuova data.";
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
  return ConCifreSalvate("Cedolino di " + NomeMese(cedolino.Chiave.Anno, cedolino.Chiave.Mese) +
                             " ricalcolato con la liquidazione: netto " +
                             TestoEuro(cedolino.Cedolino.Figure.FNetto) + ".",
                         cedolino);
}

std::string TestoLiquidazioneTolta(const TCedolinoCessazione& cedolino) {
  return ConCifreSalvate("Cedolino di " + NomeMese(cedolino.Chiave.Anno, cedolino.Chiave.Mese) +
                             " ricalcolato senza la liquidazione, ora in un altro mese: netto " +
                             TestoEuro(cedolino.Cedolino.Figure.FNetto) + ".",
                         cedolino);
}

// The messages follow the order of the work: former months, final payslip, settlement total. The
// last is left out when only the informative figures changed.
std::vector<std::string> TestiCessazione(const TCessazioneConLiquidazione& salvata) {
  std::vector<std::string> testi;
  for (const TCedolinoCessazione& tolto : salvata.Tolti)
    testi.push_back(TestoLiquidazioneTolta(tolto));
  if (salvata.Cedolino) testi.push_back(TestoCedolinoCessazione(*salvata.Cedolino));
  if (salvata.Ricalcolata && ImportiCambiati(*salvata.Ricalcolata))
    testi.push_back(TestoLiquidazioneRicalcolata(*salvata.Ricalcolata));
  return testi;
}

}  // namespace orv
