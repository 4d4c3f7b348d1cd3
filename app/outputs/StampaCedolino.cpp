/*
 * Turns one saved payslip into a filled report. PreparaCedolino checks the selection, the template
 * and the payslip row in that order, then LeggiCedolino copies the row, the month's parameters and
 * its attendance into one TCedolinoSalvato. The helpers after it each write one group of report
 * variables from that value, so the amounts come from what was saved. The query row stays open to
 * the end of the preparation, because the parties' data and the payment text are read straight
 * from it. Residui and ResiduiLiquidati run queries of their own for the running totals and the
 * settlement.
 */
#include "app/outputs/StampaCedolino.h"

#include <array>
#include <string>

#include "app/core/ColonneRiga.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/SqlCedolini.h"
#include "app/core/SqlLiquidazione.h"
#include "app/outputs/DatiMancanti.h"
#include "app/outputs/RigheCedolino.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Format.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kModello = "CedolinoDomestico.fr3";

// The comma and point in the pattern stand for the separators in force: 1234.5 prints as
// "1.234,50" with the Italian ones. Amounts are cut to two decimals here, so unit pays go through
// TestoImporto instead, which keeps 7.0149 as "7,0149".
std::string Euro(Currency importo) { return FormatFloat("#,##0.00", importo); }
std::string Ore(double ore) { return FormatFloat("0.00", ore); }

// Whether the payslip keeps the terms it was priced under. One saved before they were kept has
// them NULL: it is printed from the relationship's current terms, its holidays worked out again
// from them, never from a NULL read as 0.
bool TerminiSalvati(const TOrvQuery& q) {
  // One NULL among the five is enough to answer false, so kept and current terms are never mixed
  // on a print. The level is not tested: LeggiCedolino takes it from whichever side these five
  // columns decide.
  for (const char* colonna : {"RAPPORTO_PAGA_ORARIA", "RAPPORTO_PAGA_MENSILE",
                              "RAPPORTO_ORE_SETTIMANALI", "ORE_FESTIVITA", "FESTIVITA_DOMENICALI"})
    if (q.FieldByName(colonna)->IsNull()) return false;
  return true;
}

