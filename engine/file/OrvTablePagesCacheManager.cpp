/*
 * Keeps the lock counts and load stamps by which a session may use cached pages without checking
 * the file. A manager call goes through SessionInfo to the session's slot and through GetTableInfo
 * to the table's entry; both are made on demand, so even a query can grow the vectors. The first
 * lock on a table starts a run, the first load within it fixes the stamp, and the last unlock
 * clears it. GetWorkTableState reports on the table begun last, so the order that gives True is
 * lock, load, begin work, ask.
 */
#include "engine/file/OrvTablePagesCacheManager.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"

namespace orv {

void TOrvDTPCTableInfo::Reset() {
  IsMostUpdatedLoaded = false;
  TableState = -1;
  Generation = 0;
}

void TOrvDTPCTableInfo::TableIsSLocked() {
  // Tested before the count goes up: afterwards the table would count as locked and a new run
  // would keep the old stamp.
  if (!IsTableLockedFromModification()) Reset();
  ++TableSLockCount;
}

void TOrvDTPCTableInfo::TableIsRWLocked() {
  if (!IsTableLockedFromModification()) Reset();
  ++TableRWLockCount;
}

void TOrvDTPCTableInfo::TableIsSUnlocked() {
  // A count of -1 would cancel a lock of the other kind in the sum that
  // IsTableLockedFromModification tests.
  if (TableSLockCount > 0) --TableSLockCount;
  if (!IsTableLockedFromModification()) Reset();
}

void TOrvDTPCTableInfo::TableIsRWUnlocked() {
  if (TableRWLockCount > 0) --TableRWLockCount;
  if (!IsTableLockedFromModification()) Reset();
}

void TOrvDTPCTableInfo::SetIsMostUpdatedLoaded(int32_t tableState, int32_t generation) {
  // A load outside any lock is not recorded: nothing would end it, and the next load would trust
  // it without checking the file, however much another program committed in between.
  if (IsMostUpdatedLoaded || !IsTableLockedFromModification()) return;
  IsMostUpdatedLoaded = true;
  TableState = tableState;
  Generation = generation;
}

TOrvDTPCTableInfo& TOrvDTPCSessionInfo::GetTableInfo(int32_t tableID) {
  for (TOrvDTPCTableInfo& info : FTableInfo)
    if (info.TableID == tableID) return info;
  // Adding an entry may move the vector, so references returned earlier must not be kept across a
  // call for a new table.
  return FTableInfo.emplace_back(tableID);
}

void TOrvDTPCSessionInfo::EndWorkWithTable(int32_t tableID) {
  const auto it = std::find(FWorkTableIDs.begin(), FWorkTableIDs.end(), tableID);
  if (it != FWorkTableIDs.end()) FWorkTableIDs.erase(it);
}

bool TOrvDTPCSessionInfo::GetWorkTableState(TOrvDTPCTableStamp& stamp) {
  if (FWorkTableIDs.empty()) return false;
  const TOrvDTPCTableInfo& info = GetTableInfo(FWorkTableIDs.back());
  // The stamp is filled even when the answer is False; TableState is then -1 if nothing is loaded.
  stamp = {info.TableID, info.TableState, info.Generation};
  return info.IsTableLockedFromModification() && info.IsMostUpdatedLoaded;
}

TOrvDTPCSessionInfo& TOrvDiskTablePagesCacheManager::SessionInfo(int32_t sessionID) {
  // Must precede the cast: session -3 would give -1, which turns into a huge slot number.
  if (sessionID < -2) throw EOrvException(20404, "Invalid session ID: %d", {sessionID});
  const size_t slot = static_cast<size_t>(sessionID + 2);
  // Session 3 uses slot 5, so its first call makes six slots. Growth may move the existing ones.
  if (FSessionInfo.size() <= slot) FSessionInfo.resize(slot + 1);
  return FSessionInfo[slot];
}

void TOrvDiskTablePagesCacheManager::TableIsSLocked(int32_t sessionID, int32_t tableID) {
  SessionInfo(sessionID).GetTableInfo(tableID).TableIsSLocked();
}

void TOrvDiskTablePagesCacheManager::TableIsSUnlocked(int32_t sessionID, int32_t tableID) {
  SessionInfo(sessionID).GetTableInfo(tableID).TableIsSUnlocked();
}

void TOrvDiskTablePagesCacheManager::TableIsRWLocked(int32_t sessionID, int32_t tableID) {
  SessionInfo(sessionID).GetTableInfo(tableID).TableIsRWLocked();
}

void TOrvDiskTablePagesCacheManager::TableIsRWUnlocked(int32_t sessionID, int32_t tableID) {
  SessionInfo(sessionID).GetTableInfo(tableID).TableIsRWUnlocked();
}

bool TOrvDiskTablePagesCacheManager::GetIsMostUpdatedLoaded(int32_t sessionID, int32_t tableID) {
  return SessionInfo(sessionID).GetTableInfo(tableID).GetIsMostUpdatedLoaded();
}

void TOrvDiskTablePagesCacheManager::SetIsMostUpdatedLoaded(int32_t sessionID, int32_t tableID,
                                                            int32_t tableState,
                                                            int32_t generation) {
  SessionInfo(sessionID).GetTableInfo(tableID).SetIsMostUpdatedLoaded(tableState, generation);
}

void TOrvDiskTablePagesCacheManager::BeginWorkWithTable(int32_t sessionID, int32_t tableID) {
  TOrvDTPCSessionInfo& session = SessionInfo(sessionID);
  session.GetTableInfo(tableID);
  session.BeginWorkWithTable(tableID);
}

void TOrvDiskTablePagesCacheManager::EndWorkWithTable(int32_t sessionID, int32_t tableID) {
  SessionInfo(sessionID).EndWorkWithTable(tableID);
}

bool TOrvDiskTablePagesCacheManager::GetWorkTableState(int32_t sessionID,
                                                       TOrvDTPCTableStamp& stamp) {
  return SessionInfo(sessionID).GetWorkTableState(stamp);
}

}  // namespace orv
