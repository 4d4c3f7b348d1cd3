/*
 * Keeps fixed-size records in one growing block and marks deletions in a parallel block of bits.
 * Adding, updating and deleting work on slots and maintain the record count, the first and last
 * live slot and the table state, which moves on with each successful change. Navigation scans
 * between first and last and skips flagged slots. Conversions between record numbers and slots
 * count clear flag bits, a byte at a time where they can, and rely on every slot below the first
 * live one being flagged as deleted.
 */
#include "engine/storage/OrvMemoryRecordManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvDesignTimeMode.h"

namespace orv {

TOrvMemoryRecordManager::TOrvMemoryRecordManager(int32_t recordBufferSize, int32_t allocRecordsBy)
    : TOrvBaseRecordManager(recordBufferSize), FAllocRecordsBy(allocRecordsBy) {
  if (recordBufferSize < 0 || (recordBufferSize == 0 && !DesignTimeMode)) {
    throw EOrvException(10011, "Invalid record size = %d", {recordBufferSize});
  }
  for (int32_t b = 0; b < 256; ++b) {
    FBitsTable[b] = static_cast<uint8_t>(8 - std::popcount(static_cast<uint32_t>(b)));
  }
}

bool TOrvMemoryRecordManager::IsDeleted(int64_t slot) const {
  return (FDeleteFlagBuffer.Get()[slot / 8] >> (slot % 8)) & 1;
}

bool TOrvMemoryRecordManager::IsLive(int64_t slot) const {
  // The count is tested first because an empty table also has first and last at 0; without it slot
  // 0 would pass the range test and read a flag block that may not exist.
  return FRecordCount > 0 && slot >= FFirstRecordID && slot <= FLastRecordID && !IsDeleted(slot);
}

void TOrvMemoryRecordManager::SetDeleted(int64_t slot, bool deleted) {
  uint8_t& flags = FDeleteFlagBuffer.Get()[slot / 8];
  const auto bit = static_cast<uint8_t>(1u << (slot % 8));
  flags = deleted ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit);
}

uint8_t* TOrvMemoryRecordManager::Slot(int64_t slot) const {
  return FRecordBuffer.Get() + slot * FRecordBufferSize;
}

void TOrvMemoryRecordManager::Empty(int32_t) {
  if (FRecordCount > 0) ++FTableState;
  FRecordCount = 0;
  // This must drop to 0 together with the blocks: AddRecord compares the slot with it to decide on
  // growing, and a stale count would let it write without a block.
  FAllocatedRecordCount = 0;
  FRecordBuffer.Reset();
  FDeleteFlagBuffer.Reset();
  FFirstRecordID = 0;
  FLastRecordID = 0;
}

bool TOrvMemoryRecordManager::Grow() {
  // Sizes are worked out in 64 bits, so the limits below see the true values and not wrapped ones.
  const int64_t count = int64_t{FAllocatedRecordCount} + FAllocRecordsBy;
  const int64_t recordBytes = count * FRecordBufferSize;
  if (FAllocRecordsBy < 1 || count > INT32_MAX || recordBytes > MaxMemoryBlockSize) return false;
  const int64_t flagBytes = (count + 7) / 8;
  try {
    // New blocks first, so that a failure leaves the old ones as they were.
    TOrvMemoryBlock records(recordBytes > 0 ? recordBytes : 1, true);
    TOrvMemoryBlock flags(flagBytes, true);
    // Both blocks are replaced together, so one test covers both copies; on the first growth there
    // is nothing to copy.
    if (FRecordBuffer) {
      std::memcpy(records.Get(), FRecordBuffer.Get(),
                  int64_t{FAllocatedRecordCount} * FRecordBufferSize);
      std::memcpy(flags.Get(), FDeleteFlagBuffer.Get(), (int64_t{FAllocatedRecordCount} + 7) / 8);
    }
    FRecordBuffer = std::move(records);
    FDeleteFlagBuffer = std::move(flags);
  } catch (const Exception&) {
    return false;
  }
  FAllocatedRecordCount = static_cast<int32_t>(count);
  return true;
}

