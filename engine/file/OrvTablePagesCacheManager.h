// TOrvDiskTablePagesCacheManager: what the disk engine needs, in multi-user mode, to trust a cached
// page of a table without checking the file. Per session and table it counts the session's ltS and
// ltRW locks on the table, and remembers whether the table's most-updated state was loaded under
// those locks and which stamp (table state and generation) it carried; per session it keeps the
// tables being worked with, the most recent last.
//
// The validity rule (applied by the disk page manager): a cached page is current for a session
// when the session works with a table it holds locked, whose most-updated state is loaded, and the
// page carries that table's stamp for the session. When a session's last ltS or ltRW lock on a
// table ends, the table's info is reset, so pages stamped before are checked against the file
// again.
//
// Session ids from -2 up have slots (the engine's own session -2 the first). No lock of its own:
// callers hold the database's critical section.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

// The stamp of a table's most-updated state as loaded: its table state and the generation of its
// most-updated file, so that a table state that starts again never matches an old stamp.
struct TOrvDTPCTableStamp {
  int32_t TableID = -1;
  int32_t TableState = -1;
  int32_t Generation = 0;
};

class TOrvDTPCTableInfo {
public:
  explicit TOrvDTPCTableInfo(int32_t tableID) : TableID(tableID) {}

  // The first lock of either kind starts a fresh run: nothing loaded.
  void TableIsSLocked();
  void TableIsRWLocked();
  // A count already 0 stays 0; when both counts are 0 afterwards the info is reset.
  void TableIsSUnlocked();
  void TableIsRWUnlocked();
  bool GetIsMostUpdatedLoaded() const { return IsMostUpdatedLoaded; }
  // The first load under a run of locks fixes the stamp until the locks end; a load while the
  // table is not locked is not recorded.
  void SetIsMostUpdatedLoaded(int32_t tableState, int32_t generation);
  bool IsTableLockedFromModification() const { return TableSLockCount + TableRWLockCount > 0; }

  int32_t TableID;
  int32_t TableSLockCount = 0;
  int32_t TableRWLockCount = 0;
  bool IsMostUpdatedLoaded = false;
  int32_t TableState = -1;  // -1 when not loaded
  int32_t Generation = 0;

private:
  void Reset();
};

class TOrvDTPCSessionInfo {
public:
  // The table's info, made on first use.
  TOrvDTPCTableInfo& GetTableInfo(int32_t tableID);
  void BeginWorkWithTable(int32_t tableID) { FWorkTableIDs.push_back(tableID); }
  // Removes the first occurrence of the table from the work list.
  void EndWorkWithTable(int32_t tableID);
  // False when the session works with no table. Otherwise the stamp of the last table it began
  // work with, and True when the session holds it locked and its most-updated state is loaded.
  bool GetWorkTableState(TOrvDTPCTableStamp& stamp);

private:
  std::vector<TOrvDTPCTableInfo> FTableInfo;  // in order of first use
  std::vector<int32_t> FWorkTableIDs;         // the most recent last
};

class TOrvDiskTablePagesCacheManager {
public:
  // Each call finds the session's info (slots up to sessionID + 2 are made on demand; a session
  // id below -2 raises 20404) and then the table's.
  void TableIsSLocked(int32_t sessionID, int32_t tableID);
  void TableIsSUnlocked(int32_t sessionID, int32_t tableID);
  void TableIsRWLocked(int32_t sessionID, int32_t tableID);
  void TableIsRWUnlocked(int32_t sessionID, int32_t tableID);
  bool GetIsMostUpdatedLoaded(int32_t sessionID, int32_t tableID);
  void SetIsMostUpdatedLoaded(int32_t sessionID, int32_t tableID, int32_t tableState,
                              int32_t generation);
  void BeginWorkWithTable(int32_t sessionID, int32_t tableID);
  void EndWorkWithTable(int32_t sessionID, int32_t tableID);
  bool GetWorkTableState(int32_t sessionID, TOrvDTPCTableStamp& stamp);

private:
  TOrvDTPCSessionInfo& SessionInfo(int32_t sessionID);

  std::vector<TOrvDTPCSessionInfo> FSessionInfo;  // indexed by session id + 2; never shrinks
};

}  // namespace orv
