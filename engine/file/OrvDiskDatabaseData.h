// TOrvDiskDatabaseData: the database data of one database file, shared by every session of this
// database object. It creates a new file, opens an existing one through the disk page manager when
// the first session connects (loading the system directory, the active sessions file and the table
// list, and making the table lock manager), connects and disconnects sessions in single-user or
// multi-user mode, makes the disk table data of its tables, keeps the table list for them, and
// commits, rolls back and flushes for the sessions.
//
// Settings. Before the first session connects, or before CreateDatabase, the owner sets the file
// name, ReadOnly, MaxSessionCount, Password, PageSize, PageCountInExtent and SessionName. Creating
// uses them as they are; opening replaces the password, the page sizes and the session count with
// the file's, which the session copies back after connecting. UseJournal (on unless turned off, for
// measurements only) is handed to the page manager of every open of the file.
//
// Sessions. Multi-user: each session holds its own byte of the active sessions file, whose number
// is its session id. Single-user: every session has id 0 and this object holds all the bytes; when
// another program (or another database object on the file) holds them, the connection goes on
// read-only. Single-user and multi-user sessions are never mixed on one object (20235).
//
// Several database objects of one process may share a file; each has its own open of the file and
// they coordinate through its byte locks exactly as separate programs do.
//
// All operations run under the database lock. Closing the file always finishes; the destructor
// frees quietly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvCollationGuard.h"
#include "engine/file/OrvKeptMetadata.h"
#include "engine/file/OrvSystemDirectory.h"
#include "engine/foundations/OrvSecurity.h"
#include "engine/storage/OrvDatabaseData.h"

namespace orv {

class TOrvActiveSessionsFile;
class TOrvDatabaseTableLockManager;
class TOrvDiskPageManager;

class TOrvDiskDatabaseData : public TOrvDatabaseData {
public:
  TOrvDiskDatabaseData();
  // Frees the table data objects, then closes the file quietly.
  ~TOrvDiskDatabaseData() override;

  // The first session opens the file (with the session's Exclusive flag) and takes the file's
  // MultiUser and RepairNeeded; then the session gets its id (see above) and, unless the file
  // needs repair, the collation guard runs (OrvCollationGuard.h: 20558, 20559). A session whose
  // MultiUser differs from the database's raises 20235. A failure closes the file again when no
  // session remains.
  void ConnectSession(TOrvBaseSession& session) override;
  // Gives the session's byte back (single-user: the last session gives all of them back), rolls
  // the session back when it is in a transaction, and removes it; the last one closes the file.
  void DisconnectSession(TOrvBaseSession& session) override;
  bool FreeIfNoSessionsConnected() override;
  // The names of the table list; 20129 "Pointer is nil" while the file is closed.
  void GetTablesList(std::vector<std::string>& list) override;
  // Makes a new file with the system directory, the active sessions file and the table list, and
  // leaves it closed.
  void CreateDatabase() override;
  // A new TOrvDiskTableData named after the cursor's table, appended to the list.
  TOrvTableData* CreateTableData(TOrvCursor& cursor) override;
  int32_t GetNewObjectId() override;
  // Multi-user: the session's changed tables take their commit locks first (20233 when they
  // cannot), and its transaction locks go afterwards. doFlushBuffers flushes the file once the
  // pages are written.
  void Commit(int32_t sessionID, bool doFlushBuffers) override;
  // Multi-user: the session's transaction locks go first.
  void Rollback(int32_t sessionID) override;
  void FlushBuffers() override;

  // Cuts the file after its last used page.
  void TruncateDatabase();
  // How many sessions of all programs are connected to the file.
  int32_t GetDBFileConnectionsCount();
  // The file's tables lock, around changes of the table list (200 tries 20 ms apart): 20210
  // "Database tables are locked"; 20211 "Cannot unlock database tables".
  void LockTables();
  void UnlockTables();
  bool GetSuppressDBHeaderErrors();
  void SetSuppressDBHeaderErrors(bool value);

