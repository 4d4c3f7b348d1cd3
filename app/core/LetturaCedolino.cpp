#include "app/core/LetturaCedolino.h"

#include <memory>
#include <string>

#include "app/core/ColonneRiga.h"
#include "app/core/DM.h"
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

std::string TipoTabella(const TRapportoCedolino& rapporto) {
  return rapporto.CONVIVENTE ? "CONVIVENTE" : "NON_CONVIVENTE";
}

// The payroll parameter's value in force on `data`; absent when no row is.
std::optional<double> ParametroCedolino(const std::string& codice, TDateTime data) {
  const auto q = CreaQuery(
      "SELECT VALORE FROM PARAMETRI_CEDOLINO WHERE CODICE=:C AND DECORRENZA<=:D AND "
      "(DATA_FINE IS NULL OR DATA_FINE>=:D) ORDER BY DECORRENZA DESC");
  q->ParamByName("C").SetAsString(codice);
  q->ParamByName("D").SetAsDate(data);
  q->Open();
  if (q->Eof()) return std::nullopt;
  return ColonnaNumero(*q, "VALORE");
}

std::vector<TCausaleContributiva> LeggiCausali() {
  const auto q =
      CreaQuery("SELECT CODICE,ORE_CONTRIBUTIVE FROM CAUSALI_PRESENZA WHERE ATTIVA=True ORDER BY ID");
  std::vector<TCausaleContributiva> causali;
  for (q->Open(); !q->Eof(); q->Next())
    causali.push_back({ColonnaTesto(*q, "CODICE"), ColonnaFlag(*q, "ORE_CONTRIBUTIVE")});
  return causali;
}

// The DATA_PRESENZA of each row of a query made and bound by the caller.
std::vector<TDateTime> LeggiDate(TOrvQuery& q) {
  std::vector<TDateTime> date;
  for (q.Open(); !q.Eof(); q.Next()) {
    if (const auto data = Data(q, "DATA_PRESENZA")) date.push_back(*data);
  }
  return date;
}

std::vector<TDateTime> LeggiMalattiaPrecedente(int idRapporto, int anno, TDateTime primoDelMese) {
  const auto q = CreaQuery(
      "SELECT DATA_PRESENZA FROM PRESENZE WHERE IDRAPPORTO=:ID AND DATA_PRESENZA>=:D1 AND "
      "DATA_PRESENZA<:D2 AND ORE_MALATTIA>0 ORDER BY DATA_PRESENZA");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->ParamByName("D1").SetAsDate(EncodeDate(anno, 1, 1));
  q->ParamByName("D2").SetAsDate(primoDelMese);
  return LeggiDate(*q);
}