// The payslip's own columns; the terms it was priced under as it kept them (else the
// relationship's current ones); the month's parameters and attendance.
TCedolinoSalvato LeggiCedolino(const TOrvQuery& q, const TSelezioneStampa& selezione) {
  TCedolinoSalvato c;
  c.ID = q.FieldByName("ID")->AsInteger();
  c.IDRapporto = selezione.IDRapporto;
  c.Anno = selezione.Anno;
  c.Mese = selezione.Mese;
  TFigureCedolino& f = c.Figure;
  f.FTipoRetribuzione = ColonnaTesto(q, "TIPO_RETRIBUZIONE");
  f.FOreOrd = ColonnaNumero(q, "ORE_ORDINARIE");
  f.FOre25 = ColonnaNumero(q, "ORE_STRAORD_25");
  f.FOre40 = ColonnaNumero(q, "ORE_STRAORD_40");
  f.FOre50 = ColonnaNumero(q, "ORE_STRAORD_50");
  f.FOreFest = ColonnaNumero(q, "ORE_FESTIVE");
  f.FOreDom = ColonnaNumero(q, "ORE_DOMENICALI");
  // An hourly or a monthly amount, depending on TIPO_RETRIBUZIONE: 7.50 for an hourly
  // relationship, 983.16 for a monthly one.
  f.FPagaBase = ColonnaDenaro(q, "PAGA_BASE");
  f.FSuperminimo = ColonnaDenaro(q, "SUPERMINIMO");
  f.FAltre = ColonnaDenaro(q, "ALTRE_INDENNITA");
  f.FMinimoCCNL = ColonnaDenaro(q, "MINIMO_CCNL");
  f.FIndennitaCCNL = ColonnaDenaro(q, "INDENNITA_CCNL");
  const TField* decorrenza = q.FieldByName("DECORRENZA_CCNL");
  // A NULL date becomes 0, which Composizione reads as "not priced from the CCNL table".
  f.FDecorrenzaCCNL = decorrenza->IsNull() ? 0 : DateOf(decorrenza->AsDateTime());
  f.FLordo = ColonnaDenaro(q, "LORDO");
  f.FContributi = ColonnaDenaro(q, "CONTRIBUTI_LAVORATORE");
  f.FContributiDatore = ColonnaDenaro(q, "CONTRIBUTI_DATORE");
  f.FNetto = ColonnaDenaro(q, "NETTO");
  f.FFerieMaturate = ColonnaNumero(q, "FERIE_MATURATE");
  f.FFerieGodute = ColonnaNumero(q, "FERIE_GODUTE");
  f.FPermessiMaturati = ColonnaNumero(q, "PERMESSI_MATURATI");
  f.FPermessiGoduti = ColonnaNumero(q, "PERMESSI_GODUTI");
  f.FRateoTredicesima = ColonnaDenaro(q, "RATEO_TREDICESIMA");
  f.FTredicesimaPagata = ColonnaDenaro(q, "TREDICESIMA_PAGATA");
  f.FRateoTFR = ColonnaDenaro(q, "RATEO_TFR");
  f.FImpMal = ColonnaDenaro(q, "IMPORTO_MALATTIA");
  f.FImpInf = ColonnaDenaro(q, "IMPORTO_INFORTUNIO");
  // Any value other than 0 makes this a termination payslip: it changes the title and lets the
  // residues be reduced by the settlement.
  f.FLiquidazioneTotale = ColonnaDenaro(q, "LIQUIDAZIONE_CESSAZIONE");

  const TDateTime primoGiorno = EncodeDate(c.Anno, c.Mese, 1);
  c.Parametri = LeggiParametri(primoGiorno);
  // The range reaches the last millisecond of the month's last day, so a row of that day stored
  // with a time is still inside it. Giorni relies on this range, since it files rows by day number
  // without looking at their month.
  c.Presenze = LeggiPresenze(
      c.IDRapporto, primoGiorno,
      EncodeDate(c.Anno, c.Mese, DaysInMonth(c.Anno, c.Mese)) + EncodeTime(23, 59, 59, 999));
  if (TerminiSalvati(q)) {
    c.Livello = ColonnaTesto(q, "RAPPORTO_LIVELLO");
    c.PagaOrariaRapporto = ColonnaDenaro(q, "RAPPORTO_PAGA_ORARIA");
    c.PagaMensileRapporto = ColonnaDenaro(q, "RAPPORTO_PAGA_MENSILE");
    c.OreSettimanali = ColonnaNumero(q, "RAPPORTO_ORE_SETTIMANALI");
    c.Festivita.Ore = ColonnaNumero(q, "ORE_FESTIVITA");
    c.Festivita.Domenicali = q.FieldByName("FESTIVITA_DOMENICALI")->AsInteger();
    return c;
  }
  // The same fields as above, now from the relationship as it stands today. A later change
  // therefore shows on the reprint: a pay raised from 7.50 to 8.00 gives "8,00 / ora" as the total
  // of the make-up.
  c.Livello = ColonnaTesto(q, "LIVELLO");
  c.PagaOrariaRapporto = ColonnaDenaro(q, "PAGA_ORARIA");
  c.PagaMensileRapporto = ColonnaDenaro(q, "PAGA_MENSILE");
  c.OreSettimanali = ColonnaNumero(q, "ORE_SETTIMANALI");
  // Needs c.Presenze, so the attendance has to be loaded first. The result follows the current
  // weekly hours: two holidays at 20 hours are 2 x 20 / 6 = 6.6667 hours, but after a change to 25
  // hours they become 8.3333. If the relationship cannot be read, Festivita keeps its initial
  // value.
  if (const auto rapporto = LeggiRapporto(c.IDRapporto))
    c.Festivita =
        FestivitaRetribuite(*rapporto, LeggiOreOrario(c.IDRapporto), c.Presenze, c.Anno, c.Mese);
  return c;
}

