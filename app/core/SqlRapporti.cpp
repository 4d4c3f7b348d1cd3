/*
 * Holds the SQL for employment relationships, from pick lists and document data to saving,
 * changing and deleting them, and the functions that run it. A call typically takes a
 * relationship's ID, binds it through PerID or ApriPerID, and gives back an opened query that the
 * caller owns, or runs the statement. Longer statements are put together from shared text
 * fragments during start-up, and those defined here must stand above their users, because objects
 * in one source file are initialised in order. The two writes that touch several tables,
 * EliminaRapportoConRighe and RegistraVariazione, each run in a transaction. IstruzioniRapporti
 * gathers the addresses of the statements, including the deletes generated from
 * kTabelleDelRapporto.
 */
#include "app/core/SqlRapporti.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "app/core/DM.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/ModificaAnagrafica.h"
#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

// A relationship with its employer D and its worker L, either of them perhaps gone.
const std::string kRapportoConParti =
    " FROM RAPPORTI_LAVORO R LEFT JOIN DATORI D ON D.ID=R.IDDATORE LEFT JOIN DOMESTICI L ON "
    "L.ID=R.IDDOMESTICO";

// The common head of the pick lists: ID, hiring date and the two names as DC, DN, LC and LN. It
// ends after the joins, so a user may add a WHERE on R, D or L, an ORDER BY, or both in that
// order.
const std::string kColonneScelta = std::string("SELECT R.ID,R.DATA_ASSUNZIONE,") + kCognomeDatore +
                                   " AS DC,D.NOME AS DN," + kCognomeLavoratore +
                                   " AS LC,L.NOME AS LN" + kRapportoConParti;

const TIstruzioneSql kScelta{"Rapporti.Scelta", kColonneScelta + " ORDER BY L.COGNOME,L.NOME"};
// The condition goes between the joins and the ordering; apart from it this is the same list as
// kScelta.
const TIstruzioneSql kSceltaMesiAperti{
    "Rapporti.SceltaMesiAperti",
    kColonneScelta + " WHERE " + kRapportiConMesiAperti + " ORDER BY L.COGNOME,L.NOME"};
// The hiring date breaks ties between rows with the same worker's name, the latest first: one
// hired in 2019 and again in 2023 shows 2023 above 2019.
const TIstruzioneSql kSceltaPerLavoratore{
    "Rapporti.SceltaPerLavoratore", kColonneScelta + " ORDER BY L.COGNOME,L.NOME,R.DATA_ASSUNZIONE DESC"};
// Orders by ID and not by hiring date, so a relationship entered last comes first even if its
// hiring lies years back.
const TIstruzioneSql kSceltaPiuRecenti{"Rapporti.SceltaPiuRecenti", kColonneScelta + " ORDER BY R.ID DESC"};
const TIstruzioneSql kSceltaPerDatore{
    "Rapporti.SceltaPerDatore", kColonneScelta + " ORDER BY D.COGNOME,D.NOME,L.COGNOME,L.NOME"};
const TIstruzioneSql kSceltaUltimeAssunzioni{"Rapporti.SceltaUltimeAssunzioni",
                                             kColonneScelta + " ORDER BY R.DATA_ASSUNZIONE DESC"};

// The relationships' own list shows every row, one whose employer or worker was deleted too
// (named as gone), so that it can still be seen, corrected or deleted.
const TIstruzioneSql kElenco{
    "Rapporti.Elenco",
    std::string("SELECT R.*,TRIM(COALESCE(") + kCognomeDatore +
        ",'') || ' ' || COALESCE(D.NOME,'')) AS DATORE,TRIM(COALESCE(" + kCognomeLavoratore +
        ",'') || ' ' || COALESCE(L.NOME,'')) AS LAVORATORE" + kRapportoConParti +
        " ORDER BY R.ID DESC"};
// Uses the same parameter names as kAggiorna, except for :ID, which only the update has.
// SalvaRapporto binds both with one run of assignments, so a column added here needs its parameter
// in the update and in that function as well.
const TIstruzioneSql kInserisci{"Rapporti.Inserisci",
    "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,LIVELLO,CONVIVENTE,"
    "TIPO_ORARIO,TIPO_RETRIBUZIONE,ORE_SETTIMANALI,GIORNI_SETTIMANALI,PAGA_ORARIA,PAGA_MENSILE,"
    "SUPERMINIMO,ALTRE_INDENNITA,ATTIVO,TEMPO_DETERMINATO,CUAF,MODALITA_13,MODALITA_PAGAMENTO,"
    "DATA_CESSAZIONE,MOTIVO_CESSAZIONE,USA_TABELLA_CCNL,MINIMO_CCNL,INDENNITA_CCNL,MANSIONE,"
    "CODICE_RAPPORTO_INPS,GIORNI_PROVA,DATA_TERMINE,CONDIZIONI_PARTICOLARI) VALUES (:IDDATORE,"
    ":IDDOMESTICO,:DATA,:LIVELLO,:CONVIVENTE,:TIPO_ORARIO,:TIPO_RETR,:ORE,:GIORNI,:PAGA_ORA,"
    ":PAGA_MESE,:SUPER,:IND,:ATTIVO,:TD,:CUAF,:M13,:MPAG,:CESS,:MOT,:UCCNL,:MINCCNL,:INDCCNL,"
    ":MANSIONE,:CODINPS,:PROVA,:TERMINE,:CONDIZIONI)"};
