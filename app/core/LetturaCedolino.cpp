/*
 * Turns the rows of the payslip queries into the plain structures the payslip is calculated from.
 * LeggiDatiCedolino drives the whole: it settles the relationship's terms for the month first,
 * because they decide whether the table row, the thirteenth-month residue and the settlement are
 * read at all, then fills one TDatiCedolino. The terms come from LeggiRapportoDelMese, which picks
 * the pricing day and has LeggiRapportoAl roll the current row back through the later changes.
 * LeggiPagaCCNL takes the same path for callers that need only the table's pay. Nothing is kept
 * between calls: a query lives only inside the function that opens it.
 */
#include "app/core/LetturaCedolino.h"

#include <memory>
#include <string>

#include "app/core/ColonneRiga.h"
#include "app/core/SqlCedolini.h"
#include "app/core/SqlRapporti.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

// A date column kept as absent when NULL; its time is dropped.
std::optional<TDateTime> Data(const TOrvQuery& q, const char* colonna) {
  const TField* f = q.FieldByName(colonna);
  if (f->IsNull()) return std::nullopt;
  return DateOf(f->AsDateTime());
}

// The live-in flag as the text LeggiRigaCCNL searches the table by.
std::string TipoTabella(const TRapportoCedolino& rapporto) {
  return rapporto.CONVIVENTE ? "CONVIVENTE" : "NON_CONVIVENTE";
}

// The payroll parameter's value in force on `data`; absent when no row is.
std::optional<double> ParametroCedolino(const std::string& codice, TDateTime data) {
  const auto q = ApriParametroCedolino(codice, data);
  if (q->Eof()) return std::nullopt;
  // A row in force whose VALORE is NULL counts as present and gives 0; only a missing row lets the
  // calculation's default apply.
  return ColonnaNumero(*q, "VALORE");
}

std::vector<TCausaleContributiva> LeggiCausali() {
  const auto q = ApriCausaliContributive();
  std::vector<TCausaleContributiva> causali;
  for (; !q->Eof(); q->Next())
    causali.push_back({ColonnaTesto(*q, "CODICE"), ColonnaFlag(*q, "ORE_CONTRIBUTIVE")});
  return causali;
}

// The DATA_PRESENZA of each row of an opened query.
std::vector<TDateTime> LeggiDate(TOrvQuery& q) {
  std::vector<TDateTime> date;
  for (; !q.Eof(); q.Next()) {
    // A row without a date is left out, so the list holds no zero date and can be shorter than the
    // query's result.
    if (const auto data = Data(q, "DATA_PRESENZA")) date.push_back(*data);
  }
  return date;
}

std::vector<TDateTime> LeggiMalattiaPrecedente(int idRapporto, int anno, TDateTime primoDelMese) {
  // For March 2026 the bounds passed are 1 January and 1 March 2026; the month's own sickness
  // comes with its attendance rows. The temporary query outlives the call to LeggiDate, which only
  // borrows it.
  return LeggiDate(*ApriGiorniMalattia(idRapporto, EncodeDate(anno, 1, 1), primoDelMese));
}

std::vector<TVoceManuale> LeggiVociManuali(int idRapporto, int anno, int mese) {
  const auto q = ApriVociManualiCalcolo(idRapporto, anno, mese);
  std::vector<TVoceManuale> voci;
  for (; !q->Eof(); q->Next()) {
    TVoceManuale v;
    v.CODICE = ColonnaTesto(*q, "CODICE");
    v.DESCRIZIONE = ColonnaTesto(*q, "DESCRIZIONE");
    v.QUANTITA = ColonnaNumero(*q, "QUANTITA");
    v.BASE = ColonnaDenaro(*q, "BASE");
    v.ALIQUOTA = ColonnaNumero(*q, "ALIQUOTA");
    v.IMPORTO = ColonnaDenaro(*q, "IMPORTO");
    v.TIPO = ColonnaTesto(*q, "TIPO");
    v.IMPONIBILE_INPS = ColonnaFlag(*q, "IMPONIBILE_INPS");
    v.INCIDE_FERIE = ColonnaFlag(*q, "INCIDE_FERIE");
    v.INCIDE_13 = ColonnaFlag(*q, "INCIDE_13");
    v.INCIDE_TFR = ColonnaFlag(*q, "INCIDE_TFR");
    voci.push_back(std::move(v));
  }
  return voci;
}

