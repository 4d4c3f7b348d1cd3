#include "app/core/CalcoloLiquidazione.h"

#include <algorithm>
#include <optional>

#include "app/core/ColonneRiga.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/PrezziCedolino.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Trim.h"

namespace orv {

namespace {

bool Contiene(const std::string& testo, const char* parte) {
  return testo.find(parte) != std::string::npos;
}

// A reason or a pay type as it is compared: trimmed, in upper case.
std::string Normalizzato(const std::string& testo) { return AsciiUpperCase(Trim(testo)); }

// The relationship's pay terms in force on the termination date, with the CCNL indemnity of the
// termination month as the payslip of that month carries it.
struct TTermini {
  std::string TipoRetribuzione;
  std::optional<TDateTime> Assunzione;
  double Ore = 0, Oraria = 0, Mensile = 0;
  double Aggiunte = 0;  // superminimum and other allowances
  double Indennita = 0;
};

std::optional<TTermini> LeggiTermini(int idRapporto, TDateTime data) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapportoAl(idRapporto, data);
  if (!rapporto) return std::nullopt;
  TTermini t;
  t.TipoRetribuzione = rapporto->TIPO_RETRIBUZIONE;
  t.Assunzione = rapporto->DATA_ASSUNZIONE;
  t.Ore = rapporto->ORE_SETTIMANALI;
  t.Oraria = rapporto->PAGA_ORARIA.ToDouble();
  t.Mensile = rapporto->PAGA_MENSILE.ToDouble();
  t.Aggiunte = rapporto->SUPERMINIMO.ToDouble() + rapporto->ALTRE_INDENNITA.ToDouble();
  int anno, mese, giorno;
  DecodeDate(data, anno, mese, giorno);
  // Under the CCNL table the month's row prices the day and the notice as it prices the payslip,
  // whatever pay the relationship still stores.
  const TPagaCCNL ccnl = LeggiPagaCCNL(idRapporto, *rapporto, anno, mese);
  t.Indennita = ccnl.Indennita.ToDouble();
  if (ccnl.Minimo)
    (Normalizzato(t.TipoRetribuzione) == "MENSILE" ? t.Mensile : t.Oraria) =
        ccnl.Minimo->ToDouble();
  return t;
}

// The value of a day of holiday.
Currency ValoreGiorno(const TTermini& t) {
  // Hourly pay: a day is a sixth of the weekly hours. The allowances are monthly amounts and
  // enter only the monthly rule.
  if (Contiene(Normalizzato(t.TipoRetribuzione), "OR") || (t.Oraria > 0 && t.Mensile == 0))
    return Currency::FromDouble(t.Ore / 6 * (t.Oraria + t.Indennita));
  return Currency::FromDouble((t.Mensile + t.Aggiunte + t.Indennita) / 26);
}

// The notice of a termination on `data` into the figures; false (0 days, 0,00) with the notice
// left out or without the terms or the hiring date.
bool Preavviso(const TRichiestaLiquidazione& richiesta, const std::optional<TTermini>& termini,
               TFigureLiquidazione& f) {
  if (richiesta.SenzaPreavviso || !termini || !termini->Assunzione) return false;
  const TTermini& t = *termini;
  f.FGiorniPreavviso = GiorniPreavviso(*t.Assunzione, richiesta.Data, t.Ore, richiesta.Motivo);
  const double paga =
      t.Mensile > 0 ? t.Mensile + t.Indennita : (t.Oraria + t.Indennita) * t.Ore * 52 / 12;
  const Currency base = Currency::FromDouble(paga + t.Aggiunte);
  f.FPreavviso = ImportoAlCentesimo(base.ToDouble() / 30 * f.FGiorniPreavviso);
  return true;
}

void LeggiCedolini(int idRapporto, int anno, int mese, TFigureLiquidazione& f) {
  if (const auto q = ApriResiduiCedolini(idRapporto, anno, mese); !q->Eof()) {
    f.FFerieResidue = ColonnaNumero(*q, "FERIE");
    f.FPermessiResidui = ColonnaNumero(*q, "PERMESSI");
    f.F13Residua = ImportoAlCentesimo(ColonnaNumero(*q, "R13"));
    f.FTFRMaturato = ImportoAlCentesimo(ColonnaNumero(*q, "TFR"));
  }
  if (const auto q = ApriCedoliniFinoA(idRapporto, anno, mese); !q->Eof()) {
    f.FUltimoLordo = ColonnaDenaro(*q, "LORDO");
    f.FUltimiContributi = ColonnaDenaro(*q, "CONTRIBUTI_LAVORATORE");
    f.FUltimoNetto = ColonnaDenaro(*q, "NETTO");
  }
}

void LeggiFondo(int idRapporto, TFigureLiquidazione& f) {
  if (const auto q = ApriRivalutazioniNette(idRapporto); !q->Eof())
    f.FTFRRivalutato = ImportoAlCentesimo(ColonnaNumero(*q, "RV"));
  if (const auto q = ApriAnticipiTFR(idRapporto); !q->Eof())
    f.FAnticipi = ImportoAlCentesimo(ColonnaNumero(*q, "ANT"));
}

}  // namespace

