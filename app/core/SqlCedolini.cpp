/*
 * Keeps the SQL of the payslips and their items as named constants and wraps each one in a
 * function that binds its parameters and runs it. Readings are prepared with CreaQuery, PerID or
 * DelMese and leave through Aperta, while writes end in ExecSQL and answer nothing. Statement and
 * function are tied together only by parameter and column names inside strings, so a rename on one
 * side has to be repeated on the other. In a draft save the payslip's row comes first, because the
 * later writes find it by its ID. The functions share no state beyond the database and open no
 * transaction of their own.
 */
#include "app/core/SqlCedolini.h"

#include "app/core/IstruzioniSql.h"

namespace orv {

namespace {

// Both ends of the validity period are included and a NULL DATA_FINE leaves it open. Periods may
// overlap, so the order decides: with one open row starting 1 January 2023 and another 1 January
// 2024, the date 15 March 2024 matches both and the 2024 row comes first. A caller that wants one
// value takes the first row.
const TIstruzioneSql kParametro{
    "Cedolini.Parametro",
    "SELECT VALORE FROM PARAMETRI_CEDOLINO WHERE CODICE=:C AND DECORRENZA<=:D AND "
    "(DATA_FINE IS NULL OR DATA_FINE>=:D) ORDER BY DECORRENZA DESC"};
// There is no date condition, so a reason switched off today is missing here also when an older
// month is calculated.
const TIstruzioneSql kCausali{
    "Cedolini.Causali", "SELECT CODICE,ORE_CONTRIBUTIVE FROM CAUSALI_PRESENZA WHERE ATTIVA=True ORDER BY ID"};
// The end is excluded: from 1 January to 1 March the days run up to the last of February. Rows
// whose sick hours are zero or NULL do not count.
const TIstruzioneSql kGiorniMalattia{
    "Cedolini.GiorniMalattia",
    "SELECT DATA_PRESENZA FROM PRESENZE WHERE IDRAPPORTO=:ID AND DATA_PRESENZA>=:D1 AND "
    "DATA_PRESENZA<:D2 AND ORE_MALATTIA>0 ORDER BY DATA_PRESENZA"};
// There is no lower bound, so injury days of earlier months and years come back too, and :D2
// itself is included.
const TIstruzioneSql kGiorniInfortunio{
    "Cedolini.GiorniInfortunio",
    "SELECT DATA_PRESENZA FROM PRESENZE WHERE IDRAPPORTO=:ID AND DATA_PRESENZA<=:D2 AND "
    "ORE_INFORTUNIO>0 ORDER BY DATA_PRESENZA"};
// BETWEEN includes both ends, unlike the sick days' range above. For March the bounds are the 1st
// and the 31st; passing 1 April as the end would bring in a day of the next month.
const TIstruzioneSql kPresenze{
    "Cedolini.Presenze",
    "SELECT ORE_ORDINARIE,ORE_STRAORD_25,ORE_STRAORD_40,ORE_STRAORD_50,DATA_PRESENZA,CAUSALE,"
    "ORE_LAVORATE_FESTIVO,ORE_LAVORATE_DOMENICA,ORE_FERIE,ORE_PERMESSO,ORE_MALATTIA,"
    "ORE_INFORTUNIO,ORE_MATERNITA,ORE_CONGEDO,ORE_ASSENZA_NR,FESTIVO FROM PRESENZE "
    "WHERE IDRAPPORTO=:ID AND DATA_PRESENZA BETWEEN :D1 AND :D2 ORDER BY DATA_PRESENZA"};
// The items are found by relationship, year and month and not by IDCEDOLINO, because a manual item
// can be entered before the month has a payslip. Equal ORDINE values fall back to the order of
// insertion through ID.
const TIstruzioneSql kVociManualiCalcolo{
    "Cedolini.VociManualiCalcolo",
    "SELECT CODICE,DESCRIZIONE,QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,IMPONIBILE_INPS,INCIDE_FERIE,"
    "INCIDE_13,INCIDE_TFR FROM VOCI_CEDOLINO WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M AND "
    "MANUALE=True ORDER BY ORDINE,ID"};
// Being an aggregate without GROUP BY, this answers one row even when no payslip matches. Eleven
// months that accrue 100 each with 300 already paid give 1100 - 300 = 800; December stays out. The
// sums take in each stored row, so they rely on a month having a single payslip, which
// EliminaAltriCedolini brings about.
const TIstruzioneSql kResiduoTredicesima{
    "Cedolini.ResiduoTredicesima",
    "SELECT SUM(RATEO_TREDICESIMA)-SUM(TREDICESIMA_PAGATA) AS RESIDUO FROM CEDOLINI WHERE "
    "IDRAPPORTO=:ID AND ANNO=:A AND MESE<12"};
// The year must match exactly: a year without bands gives an empty result, not the bands of the
// year before. Choosing the band by hours, pay, fixed term and CUAF is left to the caller.
const TIstruzioneSql kFasce{
    "Cedolini.Fasce",
    "SELECT ANNO,TIPO_FASCIA,ORE_SETTIMANALI_DA,ORE_SETTIMANALI_A,RETRIBUZIONE_DA,RETRIBUZIONE_A,"
    "TEMPO_DETERMINATO,CUAF,CONTRIBUTO_ORARIO,QUOTA_LAVORATORE FROM CONTRIBUTI_DOMESTICI "
    "WHERE ANNO=:A ORDER BY ID"};
// Neither year nor month narrows this, and the newest is judged by ID, not by a date. Whether the
// settlement belongs to the month being calculated is for the caller to decide.
const TIstruzioneSql kLiquidazione{
    "Cedolini.Liquidazione",
    "SELECT IMPORTO_FERIE,IMPORTO_PERMESSI,TREDICESIMA_RESIDUA,TFR_DA_LIQUIDARE,GIORNI_PREAVVISO,PREAVVISO,"
    "ALTRE_COMPETENZE,TRATTENUTE,TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO "
    "WHERE IDRAPPORTO=:ID ORDER BY ID DESC"};
// Follows the same validity rule as kParametro, with the newest start first, and also demands an
// active row. Level, table and kind of pay must all match; no less specific row is tried when one
// of them does not.
const TIstruzioneSql kRigaCCNL{
    "Cedolini.RigaCCNL",
    "SELECT DECORRENZA,DATA_FINE,MINIMO,INDENNITA,TIPO FROM RETRIBUZIONI_CCNL WHERE LIVELLO=:LIV "
    "AND TIPO=:TIP AND TIPO_RETRIBUZIONE=:TR AND DECORRENZA<=:D AND (DATA_FINE IS NULL OR "
    "DATA_FINE>=:D) AND ATTIVA=True ORDER BY DECORRENZA DESC"};
// These are the relationship's terms as they stand now, with no history. That is why the terms a
// payslip was priced under are copied onto it by kImpostaTermini.
const TIstruzioneSql kRapporto{
    "Cedolini.Rapporto",
    "SELECT TIPO_RETRIBUZIONE,PAGA_ORARIA,PAGA_MENSILE,SUPERMINIMO,ALTRE_INDENNITA,"
    "ORE_SETTIMANALI,TEMPO_DETERMINATO,CUAF,DATA_ASSUNZIONE,DATA_CESSAZIONE,MODALITA_13,LIVELLO,"
    "CONVIVENTE,USA_TABELLA_CCNL FROM RAPPORTI_LAVORO WHERE ID=:ID"};
// The sum answers one row even for a relationship without a schedule, with TOT NULL, so an empty
// query cannot serve as the test for a missing schedule.
const TIstruzioneSql kOreOrario{"Cedolini.OreOrario",
                                "SELECT SUM(ORE) AS TOT FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=:ID"};
const TIstruzioneSql kIndennitaRapporto{"Cedolini.IndennitaRapporto",
                                        "SELECT INDENNITA_CCNL FROM RAPPORTI_LAVORO WHERE ID=:ID"};

// The highest ID counts as the newest payslip, the same rule the other statements on a single
// month's payslip follow, so that they agree on the row when a month has more than one.
const TIstruzioneSql kUltimoCedolino{
    "Cedolini.Ultimo", "SELECT ID FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M ORDER BY ID DESC"};
const TIstruzioneSql kSalvato{
    "Cedolini.Salvato",
    "SELECT DATA_ELABORAZIONE,LORDO,CONTRIBUTI_LAVORATORE,CONTRIBUTI_DATORE,NETTO,"
    "LIQUIDAZIONE_CESSAZIONE FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M ORDER BY "
    "ID DESC"};
// Year and month are compared as a pair. After 2023/11 come 2023/12 and 2024/1, while 2023/11
// itself is left out; comparing MESE alone would lose January. DISTINCT lists a month once even if
// it has several payslips.
const TIstruzioneSql kMesiDopo{
    "Cedolini.MesiDopo",
    "SELECT DISTINCT ANNO,MESE FROM CEDOLINI WHERE IDRAPPORTO=:ID AND (ANNO>:A OR (ANNO=:A AND "
    "MESE>:M)) ORDER BY ANNO,MESE"};
// A NULL settlement total fails the comparison with 0 just as a zero does, so such payslips are
// left out.
const TIstruzioneSql kMesiConLiquidazione{
    "Cedolini.MesiConLiquidazione",
    "SELECT DISTINCT ANNO,MESE FROM CEDOLINI WHERE IDRAPPORTO=:ID AND LIQUIDAZIONE_CESSAZIONE<>0 "
    "ORDER BY ANNO,MESE"};
// The row is found by the payslip's own ID, and its relationship, year and month are not touched.
// STATO goes back to 'BOZZA' whatever it was before. The collective agreement's figures and the
// relationship's terms keep their old values until kImpostaCCNL and kImpostaTermini write them. An
// ID that matches no row changes nothing.
const TIstruzioneSql kAggiorna{
    "Cedolini.Aggiorna",
    "UPDATE CEDOLINI SET DATA_ELABORAZIONE=:DE,TIPO_RETRIBUZIONE=:TR,ORE_ORDINARIE=:O,"
    "ORE_STRAORD_25=:S25,ORE_STRAORD_40=:S40,ORE_STRAORD_50=:S50,ORE_FESTIVE=:F,"
    "ORE_DOMENICALI=:DOM,PAGA_BASE=:PB,SUPERMINIMO=:SUP,ALTRE_INDENNITA=:ALT,LORDO=:L,"
    "ORE_CONTRIBUTIVE=:OC,CONTRIBUTI_LAVORATORE=:C,CONTRIBUTI_DATORE=:CD,FERIE_MATURATE=:FM,"
    "FERIE_GODUTE=:FG,PERMESSI_MATURATI=:PM,PERMESSI_GODUTI=:PG,RATEO_TREDICESIMA=:R13,"
    "TREDICESIMA_PAGATA=:R13P,RATEO_TFR=:RTFR,ORE_MALATTIA=:OMAL,ORE_INFORTUNIO=:OINF,"
    "ORE_MATERNITA=:OMAT,ORE_CONGEDO=:OCNG,ORE_ASSENZA_NR=:OANR,IMPORTO_MALATTIA=:IMAL,"
    "IMPORTO_INFORTUNIO=:IINF,NETTO=:N,LIQUIDAZIONE_CESSAZIONE=:LQTOT,STATO='BOZZA',"
    "NOTE='Calcolo con ratei e assenze' WHERE ID=:CID"};
// The figures' parameters bear the same names as in kAggiorna because ImpostaFigure binds both
// statements. A new figure therefore goes into both texts and into ImpostaFigure. Here the column
// list and the VALUES list pair up by position, so it must take the same place in each. Note that
// :ID is the relationship, whereas :CID in kAggiorna is the payslip.
const TIstruzioneSql kInserisci{
    "Cedolini.Inserisci",
    "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,DATA_ELABORAZIONE,TIPO_RETRIBUZIONE,"
    "ORE_ORDINARIE,ORE_STRAORD_25,ORE_STRAORD_40,ORE_STRAORD_50,ORE_FESTIVE,ORE_DOMENICALI,"
    "PAGA_BASE,SUPERMINIMO,ALTRE_INDENNITA,LORDO,ORE_CONTRIBUTIVE,CONTRIBUTI_LAVORATORE,"
    "CONTRIBUTI_DATORE,FERIE_MATURATE,FERIE_GODUTE,PERMESSI_MATURATI,PERMESSI_GODUTI,"
    "RATEO_TREDICESIMA,TREDICESIMA_PAGATA,RATEO_TFR,ORE_MALATTIA,ORE_INFORTUNIO,ORE_MATERNITA,"
    "ORE_CONGEDO,ORE_ASSENZA_NR,IMPORTO_MALATTIA,IMPORTO_INFORTUNIO,NETTO,"
    "LIQUIDAZIONE_CESSAZIONE,STATO,NOTE) VALUES (:ID,:A,:M,:DE,:TR,:O,:S25,:S40,:S50,:F,:DOM,"
    ":PB,:SUP,:ALT,:L,:OC,:C,:CD,:FM,:FG,:PM,:PG,:R13,:R13P,:RTFR,:OMAL,:OINF,:OMAT,:OCNG,"
    ":OANR,:IMAL,:IINF,:N,:LQTOT,'BOZZA','Calcolo con ratei e assenze')"};
// The month's rows go unless their ID equals :CID. An ID that is not one of that month's payslips,
// such as 0, would therefore delete them all.
const TIstruzioneSql kEliminaAltri{
    "Cedolini.EliminaAltri", "DELETE FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M AND ID<>:CID"};
// These columns are absent from kAggiorna and kInserisci, so the row must already exist and its ID
// be known before this runs.
const TIstruzioneSql kImpostaCCNL{
    "Cedolini.ImpostaCCNL",
    "UPDATE CEDOLINI SET MINIMO_CCNL=:MINC,INDENNITA_CCNL=:INDC,DECORRENZA_CCNL=:DECC,"
    "TIPO_TABELLA_CCNL=:TCC WHERE ID=:CID"};
// Like the collective agreement's figures, these columns are written only here. A recalculated
// payslip has to pass through this statement again, or it keeps the terms of its previous
// calculation.
const TIstruzioneSql kImpostaTermini{
    "Cedolini.ImpostaTermini",
    "UPDATE CEDOLINI SET RAPPORTO_LIVELLO=:RL,RAPPORTO_PAGA_ORARIA=:RPO,RAPPORTO_PAGA_MENSILE=:RPM,"
    "RAPPORTO_ORE_SETTIMANALI=:ROS,ORE_FESTIVITA=:OFES,FESTIVITA_DOMENICALI=:FDOM WHERE ID=:CID"};
// Any earlier link is overwritten, so an item still at IDCEDOLINO 0 and one tied to a replaced
// payslip both end up on :C. Running it again with the same payslip changes nothing further.
const TIstruzioneSql kCollegaVoci{
    "Cedolini.CollegaVoci",
    "UPDATE VOCI_CEDOLINO SET IDCEDOLINO=:C WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M AND "
    "MANUALE=True"};
// Only the settlement items the save itself wrote go: a manual item whose code happens to begin
// with "LIQ" is the user's and stays, and the underscore is matched as itself.
const TIstruzioneSql kEliminaVociLiquidazione{
    "Cedolini.EliminaVociLiquidazione",
    "DELETE FROM VOCI_CEDOLINO WHERE IDCEDOLINO=:C AND MANUALE=False AND CODICE LIKE 'LIQ!_%' "
    "ESCAPE '!'"};
// MANUALE=False is what lets kEliminaVociLiquidazione find these lines at the next save, together
// with a code that begins with "LIQ_", which the caller supplies. Quantity is fixed at 1 and rate
// at 0, and the four flags are False, so a line does not mark itself as counting towards
// contributions, holidays, thirteenth or severance.
const TIstruzioneSql kInserisciVoceLiquidazione{
    "Cedolini.InserisciVoceLiquidazione",
    "INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,DESCRIZIONE,"
    "QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,MANUALE,IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,"
    "INCIDE_TFR) VALUES (:C,:R,:A,:M,:O,:COD,:DES,1,:B,0,:I,:T,False,False,False,False,"
    "False)"};

// Types marked AUTOMATICA are held back from the user's choice, and so are inactive ones.
const TIstruzioneSql kTipiVoceManuali{
    "Cedolini.TipiVoceManuali",
    "SELECT ID,CODICE,DESCRIZIONE FROM TIPI_VOCE_PAGA WHERE ATTIVA=True AND AUTOMATICA=False "
    "ORDER BY ORDINE,DESCRIZIONE"};
const TIstruzioneSql kAliquotaTipoVoce{"Cedolini.AliquotaTipoVoce",
                                       "SELECT ALIQUOTA FROM TIPI_VOCE_PAGA WHERE ID=:ID"};
// ID is read along with the visible columns because EliminaVoceManuale needs it to delete the
// chosen item.
const TIstruzioneSql kVociManuali{
    "Cedolini.VociManuali",
    "SELECT ID,CODICE,DESCRIZIONE,QUANTITA,BASE,IMPORTO,TIPO FROM VOCI_CEDOLINO "
    "WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M AND MANUALE=True ORDER BY ORDINE,ID"};
// InserisciVoceManuale reads these columns by name, so removing or renaming one here breaks it.
// There is no test on ATTIVA: a type switched off after the list was loaded can still be read.
const TIstruzioneSql kTipoVoce{
    "Cedolini.TipoVoce",
    "SELECT CODICE,DESCRIZIONE,TIPO,ORDINE,IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,INCIDE_TFR "
    "FROM TIPI_VOCE_PAGA WHERE ID=:ID"};
// IDCEDOLINO starts at 0, meaning tied to no payslip, until kCollegaVoci sets it. The type's code,
// description and flags are copied into the item, so a later change to the type leaves existing
// items as they are. Here :C is the item's code, while in the other writes on VOCI_CEDOLINO it is
// the payslip's ID.
const TIstruzioneSql kInserisciVoceManuale{
    "Cedolini.InserisciVoceManuale",
    "INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,DESCRIZIONE,"
    "QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,MANUALE,IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,"
    "INCIDE_TFR) VALUES (0,:R,:A,:M,:O,:C,:D,:Q,:B,:AL,:I,:T,True,:INPS,:FER,:I13,:TFR)"};
// The condition on MANUALE makes the ID of a computed line delete nothing, without an error.
const TIstruzioneSql kEliminaVoceManuale{"Cedolini.EliminaVoceManuale",
                                         "DELETE FROM VOCI_CEDOLINO WHERE ID=:ID AND MANUALE=True"};


// What the documents read of the payslips.
const TIstruzioneSql kUltimoNetto{
    "Cedolini.UltimoNetto",
    "SELECT ANNO,MESE,NETTO FROM CEDOLINI WHERE IDRAPPORTO=:ID ORDER BY ANNO DESC,MESE DESC"};
// A month's payslips count with the highest value of each column.
const TIstruzioneSql kMesiFascicolo{
    "Cedolini.MesiFascicolo",
    "SELECT MESE,MAX(FERIE_MATURATE) AS FM,MAX(FERIE_GODUTE) AS FG,MAX(PERMESSI_MATURATI) AS PM,"
    "MAX(PERMESSI_GODUTI) AS PG,MAX(RATEO_TREDICESIMA) AS R13,MAX(RATEO_TFR) AS RTFR,"
    "MAX(CONTRIBUTI_LAVORATORE) AS CLAV,MAX(CONTRIBUTI_DATORE) AS CDAT FROM CEDOLINI WHERE "
    "IDRAPPORTO=:ID AND ANNO=:A GROUP BY MESE ORDER BY MESE"};
// The highest value is taken for each column on its own, so the columns of one month may come from
// different payslips. With 1000 gross and 900 net on one, 950 and 910 on another, the month shows
// 1000 and 910.
const TIstruzioneSql kMesiScheda{
    "Cedolini.MesiScheda",
    "SELECT MESE,MAX(LORDO) AS LORDO,MAX(NETTO) AS NETTO,MAX(FERIE_MATURATE) AS FM,"
    "MAX(FERIE_GODUTE) AS FG,MAX(PERMESSI_MATURATI) AS PM,MAX(PERMESSI_GODUTI) AS PG,"
    "MAX(RATEO_TREDICESIMA) AS R13,MAX(RATEO_TFR) AS RTFR,MAX(CONTRIBUTI_LAVORATORE) AS CLAV,"
    "MAX(CONTRIBUTI_DATORE) AS CDAT FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A GROUP BY MESE "
    "ORDER BY MESE"};
// The aliases repeat the full column names, unlike the short ones of the two statements above, so
// the three results cannot be read by the same field names.
const TIstruzioneSql kMesiRatei{
    "Cedolini.MesiRatei",
    "SELECT MESE, MAX(FERIE_MATURATE) AS FERIE_MATURATE, MAX(FERIE_GODUTE) AS FERIE_GODUTE, "
    "MAX(PERMESSI_MATURATI) AS PERMESSI_MATURATI, MAX(PERMESSI_GODUTI) AS PERMESSI_GODUTI, "
    "MAX(RATEO_TREDICESIMA) AS RATEO_TREDICESIMA, MAX(TREDICESIMA_PAGATA) AS "
    "TREDICESIMA_PAGATA, MAX(RATEO_TFR) AS RATEO_TFR FROM CEDOLINI WHERE IDRAPPORTO = :ID AND "
    "ANNO = :A GROUP BY MESE ORDER BY MESE"};
// The newest payslip is taken whole instead of the highest value of each column, so the four
// figures belong to the same calculation.
const TIstruzioneSql kCifreCertificazione{
    "Cedolini.CifreCertificazione",
    "SELECT LORDO,TREDICESIMA_PAGATA,CONTRIBUTI_LAVORATORE,CONTRIBUTI_DATORE FROM CEDOLINI WHERE "
    "IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M ORDER BY ID DESC"};
// The payslip's own columns come first, so the names it shares with the relationship
// (TIPO_RETRIBUZIONE, SUPERMINIMO, ALTRE_INDENNITA) are the payslip's; every column of the payslip
// (C.*) keeps the payslip first in its FROM.
const TIstruzioneSql kStampa{
    "Cedolini.Stampa",
    "SELECT C.*,R.LIVELLO,D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,"
    "D.INDIRIZZO AS DI,D.CAP AS DCAP,D.COMUNE AS DCOM,D.PROVINCIA AS DPR,L.COGNOME AS LC,"
    "L.NOME AS LN,L.CODICEFISCALE AS LCF,L.INDIRIZZO AS LI,L.CAP AS LCAP,L.COMUNE AS LCOM,"
    "L.PROVINCIA AS LPR,L.IBAN AS LIBAN,R.MODALITA_PAGAMENTO AS MPAG,R.PAGA_ORARIA,"
    "R.PAGA_MENSILE,R.TIPO_RETRIBUZIONE,R.ORE_SETTIMANALI,R.SUPERMINIMO,R.ALTRE_INDENNITA "
    "FROM CEDOLINI C JOIN RAPPORTI_LAVORO R ON R.ID=C.IDRAPPORTO JOIN DATORI D ON "
    "D.ID=R.IDDATORE JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO WHERE C.IDRAPPORTO=:ID AND "
    "C.ANNO=:A AND C.MESE=:M ORDER BY C.ID DESC"};
// Sums over the whole history up to and including the month, while the CASE counts other years as
// 0 for T13A. With 50 accrued each month from November 2023, March 2024 gives T13 = 250 and T13A =
// 150. A recalculated older month changes these totals for the months after it.
const TIstruzioneSql kProgressiviStampa{
    "Cedolini.ProgressiviStampa",
    "SELECT SUM(FERIE_MATURATE)-SUM(FERIE_GODUTE) AS FR,"
    "SUM(PERMESSI_MATURATI)-SUM(PERMESSI_GODUTI) AS PR,SUM(RATEO_TREDICESIMA) AS T13,"
    "SUM(TREDICESIMA_PAGATA) AS T13P,SUM(CASE WHEN ANNO=:A THEN RATEO_TREDICESIMA ELSE 0 END) "
    "AS T13A,SUM(RATEO_TFR) AS TTFR FROM CEDOLINI WHERE IDRAPPORTO=:ID "
    "AND (ANNO<:A OR (ANNO=:A AND MESE<=:M))"};
// Lines are found through IDCEDOLINO, so a manual item shows up only once CollegaVociManuali has
// tied it to the payslip.
const TIstruzioneSql kVociStampa{
    "Cedolini.VociStampa",
    "SELECT DESCRIZIONE,QUANTITA,BASE,IMPORTO,TIPO FROM VOCI_CEDOLINO WHERE IDCEDOLINO=:C AND "
    "(MANUALE=True OR CODICE LIKE 'LIQ_%') ORDER BY ORDINE,ID"};

// A query of the month's statement `istruzione` with the relationship, year and month bound to
// the parameters named `r`, `a` and `m`.
std::unique_ptr<TOrvQuery> DelMese(const TIstruzioneSql& istruzione, const char* r, const char* a,
                                   const char* m, int idRapporto, int anno, int mese) {
  // The query goes back neither opened nor executed, so the caller can bind what remains and use
  // it for a reading or a write. The names are arguments because the statements on CEDOLINI call
  // the relationship :ID and those on VOCI_CEDOLINO call it :R.
  auto q = CreaQuery(istruzione);
  q->ParamByName(r).SetAsInteger(idRapporto);
  q->ParamByName(a).SetAsInteger(anno);
  q->ParamByName(m).SetAsInteger(mese);
  return q;
}

// The figures every write of the payslip's row carries.
void ImpostaFigure(TOrvQuery& q, const TFigureCedolino& f) {
  // DateOf drops the time of day, so the column holds the day of the save, not a moment and not a
  // date of the payslip's month.
  q.ParamByName("DE").SetAsDate(DateOf(Now()));
  q.ParamByName("TR").SetAsString(f.FTipoRetribuzione);
  q.ParamByName("O").SetAsFloat(f.FOreOrd);
  q.ParamByName("S25").SetAsFloat(f.FOre25);
  q.ParamByName("S40").SetAsFloat(f.FOre40);
  q.ParamByName("S50").SetAsFloat(f.FOre50);
  q.ParamByName("F").SetAsFloat(f.FOreFest);
  q.ParamByName("DOM").SetAsFloat(f.FOreDom);
  // Money is bound as Currency and hours as floating point. A new figure should follow its kind,
  // so that an amount does not pass through a double on its way to the database.
  q.ParamByName("PB").SetAsCurrency(f.FPagaBase);
  q.ParamByName("SUP").SetAsCurrency(f.FSuperminimo);
  q.ParamByName("ALT").SetAsCurrency(f.FAltre);
  q.ParamByName("L").SetAsCurrency(f.FLordo);
  q.ParamByName("OC").SetAsFloat(f.FOreContributive);
  q.ParamByName("C").SetAsCurrency(f.FContributi);
  q.ParamByName("CD").SetAsCurrency(f.FContributiDatore);
  // Holidays and permits are quantities and go in as floats; the thirteenth and the severance that
  // follow are amounts of money.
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
  // A value other than 0 here is what makes ApriMesiConLiquidazione list the month, so a payslip
  // without a settlement must carry 0.
  q.ParamByName("LQTOT").SetAsCurrency(f.FLiquidazioneTotale);
}

}  // namespace

// Lists the address of each statement declared above. The list is built once, at the first call,
// and the pointers stay valid because the constants live as long as the program. A new statement
// has to be added by hand: leaving it out still compiles, but whoever walks the list will not see
// it.
const std::vector<const TIstruzioneSql*>& IstruzioniCedolini() {
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kParametro,       &kCausali,          &kGiorniMalattia,       &kGiorniInfortunio,
      &kPresenze,        &kVociManualiCalcolo, &kResiduoTredicesima, &kFasce,
      &kLiquidazione,    &kRigaCCNL,         &kRapporto,             &kOreOrario,
      &kIndennitaRapporto, &kUltimoCedolino, &kSalvato, &kMesiDopo, &kMesiConLiquidazione,
      &kAggiorna,             &kInserisci,
      &kEliminaAltri,    &kImpostaCCNL,      &kImpostaTermini,       &kCollegaVoci,
      &kEliminaVociLiquidazione,
      &kInserisciVoceLiquidazione, &kTipiVoceManuali, &kAliquotaTipoVoce, &kVociManuali,
      &kTipoVoce,        &kInserisciVoceManuale, &kEliminaVoceManuale, &kUltimoNetto,
      &kMesiFascicolo,   &kMesiScheda,       &kMesiRatei,            &kCifreCertificazione,
      &kStampa,          &kProgressiviStampa, &kVociStampa};
  return istruzioni;
}

