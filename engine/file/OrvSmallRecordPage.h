// TOrvSmallRecordPage: a short-lived view of one record page of a disk table, the records in
// fixed-size slots behind an occupancy bitmap. Page data (after the 40-byte page header):
//
//   0 .. D-1      bitmap, D = ceil(MaxRecordsOnPage / 8); slot n is bit n mod 8 of byte n div 8,
//                 set when the slot holds a record
//   D + n x R     slot n (R bytes: the record in disk form), n = 0 .. MaxRecordsOnPage - 1
//
// The lowest free slot is taken first. A deleted record only clears its bit. A slot number at or
// above MaxRecordsOnPage is never a record. The view does not own the page; whoever fetched the
// page puts it back.
#pragma once

#include <cstdint>

#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvPage;

// The slots a record page holds for disk records of recordBufferSize bytes in pageDataSize bytes
// of page data: 8 x (pageDataSize - 1) / (8 x recordBufferSize + 1) in integers (each record costs
// R bytes and one bit, one byte is kept for the rounding of the bitmap), at most 0xFFFF (the page
// item number and the record page index count in 16 bits). 0 when no record fits.
int32_t GetMaxRecordsOnPage(int32_t pageDataSize, int32_t recordBufferSize);

class TOrvSmallRecordPage {
public:
  // 20140 "Invalid number of records on page" when the bitmap and the slots do not fit the page.
  TOrvSmallRecordPage(TOrvPage& page, int32_t recordBufferSize, int32_t maxRecordsOnPage);

  // Writes the record into the lowest free slot (20141 "Cannot add record to page. Page is full"
  // when there is none), marks the page dirty and answers (page number, slot).
  void AddRecord(const void* recordBuffer, TOrvPageItemID& recordID);
  // False when the slot recordID.PageItemNo holds no record; the page number is not compared.
  bool UpdateRecord(const void* recordBuffer, const TOrvPageItemID& recordID);
  bool DeleteRecord(const TOrvPageItemID& recordID);
  // The record's R bytes where they lie in the page, nil when the slot holds no record.
  const uint8_t* GetRecordData(const TOrvPageItemID& recordID) const;

  // The lowest (highest) occupied slot; 20143 "Record not found. PageNo=%d, PageRecordCount=%d"
  // (20144 "Record not found") when the page holds none.
  void GetFirstRecordID(TOrvPageItemID& recordID) const;
  void GetLastRecordID(TOrvPageItemID& recordID) const;
  // The nearest occupied slot above (below) recordID.PageItemNo; the id's page number becomes the
  // page's in any case. False, the slot unchanged, when there is none.
  bool GetNextRecordID(TOrvPageItemID& recordID) const;
  bool GetPriorRecordID(TOrvPageItemID& recordID) const;
  // The occupied slot with recNoOnPage occupied slots before it; 20146 "Record not found".
  void GetRecordID(int32_t recNoOnPage, TOrvPageItemID& recordID) const;
  // The occupied slots below recordID.PageItemNo.
  int32_t GetRecNoOnPage(const TOrvPageItemID& recordID) const;
  int64_t GetRecordCount() const;

private:
  bool IsOccupied(int32_t slot) const;
  void SetOccupied(int32_t slot, bool occupied);
  // A slot of this page that holds a record.
  bool IsRecord(const TOrvPageItemID& recordID) const;
  uint8_t* Slot(int32_t slot) const;
  // The first occupied slot from `from` stepping by step (+1 or -1), -1 when none.
  int32_t FindOccupied(int32_t from, int32_t step) const;
  TOrvPageItemID IdOf(int32_t slot) const;

  TOrvPage* LPage;
  int32_t FRecordBufferSize;  // R
  int32_t FMaxRecordsOnPage;
  int32_t FRecordDataOffset;  // D: the first byte of slot 0
};

}  // namespace orv
