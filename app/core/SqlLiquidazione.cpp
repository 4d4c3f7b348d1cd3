/*
 * Runs the SQL behind a relationship's final settlement and its severance fund. The functions take
 * the relationship's ID, bind it through PerID, add a year or month through PerAnno or ApriFinoA
 * where the statement asks for one, and either execute it or return an opened query.
 * RegistraCessazione is the one that opens a transaction: it closes the relationship and replaces
 * its settlement together. The letter, print and sum readings then work from the stored
 * settlement, so they show the amounts saved at that moment and not what later payslips would
 * give.
 */
#include "app/core/SqlLiquidazione.h"

#include "app/core/DM.h"
#include "app/core/IstruzioniSql.h"
#include "app/core/SqlRapporti.h"

namespace orv {

namespace {

const TIstruzioneSql kCessazione{
    "Liquidazione.Cessazione",
    "SELECT DATA_CESSAZIONE,MOTIVO_CESSAZIONE FROM RAPPORTI_LAVORO WHERE ID=:ID"};
const TIstruzioneSql kImportiDigitati{
    "Liquidazione.ImportiDigitati",
    "SELECT ALTRE_COMPETENZE,TRATTENUTE FROM LIQUIDAZIONI_RAPPORTO WHERE IDRAPPORTO=:ID ORDER BY ID "
    "DESC"};
const TIstruzioneSql kTermini{
    "Liquidazione.Termini",
    "SELECT TIPO_RETRIBUZIONE,DATA_ASSUNZIONE,ORE_SETTIMANALI,PAGA_ORARIA,PAGA_MENSILE,SUPERMINIMO,"
    "ALTRE_INDENNITA FROM RAPPORTI_LAVORO WHERE ID=:ID"};
// Each column is summed before subtracting, so a NULL in one does not discard the row's other
// value: accrued 10 and 5, taken 3 and NULL, gives 15-3=12, while summing row differences would
// give 7. The month test takes whole earlier years plus the year up to the month: for 2024/3,
// anything before 2024 and January to March 2024.
const TIstruzioneSql kResidui{
    "Liquidazione.Residui",
    "SELECT SUM(FERIE_MATURATE)-SUM(FERIE_GODUTE) AS FERIE, "
    "SUM(PERMESSI_MATURATI)-SUM(PERMESSI_GODUTI) AS PERMESSI, "
    "SUM(RATEO_TREDICESIMA)-SUM(TREDICESIMA_PAGATA) AS R13, SUM(RATEO_TFR) AS TFR FROM CEDOLINI "
    "WHERE IDRAPPORTO=:ID AND (ANNO<:A OR (ANNO=:A AND MESE<=:M))"};
const TIstruzioneSql kCedoliniFinoA{
    "Liquidazione.CedoliniFinoA",
    "SELECT LORDO,CONTRIBUTI_LAVORATORE,NETTO FROM CEDOLINI WHERE IDRAPPORTO=:ID AND "
    "(ANNO<:A OR (ANNO=:A AND MESE<=:M)) ORDER BY ANNO DESC,MESE DESC,ID DESC"};
// Nets each year's tax from its revaluation. By the rates given with TFondoTFR, 1000 carried with
// an index of 2 has a coefficient of 3 %, a revaluation of 30 and a tax of 5.10, so the row adds
// 24.90 to RV.
const TIstruzioneSql kRivalutazioniNette{
    "Liquidazione.RivalutazioniNette",
    "SELECT SUM(RIVALUTAZIONE-IMPOSTA_SOSTITUTIVA) AS RV FROM TFR_RIVALUTAZIONI WHERE "
    "IDRAPPORTO=:ID"};
// Takes the advances of all years, without the payouts that kTFRErogatoPrima counts as well. The
// word in TIPO must match the one kInserisciAnticipo writes.
const TIstruzioneSql kAnticipi{
    "Liquidazione.Anticipi",
    "SELECT SUM(IMPORTO) AS ANT FROM TFR_MOVIMENTI WHERE IDRAPPORTO=:ID AND TIPO='ANTICIPO'"};
const TIstruzioneSql kChiudiRapporto{
    "Liquidazione.ChiudiRapporto",
    "UPDATE RAPPORTI_LAVORO SET DATA_CESSAZIONE=:D,MOTIVO_CESSAZIONE=:M,ATTIVO=False,"
    "STATO_RAPPORTO='CESSATO' WHERE ID=:ID"};
const TIstruzioneSql kElimina{"Liquidazione.Elimina",
                              "DELETE FROM LIQUIDAZIONI_RAPPORTO WHERE IDRAPPORTO=:ID"};
const TIstruzioneSql kInserisci{
    "Liquidazione.Inserisci",
    "INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,DATA_CESSAZIONE,MOTIVO,FERIE_RESIDUE,"
    "IMPORTO_FERIE,PERMESSI_RESIDUI,IMPORTO_PERMESSI,TREDICESIMA_RESIDUA,TFR_MATURATO,"
    "TFR_RIVALUTATO,ANTICIPI_TFR,TFR_DA_LIQUIDARE,GIORNI_PREAVVISO,ESCLUDI_PREAVVISO,PREAVVISO,"
    "ALTRE_COMPETENZE,TRATTENUTE,TOTALE_LIQUIDAZIONE,ULTIMO_LORDO,ULTIMI_CONTRIBUTI,ULTIMO_NETTO,"
    "DATA_ELABORAZIONE,NOTE) VALUES (:ID,:D,:M,:FR,:IF,:PERM,:IPERM,:R13,:TM,:TR,:AT,:TL,:GP,:EP,"
    ":PR,:AC,:TT,:TOT,:UL,:UC,:UN,:DE,'Liquidazione calcolata dalla procedura')"};

// The strict test leaves the year itself to kTFRQuoteAnno, so no payslip is counted in both sums:
// for 2024, this one stops at the 2023 payslips.
const TIstruzioneSql kTFRMaturatoPrima{
    "Liquidazione.TFRMaturatoPrima",
    "SELECT SUM(RATEO_TFR) AS X FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO<:A"};
const TIstruzioneSql kTFRErogatoPrima{
    "Liquidazione.TFRErogatoPrima",
    "SELECT SUM(IMPORTO) AS X FROM TFR_MOVIMENTI WHERE IDRAPPORTO=:ID AND ANNO<:A AND "
    "(TIPO='ANTICIPO' OR TIPO='LIQUIDAZIONE')"};
const TIstruzioneSql kTFRQuoteAnno{
    "Liquidazione.TFRQuoteAnno",
    "SELECT SUM(RATEO_TFR) AS X FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A"};
const TIstruzioneSql kEliminaRivalutazione{
    "Liquidazione.EliminaRivalutazione",
    "DELETE FROM TFR_RIVALUTAZIONI WHERE IDRAPPORTO=:ID AND ANNO=:A"};
const TIstruzioneSql kInserisciRivalutazione{
    "Liquidazione.InserisciRivalutazione",
    "INSERT INTO TFR_RIVALUTAZIONI (IDRAPPORTO,ANNO,FONDO_INIZIALE,INDICE_ISTAT,"
    "COEFF_RIVALUTAZIONE,RIVALUTAZIONE,IMPOSTA_SOSTITUTIVA,FONDO_FINALE,NOTE) VALUES "
    "(:ID,:A,:FI,:IST,:CO,:R,:IMP,:FF,'Rivalutazione annuale')"};
const TIstruzioneSql kInserisciAnticipo{
    "Liquidazione.InserisciAnticipo",
    "INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,DATA_MOVIMENTO,ANNO,TIPO,IMPORTO,NOTE) VALUES "
    "(:ID,:D,:A,'ANTICIPO',:I,'Anticipo TFR')"};

// The stored settlement X of relationship :ID with the relationship and its people, the newest
// first.
const std::string kLiquidazioneConRapporto = std::string(" FROM ") + kRapportoDatoreLavoratore +
                                             " JOIN LIQUIDAZIONI_RAPPORTO X ON X.IDRAPPORTO=R.ID "
                                             "WHERE X.IDRAPPORTO=:ID ORDER BY X.ID DESC";
// Has to stay below kLiquidazioneConRapporto, since constants built at startup in one source file
// are built in the order they are written. The prefixes X, D, L and R are table aliases of that
// shared text, and the AS names keep employer and worker apart, as both have COGNOME, NOME and an
// address.
const TIstruzioneSql kLettera{
    "Liquidazione.Lettera",
    "SELECT X.DATA_CESSAZIONE,X.MOTIVO,X.GIORNI_PREAVVISO,X.ESCLUDI_PREAVVISO,D.COGNOME AS DC,"
    "D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DI,D.CAP AS DCAP,D.COMUNE AS DCOM,"
    "D.PROVINCIA AS DPR,D.TELEFONO AS DTEL,D.EMAIL AS DEMAIL,L.COGNOME AS LC,L.NOME AS LN,"
    "L.CODICEFISCALE AS LCF,L.INDIRIZZO AS LI,L.CAP AS LCAP,L.COMUNE AS LCOM,L.PROVINCIA AS LPR,"
    "L.TELEFONO AS LTEL,L.EMAIL AS LEMAIL,R.DATA_ASSUNZIONE,R.LIVELLO,R.MANSIONE,R.ORE_SETTIMANALI,"
    "R.CONVIVENTE" + kLiquidazioneConRapporto};
// Every column of the settlement (X.*) keeps the settlement first in its FROM: read after the
// relationship's join it finds no row.
const TIstruzioneSql kStampa{
    "Liquidazione.Stampa",
    "SELECT X.*,D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DI,D.CAP AS "
    "DCAP,D.COMUNE AS DCOM,D.PROVINCIA AS DPR,L.COGNOME AS LC,L.NOME AS LN,L.CODICEFISCALE AS LCF,"
    "L.DATA_NASCITA AS LDN,L.COMUNE_NASCITA AS LCN,L.PROVINCIA_NASCITA AS LPN,L.INDIRIZZO AS LI,"
    "L.CAP AS LCAP,L.COMUNE AS LCOM,L.PROVINCIA AS LPR,R.DATA_ASSUNZIONE,R.LIVELLO,R.CONVIVENTE,"
    "R.ORE_SETTIMANALI FROM LIQUIDAZIONI_RAPPORTO X JOIN RAPPORTI_LAVORO R ON R.ID=X.IDRAPPORTO "
    "JOIN DATORI D ON D.ID=R.IDDATORE JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO "
    "WHERE X.IDRAPPORTO=:ID ORDER BY X.ID DESC"};
// The letter's place needs the worker alone: it is filed even when the employer's row is gone.
const TIstruzioneSql kPostoLettera{
    "Liquidazione.PostoLettera",
    "SELECT X.DATA_CESSAZIONE,L.COGNOME AS LC,L.NOME AS LN FROM LIQUIDAZIONI_RAPPORTO X JOIN "
    "RAPPORTI_LAVORO RR ON RR.ID=X.IDRAPPORTO JOIN DOMESTICI L ON L.ID=RR.IDDOMESTICO WHERE "
    "X.IDRAPPORTO=:ID ORDER BY X.ID DESC"};
// Columns summed apart: a column holding only NULLs would make the sum of an expression NULL and
// hide the others.
const TIstruzioneSql kSomme{
    "Liquidazione.Somme",
    "SELECT SUM(TFR_DA_LIQUIDARE) AS TFR,SUM(IMPORTO_FERIE) AS FER,SUM(IMPORTO_PERMESSI) AS PER,"
    "SUM(TREDICESIMA_RESIDUA) AS T13,SUM(ALTRE_COMPETENZE) AS ALC,SUM(PREAVVISO) AS PRE,"
    "SUM(TRATTENUTE) AS TRA FROM LIQUIDAZIONI_RAPPORTO WHERE IDRAPPORTO=:ID AND "
    "DATA_CESSAZIONE>=:D1 AND DATA_CESSAZIONE<=:D2"};
const TIstruzioneSql kTFRLiquidato{
    "Liquidazione.TFRLiquidato",
    "SELECT TFR_DA_LIQUIDARE FROM LIQUIDAZIONI_RAPPORTO WHERE IDRAPPORTO=:ID ORDER BY ID DESC"};

// The statement with the relationship :ID and the year :A set, closed.
std::unique_ptr<TOrvQuery> PerAnno(const TIstruzioneSql& istruzione, int idRapporto, int anno) {
  auto q = PerID(istruzione, idRapporto);
  q->ParamByName("A").SetAsInteger(anno);
  return q;
}

// The statement with the relationship :ID and the month :A/:M set, opened.
std::unique_ptr<TOrvQuery> ApriFinoA(const TIstruzioneSql& istruzione, int idRapporto, int anno,
                                     int mese) {
  auto q = PerAnno(istruzione, idRapporto, anno);
  q->ParamByName("M").SetAsInteger(mese);
  return Aperta(std::move(q));
}

}  // namespace

// Kept by hand in step with the constants above: a statement left out would still run from its
// function but stay unknown to whoever walks this list.
const std::vector<const TIstruzioneSql*>& IstruzioniLiquidazione() {
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kCessazione,       &kImportiDigitati,   &kTermini,           &kResidui,
      &kCedoliniFinoA,    &kRivalutazioniNette, &kAnticipi,
      &kChiudiRapporto,   &kElimina,           &kInserisci,
      &kTFRMaturatoPrima, &kTFRErogatoPrima,   &kTFRQuoteAnno,
      &kEliminaRivalutazione, &kInserisciRivalutazione, &kInserisciAnticipo,
      &kLettera,          &kStampa,            &kPostoLettera,
      &kSomme,            &kTFRLiquidato};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> ApriCessazioneRegistrata(int idRapporto) {
  return Aperta(PerID(kCessazione, idRapporto));
}
std::unique_ptr<TOrvQuery> ApriImportiDigitati(int idRapporto) {
  return Aperta(PerID(kImportiDigitati, idRapporto));
}
std::unique_ptr<TOrvQuery> ApriTerminiLiquidazione(int idRapporto) {
  return Aperta(PerID(kTermini, idRapporto));
}

// Sums without grouping give one record even with no payslips, so the caller has to test the
// fields for NULL, not the query for its end.
std::unique_ptr<TOrvQuery> ApriResiduiCedolini(int idRapporto, int anno, int mese) {
  return ApriFinoA(kResidui, idRapporto, anno, mese);
}

std::unique_ptr<TOrvQuery> ApriCedoliniFinoA(int idRapporto, int anno, int mese) {
  return ApriFinoA(kCedoliniFinoA, idRapporto, anno, mese);
}

std::unique_ptr<TOrvQuery> ApriRivalutazioniNette(int idRapporto) {
  return Aperta(PerID(kRivalutazioniNette, idRapporto));
}
std::unique_ptr<TOrvQuery> ApriAnticipiTFR(int idRapporto) {
  return Aperta(PerID(kAnticipi, idRapporto));
}

// Ends the relationship, drops its stored settlements and inserts the new one, in that order.
// Commit comes last, so an exception on the way skips it and none of the three steps is kept.
void RegistraCessazione(int idRapporto, TDateTime data, const std::string& motivo,
                        bool senzaPreavviso, const TFigureLiquidazione& f) {
  TTransazione transazione(DM().OrvDatabase1);
  const auto rapporto = PerID(kChiudiRapporto, idRapporto);
  rapporto->ParamByName("D").SetAsDate(data);
  rapporto->ParamByName("M").SetAsString(motivo);
  rapporto->ExecSQL();

  // The typed ALTRE_COMPETENZE and TRATTENUTE go with the old row, so the caller must have read
  // them with ApriImportiDigitati and put them in `f` beforehand if they are to survive.
  PerID(kElimina, idRapporto)->ExecSQL();

  const auto q = PerID(kInserisci, idRapporto);
  auto p = [&](const char* nome) -> TParam& { return q->ParamByName(nome); };
  p("D").SetAsDateTime(data);
  p("M").SetAsString(motivo);
  // FValoreGiorno has no column in the insert: the daily value cannot be read back from a stored
  // settlement.
  p("FR").SetAsFloat(f.FFerieResidue);
  p("IF").SetAsCurrency(f.FImportoFerie);
  p("PERM").SetAsFloat(f.FPermessiResidui);
  p("IPERM").SetAsCurrency(f.FImportoPermessi);
  p("R13").SetAsCurrency(f.F13Residua);
  p("TM").SetAsCurrency(f.FTFRMaturato);
  p("TR").SetAsCurrency(f.FTFRRivalutato);
  p("AT").SetAsCurrency(f.FAnticipi);
  p("TL").SetAsCurrency(f.FTFRDaLiquidare);
  p("GP").SetAsInteger(f.FGiorniPreavviso);
  p("EP").SetAsBoolean(senzaPreavviso);
  p("PR").SetAsCurrency(f.FPreavviso);
  p("AC").SetAsCurrency(f.FAltre);
  p("TT").SetAsCurrency(f.FTrattenute);
  p("TOT").SetAsCurrency(f.FTotale);
  p("UL").SetAsCurrency(f.FUltimoLordo);
  p("UC").SetAsCurrency(f.FUltimiContributi);
  p("UN").SetAsCurrency(f.FUltimoNetto);
  // DateOf drops the time, so a settlement worked out at 15:30 carries that day at midnight.
  p("DE").SetAsDateTime(DateOf(Now()));
  q->ExecSQL();
  transazione.Commit();
}

// The three statements take the same parameters and call their result X, so the text is all there
// is to choose. With no rows the sum is NULL, which reads as 0 through AsCurrency.
Currency SommaTFR(TSommaTFR somma, int idRapporto, int anno) {
  const TIstruzioneSql* istruzione = &kTFRQuoteAnno;
  switch (somma) {
    case TSommaTFR::MaturatoPrima: istruzione = &kTFRMaturatoPrima; break;
    case TSommaTFR::ErogatoPrima: istruzione = &kTFRErogatoPrima; break;
    // QuoteAnno keeps the starting pointer. With no default branch a compiler can warn about a new
    // sum that has no case; without one it would read the year's accruals.
    case TSommaTFR::QuoteAnno: break;
  }
  const auto query = Aperta(PerAnno(*istruzione, idRapporto, anno));
  return query->FieldByName("X")->AsCurrency();
}

// Deletes by relationship and year before inserting, so saving a year twice leaves one row and
// kRivalutazioniNette does not count it double. fondo.QuoteAnno is not stored; kTFRQuoteAnno sums
// it from the payslips.
void RegistraRivalutazioneTFR(int idRapporto, int anno, const TFondoTFR& fondo) {
  PerAnno(kEliminaRivalutazione, idRapporto, anno)->ExecSQL();
  const auto inserisci = PerAnno(kInserisciRivalutazione, idRapporto, anno);
  inserisci->ParamByName("FI").SetAsCurrency(fondo.FondoIniziale);
  inserisci->ParamByName("IST").SetAsFloat(fondo.Indice);
  inserisci->ParamByName("CO").SetAsFloat(fondo.Coeff);
  inserisci->ParamByName("R").SetAsCurrency(fondo.Rivalutazione);
  inserisci->ParamByName("IMP").SetAsCurrency(fondo.Imposta);
  inserisci->ParamByName("FF").SetAsCurrency(fondo.FondoFinale);
  inserisci->ExecSQL();
}

// Adds a row at each call, so repeating it counts the advance twice. The yearly sums filter on
// `anno`, not `data`: an advance filed under 2023 enters the sum of earlier years from 2024 on,
// whatever its date.
void RegistraAnticipoTFR(int idRapporto, TDateTime data, int anno, Currency importo) {
  const auto query = PerAnno(kInserisciAnticipo, idRapporto, anno);
  query->ParamByName("D").SetAsDate(data);
  query->ParamByName("I").SetAsCurrency(importo);
  query->ExecSQL();
}

std::unique_ptr<TOrvQuery> ApriLetteraCessazione(int idRapporto) {
  return Aperta(PerID(kLettera, idRapporto));
}
std::unique_ptr<TOrvQuery> ApriStampaLiquidazione(int idRapporto) {
  return Aperta(PerID(kStampa, idRapporto));
}
std::unique_ptr<TOrvQuery> ApriPostoLettera(int idRapporto) {
  return Aperta(PerID(kPostoLettera, idRapporto));
}

// Both end dates are included, and one record comes back even when no settlement falls between
// them.
std::unique_ptr<TOrvQuery> ApriSommeLiquidazioni(int idRapporto, TDateTime dal, TDateTime al) {
  auto q = PerID(kSomme, idRapporto);
  q->ParamByName("D1").SetAsDate(dal);
  q->ParamByName("D2").SetAsDate(al);
  return Aperta(std::move(q));
}

// An empty query means that the relationship has no stored settlement, which is not the same as a
// stored amount of 0.
std::unique_ptr<TOrvQuery> ApriTFRLiquidato(int idRapporto) {
  return Aperta(PerID(kTFRLiquidato, idRapporto));
}

}  // namespace orv
