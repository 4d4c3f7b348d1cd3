/*
 * Keeps the SQL for the registries of employers (DATORI) and domestic workers (DOMESTICI) and runs
 * it through parameterised queries. Lists, searches and the tax-code check serve both tables, with
 * the table name choosing the statement; insert, update and delete here concern employers only.
 * Table names never go into the SQL text: RegistroDatori accepts the two known names and raises
 * for others. The statements are constants of this file, also listed together by
 * IstruzioniAnagrafiche.
 */
#include "app/core/SqlAnagrafiche.h"

#include <stdexcept>

#include "app/core/ColonneRiga.h"
#include "app/core/DM.h"
#include "app/core/ModificaAnagrafica.h"
#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

const TIstruzioneSql kElencoDatori{"Anagrafiche.ElencoDatori", "SELECT * FROM DATORI ORDER BY COGNOME,NOME"};
// The one parameter P serves both comparisons, so a row matches on surname or name, regardless of
// case. With ! as the escape sign, a percent sign meant literally has to arrive in the pattern as
// !%.
const TIstruzioneSql kCercaDatori{
    "Anagrafiche.CercaDatori",
    "SELECT * FROM DATORI WHERE UPPER(COGNOME) LIKE UPPER(:P) ESCAPE '!' OR UPPER(NOME) LIKE UPPER(:P) "
    "ESCAPE '!' ORDER BY COGNOME,NOME"};
const TIstruzioneSql kElencoDomestici{"Anagrafiche.ElencoDomestici",
                                      "SELECT * FROM DOMESTICI ORDER BY COGNOME,NOME"};
const TIstruzioneSql kCercaDomestici{
    "Anagrafiche.CercaDomestici",
    "SELECT * FROM DOMESTICI WHERE UPPER(COGNOME) LIKE UPPER(:P) ESCAPE '!' OR UPPER(NOME) LIKE UPPER(:P) "
    "ESCAPE '!' ORDER BY COGNOME,NOME"};
// Surname and name together (NOMINATIVO), so that two people of one surname show apart.
const std::string kNominativo =
    "TRIM(COALESCE(COGNOME,'') || ' ' || COALESCE(NOME,'')) AS NOMINATIVO";
// kNominativo must stay defined above this statement: objects at namespace scope are initialised
// from top to bottom, and the text is joined at that moment. Its COALESCE calls matter because
// joining a null would make the whole name null, and TRIM drops the space left when one part is
// missing.
const TIstruzioneSql kNomiDatori{
    "Anagrafiche.NomiDatori",
    "SELECT ID, COGNOME, NOME, " + kNominativo + " FROM DATORI ORDER BY COGNOME, NOME"};
const TIstruzioneSql kNomiDomestici{
    "Anagrafiche.NomiDomestici",
    "SELECT ID, COGNOME, NOME, " + kNominativo + " FROM DOMESTICI ORDER BY COGNOME, NOME"};
// Only the stored code is put in upper case, so the caller has to pass CF in upper case already.
// The ID condition leaves out the record being edited, which would otherwise match itself.
const TIstruzioneSql kCodiceFiscaleDatori{
    "Anagrafiche.CodiceFiscaleDatori",
    "SELECT COGNOME,NOME FROM DATORI WHERE UPPER(CODICEFISCALE)=:CF AND ID<>:ID ORDER BY "
    "COGNOME,NOME"};
const TIstruzioneSql kCodiceFiscaleDomestici{
    "Anagrafiche.CodiceFiscaleDomestici",
    "SELECT COGNOME,NOME FROM DOMESTICI WHERE UPPER(CODICEFISCALE)=:CF AND ID<>:ID ORDER BY "
    "COGNOME,NOME"};
const TIstruzioneSql kInserisciDatore{
    "Anagrafiche.InserisciDatore",
    "INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA,"
    "TELEFONO,EMAIL,PATRONO,GIORNO_PATRONO,MESE_PATRONO) VALUES (:COGNOME,:NOME,:CF,"
    ":INDIRIZZO,:CAP,:COMUNE,:PROVINCIA,:TELEFONO,:EMAIL,:PATRONO,:GP,:MP)"};
const TIstruzioneSql kAggiornaDatore{
    "Anagrafiche.AggiornaDatore",
    "UPDATE DATORI SET COGNOME=:COGNOME,NOME=:NOME,CODICEFISCALE=:CF,"
    "INDIRIZZO=:INDIRIZZO,CAP=:CAP,COMUNE=:COMUNE,PROVINCIA=:PROVINCIA,"
    "TELEFONO=:TELEFONO,EMAIL=:EMAIL,PATRONO=:PATRONO,GIORNO_PATRONO=:GP,"
    "MESE_PATRONO=:MP WHERE ID=:ID"};
const TIstruzioneSql kEliminaDatore{"Anagrafiche.EliminaDatore", "DELETE FROM DATORI WHERE ID=:ID"};