// What the saved payslips of January to November accrued and did not pay; absent when the sum is
// NULL (none saved).
std::optional<Currency> LeggiResiduo13(int idRapporto, int anno) {
  const auto q = ApriResiduoTredicesima(idRapporto, anno);
  // A sum over no payslips still answers one row, holding NULL, so the end-of-query test alone
  // would not find it. A true residue of 0 is returned as 0 and stays distinct from absent.
  if (q->Eof() || q->FieldByName("RESIDUO")->IsNull()) return std::nullopt;
  return ColonnaDenaro(*q, "RESIDUO");
}

std::vector<TFasciaContributiva> LeggiFasce(int anno) {
  const auto q = ApriFasceContributive(anno);
  std::vector<TFasciaContributiva> fasce;
  for (; !q->Eof(); q->Next()) {
    TFasciaContributiva f;
    f.ANNO = ColonnaIntero(*q, "ANNO");
    f.TIPO_FASCIA = ColonnaTesto(*q, "TIPO_FASCIA");
    f.ORE_SETTIMANALI_DA = ColonnaNumero(*q, "ORE_SETTIMANALI_DA");
    f.ORE_SETTIMANALI_A = ColonnaNumero(*q, "ORE_SETTIMANALI_A");
    f.RETRIBUZIONE_DA = ColonnaDenaro(*q, "RETRIBUZIONE_DA");
    f.RETRIBUZIONE_A = ColonnaDenaro(*q, "RETRIBUZIONE_A");
    f.TEMPO_DETERMINATO = ColonnaFlag(*q, "TEMPO_DETERMINATO");
    f.CUAF = ColonnaFlag(*q, "CUAF");
    f.CONTRIBUTO_ORARIO = ColonnaDenaro(*q, "CONTRIBUTO_ORARIO");
    f.QUOTA_LAVORATORE = ColonnaDenaro(*q, "QUOTA_LAVORATORE");
    fasce.push_back(std::move(f));
  }
  return fasce;
}

std::optional<TLiquidazioneRapporto> LeggiLiquidazione(int idRapporto) {
  const auto q = ApriLiquidazioneCedolino(idRapporto);
  // Only the first row is read, so the query's order decides which settlement counts.
  if (q->Eof()) return std::nullopt;
  TLiquidazioneRapporto l;
  l.IMPORTO_FERIE = ColonnaDenaro(*q, "IMPORTO_FERIE");
  l.IMPORTO_PERMESSI = ColonnaDenaro(*q, "IMPORTO_PERMESSI");
  l.TREDICESIMA_RESIDUA = ColonnaDenaro(*q, "TREDICESIMA_RESIDUA");
  l.TFR_DA_LIQUIDARE = ColonnaDenaro(*q, "TFR_DA_LIQUIDARE");
  l.GIORNI_PREAVVISO = ColonnaIntero(*q, "GIORNI_PREAVVISO");
  l.PREAVVISO = ColonnaDenaro(*q, "PREAVVISO");
  l.ALTRE_COMPETENZE = ColonnaDenaro(*q, "ALTRE_COMPETENZE");
  l.TRATTENUTE = ColonnaDenaro(*q, "TRATTENUTE");
  l.TOTALE_LIQUIDAZIONE = ColonnaDenaro(*q, "TOTALE_LIQUIDAZIONE");
  return l;
}

// The change of the query's current row undone on `r`: each term whose values before and after
// differ goes back to the one before.
void AnnullaVariazione(const TOrvQuery& q, TRapportoCedolino& r) {
  // `leggi` is the column reader suited to the term's type and is used for both values, so NULL
  // and 0 compare as equal. With ORE_PRE 25 and ORE_NEW 30 the weekly hours go back to 25; with 25
  // in both, the change did not touch them and `valore` keeps what later changes left there.
  const auto annulla = [&q](auto leggi, const std::string& termine, auto& valore) {
    const std::string prima = termine + "_PRE";
    if (leggi(q, prima.c_str()) != leggi(q, (termine + "_NEW").c_str()))
      valore = leggi(q, prima.c_str());
  };
  annulla(ColonnaTesto, "LIVELLO", r.LIVELLO);
  annulla(ColonnaNumero, "ORE", r.ORE_SETTIMANALI);
  annulla(ColonnaDenaro, "PAGA_ORARIA", r.PAGA_ORARIA);
  annulla(ColonnaDenaro, "PAGA_MENSILE", r.PAGA_MENSILE);
  annulla(ColonnaDenaro, "SUPER", r.SUPERMINIMO);
  annulla(ColonnaDenaro, "IND", r.ALTRE_INDENNITA);
  annulla(ColonnaFlag, "CONV", r.CONVIVENTE);
  annulla(ColonnaFlag, "TEMPO_DET", r.TEMPO_DETERMINATO);
}

