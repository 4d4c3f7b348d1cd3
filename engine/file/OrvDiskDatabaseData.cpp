/*
 * Carries one database file through its life: creating it, opening it for the first session,
 * serving table list changes, commits and rollbacks, and closing it when the last session leaves.
 * ConnectSession triggers OpenDatabaseFile, which builds the page manager first and then the
 * system files that work through it; CloseDatabaseFile takes them down in the opposite sense, page
 * manager last. A null FDiskPageManager is what marks the file as closed, and helpers turn that
 * state into numbered errors. Public operations call one another while holding the database lock,
 * so that lock has to be re-entrant.
 */
#include "engine/file/OrvDiskDatabaseData.h"

#include <algorithm>
#include <exception>

#include "engine/file/OrvActiveSessionsFile.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvLockWait.h"
#include "engine/file/OrvTableLockManager.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDesignTimeMode.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// CreateDatabase writes its pages under this id, since no session exists yet. Applying and
// cancelling must name the same id, and it differs from 0, the id of single-user sessions.
constexpr int32_t kEngineSession = -2;
// The tables lock is waited for 200 times 20 ms apart.
constexpr int32_t kTablesLockTryCount = 200;
constexpr int32_t kTablesLockDelayMS = 20;

}  // namespace

// Defined here rather than in the header because the unique_ptr members point to types that are
// only forward-declared there, and their cleanup needs the full types.
TOrvDiskDatabaseData::TOrvDiskDatabaseData() = default;

TOrvDiskDatabaseData::~TOrvDiskDatabaseData() {
  // The table data give their pages back to the cache, so they go while the file is open.
  while (!FTableDataList.empty()) delete FTableDataList.front();
  CloseDatabaseFile();
}

void TOrvDiskDatabaseData::ConnectSession(TOrvBaseSession& session) {
  TOrvDatabaseDataLock lock(*this);
  // The session joins FSessionList only as the last step, so a failure of the first one finds the
  // list empty and closes the file, while a failure of a later one leaves the file open for the
  // others.
  TScopeGuard closeFile([&] {
    if (FSessionList.empty()) CloseDatabaseFile();
  });
  // Remembered now because OpenDatabaseFile sets FDiskPageManager, and the collation check further
  // down must still know that this call did the opening.
  const bool opening = !FDiskPageManager;
  if (opening) {
    bool repairNeeded = false;
    OpenDatabaseFile(session, session.GetExclusive(), repairNeeded);
    session.SetRepairNeeded(repairNeeded);
    session.SetMultiUser(FMultiUser);
  }
  if (session.GetMultiUser() != FMultiUser)
    throw EOrvException(20235,
                        "Cannot open database in multi-user and signle-user mode at the same time");
  if (FMultiUser) {
    session.SetSessionID(FActiveSessionsFile->MultiUserConnect());
  } else {
    session.SetSessionID(0);
    // One connection serves all single-user sessions of this object. While it is not held, each
    // further session tries for it again.
    if (!FSingleUserConnected) {
      // Another program holding the file single-user leaves this one reading only.
      FSingleUserConnected = FActiveSessionsFile->SingleUserConnect();
      if (!FSingleUserConnected) {
        FReadOnly = true;
        FDiskPageManager->SetReadOnly(true);
      }
    }
  }
  // Before any read: the text indexes must be in the order of the collator in force. A file
  // that needs repair is left to the repair, which rebuilds its indexes anyway.
  if (opening && !session.GetRepairNeeded())
    TOrvCollationGuard(*this, *FSystemDir, FRebuildProgress.get()).Check(session, FReadOnly);
  FSessionList.push_back(&session);
  closeFile.Dismiss();
}

