// TOrvDatabase: the component through which the program, the datasets and the SQL engine reach one
// database: a database file, or (for datasets opening a database by name) the built-in MEMORY or
// TEMP database. It carries the connection's settings (file name, password and cipher, exclusive,
// read-only and multi-user modes, the page layout of a new file), belongs to one session, and while
// connected holds one engine session (TOrvLocalSession), its handle. It opens the file (asking for
// the password of an encrypted file and whether to repair one that was not closed cleanly), closes
// it, creates, deletes and renames the file, lists tables, runs transactions and flushes.
//
// Misuse (a closed or open database, a missing or duplicate name) raises the data-set framework's
// EDatabaseError, prefixed by the component's name when it has one; the engine's own failures pass
// as EOrvException. The prompts go through the engine UI (OrvEngineUi.h), which answers safely
// when none is installed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvProgress.h"
#include "engine/foundations/OrvSecurity.h"
#include "platform/data/Component.h"

namespace orv {

class TOrvBaseSession;
class TOrvDataSet;
class TOrvLocalSession;
class TOrvSession;
class TOrvDatabase;

// What a repair made of one table of the file it repaired.
struct TOrvRepairedTable {
  std::string TableName;
  // Not in the repaired file: its definitions could not be read, or it could not be made there.
  bool Lost = false;
  int64_t RowsCopied = 0;  // the rows the repaired file holds
  // The rows the table held by its own count that were not copied; -1 when that count could not
  // be read.
  int64_t RowsLost = -1;
};

// Asked for a password: the handler sets the database's Password and Continue True to try again.
using TOrvPasswordEvent = std::function<void(TOrvDatabase& sender, bool& Continue)>;
// Asked whether to repair a file that was not closed cleanly.
using TOrvOnNeedRepairEvent = std::function<void(TOrvDatabase& sender, bool& DoRepair)>;

class TOrvDatabase : public TComponent {
public:
  // Joins the owner when it is a session, else a session of the owner that names its databases
  // automatically, else the default session.
  explicit TOrvDatabase(TComponent* owner);
  // Closes (quietly) and leaves the session.
  ~TOrvDatabase() override;

  // Opens the connection; nothing when connected. A failure leaves the database closed.
  //   "Database name missing", "Database file '%s' does not exist" (not for a temporary
  //   database), "Database open error" (no engine session), 30445 (wrong password and no other
  //   given), 20500 (a password that cannot be a database password), 20238 (the repair failed).
  // A file not closed cleanly, or of an old format, is offered for repair unless the database is
  // silent or NoRequestAutoRepair is set; the repair's own opens ask nothing.
  void Open();
  // Closes the connection: first every database that acquired this one's handle, then its own
  // handle (freed unless acquired). Nothing when closed.
  void Close();
  bool GetConnected() const { return FHandle != nullptr; }
  void SetConnected(bool value);

  // 20092 when the file is open in this process; the database stays closed.
  void CreateDatabase();
  // The file is held exclusively across the operation, so one that any program holds is refused
  // (20502); a missing file is not an error. Refused while connected.
  void DeleteDatabase();
  // Refuses a held file (20503) and an existing target (20504); on success DatabaseFileName
  // takes the new name. Refused while connected.
  void RenameDatabase(const std::string& newDatabaseFileName);
  void FlushBuffers();
  // The sessions of all programs connected to the file.
  int32_t GetDBFileConnectionsCount();
  // The table names; connects for the call when closed. Any failure leaves the list empty.
  void GetTablesList(std::vector<std::string>& list);
  // Connects when closed (and stays connected).
  bool TableExists(const std::string& tableName);

  // "Database is already within a transaction" inside one; the others need a connection
  // ("Cannot perform this operation on a closed database") and a transaction (20229).
  void StartTransaction();
  void Commit(bool doFlushBuffers);
  void Rollback();
  bool InTransaction() const;

