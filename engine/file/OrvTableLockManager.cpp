/*
 * Grants and releases the table and record locks of the program's sessions. Each session has a
 * list in memory, and locks that other programs must see are also written to the table's locks
 * file, under that file's whole-file lock. A lock covered by a stronger one of the same session is
 * only noted in the list, as a logical lock. When the stronger one goes, the logical ones it
 * covered are written to the file first, so the table is not left unprotected in between.
 * AddRWLocksBeforeCommit runs before a commit, and ClearTransactionLocks drops the transaction's
 * locks.
 */
#include "engine/file/OrvTableLockManager.h"

#include <algorithm>
#include <utility>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvLockWait.h"
#include "engine/file/OrvTableLocksFile.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/Random.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {
namespace {

// Attempts and pause of the releases and of the transaction locks.
constexpr int32_t kReleaseTryCount = OrvLockTryCount;
constexpr uint32_t kReleaseDelayMS = OrvLockDelayMS;
// LockTable pauses through BackOff, so a delay of 100 gives 50 to 99 ms for each failed attempt.
// 900 attempts thus pause for about 45 to 89 seconds in all before the lock is refused.
constexpr int32_t kTransactionTryCount = 900;
constexpr int32_t kTransactionDelayMS = 100;

// Half the delay, plus a random part below the other half when there is one.
uint32_t BackOff(int32_t delayMS) {
  // A negative delay counts as zero. Delays of 0 and 1 give a half of 0, so Random is not called
  // and the pause is 0.
  const int32_t half = std::max(delayMS, 0) / 2;
  return static_cast<uint32_t>(half + (half > 0 ? Random(half) : 0));
}

// A locks file object on the table for the length of one call.
class TOpenLocksFile {
public:
  // Opened by page number because the session lists keep only that number of a table, not a file
  // object.
  TOpenLocksFile(TOrvDiskPageManager& pageManager, int32_t locksFilePageNo) : FFile(pageManager) {
    FFile.OpenFile(locksFilePageNo);
  }
  TOrvTableLocksFile& operator*() { return FFile; }

private:
  TOrvTableLocksFile FFile;
};

}  // namespace

// The manager's critical section for one call: held unless the caller holds it already, and
// left during pauses so that other sessions of the program can go on.
class TOrvDatabaseTableLockManager::TSection {
public:
  // The mutex is recursive, so a method that holds the section may call another that enters it
  // again on the same thread.
  TSection(std::recursive_mutex& mutex, bool noThreadLock) : FLock(mutex, std::defer_lock) {
    if (!noThreadLock) FLock.lock();
  }
  void Pause(uint32_t milliseconds) {
    // False when the caller held the mutex and passed noThreadLock. The pause then leaves the
    // caller's hold as it is, since this object may unlock only what it locked.
    const bool held = FLock.owns_lock();
    if (held) FLock.unlock();
    Sleep(milliseconds);
    if (held) FLock.lock();
  }

private:
  std::unique_lock<std::recursive_mutex> FLock;
};

// ---- The locks of one session --------------------------------------------------------------

const TOrvTableLockItem* TOrvTableLockList::Find(TOrvLockType lockType,
                                                 int32_t locksFilePageNo) const {
  // Lock type and table together are the key, and AddLock keeps one item for each pair. The
  // pointer returned goes stale as soon as an item is added or removed.
  for (const TOrvTableLockItem& item : FLockList)
    if (item.LockType == lockType && item.LocksFilePageNo == locksFilePageNo) return &item;
  return nullptr;
}

void TOrvTableLockList::AddLock(TOrvLockType lockType, int32_t locksFilePageNo,
                                bool hasPhysicalLock, bool isXIRWAfterSIRWAllowed,
                                const TOrvPageItemID& recordID) {
  // A repeated lock only raises the count. The physical flag, the permission and the record stay
  // those of the first call, whatever is passed now.
  if (auto* item = const_cast<TOrvTableLockItem*>(Find(lockType, locksFilePageNo))) {
    ++item->LockCount;
    return;
  }
  FLockList.push_back(
      {lockType, locksFilePageNo, 1, hasPhysicalLock, isXIRWAfterSIRWAllowed, recordID});
}