// The payment method comes from the relationship, not from the saved payslip, so a reprint shows
// the one in force now. A blank method counts as cash; "bonifico" in any case prints in capitals
// with the IBAN on a second line; any other text prints as it is stored.
std::string DatiPagamento(const TOrvQuery& q) {
  const std::string modalita = ColonnaTesto(q, "MPAG");
  if (Trim(modalita).empty()) return "Pagamento: CONTANTI";
  if (SameAsciiText(modalita, "BONIFICO"))
    return "Pagamento: BONIFICO\nIBAN: " + ColonnaTesto(q, "LIBAN");
  return "Pagamento: " + modalita;
}

// The make-up of the pay: from the CCNL table when the payslip was priced from it, else the
// relationship's own pay.
void Composizione(TfrxReport& report, const TCedolinoSalvato& c) {
  const TFigureCedolino& f = c.Figure;
  // Every type other than "ORARIA", an empty one included, is treated as monthly.
  const bool oraria = SameAsciiText(f.FTipoRetribuzione, "ORARIA");
  const std::string unita = oraria ? " / ora" : " / mese";
  // Both are required: a date with a zero minimum still falls back to the relationship's own pay.
  const bool ccnl = f.FDecorrenzaCCNL != 0 && f.FMinimoCCNL != Currency{};
  ImpostaVariabileReport(report, "COMP_TITOLO",
                         ccnl ? "COMPOSIZIONE RETRIBUZIONE - Livello " + c.Livello +
                                    " - CCNL dal " + FormatDateTime("dd/mm/yyyy", f.FDecorrenzaCCNL)
                              : "COMPOSIZIONE RETRIBUZIONE - valori definiti nel rapporto");
  ImpostaVariabileReport(report, "COMP_MINIMO", ccnl ? TestoImporto(f.FMinimoCCNL) + unita : "-");
  ImpostaVariabileReport(report, "COMP_INDCCNL", ccnl ? TestoImporto(f.FIndennitaCCNL) : "-");
  ImpostaVariabileReport(report, "COMP_SUPER", TestoImporto(f.FSuperminimo));
  ImpostaVariabileReport(report, "COMP_ALTRI", TestoImporto(f.FAltre));
  // With the table the total is the sum of the four parts printed above it. Without it the total
  // is the relationship's whole pay, and the two allowances are shown but not added.
  const Currency totale = ccnl ? f.FMinimoCCNL + f.FIndennitaCCNL + f.FSuperminimo + f.FAltre
                               : (oraria ? c.PagaOrariaRapporto : c.PagaMensileRapporto);
  ImpostaVariabileReport(report, "COMP_TOTALE", TestoImporto(totale) + unita);
}

void OreEImporti(TfrxReport& report, const TCedolinoSalvato& c) {
  const TFigureCedolino& f = c.Figure;
  const TImportiOre importi = ImportiOre(c);
  // Only ordinary hours use the base pay; the other rows use the hourly pay that ImportiOre works
  // out. For a monthly pay of 1300 at 30 weekly hours with no hourly pay, that is 1300 / (30 x 52
  // / 12) = 10.00, so 2 hours at 125% give 25.00 while BASE_ORD shows "1.300,00". Each name is the
  // suffix of three variables, such as ORE_S25, BASE_S25 and IMP_S25.
  const struct {
    const char* nome;
    double ore;
    Currency base;
    Currency importo;
  } righe[] = {{"ORD", f.FOreOrd, f.FPagaBase, importi.Ordinarie},
               {"S25", f.FOre25, importi.PagaOraria, importi.Straord25},
               {"S40", f.FOre40, importi.PagaOraria, importi.Straord40},
               {"S50", f.FOre50, importi.PagaOraria, importi.Straord50},
               {"FEST", f.FOreFest, importi.PagaOraria, importi.Festive}};
  for (const auto& r : righe)
    ImpostaVariabileReport(report, std::string("ORE_") + r.nome, TestoQuantita(r.ore));
  for (const auto& r : righe)
    ImpostaVariabileReport(report, std::string("BASE_") + r.nome, TestoImporto(r.base));
  for (const auto& r : righe)
    ImpostaVariabileReport(report, std::string("IMP_") + r.nome, Euro(r.importo));
}

