// The table and record locks of every session of this program on one database file.
//
// TOrvDatabaseTableLockManager remembers, per session, the locks the session holds
// (TOrvTableLockList), so that repeated and covered requests cost nothing, and turns a lock into a
// system byte lock in the table's locks file (OrvTableLocksFile.h) only when no lock the session
// already holds covers it. A covered lock is "logical"; before the covering lock goes, every
// logical lock it covered takes its own byte.
//
// Programs are serialised per table by the locks file's whole-file lock: each decision (is the
// lock compatible with what other sessions hold, then take its byte) happens while holding it,
// and it is released right after, except that an ltX lock keeps it for its life. Threads of this
// program are serialised by the manager's critical section; waits between attempts are spent
// outside it.
//
// A lock refused because another session holds an incompatible one is no error: the call answers
// False after its attempts. With the database opened exclusively every table lock is granted at
// once and nothing is recorded.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/file/OrvLockTypes.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvDiskPageManager;
class TOrvTableLocksFile;

// One lock of one session on one table.
struct TOrvTableLockItem {
  TOrvLockType LockType = ltIS;
  int32_t LocksFilePageNo = -1;  // the table's locks file, which names the table
  int32_t LockCount = 0;         // takes not yet released
  bool HasPhysicalLock = false;  // holds its own byte (ltX: the whole-file lock)
  bool IsXIRWAfterSIRWAllowed = false;
  TOrvPageItemID RecordID;  // ltU: the record locked
};

// The locks of one session, in the order they were taken; one item per (type, table).
class TOrvTableLockList {
public:
  // An item held already counts one more take and keeps its flags; otherwise a new item with
  // count 1.
  void AddLock(TOrvLockType lockType, int32_t locksFilePageNo, bool hasPhysicalLock,
               bool isXIRWAfterSIRWAllowed, const TOrvPageItemID& recordID = {});
  // One take less; at 0, or with ignoreCount, the item goes and answers whether it was physical
  // (False while it stays). 20202 when there is no such item. removed receives the item.
  bool RemoveLock(TOrvLockType lockType, int32_t locksFilePageNo, bool ignoreCount,
                  TOrvTableLockItem* removed = nullptr);
  bool LockExists(TOrvLockType lockType, int32_t locksFilePageNo) const;
  bool LockExists(TOrvLockType lockType, int32_t locksFilePageNo,
                  bool isXIRWAfterSIRWAllowed) const;
  // True when an item of another type on the table is at least as strong as lockType.
  bool StrongerLockExists(TOrvLockType lockType, int32_t locksFilePageNo) const;
  // True when lockType is at least as strong as the item's and the item has no byte of its own.
  bool IsWeakerNonPhysicalLock(int32_t itemNo, TOrvLockType lockType) const;
  void SetPhysicalLock(int32_t itemNo) { FLockList.at(itemNo).HasPhysicalLock = true; }
  // 20201 when items are left.
  void Close() const;

  const std::vector<TOrvTableLockItem>& GetItems() const { return FLockList; }
  const TOrvTableLockItem* Find(TOrvLockType lockType, int32_t locksFilePageNo) const;
  // The tables (locks file pages) the session holds the type on, in list order.
  std::vector<int32_t> TablesWith(TOrvLockType lockType) const;

private:
  std::vector<TOrvTableLockItem> FLockList;
};

class TOrvDatabaseTableLockManager {
public:
  // Lists for the sessions 0 .. maxSessionCount - 1.
  TOrvDatabaseTableLockManager(int32_t maxSessionCount, TOrvDiskPageManager& pageManager);
  TOrvDatabaseTableLockManager(const TOrvDatabaseTableLockManager&) = delete;
  TOrvDatabaseTableLockManager& operator=(const TOrvDatabaseTableLockManager&) = delete;

  // The end-of-life check: 20201 when a session still holds locks. The destructor checks nothing.
  void Close() const;