// True tells the caller that the item is gone and that its lock must still be released in the
// file. False means that the count is still above zero or that the lock was only logical, so the
// file needs no change. A missing lock raises 20202.
bool TOrvTableLockList::RemoveLock(TOrvLockType lockType, int32_t locksFilePageNo, bool ignoreCount,
                                   TOrvTableLockItem* removed) {
  const auto it = std::find_if(FLockList.begin(), FLockList.end(), [&](const auto& item) {
    return item.LockType == lockType && item.LocksFilePageNo == locksFilePageNo;
  });
  if (it == FLockList.end()) throw EOrvException(20202, "Cannot remove table lock. Lock not found");
  // Copied before the count goes down and the item is erased, so the caller sees the lock as it
  // was held.
  if (removed) *removed = *it;
  if (--it->LockCount > 0 && !ignoreCount) return false;
  const bool physical = it->HasPhysicalLock;
  FLockList.erase(it);
  return physical;
}

// Returns a copy of the page numbers, so callers can release locks, which erases items, while they
// walk the result.
std::vector<int32_t> TOrvTableLockList::TablesWith(TOrvLockType lockType) const {
  std::vector<int32_t> tables;
  for (const TOrvTableLockItem& item : FLockList)
    if (item.LockType == lockType) tables.push_back(item.LocksFilePageNo);
  return tables;
}

bool TOrvTableLockList::LockExists(TOrvLockType lockType, int32_t locksFilePageNo) const {
  return Find(lockType, locksFilePageNo) != nullptr;
}

bool TOrvTableLockList::LockExists(TOrvLockType lockType, int32_t locksFilePageNo,
                                   bool isXIRWAfterSIRWAllowed) const {
  const TOrvTableLockItem* item = Find(lockType, locksFilePageNo);
  return item && item->IsXIRWAfterSIRWAllowed == isXIRWAfterSIRWAllowed;
}

bool TOrvTableLockList::StrongerLockExists(TOrvLockType lockType, int32_t locksFilePageNo) const {
  return std::any_of(FLockList.begin(), FLockList.end(), [&](const auto& item) {
    // The lock's own type is left out, because the comparison also accepts equal types and a held
    // lock would otherwise count as covering itself.
    return item.LocksFilePageNo == locksFilePageNo && item.LockType != lockType &&
           IsStrongerOrEqual(item.LockType, lockType);
  });
}

bool TOrvTableLockList::IsWeakerNonPhysicalLock(int32_t itemNo, TOrvLockType lockType) const {
  const TOrvTableLockItem& item = FLockList.at(itemNo);
  return IsStrongerOrEqual(lockType, item.LockType) && !item.HasPhysicalLock;
}

void TOrvTableLockList::Close() const {
  if (!FLockList.empty()) throw EOrvException(20201, "Some table locks still exist");
}

// ---- The manager ---------------------------------------------------------------------------

TOrvDatabaseTableLockManager::TOrvDatabaseTableLockManager(int32_t maxSessionCount,
                                                           TOrvDiskPageManager& pageManager)
    : FSessionLockList(std::max(maxSessionCount, 0)),
      FMaxSessionCount(maxSessionCount),
      LPageManager(&pageManager) {}

void TOrvDatabaseTableLockManager::Close() const {
  for (const TOrvTableLockList& list : FSessionLockList) list.Close();
}

TOrvTableLockList& TOrvDatabaseTableLockManager::Sessions(int32_t sessionID) {
  // Valid ids run from 0 to FMaxSessionCount - 1: with 10 sessions, 9 passes while 10 and -1 raise
  // 20411.
  if (sessionID < 0 || sessionID >= FMaxSessionCount)
    throw EOrvException(20411, "Invalid session ID: %d", {sessionID});
  return FSessionLockList[sessionID];
}

const TOrvTableLockList& TOrvDatabaseTableLockManager::GetSessionLockList(int32_t sessionID) const {
  return const_cast<TOrvDatabaseTableLockManager*>(this)->Sessions(sessionID);
}

