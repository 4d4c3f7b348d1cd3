#include "app/outputs/RigheCedolino.h"

#include <algorithm>
#include <utility>

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/PrezziCedolino.h"
#include "app/core/SqlCedolini.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"

namespace orv {
namespace {

// An amount to the cent; the rate or base it is priced at and its quantity with the decimals they
// hold (app/core/ColonneRiga.h), so that each row adds up on paper as it does on the screen.
std::string Euro(Currency importo) { return FormatFloat("#,##0.00", importo); }
std::string Base(Currency base) { return TestoImporto(base); }
std::string Quantita(double quantita) { return TestoQuantita(quantita); }
std::string Giorni(int giorni) { return IntToStr(giorni) + " gg"; }

Currency Assoluto(Currency importo) {
  return importo < Currency{} ? Currency{} - importo : importo;
}

// The events' parts of a stored monthly amount by their weights, to the cent: each
// `importo` x `peso` / the weights' sum, the last weighing event taking what is left, so the parts
// add up to the amount. All 0 when nothing weighs.
std::vector<Currency> Quote(Currency importo, const std::vector<double>& pesi) {
  double pesoTotale = 0;
  for (const double peso : pesi) pesoTotale += peso;
  std::vector<Currency> quote(pesi.size());
  if (pesoTotale <= 0) return quote;
  size_t ultimo = 0;
  for (size_t i = 0; i < pesi.size(); ++i)
    if (pesi[i] > 0) ultimo = i;
  Currency resto = importo;
  for (size_t i = 0; i < ultimo; ++i) {
    quote[i] = ImportoAlCentesimo(importo.ToDouble() * pesi[i] / pesoTotale);
    resto -= quote[i];
  }
  quote[ultimo] = resto;
  return quote;
}

// One day of an absence event: its date, the hours of the kind, its number within the event.
struct TGiornoEvento {
  TDateTime Data;
  double Ore;
  int Numero;
};
using TEvento = std::vector<TGiornoEvento>;

// Dates in order cut into events, the way the calculation cuts them.
std::vector<TEvento> Eventi(const std::vector<std::pair<TDateTime, double>>& giorni) {
  std::vector<TEvento> eventi;
  for (const auto& [data, ore] : giorni) {
    if (eventi.empty() || NuovoEvento(eventi.back().back().Data, data)) eventi.emplace_back();
    eventi.back().push_back({data, ore, static_cast<int>(eventi.back().size()) + 1});
  }
  return eventi;
}

// The days of the month with hours of one kind of absence, and those hours.
std::vector<std::pair<TDateTime, double>> GiorniDi(const std::vector<TPresenza>& presenze,
                                                   double TPresenza::*ore) {
  std::vector<std::pair<TDateTime, double>> giorni;
  for (const TPresenza& p : presenze)
    if (p.*ore > 0) giorni.emplace_back(DateOf(p.DATA_PRESENZA), p.*ore);
  return giorni;
}

// "<testo>dd/mm-dd/mm<suffisso>", from `primo` to `ultimo`.
std::string Descrizione(const char* testo, TDateTime primo, TDateTime ultimo,
                        const char* suffisso = "") {
  return testo + FormatDateTime("dd/mm", primo) + "-" + FormatDateTime("dd/mm", ultimo) + suffisso;
}

bool Mensile(const TCedolinoSalvato& c) {
  return SameAsciiText(c.Figure.FTipoRetribuzione, "MENSILE");
}

TDateTime PrimoGiorno(const TCedolinoSalvato& c) { return EncodeDate(c.Anno, c.Mese, 1); }
TDateTime UltimoGiorno(const TCedolinoSalvato& c) {
  return EncodeDate(c.Anno, c.Mese, DaysInMonth(c.Anno, c.Mese));
}
// D2: the last moment of the month's last day.
TDateTime FineMese(const TCedolinoSalvato& c) {
  return UltimoGiorno(c) + EncodeTime(23, 59, 59, 999);
}

}  // namespace

TImportiOre ImportiOre(const TCedolinoSalvato& c) {
  const TFigureCedolino& f = c.Figure;
  const TParametriCedolino& p = c.Parametri;
  const bool mensile = Mensile(c);
  TImportiOre importi;
  importi.PagaOraria =
      PagaOrariaDelMese(mensile, f.FPagaBase, c.PagaOrariaRapporto, c.OreSettimanali, p);
  importi.Ordinarie = mensile ? f.FPagaBase : ImportoOre(f.FOreOrd, f.FPagaBase);
  importi.Straord25 = ImportoMaggiorato(f.FOre25, p.Str25(), importi.PagaOraria);
  importi.Straord40 = ImportoMaggiorato(f.FOre40, p.Str40(), importi.PagaOraria);
  importi.Straord50 = ImportoMaggiorato(f.FOre50, p.Str50(), importi.PagaOraria);
  importi.Festive = ImportoMaggiorato(f.FOreFest, p.MaggFestivo(), importi.PagaOraria);
  return importi;
}

TRigheCedolino::TRigheCedolino(const TCedolinoSalvato& cedolino) : FCedolino(cedolino) {
  const TImportiOre importi = ImportiOre(cedolino);
  Paga(importi);
  FerieEPermessi(importi.PagaOraria);
  Malattia();
  Infortunio();
  Maternita();
  Congedo();
  const Currency tredicesima = cedolino.Figure.FTredicesimaPagata;
  if (tredicesima > Currency{})
    Aggiungi({"Tredicesima corrisposta", Quantita(1), Base(tredicesima), Euro(tredicesima), ""});
  VociSalvate();
}

// The pay of the pay type, then overtime and work on holidays and Sundays. A row priced at the
// hourly pay is left out when that pay is 0, as the calculation leaves its line out.
void TRigheCedolino::Paga(const TImportiOre& importi) {
  const TFigureCedolino& f = FCedolino.Figure;
  if (Mensile(FCedolino)) {
    Aggiungi({"Retribuzione mensile", Quantita(1), Base(f.FPagaBase), Euro(f.FPagaBase), ""});
  } else if (f.FOreOrd != 0) {
    Aggiungi(
        {"Ore ordinarie", Quantita(f.FOreOrd), Base(f.FPagaBase), Euro(importi.Ordinarie), ""});
  }
  const Currency paga = importi.PagaOraria;
  if (paga <= Currency{}) return;
  const struct {
    const char* descrizione;
    double ore;
    Currency importo;
  } ore[] = {{"Straordinario 25%", f.FOre25, importi.Straord25},
             {"Straordinario 40%", f.FOre40, importi.Straord40},
             {"Straordinario 50%", f.FOre50, importi.Straord50},
             {"Ore festive", f.FOreFest, importi.Festive},
             {"Lavoro domenicale", f.FOreDom,
              ImportoMaggiorato(f.FOreDom, FCedolino.Parametri.MaggDomenicale(), paga)}};
  for (const auto& o : ore)
    if (o.ore != 0) Aggiungi({o.descrizione, Quantita(o.ore), Base(paga), Euro(o.importo), ""});
}

// Under hourly pay, holidays, holidays taken and permits at the hourly pay; under monthly pay they
// are inside the monthly pay, which gains a 26th for each holiday on a Sunday and loses a daily
// value per day of absence.
void TRigheCedolino::FerieEPermessi(Currency pagaOraria) {
  const std::vector<TPresenza>& presenze = FCedolino.Presenze;
  const TFestivitaRetribuite& festivita = FCedolino.Festivita;
  if (Mensile(FCedolino)) {
    const Currency paga = FCedolino.Figure.FPagaBase;
    const Currency domenicali = ImportoFestivitaDomenicali(festivita.Domenicali, paga);
    if (domenicali > Currency{})
      Aggiungi({"Festivita coincidente con domenica", Quantita(festivita.Domenicali),
                Base(QuotaFestivitaDomenicale(paga)), Euro(domenicali), ""});
    const int giorni = GiorniConAssenze(presenze, PrimoGiorno(FCedolino), UltimoGiorno(FCedolino));
    const Currency valore = ValoreGiornaliero(FCedolino.Figure.FPagaBase);
    const Currency storno = ImportoOre(giorni, valore);
    if (storno > Currency{})
      Aggiungi({"Assenze - storno retribuzione", Quantita(giorni), Base(valore), "", Euro(storno)});
    return;
  }
  if (pagaOraria <= Currency{}) return;
  double ferie = 0, permessi = 0;
  for (const TPresenza& p : presenze) {
    ferie += p.ORE_FERIE;
    permessi += p.ORE_PERMESSO;
  }
  const struct {
    const char* descrizione;
    double ore;
  } assenze[] = {{"Festivita non lavorata", festivita.Ore},
                 {"Ferie godute", ferie},
                 {"Permessi retribuiti", permessi}};
  for (const auto& a : assenze) {
    if (a.ore > 0)
      Aggiungi({a.descrizione, Quantita(a.ore), Base(pagaOraria),
                Euro(ImportoOre(a.ore, pagaOraria)), ""});
  }
}

// The stored sickness amount spread over the month's events by the weight of their days (the
// first three of an event weigh half). An illness running on from the previous month starts a new
// count on the 1st.
void TRigheCedolino::Malattia() {
  const Currency importo = FCedolino.Figure.FImpMal;
  if (importo == Currency{}) return;
  const std::vector<TEvento> eventi =
      Eventi(GiorniDi(FCedolino.Presenze, &TPresenza::ORE_MALATTIA));
  std::vector<double> pesi;
  double pesoTotale = 0;
  for (const TEvento& evento : eventi) {
    double peso = 0;
    for (const TGiornoEvento& g : evento) peso += QuotaMalattia(g.Numero);
    pesi.push_back(peso);
    pesoTotale += peso;
  }
  const std::vector<Currency> quote = Quote(importo, pesi);
  for (size_t i = 0; i < eventi.size(); ++i) {
    const TEvento& e = eventi[i];
    Aggiungi({Descrizione("Malattia ", e.front().Data, e.back().Data),
              Giorni(static_cast<int>(e.size())), "", pesoTotale > 0 ? Euro(quote[i]) : "", ""});
  }
}

// An injury event counts its days from its real first day, also in an earlier month; only the
// month's days weigh (the first day whole, the second to fourth 0.6) and are counted. Days from
// the fifth on are INAIL's, shown on a row of their own without an amount.
void TRigheCedolino::Infortunio() {
  bool nelMese = false;
  for (const TPresenza& p : FCedolino.Presenze) nelMese = nelMese || p.ORE_INFORTUNIO > 0;
  if (!nelMese) return;

  std::vector<std::pair<TDateTime, double>> giorni;
  for (const TDateTime data : LeggiInfortuni(FCedolino.IDRapporto, FineMese(FCedolino)))
    giorni.emplace_back(data, 0);
  const TDateTime primoGiorno = PrimoGiorno(FCedolino);
  struct TPesato {
    TDateTime Primo, Ultimo;
    int GiorniNelMese = 0, GiorniINAIL = 0;
    double Peso = 0;
  };
  std::vector<TPesato> eventi;
  double pesoTotale = 0;
  for (const TEvento& evento : Eventi(giorni)) {
    TPesato pesato{evento.front().Data, evento.back().Data};
    for (const TGiornoEvento& g : evento) {
      if (g.Data < primoGiorno) continue;
      ++pesato.GiorniNelMese;
      pesato.Peso += QuotaInfortunio(g.Numero);
      if (QuotaInfortunio(g.Numero) == 0) ++pesato.GiorniINAIL;
    }
    if (pesato.GiorniNelMese == 0) continue;
    pesoTotale += pesato.Peso;
    eventi.push_back(pesato);
  }
  const Currency importo = FCedolino.Figure.FImpInf;
  std::vector<double> pesi;
  for (const TPesato& e : eventi) pesi.push_back(e.Peso);
  const std::vector<Currency> quote = Quote(importo, pesi);
  const bool pagato = pesoTotale > 0 && importo != Currency{};
  for (size_t i = 0; i < eventi.size(); ++i) {
    const TPesato& e = eventi[i];
    Aggiungi({Descrizione("Infortunio ", e.Primo, e.Ultimo, " - quota datore"),
              Giorni(e.GiorniNelMese), "", pagato ? Euro(quote[i]) : "", ""});
    if (e.GiorniINAIL > 0)
      Aggiungi({Descrizione("Infortunio ", e.Primo, e.Ultimo, " - prestazione INAIL"),
                Giorni(e.GiorniINAIL), "", "", ""});
  }
}

// Maternity is paid by INPS at 80 % of a conventional wage, outside the net; the row of each event
// shows it for information. The wage is chosen by the relationship's hourly pay or, without one,
// by its monthly pay with the payslip's allowances over the month's contractual hours.
void TRigheCedolino::Maternita() {
  const std::vector<TEvento> eventi =
      Eventi(GiorniDi(FCedolino.Presenze, &TPresenza::ORE_MATERNITA));
  if (eventi.empty()) return;
  const TFigureCedolino& f = FCedolino.Figure;
  const double oreSettimanali = FCedolino.OreSettimanali;
  Currency figura = FCedolino.PagaOrariaRapporto;
  if (figura <= Currency{} && oreSettimanali > 0)
    figura = Currency::FromDouble(
        (FCedolino.PagaMensileRapporto + f.FSuperminimo + f.FAltre).ToDouble() /
        (oreSettimanali * 52 / 12));
  const Currency salario = SalarioConvenzionaleMaternita(oreSettimanali, figura.ToDouble());
  for (const TEvento& e : eventi) {
    double ore = 0;
    for (const TGiornoEvento& g : e) ore += g.Ore;
    Aggiungi({Descrizione("Maternita ", e.front().Data, e.back().Data, " - INPS (fuori netto)"),
              Giorni(static_cast<int>(e.size())), "80%", Euro(IndennitaMaternita(ore, salario)),
              ""});
  }
}

void TRigheCedolino::Congedo() {
  for (const TEvento& e : Eventi(GiorniDi(FCedolino.Presenze, &TPresenza::ORE_CONGEDO)))
    Aggiungi({Descrizione("Congedo ", e.front().Data, e.back().Data, " - non indennizzato"),
              Giorni(static_cast<int>(e.size())), "", "", ""});
}

// The manual items and the settlement's lines stored with the payslip; a deduction's amount goes
// to the deduction column, without its sign.
void TRigheCedolino::VociSalvate() {
  for (const auto q = ApriVociStampa(FCedolino.ID); !q->Eof(); q->Next()) {
    const std::string importo = Euro(Assoluto(ColonnaDenaro(*q, "IMPORTO")));
    const bool trattenuta = SameAsciiText(ColonnaTesto(*q, "TIPO"), "TRATTENUTA");
    Aggiungi({ColonnaTesto(*q, "DESCRIZIONE"), Quantita(ColonnaNumero(*q, "QUANTITA")),
              Base(ColonnaDenaro(*q, "BASE")), trattenuta ? "" : importo,
              trattenuta ? importo : ""});
  }
}

void TRigheCedolino::Imposta(TfrxReport& report) const {
  for (int n = 1; n <= kRigheModello; ++n) {
    const TRiga vuota;
    const TRiga& riga =
        n <= static_cast<int>(FRighe.size()) ? FRighe[static_cast<size_t>(n - 1)] : vuota;
    const std::string numero = IntToStr(n);
    ImpostaVariabileReport(report, "MV_DESC" + numero, riga.Descrizione);
    ImpostaVariabileReport(report, "MV_QTA" + numero, riga.Quantita);
    ImpostaVariabileReport(report, "MV_BASE" + numero, riga.Base);
    ImpostaVariabileReport(report, "MV_COMP" + numero, riga.Competenza);
    ImpostaVariabileReport(report, "MV_TRATT" + numero, riga.Trattenuta);
  }
}

int TRigheCedolino::NonStampate() const {
  return std::max(0, static_cast<int>(FRighe.size()) - kRigheModello);
}

}  // namespace orv