// Prints the stored figures without working them out again, so the totals match the saved payslip.
// Holidays are days and permits are hours, yet both use the two-decimal format: 26 / 12 days print
// as "2,17".
void Totali(TfrxReport& report, const TFigureCedolino& f) {
  ImpostaVariabileReport(report, "LORDO", Euro(f.FLordo));
  ImpostaVariabileReport(report, "INPS_LAV", Euro(f.FContributi));
  ImpostaVariabileReport(report, "INPS_DAT", Euro(f.FContributiDatore));
  ImpostaVariabileReport(report, "NETTO", Euro(f.FNetto));
  ImpostaVariabileReport(report, "FERIE_MAT", Ore(f.FFerieMaturate));
  ImpostaVariabileReport(report, "FERIE_GOD", Ore(f.FFerieGodute));
  ImpostaVariabileReport(report, "PERM_MAT", Ore(f.FPermessiMaturati));
  ImpostaVariabileReport(report, "PERM_GOD", Ore(f.FPermessiGoduti));
  ImpostaVariabileReport(report, "RATEO_13", Euro(f.FRateoTredicesima));
  ImpostaVariabileReport(report, "PAGATA_13", Euro(f.FTredicesimaPagata));
  ImpostaVariabileReport(report, "RATEO_TFR", Euro(f.FRateoTFR));
}

// What the settlement carried by a termination payslip pays of the residues: the holidays
// (days) and permits (hours) left, the thirteenth month owed and the severance pay accrued, each
// only when its line is on the payslip (its amount is not 0). An ordinary payslip pays none.
struct TResiduiLiquidati {
  double Ferie = 0, Permessi = 0;
  Currency Tredicesima, TFR;
};

TResiduiLiquidati ResiduiLiquidati(const TCedolinoSalvato& c) {
  TResiduiLiquidati liquidati;
  // An ordinary payslip stops here, so a settlement recorded for the relationship does not reduce
  // the residues of its earlier months.
  if (c.Figure.FLiquidazioneTotale == Currency{}) return liquidati;
  const auto q = ApriStampaLiquidazione(c.IDRapporto);
  if (q->Eof()) return liquidati;
  const Currency zero{};
  // The amount only tells whether the line is on the payslip; what is subtracted is the quantity.
  // With 134.51 paid for 4.3333 days, 4.3333 days come off; with an amount of 0 the days remain
  // owed.
  if (ColonnaDenaro(*q, "IMPORTO_FERIE") != zero)
    liquidati.Ferie = ColonnaNumero(*q, "FERIE_RESIDUE");
  if (ColonnaDenaro(*q, "IMPORTO_PERMESSI") != zero)
    liquidati.Permessi = ColonnaNumero(*q, "PERMESSI_RESIDUI");
  // Already an amount, so it needs no test of its own: a zero takes nothing off.
  liquidati.Tredicesima = ColonnaDenaro(*q, "TREDICESIMA_RESIDUA");
  // Takes off the whole accrued pay, not the sum paid: 96.30 accrued with 90 to pay leaves "0,00",
  // not "6,30".
  if (ColonnaDenaro(*q, "TFR_DA_LIQUIDARE") != zero)
    liquidati.TFR = ColonnaDenaro(*q, "TFR_MATURATO");
  return liquidati;
}