bool TOrvDatabaseTableLockManager::LockTable(int32_t sessionID, TOrvLockType lockType,
                                             TOrvTableLocksFile& tableLocksFile, int32_t tryCount,
                                             int32_t delayMS, bool noThreadLock,
                                             bool allowXIRWAfterSIRW) {
  // In exclusive mode neither the list nor the file is touched. UnlockTable makes the same test
  // first, so it does not look for a lock that was never listed.
  if (LPageManager->GetExclusive()) return true;
  TSection section(FCSect, noThreadLock);
  TOrvTableLockList& list = Sessions(sessionID);
  const int32_t table = tableLocksFile.GetStartPageNo();
  // A lock held already is counted without going to the file. ltSIRW is the exception: a second
  // request is refused at once, without the retries.
  if (list.LockExists(lockType, table)) {
    if (lockType == ltSIRW) return false;
    list.AddLock(lockType, table, false, false);
    return true;
  }
  if (list.StrongerLockExists(lockType, table)) {
    // Noted without a physical lock. If the stronger lock is released first,
    // MakeWeakerLocksPhysical writes this one to the file.
    list.AddLock(lockType, table, false, true);
    return true;
  }
  for (int32_t attempt = 0; attempt < tryCount; ++attempt) {
    // The check and the write happen under one hold of the whole-file lock. Otherwise two programs
    // could both find the table free and both take conflicting locks.
    if (tableLocksFile.LockFile()) {
      bool granted = false;
      // Covers the check and the write, which may raise. The guard is dismissed afterwards because
      // a granted ltX must leave the file locked.
      TScopeGuard unlock([&] { tableLocksFile.UnlockFile(); });
      if (tableLocksFile.IsTableLockAllowed(sessionID, lockType, allowXIRWAfterSIRW)) {
        if (lockType != ltX && !tableLocksFile.LockTable(sessionID, lockType))
          throw EOrvException(20203, "Cannot set table lock");
        granted = true;
      }
      unlock.Dismiss();
      // A granted ltX keeps the whole-file lock: it is the ltX lock.
      if (!granted || lockType != ltX) tableLocksFile.UnlockFile();
      if (granted) {
        list.AddLock(lockType, table, true, allowXIRWAfterSIRW);
        return true;
      }
    }
    section.Pause(BackOff(delayMS));
  }
  return false;
}

bool TOrvDatabaseTableLockManager::WaitForFileLock(int32_t sessionID,
                                                   TOrvTableLocksFile& tableLocksFile,
                                                   TSection& section, bool& taken) {
  // The holder of ltX has the whole-file lock already: it is its ltX lock.
  const TOrvTableLockItem* exclusive =
      Sessions(sessionID).Find(ltX, tableLocksFile.GetStartPageNo());
  // Set before the first return because callers pass an uninitialised variable. It tells them
  // whether they must unlock the file: false with a result of true means that the session's own
  // ltX holds the lock, which must not be given away here.
  taken = false;
  if (exclusive && exclusive->HasPhysicalLock) return true;
  for (int32_t attempt = 0; attempt < kReleaseTryCount; ++attempt) {
    if (tableLocksFile.LockFile()) return taken = true;
    section.Pause(kReleaseDelayMS);
  }
  return false;
}

bool TOrvDatabaseTableLockManager::MakeWeakerLocksPhysical(int32_t sessionID, TOrvLockType lockType,
                                                           TOrvTableLocksFile& tableLocksFile,
                                                           TSection& section) {
  // The ltX that goes held the whole-file lock, and holds it until it is released.
  bool taken = false;
  // The caller has already taken the lock being released out of the list, so WaitForFileLock would
  // not find an ltX and would try to lock the file a second time. Hence ltX skips the wait and
  // leaves taken false, which also keeps the guard from unlocking the file.
  if (lockType != ltX && !WaitForFileLock(sessionID, tableLocksFile, section, taken)) return false;
  TOrvTableLockList& list = Sessions(sessionID);
  const int32_t table = tableLocksFile.GetStartPageNo();
  bool allTaken = true;
  TScopeGuard unlock([&] {
    if (taken) tableLocksFile.UnlockFile();
  });
  for (int32_t i = 0; i < static_cast<int32_t>(list.GetItems().size()); ++i) {
    const TOrvTableLockItem& item = list.GetItems()[i];
    // Only logical locks on this table that the departing type covered need writing. Physical ones
    // are in the file already.
    if (item.LocksFilePageNo != table || !list.IsWeakerNonPhysicalLock(i, lockType)) continue;
    // A logical record lock gets its record written into the session's slot too.
    const bool taken = item.LockType == ltU ? tableLocksFile.LockRecord(sessionID, item.RecordID)
                                            : tableLocksFile.LockTable(sessionID, item.LockType);
    if (taken) list.SetPhysicalLock(i);
    // A failure does not end the loop, so the remaining locks are still tried. The false result
    // makes UnlockTable keep the stronger lock.
    allTaken = allTaken && taken;
  }
  return allTaken;
}