// Both ends count as inside and an absent date never is. The bounds are midnights, so `data` must
// carry no time, as the dates read through Data do: a time on the last day would fall outside.
bool NelMese(const std::optional<TDateTime>& data, TDateTime dal, TDateTime al) {
  return data && *data >= dal && *data <= al;
}

}  // namespace

TParametriCedolino LeggiParametri(TDateTime data) {
  // Each parameter is looked up on its own, so one can be absent while the others have a row in
  // force.
  TParametriCedolino p;
  p.STR25 = ParametroCedolino("STR25", data);
  p.STR40 = ParametroCedolino("STR40", data);
  p.STR50 = ParametroCedolino("STR50", data);
  p.MAGG_FESTIVO = ParametroCedolino("MAGG_FESTIVO", data);
  p.MAGG_DOMENICALE = ParametroCedolino("MAGG_DOMENICALE", data);
  p.PAGA_ORARIA_CALCOLO = ParametroCedolino("PAGA_ORARIA_CALCOLO", data);
  return p;
}

std::vector<TPresenza> LeggiPresenze(int idRapporto, TDateTime dal, TDateTime al) {
  const auto q = ApriPresenzeCedolino(idRapporto, dal, al);
  std::vector<TPresenza> presenze;
  for (; !q->Eof(); q->Next()) {
    TPresenza p;
    // A NULL date becomes day 0 here instead of dropping the row, so its hours still reach the
    // calculation, unlike in LeggiDate.
    p.DATA_PRESENZA = Data(*q, "DATA_PRESENZA").value_or(0);
    p.CAUSALE = ColonnaTesto(*q, "CAUSALE");
    p.ORE_ORDINARIE = ColonnaNumero(*q, "ORE_ORDINARIE");
    p.ORE_STRAORD_25 = ColonnaNumero(*q, "ORE_STRAORD_25");
    p.ORE_STRAORD_40 = ColonnaNumero(*q, "ORE_STRAORD_40");
    p.ORE_STRAORD_50 = ColonnaNumero(*q, "ORE_STRAORD_50");
    p.ORE_LAVORATE_FESTIVO = ColonnaNumero(*q, "ORE_LAVORATE_FESTIVO");
    p.ORE_LAVORATE_DOMENICA = ColonnaNumero(*q, "ORE_LAVORATE_DOMENICA");
    p.ORE_FERIE = ColonnaNumero(*q, "ORE_FERIE");
    p.ORE_PERMESSO = ColonnaNumero(*q, "ORE_PERMESSO");
    p.ORE_MALATTIA = ColonnaNumero(*q, "ORE_MALATTIA");
    p.ORE_INFORTUNIO = ColonnaNumero(*q, "ORE_INFORTUNIO");
    p.ORE_MATERNITA = ColonnaNumero(*q, "ORE_MATERNITA");
    p.ORE_CONGEDO = ColonnaNumero(*q, "ORE_CONGEDO");
    p.ORE_ASSENZA_NR = ColonnaNumero(*q, "ORE_ASSENZA_NR");
    p.FESTIVO = ColonnaFlag(*q, "FESTIVO");
    presenze.push_back(std::move(p));
  }
  return presenze;
}

std::vector<TDateTime> LeggiInfortuni(int idRapporto, TDateTime fineMese) {
  return LeggiDate(*ApriGiorniInfortunio(idRapporto, fineMese));
}

