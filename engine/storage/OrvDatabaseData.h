// TOrvDatabaseData: one open database in the process (MEMORY, TEMP, or a database file), shared
// by every session connected to it: it keeps those sessions and the table data objects of the
// database (owned, in order of creation), finds or creates the table data for a cursor, hands out
// object ids through its engine, commits and rolls back a session's page changes, and owns the
// one re-entrant lock that serialises all work on the database's tables. The MEMORY, TEMP and disk
// engines derive from it.
//
// Every locked operation leaves the lock also when an error passes. The process-wide list of
// database data objects (OrvDatabaseDataList.h) is locked before this lock, never after it.
//
// The operations marked abstract raise EAbstractError when called on the base.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orv {

class TOrvBaseSession;
class TOrvCursor;
class TOrvPageManager;
class TOrvTableData;

class TOrvDatabaseData {
public:
  TOrvDatabaseData();
  // Frees the table data objects (always the first of the list), then removes itself from the
  // process-wide database-data list.
  virtual ~TOrvDatabaseData();
  TOrvDatabaseData(const TOrvDatabaseData&) = delete;
  TOrvDatabaseData& operator=(const TOrvDatabaseData&) = delete;

  void Lock() { FCSect.lock(); }
  void Unlock() { FCSect.unlock(); }

  // Whether a table of that name exists (case-insensitive), by GetTablesList.
  bool TableExists(const std::string& tableName);

  // Appends the session and gives it session id 0; engines that number sessions override it.
  virtual void ConnectSession(TOrvBaseSession& session);
  virtual void DisconnectSession(TOrvBaseSession& session);
  // Deletes this object when no session is connected; answers whether it did (the caller must
  // then not touch it again).
  virtual bool FreeIfNoSessionsConnected();
  // Appends the name of every table, in list order.
  virtual void GetTablesList(std::vector<std::string>& list);
  // Nothing at base level.
  virtual void CreateDatabase() {}
  // Abstract: new table data for the cursor's table, named after it and appended to the list.
  virtual TOrvTableData* CreateTableData(TOrvCursor& cursor);
  // The first table data whose name equals the cursor's table name, both upper-cased; nil when
  // none.
  virtual TOrvTableData* FindTableData(TOrvCursor& cursor);
  virtual TOrvTableData* FindOrCreateTableData(TOrvCursor& cursor);
  // Abstract: a new object id, unique within the database.
  virtual int32_t GetNewObjectId();
  // Applies the session's page changes (with a page manager).
  virtual void Commit(int32_t sessionID, bool doFlushBuffers);
  // Cancels them (with a page manager), then lets every table data roll back.
  virtual void Rollback(int32_t sessionID);
  // Nothing at base level.
  virtual void FlushBuffers() {}

  // Called by a table data's destructor.
  void RemoveTableData(TOrvTableData* tableData);
  // Frees a table data of this database (it leaves the list as it goes): how a table that is
  // dropped for good goes.
  void DeleteTableData(TOrvTableData* tableData);

  const std::string& GetDatabaseName() const { return FDatabaseName; }
  TOrvPageManager* GetPageManager() const { return FPageManager; }
  bool GetReadOnly() const { return FReadOnly; }
  bool GetMultiUser() const { return FMultiUser; }
  const std::string& GetSessionName() const { return FSessionName; }
  const std::vector<TOrvBaseSession*>& GetSessionList() const { return FSessionList; }
  const std::vector<TOrvTableData*>& GetTableDataList() const { return FTableDataList; }

protected:
  std::recursive_mutex FCSect;  // the database lock
  std::vector<TOrvBaseSession*> FSessionList;  // in order of connection; not owned
  std::vector<TOrvTableData*> FTableDataList;  // owned; each removes itself when destroyed
  std::string FDatabaseName;  // the file name, or "MEMORY" / "TEMP"
  TOrvPageManager* FPageManager = nullptr;  // the database-wide page cache, when the engine has one
  bool FReadOnly = false;
  int32_t FTryCount = 20;
  int32_t FDelayMS = 50;
  bool FMultiUser = false;
  std::string FSessionName;  // the session that opened the database (multi-user)
};

// Holds a database data's lock for a scope.
class TOrvDatabaseDataLock {
public:
  explicit TOrvDatabaseDataLock(TOrvDatabaseData& databaseData) : FDatabaseData(databaseData) {
    FDatabaseData.Lock();
  }
  ~TOrvDatabaseDataLock() { FDatabaseData.Unlock(); }
  TOrvDatabaseDataLock(const TOrvDatabaseDataLock&) = delete;
  TOrvDatabaseDataLock& operator=(const TOrvDatabaseDataLock&) = delete;

private:
  TOrvDatabaseData& FDatabaseData;
};

}  // namespace orv
