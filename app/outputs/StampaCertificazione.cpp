/*
 * Builds the certification as text boxes set at fixed coordinates on one band of one page.
 * PreparaCertificazione checks the selection, opens the relationship's row and then draws heading,
 * monthly table, summary and closing from top to bottom through a shared TPagina. The table also
 * returns its yearly sums, which the summary needs, so it has to run first; the settlement sums
 * come from a query of their own. Positions are plain numbers that fit together across the
 * functions, so a changed height or width means moving whatever sits below or beside it.
 */
#include "app/outputs/StampaCertificazione.h"

#include <algorithm>
#include <array>

#include "app/core/ColonneRiga.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/SqlCedolini.h"
#include "app/core/SqlLiquidazione.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

// Fills: titles, block headings, totals.
constexpr TColor kColoreTitoli = 0xE8D3BE;
constexpr TColor kColoreBlocchi = 0xF3E7DB;
constexpr TColor kColoreTotali = 0xEAD9C8;

// The six figures of a month, in the order of the table's columns after "Mese".
using TCifre = std::array<Currency, 6>;

// Each left edge is the previous one plus its width, as in 20 + 70 = 90 and 90 + 105 = 195, and
// the last column ends at 590 + 110 = 700, the right edge of the 680-wide titles. Change both
// arrays together or the frames overlap or gape.
constexpr std::array<double, 7> kColonneLeft{20, 90, 195, 280, 380, 485, 590};
constexpr std::array<double, 7> kColonneWidth{70, 105, 85, 100, 105, 105, 110};
constexpr std::array<const char*, 7> kColonneTitolo{
    "Mese",           "Retribuzioni",    "13a pagata",         "Lordo mese",
    "Contributi lav.", "Contributi dat.", "Reddito indicativo*"};

// A NULL column reads as empty text and as 0. Every amount is taken to the cent as it is printed,
// so that the months, the year's totals and the summary add up as a reader adds them.
Currency Importo(const TOrvQuery& riga, const char* colonna) {
  return RoundToCents(riga.FieldByName(colonna)->AsCurrency());
}

// The comma in the pattern asks for grouped thousands and the dot for the decimals; the separators
// printed are the Italian ones, so 1682.42 reads 1.682,42 and zero reads 0,00.
std::string Cifra(Currency importo) { return FormatFloat("#,##0.00", importo); }

// The memos most of the page is made of: framed, left-aligned unless asked otherwise.
struct TPagina {
  // Borrowed from the report, so a TPagina must not outlive it.
  TfrxBand& Band;

  void Cella(const std::string& testo, double dimensione, double left, double top, double width,
             double height, bool grassetto = false, TColor sfondo = clWhite,
             bool allineaDestra = false, bool centrato = false) {
    // The frame already centres the text vertically, which is why the last argument can stay
    // false.
    AggiungiMemo(Band, testo, dimensione, left, top, width, height, grassetto, sfondo, true,
                 allineaDestra, centrato, false);
  }
  // A label and its figure, both right-aligned, on one row of the summary block.
  void Coppia(double left, double top, double height, const std::string& etichetta,
              Currency valore, double dimensione, bool grassetto, TColor sfondo) {
    // The widths 230 and 100 add up to the 330 of the block title above. A pair at 20 has its
    // figure at 250, and one at 370 has it at 600.
    Cella(etichetta, dimensione, left, top, 230, height, grassetto, sfondo, true);
    Cella(Cifra(valore), dimensione, left + 230, top, 100, height, grassetto, sfondo, true);
  }
  void Nota(const std::string& testo, double dimensione, double left, double top, double width,
            double height) {
    // Without a frame the text starts at the top of its box, which suits notes that run over
    // several lines.
    AggiungiMemo(Band, testo, dimensione, left, top, width, height, false, clWhite, false, false,
                 false, false);
  }
};

// The newest payslip of the month; zeros without one.
TCifre CifreMese(int idRapporto, int anno, int mese) {
  const auto q = ApriCifreCertificazione(idRapporto, anno, mese);
  // The empty braces value-initialise the array, so a month without a payslip gives six zeros and
  // still gets its row in the table.
  if (q->Eof()) return {};
  const Currency lordo = Importo(*q, "LORDO");
  const Currency tredicesima = Importo(*q, "TREDICESIMA_PAGATA");
  const Currency lavoratore = Importo(*q, "CONTRIBUTI_LAVORATORE");
  // The gross includes the thirteenth month, so it is taken out for the pay column: 2.100,00 with
  // 400,00 of thirteenth month gives 1.700,00. The income starts from the full gross: 2.100,00 -
  // 72,54 = 2.027,46. The order must follow the column titles, and Riepilogo picks figures by
  // position too.
  return {lordo - tredicesima, tredicesima, lordo, lavoratore, Importo(*q, "CONTRIBUTI_DATORE"),
          lordo - lavoratore};
}