std::vector<TVoceManuale> LeggiVociManuali(int idRapporto, int anno, int mese) {
  const auto q = CreaQuery(
      "SELECT CODICE,DESCRIZIONE,QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,IMPONIBILE_INPS,INCIDE_FERIE,"
      "INCIDE_13,INCIDE_TFR FROM VOCI_CEDOLINO WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M AND "
      "MANUALE=True ORDER BY ORDINE,ID");
  q->ParamByName("R").SetAsInteger(idRapporto);
  q->ParamByName("A").SetAsInteger(anno);
  q->ParamByName("M").SetAsInteger(mese);
  std::vector<TVoceManuale> voci;
  for (q->Open(); !q->Eof(); q->Next()) {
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
  const auto q = CreaQuery(
      "SELECT SUM(RATEO_TREDICESIMA)-SUM(TREDICESIMA_PAGATA) AS RESIDUO FROM CEDOLINI WHERE "
      "IDRAPPORTO=:ID AND ANNO=:A AND MESE<12");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->ParamByName("A").SetAsInteger(anno);
  q->Open();
  if (q->Eof() || q->FieldByName("RESIDUO")->IsNull()) return std::nullopt;
  return ColonnaDenaro(*q, "RESIDUO");
}

std::vector<TFasciaContributiva> LeggiFasce(int anno) {
  const auto q = CreaQuery(
      "SELECT ANNO,TIPO_FASCIA,ORE_SETTIMANALI_DA,ORE_SETTIMANALI_A,RETRIBUZIONE_DA,RETRIBUZIONE_A,"
      "TEMPO_DETERMINATO,CUAF,CONTRIBUTO_ORARIO,QUOTA_LAVORATORE FROM CONTRIBUTI_DOMESTICI "
      "WHERE ANNO=:A ORDER BY ID");
  q->ParamByName("A").SetAsInteger(anno);
  std::vector<TFasciaContributiva> fasce;
  for (q->Open(); !q->Eof(); q->Next()) {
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
  const auto q = CreaQuery(
      "SELECT IMPORTO_FERIE,IMPORTO_PERMESSI,TREDICESIMA_RESIDUA,TFR_DA_LIQUIDARE,GIORNI_PREAVVISO,PREAVVISO,"
      "ALTRE_COMPETENZE,TRATTENUTE,TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO "
      "WHERE IDRAPPORTO=:ID ORDER BY ID DESC");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->Open();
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

bool NelMese(const std::optional<TDateTime>& data, TDateTime dal, TDateTime al) {
  return data && *data >= dal && *data <= al;
}

}  // namespace

TParametriCedolino LeggiParametri(TDateTime data) {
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
  const auto q = CreaQuery(
      "SELECT ORE_ORDINARIE,ORE_STRAORD_25,ORE_STRAORD_40,ORE_STRAORD_50,DATA_PRESENZA,CAUSALE,"
      "ORE_LAVORATE_FESTIVO,ORE_LAVORATE_DOMENICA,ORE_FERIE,ORE_PERMESSO,ORE_MALATTIA,"
      "ORE_INFORTUNIO,ORE_MATERNITA,ORE_CONGEDO,ORE_ASSENZA_NR,FESTIVO FROM PRESENZE "
      "WHERE IDRAPPORTO=:ID AND DATA_PRESENZA BETWEEN :D1 AND :D2 ORDER BY DATA_PRESENZA");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->ParamByName("D1").SetAsDateTime(dal);
  q->ParamByName("D2").SetAsDateTime(al);
  std::vector<TPresenza> presenze;
  for (q->Open(); !q->Eof(); q->Next()) {
    TPresenza p;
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
  const auto q = CreaQuery(
      "SELECT DATA_PRESENZA FROM PRESENZE WHERE IDRAPPORTO=:ID AND DATA_PRESENZA<=:D2 AND "
      "ORE_INFORTUNIO>0 ORDER BY DATA_PRESENZA");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->ParamByName("D2").SetAsDateTime(fineMese);
  return LeggiDate(*q);
}

std::optional<TRigaCCNL> LeggiRigaCCNL(const TRapportoCedolino& rapporto, TDateTime data) {
  TRigaCCNL riga;
  riga.LIVELLO = rapporto.LIVELLO;
  riga.TIPO = TipoTabella(rapporto);
  riga.TIPO_RETRIBUZIONE = AsciiUpperCase(rapporto.TIPO_RETRIBUZIONE);
  riga.ATTIVA = true;
  const auto q = CreaQuery(
      "SELECT DECORRENZA,DATA_FINE,MINIMO,INDENNITA,TIPO FROM RETRIBUZIONI_CCNL WHERE LIVELLO=:LIV "
      "AND TIPO=:TIP AND TIPO_RETRIBUZIONE=:TR AND DECORRENZA<=:D AND (DATA_FINE IS NULL OR "
      "DATA_FINE>=:D) AND ATTIVA=True ORDER BY DECORRENZA DESC");
  q->ParamByName("LIV").SetAsString(riga.LIVELLO);
  q->ParamByName("TIP").SetAsString(riga.TIPO);
  q->ParamByName("TR").SetAsString(riga.TIPO_RETRIBUZIONE);
  q->ParamByName("D").SetAsDate(data);
  q->Open();
  if (q->Eof()) return std::nullopt;
  riga.DECORRENZA = Data(*q, "DECORRENZA").value_or(0);
  riga.DATA_FINE = Data(*q, "DATA_FINE");
  riga.MINIMO = ColonnaDenaro(*q, "MINIMO");
  riga.INDENNITA = ColonnaDenaro(*q, "INDENNITA");
  riga.TIPO = ColonnaTesto(*q, "TIPO");
  return riga;
}

std::optional<TRapportoCedolino> LeggiRapporto(int idRapporto) {
  const auto q = CreaQuery(
      "SELECT TIPO_RETRIBUZIONE,PAGA_ORARIA,PAGA_MENSILE,SUPERMINIMO,ALTRE_INDENNITA,"
      "ORE_SETTIMANALI,TEMPO_DETERMINATO,CUAF,DATA_ASSUNZIONE,DATA_CESSAZIONE,MODALITA_13,LIVELLO,"
      "CONVIVENTE,USA_TABELLA_CCNL FROM RAPPORTI_LAVORO WHERE ID=:ID");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->Open();
  if (q->Eof()) return std::nullopt;
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = ColonnaTesto(*q, "TIPO_RETRIBUZIONE");
  r.PAGA_ORARIA = ColonnaDenaro(*q, "PAGA_ORARIA");
  r.PAGA_MENSILE = ColonnaDenaro(*q, "PAGA_MENSILE");
  r.SUPERMINIMO = ColonnaDenaro(*q, "SUPERMINIMO");
  r.ALTRE_INDENNITA = ColonnaDenaro(*q, "ALTRE_INDENNITA");
  r.ORE_SETTIMANALI = ColonnaNumero(*q, "ORE_SETTIMANALI");
  r.TEMPO_DETERMINATO = ColonnaFlag(*q, "TEMPO_DETERMINATO");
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

double LeggiOreOrario(int idRapporto) {
  const auto q = CreaQuery("SELECT SUM(ORE) AS TOT FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=:ID");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->Open();
  return q->Eof() ? 0 : ColonnaNumero(*q, "TOT");
}

Currency LeggiIndennitaCCNL(int idRapporto, int anno, int mese) {
  const std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto) return {};
  if (rapporto->USA_TABELLA_CCNL.value_or(false)) {
    const auto riga = LeggiRigaCCNL(*rapporto, EncodeDate(anno, mese, 1));
    return riga ? riga->INDENNITA : Currency{};
  }
  const auto q = CreaQuery("SELECT INDENNITA_CCNL FROM RAPPORTI_LAVORO WHERE ID=:ID");
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->Open();
  return ColonnaDenaro(*q, "INDENNITA_CCNL");
}

std::optional<TDatiCedolino> LeggiDatiCedolino(int idRapporto, int anno, int mese) {
  std::optional<TRapportoCedolino> rapporto = LeggiRapporto(idRapporto);
  if (!rapporto) return std::nullopt;

  const TDateTime primoGiorno = EncodeDate(anno, mese, 1);
  const TDateTime ultimoGiorno = EncodeDate(anno, mese, DaysInMonth(anno, mese));
  const TDateTime fineMese = ultimoGiorno + EncodeTime(23, 59, 59, 999);

  TDatiCedolino dati;
  dati.Anno = anno;
  dati.Mese = mese;
  dati.Rapporto = std::move(*rapporto);
  const TRapportoCedolino& r = dati.Rapporto;
  dati.OreOrario = LeggiOreOrario(idRapporto);
  if (r.USA_TABELLA_CCNL.value_or(false)) dati.RigaCCNL = LeggiRigaCCNL(r, primoGiorno);
  dati.Parametri = LeggiParametri(primoGiorno);
  dati.Presenze = LeggiPresenze(idRapporto, primoGiorno, fineMese);
  dati.Causali = LeggiCausali();
  dati.GiorniMalattia = LeggiMalattiaPrecedente(idRapporto, anno, primoGiorno);
  for (const TPresenza& p : dati.Presenze) {
    if (p.ORE_INFORTUNIO > 0) {
      dati.GiorniInfortunio = LeggiInfortuni(idRapporto, fineMese);
      break;
    }
  }
  dati.VociManuali = LeggiVociManuali(idRapporto, anno, mese);
  if (mese == 12 && AsciiUpperCase(r.MODALITA_13.value_or("DICEMBRE")) == "DICEMBRE")
    dati.Residuo13 = LeggiResiduo13(idRapporto, anno);
  dati.Fasce = LeggiFasce(anno);
  if (NelMese(r.DATA_CESSAZIONE, primoGiorno, ultimoGiorno))
    dati.Liquidazione = LeggiLiquidazione(idRapporto);
  return dati;
}

}  // namespace orv
