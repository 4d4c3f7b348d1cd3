// Relationships (RAPPORTI_LAVORO) and their changes (STORICO_RAPPORTO): the statements the program
// runs on them, and the two pieces the other families build their statements from: the join of a
// relationship with its employer and worker, and the relationship pickers' list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/IstruzioniSql.h"
#include "app/core/TerminiPaga.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

class TElencoRapporti;

// A relationship R with its employer D (DATORI) and its worker L (DOMESTICI): the FROM part of
// every statement that reads a relationship together with its people. A relationship whose
// employer or worker row is gone yields no row (the lists and the pickers keep it: kCognomeDatore).
inline constexpr const char* kRapportoDatoreLavoratore =
    "RAPPORTI_LAVORO R JOIN DATORI D ON D.ID=R.IDDATORE JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO";

// The surname of the employer D and of the worker L of a relationship read with a left join, or
// "(datore eliminato)" and "(lavoratore eliminato)" in its place when that row is gone: the lists
// and pickers keep such a relationship, and its payslips, within reach.
inline constexpr const char* kCognomeDatore =
    "CASE WHEN D.ID IS NULL THEN '(datore eliminato)' ELSE D.COGNOME END";
inline constexpr const char* kCognomeLavoratore =
    "CASE WHEN L.ID IS NULL THEN '(lavoratore eliminato)' ELSE L.COGNOME END";

// The relationships a picker offers, each choice one statement of this unit.
enum class TSceltaRapporti {
  Tutti,          // every relationship, by the worker's surname and name
  MesiAperti,     // those whose months can still be worked on (kRapportiConMesiAperti), same order
  PerLavoratore,  // every relationship, by worker and, for one worker, the latest hiring first
  PiuRecenti,     // every relationship, the latest registered first
  PerDatore,      // every relationship, by employer and then by worker
  UltimeAssunzioni,  // every relationship, the latest hiring first
};

// The picker's statement of `scelta`: the columns ID, DATA_ASSUNZIONE, DC, DN, LC and LN that
// NomeRapporto names a relationship by. Every relationship of the choice is there, one whose
// employer or worker is gone too, DC or LC then naming the party gone (kCognomeDatore).
const TIstruzioneSql& IstruzioneScelta(TSceltaRapporti scelta);

// Fills `elenco` with the relationships of `scelta`, each named by NomeRapporto (an engine error
// passes with the list left empty).
void CaricaElenco(TElencoRapporti& elenco, TSceltaRapporti scelta);

// The relationships' list, closed: every relationship (R.*) with its employer's and worker's
// "surname name" (DATORE, LAVORATORE), the latest registered first.
std::unique_ptr<TOrvQuery> QueryElencoRapporti();
// Reopens `elenco` (QueryElencoRapporti) on the relationships as they are now.
void RiapriElencoRapporti(TOrvQuery& elenco);
// A relationship's terms as the registry writes them.
struct TTerminiRapporto {
  int IdDatore = 0, IdDomestico = 0;
  TDateTime Assunzione = 0;
  std::string Livello;
  bool Convivente = false;
  std::string TipoOrario, TipoRetribuzione, Modalita13, ModalitaPagamento;
  TTerminiPaga Paga;
  int GiorniProva = 0;
  bool Attivo = false, TempoDeterminato = false, CUAF = false, UsaCCNL = false;
  std::optional<TDateTime> Cessazione;  // none writes no date
  std::string MotivoCessazione;
  Currency MinimoCCNL;  // the allowance of the table is written 0
  std::string Mansione, CodiceINPS, Condizioni;
  std::optional<TDateTime> Termine;  // none writes no date
};
// Writes a relationship's terms: a new row when `id` is 0, else the row `id`, which must change
// exactly that row (false when it is gone).
bool SalvaRapporto(int id, const TTerminiRapporto& termini);