const TIstruzioneSql kAggiorna{"Rapporti.Aggiorna",
    "UPDATE RAPPORTI_LAVORO SET IDDATORE=:IDDATORE,IDDOMESTICO=:IDDOMESTICO,DATA_ASSUNZIONE=:DATA,"
    "LIVELLO=:LIVELLO,CONVIVENTE=:CONVIVENTE,TIPO_ORARIO=:TIPO_ORARIO,TIPO_RETRIBUZIONE=:TIPO_RETR,"
    "ORE_SETTIMANALI=:ORE,GIORNI_SETTIMANALI=:GIORNI,PAGA_ORARIA=:PAGA_ORA,PAGA_MENSILE=:PAGA_MESE,"
    "SUPERMINIMO=:SUPER,ALTRE_INDENNITA=:IND,ATTIVO=:ATTIVO,TEMPO_DETERMINATO=:TD,CUAF=:CUAF,"
    "MODALITA_13=:M13,MODALITA_PAGAMENTO=:MPAG,DATA_CESSAZIONE=:CESS,MOTIVO_CESSAZIONE=:MOT,"
    "USA_TABELLA_CCNL=:UCCNL,MINIMO_CCNL=:MINCCNL,INDENNITA_CCNL=:INDCCNL,MANSIONE=:MANSIONE,"
    "CODICE_RAPPORTO_INPS=:CODINPS,GIORNI_PROVA=:PROVA,DATA_TERMINE=:TERMINE,"
    "CONDIZIONI_PARTICOLARI=:CONDIZIONI WHERE ID=:ID"};
// Removes the relationship's own row only; EliminaRapportoConRighe first runs the deletes for the
// tables that go with it.
const TIstruzioneSql kElimina{"Rapporti.Elimina", "DELETE FROM RAPPORTI_LAVORO WHERE ID=:ID"};
const TIstruzioneSql kRapporto{"Rapporti.Rapporto", "SELECT * FROM RAPPORTI_LAVORO WHERE ID=:ID"};
// R.* brings the relationship's columns under their own names, while the people's columns get
// aliases, since DATORI and DOMESTICI share names such as COGNOME and NOME and a reader by name
// could not tell them apart.
const TIstruzioneSql kRapportoConPersone{
    "Rapporti.RapportoConPersone",
    std::string("SELECT R.*,D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DIND,D.CAP AS "
                "DCAP,D.COMUNE AS COMUNE_DAT,D.PROVINCIA AS DPROV,D.TELEFONO AS DTEL,D.EMAIL AS DEMAIL,"
                "L.COGNOME AS LC,L.NOME AS LN,L.CODICEFISCALE AS LCF,L.INDIRIZZO AS LIND,L.CAP AS LCAP,"
                "L.COMUNE AS LCOM,L.PROVINCIA AS LPROV,L.TELEFONO AS LTEL,L.EMAIL AS LEMAIL FROM ") +
        kRapportoDatoreLavoratore + " WHERE R.ID=:ID"};
// An inner join, unlike the pick lists: a relationship whose worker is gone gives no row at all,
// so the reader has to check for an empty result.
const TIstruzioneSql kLavoratore{
    "Rapporti.Lavoratore",
    "SELECT L.COGNOME AS LC,L.NOME AS LN FROM RAPPORTI_LAVORO R JOIN DOMESTICI L ON "
    "L.ID=R.IDDOMESTICO WHERE R.ID=:ID"};
const TIstruzioneSql kNomiPersone{
    "Rapporti.NomiPersone",
    std::string("SELECT D.COGNOME AS DC,D.NOME AS DN,L.COGNOME AS LC,L.NOME AS LN FROM ") +
        kRapportoDatoreLavoratore + " WHERE R.ID=:ID"};
// Latest change first; when two start on the same date, the one with the higher ID comes first.
const TIstruzioneSql kStorico{"Rapporti.Storico",
    "SELECT ID,DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_NEW,MANSIONE_NEW,ORE_NEW,PAGA_MENSILE_NEW,"
    "PAGA_ORARIA_NEW,NOTE FROM STORICO_RAPPORTO WHERE IDRAPPORTO=:ID ORDER BY DATA_DECORRENZA DESC,"
    "ID DESC"};
// Each term is stored twice, before (_PRE) and after (_NEW) the change. The parameters for the new
// values bear the same names as in kAggiornaTermini, which lets RegistraVariazione fill both
// statements in one loop.
const TIstruzioneSql kInserisciVariazione{"Rapporti.InserisciVariazione",
    "INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_PRE,"
    "LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW,ORE_PRE,ORE_NEW,GIORNI_PRE,GIORNI_NEW,PAGA_ORARIA_PRE,"
    "PAGA_ORARIA_NEW,PAGA_MENSILE_PRE,PAGA_MENSILE_NEW,SUPER_PRE,SUPER_NEW,IND_PRE,IND_NEW,CONV_PRE,"
    "CONV_NEW,TEMPO_DET_PRE,TEMPO_DET_NEW,DATA_TERMINE_PRE,DATA_TERMINE_NEW,NOTE,DATA_REGISTRAZIONE) "
    "VALUES (:ID,:D,:T,:LP,:LN,:MP,:MN,:OP,:ON,:GP,:GN,:POP,:PON,:PMP,:PMN,:SP,:SN,:IP,:IN,:CP,:CN,"
    ":TDP,:TDN,:DTP,:DTN,:N,:DR)"};
// Writes only the terms that a change can alter; the parties, the hiring date, the end of the
// relationship and the payment settings keep their values.
const TIstruzioneSql kAggiornaTermini{"Rapporti.AggiornaTermini",
    "UPDATE RAPPORTI_LAVORO SET LIVELLO=:LN,MANSIONE=:MN,ORE_SETTIMANALI=:ON,GIORNI_SETTIMANALI=:GN,"
    "PAGA_ORARIA=:PON,PAGA_MENSILE=:PMN,SUPERMINIMO=:SN,ALTRE_INDENNITA=:IN,CONVIVENTE=:CN,"
    "TEMPO_DETERMINATO=:TDN,DATA_TERMINE=:DTN WHERE ID=:ID"};