std::optional<TRigaCCNL> LeggiRigaCCNL(const TRapportoCedolino& rapporto, TDateTime data) {
  TRigaCCNL riga;
  // The search keys are set first and passed to the query. LIVELLO, TIPO_RETRIBUZIONE and ATTIVA
  // keep these values in the result, while TIPO is replaced below by the row's own text.
  riga.LIVELLO = rapporto.LIVELLO;
  riga.TIPO = TipoTabella(rapporto);
  riga.TIPO_RETRIBUZIONE = AsciiUpperCase(rapporto.TIPO_RETRIBUZIONE);
  riga.ATTIVA = true;
  const auto q = ApriRigaCCNL(riga.LIVELLO, riga.TIPO, riga.TIPO_RETRIBUZIONE, data);
  if (q->Eof()) return std::nullopt;
  riga.DECORRENZA = Data(*q, "DECORRENZA").value_or(0);
  riga.DATA_FINE = Data(*q, "DATA_FINE");
  riga.MINIMO = ColonnaDenaro(*q, "MINIMO");
  riga.INDENNITA = ColonnaDenaro(*q, "INDENNITA");
  riga.TIPO = ColonnaTesto(*q, "TIPO");
  return riga;
}

std::optional<TRapportoCedolino> LeggiRapporto(int idRapporto) {
  const auto q = ApriRapportoCedolino(idRapporto);
  if (q->Eof()) return std::nullopt;
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = ColonnaTesto(*q, "TIPO_RETRIBUZIONE");
  r.PAGA_ORARIA = ColonnaDenaro(*q, "PAGA_ORARIA");
  r.PAGA_MENSILE = ColonnaDenaro(*q, "PAGA_MENSILE");
  r.SUPERMINIMO = ColonnaDenaro(*q, "SUPERMINIMO");
  r.ALTRE_INDENNITA = ColonnaDenaro(*q, "ALTRE_INDENNITA");
  r.ORE_SETTIMANALI = ColonnaNumero(*q, "ORE_SETTIMANALI");
  r.TEMPO_DETERMINATO = ColonnaFlag(*q, "TEMPO_DETERMINATO");
  // CUAF, MODALITA_13 and USA_TABELLA_CCNL are assigned only when not NULL, so that the callers'
  // value_or defaults can apply: a NULL MODALITA_13 must stay absent to be taken as "DICEMBRE" in
  // LeggiDatiCedolino.
  if (!q->FieldByName("CUAF")->IsNull()) r.CUAF = ColonnaFlag(*q, "CUAF");
  r.DATA_ASSUNZIONE = Data(*q, "DATA_ASSUNZIONE");
  r.DATA_CESSAZIONE = Data(*q, "DATA_CESSAZIONE");
  if (!q->FieldByName("MODALITA_13")->IsNull()) r.MODALITA_13 = ColonnaTesto(*q, "MODALITA_13");
  r.LIVELLO = ColonnaTesto(*q, "LIVELLO");
  r.CONVIVENTE = ColonnaFlag(*q, "CONVIVENTE");
  if (!q->FieldByName("USA_TABELLA_CCNL")->IsNull())
    r.USA_TABELLA_CCNL = ColonnaFlag(*q, "USA_TABELLA_CCNL");
  return r;
}

std::optional<TRapportoCedolino> LeggiRapportoAl(int idRapporto, TDateTime data) {
  std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto) return std::nullopt;
  // The changes must arrive last first. Take hours raised from 20 to 25 in March and to 30 in
  // June, with the row now at 30: for a day in February, undoing June gives 25 and undoing March
  // then gives 20. In the opposite order the result would end at 25.
  for (const auto q = ApriVariazioniDopo(idRapporto, data); !q->Eof(); q->Next())
    AnnullaVariazione(*q, *rapporto);
  return rapporto;
}

TDateTime GiornoDeiTermini(const TRapportoCedolino& rapporto, int anno, int mese) {
  const TDateTime primo = EncodeDate(anno, mese, 1);
  const TDateTime ultimo = EncodeDate(anno, mese, DaysInMonth(anno, mese));
  // With a termination on 12 June 2026, June gives 12 June and May gives 31 May. A month after the
  // termination also gives its last day.
  if (NelMese(rapporto.DATA_CESSAZIONE, primo, ultimo)) return *rapporto.DATA_CESSAZIONE;
  return ultimo;
}

std::optional<TRapportoCedolino> LeggiRapportoDelMese(int idRapporto, int anno, int mese) {
  // The row is read once just for its termination date, which AnnullaVariazione never alters, so
  // it can choose the day before any change is undone. LeggiRapportoAl then reads the row again
  // and works on its own copy.
  const std::optional<TRapportoCedolino> attuale = LeggiRapporto(idRapporto);
  if (!attuale) return std::nullopt;
  return LeggiRapportoAl(idRapporto, GiornoDeiTermini(*attuale, anno, mese));
}

