/*
 * Keeps the SQL for the weekly schedule, the attendance rows and their reasons as named constants,
 * and wraps each in a function that binds its parameters. Reads come back as opened queries owned
 * by the caller, deletes run at once, and the attendance insert comes back unbound so that the
 * caller can fill it. The schedule is never updated in place: saving it deletes the old rows and
 * inserts new ones in one transaction. IstruzioniPresenze lists the same constants by address, so
 * a new statement has to be added there too.
 */
#include "app/core/SqlPresenze.h"

#include "app/core/DM.h"
#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

const TIstruzioneSql kCausaliAttive{
    "Presenze.CausaliAttive", "SELECT CODICE,DESCRIZIONE FROM CAUSALI_PRESENZA WHERE ATTIVA=True ORDER BY CODICE"};
const TIstruzioneSql kOrario{"Presenze.Orario",
                             "SELECT * FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=:ID ORDER BY GIORNO"};
const TIstruzioneSql kEliminaOrario{"Presenze.EliminaOrario", "DELETE FROM ORARIO_SETTIMANALE WHERE IDRAPPORTO=:ID"};
const TIstruzioneSql kInserisciOrario{
    "Presenze.InserisciOrario",
    "INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORA_INIZIO_1,ORA_FINE_1,ORA_INIZIO_2,"
    "ORA_FINE_2,ORE,LAVORATIVO,RIPOSO) VALUES (:ID,:G,:I1,:F1,:I2,:F2,:ORE,:LAV,:RIP)"};
const TIstruzioneSql kPresenze{
    "Presenze.Presenze",
    "SELECT * FROM PRESENZE WHERE IDRAPPORTO=:ID AND DATA_PRESENZA BETWEEN :DAL AND :AL ORDER "
    "BY DATA_PRESENZA"};
// BETWEEN takes in both ends, as in kPresenze, so the same two dates delete just the rows that the
// read shows.
const TIstruzioneSql kEliminaPresenze{
    "Presenze.EliminaPresenze", "DELETE FROM PRESENZE WHERE IDRAPPORTO=:ID AND DATA_PRESENZA BETWEEN :DAL AND :AL"};
const TIstruzioneSql kInserisciPresenza{
    "Presenze.InserisciPresenza",
    "INSERT INTO PRESENZE (IDRAPPORTO,DATA_PRESENZA,CAUSALE,ORE_ORDINARIE,ORE_STRAORD_25,"
    "ORE_STRAORD_40,ORE_STRAORD_50,ORE_FERIE,ORE_PERMESSO,ORE_MALATTIA,ORE_INFORTUNIO,"
    "ORE_MATERNITA,ORE_CONGEDO,ORE_ASSENZA_NR,FESTIVO,DOMENICA,DESCRIZIONE_FESTIVITA,"
    "ORE_LAVORATE_FESTIVO,ORE_LAVORATE_DOMENICA,NOTE) VALUES (:ID,:DATA,:CAU,:ORD,:S25,:S40,"
    ":S50,:FER,:PER,:MAL,:INF,:MAT,:CNG,:ANR,:FEST,:DOM,:DES,:OLF,:OLDOM,:NOTE)"};

// `istruzione` with the relationship :ID, the days :DAL to :AL.
std::unique_ptr<TOrvQuery> PerPeriodo(const TIstruzioneSql& istruzione, int id, TDateTime dal, TDateTime al) {
  auto query = CreaQuery(istruzione);
  query->ParamByName("ID").SetAsInteger(id);
  query->ParamByName("DAL").SetAsDateTime(dal);
  query->ParamByName("AL").SetAsDateTime(al);
  return query;
}

}  // namespace

const std::vector<const TIstruzioneSql*>& IstruzioniPresenze() {
  // The pointers stay valid because they refer to constants that live as long as the program.
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kCausaliAttive, &kOrario,   &kEliminaOrario,   &kInserisciOrario,
      &kPresenze,      &kEliminaPresenze, &kInserisciPresenza};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> ApriCausaliAttive() {
  auto query = CreaQuery(kCausaliAttive);
  query->Open();
  return query;
}

std::unique_ptr<TOrvQuery> ApriOrario(int id) {
  auto query = CreaQuery(kOrario);
  query->ParamByName("ID").SetAsInteger(id);
  query->Open();
  return query;
}

// An empty `giorni` leaves the relationship without a schedule: the old rows are deleted and the
// loop inserts nothing.
void SalvaOrario(int id, const std::vector<TGiornoOrario>& giorni) {
  TTransazione transazione(DM().OrvDatabase1);
  PerID(kEliminaOrario, id)->ExecSQL();
  // One insert serves all the days: :ID stays bound, and each pass sets every other parameter
  // again.
  const auto inserisci = PerID(kInserisciOrario, id);
  const std::array<const char*, 4> parametriOra = {"I1", "F1", "I2", "F2"};
  int giorno = 0;
  for (const TGiornoOrario& g : giorni) {
    // Incremented before use, so the first element is stored as day 1 and the seventh as day 7.
    inserisci->ParamByName("G").SetAsInteger(++giorno);
    for (size_t i = 0; i < parametriOra.size(); ++i) {
      TParam& ora = inserisci->ParamByName(parametriOra[i]);
      if (g.Orari[i]) {
        ora.SetAsTime(*g.Orari[i]);
      } else {
        // The parameter still holds the previous day's time, so an empty cell must clear it; the
        // type is set so that the NULL remains a time.
        ora.SetDataType(ftTime);
        ora.Clear();
      }
    }
    inserisci->ParamByName("ORE").SetAsFloat(g.Ore);
    // LAVORATIVO and RIPOSO both derive from the hours: 8 gives True and False, 0 gives False and
    // True.
    inserisci->ParamByName("LAV").SetAsBoolean(g.Ore > 0);
    inserisci->ParamByName("RIP").SetAsBoolean(g.Ore == 0);
    inserisci->ExecSQL();
  }
  transazione.Commit();
}

std::unique_ptr<TOrvQuery> ApriPresenze(int id, TDateTime dal, TDateTime al) {
  auto query = PerPeriodo(kPresenze, id, dal, al);
  query->Open();
  return query;
}

void EliminaPresenze(int id, TDateTime dal, TDateTime al) { PerPeriodo(kEliminaPresenze, id, dal, al)->ExecSQL(); }

std::unique_ptr<TOrvQuery> IstruzioneInserisciPresenza() { return CreaQuery(kInserisciPresenza); }

}  // namespace orv