const TIstruzioneSql kOrarioContratto{"Rapporti.OrarioContratto",
                                      "SELECT ORE_SETTIMANALI,TIPO_ORARIO FROM RAPPORTI_LAVORO WHERE ID=:ID"};
const TIstruzioneSql kOreSettimanali{"Rapporti.OreSettimanali",
                                     "SELECT ORE_SETTIMANALI FROM RAPPORTI_LAVORO WHERE ID=:ID"};
// The changes that start after a date, the last to undo first: each term before and after.
const TIstruzioneSql kVariazioniDopo{
    "Rapporti.VariazioniDopo",
    "SELECT LIVELLO_PRE,LIVELLO_NEW,ORE_PRE,ORE_NEW,PAGA_ORARIA_PRE,PAGA_ORARIA_NEW,"
    "PAGA_MENSILE_PRE,PAGA_MENSILE_NEW,SUPER_PRE,SUPER_NEW,IND_PRE,IND_NEW,CONV_PRE,CONV_NEW,"
    "TEMPO_DET_PRE,TEMPO_DET_NEW FROM STORICO_RAPPORTO WHERE IDRAPPORTO=:ID AND "
    "DATA_DECORRENZA>:D ORDER BY DATA_DECORRENZA DESC,ID DESC"};
const TIstruzioneSql kCessazione{"Rapporti.Cessazione", "SELECT DATA_CESSAZIONE FROM RAPPORTI_LAVORO WHERE ID=:ID"};
const TIstruzioneSql kTerminiPresenze{
    "Rapporti.TerminiPresenze",
    "SELECT DATA_ASSUNZIONE,DATA_CESSAZIONE,TIPO_RETRIBUZIONE,ORE_SETTIMANALI FROM "
    "RAPPORTI_LAVORO WHERE ID=:ID"};
// The month is tested in the WHERE, so a row comes back only if the employer exists and its
// MESE_PATRONO equals :M. With month 6 stored, asking for 6 gives the day and the name, and asking
// for 7 gives an empty result.
const TIstruzioneSql kPatrono{
    "Rapporti.Patrono",
    "SELECT D.PATRONO,D.GIORNO_PATRONO FROM RAPPORTI_LAVORO R LEFT JOIN DATORI D ON "
    "D.ID=R.IDDATORE WHERE R.ID=:ID AND D.MESE_PATRONO=:M"};

// What the documents read of a relationship and its people.
const std::string kDelRapporto =
    std::string(" FROM ") + kRapportoDatoreLavoratore + " WHERE R.ID=:ID";
const TIstruzioneSql kRiepilogo{
    "Rapporti.Riepilogo",
    "SELECT DATA_ASSUNZIONE,DATA_CESSAZIONE,STATO_RAPPORTO,LIVELLO,MANSIONE FROM RAPPORTI_LAVORO "
    "WHERE ID=:ID"};
// Reads level and duties both before and after each change, where kStorico reads the new values
// alone; the order is the same.
const TIstruzioneSql kVariazioni{
    "Rapporti.Variazioni",
    "SELECT DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_PRE,LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW FROM "
    "STORICO_RAPPORTO WHERE IDRAPPORTO=:ID ORDER BY DATA_DECORRENZA DESC,ID DESC"};
const TIstruzioneSql kSchedaAnnuale{
    "Rapporti.SchedaAnnuale",
    "SELECT D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DI,D.CAP AS DCAP,"
    "D.COMUNE AS DCOM,D.PROVINCIA AS DPROV,L.COGNOME AS LC,L.NOME AS LN,L.CODICEFISCALE AS LCF,"
    "L.INDIRIZZO AS LI,L.CAP AS LCAP,L.COMUNE AS LCOM,L.PROVINCIA AS LPROV,R.DATA_ASSUNZIONE,"
    "R.DATA_CESSAZIONE,R.LIVELLO,R.MANSIONE,R.STATO_RAPPORTO" + kDelRapporto};
const TIstruzioneSql kCodiciFiscali{
    "Rapporti.CodiciFiscali",
    "SELECT D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,L.COGNOME AS LC,L.NOME AS LN,"
    "L.CODICEFISCALE AS LCF" + kDelRapporto};
// The tax codes of an employer and a worker chosen for a relationship, before it is stored.
const TIstruzioneSql kCodiciFiscaliParti{
    "Rapporti.CodiciFiscaliParti",
    "SELECT D.CODICEFISCALE AS DCF,L.CODICEFISCALE AS LCF FROM DATORI D,DOMESTICI L WHERE "
    "D.ID=:DATORE AND L.ID=:LAVORATORE"};
// The record of the documents filed for each relationship, paths under the program folder.
const TIstruzioneSql kDocumentiArchiviati{
    "Rapporti.DocumentiArchiviati",
    "SELECT PERCORSO FROM DOCUMENTI_ARCHIVIATI WHERE IDRAPPORTO=:ID ORDER BY ID"};
// Takes no :ID: it reads the paths of all relationships together, in no set order.
const TIstruzioneSql kPercorsiArchiviati{"Rapporti.PercorsiArchiviati",
                                         "SELECT PERCORSO FROM DOCUMENTI_ARCHIVIATI"};
// The count is named N, as in the other statements whose result goes through ContaN.
const TIstruzioneSql kDocumentoRegistrato{
    "Rapporti.DocumentoRegistrato",
    "SELECT COUNT(*) AS N FROM DOCUMENTI_ARCHIVIATI WHERE IDRAPPORTO=:ID AND PERCORSO=:P"};