bool TOrvMemoryRecordManager::AddRecord(int32_t, const void* recordBuffer,
                                        TOrvPageItemID& recordID) {
  if (!recordBuffer && FRecordBufferSize > 0) return false;
  const int64_t slot = FRecordCount > 0 ? int64_t{FLastRecordID} + 1 : 0;
  if (slot >= FAllocatedRecordCount && !Grow()) return false;
  if (FRecordBufferSize > 0) std::memcpy(Slot(slot), recordBuffer, FRecordBufferSize);
  // The slot may still carry the flag of an earlier record. With slots 0 to 4, deleting 3 and then
  // 4 makes 2 the last; the next record goes to slot 3, whose flag is still set.
  SetDeleted(slot, false);
  if (FRecordCount == 0) FFirstRecordID = static_cast<int32_t>(slot);
  FLastRecordID = static_cast<int32_t>(slot);
  ++FRecordCount;
  ++FTableState;
  recordID = {static_cast<int32_t>(slot), 0};
  return true;
}

bool TOrvMemoryRecordManager::UpdateRecord(int32_t, const void* recordBuffer,
                                           const TOrvPageItemID& recordID) {
  if (!IsLive(recordID.PageNo) || (!recordBuffer && FRecordBufferSize > 0)) return false;
  if (FRecordBufferSize > 0) std::memcpy(Slot(recordID.PageNo), recordBuffer, FRecordBufferSize);
  ++FTableState;
  return true;
}

bool TOrvMemoryRecordManager::DeleteRecord(int32_t, TOrvPageItemID& recordID) {
  const int32_t slot = recordID.PageNo;
  if (!IsLive(slot)) return false;
  SetDeleted(slot, true);
  --FRecordCount;
  if (FRecordCount == 0) {
    FFirstRecordID = 0;
    FLastRecordID = 0;
  } else {
    // At least one live record remains here, so both scans stop at a live slot. With slots 0 to 4,
    // deleting 1 and then 0 moves the first slot to 2.
    if (slot == FFirstRecordID) {
      ++FFirstRecordID;
      while (IsDeleted(FFirstRecordID)) ++FFirstRecordID;
    }
    if (slot == FLastRecordID) {
      --FLastRecordID;
      while (IsDeleted(FLastRecordID)) --FLastRecordID;
      recordID = {FLastRecordID, 0};
    }
  }
  // From here on the record number conversions count flags instead of taking slot + 1.
  FNoRecordsDeleted = false;
  ++FTableState;
  return true;
}

void TOrvMemoryRecordManager::GetRecordBuffer(int32_t, TOrvNavigationInfo& info) {
  if (FRecordCount == 0) {
    info.GetRecordResult = grrEOF;
    return;
  }
  // Slots are never negative, so -1 means nothing was found, and edge then says why. A failed read
  // leaves the position flags and RecordID untouched.
  int64_t found = -1;
  TOrvGetRecordResult edge = grrError;
  if (info.FirstPosition) {
    if (info.GetRecordMode == grmNext) found = FFirstRecordID;
    edge = info.GetRecordMode == grmPrior ? grrBOF : grrError;
  } else if (info.LastPosition) {
    if (info.GetRecordMode == grmPrior) found = FLastRecordID;
    edge = info.GetRecordMode == grmNext ? grrEOF : grrError;
  } else {
    const int64_t n = info.RecordID.PageNo;
    switch (info.GetRecordMode) {
      case grmCurrent:
        if (IsLive(n)) found = n;
        break;
      case grmNext:
        edge = grrEOF;
        // The start is clamped to the live range, so any RecordID works, deleted or far outside:
        // Next from -100 starts at the first live slot. The 64-bit counter keeps n + 1 from
        // overflowing.
        for (int64_t s = std::max<int64_t>(n + 1, FFirstRecordID); s <= FLastRecordID; ++s) {
          if (!IsDeleted(s)) {
            found = s;
            break;
          }
        }
        break;
      case grmPrior:
        edge = grrBOF;
        for (int64_t s = std::min<int64_t>(n - 1, FLastRecordID); s >= FFirstRecordID; --s) {
          if (!IsDeleted(s)) {
            found = s;
            break;
          }
        }
        break;
    }
  }
  if (found < 0) {
    info.GetRecordResult = edge;
    return;
  }
  // Checked only once a record is found, so running into either end gives its result even without
  // a buffer.
  if (!info.RecordBuffer && FRecordBufferSize > 0) {
    throw EOrvException(10019, "Error retrieving record");
  }
  if (FRecordBufferSize > 0) std::memcpy(info.RecordBuffer, Slot(found), FRecordBufferSize);
  info.RecordID = {static_cast<int32_t>(found), 0};
  info.FirstPosition = false;
  info.LastPosition = false;
  info.GetRecordResult = grrOK;
}