  // ---- Maintenance (OrvDatabaseMaintenance.cpp) ----
  // Each rebuild copies every table of the closed database, table by table, into a new file made
  // with the wanted settings, reporting through its before, progress and after events or the
  // wait dialog. The old file is never written; a working copy (the file's name + ".tmp") takes
  // its place only when the rebuild succeeded (ReplaceDatabaseFile), else it is removed. Every
  // operation leaves the database closed with Exclusive and SilentMode as they were.
  //   20303 when the old file (and a repair's backup) does not fit in the new file's folder;
  //   30449 "Create database error: '%s'" when the new file cannot be made or opened;
  //   20199 "Problem occured while copying table '%s': '%s'" for a table that cannot be copied
  //   (unless errors are ignored, when the line is logged and the next table follows).
  // Into newDatabaseFileName, which is removed again on failure: 30456 "Operation %s failed: %s"
  // when the rebuild was stopped or logged a failure. True otherwise.
  bool CompactDatabase(const std::string& newDatabaseFileName);
  // In place: the compacted working copy replaces the file.
  bool CompactDatabase();
  // Copies what can be read into newDatabaseFileName (left to the caller), logging what cannot.
  // The table names come from the engine session; a failure to list them fails the repair, and
  // so does a repair that lost every table listed (20562). Each table whose definitions can be
  // read is copied row by row, passing over only what cannot be read; a table that lost rows by
  // its own count logs "Table '%s': %d records recovered, %d lost". GetRepairedTables then tells
  // what became of each table.
  bool RepairDatabase(const std::string& newDatabaseFileName, std::string& log);
  // Repairs in place and answers the log: the old file is first copied to a backup
  // (BackupFileName); a repair that logged anything keeps it and ends its log with "Original
  // database kept as '%s'\n", one with an empty log removes it. A failure raises with the file
  // untouched. Overridable so that tests of the open can stand in for it.
  virtual std::string RepairDatabase();
  // The tables of the last repair (either form) in the order of the file's table list; empty
  // before any and after a repair that could not list them.
  const std::vector<TOrvRepairedTable>& GetRepairedTables() const { return FRepairedTables; }
  // Rebuilds in place with new settings; on success Password and CryptoAlgorithm take the new
  // values. 20274 "MaxConnections value must be positive ( >= 0)" for newMaxConnections <= 0,
  // before any file is written.
  bool ChangeDatabaseSettings(std::string& log, bool ignoreErrors, const std::string& newPassword,
                              TOrvCryptoAlgorithm newCryptoAlgorithm, int32_t newPageSize,
                              int32_t newPageCountInExtent, int32_t newMaxConnections);
  // Rebuilds in place under a new password (and cipher) and answers the log; a stopped rebuild
  // raises 30456 rather than passing for a success.
  std::string ChangePassword(const std::string& newPassword);
  std::string ChangePassword(const std::string& newPassword,
                             TOrvCryptoAlgorithm newCryptoAlgorithm);
  // Cuts the closed file after its last used page; 20560, nothing cut, when a page past it is in
  // use (a damaged header).
  void TruncateDatabase();
  // Writes the stub file followed by the database file into exeDbFileName, 1 MiB at a time.
  void MakeExecutableDatabase(const std::string& exeStubFileName, const std::string& exeDbFileName);

  void SetBeforeCompact(TOrvNotifyEvent handler) { FBeforeCompact = std::move(handler); }
  void SetOnCompactProgress(TOrvProgressEvent handler) { FOnCompactProgress = std::move(handler); }
  void SetAfterCompact(TOrvNotifyEvent handler) { FAfterCompact = std::move(handler); }
  void SetBeforeRepair(TOrvNotifyEvent handler) { FBeforeRepair = std::move(handler); }
  void SetOnRepairProgress(TOrvProgressEvent handler) { FOnRepairProgress = std::move(handler); }
  void SetAfterRepair(TOrvNotifyEvent handler) { FAfterRepair = std::move(handler); }
  void SetBeforeChangePassword(TOrvNotifyEvent handler) {
    FBeforeChangePassword = std::move(handler);
  }
  void SetOnChangePasswordProgress(TOrvProgressEvent handler) {
    FOnChangePasswordProgress = std::move(handler);
  }
  void SetAfterChangePassword(TOrvNotifyEvent handler) {
    FAfterChangePassword = std::move(handler);
  }
  void SetBeforeChangeDatabaseSettings(TOrvNotifyEvent handler) {
    FBeforeChangeDatabaseSettings = std::move(handler);
  }
  void SetOnChangeDatabaseSettingsProgress(TOrvProgressEvent handler) {
    FOnChangeDatabaseSettingsProgress = std::move(handler);
  }
  void SetAfterChangeDatabaseSettings(TOrvNotifyEvent handler) {
    FAfterChangeDatabaseSettings = std::move(handler);
  }

  // The datasets bound to this database, in order of binding; they add and remove themselves.
  int GetDataSetCount() const { return static_cast<int>(FDataSets.size()); }
  TOrvDataSet* GetDataSets(int index) const { return FDataSets.at(index); }
  void AddDataSet(TOrvDataSet* dataSet);
  void RemoveDataSet(TOrvDataSet* dataSet);
  // Closes every bound dataset: the queries first, then the others from the last.
  void CloseDataSets();

  // "7.96 ", whatever the locale.
  static std::string CurrentVersion();
  // The file named by DatabaseFileName exists.
  bool Exists() const;