const TIstruzioneSql kRegistraDocumento{
    "Rapporti.RegistraDocumento",
    "INSERT INTO DOCUMENTI_ARCHIVIATI (IDRAPPORTO,PERCORSO) VALUES (:ID,:P)"};
const TIstruzioneSql kDatiDocumento{
    "Rapporti.DatiDocumento",
    "SELECT R.CODICE_RAPPORTO_INPS,D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,"
    "L.COGNOME AS LC,L.NOME AS LN,L.CODICEFISCALE AS LCF" + kDelRapporto};
const TIstruzioneSql kCertificazione{
    "Rapporti.Certificazione",
    "SELECT R.DATA_ASSUNZIONE,R.DATA_CESSAZIONE,R.LIVELLO,R.CONVIVENTE,R.ORE_SETTIMANALI,"
    "D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DI,D.CAP AS DCAP,"
    "D.COMUNE AS DCOM,D.PROVINCIA AS DPROV,D.TELEFONO AS DTEL,D.EMAIL AS DEMAIL,L.COGNOME AS "
    "LC,L.NOME AS LN,L.CODICEFISCALE AS LCF,L.INDIRIZZO AS LI,L.CAP AS LCAP,L.COMUNE AS LCOM,"
    "L.PROVINCIA AS LPROV,L.TELEFONO AS LTEL,L.EMAIL AS LEMAIL" + kDelRapporto};
const TIstruzioneSql kPartiContributi{
    "Rapporti.PartiContributi",
    "SELECT D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DI,D.CAP AS DCAP,"
    "D.COMUNE AS DCOM,D.PROVINCIA AS DPROV,L.COGNOME AS LC,L.NOME AS LN,L.CODICEFISCALE AS LCF,"
    "L.INDIRIZZO AS LI,L.CAP AS LCAP,L.COMUNE AS LCOM,L.PROVINCIA AS LPROV,R.LIVELLO" +
        kDelRapporto};
const TIstruzioneSql kDatiAvviso{
    "Rapporti.DatiAvviso",
    "SELECT D.CODICEFISCALE AS DCF, D.COGNOME AS DC, D.NOME AS DN, L.COGNOME AS LC, L.NOME AS LN, "
    "R.CODICE_RAPPORTO_INPS" + kDelRapporto};
// The level's description comes through a LEFT JOIN, so a relationship whose level code is not in
// LIVELLI still gives its row, with LIV_DESC NULL.
const TIstruzioneSql kDatiAssunzione{
    "Rapporti.DatiAssunzione",
    std::string(
        "SELECT R.*, D.COGNOME AS DAT_COG,D.NOME AS DAT_NOM,D.CODICEFISCALE AS DAT_CF,"
        "D.INDIRIZZO AS DAT_IND,D.CAP AS DAT_CAP,D.COMUNE AS DAT_COM,D.PROVINCIA AS DAT_PROV,"
        "L.COGNOME AS LAV_COG,L.NOME AS LAV_NOM,L.CODICEFISCALE AS LAV_CF,L.INDIRIZZO AS LAV_IND,"
        "L.CAP AS LAV_CAP,L.COMUNE AS LAV_COM,L.PROVINCIA AS LAV_PROV,LV.DESCRIZIONE AS LIV_DESC "
        "FROM ") +
        kRapportoDatoreLavoratore + " LEFT JOIN LIVELLI LV ON LV.CODICE=R.LIVELLO WHERE R.ID=:ID"};

// One pass over the month's payslips grouped by relationship, not a look-up per relationship: a
// relationship counts when its group holds none. A relationship without a hiring date has no
// payslip to make and is left out (a NULL date would pass "<=").
const TIstruzioneSql kContaSenzaCedolino{
    "Rapporti.ContaSenzaCedolino",
    "SELECT COUNT(*) AS N FROM (SELECT R.ID FROM RAPPORTI_LAVORO R LEFT JOIN CEDOLINI C ON "
    "C.IDRAPPORTO=R.ID AND C.ANNO=:A AND C.MESE=:M WHERE R.ATTIVO=True AND "
    "R.DATA_ASSUNZIONE IS NOT NULL AND R.DATA_ASSUNZIONE<=:FINE_MESE GROUP BY R.ID HAVING "
    "COUNT(C.ID)=0) X"};
// Both ends count: for 1 March to 31 March, a term on either of those days is included.
// Relationships that are not active are left out, whatever their term.
const TIstruzioneSql kContaTermini{
    "Rapporti.ContaTermini",
    "SELECT COUNT(*) AS N FROM RAPPORTI_LAVORO WHERE ATTIVO=True AND DATA_TERMINE IS NOT NULL "
    "AND DATA_TERMINE>=:OGGI AND DATA_TERMINE<=:FINE"};

// A person's relationships, each with the other party's name, for the message that refuses to
// delete that person.
const TIstruzioneSql kRapportiDelDatore{
    "Rapporti.RapportiDelDatore",
    std::string("SELECT R.ID,R.DATA_ASSUNZIONE,") + kCognomeLavoratore +
        " AS LC,L.NOME AS LN FROM RAPPORTI_LAVORO R LEFT JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO "
        "WHERE R.IDDATORE=:ID ORDER BY R.DATA_ASSUNZIONE,R.ID"};
// The mirror of kRapportiDelDatore: it filters on the worker and names the employer. The LEFT JOIN
// keeps a relationship in the list even when that employer is gone.
const TIstruzioneSql kRapportiDelLavoratore{
    "Rapporti.RapportiDelLavoratore",
    std::string("SELECT R.ID,R.DATA_ASSUNZIONE,") + kCognomeDatore +
        " AS DC,D.NOME AS DN FROM RAPPORTI_LAVORO R LEFT JOIN DATORI D ON D.ID=R.IDDATORE "
        "WHERE R.IDDOMESTICO=:ID ORDER BY R.DATA_ASSUNZIONE,R.ID"};