  // The critical section, for callers that make several calls as one (noThreadLock).
  void Lock() { FCSect.lock(); }
  void Unlock() { FCSect.unlock(); }

  // Every call below raises 20411 for a session id outside 0 .. MaxSessionCount - 1.

  // Up to tryCount attempts, each followed (when refused) by a pause of delayMS / 2 plus a random
  // part below delayMS / 2. A session asking again for ltSIRW it holds gets False; any other type
  // it holds counts one more take. 20203 when the lock is allowed but its byte cannot be taken.
  bool LockTable(int32_t sessionID, TOrvLockType lockType, TOrvTableLocksFile& tableLocksFile,
                 int32_t tryCount, int32_t delayMS, bool noThreadLock, bool allowXIRWAfterSIRW);
  // One take less (every take with ignoreCount). When a physical lock goes, the logical locks it
  // covered take their bytes first. False when that or the release cannot be done in 4500 tries
  // 20 ms apart; the lock is then held again. 20202 for a lock not held (unless ignoreIfNoLock),
  // 20204 when the byte cannot be released.
  bool UnlockTable(int32_t sessionID, TOrvLockType lockType, TOrvTableLocksFile& tableLocksFile,
                   bool ignoreIfNoLock, bool ignoreCount);
  // One record per session and table: False while the session holds one. Another session holding
  // the record counts as a refused attempt, retried delayMS apart until tryCount x delayMS
  // milliseconds have passed. 20205 when the record's byte cannot be taken.
  bool LockRecord(int32_t sessionID, TOrvTableLocksFile& tableLocksFile,
                  const TOrvPageItemID& recordID, int32_t tryCount, int32_t delayMS);
  // False when the session holds no record lock on the table; 20206 when the byte cannot be
  // released.
  bool UnlockRecord(int32_t sessionID, TOrvTableLocksFile& tableLocksFile,
                    const TOrvPageItemID& recordID);
  bool IsRecordLocked(int32_t sessionID, TOrvTableLocksFile& tableLocksFile,
                      const TOrvPageItemID& recordID);
  // Before a multi-user commit: every table the session holds ltXIRW on gets ltRW. On failure
  // the ltRW locks are released again (20234 when one stays) and the answer is False.
  bool AddRWLocksBeforeCommit(int32_t sessionID);
  // After commit and rollback: every table with a locked record gets ltSIRW (False when that
  // fails), and every ltXIRW and ltRW lock goes, whatever the first step gave.
  bool ClearTransactionLocks(int32_t sessionID);

  const TOrvTableLockList& GetSessionLockList(int32_t sessionID) const;
  int32_t GetMaxSessionCount() const { return FMaxSessionCount; }

private:
  class TSection;

  TOrvTableLockList& Sessions(int32_t sessionID);
  // The locks file's whole-file lock for one decision: taken (up to 4500 tries 20 ms apart,
  // pausing outside the critical section), or already held as the session's ltX lock, which
  // leaves taken False so that the caller does not release it.
  bool WaitForFileLock(int32_t sessionID, TOrvTableLocksFile& tableLocksFile, TSection& section,
                       bool& taken);
  // Releases the byte (ltX: the whole-file lock) of a lock that went; 20204 when refused.
  bool ReleasePhysicalLock(int32_t sessionID, TOrvLockType lockType,
                           TOrvTableLocksFile& tableLocksFile, TSection& section);
  bool MakeWeakerLocksPhysical(int32_t sessionID, TOrvLockType lockType,
                               TOrvTableLocksFile& tableLocksFile, TSection& section);
  // UnlockTable of every lock of the types on the session's list, each taken whole.
  void ReleaseLocks(int32_t sessionID, std::initializer_list<TOrvLockType> lockTypes);

  std::vector<TOrvTableLockList> FSessionLockList;  // indexed by session id
  int32_t FMaxSessionCount;
  std::recursive_mutex FCSect;
  TOrvDiskPageManager* LPageManager;
};

}  // namespace orv
