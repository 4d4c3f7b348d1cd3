#include "app/core/SalvataggioCedolino.h"

#include <memory>
#include <optional>
#include <string>

#include "app/core/DM.h"
#include "platform/data/Field.h"
#include "platform/os/Exception.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

// The newest payslip of the key's month, none when the month has none.
std::optional<int> UltimoCedolino(const TChiaveCedolino& chiave) {
  const auto q = CreaQuery(
      "SELECT ID FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M ORDER BY ID DESC");
  q->ParamByName("ID").SetAsInteger(chiave.IDRapporto);
  q->ParamByName("A").SetAsInteger(chiave.Anno);
  q->ParamByName("M").SetAsInteger(chiave.Mese);
  q->Open();
  if (q->Eof()) return std::nullopt;
  return q->FieldByName("ID")->AsInteger();
}

// The figures every write of the payslip's row carries.
void ImpostaFigure(TOrvQuery& q, const TFigureCedolino& f) {
  q.ParamByName("DE").SetAsDate(DateOf(Now()));
  q.ParamByName("TR").SetAsString(f.FTipoRetribuzione);
  q.ParamByName("O").SetAsFloat(f.FOreOrd);
  q.ParamByName("S25").SetAsFloat(f.FOre25);
  q.ParamByName("S40").SetAsFloat(f.FOre40);
  q.ParamByName("S50").SetAsFloat(f.FOre50);
  q.ParamByName("F").SetAsFloat(f.FOreFest);
  q.ParamByName("DOM").SetAsFloat(f.FOreDom);
  q.ParamByName("PB").SetAsCurrency(f.FPagaBase);
  q.ParamByName("SUP").SetAsCurrency(f.FSuperminimo);
  q.ParamByName("ALT").SetAsCurrency(f.FAltre);
  q.ParamByName("L").SetAsCurrency(f.FLordo);
  q.ParamByName("OC").SetAsFloat(f.FOreContributive);
  q.ParamByName("C").SetAsCurrency(f.FContributi);
  q.ParamByName("CD").SetAsCurrency(f.FContributiDatore);
  q.ParamByName("FM").SetAsFloat(f.FFerieMaturate);
  q.ParamByName("FG").SetAsFloat(f.FFerieGodute);
  q.ParamByName("PM").SetAsFloat(f.FPermessiMaturati);
  q.ParamByName("PG").SetAsFloat(f.FPermessiGoduti);
  q.ParamByName("R13").SetAsCurrency(f.FRateoTredicesima);
  q.ParamByName("R13P").SetAsCurrency(f.FTredicesimaPagata);
  q.ParamByName("RTFR").SetAsCurrency(f.FRateoTFR);
  q.ParamByName("OMAL").SetAsFloat(f.FOreMal);
  q.ParamByName("OINF").SetAsFloat(f.FOreInf);
  q.ParamByName("OMAT").SetAsFloat(f.FOreMat);
  q.ParamByName("OCNG").SetAsFloat(f.FOreCng);
  q.ParamByName("OANR").SetAsFloat(f.FOreANR);
  q.ParamByName("IMAL").SetAsCurrency(f.FImpMal);
  q.ParamByName("IINF").SetAsCurrency(f.FImpInf);
  q.ParamByName("N").SetAsCurrency(f.FNetto);
  q.ParamByName("LQTOT").SetAsCurrency(f.FLiquidazioneTotale);
}

void AggiornaCedolino(int id, const TFigureCedolino& f) {
  const auto q = CreaQuery(
      "UPDATE CEDOLINI SET DATA_ELABORAZIONE=:DE,TIPO_RETRIBUZIONE=:TR,ORE_ORDINARIE=:O,"
      "ORE_STRAORD_25=:S25,ORE_STRAORD_40=:S40,ORE_STRAORD_50=:S50,ORE_FESTIVE=:F,"
      "ORE_DOMENICALI=:DOM,PAGA_BASE=:PB,SUPERMINIMO=:SUP,ALTRE_INDENNITA=:ALT,LORDO=:L,"
      "ORE_CONTRIBUTIVE=:OC,CONTRIBUTI_LAVORATORE=:C,CONTRIBUTI_DATORE=:CD,FERIE_MATURATE=:FM,"
      "FERIE_GODUTE=:FG,PERMESSI_MATURATI=:PM,PERMESSI_GODUTI=:PG,RATEO_TREDICESIMA=:R13,"
      "TREDICESIMA_PAGATA=:R13P,RATEO_TFR=:RTFR,ORE_MALATTIA=:OMAL,ORE_INFORTUNIO=:OINF,"
      "ORE_MATERNITA=:OMAT,ORE_CONGEDO=:OCNG,ORE_ASSENZA_NR=:OANR,IMPORTO_MALATTIA=:IMAL,"
      "IMPORTO_INFORTUNIO=:IINF,NETTO=:N,LIQUIDAZIONE_CESSAZIONE=:LQTOT,STATO='BOZZA',"
      "NOTE='Calcolo con ratei e assenze' WHERE ID=:CID");
  ImpostaFigure(*q, f);
  q->ParamByName("CID").SetAsInteger(id);
  q->ExecSQL();
}