// The sums of the settlements dated in the year, each NULL sum counting 0. Every amount the
// settlement paid counts: the residual permits go with the residual holidays.
struct TSommeSeparate {
  // SommeSeparate fills these by position, so reordering them without changing its return would
  // put amounts under the wrong labels.
  Currency TFR, FeriePermessi, Tredicesima, Altre, Trattenute;
  // Deductions are the one amount subtracted. For example 734,75 + 420,61 + 841,21 - 0 + 3.676,32
  // = 5.672,89.
  Currency Totale() const { return FeriePermessi + Tredicesima + Altre - Trattenute + TFR; }
};

TSommeSeparate SommeSeparate(int idRapporto, int anno) {
  // Columns are summed apart and added here: a column holding only NULLs would make the sum
  // of an expression NULL and hide the others.
  const auto q =
      ApriSommeLiquidazioni(idRapporto, EncodeDate(anno, 1, 1), EncodeDate(anno, 12, 31));
  // Each column's sum is rounded before the additions: 679.2049 and 55.5549 become 679,20 and
  // 55,55 and give 734,75, where rounding their sum would give 734,76.
  return {Importo(*q, "TFR"), Importo(*q, "FER") + Importo(*q, "PER"), Importo(*q, "T13"),
          Importo(*q, "ALC") + Importo(*q, "PRE"), Importo(*q, "TRA")};
}

// The part of the year the relationship covers: from the later of 1 January and the hiring to
// the earlier of 31 December and the termination.
std::string Periodo(const TOrvQuery& r, int anno) {
  TDateTime dal = EncodeDate(anno, 1, 1), al = EncodeDate(anno, 12, 31);
  // A NULL hiring date leaves 1 January in place. DateOf drops a time of day, so whole days are
  // compared.
  if (const TField* assunzione = r.FieldByName("DATA_ASSUNZIONE"); !assunzione->IsNull())
    dal = std::max(dal, DateOf(assunzione->AsDateTime()));
  if (const TField* cessazione = r.FieldByName("DATA_CESSAZIONE"); !cessazione->IsNull())
    al = std::min(al, DateOf(cessazione->AsDateTime()));
  return "dal " + DateToStr(dal) + " al " + DateToStr(al);
}

// The employer's boxes start at 20 and the worker's at 370, both 330 wide, and their columns are
// told apart by the prefixes D and L in the query's names.
void Intestazione(TPagina& p, const TOrvQuery& r, int anno) {
  const std::string sAnno = std::to_string(anno);
  p.Cella("CERTIFICAZIONE ANNUALE DELLE SOMME CORRISPOSTE", 13, 20, 12, 565, 34, true,
          kColoreTitoli);
  p.Cella("Lavoro domestico - datore di lavoro privato non sostituto d'imposta", 10, 20, 46, 680,
          22, true, kColoreTitoli);
  // The year box starts where the title ends, at 20 + 565 = 585. Right alignment is passed as
  // false because it would win over the centring asked for last.
  p.Cella("ANNO\n" + sAnno, 10, 585, 12, 115, 34, true, kColoreTitoli, false, true);
  p.Cella("DATI DEL DATORE DI LAVORO", 10, 20, 82, 330, 22, true, kColoreBlocchi);
  p.Cella("DATI DEL LAVORATORE", 10, 370, 82, 330, 22, true, kColoreBlocchi);
  p.Cella("Cognome e nome: " + ColonnaPersona(r, "DC", "DN"), 9, 20,
          104, 330, 20, true);
  p.Cella("Cognome e nome: " + ColonnaPersona(r, "LC", "LN"), 9, 370,
          104, 330, 20, true);
  p.Cella("Codice fiscale: " + ColonnaTesto(r, "DCF"), 9, 20, 124, 330, 20);
  p.Cella("Codice fiscale: " + ColonnaTesto(r, "LCF"), 9, 370, 124, 330, 20);
  p.Cella("Indirizzo: " + ColonnaIndirizzo(r, "DI", "DCAP", "DCOM", "DPROV"), 8, 20, 144, 330, 28);
  p.Cella("Indirizzo: " + ColonnaIndirizzo(r, "LI", "LCAP", "LCOM", "LPROV"), 8, 370, 144, 330, 28);
  p.Cella("Tel.: " + ColonnaTesto(r, "DTEL") + "   E-mail: " + ColonnaTesto(r, "DEMAIL"), 7, 20,
          172, 330, 20);
  p.Cella("Tel.: " + ColonnaTesto(r, "LTEL") + "   E-mail: " + ColonnaTesto(r, "LEMAIL"), 7, 370,
          172, 330, 20);
  p.Cella("Periodo di riferimento: " + Periodo(r, anno), 9, 20, 192, 330, 22, true,
          kColoreBlocchi);
  // The hours pattern prints decimals just when there are some, so 20 reads 20 and not 20,00.
  p.Cella("Livello " + ColonnaTesto(r, "LIVELLO") + " - Convivenza: " +
              (r.FieldByName("CONVIVENTE")->AsBoolean() ? "Si" : "No") +
              " - Ore sett.: " + FormatFloat("0.##", r.FieldByName("ORE_SETTIMANALI")->AsFloat()),
          8, 370, 192, 330, 22, false, kColoreBlocchi);
  p.Cella("DETTAGLIO MENSILE DELLE SOMME CORRISPOSTE", 10, 20, 228, 680, 22, true, kColoreTitoli);
}

