// The process-wide list of open database data objects: the built-in MEMORY and TEMP databases
// first, then one object per open database file (and session name in multi-user mode). The
// objects are not owned by the list: each removes itself when it is destroyed. The list has its
// own re-entrant lock, always taken before any database data's lock, never after it.
#pragma once

#include <mutex>
#include <vector>

namespace orv {

class TOrvDatabaseData;

class TOrvDatabaseDataList {
public:
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  // Each under the list's lock.
  void Add(TOrvDatabaseData* databaseData);
  void Remove(TOrvDatabaseData* databaseData);
  // The entries in order; read them under the list's lock.
  const std::vector<TOrvDatabaseData*>& GetItems() const { return FItems; }

private:
  std::recursive_mutex FLock;
  std::vector<TOrvDatabaseData*> FItems;
};

// The one list of the process.
TOrvDatabaseDataList& DatabaseDataList();

// Holds the list's lock for a scope.
class TOrvDatabaseDataListLock {
public:
  TOrvDatabaseDataListLock() { DatabaseDataList().Lock(); }
  ~TOrvDatabaseDataListLock() { DatabaseDataList().Unlock(); }
  TOrvDatabaseDataListLock(const TOrvDatabaseDataListLock&) = delete;
  TOrvDatabaseDataListLock& operator=(const TOrvDatabaseDataListLock&) = delete;
};

}  // namespace orv