// An empty query means that the parameter has no value in force on that date; there is no default
// here. Several rows may come back, and the first is the one in force.
std::unique_ptr<TOrvQuery> ApriParametroCedolino(const std::string& codice, TDateTime data) {
  auto q = CreaQuery(kParametro);
  q->ParamByName("C").SetAsString(codice);
  q->ParamByName("D").SetAsDate(data);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriCausaliContributive() { return Aperta(CreaQuery(kCausali)); }

std::unique_ptr<TOrvQuery> ApriGiorniMalattia(int idRapporto, TDateTime dal, TDateTime al) {
  auto q = PerID(kGiorniMalattia, idRapporto);
  q->ParamByName("D1").SetAsDate(dal);
  q->ParamByName("D2").SetAsDate(al);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriGiorniInfortunio(int idRapporto, TDateTime al) {
  auto q = PerID(kGiorniInfortunio, idRapporto);
  q->ParamByName("D2").SetAsDateTime(al);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriPresenzeCedolino(int idRapporto, TDateTime dal, TDateTime al) {
  auto q = PerID(kPresenze, idRapporto);
  q->ParamByName("D1").SetAsDateTime(dal);
  q->ParamByName("D2").SetAsDateTime(al);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriVociManualiCalcolo(int idRapporto, int anno, int mese) {
  // The items' statements name the relationship "R", not "ID" as the payslips' do.
  return Aperta(DelMese(kVociManualiCalcolo, "R", "A", "M", idRapporto, anno, mese));
}

std::unique_ptr<TOrvQuery> ApriResiduoTredicesima(int idRapporto, int anno) {
  auto q = PerID(kResiduoTredicesima, idRapporto);
  q->ParamByName("A").SetAsInteger(anno);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriFasceContributive(int anno) {
  auto q = CreaQuery(kFasce);
  q->ParamByName("A").SetAsInteger(anno);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriLiquidazioneCedolino(int idRapporto) {
  return Aperta(PerID(kLiquidazione, idRapporto));
}

// Three strings follow one another, so swapping `tipo` and `tipoRetribuzione` still compiles and
// would merely look for the wrong row. The first goes to TIPO, the table, and the second to
// TIPO_RETRIBUZIONE, the kind of pay.
std::unique_ptr<TOrvQuery> ApriRigaCCNL(const std::string& livello, const std::string& tipo,
                                        const std::string& tipoRetribuzione, TDateTime data) {
  auto q = CreaQuery(kRigaCCNL);
  q->ParamByName("LIV").SetAsString(livello);
  q->ParamByName("TIP").SetAsString(tipo);
  q->ParamByName("TR").SetAsString(tipoRetribuzione);
  q->ParamByName("D").SetAsDate(data);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriRapportoCedolino(int idRapporto) { return Aperta(PerID(kRapporto, idRapporto)); }

std::unique_ptr<TOrvQuery> ApriOreOrario(int idRapporto) { return Aperta(PerID(kOreOrario, idRapporto)); }

std::unique_ptr<TOrvQuery> ApriIndennitaRapporto(int idRapporto) {
  return Aperta(PerID(kIndennitaRapporto, idRapporto));
}

// An empty result tells a month still to be inserted from one to be updated. After
// InserisciCedolino this reading is also the way to learn the new row's ID.
std::unique_ptr<TOrvQuery> ApriUltimoCedolino(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kUltimoCedolino, "ID", "A", "M", idRapporto, anno, mese));
}

// The ID alone selects the row, so it must come from the same relationship and month as the
// figures; nothing in `figure` is compared with the stored row.
void AggiornaCedolino(int idCedolino, const TFigureCedolino& figure) {
  const auto q = CreaQuery(kAggiorna);
  ImpostaFigure(*q, figure);
  q->ParamByName("CID").SetAsInteger(idCedolino);
  q->ExecSQL();
}

// The new ID is not returned, though the writes that follow need it; ApriUltimoCedolino finds it
// as the month's highest. A payslip already there is not replaced: the month would then have two
// rows until EliminaAltriCedolini removes the older.
void InserisciCedolino(int idRapporto, int anno, int mese, const TFigureCedolino& figure) {
  const auto q = DelMese(kInserisci, "ID", "A", "M", idRapporto, anno, mese);
  ImpostaFigure(*q, figure);
  q->ExecSQL();
}

// `tenuto` must be the ID of an existing payslip of this month, since the rows with any other ID
// are deleted.
void EliminaAltriCedolini(int idRapporto, int anno, int mese, int tenuto) {
  const auto q = DelMese(kEliminaAltri, "ID", "A", "M", idRapporto, anno, mese);
  q->ParamByName("CID").SetAsInteger(tenuto);
  q->ExecSQL();
}

void ImpostaCCNLCedolino(int idCedolino, Currency minimo, Currency indennita, TDateTime decorrenza,
                         const std::string& tipoTabella) {
  const auto q = CreaQuery(kImpostaCCNL);
  q->ParamByName("MINC").SetAsCurrency(minimo);
  q->ParamByName("INDC").SetAsCurrency(indennita);
  TParam& parametroDecorrenza = q->ParamByName("DECC");
  // Zero stands for no start date. Bound as a date it would be stored as a real day, which a
  // reader could not tell from a true start.
  if (decorrenza == 0) {
    // A NULL has no value to take a type from, so the date type is stated explicitly. SetBound
    // then marks the parameter as deliberately given, although it holds nothing.
    parametroDecorrenza.SetDataType(ftDate);
    parametroDecorrenza.Clear();
    parametroDecorrenza.SetBound(true);
  } else {
    parametroDecorrenza.SetAsDate(decorrenza);
  }
  q->ParamByName("TCC").SetAsString(tipoTabella);
  q->ParamByName("CID").SetAsInteger(idCedolino);
  q->ExecSQL();
}

// Uses the pay and hours kept in the figures as read from the relationship, which are separate
// from the FPagaBase that ImpostaFigure writes.
void ImpostaTerminiCedolino(int idCedolino, const TFigureCedolino& figure) {
  const auto q = CreaQuery(kImpostaTermini);
  q->ParamByName("RL").SetAsString(figure.FLivello);
  q->ParamByName("RPO").SetAsCurrency(figure.FPagaOrariaRapporto);
  q->ParamByName("RPM").SetAsCurrency(figure.FPagaMensileRapporto);
  q->ParamByName("ROS").SetAsFloat(figure.FOreSettimanali);
  q->ParamByName("OFES").SetAsFloat(figure.FOreFestivita);
  q->ParamByName("FDOM").SetAsInteger(figure.FFestivitaDomenicali);
  q->ParamByName("CID").SetAsInteger(idCedolino);
  q->ExecSQL();
}

// Needs the payslip's ID, so it comes after the row is in place. Items added to the month later
// stay at 0 until this runs again.
void CollegaVociManuali(int idCedolino, int idRapporto, int anno, int mese) {
  const auto q = DelMese(kCollegaVoci, "R", "A", "M", idRapporto, anno, mese);
  q->ParamByName("C").SetAsInteger(idCedolino);
  q->ExecSQL();
}

// To be called before the settlement's lines are written again. Otherwise a second save of a
// payslip with three such lines would leave six.
void EliminaVociLiquidazione(int idCedolino) {
  const auto q = CreaQuery(kEliminaVociLiquidazione);
  q->ParamByName("C").SetAsInteger(idCedolino);
  q->ExecSQL();
}

// `codice` must begin with "LIQ_", or EliminaVociLiquidazione will not find the line at the next
// save and it will be there twice. `base` and `importo` have the same type and are easily swapped;
// the amount is stored as given, not worked out from the base.
void InserisciVoceLiquidazione(int idCedolino, int idRapporto, int anno, int mese, int ordine,
                               const std::string& codice, const std::string& descrizione,
                               Currency base, Currency importo, const std::string& tipo) {
  const auto q = DelMese(kInserisciVoceLiquidazione, "R", "A", "M", idRapporto, anno, mese);
  q->ParamByName("C").SetAsInteger(idCedolino);
  q->ParamByName("O").SetAsInteger(ordine);
  q->ParamByName("COD").SetAsString(codice);
  q->ParamByName("DES").SetAsString(descrizione);
  q->ParamByName("B").SetAsCurrency(base);
  q->ParamByName("I").SetAsCurrency(importo);
  q->ParamByName("T").SetAsString(tipo);
  q->ExecSQL();
}

std::unique_ptr<TOrvQuery> ApriTipiVoceManuali() { return Aperta(CreaQuery(kTipiVoceManuali)); }

std::unique_ptr<TOrvQuery> ApriAliquotaTipoVoce(int idTipo) { return Aperta(PerID(kAliquotaTipoVoce, idTipo)); }

std::unique_ptr<TOrvQuery> ApriVociManuali(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kVociManuali, "R", "A", "M", idRapporto, anno, mese));
}

std::unique_ptr<TOrvQuery> ApriTipoVoce(int idTipo) { return Aperta(PerID(kTipoVoce, idTipo)); }

// `tipo` must stand on a row of ApriTipoVoce, so the caller checks first that the type was found.
// `importo` is stored as passed: quantity, base and rate are kept beside it but not multiplied
// here, so their agreement is up to the caller.
void InserisciVoceManuale(int idRapporto, int anno, int mese, const TOrvQuery& tipo, double quantita,
                          Currency base, double aliquota, Currency importo) {
  const auto q = DelMese(kInserisciVoceManuale, "R", "A", "M", idRapporto, anno, mese);
  q->ParamByName("O").SetAsInteger(tipo.FieldByName("ORDINE")->AsInteger());
  q->ParamByName("C").SetAsString(tipo.FieldByName("CODICE")->AsString());
  q->ParamByName("D").SetAsString(tipo.FieldByName("DESCRIZIONE")->AsString());
  q->ParamByName("Q").SetAsFloat(quantita);
  q->ParamByName("B").SetAsCurrency(base);
  q->ParamByName("AL").SetAsFloat(aliquota);
  q->ParamByName("I").SetAsCurrency(importo);
  q->ParamByName("T").SetAsString(tipo.FieldByName("TIPO")->AsString());
  q->ParamByName("INPS").SetAsBoolean(tipo.FieldByName("IMPONIBILE_INPS")->AsBoolean());
  q->ParamByName("FER").SetAsBoolean(tipo.FieldByName("INCIDE_FERIE")->AsBoolean());
  q->ParamByName("I13").SetAsBoolean(tipo.FieldByName("INCIDE_13")->AsBoolean());
  q->ParamByName("TFR").SetAsBoolean(tipo.FieldByName("INCIDE_TFR")->AsBoolean());
  q->ExecSQL();
}

// The temporary query lives until the end of the whole expression, so it is still there while
// ExecSQL runs.
void EliminaVoceManuale(int idVoce) { PerID(kEliminaVoceManuale, idVoce)->ExecSQL(); }

std::unique_ptr<TOrvQuery> ApriUltimoNetto(int idRapporto) {
  return Aperta(PerID(kUltimoNetto, idRapporto));
}

std::unique_ptr<TOrvQuery> ApriMesiAnno(TMesiAnno mesi, int idRapporto, int anno) {
  // Starting from the accruals' statement keeps the pointer from ever being null. The Ratei case
  // below only confirms this choice, so a new value of TMesiAnno without a case of its own would
  // silently read the accruals' columns.
  const TIstruzioneSql* istruzione = &kMesiRatei;
  switch (mesi) {
    case TMesiAnno::Fascicolo: istruzione = &kMesiFascicolo; break;
    case TMesiAnno::Scheda: istruzione = &kMesiScheda; break;
    case TMesiAnno::Ratei: break;
  }
  auto q = PerID(*istruzione, idRapporto);
  q->ParamByName("A").SetAsInteger(anno);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriCedolinoSalvato(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kSalvato, "ID", "A", "M", idRapporto, anno, mese));
}
std::unique_ptr<TOrvQuery> ApriMesiDopo(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kMesiDopo, "ID", "A", "M", idRapporto, anno, mese));
}
std::unique_ptr<TOrvQuery> ApriMesiConLiquidazione(int idRapporto) {
  return Aperta(PerID(kMesiConLiquidazione, idRapporto));
}

std::unique_ptr<TOrvQuery> ApriCifreCertificazione(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kCifreCertificazione, "ID", "A", "M", idRapporto, anno, mese));
}

std::unique_ptr<TOrvQuery> ApriCedolinoStampa(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kStampa, "ID", "A", "M", idRapporto, anno, mese));
}

// Here `anno` and `mese` are the last month included in the sums, not the only one read, although
// they are bound like those of a single month.
std::unique_ptr<TOrvQuery> ApriProgressiviStampa(int idRapporto, int anno, int mese) {
  return Aperta(DelMese(kProgressiviStampa, "ID", "A", "M", idRapporto, anno, mese));
}

std::unique_ptr<TOrvQuery> ApriVociStampa(int idCedolino) {
  // The key is the payslip's ID under the name "C", hence the binding by hand in place of PerID,
  // which serves the statements keyed by :ID.
  auto q = CreaQuery(kVociStampa);
  q->ParamByName("C").SetAsInteger(idCedolino);
  return Aperta(std::move(q));
}

}  // namespace orv