// The monthly table; answers the year's sums of its six columns.
TCifre TabellaMensile(TPagina& p, int idRapporto, int anno) {
  for (size_t c = 0; c < kColonneTitolo.size(); ++c)
    p.Cella(kColonneTitolo[c], 8, kColonneLeft[c], 250, kColonneWidth[c], 30, true,
            kColoreBlocchi);
  // The braces matter: the sums must start from zero before the months are added.
  TCifre totali{};
  for (int mese = 1; mese <= 12; ++mese) {
    // Rows are 19 high from 280, so December sits at 280 + 19 * 11 = 489 and ends at 508, exactly
    // where the total row is placed.
    const double top = 280 + 19 * (mese - 1);
    const TCifre cifre = CifreMese(idRapporto, anno, mese);
    p.Cella(NomiMesi()[static_cast<size_t>(mese - 1)], 8, kColonneLeft[0], top, kColonneWidth[0],
            19);
    // Column 0 holds the month's name, so figure c goes to column c + 1, here and in the total
    // row.
    for (size_t c = 0; c < cifre.size(); ++c) {
      p.Cella(Cifra(cifre[c]), 8, kColonneLeft[c + 1], top, kColonneWidth[c + 1], 19, false,
              clWhite, true);
      // Adds the figures already rounded for printing, so the total row matches a sum done by hand
      // on the page.
      totali[c] += cifre[c];
    }
  }
  p.Cella("TOTALE ANNO", 7, kColonneLeft[0], 508, kColonneWidth[0], 22, true, kColoreTotali);
  for (size_t c = 0; c < totali.size(); ++c)
    p.Cella(Cifra(totali[c]), 9, kColonneLeft[c + 1], 508, kColonneWidth[c + 1], 22, true,
            kColoreTotali, true);
  return totali;
}

void Riepilogo(TPagina& p, const TCifre& totali, const TSommeSeparate& s) {
  // Positions in the array CifreMese fills: 2 is the gross with the thirteenth month, 3 the
  // worker's contributions, 4 the employer's.
  const Currency lordo = totali[2], lavoratore = totali[3], datore = totali[4];
  p.Cella("SOMME DI CESSAZIONE / TASSAZIONE SEPARATA", 9, 20, 530, 330, 22, true, kColoreTitoli);
  p.Cella("RIEPILOGO CONTRIBUTI INPS DELL'ANNO", 9, 370, 530, 330, 22, true, kColoreTitoli);
  p.Coppia(20, 552, 19, "Ferie e permessi residui liquidati", s.FeriePermessi, 8, false,
           clWhite);
  p.Coppia(370, 552, 19, "Quota a carico lavoratore", lavoratore, 8, false, clWhite);
  p.Coppia(20, 571, 19, "Tredicesima residua liquidata", s.Tredicesima, 8, false, clWhite);
  p.Coppia(370, 571, 19, "Quota a carico datore", datore, 8, false, clWhite);
  // Shown net, so the figure turns negative when the deductions exceed the other sums.
  p.Coppia(20, 590, 19, "Altre competenze / trattenute", s.Altre - s.Trattenute, 8, false,
           clWhite);
  p.Coppia(370, 590, 19, "Totale contributi", lavoratore + datore, 9, true, kColoreTotali);
  p.Coppia(20, 609, 19, "TFR corrisposto (separato)", s.TFR, 9, true, clWhite);
  p.Coppia(370, 609, 19, "Totale lordo ordinario", lordo, 8, false, clWhite);
  p.Coppia(20, 628, 22, "TOTALE SOMME SEPARATE", s.Totale(), 9, true, kColoreTotali);
  // The gross before contributions plus the separate sums, as in 5.047,26 + 5.672,89 = 10.720,15.
  // The thirteenth month paid in payslips is inside the gross, and the residual one comes with the
  // settlements.
  p.Coppia(370, 628, 22, "TOTALE COMPLESSIVO", lordo + s.Totale(), 9, true, kColoreTotali);
}