void TOrvDiskDatabaseData::DisconnectSession(TOrvBaseSession& session) {
  TOrvDatabaseDataLock lock(*this);
  const auto it = std::find(FSessionList.begin(), FSessionList.end(), &session);
  if (it == FSessionList.end()) return;
  // A session leaving in the middle of a transaction takes its changes and its transaction locks
  // with it, so that nothing of it reaches the next commit made under its session id.
  if (session.GetInTransaction() && FDiskPageManager) {
    // Runs before the session's byte is given back: once that byte is free, another connection can
    // receive the same id while these changes are still pending under it.
    Rollback(session.GetSessionID());
    session.SetInTransaction(false);
  }
  // Keeps an error from the disconnect until the session is off the list and the file is closed if
  // need be; it is then rethrown. In design-time mode it is dropped.
  std::exception_ptr failure;
  try {
    if (FMultiUser) {
      FActiveSessionsFile->MultiUserDisconnect(session.GetSessionID());
    } else if (FSingleUserConnected && FSessionList.size() == 1) {
      // The leaving session is still listed, so a size of 1 means it is the last. With two
      // sessions the first to leave skips this and the connection stays held.
      FSingleUserConnected = false;
      FActiveSessionsFile->SingleUserDisconnect();
    }
  } catch (...) {
    if (!DesignTimeMode) failure = std::current_exception();
  }
  // The session leaves and the last one closes the file, also when giving its byte back failed.
  FSessionList.erase(it);
  if (FSessionList.empty()) CloseDatabaseFile();
  if (failure) std::rethrow_exception(failure);
}

// True means this object has been deleted, so the caller must not touch it again.
bool TOrvDiskDatabaseData::FreeIfNoSessionsConnected() {
  {
    // The inner block ends the lock before the delete, since releasing it afterwards would touch a
    // destroyed object.
    TOrvDatabaseDataLock lock(*this);
    if (!FSessionList.empty()) return false;
  }
  delete this;
  return true;
}

void TOrvDiskDatabaseData::GetTablesList(std::vector<std::string>& list) {
  TOrvDatabaseDataLock lock(*this);
  const std::vector<std::string> names = TableList(20129).GetTablesList();
  list.insert(list.end(), names.begin(), names.end());
}

void TOrvDiskDatabaseData::CreateDatabase() {
  TOrvDatabaseDataLock lock(*this);
  // A local page manager is used, so this object's own members stay in the closed state
  // throughout.
  TOrvDiskPageManager pageManager;
  pageManager.CreateAndOpenDatabase(FDatabaseName, FPassword, static_cast<uint16_t>(FPageSize),
                                    static_cast<uint16_t>(FPageCountInExtent));
  // The new file is left closed whatever happens; the first session opens it.
  TScopeGuard cancel([&] {
    pageManager.CancelChanges(kEngineSession);
    pageManager.CloseDatabase();
  });
  {
    TOrvSystemDirectory directory(pageManager);
    directory.CreateDirectory();
    TOrvActiveSessionsFile sessions(pageManager);
    // The first page number of each new file is recorded in the directory under its type;
    // OpenDatabaseFile finds the files again by those entries. Hence the directory is saved after
    // both are entered, and the changes are applied last.
    directory.CreateFile(dbftActiveSessionsList, sessions.CreateFile(FMaxSessionCount));
    TOrvTableListFile tables(pageManager);
    directory.CreateFile(dbftTablesList, tables.CreateFile());
    directory.SaveDirectory();
    pageManager.ApplyChanges(kEngineSession);
  }
  cancel.Dismiss();

  pageManager.CloseDatabase();
}

TOrvTableData* TOrvDiskDatabaseData::CreateTableData(TOrvCursor& cursor) {
  TOrvDatabaseDataLock lock(*this);
  auto tableData = std::make_unique<TOrvDiskTableData>(this);
  tableData->SetTableName(cursor.GetTableName());
  // The list holds a plain pointer. Until release() the unique_ptr still owns the object, so a
  // failing push_back does not leak it.
  FTableDataList.push_back(tableData.get());
  return tableData.release();
}

int32_t TOrvDiskDatabaseData::GetNewObjectId() {
  TOrvDatabaseDataLock lock(*this);
  return OpenPageManager().GetNextObjectID();
}

void TOrvDiskDatabaseData::Commit(int32_t sessionID, bool doFlushBuffers) {
  TOrvDatabaseDataLock lock(*this);
  // Taken before anything is committed, so a refusal leaves the commit not begun.
  if (FMultiUser && FTableLockManager && !FTableLockManager->AddRWLocksBeforeCommit(sessionID))
    throw EOrvException(20233, "Cannot commit changes. Locks of modified tables failed");
  TOrvDatabaseData::Commit(sessionID, doFlushBuffers);
  if (doFlushBuffers) FlushBuffers();
  // Comes after the commit and the flush, so other sessions stay held off the changed tables until
  // the pages are written.
  if (FMultiUser && FTableLockManager) FTableLockManager->ClearTransactionLocks(sessionID);
}