// The relationships of the employer `id`, opened: ID, DATA_ASSUNZIONE and the worker's LC, LN
// (LC naming a worker gone as kCognomeLavoratore does), by hiring date.
std::unique_ptr<TOrvQuery> ApriRapportiDelDatore(int id);
// The relationships of the worker `id`, opened: ID, DATA_ASSUNZIONE and the employer's DC, DN, by
// hiring date.
std::unique_ptr<TOrvQuery> ApriRapportiDelLavoratore(int id);
// The rows a relationship has in one of the other tables that name it (IDRAPPORTO), and whether
// those rows are its history (payslips, settlement, quarters, severance fund, progressive totals),
// which keep it, or go with it (schedule, attendance, changes, deadlines, manual items).
struct TRigheDelRapporto {
  std::string Tabella;
  bool Storia = false;
  int Righe = 0;
};
// Every table that names a relationship, in a fixed order, with the rows of relationship `id`;
// empty when the relationship is gone.
std::vector<TRigheDelRapporto> ContaRigheDelRapporto(int id);
// Deletes relationship `id` with its rows in every table that is not its history, in one
// transaction: all of them or none. The caller has found no history.
void EliminaRapportoConRighe(int id);
// The relationship `id` named as the pickers name it, opened: the columns of IstruzioneScelta.
std::unique_ptr<TOrvQuery> ApriRapportoScelto(int id);

// The relationship `id`, every column, opened (no row when it is gone).
std::unique_ptr<TOrvQuery> ApriRapporto(int id);
// The paths under the program folder recorded as filed for relationship `id`, in the order
// filed; without `id`, those of every relationship (a path filed for two, twice).
std::vector<std::string> PercorsiArchiviati(int id);
std::vector<std::string> PercorsiArchiviati();
// Records `percorso` (under the program folder) as filed for relationship `id`, once.
void RegistraPercorsoArchiviato(int id, const std::string& percorso);
// The tax codes of the employer `idDatore` (DCF) and of the worker `idDomestico` (LCF), opened;
// no row when either is gone.
std::unique_ptr<TOrvQuery> ApriCodiciFiscaliParti(int idDatore, int idDomestico);
// The relationship `id` with its employer's and worker's particulars, opened: R.* and DC, DN, DCF,
// DIND, DCAP, COMUNE_DAT, DPROV, DTEL, DEMAIL, LC, LN, LCF, LIND, LCAP, LCOM, LPROV, LTEL, LEMAIL.
std::unique_ptr<TOrvQuery> ApriRapportoConPersone(int id);
// The surname and name (LC, LN) of the worker of relationship `id`, opened.
std::unique_ptr<TOrvQuery> ApriLavoratoreDelRapporto(int id);
// The surnames and names of the employer (DC, DN) and the worker (LC, LN) of relationship `id`,
// opened.
std::unique_ptr<TOrvQuery> ApriNomiPersone(int id);