void InserisciCedolino(const TChiaveCedolino& chiave, const TFigureCedolino& f) {
  const auto q = CreaQuery(
      "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,DATA_ELABORAZIONE,TIPO_RETRIBUZIONE,"
      "ORE_ORDINARIE,ORE_STRAORD_25,ORE_STRAORD_40,ORE_STRAORD_50,ORE_FESTIVE,ORE_DOMENICALI,"
      "PAGA_BASE,SUPERMINIMO,ALTRE_INDENNITA,LORDO,ORE_CONTRIBUTIVE,CONTRIBUTI_LAVORATORE,"
      "CONTRIBUTI_DATORE,FERIE_MATURATE,FERIE_GODUTE,PERMESSI_MATURATI,PERMESSI_GODUTI,"
      "RATEO_TREDICESIMA,TREDICESIMA_PAGATA,RATEO_TFR,ORE_MALATTIA,ORE_INFORTUNIO,ORE_MATERNITA,"
      "ORE_CONGEDO,ORE_ASSENZA_NR,IMPORTO_MALATTIA,IMPORTO_INFORTUNIO,NETTO,"
      "LIQUIDAZIONE_CESSAZIONE,STATO,NOTE) VALUES (:ID,:A,:M,:DE,:TR,:O,:S25,:S40,:S50,:F,:DOM,"
      ":PB,:SUP,:ALT,:L,:OC,:C,:CD,:FM,:FG,:PM,:PG,:R13,:R13P,:RTFR,:OMAL,:OINF,:OMAT,:OCNG,"
      ":OANR,:IMAL,:IINF,:N,:LQTOT,'BOZZA','Calcolo con ratei e assenze')");
  q->ParamByName("ID").SetAsInteger(chiave.IDRapporto);
  q->ParamByName("A").SetAsInteger(chiave.Anno);
  q->ParamByName("M").SetAsInteger(chiave.Mese);
  ImpostaFigure(*q, f);
  q->ExecSQL();
}

void EliminaAltriCedolini(const TChiaveCedolino& chiave, int id) {
  const auto q = CreaQuery(
      "DELETE FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M AND ID<>:CID");
  q->ParamByName("ID").SetAsInteger(chiave.IDRapporto);
  q->ParamByName("A").SetAsInteger(chiave.Anno);
  q->ParamByName("M").SetAsInteger(chiave.Mese);
  q->ParamByName("CID").SetAsInteger(id);
  q->ExecSQL();
}

void ImpostaCCNL(int id, const TFigureCedolino& f) {
  const auto q = CreaQuery(
      "UPDATE CEDOLINI SET MINIMO_CCNL=:MINC,INDENNITA_CCNL=:INDC,DECORRENZA_CCNL=:DECC,"
      "TIPO_TABELLA_CCNL=:TCC WHERE ID=:CID");
  q->ParamByName("MINC").SetAsCurrency(f.FMinimoCCNL);
  q->ParamByName("INDC").SetAsCurrency(f.FIndennitaCCNL);
  TParam& decorrenza = q->ParamByName("DECC");
  if (f.FDecorrenzaCCNL == 0) {
    decorrenza.SetDataType(ftDate);
    decorrenza.Clear();
    decorrenza.SetBound(true);
  } else {
    decorrenza.SetAsDate(f.FDecorrenzaCCNL);
  }
  q->ParamByName("TCC").SetAsString(f.FTipoTabellaCCNL);
  q->ParamByName("CID").SetAsInteger(id);
  q->ExecSQL();
}

