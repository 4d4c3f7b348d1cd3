/*
 * Holds the SQL for the reference tables as named constants and runs it through small functions
 * that bind the parameters. Calls take one of three shapes: a list query handed back closed for
 * the caller to open, a lookup handed back already opened, or a write or count carried out on the
 * spot. No query is kept between calls, since each call that needs one gets its own from
 * CreaQuery. Parameters are bound by name, so a name changed in a statement must be changed in the
 * function that sets it too.
 */
#include "app/core/SqlRiferimenti.h"

#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

const TIstruzioneSql kLivelli{"Riferimenti.Livelli", "SELECT CODICE, DESCRIZIONE FROM LIVELLI ORDER BY ORDINE"};
// Both ends of the validity period are inclusive, and a row without DATA_FINE is still running.
// Periods may overlap: with one open row from January of last year and another from January of
// this year, a date in March of this year matches both, and the descending order puts this year's
// row first.
const TIstruzioneSql kMinimoCCNL{"Riferimenti.MinimoCCNL",
    "SELECT DECORRENZA,MINIMO,INDENNITA FROM RETRIBUZIONI_CCNL WHERE LIVELLO=:L AND TIPO=:T AND "
    "TIPO_RETRIBUZIONE=:TR AND DECORRENZA<=:D AND (DATA_FINE IS NULL OR DATA_FINE>=:D) AND "
    "ATTIVA=True ORDER BY DECORRENZA DESC"};
// An ANNO_DAL of 0 means no first year, and an ANNO_AL of NULL or 0 means no last one. Both bounds
// are inclusive: a holiday with 2020 and 2024 is returned for 2024 but not for 2025. Movable
// holidays are left out.
const TIstruzioneSql kFestivitaFissa{
    "Riferimenti.FestivitaFissa",
    "SELECT GIORNO,DESCRIZIONE FROM FESTIVITA WHERE ATTIVA=True AND MOBILE=False AND MESE=:M AND "
    "(ANNO_DAL=0 OR ANNO_DAL<=:A) AND (ANNO_AL IS NULL OR ANNO_AL=0 OR ANNO_AL>=:A)"};
const TIstruzioneSql kCausaliPresenza{
    "Riferimenti.CausaliPresenza",
    "SELECT ID,CODICE,DESCRIZIONE,RETRIBUITA,ORE_CONTRIBUTIVE,INCIDE_FERIE,INCIDE_13,INCIDE_TFR,"
    "ATTIVA,ORDINE FROM CAUSALI_PRESENZA ORDER BY ORDINE,CODICE"};
const TIstruzioneSql kFestivita{
    "Riferimenti.Festivita",
    "SELECT ID,DESCRIZIONE,GIORNO,MESE,ANNO_DAL,ANNO_AL,MOBILE,NAZIONALE,PATRONO,ATTIVA "
    "FROM FESTIVITA ORDER BY MESE,GIORNO,DESCRIZIONE"};
// The star makes the list follow the table: a column added to TIPI_VOCE_PAGA appears here unasked,
// unlike in the two lists above, which name their columns.
const TIstruzioneSql kVociPaga{"Riferimenti.VociPaga", "SELECT * FROM TIPI_VOCE_PAGA ORDER BY ORDINE, CODICE"};
const TIstruzioneSql kContributiDomestici{
    "Riferimenti.ContributiDomestici",
    "SELECT * FROM CONTRIBUTI_DOMESTICI ORDER BY ANNO DESC,TEMPO_DETERMINATO,TIPO_FASCIA,CUAF DESC"};
// Uses the same parameter names as kAggiornaVocePaga, which lets SalvaVocePaga bind both with one
// sequence of calls. A column added to one statement belongs in the other as well.
const TIstruzioneSql kInserisciVocePaga{
    "Riferimenti.InserisciVocePaga",
    "INSERT INTO TIPI_VOCE_PAGA (CODICE,DESCRIZIONE,TIPO,UNITA,ALIQUOTA,AUTOMATICA,IMPONIBILE_INPS,"
    "INCIDE_FERIE,INCIDE_13,INCIDE_TFR,ATTIVA,ORDINE,NOTE) "
    "VALUES (:C,:D,:T,:U,:A,:AU,:I,:F,:R,:TF,:AT,:O,:N)"};
const TIstruzioneSql kAggiornaVocePaga{
    "Riferimenti.AggiornaVocePaga",
    "UPDATE TIPI_VOCE_PAGA SET CODICE=:C,DESCRIZIONE=:D,TIPO=:T,UNITA=:U,ALIQUOTA=:A,AUTOMATICA=:AU,"
    "IMPONIBILE_INPS=:I,INCIDE_FERIE=:F,INCIDE_13=:R,INCIDE_TFR=:TF,ATTIVA=:AT,ORDINE=:O,NOTE=:N "
    "WHERE ID=:ID"};
const TIstruzioneSql kEliminaVocePaga{"Riferimenti.EliminaVocePaga", "DELETE FROM TIPI_VOCE_PAGA WHERE ID=:ID"};
// Inactive rows do not count as equals here, so a retired row may share its terms with an active
// one. The last condition keeps a row being edited from matching itself.
const TIstruzioneSql kRigheCCNLUguali{
    "Riferimenti.RigheCCNLUguali",
    "SELECT COUNT(*) AS N FROM RETRIBUZIONI_CCNL WHERE LIVELLO=:L AND TIPO=:T AND "
    "TIPO_RETRIBUZIONE=:TR AND DECORRENZA=:D AND ATTIVA=True AND ID<>:ID"};
