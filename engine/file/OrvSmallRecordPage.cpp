/*
 * Stores, finds and numbers fixed-size records within one page. The bitmap alone decides whether a
 * slot counts: adding sets its bit, deleting clears it, and reads, updates and walks test it
 * first. IsOccupied, SetOccupied and Slot take their slot number as given, so it has to be bounded
 * before they are called. No record count is kept; it is taken from the bitmap on each call.
 * Changes mark the page dirty but are not written out here.
 */
#include "engine/file/OrvSmallRecordPage.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPage.h"

namespace orv {

int32_t GetMaxRecordsOnPage(int32_t pageDataSize, int32_t recordBufferSize) {
  if (pageDataSize < 1 || recordBufferSize < 0) return 0;
  // The kept byte covers rounding the bitmap up to whole bytes. For 4056 and 100 this gives 32440
  // / 801 = 40 slots: 5 bitmap bytes and 4000 record bytes, 4005 in all. The product is taken in
  // 64 bits so that a large page size cannot overflow.
  const int64_t slots = 8 * (int64_t{pageDataSize} - 1) / (8 * int64_t{recordBufferSize} + 1);
  return static_cast<int32_t>(std::min<int64_t>(slots, 0xFFFF));
}

TOrvSmallRecordPage::TOrvSmallRecordPage(TOrvPage& page, int32_t recordBufferSize,
                                         int32_t maxRecordsOnPage)
    : LPage(&page),
      FRecordBufferSize(recordBufferSize),
      FMaxRecordsOnPage(maxRecordsOnPage),
      FRecordDataOffset(maxRecordsOnPage / 8 + (maxRecordsOnPage % 8 != 0)) {
  // For 24 data bytes and 3-byte records, 7 slots need 1 + 21 = 22 bytes and pass, while 8 need 1
  // + 24 = 25 and are refused.
  if (recordBufferSize < 0 || maxRecordsOnPage < 0 ||
      FRecordDataOffset + int64_t{maxRecordsOnPage} * recordBufferSize > page.GetPageDataSize())
    throw EOrvException(20140, "Invalid number of records on page");
}

void TOrvSmallRecordPage::AddRecord(const void* recordBuffer, TOrvPageItemID& recordID) {
  int32_t slot = 0;
  while (slot < FMaxRecordsOnPage && IsOccupied(slot)) ++slot;
  if (slot == FMaxRecordsOnPage)
    throw EOrvException(20141, "Cannot add record to page. Page is full");
  SetOccupied(slot, true);
  // Copies exactly FRecordBufferSize bytes, so the caller's buffer must be at least that long.
  std::memcpy(Slot(slot), recordBuffer, FRecordBufferSize);
  LPage->SetIsDirty(true);
  recordID = IdOf(slot);
}

bool TOrvSmallRecordPage::UpdateRecord(const void* recordBuffer, const TOrvPageItemID& recordID) {
  if (!IsRecord(recordID)) return false;
  std::memcpy(Slot(recordID.PageItemNo), recordBuffer, FRecordBufferSize);
  LPage->SetIsDirty(true);
  return true;
}

bool TOrvSmallRecordPage::DeleteRecord(const TOrvPageItemID& recordID) {
  if (!IsRecord(recordID)) return false;
  SetOccupied(recordID.PageItemNo, false);
  LPage->SetIsDirty(true);
  return true;
}

// The pointer leads into the page buffer itself, so a later update of the slot, or its reuse after
// a delete, changes the bytes seen through it.
const uint8_t* TOrvSmallRecordPage::GetRecordData(const TOrvPageItemID& recordID) const {
  return IsRecord(recordID) ? Slot(recordID.PageItemNo) : nullptr;
}

void TOrvSmallRecordPage::GetFirstRecordID(TOrvPageItemID& recordID) const {
  const int32_t slot = FindOccupied(0, 1);
  if (slot < 0)
    throw EOrvException(20143, "Record not found. PageNo=%d, PageRecordCount=%d",
                        {LPage->GetPageNo(), static_cast<long long>(GetRecordCount())});
  recordID = IdOf(slot);
}

void TOrvSmallRecordPage::GetLastRecordID(TOrvPageItemID& recordID) const {
  const int32_t slot = FindOccupied(FMaxRecordsOnPage - 1, -1);
  if (slot < 0) throw EOrvException(20144, "Record not found");
  recordID = IdOf(slot);
}

bool TOrvSmallRecordPage::GetNextRecordID(TOrvPageItemID& recordID) const {
  recordID.PageNo = LPage->GetPageNo();
  // The sum is an int, so item number 0xFFFF gives 65536 and ends the walk instead of wrapping to
  // slot 0.
  const int32_t slot = FindOccupied(recordID.PageItemNo + 1, 1);
  if (slot < 0) return false;
  recordID.PageItemNo = static_cast<uint16_t>(slot);
  return true;
}

bool TOrvSmallRecordPage::GetPriorRecordID(TOrvPageItemID& recordID) const {
  recordID.PageNo = LPage->GetPageNo();
  // FindOccupied gives up at once on a start outside the slots, so a number past the end is first
  // cut down: with 7 slots, 0xFFFF starts at slot 6. Number 0 starts at -1 and finds nothing.
  const int32_t slot =
      FindOccupied(std::min<int32_t>(recordID.PageItemNo, FMaxRecordsOnPage) - 1, -1);
  if (slot < 0) return false;
  recordID.PageItemNo = static_cast<uint16_t>(slot);
  return true;
}

// Counts from 0 and reverses GetRecNoOnPage: with slots 1, 2 and 4 occupied, number 2 gives slot
// 4. A negative number matches nothing and ends in the exception.
void TOrvSmallRecordPage::GetRecordID(int32_t recNoOnPage, TOrvPageItemID& recordID) const {
  int32_t before = 0;
  for (int32_t slot = 0; slot < FMaxRecordsOnPage; ++slot) {
    if (!IsOccupied(slot)) continue;
    if (before == recNoOnPage) {
      recordID = IdOf(slot);
      return;
    }
    ++before;
  }
  throw EOrvException(20146, "Record not found");
}

// The slot itself need not be occupied: with slots 1, 2 and 4 in use, item number 3 answers 2.
int32_t TOrvSmallRecordPage::GetRecNoOnPage(const TOrvPageItemID& recordID) const {
  const int32_t end = std::min<int32_t>(recordID.PageItemNo, FMaxRecordsOnPage);
  int32_t before = 0;
  for (int32_t slot = 0; slot < end; ++slot) before += IsOccupied(slot);
  return before;
}

int64_t TOrvSmallRecordPage::GetRecordCount() const {
  // 0xFFFF is cut to the slot count, so the whole bitmap is counted.
  return GetRecNoOnPage({LPage->GetPageNo(), 0xFFFF});
}

// Slot 10, for example, is bit 2 of byte 1.
bool TOrvSmallRecordPage::IsOccupied(int32_t slot) const {
  return (LPage->GetPageData()[slot / 8] >> (slot % 8)) & 1;
}

void TOrvSmallRecordPage::SetOccupied(int32_t slot, bool occupied) {
  uint8_t& byte = LPage->GetPageData()[slot / 8];
  const auto bit = static_cast<uint8_t>(1u << (slot % 8));
  byte = occupied ? byte | bit : byte & ~bit;
}

// The range test must come first: it keeps the bitmap read in bounds and ignores spare bits in the
// last bitmap byte, such as bit 7 when there are 7 slots.
bool TOrvSmallRecordPage::IsRecord(const TOrvPageItemID& recordID) const {
  return recordID.PageItemNo < FMaxRecordsOnPage && IsOccupied(recordID.PageItemNo);
}

uint8_t* TOrvSmallRecordPage::Slot(int32_t slot) const {
  return LPage->GetPageData() + FRecordDataOffset + int64_t{slot} * FRecordBufferSize;
}

int32_t TOrvSmallRecordPage::FindOccupied(int32_t from, int32_t step) const {
  for (int32_t slot = from; slot >= 0 && slot < FMaxRecordsOnPage; slot += step)
    if (IsOccupied(slot)) return slot;
  return -1;
}

TOrvPageItemID TOrvSmallRecordPage::IdOf(int32_t slot) const {
  return {LPage->GetPageNo(), static_cast<uint16_t>(slot)};
}

}  // namespace orv
