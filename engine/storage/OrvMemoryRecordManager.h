// TOrvMemoryRecordManager: the records of one MEMORY table as fixed-size slots in one block, with
// one delete flag per slot (bit n mod 8 of byte n div 8; set = deleted). Record id n is slot n
// (PageNo n, PageItemNo 0). Slots are never compacted: a new record goes to the slot after the
// highest live one, or to slot 0 when the table is empty, so a deleted slot is reused only when no
// live slot follows it. Nothing is written to a file; writes never raise, they answer false.
#pragma once

#include <array>
#include <cstdint>

#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvMemoryRecordManager : public TOrvBaseRecordManager {
public:
  // A record size of 0 (outside design-time mode) or below raises 10011.
  TOrvMemoryRecordManager(int32_t recordBufferSize, int32_t allocRecordsBy);

  // Frees both blocks; first and last become 0. The table state moves on when records went, so
  // that nothing built on them (a record bitmap) passes for current.
  void Empty(int32_t sessionID) override;
  bool AddRecord(int32_t sessionID, const void* recordBuffer, TOrvPageItemID& recordID) override;
  // False for a slot outside first..last or a deleted one.
  bool UpdateRecord(int32_t sessionID, const void* recordBuffer,
                    const TOrvPageItemID& recordID) override;
  // A deleted last slot moves the last slot, and recordID, to the prior live slot.
  bool DeleteRecord(int32_t sessionID, TOrvPageItemID& recordID) override;
  // A nil record buffer raises 10019.
  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo) override;
  int32_t CompareRecordID(const TOrvPageItemID& recordID1,
                          const TOrvPageItemID& recordID2) override;
  // round((slot - first) / (last - first) x (count - 1)) + 1 (halves to even), within 1..count;
  // 1 for one record; -1 for an empty table or a slot outside first..last.
  int64_t GetApproximateRecNo(int32_t sessionID, const TOrvPageItemID& recordID) override;

  // The slot of the recNo-th live record (1-based), -1 when there is none.
  int64_t RecNoToRecordID(int64_t recNo) const;
  // The 1-based number of the live record in the slot, -1 for a slot outside first..last; a
  // deleted slot gives the number of the nearest live record below it.
  int64_t RecordIDToRecNo(int64_t slot) const;

  int32_t GetFirstRecordID() const { return FFirstRecordID; }
  int32_t GetLastRecordID() const { return FLastRecordID; }
  int32_t GetAllocatedRecordCount() const { return FAllocatedRecordCount; }
  // Whether the live records fill slots 0 .. count - 1 (no record was deleted since the table was
  // empty).
  bool GetNoRecordsDeleted() const { return FNoRecordsDeleted; }

private:
  bool IsDeleted(int64_t slot) const;
  bool IsLive(int64_t slot) const;
  void SetDeleted(int64_t slot, bool deleted);
  uint8_t* Slot(int64_t slot) const;
  // Grows both blocks by the growth step; false when they cannot grow.
  bool Grow();

  TOrvMemoryBlock FRecordBuffer;      // FAllocatedRecordCount x FRecordBufferSize bytes
  TOrvMemoryBlock FDeleteFlagBuffer;  // ceil(FAllocatedRecordCount / 8) bytes
  int32_t FAllocatedRecordCount = 0;
  int32_t FAllocRecordsBy;
  int32_t FFirstRecordID = 0;  // lowest live slot (0 when empty)
  int32_t FLastRecordID = 0;   // highest live slot (0 when empty)
  // For each byte of delete flags, its zero bits: the live records it stands for.
  std::array<uint8_t, 256> FBitsTable;
  bool FNoRecordsDeleted = true;  // while true, record numbers are slot numbers + 1
};

}  // namespace orv
