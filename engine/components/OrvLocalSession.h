// TOrvLocalSession: the engine session behind one database connection of this process. It binds
// the connection to one database data object of the process-wide list (OrvDatabaseDataList.h):
// the built-in MEMORY or TEMP database, or the object that serves one database file, found in the
// list or made and added to it. Through that object it connects and disconnects, lists and finds
// tables, and runs transactions and buffer flushes; the cursors of its tables reach the object
// through it.
//
// Binding, connecting, disconnecting and creating run under the list's lock, and the database
// data's own lock is only ever taken inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundations/OrvSecurity.h"
#include "engine/storage/OrvBaseSession.h"

namespace orv {

class TOrvDatabaseData;
class TOrvDiskDatabaseData;

class TOrvLocalSession : public TOrvBaseSession {
public:
  TOrvLocalSession() = default;
  // Disconnects quietly when still connected.
  ~TOrvLocalSession() override;

  // Whether the object serves this session: a session named exactly "MEMORY" or "TEMP" (letter
  // case as written) takes the built-in database of that name; any other session names a
  // database file, served by the object whose name is the file's canonical name (the folder's
  // real path and the file name, compared exactly) and whose session name equals the session's
  // (upper-cased; set only in multi-user mode).
  bool IsDatabaseDataMatch(TOrvDatabaseData& databaseData);

  // Connected: a database data object is bound. Connecting binds the object (found or made) and
  // connects the session to it, which gives the session its id; the session then takes the
  // object's read-only mode. Disconnecting leaves the object and unbinds the session; an object of
  // a database file that no session uses any more is freed.
  bool GetConnected() override { return FDatabaseData != nullptr; }
  void SetConnected(bool value) override;
  // Only a connected database file carries the flag; false and nothing for the others.
  bool GetSuppressDBHeaderErrors() override;
  void SetSuppressDBHeaderErrors(bool value) override;
  // Creates the database file. 20092 "Cannot create database. Database is already open" when an
  // object of the process already serves the name (an open file, MEMORY or TEMP).
  void CreateDatabase() override;
  void DeleteDatabase() override {}
  void RenameDatabase(const std::string&) override {}
  // Both ask the bound object, else the one of the list that serves the session; they never make
  // one: 20501 "Database '%s' is not open" when the list has none.
  void GetTablesList(std::vector<std::string>& list) override;
  bool TableExists(const std::string& tableName) override;

  void StartTransaction() override { SetInTransaction(true); }
  // Outside a transaction both raise 20229 "Database is not within a transaction. Cannot perform
  // operation"; an unbound session in a transaction raises 20367 "Database is not connected.
  // Cannot perform operation" and leaves the transaction. A failure of the database data leaves
  // the session in its transaction, so that it can still be rolled back.
  void Commit(bool doFlushBuffers) override;
  void Rollback() override;
  void FlushBuffers() override;

  // A connected database file is cut after its last used page; nothing for the others.
  void TruncateDatabase();
  // The sessions of all programs connected to the bound database file; 0 for the others.
  // True when this session is the only one on its database file in this program and the file
  // is open exclusively, so nothing else, here or in another program, can open or change it.
  bool HoldsDatabaseFileAlone();
  int32_t GetDBFileConnectionsCount();

  TOrvDatabaseData* GetDatabaseData() const { return FDatabaseData; }
  TOrvPassword& GetPassword() { return FPassword; }
  int32_t GetPageSize() const { return FPageSize; }
  void SetPageSize(int32_t value) { FPageSize = value; }
  int32_t GetPageCountInExtent() const { return FPageCountInExtent; }
  void SetPageCountInExtent(int32_t value) { FPageCountInExtent = value; }

private:
  bool IsBuiltInDatabaseName() const;
  // Under the list's lock: the first object that serves the session, or nil.
  TOrvDatabaseData* FindDatabaseData();
  // Under the list's lock: a new object for the session's database file (named by its canonical
  // name), with the session's settings, added to the list. The one place where a database file
  // gets its object.
  TOrvDatabaseData* CreateDiskDatabaseData();
  // After connecting to a database file: 20298 "Database password is invalid." when the file is
  // encrypted and the session's password is not the one it was opened with; then the session
  // takes the file's password, page sizes and session count.
  void TakeDiskSettings(TOrvDiskDatabaseData& databaseData);
  TOrvDatabaseData* FindOrCreateDatabaseData();
  // The bound object, else the one of the list that serves the session; 20501 when none.
  TOrvDatabaseData& BoundDatabaseData();
  TOrvDatabaseData& TransactionDatabaseData();
  // The bound object when it serves a database file, else nil.
  TOrvDiskDatabaseData* BoundDiskDatabaseData() const;

  TOrvDatabaseData* FDatabaseData = nullptr;  // not owned
  TOrvPassword FPassword;
  int32_t FPageSize = 0;
  int32_t FPageCountInExtent = 0;
};

}  // namespace orv