// Gives the same columns as the pick lists, so a single relationship can be named in the same way
// as a row of a list.
const TIstruzioneSql kRapportoScelto{"Rapporti.RapportoScelto", kColonneScelta + " WHERE R.ID=:ID"};

// Every table of the schema whose rows name a relationship (IDRAPPORTO), and whether those rows
// are the relationship's history.
struct TTabellaDelRapporto {
  // Serves both as the table's name in the SQL and as the name of its column in the count, so it
  // must be a plain identifier.
  const char* Tabella;
  // True keeps the table out of the generated deletes; its rows are still counted.
  bool Storia;
};
// The one source for both the counting statement and the deletes. A new table with an IDRAPPORTO
// column needs an entry here, or its rows would be neither counted nor removed with the
// relationship. Marking it false means that deleting the relationship deletes those rows too.
constexpr TTabellaDelRapporto kTabelleDelRapporto[] = {
    {"CEDOLINI", true},           {"LIQUIDAZIONI_RAPPORTO", true}, {"CONTRIBUTI_TRIMESTRALI", true},
    {"TFR_MOVIMENTI", true},      {"TFR_RIVALUTAZIONI", true},     {"PROGRESSIVI_DOMESTICI", true},
    {"ORARIO_SETTIMANALE", false}, {"PRESENZE", false},            {"STORICO_RAPPORTO", false},
    {"SCADENZE", false},          {"VOCI_CEDOLINO", false},        {"DOCUMENTI_ARCHIVIATI", false}};

// One row while the relationship exists, each column the count of one table's rows naming it.
TIstruzioneSql RigheDelRapporto() {
  std::string testo = "SELECT ";
  for (const TTabellaDelRapporto& t : kTabelleDelRapporto) {
    // "SELECT " is 7 characters long, so a longer text already holds a column and needs a comma
    // before the next; the first table gets none.
    if (testo.size() > 7) testo += ",";
    testo += std::string("(SELECT COUNT(*) FROM ") + t.Tabella + " WHERE IDRAPPORTO=:ID) AS " +
             t.Tabella;
  }
  // The outer FROM makes the result depend on the relationship itself: an ID that does not exist
  // gives no row, while one that exists without dependent rows gives a row of zeros.
  return {"Rapporti.RigheDelRapporto", testo + " FROM RAPPORTI_LAVORO WHERE ID=:ID"};
}
const TIstruzioneSql kRigheDelRapporto = RigheDelRapporto();

// The deletes of the rows that go with a relationship, one per table that is not its history.
std::vector<TIstruzioneSql> EliminazioniRighe() {
  std::vector<TIstruzioneSql> istruzioni;
  // With the table as it stands this yields six deletes, the first named
  // Rapporti.EliminaRighe.ORARIO_SETTIMANALE.
  for (const TTabellaDelRapporto& t : kTabelleDelRapporto)
    if (!t.Storia)
      istruzioni.push_back({std::string("Rapporti.EliminaRighe.") + t.Tabella,
                            std::string("DELETE FROM ") + t.Tabella + " WHERE IDRAPPORTO=:ID"});
  return istruzioni;
}
// IstruzioniRapporti hands out pointers to these elements, so the vector must not change once it
// is built; const ensures that.
const std::vector<TIstruzioneSql> kEliminaRighe = EliminazioniRighe();

// The statement `istruzione` with :ID set to `id`, opened.
std::unique_ptr<TOrvQuery> ApriPerID(const TIstruzioneSql& istruzione, int id) {
  // Ownership passes through Aperta and back to the caller, with the cursor ready to be read.
  return Aperta(PerID(istruzione, id));
}

}  // namespace

// Built in two steps on the first call: the fixed list of named constants, then a copy of it with
// the generated deletes added. Later calls return the same vector.
const std::vector<const TIstruzioneSql*>& IstruzioniRapporti() {
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kScelta, &kSceltaMesiAperti, &kSceltaPerLavoratore, &kSceltaPiuRecenti, &kElenco,
      &kInserisci, &kAggiorna, &kElimina, &kRapporto, &kRapportoConPersone, &kLavoratore,
      &kNomiPersone, &kStorico, &kInserisciVariazione, &kAggiornaTermini, &kOrarioContratto,
      &kOreSettimanali, &kVariazioniDopo, &kCessazione, &kTerminiPresenze, &kPatrono, &kContaSenzaCedolino,
      &kContaTermini, &kSceltaPerDatore, &kSceltaUltimeAssunzioni, &kRiepilogo, &kVariazioni,
      &kSchedaAnnuale, &kCodiciFiscali, &kDatiDocumento, &kCertificazione, &kPartiContributi,
      &kDatiAvviso, &kDatiAssunzione, &kRapportiDelDatore, &kRapportiDelLavoratore,
      &kRapportoScelto, &kRigheDelRapporto, &kCodiciFiscaliParti,
      &kDocumentiArchiviati, &kPercorsiArchiviati, &kDocumentoRegistrato, &kRegistraDocumento};
  static const std::vector<const TIstruzioneSql*> tutte = [] {
    std::vector<const TIstruzioneSql*> elenco = istruzioni;
    // The loop variable must be a reference: a copy would end with each pass and leave its pointer
    // in the list dangling.
    for (const TIstruzioneSql& elimina : kEliminaRighe) elenco.push_back(&elimina);
    return elenco;
  }();
  return tutte;
}