// Fills the twelve parameters that the insert and the update have in common and returns the query
// without running it. The update has one more, ID, which AggiornaDatore must set before running
// it.
std::unique_ptr<TOrvQuery> ScriviDatore(const TIstruzioneSql& istruzione, const TDatiDatore& dati) {
  auto query = CreaQuery(istruzione);
  query->ParamByName("COGNOME").SetAsString(dati.Cognome);
  query->ParamByName("NOME").SetAsString(dati.Nome);
  query->ParamByName("CF").SetAsString(dati.CodiceFiscale);
  query->ParamByName("INDIRIZZO").SetAsString(dati.Indirizzo);
  query->ParamByName("CAP").SetAsString(dati.Cap);
  query->ParamByName("COMUNE").SetAsString(dati.Comune);
  query->ParamByName("PROVINCIA").SetAsString(dati.Provincia);
  query->ParamByName("TELEFONO").SetAsString(dati.Telefono);
  query->ParamByName("EMAIL").SetAsString(dati.Email);
  query->ParamByName("PATRONO").SetAsString(dati.Patrono);
  query->ParamByName("GP").SetAsInteger(dati.GiornoPatrono);
  query->ParamByName("MP").SetAsInteger(dati.MesePatrono);
  return query;
}

// Whether `tabella` is the employers' registry rather than the workers'; any other name raises.
bool RegistroDatori(const std::string& tabella) {
  const bool datori = tabella == "DATORI";
  // Raising here keeps a mistyped name from being treated as DOMESTICI by the callers, which only
  // see true or false.
  if (!datori && tabella != "DOMESTICI") throw std::invalid_argument("no registry " + tabella);
  return datori;
}

// The registry `tabella`'s list statement, for every row or (`cerca`) the rows matching :P.
const TIstruzioneSql& IstruzioneRegistro(const std::string& tabella, bool cerca) {
  const bool datori = RegistroDatori(tabella);
  return cerca ? (datori ? kCercaDatori : kCercaDomestici)
               : (datori ? kElencoDatori : kElencoDomestici);
}

}  // namespace

// The list holds pointers to the constants above, not copies. A new statement does not join it by
// itself and has to be added here as well.
const std::vector<const TIstruzioneSql*>& IstruzioniAnagrafiche() {
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kElencoDatori,  &kCercaDatori,         &kElencoDomestici,       &kCercaDomestici,
      &kNomiDatori,    &kNomiDomestici,       &kInserisciDatore,       &kAggiornaDatore,
      &kEliminaDatore, &kCodiceFiscaleDatori, &kCodiceFiscaleDomestici};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> QueryNomiDatori() { return CreaQuery(kNomiDatori); }
std::unique_ptr<TOrvQuery> QueryNomiDomestici() { return CreaQuery(kNomiDomestici); }

std::unique_ptr<TOrvQuery> ListaRegistro(const std::string& tabella) {
  return CreaQuery(IstruzioneRegistro(tabella, false));
}

void ApriRegistro(TOrvQuery& lista, const std::string& tabella, const std::string& modello) {
  // The statement is chosen before the list is closed, so an unknown table raises while the list
  // is still as it was. An empty pattern selects the statement for every row.
  const TIstruzioneSql& istruzione = IstruzioneRegistro(tabella, !modello.empty());
  lista.Close();
  lista.SetSQL(istruzione.Testo);
  // P exists only in the search statements, so it is set under the same condition that chose one
  // of them, and after SetSQL has put that text in place.
  if (!modello.empty()) lista.ParamByName("P").SetAsString(modello);
  lista.Open();
}

std::optional<std::string> TitolareCodiceFiscale(const std::string& tabella,
                                                 const std::string& codice, int escluso) {
  // RegistroDatori raises for an unknown table before any query is created.
  const auto query =
      CreaQuery(RegistroDatori(tabella) ? kCodiceFiscaleDatori : kCodiceFiscaleDomestici);
  query->ParamByName("CF").SetAsString(codice);
  query->ParamByName("ID").SetAsInteger(escluso);
  query->Open();
  // No row means that the code is free. When several people hold it, the first by surname and name
  // is the one reported.
  if (query->Eof()) return std::nullopt;
  return ColonnaPersona(*query, "COGNOME", "NOME");
}

void InserisciDatore(const TDatiDatore& dati) { ScriviDatore(kInserisciDatore, dati)->ExecSQL(); }

bool AggiornaDatore(int id, const TDatiDatore& dati) {
  const auto query = ScriviDatore(kAggiornaDatore, dati);
  // ID is set here because the shared filling leaves it out; the insert has no such parameter.
  query->ParamByName("ID").SetAsInteger(id);
  // The update runs inside AggiornaRiga, whose answer is passed on unchanged, unlike the insert
  // and the delete, which report nothing to the caller.
  return TModificaAnagrafica::AggiornaRiga(*query);
}

void EliminaDatore(int id) {
  const auto query = CreaQuery(kEliminaDatore);
  query->ParamByName("ID").SetAsInteger(id);
  // The number of rows removed is not checked, so an ID that matches no employer deletes nothing
  // and the caller is not told.
  query->ExecSQL();
}

}  // namespace orv
