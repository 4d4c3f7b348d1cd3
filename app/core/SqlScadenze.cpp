/*
 * Reads and writes the SCADENZE rows, and reads from the relationships and quarterly contributions
 * the dates that deadlines depend on. Automatic rows carry an origin and a key, by which they can
 * be found and updated again; manual rows are written without a key. Each function picks a
 * constant statement, binds its parameters by name and then opens, executes or counts it. Only
 * TInserimentoScadenze keeps a query from one call to the next.
 */
#include "app/core/SqlScadenze.h"

#include "app/core/IstruzioniSql.h"
#include "platform/data/Field.h"

namespace orv {

namespace {

// The manual insert sets no CHIAVE_ORIGINE, so this condition is what keeps manual deadlines apart
// from the automatic ones.
const TIstruzioneSql kConOrigine{
    "Scadenze.ConOrigine",
    "SELECT ID,ORIGINE,CHIAVE_ORIGINE,ESEGUITO,DATA_ESECUZIONE FROM SCADENZE WHERE "
    "CHIAVE_ORIGINE IS NOT NULL"};
// The two conditions catch different rows. For 2025, a quarter of 2024 due in January 2025 comes
// in by its due date, and a quarter of 2025 due in January 2026 by its ANNO. A row that meets both
// is still returned once.
const TIstruzioneSql kTrimestriAnno{
    "Scadenze.TrimestriAnno",
    "SELECT ID,IDRAPPORTO,TRIMESTRE,DATA_SCADENZA,PAGATO,DATA_PAGAMENTO,TOTALE FROM "
    "CONTRIBUTI_TRIMESTRALI WHERE ANNO=:A OR EXTRACT(YEAR FROM DATA_SCADENZA)=:A"};
const TIstruzioneSql kTermini{
    "Scadenze.Termini",
    "SELECT ID,DATA_TERMINE FROM RAPPORTI_LAVORO WHERE TEMPO_DETERMINATO=True AND DATA_TERMINE "
    "IS NOT NULL"};
const TIstruzioneSql kProve{
    "Scadenze.Prove",
    "SELECT ID,DATA_ASSUNZIONE,GIORNI_PROVA FROM RAPPORTI_LAVORO WHERE DATA_ASSUNZIONE IS NOT "
    "NULL AND GIORNI_PROVA>0"};
// Two periods overlap when each starts no later than the other ends. For 1 to 30 June, a
// relationship hired on 30 June or ended on 1 June is in, while one ended on 31 May is out. No
// termination date means still running.
const TIstruzioneSql kInVigore{
    "Scadenze.RapportiInVigore",
    "SELECT ID FROM RAPPORTI_LAVORO WHERE DATA_ASSUNZIONE IS NOT NULL AND "
    "DATA_ASSUNZIONE<=:FINE AND (DATA_CESSAZIONE IS NULL OR DATA_CESSAZIONE>=:INIZIO)"};
const TIstruzioneSql kInserisciAutomatica{
    "Scadenze.InserisciAutomatica",
    "INSERT INTO SCADENZE (IDRAPPORTO,DATA_SCADENZA,TIPO,DESCRIZIONE,ESEGUITO,NOTE,ORIGINE,"
    "CHIAVE_ORIGINE) VALUES (:R,:D,:T,:DS,False,'',:O,:C)"};
const TIstruzioneSql kEseguita{"Scadenze.Eseguita",
                               "UPDATE SCADENZE SET ESEGUITO=True,DATA_ESECUZIONE=:DP WHERE ID=:I"};
// Clears the date together with the flag, so that a reopened deadline does not keep the day it was
// once done.
const TIstruzioneSql kRiaperta{"Scadenze.Riaperta",
                               "UPDATE SCADENZE SET ESEGUITO=False,DATA_ESECUZIONE=NULL WHERE ID=:I"};
const TIstruzioneSql kEseguiteOrigine{
    "Scadenze.EseguiteOrigine",
    "UPDATE SCADENZE SET ESEGUITO=True,DATA_ESECUZIONE=:DP WHERE ORIGINE=:O AND CHIAVE_ORIGINE=:C"};
const TIstruzioneSql kRiaperteOrigine{
    "Scadenze.RiaperteOrigine",
    "UPDATE SCADENZE SET ESEGUITO=False,DATA_ESECUZIONE=NULL WHERE ORIGINE=:O AND CHIAVE_ORIGINE=:C"};

// The calendar's list: one text for each choice of relationship (all or one) and state (all or
// the open ones).
const std::string kElencoDa =
    "SELECT S.*,D.COGNOME AS DC,D.NOME AS DN,L.COGNOME AS LC,L.NOME AS LN FROM SCADENZE S LEFT "
    "JOIN RAPPORTI_LAVORO R ON R.ID=S.IDRAPPORTO LEFT JOIN DATORI D ON D.ID=R.IDDATORE LEFT "
    "JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO WHERE EXTRACT(YEAR FROM S.DATA_SCADENZA)=:A";
// This piece and the next start with a space and AND because they are appended straight after the
// WHERE condition that ends kElencoDa. The order must come last.
const std::string kDelRapporto = " AND S.IDRAPPORTO=:R";
// A row whose ESEGUITO was never set counts as open, as it does in the dashboard's counts.
const std::string kDaFare = " AND (S.ESEGUITO=False OR S.ESEGUITO IS NULL)";
const std::string kOrdine = " ORDER BY S.DATA_SCADENZA,S.TIPO";
// These four are joined from the strings above when the program starts. Constants of one unit are
// initialised in the order they are written, so the pieces must stay above the statements that use
// them.
const TIstruzioneSql kElenco{"Scadenze.Elenco", kElencoDa + kOrdine};
const TIstruzioneSql kElencoDaFare{"Scadenze.ElencoDaFare", kElencoDa + kDaFare + kOrdine};
const TIstruzioneSql kElencoRapporto{"Scadenze.ElencoRapporto", kElencoDa + kDelRapporto + kOrdine};
const TIstruzioneSql kElencoRapportoDaFare{"Scadenze.ElencoRapportoDaFare",
                                           kElencoDa + kDelRapporto + kDaFare + kOrdine};

const TIstruzioneSql kInserisciManuale{
    "Scadenze.InserisciManuale",
    "INSERT INTO SCADENZE (IDRAPPORTO,DATA_SCADENZA,TIPO,DESCRIZIONE,ESEGUITO,ORIGINE) VALUES "
    "(:R,:D,'Manuale',:DS,False,'MANUALE')"};
// The dashboard's counts leave out a deadline without a date, which no year's list shows (a NULL
// date would pass "<=" and "<").
const TIstruzioneSql kEntro{
    "Scadenze.Entro",
    "SELECT COUNT(*) AS N FROM SCADENZE WHERE (ESEGUITO=False OR ESEGUITO IS NULL) "
    "AND DATA_SCADENZA IS NOT NULL AND DATA_SCADENZA<=:D"};
// The comparison is strict, so a deadline due today is not yet overdue. On 10 March, one due on
// the 9th is counted here and also by kEntro for the 10th, while one due on the 10th is counted
// only by kEntro.
const TIstruzioneSql kScadute{
    "Scadenze.Scadute",
    "SELECT COUNT(*) AS N FROM SCADENZE WHERE (ESEGUITO=False OR ESEGUITO IS NULL) "
    "AND DATA_SCADENZA IS NOT NULL AND DATA_SCADENZA<:OGGI"};

// Creates the query and binds its one date, leaving it unopened so that the caller can set the
// remaining parameters first. `nome` must be a parameter of that statement.
std::unique_ptr<TOrvQuery> ConData(const TIstruzioneSql& istruzione, const char* nome, TDateTime data) {
  auto q = CreaQuery(istruzione);
  q->ParamByName(nome).SetAsDate(data);
  return q;
}

}  // namespace

const std::vector<const TIstruzioneSql*>& IstruzioniScadenze() {
  // Holds the addresses of the unit's statements, filled by hand: a statement added above must be
  // added here too.
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kConOrigine,   &kTrimestriAnno,     &kTermini,          &kProve,
      &kInVigore,     &kInserisciAutomatica, &kEseguita,       &kRiaperta,
      &kEseguiteOrigine, &kRiaperteOrigine, &kElenco,          &kElencoDaFare,
      &kElencoRapporto, &kElencoRapportoDaFare, &kInserisciManuale, &kEntro,
      &kScadute};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> ApriScadenzeConOrigine() { return Aperta(CreaQuery(kConOrigine)); }

std::unique_ptr<TOrvQuery> ApriTrimestriAnno(int anno) {
  auto q = CreaQuery(kTrimestriAnno);
  q->ParamByName("A").SetAsInteger(anno);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriTerminiRapporti() { return Aperta(CreaQuery(kTermini)); }

std::unique_ptr<TOrvQuery> ApriProveRapporti() { return Aperta(CreaQuery(kProve)); }

std::unique_ptr<TOrvQuery> ApriRapportiInVigore(TDateTime inizio, TDateTime fine) {
  auto q = ConData(kInVigore, "FINE", fine);
  q->ParamByName("INIZIO").SetAsDate(inizio);
  return Aperta(std::move(q));
}

void TInserimentoScadenze::Inserisci(int idRapporto, TDateTime data, const std::string& tipo,
                                     const std::string& descrizione, const std::string& origine,
                                     const std::string& chiave) {
  // Created at the first insertion, so a pass that adds nothing creates no query. Later calls
  // reuse it and set all six parameters again, which keeps values of the previous deadline from
  // carrying over.
  if (!FQ) FQ = CreaQuery(kInserisciAutomatica);
  FQ->ParamByName("R").SetAsInteger(idRapporto);
  FQ->ParamByName("D").SetAsDate(data);
  FQ->ParamByName("T").SetAsString(tipo);
  FQ->ParamByName("DS").SetAsString(descrizione);
  FQ->ParamByName("O").SetAsString(origine);
  FQ->ParamByName("C").SetAsString(chiave);
  FQ->ExecSQL();
}

void ImpostaStatoScadenza(int idScadenza, std::optional<TDateTime> eseguita) {
  // The presence of a date chooses the statement. The reopening one has no :DP to bind, as it
  // writes NULL itself.
  const auto q = eseguita ? ConData(kEseguita, "DP", *eseguita) : CreaQuery(kRiaperta);
  q->ParamByName("I").SetAsInteger(idScadenza);
  q->ExecSQL();
}

void ImpostaStatoScadenzeOrigine(const std::string& origine, const std::string& chiave,
                                 std::optional<TDateTime> eseguita) {
  // Same choice as for a single deadline, but origin and key may match several rows or none, and
  // one execution updates all that match.
  const auto q = eseguita ? ConData(kEseguiteOrigine, "DP", *eseguita) : CreaQuery(kRiaperteOrigine);
  q->ParamByName("O").SetAsString(origine);
  q->ParamByName("C").SetAsString(chiave);
  q->ExecSQL();
}

std::unique_ptr<TOrvQuery> ApriElencoScadenze(int anno, int idRapporto, bool soloDaFare) {
  // Relationship 7 with only the open ones gives kElencoRapportoDaFare; 0 with all states gives
  // kElenco. The test on `idRapporto` here must agree with the one that binds :R below, because
  // only the two relationship texts have that parameter.
  const TIstruzioneSql& istruzione = idRapporto != 0 ? (soloDaFare ? kElencoRapportoDaFare : kElencoRapporto)
                                                     : (soloDaFare ? kElencoDaFare : kElenco);
  auto q = CreaQuery(istruzione);
  q->ParamByName("A").SetAsInteger(anno);
  if (idRapporto != 0) q->ParamByName("R").SetAsInteger(idRapporto);
  return Aperta(std::move(q));
}

void InserisciScadenzaManuale(int idRapporto, TDateTime data, const std::string& descrizione) {
  const auto q = ConData(kInserisciManuale, "D", data);
  // A 0 is stored as it is. The calendar's left joins still list such a deadline, with the names
  // empty.
  q->ParamByName("R").SetAsInteger(idRapporto);
  q->ParamByName("DS").SetAsString(descrizione);
  q->ExecSQL();
}

int ScadenzeEntro(TDateTime data) { return ContaN(ConData(kEntro, "D", data)); }

int ScadenzeScadute(TDateTime oggi) { return ContaN(ConData(kScadute, "OGGI", oggi)); }

}  // namespace orv