  // The table list, for the table data, each saved at once after a change. Without a loaded list:
  // 20129 (find), 20130 (remove), 20131 (rename), 20431 (add) "Pointer is nil".
  void AddTableToList(int32_t tableID, const std::string& tableName, int32_t locksFilePageNo,
                      int32_t mostUpdatedFilePageNo, int32_t metadataFilePageNo);
  // The table's item; 30396 when it is not listed.
  TOrvTableListItem FindTableInList(const std::string& tableName);
  void RemoveTableFromList(const std::string& tableName);
  void RenameTableInList(const std::string& tableName, const std::string& newTableName);
  // Reads the table list again from the page cache, after a failed change was cancelled.
  void ReloadTableList();

  // Opens the file and its system files; any failure closes all again before it passes on.
  void OpenDatabaseFile(TOrvBaseSession& session, bool exclusive, bool& repairNeeded);
  void CloseDatabaseFile() noexcept;

  // The open file's page manager and lock manager (nil while the file is closed).
  TOrvDiskPageManager* GetDiskPageManager() const { return FDiskPageManager.get(); }
  TOrvDatabaseTableLockManager* GetTableLockManager() const { return FTableLockManager.get(); }
  // The database header's Encrypted flag (False while the file is closed).
  bool GetEncrypted() const;

  void SetDatabaseName(const std::string& value) { FDatabaseName = value; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  void SetSessionName(const std::string& value) { FSessionName = value; }
  const TOrvPassword& GetPassword() const { return FPassword; }
  void SetPassword(const TOrvPassword& value) { FPassword = value; }
  int32_t GetMaxSessionCount() const { return FMaxSessionCount; }
  void SetMaxSessionCount(int32_t value) { FMaxSessionCount = value; }
  int32_t GetPageSize() const { return FPageSize; }
  void SetPageSize(int32_t value) { FPageSize = value; }
  int32_t GetPageCountInExtent() const { return FPageCountInExtent; }
  void SetPageCountInExtent(int32_t value) { FPageCountInExtent = value; }
  // What the collation guard shows while it rebuilds indexes (nil: nothing).
  void SetRebuildProgress(std::unique_ptr<TOrvRebuildProgress> value) {
    FRebuildProgress = std::move(value);
  }
  // The tables' metadata kept between opens (OrvKeptMetadata.h), emptied at every open and close
  // of the file.
  TOrvKeptMetadata& GetKeptMetadata() { return FKeptMetadata; }
  bool GetUseJournal() const { return FUseJournal; }
  // Takes effect at once on the open file, and at every later open.
  void SetUseJournal(bool value);

private:
  // The open file's page manager; 20430 "Error - database file is not opened." while closed.
  TOrvDiskPageManager& OpenPageManager() const;
  TOrvTableListFile& TableList(int32_t nilCode) const;

  std::unique_ptr<TOrvDiskPageManager> FDiskPageManager;  // FPageManager while the file is open
  std::unique_ptr<TOrvSystemDirectory> FSystemDir;
  std::unique_ptr<TOrvActiveSessionsFile> FActiveSessionsFile;
  std::unique_ptr<TOrvTableListFile> FTableListFile;
  TOrvPassword FPassword;
  int32_t FMaxSessionCount = 500;
  int32_t FPageSize = 4096;
  int32_t FPageCountInExtent = 8;
  bool FUseJournal = true;
  std::unique_ptr<TOrvDatabaseTableLockManager> FTableLockManager;
  bool FSingleUserConnected = false;  // this object holds the file's single-user connection
  std::unique_ptr<TOrvRebuildProgress> FRebuildProgress;
  TOrvKeptMetadata FKeptMetadata;
};

// The database's tables lock for a scope: taken when made (LockTables), released at Release, which
// reports a failure, or quietly by the destructor.
class TOrvTablesLock {
public:
  explicit TOrvTablesLock(TOrvDiskDatabaseData& database) : FDatabase(database) {
    FDatabase.LockTables();
  }
  ~TOrvTablesLock();
  TOrvTablesLock(const TOrvTablesLock&) = delete;
  TOrvTablesLock& operator=(const TOrvTablesLock&) = delete;

  void Release();

private:
  TOrvDiskDatabaseData& FDatabase;
  bool FHeld = true;
};

}  // namespace orv
