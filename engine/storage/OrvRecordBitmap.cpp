/*
 * Answers visibility, record number and navigation questions about a restricted table by turning a
 * record id or index position into a bit number through the table data and then counting, testing
 * or searching bits. Results travel the other way: a bit found by rank or by search goes back to
 * the table data, which names the record or sets the index position. Bit numbers are 64-bit on the
 * table data's side and 32-bit in the bit array, so they are bounded or clamped before each
 * narrowing cast. Reads treat a bit outside the bitmap as absent, while writes grow the bitmap or
 * raise.
 */
#include "engine/storage/OrvRecordBitmap.h"

#include <algorithm>
#include <cstdint>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Exception.h"

namespace orv {

TOrvRecordBitmap::TOrvRecordBitmap(TOrvTableData* tableData) : FTableData(tableData) {
  if (!tableData) throw EOrvException(10425, "Nil pointer occured");
}

namespace {

// Bit numbers beyond what a bit array holds count as -1 (outside every bitmap).
int64_t Bounded(int64_t bit) { return bit >= 0 && bit < INT32_MAX ? bit : -1; }

// The bit of the recNo-th set bit; positions beyond 32 bits are outside the set bits too, and
// the bit array raises for them.
int32_t BitOfRecNo(const TOrvBitsArray& bits, int64_t recNo) {
  // Record numbers start at 1 and bit positions at 0, so record number 1 asks for position 0.
  // Clamping comes before the cast, because a huge number could otherwise wrap round to a valid
  // position.
  return bits.GetBitNoByBitPosition(
      static_cast<int32_t>(std::clamp<int64_t>(recNo - 1, -1, INT32_MAX)));
}

// The next set bit from a current bit that may lie beyond 32 bits (searched from past the end).
bool FindBit(const TOrvBitsArray& bits, bool restart, bool goForward, int64_t current,
             int32_t& found) {
  // Without the clamp a current bit of 2^32 + 3 would be cast to 3, and the search would go on
  // from the middle of the bitmap.
  return bits.Find(restart, goForward,
                   static_cast<int32_t>(std::clamp<int64_t>(current, -1, INT32_MAX)), found);
}

}  // namespace

int64_t TOrvRecordBitmap::BitOf(const TOrvPageItemID& recordID) {
  return Bounded(FTableData->GetBitmapRecNoByRecordID(recordID));
}

int64_t TOrvRecordBitmap::BitOf(int32_t indexID, const TOrvIndexPosition& indexPos) {
  return Bounded(FTableData->GetBitmapRecNoByIndexPosition(indexID, indexPos));
}

// With bits 2 and 5 set, bit 5 has position 1 and so record number 2. A clear bit gets the number
// of the last set bit before it: bit 3 gives 1.
int64_t TOrvRecordBitmap::RecNoOfBit(int64_t bit) const {
  if (bit < 0 || bit >= GetSize()) return -1;
  return int64_t{FBitmap.GetBitPositionByBitNo(static_cast<int32_t>(bit))} + 1;
}

bool TOrvRecordBitmap::IsBitVisible(int64_t bit) const {
  return bit >= 0 && bit < GetSize() && FBitmap.GetBit(static_cast<int32_t>(bit));
}

void TOrvRecordBitmap::SetBit(int64_t bit, bool visible) {
  // Bounded has already turned bits too large for the array into -1, so they raise here too,
  // before anything is changed.
  if (bit < 0) throw ERangeError();
  // Hiding a bit past the end grows the bitmap as well. The highest bit Bounded lets through is
  // INT32_MAX - 1, whose size of INT32_MAX is just what SetSize still accepts.
  if (bit >= GetSize()) SetSize(bit + 1);
  FBitmap.SetBit(static_cast<int32_t>(bit), visible);
}

int64_t TOrvRecordBitmap::GetRecNoByRecordID(const TOrvPageItemID& recordID) {
  return RecNoOfBit(BitOf(recordID));
}

TOrvPageItemID TOrvRecordBitmap::GetRecordIDByRecNo(int64_t recNo) {
  return FTableData->GetRecordIDByBitmapRecNo(BitOfRecNo(FBitmap, recNo));
}

bool TOrvRecordBitmap::IsRecordVisible(const TOrvPageItemID& recordID) {
  return IsBitVisible(BitOf(recordID));
}

void TOrvRecordBitmap::SetRecordBit(const TOrvPageItemID& recordID, bool visible) {
  if (FIndexBased) {
    Clear();
    return;
  }
  SetBit(BitOf(recordID), visible);
}

void TOrvRecordBitmap::ShowRecord(const TOrvPageItemID& recordID) { SetRecordBit(recordID, true); }

void TOrvRecordBitmap::HideRecord(const TOrvPageItemID& recordID) { SetRecordBit(recordID, false); }

int64_t TOrvRecordBitmap::GetRecNoByIndexPos(int32_t indexID, const TOrvIndexPosition& indexPos) {
  return RecNoOfBit(BitOf(indexID, indexPos));
}

void TOrvRecordBitmap::GetIndexPosByRecNo(int32_t indexID, int64_t recNo,
                                          TOrvIndexPosition& indexPos) {
  FTableData->SetIndexPositionByBitmapRecNo(indexID, indexPos, BitOfRecNo(FBitmap, recNo));
}

bool TOrvRecordBitmap::IsRecordVisible(int32_t indexID, const TOrvIndexPosition& indexPos) {
  return IsBitVisible(BitOf(indexID, indexPos));
}

void TOrvRecordBitmap::ShowRecord(int32_t indexID, const TOrvIndexPosition& indexPos) {
  SetBit(BitOf(indexID, indexPos), true);
}

void TOrvRecordBitmap::HideRecord(int32_t indexID, const TOrvIndexPosition& indexPos) {
  SetBit(BitOf(indexID, indexPos), false);
}

// The index-based flag and the table state are left as they were, so a caller that fills the
// bitmap again must set a new table state itself.
void TOrvRecordBitmap::Clear() {
  FActive = false;
  FBitmap.SetSize(0);
}

bool TOrvRecordBitmap::FindRecord(bool restart, bool goForward, const TOrvPageItemID& curRecordID,
                                  TOrvPageItemID& foundRecordID) {
  int32_t found;
  // The bit number goes in without Bounded: one too large must count as past the end, whereas -1
  // would put it before the first bit.
  if (!FindBit(FBitmap, restart, goForward, FTableData->GetBitmapRecNoByRecordID(curRecordID),
               found)) {
    return false;
  }
  foundRecordID = FTableData->GetRecordIDByBitmapRecNo(found);
  return true;
}

bool TOrvRecordBitmap::FindRecord(bool restart, bool goForward,
                                  const TOrvIndexPosition& curIndexPos,
                                  TOrvIndexPosition& foundIndexPos, int32_t indexID) {
  // On a restart curIndexPos may hold anything, so it is not mapped; the 0 only fills the
  // argument.
  const int64_t current =
      restart ? 0 : FTableData->GetBitmapRecNoByIndexPosition(indexID, curIndexPos);
  int32_t found;
  if (!FindBit(FBitmap, restart, goForward, current, found)) return false;
  FTableData->SetIndexPositionByBitmapRecNo(indexID, foundIndexPos, found);
  return true;
}

void TOrvRecordBitmap::SetSize(int64_t value) {
  if (value < 0 || value > INT32_MAX) throw ERangeError();
  FBitmap.SetSize(static_cast<int32_t>(value));
}

bool TOrvRecordBitmap::GetOutdated() const {
  const TOrvBaseRecordManager* records = FTableData->GetRecordManager();
  // Any difference counts, not just a higher state. A new bitmap holds -1 while a record manager
  // starts at 0, so it is outdated until its state is set.
  return !records || FTableState != records->GetTableState();
}

}  // namespace orv