void Chiusura(TPagina& p, const TOrvQuery& r) {
  // Trimmed first, so that a province made of blanks counts as missing and prints no empty
  // brackets.
  const std::string provincia = Trim(ColonnaTesto(r, "DPROV"));
  const std::string luogo =
      Trim(ColonnaTesto(r, "DCOM")) + (provincia.empty() ? "" : " (" + provincia + ")");
  p.Nota("* Reddito indicativo: totale lordo dei cedolini meno contributi INPS a carico del "
         "lavoratore. Verificare gli importi effettivamente corrisposti e il trattamento fiscale "
         "in sede di dichiarazione dei redditi.",
         7, 20, 650, 680, 30);
  p.Nota("La presente certificazione e' rilasciata dal datore di lavoro domestico privato sulla "
         "base dei cedolini registrati nella procedura. Restano salve le verifiche fiscali e "
         "previdenziali.",
         7, 20, 681, 680, 30);
  // The date is the day the report is built, not one from the certified year.
  p.Nota("Luogo e data: " + luogo + ", " + DateToStr(Now()), 9, 20, 717, 360, 20);
  p.Nota("Firma del datore di lavoro ____________________", 9, 410, 717, 290, 20);
}

}  // namespace

TfrxMemoView& AggiungiMemo(TfrxBand& band, const std::string& testo, double dimensione,
                           double left, double top, double width, double height, bool grassetto,
                           TColor sfondo, bool cornice, bool allineaDestra, bool centrato,
                           bool centratoVerticale) {
  // The memo is made inside the band and stays there; callers get a reference. Bold, alignment and
  // frame are touched just when asked for, otherwise the new memo keeps its defaults.
  TfrxMemoView& memo = band.AddMemo();
  memo.SetBounds(left, top, width, height);
  memo.SetText(testo);
  memo.Font().Size = dimensione;
  memo.SetFill(sfondo);
  if (grassetto) memo.Font().Bold = true;
  if (allineaDestra)
    memo.SetHAlign(haRight);
  else if (centrato)
    memo.SetHAlign(haCenter);
  if (centratoVerticale || cornice) memo.SetVAlign(vaCenter);
  if (cornice) memo.SetFrame(true);
  return memo;
}

std::unique_ptr<TfrxReport> PreparaCertificazione(const TSelezioneStampa& selezione) {
  if (selezione.IDRapporto == 0) {
    DialogService().ShowMessage("Selezionare un rapporto.");
    return nullptr;
  }
  // One row serves both the heading and the closing, so the query has to stay open on it until the
  // page is finished.
  const auto rapporto = ApriPerDocumento(TDatiRapporto::Certificazione, selezione.IDRapporto);
  if (rapporto->Eof()) {
    DialogService().ShowMessage("Rapporto non trovato.");
    return nullptr;
  }

  auto report = std::make_unique<TfrxReport>();
  // This name also ends up as the title of the archived PDF.
  report->GetReportOptions().SetName("Certificazione annuale somme corrisposte");
  TfrxReportPage& pagina = report->AddPage();
  pagina.SetPaperSize(DMPAPER_A4);
  auto& band = pagina.AddBand<TfrxReportTitle>();
  // The last boxes end at 717 + 20 = 737, well within this height.
  band.SetHeight(1040);

  TPagina p{band};
  Intestazione(p, *rapporto, selezione.Anno);
  // Must come before Riepilogo, which prints these sums again and adds the separate ones to them.
  const TCifre totali = TabellaMensile(p, selezione.IDRapporto, selezione.Anno);
  Riepilogo(p, totali, SommeSeparate(selezione.IDRapporto, selezione.Anno));
  Chiusura(p, *rapporto);
  return report;
}

}  // namespace orv