void TOrvDiskDatabaseData::Rollback(int32_t sessionID) {
  TOrvDatabaseDataLock lock(*this);
  if (FMultiUser && FTableLockManager) FTableLockManager->ClearTransactionLocks(sessionID);
  TOrvDatabaseData::Rollback(sessionID);
}

void TOrvDiskDatabaseData::FlushBuffers() {
  TOrvDatabaseDataLock lock(*this);
  OpenPageManager().GetDatabaseFile().FlushFileBuffers();
}

void TOrvDiskDatabaseData::TruncateDatabase() {
  TOrvDatabaseDataLock lock(*this);
  OpenPageManager().TruncateDatabase();
}

int32_t TOrvDiskDatabaseData::GetDBFileConnectionsCount() {
  TOrvDatabaseDataLock lock(*this);
  // Called only for its check: with the file closed it raises 20430 before the null
  // FActiveSessionsFile could be used.
  OpenPageManager();
  return FActiveSessionsFile->GetDBFileConnectionsCount();
}

void TOrvDiskDatabaseData::LockTables() {
  TOrvDatabaseDataLock lock(*this);
  TOrvDiskPageManager& pageManager = OpenPageManager();
  // Waits about 200 x 20 ms = 4 seconds at most before giving up. The database lock is held
  // meanwhile, so other calls on this object wait too.
  if (!TryLock(kTablesLockTryCount, kTablesLockDelayMS,
               [&pageManager] { return pageManager.LockTables(); }))
    throw EOrvException(20210, "Database tables are locked");
}

void TOrvDiskDatabaseData::UnlockTables() {
  TOrvDatabaseDataLock lock(*this);
  if (!OpenPageManager().UnlockTables())
    throw EOrvException(20211, "Cannot unlock database tables");
}

bool TOrvDiskDatabaseData::GetSuppressDBHeaderErrors() {
  TOrvDatabaseDataLock lock(*this);
  return OpenPageManager().GetFreeSpaceManager().GetSuppressDBHeaderErrors();
}

void TOrvDiskDatabaseData::SetSuppressDBHeaderErrors(bool value) {
  TOrvDatabaseDataLock lock(*this);
  OpenPageManager().GetFreeSpaceManager().SetSuppressDBHeaderErrors(value);
}

void TOrvDiskDatabaseData::AddTableToList(int32_t tableID, const std::string& tableName,
                                          int32_t locksFilePageNo, int32_t mostUpdatedFilePageNo,
                                          int32_t metadataFilePageNo) {
  TOrvDatabaseDataLock lock(*this);
  TOrvTableListFile& tables = TableList(20431);
  // The page numbers go on in reverse order: this method receives locks, most updated, metadata,
  // while AddTable takes metadata first and locks last. All are int32_t, so the compiler would not
  // notice a swap.
  tables.AddTable(tableID, tableName, metadataFilePageNo, mostUpdatedFilePageNo, locksFilePageNo);
  tables.Save();
}

TOrvTableListItem TOrvDiskDatabaseData::FindTableInList(const std::string& tableName) {
  TOrvDatabaseDataLock lock(*this);
  return TableList(20129).OpenTable(tableName);
}

void TOrvDiskDatabaseData::RemoveTableFromList(const std::string& tableName) {
  TOrvDatabaseDataLock lock(*this);
  TOrvTableListFile& tables = TableList(20130);
  tables.RemoveTable(tableName);
  tables.Save();
}

void TOrvDiskDatabaseData::RenameTableInList(const std::string& tableName,
                                             const std::string& newTableName) {
  TOrvDatabaseDataLock lock(*this);
  TOrvTableListFile& tables = TableList(20131);
  tables.RenameTable(tableName, newTableName);
  tables.Save();
}

void TOrvDiskDatabaseData::ReloadTableList() {
  TOrvDatabaseDataLock lock(*this);
  // Does nothing while the file is closed, unlike the other table list methods, which raise an
  // error.
  if (FTableListFile) FTableListFile->Load();
}