// Unlike the pay table's count, this one has no test of an active flag: every stored band with the
// same four values counts.
const TIstruzioneSql kFasceUguali{
    "Riferimenti.FasceUguali",
    "SELECT COUNT(*) AS N FROM CONTRIBUTI_DOMESTICI WHERE ANNO=:A AND TIPO_FASCIA=:F AND "
    "TEMPO_DETERMINATO=:TD AND CUAF=:CU AND ID<>:ID"};

const TIstruzioneSql& Elenco(TElencoRiferimento elenco) {
  switch (elenco) {
    case TElencoRiferimento::CausaliPresenza: return kCausaliPresenza;
    case TElencoRiferimento::Festivita: return kFestivita;
    case TElencoRiferimento::VociPaga: return kVociPaga;
    case TElencoRiferimento::ContributiDomestici: return kContributiDomestici;
  }
  // Reached only by a value outside the enumeration, since the switch covers each of its names.
  return kCausaliPresenza;
}

}  // namespace

const std::vector<const TIstruzioneSql*>& IstruzioniRiferimenti() {
  // Built on the first call and kept for the rest of the run. It holds addresses, not copies, and
  // is filled by hand: a new statement of this unit must be added here to be part of the list.
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kLivelli,  &kMinimoCCNL,         &kFestivitaFissa,    &kCausaliPresenza,  &kFestivita,
      &kVociPaga, &kContributiDomestici, &kInserisciVocePaga, &kAggiornaVocePaga, &kEliminaVocePaga,
      &kRigheCCNLUguali, &kFasceUguali};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> QueryElenco(TElencoRiferimento elenco) { return CreaQuery(Elenco(elenco)); }

void RipristinaElenco(TOrvQuery& query, TElencoRiferimento elenco) {
  // The query is closed before its text is replaced, and stays closed. Any other text the caller
  // had given it, such as a filtered one, is lost.
  query.Close();
  query.SetSQL(Elenco(elenco).Testo);
}

void SalvaVocePaga(int id, const TVocePaga& voce) {
  const auto q = CreaQuery(id == 0 ? kInserisciVocePaga : kAggiornaVocePaga);
  q->ParamByName("C").SetAsString(voce.Codice);
  q->ParamByName("D").SetAsString(voce.Descrizione);
  q->ParamByName("T").SetAsString(voce.Tipo);
  q->ParamByName("U").SetAsString(voce.Unita);
  q->ParamByName("A").SetAsFloat(voce.Aliquota);
  q->ParamByName("AU").SetAsBoolean(voce.Automatica);
  q->ParamByName("I").SetAsBoolean(voce.ImponibileINPS);
  q->ParamByName("F").SetAsBoolean(voce.IncideFerie);
  q->ParamByName("R").SetAsBoolean(voce.Incide13);
  q->ParamByName("TF").SetAsBoolean(voce.IncideTFR);
  q->ParamByName("AT").SetAsBoolean(voce.Attiva);
  q->ParamByName("O").SetAsInteger(voce.Ordine);
  q->ParamByName("N").SetAsString(voce.Note);
  // Only the update has an :ID parameter; the insert names no ID column, so there is nothing to
  // bind for a new row.
  if (id != 0) q->ParamByName("ID").SetAsInteger(id);
  q->ExecSQL();
}

void EliminaVocePaga(int id) {
  const auto query = CreaQuery(kEliminaVocePaga);
  query->ParamByName("ID").SetAsInteger(id);
  query->ExecSQL();
}

std::unique_ptr<TOrvQuery> QueryLivelli() { return CreaQuery(kLivelli); }

std::unique_ptr<TOrvQuery> ApriMinimoCCNL(const std::string& livello, const std::string& tipo,
                                          const std::string& tipoRetribuzione, TDateTime data) {
  auto query = CreaQuery(kMinimoCCNL);
  query->ParamByName("L").SetAsString(livello);
  query->ParamByName("T").SetAsString(tipo);
  query->ParamByName("TR").SetAsString(tipoRetribuzione);
  query->ParamByName("D").SetAsDate(data);
  query->Open();
  return query;
}

std::unique_ptr<TOrvQuery> ApriFestivitaFisse(int mese, int anno) {
  auto query = CreaQuery(kFestivitaFissa);
  query->ParamByName("M").SetAsInteger(mese);
  query->ParamByName("A").SetAsInteger(anno);
  query->Open();
  return query;
}

int ContaRigheCCNLUguali(const std::string& livello, const std::string& tipo,
                         const std::string& tipoRetribuzione, TDateTime decorrenza, int id) {
  auto query = CreaQuery(kRigheCCNLUguali);
  query->ParamByName("L").SetAsString(livello);
  query->ParamByName("T").SetAsString(tipo);
  query->ParamByName("TR").SetAsString(tipoRetribuzione);
  query->ParamByName("D").SetAsDate(decorrenza);
  query->ParamByName("ID").SetAsInteger(id);
  // The query is handed over unopened and is no longer usable here. ContaN works on the count that
  // the statement names N.
  return ContaN(std::move(query));
}

int ContaFasceUguali(int anno, const std::string& fascia, bool tempoDeterminato, bool cuaf, int id) {
  auto query = CreaQuery(kFasceUguali);
  query->ParamByName("A").SetAsInteger(anno);
  query->ParamByName("F").SetAsString(fascia);
  query->ParamByName("TD").SetAsBoolean(tempoDeterminato);
  query->ParamByName("CU").SetAsBoolean(cuaf);
  // With 0 the condition ID<>0 excludes no stored band numbered from 1. When band 12 is edited and
  // keeps its values, it is skipped and only its doubles are counted.
  query->ParamByName("ID").SetAsInteger(id);
  return ContaN(std::move(query));
}

}  // namespace orv