// What is left of holidays and permits, and the thirteenth month and severance pay accrued, over
// the relationship's payslips up to the printed month. The thirteenth month is a year's: its
// progressive starts again each January, while what is left unpaid of it carries on. A
// termination payslip shows the residues after its settlement: what the settlement's lines pay
// is no longer owed.
void Residui(TfrxReport& report, const TCedolinoSalvato& c) {
  const auto q = ApriProgressiviStampa(c.IDRapporto, c.Anno, c.Mese);
  const TResiduiLiquidati liquidati = ResiduiLiquidati(c);
  // T13 and T13P run over all the years, T13A over the printed year only. With 50.00 accrued in
  // November, December and January and 100.00 paid in December, January shows 50.00 as progressive
  // (T13A) and 150.00 - 100.00 = 50.00 as residue.
  const Currency tredicesima = ColonnaDenaro(*q, "T13");
  const Currency tfr = ColonnaDenaro(*q, "TTFR");
  ImpostaVariabileReport(report, "FERIE_RES", Ore(ColonnaNumero(*q, "FR") - liquidati.Ferie));
  ImpostaVariabileReport(report, "PERM_RES", Ore(ColonnaNumero(*q, "PR") - liquidati.Permessi));
  ImpostaVariabileReport(report, "TRED_PROG", Euro(ColonnaDenaro(*q, "T13A")));
  ImpostaVariabileReport(report, "TFR_PROG", Euro(tfr));
  ImpostaVariabileReport(report, "TRED_RES",
                         Euro(tredicesima - ColonnaDenaro(*q, "T13P") - liquidati.Tredicesima));
  // Only the residue is reduced by the settlement; TFR_PROG above stays at the full accrual. If
  // 48.15 was settled out of 96.30, the print shows 96,30 accrued and 48,15 left.
  ImpostaVariabileReport(report, "TFR_RES", Euro(tfr - liquidati.TFR));
}

// The reason and hours of each day of the month. Hours are those worked or paid (not Sunday,
// maternity, leave or unpaid absence); a rest day shows "0,00" whatever the locale, another day
// without hours nothing. A second row of a day replaces the first.
void Giorni(TfrxReport& report, const TCedolinoSalvato& c) {
  // There are 31 slots whatever the month, and each one is written to the report, so in a 28-day
  // February the variables of days 29 to 31 are set to empty text.
  std::array<std::string, 31> causali, ore;
  for (const TPresenza& p : c.Presenze) {
    int anno, mese, giorno;
    DecodeDate(p.DATA_PRESENZA, anno, mese, giorno);
    const size_t i = static_cast<size_t>(giorno - 1);
    // The holiday flag wins over the stored reason: a sick day that falls on a holiday shows
    // "FES". It also means that a flagged day is not seen as "RIP" below, so without hours it
    // stays empty.
    causali[i] = p.FESTIVO ? "FES" : Trim(p.CAUSALE);
    const double totale = p.ORE_ORDINARIE + p.ORE_STRAORD_25 + p.ORE_STRAORD_40 + p.ORE_STRAORD_50 +
                          p.ORE_LAVORATE_FESTIVO + p.ORE_FERIE + p.ORE_PERMESSO + p.ORE_MALATTIA +
                          p.ORE_INFORTUNIO;
    // A rest day that does carry hours shows those hours; the fixed "0,00" is used only when the
    // sum is 0.
    ore[i] = totale != 0 ? Ore(totale) : SameAsciiText(causali[i], "RIP") ? "0,00" : "";
  }
  // Array positions start at 0 and day names at 01, so position 0 fills CAUS_01 and position 30
  // fills CAUS_31.
  for (size_t i = 0; i < causali.size(); ++i)
    ImpostaVariabileReport(report, Format("CAUS_%.2d", {static_cast<int>(i + 1)}), causali[i]);
  for (size_t i = 0; i < ore.size(); ++i)
    ImpostaVariabileReport(report, Format("ORE_%.2d", {static_cast<int>(i + 1)}), ore[i]);
}

}  // namespace