void TOrvDiskDatabaseData::SetUseJournal(bool value) {
  TOrvDatabaseDataLock lock(*this);
  FUseJournal = value;
  if (FDiskPageManager) FDiskPageManager->SetUseJournal(value);
}

void TOrvDiskDatabaseData::OpenDatabaseFile(TOrvBaseSession& session, bool exclusive,
                                            bool& repairNeeded) {
  TOrvDatabaseDataLock lock(*this);
  FKeptMetadata.Clear();
  FDiskPageManager = std::make_unique<TOrvDiskPageManager>();
  FDiskPageManager->SetUseJournal(FUseJournal);
  // The base class reaches the pages through this plain pointer, which owns nothing;
  // CloseDatabaseFile clears it before the page manager goes.
  FPageManager = FDiskPageManager.get();
  FMultiUser = session.GetMultiUser();
  TScopeGuard closeFile([&] { CloseDatabaseFile(); });
  FDiskPageManager->OpenDatabase(FDatabaseName, FPassword, FReadOnly, repairNeeded, exclusive,
                                 FMultiUser);
  // The file's values replace the settings: with FPageSize at 4096 and a file of 8192-byte pages,
  // FPageSize becomes 8192.
  FPassword = FDiskPageManager->GetPassword();
  FPageSize = FDiskPageManager->GetPageSize();
  FPageCountInExtent = FDiskPageManager->GetDBHeader().PageCountInExtent;
  FSystemDir = std::make_unique<TOrvSystemDirectory>(*FDiskPageManager);
  FSystemDir->LoadDirectory();
  FActiveSessionsFile = std::make_unique<TOrvActiveSessionsFile>(*FDiskPageManager);
  FActiveSessionsFile->OpenFile(FSystemDir->GetFileFirstPageNo(dbftActiveSessionsList));
  // Read before the table lock manager is made, which is sized by the file's session count and not
  // by the one set beforehand.
  FMaxSessionCount = FActiveSessionsFile->GetMaxSessionCount();
  FTableListFile = std::make_unique<TOrvTableListFile>(*FDiskPageManager);
  FTableListFile->OpenFile(FSystemDir->GetFileFirstPageNo(dbftTablesList));
  FTableListFile->Load();
  FTableLockManager =
      std::make_unique<TOrvDatabaseTableLockManager>(FMaxSessionCount, *FDiskPageManager);
  closeFile.Dismiss();
}

// Also copes with a half-opened or already closed file. When opening fails in ConnectSession it
// runs twice, once from each guard. The system files refer to the page manager, so they are freed
// before it.
void TOrvDiskDatabaseData::CloseDatabaseFile() noexcept {
  TOrvDatabaseDataLock lock(*this);
  FKeptMetadata.Clear();
  FSystemDir.reset();
  FTableListFile.reset();
  FActiveSessionsFile.reset();
  FTableLockManager.reset();
  FSingleUserConnected = false;
  FPageManager = nullptr;
  if (FDiskPageManager) FDiskPageManager->CloseDatabase();
  FDiskPageManager.reset();
}

bool TOrvDiskDatabaseData::GetEncrypted() const {
  return FDiskPageManager && FDiskPageManager->GetEncrypted();
}

TOrvDiskPageManager& TOrvDiskDatabaseData::OpenPageManager() const {
  if (!FDiskPageManager) throw EOrvException(20430, "Error - database file is not opened.");
  return *FDiskPageManager;
}

// The caller passes the error code, so that a closed file is reported with the number belonging to
// the operation that was tried.
TOrvTableListFile& TOrvDiskDatabaseData::TableList(int32_t nilCode) const {
  if (!FTableListFile) throw EOrvException(nilCode, "Pointer is nil");
  return *FTableListFile;
}

TOrvTablesLock::~TOrvTablesLock() {
  if (!FHeld) return;
  try {
    FDatabase.UnlockTables();
  } catch (...) {
    // Freed quietly: the error that ended the scope is the one that tells.
  }
}

void TOrvTablesLock::Release() {
  // Cleared before unlocking, so that when UnlockTables throws, the destructor does not try a
  // second time.
  FHeld = false;
  FDatabase.UnlockTables();
}

}  // namespace orv
