// TDM: the data module, owner of the program's one database connection. Its creation works out
// where the database file lives (the program folder's "Database/Cedolini.orv"), makes the folder
// and an empty database when they are missing, opens it and brings the schema and the reference
// rows up to date; every form reaches the data through it.
//
// The creation checks the file once and says what it found, in Italian (StatoArchivio.h): an open
// that fails leaves the archive not available (StatoArchivio), with one message naming the file
// and the engine's text under "Dettagli"; nothing is written to such a file, and CreaQuery refuses.
// A file, folder or medium that cannot be written, or another copy of the program holding the
// file, opens it for reading only, said at once. An upgrade of an older file is preceded by a
// copy (CopieArchivio.h); a copy that fails stops it, and an upgrade that fails (its indexes
// included) puts the copy back. Any other failure during creation is handed to the application's
// exception handler. A file not closed cleanly is offered for repair in Italian, and copied first.
//
// Damage the engine meets later, while working, makes the archive not available as a start that
// met it would (SegnaGuastoInLavoro), so that the repair is offered then and nothing more is
// written to it.
//
// The program makes one instance and installs it as DM(); tests make their own on a scratch
// program folder (TScopedProgramFolder).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvQuery.h"
#include "app/core/StatoArchivio.h"

namespace orv {

// What the data module reports while it fills a database it has just made (the first start):
// `fatti` of `totale` steps done, from 0 when the empty file is there to `totale` when the tables
// and reference rows are all in. Never called for a database that was already there.
using TAvanzamentoPreparazione = std::function<void(int fatti, int totale)>;

class TDM {
public:
  // The alias the forms bind their queries and tables to.
  static constexpr const char* NomeDatabase = "CedoliniDB";
  // The steps of preparing a new database: each table, then each group of reference rows.
  static constexpr int PassiPreparazione = 25;

  // Joins the default session under NomeDatabase and runs DataModuleCreate, reporting to
  // `avanzamento` (may be empty) while it prepares a new database.
  explicit TDM(TAvanzamentoPreparazione avanzamento = {});
  // Runs DataModuleDestroy.
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // The connection; its file name is set at run time.
  TOrvDatabase OrvDatabase1{nullptr};

  // Full path of the database file.
  const std::string& DatabasePath() const { return FDatabasePath; }

  // (Re)opens the database file, creating an empty one when none exists at the path; a folder
  // that cannot be written opens it for reading only. Engine failures pass as EOrvException.
  void ApriDatabase();

  // What the creation found. The cause is meaningful for saSolaLettura, the failure and its text
  // for saNonDisponibile.
  TStatoArchivio StatoArchivio() const { return FStato; }
  TCausaSolaLettura CausaSolaLettura() const { return FCausa; }
  TGuastoArchivio Guasto() const { return FGuasto; }
  const std::string& DettagliGuasto() const { return FDettagli; }
  bool ArchivioDisponibile() const { return FStato != saNonDisponibile; }
  bool SolaLettura() const { return FStato == saSolaLettura; }

  // An error met while working: when it is the engine's and tells that the file is in trouble
  // (GuastoDelFile, or an autoinc counter used up while every table's keys lie far below its end),
  // the archive is closed and not available from then on, told once with the start-up's message;
  // answers whether it did. Any other error, or an archive already not available, changes nothing.
  bool SegnaGuastoInLavoro(const std::exception& errore);

  // Repairs an archive not available whose failure a repair may help (ArchivioRiparabile): first
  // copies the file (and its journal) beside it (CopiaDanneggiata), then rebuilds what the engine
  // can read into a new file with the engine's progress window, puts it in the file's place and
  // opens it as the start-up does. Answers the message for the user: the copy, and the rows each
  // table kept. A copy or repair that fails raises an Italian message with the engine's text,
  // the file and any copy left as they were and the archive still not available.
  std::string RiparaArchivio();

  // A closed query on the database with the SQL text, for one operation: the caller sets its
  // parameters, runs Open or ExecSQL and reads the rows. Raises (in Italian) while the archive is
  // not available.
  std::unique_ptr<TOrvQuery> CreaQuery(const std::string& sql) const;
  // Runs one SQL statement without parameters; every engine error passes.
  void EseguiSQL(const std::string& sql);