int32_t TOrvMemoryRecordManager::CompareRecordID(const TOrvPageItemID& recordID1,
                                                 const TOrvPageItemID& recordID2) {
  return recordID1.PageNo < recordID2.PageNo ? -1 : recordID1.PageNo > recordID2.PageNo ? 1 : 0;
}

int64_t TOrvMemoryRecordManager::GetApproximateRecNo(int32_t, const TOrvPageItemID& recordID) {
  const int64_t slot = recordID.PageNo;
  if (FRecordCount == 0 || slot < FFirstRecordID || slot > FLastRecordID) return -1;
  // With one record first equals last, and the division below would be by zero.
  if (FRecordCount == 1) return 1;
  const double share = static_cast<double>(slot - FFirstRecordID) /
                       static_cast<double>(FLastRecordID - FFirstRecordID);
  const auto estimate =
      static_cast<int64_t>(std::nearbyint(share * static_cast<double>(FRecordCount - 1))) + 1;
  return std::clamp<int64_t>(estimate, 1, FRecordCount);
}

int64_t TOrvMemoryRecordManager::RecNoToRecordID(int64_t recNo) const {
  const int64_t k = recNo - 1;
  if (k < 0 || k >= FRecordCount) return -1;
  if (FNoRecordsDeleted) return k;
  // Whole bytes first (one table look-up for eight slots), then the byte that holds it bit by bit.
  const uint8_t* flags = FDeleteFlagBuffer.Get();
  // With ten slots and slot 8 deleted, record 9 gives k = 8. Byte 0 has 8 clear bits and 0 + 8 <=
  // 8, so it is skipped; byte 1 has 7 and 8 + 7 > 8, so the scan starts at slot 8, passes the
  // deleted one and returns slot 9. As k is below the record count, the search ends no later than
  // the last live slot.
  int64_t live = 0;
  int64_t byte = 0;
  while (live + FBitsTable[flags[byte]] <= k) live += FBitsTable[flags[byte++]];
  for (int64_t slot = byte * 8;; ++slot) {
    if (!IsDeleted(slot) && live++ == k) return slot;
  }
}

int64_t TOrvMemoryRecordManager::RecordIDToRecNo(int64_t slot) const {
  if (FRecordCount == 0 || slot < FFirstRecordID || slot > FLastRecordID) return -1;
  if (FNoRecordsDeleted) return slot + 1;
  const uint8_t* flags = FDeleteFlagBuffer.Get();
  int64_t live = 0;
  for (int64_t byte = 0; byte < slot / 8; ++byte) live += FBitsTable[flags[byte]];
  // The slot's own byte is counted bit by bit up to the slot, because later bits belong to records
  // after it or to unused slots.
  for (int64_t s = slot / 8 * 8; s <= slot; ++s) live += IsDeleted(s) ? 0 : 1;
  return live;
}

}  // namespace orv