  const std::string& GetDatabaseName() const { return FDatabaseName; }
  // Refused while connected; "Duplicate database name '%s'" when another database of the session
  // has it (a temporary one that no one uses gives way and is freed).
  void SetDatabaseName(const std::string& value);
  const std::string& GetDatabaseFileName() const { return FDatabaseFileName; }
  // Closes the database when the name changes.
  void SetDatabaseFileName(const std::string& value);
  const std::string& GetSessionName() const { return FSessionName; }
  // Refused while connected; joins the session of that name when there is one.
  void SetSessionName(const std::string& value);
  TOrvSession* GetSession() const { return FSession; }
  // The engine session while connected, else nil.
  TOrvBaseSession* GetHandle() const { return FHandle; }
  // Closes the database, then takes an engine session of this database's session ("Database
  // handle owned by a different session" for another's) without owning it; nil only closes.
  void SetHandle(TOrvBaseSession* value);

  // UTF-8; reaches the engine as Windows-1252.
  const std::string& GetPassword() const { return FPassword; }
  void SetPassword(const std::string& value) { FPassword = value; }
  TOrvCryptoAlgorithm GetCryptoAlgorithm() const { return FCryptoAlgorithm; }
  void SetCryptoAlgorithm(TOrvCryptoAlgorithm value) { FCryptoAlgorithm = value; }
  bool GetKeepConnection() const { return FKeepConnection; }
  // Turning it off closes a database that no dataset uses.
  void SetKeepConnection(bool value);
  bool GetTemporary() const { return FTemporary; }
  void SetTemporary(bool value) { FTemporary = value; }
  bool GetHandleShared() const { return FHandleShared; }
  void SetHandleShared(bool value) { FHandleShared = value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool GetExclusive() const { return FExclusive; }
  void SetExclusive(bool value) { FExclusive = value; }
  bool GetMultiUser() const { return FMultiUser; }
  void SetMultiUser(bool value) { FMultiUser = value; }
  bool GetSilentMode() const { return FSilentMode; }
  void SetSilentMode(bool value) { FSilentMode = value; }
  bool GetNoRequestAutoRepair() const { return FNoRequestAutoRepair; }
  void SetNoRequestAutoRepair(bool value) { FNoRequestAutoRepair = value; }
  bool GetDisableTempFiles() const { return FDisableTempFiles; }
  void SetDisableTempFiles(bool value) { FDisableTempFiles = value; }
  int32_t GetPageSize() const { return FPageSize; }
  void SetPageSize(int32_t value) { FPageSize = value; }
  int32_t GetPageCountInExtent() const { return FPageCountInExtent; }
  void SetPageCountInExtent(int32_t value) { FPageCountInExtent = value; }
  int32_t GetMaxConnections() const { return FMaxConnections; }
  void SetMaxConnections(int32_t value) { FMaxConnections = value; }
  // The users the session counts for this database (datasets that opened it by name).
  int32_t GetRefCount() const { return FRefCount; }

  void SetOnPassword(TOrvPasswordEvent handler) { FOnPassword = std::move(handler); }
  void SetOnNeedRepair(TOrvOnNeedRepairEvent handler) { FOnNeedRepair = std::move(handler); }

private:
  friend class TOrvSession;

  // The session of SessionName, joined when it differs from the current one (found by name; with
  // activate, an unknown name raises 20002 and the session is started).
  void CheckSessionName(bool activate);
  // The current session is going away: closes and leaves it for the default session (for none
  // when the default one goes).
  void SessionDestroyed(TOrvSession* session);
  void JoinSession(TOrvSession* session);
  void ValidateName(const std::string& name);
  void CheckDatabaseName() const;
  void CheckActive() const;
  void CheckNotConnected() const;
  void CheckInactive() const;
  // The checks before an operation on the file: name, session (started).
  void CheckFileOperation();
  bool AcquireSharedHandle();
  // A new engine session with this database's settings; 20500 for a password that cannot be a
  // database password.
  std::unique_ptr<TOrvLocalSession> MakeSessionHandle();
  void CreateSessionHandle();
  // Disconnects and frees an owned handle; an acquired one is only let go. The database is
  // closed afterwards also when disconnecting raises.
  void FreeSessionHandle();
  // The same after a failure, keeping that failure's error.
  void DropSessionHandle() noexcept;
  // One connect of a new engine session, with the repair prompts; the handle is freed again when
  // it fails.
  void ConnectAttempt();
  // Whether to repair (the file's version decides which question); false when nothing is asked.
  bool ShouldRepair(double version);
  void RunRepair();
  // Gives each table a cut restructure left under "OLD_" + N + "_" + GUID its name N back (a
  // half-built N deleted first); only on a writable file of which this is the one connection.
  void RecoverCutRestructures();
  bool RequestPassword();
  void CloseAcquirers();
  // Runs the operation while holding the file exclusively; a refusal or a failure raises
  // errorCode with the failure's text after its own.
  template <typename Operation>
  void WithFileHeld(int32_t errorCode, const std::string& failure, Operation operation);
  // The settings a rebuild gives the new file.
  struct TRebuildSettings {
    std::string Password;
    TOrvCryptoAlgorithm CryptoAlgorithm;
    int32_t PageSize;
    int32_t PageCountInExtent;
    int32_t MaxConnections;
  };
  TRebuildSettings CurrentSettings() const;
  // The checks and the open and close before a rebuild: the open's prompts and password loop
  // run and the file's settings are read. Read-only, so that a rebuild that only copies never
  // writes the old file.
  void PrepareRebuild();
  // 20562 "The repair recovered no table: %d listed, none copied" when the file listed tables
  // and the repair lost every one of them: a file that holds none of them is no repair of it.
  void CheckSomeTableRepaired(int32_t listed) const;
  // Copies every table into the new file; True when errors are ignored or none was logged. With
  // errors ignored (a repair), FRepairedTables tells what became of each table, and a repair
  // that lost every table listed raises (CheckSomeTableRepaired).
  // extraBytes are counted in the free-space check beside the old file's size. whileHeld, when
  // given, runs once the new file is complete and closed, before the source (held exclusively
  // since its open) is closed; its error fails the rebuild.
  bool RebuildDatabase(const std::string& newDatabaseFileName, std::string& log,
                       TOrvProgressReport& report, const TRebuildSettings& settings,
                       bool ignoreErrors, int64_t extraBytes,
                       const std::function<void()>& whileHeld = {});
  // Rebuilds into the working copy and puts it in the file's place; the copy is removed when
  // the rebuild fails, raises or returns False.
  bool RebuildInPlace(std::string& log, TOrvProgressReport& report,
                      const TRebuildSettings& settings, bool ignoreErrors, int64_t extraBytes);
  // The rebuild that mends (errors ignored): the file is held exclusively and never written;
  // firstWhileHeld runs under the hold, then the rebuild copies from a mended copy of the file
  // ("<file>.repair", removed afterwards) and the new file takes the file's place before the
  // hold ends. The free space must hold the copy, the new file and extraBytes.
  bool RebuildMendedCopyInPlace(std::string& log, TOrvProgressReport& report,
                                const TRebuildSettings& settings, int64_t extraBytes,
                                const std::function<void()>& firstWhileHeld);

  std::vector<TOrvRepairedTable> FRepairedTables;  // see GetRepairedTables
  bool FKeepConnection = true;
  bool FTemporary = false;
  bool FAcquiredHandle = false;  // the handle belongs to another database of the session
  bool FHandleShared = false;
  bool FReadOnly = false;
  bool FExclusive = false;
  bool FDestroying = false;
  bool FClosing = false;  // within Close: the datasets it closes do not close it again
  std::vector<TOrvDataSet*> FDataSets;  // not owned
  int32_t FRefCount = 0;
  TOrvBaseSession* FHandle = nullptr;  // FOwnedHandle, or another database's (acquired)
  std::unique_ptr<TOrvLocalSession> FOwnedHandle;
  TOrvSession* FSession = nullptr;
  std::string FSessionName;
  std::string FDatabaseName;
  std::string FDatabaseFileName;
  std::string FPassword;
  TOrvCryptoAlgorithm FCryptoAlgorithm = craRijndael_128;
  int32_t FPageSize = 4096;
  int32_t FPageCountInExtent = 8;
  bool FNoRequestAutoRepair = false;
  bool FSilentMode = false;
  bool FMultiUser = false;
  int32_t FMaxConnections = 500;
  bool FDisableTempFiles = false;
  TOrvPasswordEvent FOnPassword;
  TOrvOnNeedRepairEvent FOnNeedRepair;
  TOrvNotifyEvent FBeforeCompact, FAfterCompact, FBeforeRepair, FAfterRepair;
  TOrvNotifyEvent FBeforeChangePassword, FAfterChangePassword;
  TOrvNotifyEvent FBeforeChangeDatabaseSettings, FAfterChangeDatabaseSettings;
  TOrvProgressEvent FOnCompactProgress, FOnRepairProgress, FOnChangePasswordProgress;
  TOrvProgressEvent FOnChangeDatabaseSettingsProgress;
};

}  // namespace orv