double LeggiOreOrario(int idRapporto) {
  const auto q = ApriOreOrario(idRapporto);
  // A total that is NULL reads as 0 as well, so callers cannot tell a missing schedule from one of
  // no hours.
  return q->Eof() ? 0 : ColonnaNumero(*q, "TOT");
}

TPagaCCNL LeggiPagaCCNL(int idRapporto, int anno, int mese) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapportoDelMese(idRapporto, anno, mese);
  if (!rapporto) return {};
  return LeggiPagaCCNL(idRapporto, *rapporto, anno, mese);
}

TPagaCCNL LeggiPagaCCNL(int idRapporto, const TRapportoCedolino& termini, int anno, int mese) {
  // An unset choice counts as not following the table, here and in LeggiDatiCedolino; the two must
  // agree for the settlement to price as the payslip does.
  if (termini.USA_TABELLA_CCNL.value_or(false)) {
    // The table is taken as of the 1st although `termini` may be those of the month's end. A level
    // changed on the 15th therefore prices this month, while a table row starting on the 15th
    // waits for the next.
    const auto riga = LeggiRigaCCNL(termini, EncodeDate(anno, mese, 1));
    if (!riga) return {};
    return {riga->MINIMO, riga->INDENNITA};
  }
  // This allowance is looked up by the relationship alone, without a date, so it does not follow
  // the month as `termini` does.
  const auto q = ApriIndennitaRapporto(idRapporto);
  return {std::nullopt, ColonnaDenaro(*q, "INDENNITA_CCNL")};
}

std::optional<TDatiCedolino> LeggiDatiCedolino(int idRapporto, int anno, int mese) {
  std::optional<TRapportoCedolino> rapporto = LeggiRapportoDelMese(idRapporto, anno, mese);
  if (!rapporto) return std::nullopt;

  const TDateTime primoGiorno = EncodeDate(anno, mese, 1);
  const TDateTime ultimoGiorno = EncodeDate(anno, mese, DaysInMonth(anno, mese));
  // The last millisecond of the month, so that attendance or injury rows carrying a time on the
  // last day are still within the range; `ultimoGiorno` stays at midnight for comparing dates
  // without time.
  const TDateTime fineMese = ultimoGiorno + EncodeTime(23, 59, 59, 999);

  TDatiCedolino dati;
  dati.Anno = anno;
  dati.Mese = mese;
  dati.Rapporto = std::move(*rapporto);
  // Bound to the stored copy, since `rapporto` has just been moved from and must not be read
  // below.
  const TRapportoCedolino& r = dati.Rapporto;
  dati.OreOrario = LeggiOreOrario(idRapporto);
  if (r.USA_TABELLA_CCNL.value_or(false)) dati.RigaCCNL = LeggiRigaCCNL(r, primoGiorno);
  dati.Parametri = LeggiParametri(primoGiorno);
  dati.Presenze = LeggiPresenze(idRapporto, primoGiorno, fineMese);
  dati.Causali = LeggiCausali();
  dati.GiorniMalattia = LeggiMalattiaPrecedente(idRapporto, anno, primoGiorno);
  for (const TPresenza& p : dati.Presenze) {
    // One row with injury hours is enough, because the list read covers the dates up to the
    // month's end; the break keeps the query from running again for each further injury day.
    if (p.ORE_INFORTUNIO > 0) {
      dati.GiorniInfortunio = LeggiInfortuni(idRapporto, fineMese);
      break;
    }
  }
  dati.VociManuali = LeggiVociManuali(idRapporto, anno, mese);
  // The mode is compared in upper case and an absent one counts as December payment. In other
  // months or modes Residuo13 stays absent, as it does when no payslip is saved.
  if (mese == 12 && AsciiUpperCase(r.MODALITA_13.value_or("DICEMBRE")) == "DICEMBRE")
    dati.Residuo13 = LeggiResiduo13(idRapporto, anno);
  dati.Fasce = LeggiFasce(anno);
  // Tests the same condition as GiornoDeiTermini, so a settlement is read exactly when the terms
  // are those of the termination day. It may still be absent if none has been saved.
  if (NelMese(r.DATA_CESSAZIONE, primoGiorno, ultimoGiorno))
    dati.Liquidazione = LeggiLiquidazione(idRapporto);
  return dati;
}

}  // namespace orv