// False means that the file could not be unlocked, or for other types not locked, within the
// attempts. The caller then puts the lock back in its list.
bool TOrvDatabaseTableLockManager::ReleasePhysicalLock(int32_t sessionID, TOrvLockType lockType,
                                                       TOrvTableLocksFile& tableLocksFile,
                                                       TSection& section) {
  if (lockType == ltX) {
    // The whole-file lock was the ltX lock.
    for (int32_t attempt = 0; attempt < kReleaseTryCount; ++attempt) {
      if (tableLocksFile.UnlockFile()) return true;
      section.Pause(kReleaseDelayMS);
    }
    return false;
  }
  bool taken;
  if (!WaitForFileLock(sessionID, tableLocksFile, section, taken)) return false;
  const bool unlocked = tableLocksFile.UnlockTable(sessionID, lockType);
  // The whole-file lock is given back before the result is judged, so the error 20204 does not
  // leave the file locked.
  if (taken) tableLocksFile.UnlockFile();
  if (!unlocked) throw EOrvException(20204, "Cannot unlock table");
  return true;
}

// The list changes first, and the file only when the last count of a physical lock goes. With a
// count of 2 the first call just lowers it and answers true. False means that the release failed
// and the lock is still held.
bool TOrvDatabaseTableLockManager::UnlockTable(int32_t sessionID, TOrvLockType lockType,
                                               TOrvTableLocksFile& tableLocksFile,
                                               bool ignoreIfNoLock, bool ignoreCount) {
  if (LPageManager->GetExclusive()) return true;
  TSection section(FCSect, false);
  TOrvTableLockList& list = Sessions(sessionID);
  const int32_t table = tableLocksFile.GetStartPageNo();
  // Without ignoreIfNoLock a missing lock goes on to RemoveLock, which raises 20202.
  if (!list.LockExists(lockType, table) && ignoreIfNoLock) return true;
  TOrvTableLockItem removed;
  if (!list.RemoveLock(lockType, table, ignoreCount, &removed)) return true;

  bool released = false;
  try {
    // The order matters: the weaker locks must be in the file before the stronger one leaves it,
    // or another program could take the table in between. If the first step fails, the second is
    // not tried.
    released = MakeWeakerLocksPhysical(sessionID, lockType, tableLocksFile, section) &&
               ReleasePhysicalLock(sessionID, lockType, tableLocksFile, section);
  } catch (...) {
    // The item has left the list but its lock may still be in the file, so it is listed again
    // before the error goes on. It comes back with a count of 1, even if ignoreCount dropped a
    // higher one.
    list.AddLock(lockType, table, true, true);
    throw;
  }
  if (!released) list.AddLock(lockType, table, removed.HasPhysicalLock, true);
  return released;
}

bool TOrvDatabaseTableLockManager::LockRecord(int32_t sessionID, TOrvTableLocksFile& tableLocksFile,
                                              const TOrvPageItemID& recordID, int32_t tryCount,
                                              int32_t delayMS) {
  // Taken before the critical section, so time spent waiting for other threads counts towards the
  // limit too.
  const uint32_t start = GetTickCount();
  // Multiplied in 64 bits so that large arguments cannot overflow. 100 ms and 900 tries allow
  // 90000 ms, and a negative argument allows 0.
  const int64_t allowedMS = int64_t{std::max(delayMS, 0)} * std::max(tryCount, 0);
  TSection section(FCSect, false);
  TOrvTableLockList& list = Sessions(sessionID);
  const int32_t table = tableLocksFile.GetStartPageNo();
  // A session holds at most one record lock for each table. A second request is refused even for
  // the same record.
  if (list.LockExists(ltU, table)) return false;
  // These table locks already keep others from the record, so the lock is only listed. An ltXIRW
  // taken with the permission for ltSIRW does not count, and the record then goes into the file.
  // The record id is stored so that it can be written later if the table lock goes first.
  if (list.LockExists(ltX, table) || list.LockExists(ltXIRW, table, false)) {
    list.AddLock(ltU, table, false, true, recordID);
    return true;
  }
  for (int32_t attempt = 0; attempt < tryCount; ++attempt) {
    if (tableLocksFile.LockFile()) {
      bool locked = false;
      {
        // The inner block ends the whole-file lock before the pause below, so other programs can
        // use the file meanwhile.
        TScopeGuard unlock([&] { tableLocksFile.UnlockFile(); });
        if (!tableLocksFile.IsRecordLockedByAnyOtherSession(sessionID, recordID)) {
          if (!tableLocksFile.LockRecord(sessionID, recordID))
            throw EOrvException(20205, "Cannot lock record");
          locked = true;
        }
      }

      if (locked) {
        list.AddLock(ltU, table, true, true, recordID);
        return true;
      }
    }
    section.Pause(static_cast<uint32_t>(std::max(delayMS, 0)));
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. The test follows the attempt, so a limit of 0 still allows one try when tryCount is
    // at least 1.
    if (int64_t{GetTickCount() - start} >= allowedMS) break;
  }
  return false;
}