  // True when the table can be opened; never raises and shows nothing.
  bool EsisteTabella(const std::string& tabella);
  // True when the table can be opened and has the column; never raises and shows nothing.
  bool EsisteCampo(const std::string& tabella, const std::string& colonna);
  // Whether an attendance reason (or a payroll parameter) has the code, trimmed and upper-cased;
  // false when its table is missing.
  bool EsisteCausale(std::string_view codice);
  bool EsisteParametro(std::string_view codice);

private:
  // The start-up sequence: path, folder, open, schema and reference rows.
  void DataModuleCreate();
  void DataModuleDestroy() noexcept;
  // Makes the database file's folder with every missing parent; EOSError on failure.
  void VerificaCartellaDatabase();
  void CreaDatabase();
  // Opens and closes every table the file lists, so that a damaged table shows at the start.
  void VerificaTabelle();
  // The archive failed its open with `errore`: closed, kept from any later write, and told.
  void SegnaNonDisponibile(const std::exception& errore);
  void SegnaNonDisponibile(TGuastoArchivio guasto, const std::string& dettagli);
  // The archive was not closed cleanly last time: asked in Italian whether to repair it, and
  // copied first (CopiaDanneggiata) when the answer is yes. A copy that fails raises.
  void ChiediRiparazioneAllApertura(bool& ripara);
  // Whether every table's highest key lies far below the end of its counter's range, so that a
  // used-up counter cannot be honest (ContatoreFuoriPosto); false when a table cannot be read.
  bool ContatoriFuoriPosto();
  // Why the open archive reads only, told at once; nothing when it writes.
  void VerificaSolaLettura();
  // Whether the schema lacks a table, a column or an index that AggiornaStruttura adds.
  bool StrutturaIncompleta();
  // AggiornaStruttura on an existing file that needs it, preceded by a copy; a failing copy stops
  // it, a failing upgrade puts the copy back. Either leaves the archive not available, and so
  // does a failure of the steps that run at every start on a file already up to date.
  void AggiornaConCopia(bool fileNuovo);
  bool TrovaCodice(const std::string& tabella, std::string_view codice);
  // One more step of preparing a new database done; nothing for an existing one.
  void Avanza();

  // ---- Schema and reference rows (DMStruttura.cpp) ----
  void AggiornaStruttura();
  // Creates the table when it is missing, with the columns of its CREATE TABLE statement;
  // answers whether it did.
  bool CreaTabella(std::string_view tabella);
  // Adds each column of the table that older databases may lack and that is missing.
  void AggiungiColonne(std::string_view tabella);
  void InserisciLivelli();
  void InserisciContributi2026();
  void InserisciMinimiCCNL2026();

  std::string FDatabasePath;
  TStatoArchivio FStato = saAperto;
  TCausaSolaLettura FCausa = slFile;
  TGuastoArchivio FGuasto = gaAltro;
  std::string FDettagli;
  TAvanzamentoPreparazione FAvanzamento;
  int FPassiFatti = -1;  // the steps reported of a database made by this start; -1 for none
};

// The program's data module; raises when none is installed.
TDM& DM();
// Installs the data module DM() answers (nullptr: none) and answers the one it replaces.
TDM* SetDM(TDM* dm);
// A closed query on the program's database with the SQL text (DM().CreaQuery).
std::unique_ptr<TOrvQuery> CreaQuery(const std::string& sql);

// A transaction on the data module's database for a save that writes several rows: started by the
// constructor, committed (with the buffers flushed) by Commit, rolled back quietly by the
// destructor otherwise, so the error that stopped the save is the one that passes on. Made while
// a transaction is open, it joins that one: its Commit and its destructor leave the work to the
// outer transaction, so a save made of several savers commits or rolls back as one.
class TTransazione {
public:
  explicit TTransazione(TOrvDatabase& database);
  ~TTransazione();
  TTransazione(const TTransazione&) = delete;
  TTransazione& operator=(const TTransazione&) = delete;

  void Commit();

private:
  TOrvDatabase& FDatabase;
  bool FAperta;  // this object started the transaction and has not ended it
};

}  // namespace orv