TDateTime AggiungiMesi(TDateTime data, int mesi) {
  int anno, mese, giorno;
  DecodeDate(data, anno, mese, giorno);
  const int indice = anno * 12 + (mese - 1) + mesi;
  anno = indice / 12;
  mese = indice % 12 + 1;
  return EncodeDate(anno, mese, std::min(giorno, DaysInMonth(anno, mese)));
}

int GiorniPreavviso(TDateTime assunzione, TDateTime cessazione, double oreSettimanali,
                    const std::string& motivo) {
  const TDateTime giorno = DateOf(cessazione);
  if (oreSettimanali >= 25) {
    const int giorni = giorno < AggiungiMesi(assunzione, 60) ? 15 : 30;
    return Contiene(Normalizzato(motivo), "DIMISSIONI ORDINARIE") ? (giorni + 1) / 2 : giorni;
  }
  return giorno < AggiungiMesi(assunzione, 24) ? 8 : 15;
}

TLiquidazioneCalcolata CalcolaLiquidazione(const TRichiestaLiquidazione& richiesta) {
  TLiquidazioneCalcolata calcolata;
  TFigureLiquidazione& f = calcolata.Figure;
  int anno, mese, giorno;
  DecodeDate(richiesta.Data, anno, mese, giorno);

  const std::optional<TTermini> termini = LeggiTermini(richiesta.IDRapporto, richiesta.Data);
  f.FValoreGiorno = termini ? ValoreGiorno(*termini) : Currency{};
  calcolata.PreavvisoCalcolato = Preavviso(richiesta, termini, f);
  f.FAltre = RoundToCents(richiesta.Altre);
  f.FTrattenute = RoundToCents(richiesta.Trattenute);
  LeggiCedolini(richiesta.IDRapporto, anno, mese, f);
  LeggiFondo(richiesta.IDRapporto, f);

  const double valoreGiorno = f.FValoreGiorno.ToDouble();
  f.FImportoFerie = ImportoAlCentesimo(f.FFerieResidue * valoreGiorno);
  // Permits are hours: an hour is worth the day divided by the hours of an average day (a sixth
  // of the weekly hours).
  const double oreSettimanali = termini ? termini->Ore : 0;
  f.FImportoPermessi =
      oreSettimanali > 0
          ? ImportoAlCentesimo(f.FPermessiResidui * valoreGiorno / (oreSettimanali / 6))
          : Currency{};
  f.FTFRDaLiquidare = f.FTFRMaturato + f.FTFRRivalutato - f.FAnticipi;
  f.FTotale = f.FImportoFerie + f.FImportoPermessi + f.F13Residua + f.FTFRDaLiquidare +
              f.FPreavviso + f.FAltre - f.FTrattenute;
  return calcolata;
}

}  // namespace orv