// The choices differ only in their condition and order, not in their columns, so code that reads
// one list can read them all.
const TIstruzioneSql& IstruzioneScelta(TSceltaRapporti scelta) {
  switch (scelta) {
    case TSceltaRapporti::Tutti: return kScelta;
    case TSceltaRapporti::MesiAperti: return kSceltaMesiAperti;
    case TSceltaRapporti::PerLavoratore: return kSceltaPerLavoratore;
    case TSceltaRapporti::PiuRecenti: return kSceltaPiuRecenti;
    case TSceltaRapporti::PerDatore: return kSceltaPerDatore;
    case TSceltaRapporti::UltimeAssunzioni: return kSceltaUltimeAssunzioni;
  }
  // Reached only by a value outside the enumeration, which gets the full list rather than an
  // error.
  return kScelta;
}

void CaricaElenco(TElencoRapporti& elenco, TSceltaRapporti scelta) {
  const auto query = CreaQuery(IstruzioneScelta(scelta));
  // The query is passed on without being opened here, and it is destroyed when this function
  // returns.
  elenco.Carica(*query, NomeRapporto);
}

std::unique_ptr<TOrvQuery> QueryElencoRapporti() { return CreaQuery(kElenco); }

// The text is set again before opening, so the query comes back with the full list even if the
// caller had given it another statement. It is closed first, since the text is replaced between
// two openings.
void RiapriElencoRapporti(TOrvQuery& elenco) {
  elenco.Close();
  elenco.SetSQL(kElenco.Testo);
  elenco.Open();
}

// An `id` of 0 inserts a new relationship, any other value updates that row. The insert returns
// true once it has run; the update returns what TModificaAnagrafica::AggiornaRiga answers, so a
// caller must look at the result before it treats the changes as stored.
bool SalvaRapporto(int id, const TTerminiRapporto& t) {
  const auto query = CreaQuery(id == 0 ? kInserisci : kAggiorna);
  auto p = [&](const char* nome) -> TParam& { return query->ParamByName(nome); };
  // Binds a date that may be absent: no value becomes a NULL that still has the date type, not a
  // zero date.
  const auto data = [&](const char* nome, const std::optional<TDateTime>& valore) {
    if (valore) {
      p(nome).SetAsDate(*valore);
    } else {
      p(nome).SetDataType(ftDate);
      p(nome).Clear();
    }
  };
  // From here to :TERMINE the assignments hold for insert and update alike; only :ID, further
  // down, belongs to the update alone.
  p("IDDATORE").SetAsInteger(t.IdDatore);
  p("IDDOMESTICO").SetAsInteger(t.IdDomestico);
  p("DATA").SetAsDate(t.Assunzione);
  p("LIVELLO").SetAsString(t.Livello);
  p("CONVIVENTE").SetAsBoolean(t.Convivente);
  p("TIPO_ORARIO").SetAsString(t.TipoOrario);
  p("TIPO_RETR").SetAsString(t.TipoRetribuzione);
  p("M13").SetAsString(t.Modalita13);
  p("MPAG").SetAsString(t.ModalitaPagamento);
  p("ORE").SetAsFloat(t.Paga.Ore);
  p("GIORNI").SetAsInteger(t.Paga.Giorni);
  p("PROVA").SetAsInteger(t.GiorniProva);
  p("PAGA_ORA").SetAsCurrency(t.Paga.PagaOra);
  p("PAGA_MESE").SetAsCurrency(t.Paga.PagaMese);
  p("SUPER").SetAsCurrency(t.Paga.Super);
  p("IND").SetAsCurrency(t.Paga.Ind);
  p("ATTIVO").SetAsBoolean(t.Attivo);
  p("TD").SetAsBoolean(t.TempoDeterminato);
  p("CUAF").SetAsBoolean(t.CUAF);
  p("UCCNL").SetAsBoolean(t.UsaCCNL);
  data("CESS", t.Cessazione);
  p("MOT").SetAsString(t.MotivoCessazione);
  p("MINCCNL").SetAsCurrency(t.MinimoCCNL);
  // Not taken from `t`: INDENNITA_CCNL is written as zero by each save, so an update replaces
  // whatever amount the row held.
  p("INDCCNL").SetAsCurrency(Currency{});
  p("MANSIONE").SetAsString(t.Mansione);
  p("CODINPS").SetAsString(t.CodiceINPS);
  p("CONDIZIONI").SetAsString(t.Condizioni);
  data("TERMINE", t.Termine);
  if (id == 0) {
    query->ExecSQL();
    return true;
  }
  // Set only after the insert has returned, because kInserisci has no :ID parameter.
  p("ID").SetAsInteger(id);
  return TModificaAnagrafica::AggiornaRiga(*query);
}

std::unique_ptr<TOrvQuery> ApriRapportiDelDatore(int id) {
  return ApriPerID(kRapportiDelDatore, id);
}
std::unique_ptr<TOrvQuery> ApriRapportiDelLavoratore(int id) {
  return ApriPerID(kRapportiDelLavoratore, id);
}
std::unique_ptr<TOrvQuery> ApriRapportoScelto(int id) { return ApriPerID(kRapportoScelto, id); }

// Returns an empty vector if the relationship does not exist, otherwise one entry per table in
// kTabelleDelRapporto, zeros included. A caller can therefore tell a missing relationship from one
// without dependent rows.
std::vector<TRigheDelRapporto> ContaRigheDelRapporto(int id) {
  const auto conteggi = ApriPerID(kRigheDelRapporto, id);
  std::vector<TRigheDelRapporto> righe;
  if (conteggi->Eof()) return righe;
  // Walks the same array that built the statement, so each table name finds the column of that
  // name.
  for (const TTabellaDelRapporto& t : kTabelleDelRapporto)
    righe.push_back({t.Tabella, t.Storia, conteggi->FieldByName(t.Tabella)->AsInteger()});
  return righe;
}