bool TOrvDatabaseTableLockManager::UnlockRecord(int32_t sessionID,
                                                TOrvTableLocksFile& tableLocksFile,
                                                const TOrvPageItemID& recordID) {
  TSection section(FCSect, false);
  TOrvTableLockList& list = Sessions(sessionID);
  const int32_t table = tableLocksFile.GetStartPageNo();
  if (!list.LockExists(ltU, table)) return false;
  // The lock was only logical, so the file holds no record to clear.
  if (!list.RemoveLock(ltU, table, false)) return true;
  bool taken;
  if (!WaitForFileLock(sessionID, tableLocksFile, section, taken)) return false;
  const bool unlocked = tableLocksFile.UnlockRecord(sessionID, recordID);
  if (taken) tableLocksFile.UnlockFile();
  if (!unlocked) throw EOrvException(20206, "Cannot unlock record");
  return true;
}

bool TOrvDatabaseTableLockManager::IsRecordLocked(int32_t sessionID,
                                                  TOrvTableLocksFile& tableLocksFile,
                                                  const TOrvPageItemID& recordID) {
  TSection section(FCSect, false);
  // Called only for its range check, which raises 20411 on a bad id. A lock of the session itself
  // does not count as locked here.
  Sessions(sessionID);
  return tableLocksFile.IsRecordLockedByAnyOtherSession(sessionID, recordID);
}

void TOrvDatabaseTableLockManager::ReleaseLocks(int32_t sessionID,
                                                std::initializer_list<TOrvLockType> lockTypes) {
  TOrvTableLockList& list = Sessions(sessionID);
  for (TOrvLockType lockType : lockTypes) {
    for (int32_t table : list.TablesWith(lockType)) {
      TOpenLocksFile file(*LPageManager, table);
      // The count is ignored, so one call ends a lock however many times the session took it.
      UnlockTable(sessionID, lockType, *file, false, true);
    }
  }
}

bool TOrvDatabaseTableLockManager::AddRWLocksBeforeCommit(int32_t sessionID) {
  TSection section(FCSect, false);
  TOrvTableLockList& list = Sessions(sessionID);
  if (list.GetItems().empty()) return true;
  bool locked = true;
  for (int32_t table : list.TablesWith(ltXIRW)) {
    // A stronger lock on the table already covers ltRW, so asking again would only add an item to
    // the list.
    if (list.StrongerLockExists(ltRW, table)) continue;
    TOpenLocksFile file(*LPageManager, table);
    locked =
        LockTable(sessionID, ltRW, *file, kTransactionTryCount, kTransactionDelayMS, true, true);
    if (!locked) break;
  }
  if (locked) return true;
  // All tables or none: after one refusal the ltRW locks are given back, so a commit that cannot
  // start does not keep others out of the tables it did get. One count is released for each table,
  // and an ltRW still listed after that raises 20234.
  for (int32_t table : list.TablesWith(ltRW)) {
    TOpenLocksFile file(*LPageManager, table);
    UnlockTable(sessionID, ltRW, *file, false, false);
    if (list.LockExists(ltRW, table)) throw EOrvException(20234, "Some table locks still exist");
  }
  return false;
}

bool TOrvDatabaseTableLockManager::ClearTransactionLocks(int32_t sessionID) {
  TSection section(FCSect, false);
  TOrvTableLockList& list = Sessions(sessionID);
  // A table where a record stays locked keeps an ltSIRW lock; the session asks for it only when
  // it holds none there, since asking again for a held ltSIRW is refused.
  bool keptRecordTables = true;
  for (int32_t table : list.TablesWith(ltU)) {
    if (list.LockExists(ltSIRW, table)) continue;
    TOpenLocksFile file(*LPageManager, table);
    // Asked for before ltXIRW and ltRW go, so a table with a locked record does not lose its
    // protection in between. If a lock still held covers ltSIRW, it is only listed now and gets
    // written when that lock is released.
    if (!LockTable(sessionID, ltSIRW, *file, kTransactionTryCount, kTransactionDelayMS, true,
                   true)) {
      keptRecordTables = false;
      break;
    }
  }
  // Runs even when an ltSIRW was refused. The false result reports that refusal, not that the
  // transaction's locks were kept.
  ReleaseLocks(sessionID, {ltXIRW, ltRW});
  return keptRecordTables;
}

}  // namespace orv