void CollegaVociManuali(const TChiaveCedolino& chiave, int id) {
  const auto q = CreaQuery(
      "UPDATE VOCI_CEDOLINO SET IDCEDOLINO=:C WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M AND "
      "MANUALE=True");
  q->ParamByName("C").SetAsInteger(id);
  q->ParamByName("R").SetAsInteger(chiave.IDRapporto);
  q->ParamByName("A").SetAsInteger(chiave.Anno);
  q->ParamByName("M").SetAsInteger(chiave.Mese);
  q->ExecSQL();
}

// Only the settlement items the save itself wrote go: a manual item whose code happens to begin
// with "LIQ" is the user's and stays, and the underscore is matched as itself.
void EliminaVociLiquidazione(int id) {
  const auto q = CreaQuery(
      "DELETE FROM VOCI_CEDOLINO WHERE IDCEDOLINO=:C AND MANUALE=False AND CODICE LIKE 'LIQ!_%' "
      "ESCAPE '!'");
  q->ParamByName("C").SetAsInteger(id);
  q->ExecSQL();
}

void InserisciVociLiquidazione(const TChiaveCedolino& chiave, int id, const TFigureCedolino& f) {
  if (f.FLiquidazioneTotale == Currency{}) return;
  const std::string preavviso =
      "Indennita sostitutiva preavviso (" + IntToStr(f.FGiorniPreavviso) + " gg)";
  const struct {
    int ordine;
    const char* codice;
    std::string descrizione;
    Currency base;
    Currency importo;
    const char* tipo;
  } voci[] = {
      {300, "LIQ_FER", "Liquidazione ferie residue", f.FLiqFerie, f.FLiqFerie, "COMP"},
      {305, "LIQ_PER", "Liquidazione permessi residui", f.FLiqPermessi, f.FLiqPermessi, "COMP"},
      {310, "LIQ_13", "Tredicesima residua cessazione", f.FLiq13, f.FLiq13, "COMP"},
      {320, "LIQ_PRE", preavviso, f.FLiqPreavviso, f.FLiqPreavviso, "COMP"},
      {330, "LIQ_TFR", "TFR da liquidare", f.FLiqTFR, f.FLiqTFR, "COMP"},
      {340, "LIQ_ALT", "Altre competenze cessazione", f.FLiqAltre, f.FLiqAltre, "COMP"},
      {350, "LIQ_TRA", "Trattenute cessazione", f.FLiqTrattenute,
       Currency{} - f.FLiqTrattenute, "TRATTENUTA"},
  };
  for (const auto& v : voci) {
    if (v.base == Currency{}) continue;
    const auto q = CreaQuery(
        "INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,DESCRIZIONE,"
        "QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,MANUALE,IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,"
        "INCIDE_TFR) VALUES (:C,:R,:A,:M,:O,:COD,:DES,1,:B,0,:I,:T,False,False,False,False,"
        "False)");
    q->ParamByName("C").SetAsInteger(id);
    q->ParamByName("R").SetAsInteger(chiave.IDRapporto);
    q->ParamByName("A").SetAsInteger(chiave.Anno);
    q->ParamByName("M").SetAsInteger(chiave.Mese);
    q->ParamByName("O").SetAsInteger(v.ordine);
    q->ParamByName("COD").SetAsString(v.codice);
    q->ParamByName("DES").SetAsString(v.descrizione);
    q->ParamByName("B").SetAsCurrency(v.base);
    q->ParamByName("I").SetAsCurrency(v.importo);
    q->ParamByName("T").SetAsString(v.tipo);
    q->ExecSQL();
  }
}

}  // namespace

int SalvaCedolino(const TChiaveCedolino& chiave, const TFigureCedolino& figure) {
  TTransazione transazione(DM().OrvDatabase1);
  std::optional<int> id = UltimoCedolino(chiave);
  if (id) {
    AggiornaCedolino(*id, figure);
    EliminaAltriCedolini(chiave, *id);
  } else {
    InserisciCedolino(chiave, figure);
    id = UltimoCedolino(chiave);
    if (!id) throw Exception("Cedolino inserito non trovato.");
  }
  ImpostaCCNL(*id, figure);
  CollegaVociManuali(chiave, *id);
  EliminaVociLiquidazione(*id);
  InserisciVociLiquidazione(chiave, *id, figure);
  transazione.Commit();
  return *id;
}

}  // namespace orv