// Deletes the dependent rows first and the relationship last, so that no row in those tables is
// left naming a relationship that is gone. Tables marked as history are not touched;
// ContaRigheDelRapporto gives their counts with the flag, for a caller that must know of them
// beforehand.
void EliminaRapportoConRighe(int id) {
  TTransazione transazione(DM().OrvDatabase1);
  for (const TIstruzioneSql& elimina : kEliminaRighe) PerID(elimina, id)->ExecSQL();
  PerID(kElimina, id)->ExecSQL();
  // Comes after the last delete, so the dependent rows and the relationship go as one unit.
  transazione.Commit();
}

std::unique_ptr<TOrvQuery> ApriRapporto(int id) { return ApriPerID(kRapporto, id); }

namespace {

// Expects a query that is already open, reads it from its current row to the end and frees it on
// return. No rows give an empty vector.
std::vector<std::string> Percorsi(std::unique_ptr<TOrvQuery> query) {
  std::vector<std::string> percorsi;
  for (; !query->Eof(); query->Next()) percorsi.push_back(query->FieldByName("PERCORSO")->AsString());
  return percorsi;
}

}  // namespace

std::vector<std::string> PercorsiArchiviati(int id) {
  return Percorsi(ApriPerID(kDocumentiArchiviati, id));
}

// The overload without an ID gathers the paths of every relationship, so a path filed under two of
// them appears twice.
std::vector<std::string> PercorsiArchiviati() { return Percorsi(Aperta(CreaQuery(kPercorsiArchiviati))); }

// Registering is repeatable: a path already recorded for this relationship adds no second row. The
// same path under another relationship counts as new, because the check matches both values.
void RegistraPercorsoArchiviato(int id, const std::string& percorso) {
  auto registrato = PerID(kDocumentoRegistrato, id);
  registrato->ParamByName("P").SetAsString(percorso);
  // The counting query is given away to ContaN and cannot be used afterwards; the insert below is
  // a statement of its own.
  if (ContaN(std::move(registrato)) > 0) return;
  const auto inserisci = PerID(kRegistraDocumento, id);
  inserisci->ParamByName("P").SetAsString(percorso);
  inserisci->ExecSQL();
}

// The statement joins the two tables by their IDs alone, with no relationship between them, so the
// result is empty if either person is missing.
std::unique_ptr<TOrvQuery> ApriCodiciFiscaliParti(int idDatore, int idDomestico) {
  auto query = CreaQuery(kCodiciFiscaliParti);
  query->ParamByName("DATORE").SetAsInteger(idDatore);
  query->ParamByName("LAVORATORE").SetAsInteger(idDomestico);
  return Aperta(std::move(query));
}
std::unique_ptr<TOrvQuery> ApriRapportoConPersone(int id) { return ApriPerID(kRapportoConPersone, id); }
std::unique_ptr<TOrvQuery> ApriLavoratoreDelRapporto(int id) { return ApriPerID(kLavoratore, id); }
std::unique_ptr<TOrvQuery> ApriNomiPersone(int id) { return ApriPerID(kNomiPersone, id); }

// Each kind of document has its own column list, and the aliases differ between them: the
// employer's address is DI in SchedaAnnuale but DAT_IND in DatiAssunzione. A reader must use the
// names of the kind it asked for.
std::unique_ptr<TOrvQuery> ApriPerDocumento(TDatiRapporto dati, int id) {
  switch (dati) {
    case TDatiRapporto::Riepilogo: return ApriPerID(kRiepilogo, id);
    case TDatiRapporto::Variazioni: return ApriPerID(kVariazioni, id);
    case TDatiRapporto::SchedaAnnuale: return ApriPerID(kSchedaAnnuale, id);
    case TDatiRapporto::CodiciFiscali: return ApriPerID(kCodiciFiscali, id);
    case TDatiRapporto::DatiDocumento: return ApriPerID(kDatiDocumento, id);
    case TDatiRapporto::Certificazione: return ApriPerID(kCertificazione, id);
    case TDatiRapporto::PartiContributi: return ApriPerID(kPartiContributi, id);
    case TDatiRapporto::DatiAvviso: return ApriPerID(kDatiAvviso, id);
    case TDatiRapporto::DatiAssunzione: return ApriPerID(kDatiAssunzione, id);
  }
  // A value outside the enumeration throws, unlike in IstruzioneScelta, as no one reading could
  // stand in for another with different columns.
  throw std::invalid_argument("no reading of a relationship");
}

std::unique_ptr<TOrvQuery> ApriOrarioContratto(int id) { return ApriPerID(kOrarioContratto, id); }
std::unique_ptr<TOrvQuery> ApriOreSettimanali(int id) { return ApriPerID(kOreSettimanali, id); }
std::unique_ptr<TOrvQuery> ApriCessazione(int id) { return ApriPerID(kCessazione, id); }
std::unique_ptr<TOrvQuery> ApriVariazioniDopo(int id, TDateTime data) {
  auto q = PerID(kVariazioniDopo, id);
  // Drops the time of day before the strict comparison: for 15 March at 10:30 the bound is 15
  // March, so a change starting that day is left out and one starting on 16 March is read.
  q->ParamByName("D").SetAsDate(DateOf(data));
  return Aperta(std::move(q));
}
std::unique_ptr<TOrvQuery> ApriTerminiPresenze(int id) { return ApriPerID(kTerminiPresenze, id); }