// What a document reads of a relationship `id`, each one statement of this unit answered opened:
// no row when the relationship is gone, nor, for those with its people's columns, when its
// employer or worker is.
enum class TDatiRapporto {
  Riepilogo,        // DATA_ASSUNZIONE, DATA_CESSAZIONE, STATO_RAPPORTO, LIVELLO, MANSIONE
  Variazioni,       // its changes (STORICO_RAPPORTO): DATA_DECORRENZA, TIPO_VARIAZIONE,
                    // LIVELLO_PRE/NEW, MANSIONE_PRE/NEW, newest first
  SchedaAnnuale,    // DC, DN, DCF, DI, DCAP, DCOM, DPROV, LC, LN, LCF, LI, LCAP, LCOM, LPROV
                    // and the relationship's DATA_ASSUNZIONE, DATA_CESSAZIONE, LIVELLO,
                    // MANSIONE, STATO_RAPPORTO
  CodiciFiscali,    // DC, DN, DCF, LC, LN, LCF
  DatiDocumento,    // CODICE_RAPPORTO_INPS, DC, DN, DCF, LC, LN, LCF
  Certificazione,   // DATA_ASSUNZIONE, DATA_CESSAZIONE, LIVELLO, CONVIVENTE, ORE_SETTIMANALI and
                    // the people's particulars (DC, DN, DCF, DI, DCAP, DCOM, DPROV, DTEL, DEMAIL,
                    // LC, LN, LCF, LI, LCAP, LCOM, LPROV, LTEL, LEMAIL)
  PartiContributi,  // DC, DN, DCF, DI, DCAP, DCOM, DPROV, LC, LN, LCF, LI, LCAP, LCOM, LPROV,
                    // LIVELLO
  DatiAvviso,       // DCF, DC, DN, LC, LN, CODICE_RAPPORTO_INPS
  DatiAssunzione,   // R.* with DAT_COG, DAT_NOM, DAT_CF, DAT_IND, DAT_CAP, DAT_COM, DAT_PROV,
                    // LAV_COG, LAV_NOM, LAV_CF, LAV_IND, LAV_CAP, LAV_COM, LAV_PROV and the level's
                    // LIV_DESC (empty for a level not in LIVELLI)
};
std::unique_ptr<TOrvQuery> ApriPerDocumento(TDatiRapporto dati, int id);

// Single columns of relationship `id`, opened (no row when it is gone): the weekly hours and kind
// of schedule (ORE_SETTIMANALI, TIPO_ORARIO); the weekly hours alone; the termination date
// (DATA_CESSAZIONE); the terms an attendance month is generated from (DATA_ASSUNZIONE,
// DATA_CESSAZIONE, TIPO_RETRIBUZIONE, ORE_SETTIMANALI).
std::unique_ptr<TOrvQuery> ApriOrarioContratto(int id);
std::unique_ptr<TOrvQuery> ApriOreSettimanali(int id);
std::unique_ptr<TOrvQuery> ApriCessazione(int id);
std::unique_ptr<TOrvQuery> ApriTerminiPresenze(int id);
// The changes of relationship `id` that start after `data`, opened, the last first (by start
// date, then the last recorded): LIVELLO, ORE, PAGA_ORARIA, PAGA_MENSILE, SUPER, IND, CONV and
// TEMPO_DET, each as _PRE and _NEW.
std::unique_ptr<TOrvQuery> ApriVariazioniDopo(int id, TDateTime data);
// The patron saint (PATRONO) of the employer of relationship `id` and its day (GIORNO_PATRONO)
// when that day falls in `mese`, opened; no row in any other month.
std::unique_ptr<TOrvQuery> ApriPatrono(int id, int mese);

// How many active relationships hired by `fineMese` have no payslip for `anno`/`mese`.
int ContaSenzaCedolino(int anno, int mese, TDateTime fineMese);
// How many active relationships have a fixed term ending from `dal` to `al`.
int ContaTerminiTra(TDateTime dal, TDateTime al);

// The changes of a relationship, closed: the list the changes form keeps, newest first.
std::unique_ptr<TOrvQuery> QueryStoricoRapporto();
// Reopens `storico` (QueryStoricoRapporto) on the changes of relationship `id`.
void RiapriStoricoRapporto(TOrvQuery& storico, int id);
// A change of a relationship's terms: when it takes effect, its kind and note, and the new terms.
struct TVariazioneRapporto {
  TDateTime Decorrenza = 0;
  std::string Tipo, Note;
  std::string Livello, Mansione;
  TTerminiPaga Paga;
  bool Convivente = false, TempoDeterminato = false;
  std::optional<TDateTime> Termine;  // none writes no end date
};
// Registers the change on relationship `id`: the history row with the terms before and after,
// and the relationship's new terms, in one transaction. False, writing nothing, when the
// relationship is gone.
bool RegistraVariazione(int id, const TVariazioneRapporto& variazione);

}  // namespace orv