std::unique_ptr<TfrxReport> PreparaCedolino(const TSelezioneStampa& selezione) {
  if (selezione.IDRapporto == 0) {
    DialogService().ShowMessage("Selezionare un rapporto.");
    return nullptr;
  }
  const std::string modello = ModelloDisponibile(kModello, kModelloNonTrovato);
  if (modello.empty()) return nullptr;
  const auto q = ApriCedolinoStampa(selezione.IDRapporto, selezione.Anno, selezione.Mese);
  if (q->Eof()) {
    DialogService().ShowMessage("Cedolino non trovato. Calcolarlo e salvarlo prima della stampa.");
    return nullptr;
  }
  // Only a warning, and the print goes on. It comes after the checks that can stop the print, so
  // the user is not told of missing tax codes for a payslip that will not be produced.
  AvvisaDatiMancanti(selezione.IDRapporto, TDatiRichiesti::CodiciFiscali);
  const TCedolinoSalvato cedolino = LeggiCedolino(*q, selezione);
  const TFigureCedolino& f = cedolino.Figure;

  auto report = CaricaModello(modello);
  TfrxReport& r = *report;
  // The labelled text, "C.F." and the code, or empty when there is no code. UnisciCampi leaves
  // empty parts out, so a party without a code gets neither a bare label nor a blank line in its
  // box.
  const std::string cfDatore = TestoCodiceFiscale(ColonnaTesto(*q, "DCF"));
  const std::string indDatore = ColonnaIndirizzo(*q, "DI", "DCAP", "DCOM", "DPR");
  const std::string cfLavoratore = TestoCodiceFiscale(ColonnaTesto(*q, "LCF"));
  const std::string indLavoratore = ColonnaIndirizzo(*q, "LI", "LCAP", "LCOM", "LPR");
  ImpostaVariabileReport(r, "DATORE", ColonnaPersona(*q, "DC", "DN"));
  ImpostaVariabileReport(r, "CF_DATORE", ColonnaTesto(*q, "DCF"));
  ImpostaVariabileReport(r, "TESTO_CF_DATORE", cfDatore);
  ImpostaVariabileReport(r, "IND_DATORE", indDatore);
  ImpostaVariabileReport(r, "LAVORATORE", ColonnaPersona(*q, "LC", "LN"));
  ImpostaVariabileReport(r, "CF_LAVORATORE", ColonnaTesto(*q, "LCF"));
  ImpostaVariabileReport(r, "TESTO_CF_LAVORATORE", cfLavoratore);
  ImpostaVariabileReport(r, "IND_LAVORATORE", indLavoratore);
  // The parties' boxes print the lines above that are filled in, one under the other.
  ImpostaVariabileReport(r, "DATI_DATORE", UnisciCampi({cfDatore, indDatore}, "\n"));
  ImpostaVariabileReport(r, "DATI_LAVORATORE", UnisciCampi({cfLavoratore, indLavoratore}, "\n"));
  ImpostaVariabileReport(r, "DATI_PAGAMENTO", DatiPagamento(*q));
  ImpostaVariabileReport(r, "LIVELLO", cedolino.Livello);
  // The label disappears together with a blank level, so "Livello:" is not printed alone.
  ImpostaVariabileReport(r, "TESTO_LIVELLO", TestoCampo("Livello: ", cedolino.Livello));
  Composizione(r, cedolino);
  ImpostaVariabileReport(r, "TITOLO_DOCUMENTO",
                         f.FLiquidazioneTotale == Currency{}
                             ? "CEDOLINO PAGA - LAVORATORE DOMESTICO"
                             : "CEDOLINO DI CESSAZIONE - LAVORATORE DOMESTICO");
  // The month names are counted from 0: month 3 reads position 2, "Marzo 2026". The selection's
  // month must be 1 to 12.
  ImpostaVariabileReport(
      r, "PERIODO",
      NomiMesi()[static_cast<size_t>(selezione.Mese - 1)] + " " + IntToStr(selezione.Anno));
  ImpostaVariabileReport(r, "NUMERO", IntToStr(cedolino.ID));
  // The day of printing, not the day the payslip was saved, so a reprint on another day differs
  // here.
  ImpostaVariabileReport(r, "DATA_ELAB", DateToStr(Now()));
  OreEImporti(r, cedolino);
  const TRigheCedolino righe(cedolino);
  righe.Imposta(r);
  Totali(r, f);
  Residui(r, cedolino);
  Giorni(r, cedolino);

  // The report is still returned when rows are left out. The message is only information, and the
  // totals keep counting the amounts of those rows.
  if (const int nonStampate = righe.NonStampate(); nonStampate > 0)
    DialogService().MessageDlg(
        Format("Righe del cedolino non stampate: %d (il modello ne contiene 10).", {nonStampate}),
        mtInformation, {mbOK});
  return report;
}

}  // namespace orv