// An empty result means that the employer has no patron day in month `mese`, or that there is no
// such relationship or employer.
std::unique_ptr<TOrvQuery> ApriPatrono(int id, int mese) {
  auto query = CreaQuery(kPatrono);
  query->ParamByName("ID").SetAsInteger(id);
  query->ParamByName("M").SetAsInteger(mese);
  query->Open();
  return query;
}

// `fineMese` must be the last day of the month given by `anno` and `mese`; nothing here checks
// that they agree. For March 2024 with 31 March, an active relationship hired on the 31st without
// a March payslip counts, and one hired on 1 April does not.
int ContaSenzaCedolino(int anno, int mese, TDateTime fineMese) {
  auto query = CreaQuery(kContaSenzaCedolino);
  query->ParamByName("FINE_MESE").SetAsDate(fineMese);
  query->ParamByName("A").SetAsInteger(anno);
  query->ParamByName("M").SetAsInteger(mese);
  return ContaN(std::move(query));
}

// Despite the name :OGGI, the lower bound is whatever date the caller passes as `dal`.
int ContaTerminiTra(TDateTime dal, TDateTime al) {
  auto query = CreaQuery(kContaTermini);
  query->ParamByName("OGGI").SetAsDate(dal);
  query->ParamByName("FINE").SetAsDate(al);
  return ContaN(std::move(query));
}

// Returned closed and with :ID unset; RiapriStoricoRapporto binds the relationship and opens it.
std::unique_ptr<TOrvQuery> QueryStoricoRapporto() { return CreaQuery(kStorico); }

// Only the parameter changes, not the text, so `storico` must already hold a statement with an
// :ID, as the query from QueryStoricoRapporto does. Closing and opening again makes the new value
// take effect.
void RiapriStoricoRapporto(TOrvQuery& storico, int id) {
  storico.Close();
  storico.ParamByName("ID").SetAsInteger(id);
  storico.Open();
}

// Records a change of terms and applies it: with hours going from 40 to 30, the history row gets
// ORE_PRE 40 and ORE_NEW 30, and the relationship's ORE_SETTIMANALI becomes 30. Returns false,
// with nothing written, if the relationship does not exist.
bool RegistraVariazione(int id, const TVariazioneRapporto& v) {
  // Read before anything is written, because the update overwrites these values. The query must
  // stay on its row until the loop below has copied the old terms from it.
  const auto prima = ApriRapporto(id);
  if (prima->Eof()) return false;
  // The history row and the terms it applies go together or not at all.
  TTransazione transazione(DM().OrvDatabase1);
  // PerID binds :ID in both, but with different roles: the insert stores it in IDRAPPORTO, the
  // update uses it to find the row.
  const auto storico = PerID(kInserisciVariazione, id);
  const auto rapporto = PerID(kAggiornaTermini, id);
  // Both statements take the new terms from the same assignments, so the history cannot disagree
  // with the relationship. The list holds plain pointers; the two variables above keep ownership.
  for (TOrvQuery* query : {storico.get(), rapporto.get()}) {
    auto p = [&](const char* nome) -> TParam& { return query->ParamByName(nome); };
    p("LN").SetAsString(v.Livello);
    p("MN").SetAsString(v.Mansione);
    p("ON").SetAsFloat(v.Paga.Ore);
    p("GN").SetAsInteger(v.Paga.Giorni);
    p("PON").SetAsCurrency(v.Paga.PagaOra);
    p("PMN").SetAsCurrency(v.Paga.PagaMese);
    p("SN").SetAsCurrency(v.Paga.Super);
    p("IN").SetAsCurrency(v.Paga.Ind);
    p("CN").SetAsBoolean(v.Convivente);
    p("TDN").SetAsBoolean(v.TempoDeterminato);
    if (v.Termine) {
      p("DTN").SetAsDate(*v.Termine);
    } else {
      // Without an end date the NULL goes into both statements, so a change to an open-ended
      // relationship also clears the term stored before.
      p("DTN").SetDataType(ftDate);
      p("DTN").Clear();
    }
  }
  // The parameters set from here on exist only in the history insert, hence a helper tied to
  // `storico`.
  auto p = [&](const char* nome) -> TParam& { return storico->ParamByName(nome); };
  p("D").SetAsDate(v.Decorrenza);
  p("T").SetAsString(v.Tipo);
  p("N").SetAsString(v.Note);
  // The day of registration, apart from the date the change starts (:D), which may lie before or
  // after it.
  p("DR").SetAsDate(DateOf(Now()));
  // The terms before the change, as the relationship holds them (a NULL stays NULL).
  for (const auto& [parametro, colonna] : std::initializer_list<std::pair<const char*, const char*>>{
           {"LP", "LIVELLO"}, {"MP", "MANSIONE"}, {"OP", "ORE_SETTIMANALI"},
           {"GP", "GIORNI_SETTIMANALI"}, {"POP", "PAGA_ORARIA"}, {"PMP", "PAGA_MENSILE"},
           {"SP", "SUPERMINIMO"}, {"IP", "ALTRE_INDENNITA"}, {"CP", "CONVIVENTE"},
           {"TDP", "TEMPO_DETERMINATO"}, {"DTP", "DATA_TERMINE"}}) {
    const TField& campo = *prima->FieldByName(colonna);
    TParam& valore = p(parametro);
    if (campo.IsNull()) {
      // The NULL takes its type from the field, since the loop covers texts, numbers, flags and a
      // date. An hourly pay that was never set thus stays NULL in PAGA_ORARIA_PRE and does not
      // turn into 0.
      valore.SetDataType(campo.DataType());
      valore.Clear();
    } else {
      valore.SetValue(campo.AsVariant());
    }
  }
  storico->ExecSQL();
  rapporto->ExecSQL();
  // Reached only when both statements have run without an exception.
  transazione.Commit();
  return true;
}

}  // namespace orv
