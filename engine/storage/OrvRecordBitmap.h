// TOrvRecordBitmap: one cursor's view of a table restricted by a filter, a range or DISTINCT, as
// one bit per possible record slot (set = visible). Record numbers (1-based positions among the
// visible records) and record counts are answered by counting bits. The table data maps a record
// id to a bit number (GetBitmapRecNoByRecordID) and back, so the bitmap itself only counts and
// flips bits; filling and refreshing it is the table data's work.
//
// An index-based bitmap numbers its bits by positions in one index instead (the table data's
// GetBitmapRecNoByIndexPosition), so that its record numbers follow that index's order.
#pragma once

#include <cstdint>

#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvIndexPosition;
class TOrvTableData;

class TOrvRecordBitmap {
public:
  // A nil table data raises 10425. Empty, inactive, not index-based, table state -1.
  explicit TOrvRecordBitmap(TOrvTableData* tableData);
  TOrvRecordBitmap(const TOrvRecordBitmap&) = delete;
  TOrvRecordBitmap& operator=(const TOrvRecordBitmap&) = delete;

  // The number of set bits.
  int64_t GetRecordCount() const { return FBitmap.GetNonZeroBitCount(); }
  // The number of set bits at or before the record's bit: for a visible record its record number;
  // -1 when the bit is not below Size.
  int64_t GetRecNoByRecordID(const TOrvPageItemID& recordID);
  // The record of the recNo-th set bit; a number outside 1..GetRecordCount raises 10428.
  TOrvPageItemID GetRecordIDByRecNo(int64_t recNo);
  // The record's bit; false beyond Size.
  bool IsRecordVisible(const TOrvPageItemID& recordID);
  // Set or clear the record's bit, growing the bitmap to cover it (new bits clear). On an
  // index-based bitmap the whole bitmap is dropped instead (Clear): the changed record moves in
  // the index and every later position shifts; the next use rebuilds it.
  void ShowRecord(const TOrvPageItemID& recordID);
  void HideRecord(const TOrvPageItemID& recordID);
  // The same by position in index indexID. Show and Hide grow the bitmap whatever IndexBased
  // says; GetIndexPosByRecNo writes the position of the recNo-th set bit into indexPos.
  int64_t GetRecNoByIndexPos(int32_t indexID, const TOrvIndexPosition& indexPos);
  void GetIndexPosByRecNo(int32_t indexID, int64_t recNo, TOrvIndexPosition& indexPos);
  bool IsRecordVisible(int32_t indexID, const TOrvIndexPosition& indexPos);
  void ShowRecord(int32_t indexID, const TOrvIndexPosition& indexPos);
  void HideRecord(int32_t indexID, const TOrvIndexPosition& indexPos);
  // The next or previous visible position after curIndexPos (not read when restart), or the
  // first or last one when restart, written into foundIndexPos.
  bool FindRecord(bool restart, bool goForward, const TOrvIndexPosition& curIndexPos,
                  TOrvIndexPosition& foundIndexPos, int32_t indexID);
  // Every slot visible.
  void SetAllBits() { FBitmap.SetAllBits(); }
  // Inactive, Size 0.
  void Clear();
  // The next (goForward) or previous visible record after curRecordID's bit, or the first or last
  // one when restart; false when there is none.
  bool FindRecord(bool restart, bool goForward, const TOrvPageItemID& curRecordID,
                  TOrvPageItemID& foundRecordID);

  // The number of bits; growing adds clear bits. A size beyond 32 bits raises ERangeError.
  int64_t GetSize() const { return FBitmap.GetSize(); }
  void SetSize(int64_t value);
  bool GetActive() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  bool GetIndexBased() const { return FIndexBased; }
  void SetIndexBased(bool value) { FIndexBased = value; }
  // The record manager's table state when the bitmap was filled.
  int32_t GetTableState() const { return FTableState; }
  void SetTableState(int32_t value) { FTableState = value; }
  // The table state has moved on since the bitmap was filled.
  bool GetOutdated() const;

private:
  // The record's bit number, -1 when it lies beyond what a bitmap can hold.
  int64_t BitOf(const TOrvPageItemID& recordID);
  void SetRecordBit(const TOrvPageItemID& recordID, bool visible);
  int64_t BitOf(int32_t indexID, const TOrvIndexPosition& indexPos);
  // Rank of bit (-1 when not below Size), visibility and setting of one bit number.
  int64_t RecNoOfBit(int64_t bit) const;
  bool IsBitVisible(int64_t bit) const;
  void SetBit(int64_t bit, bool visible);

  TOrvBitsArray FBitmap;
  TOrvTableData* FTableData;
  bool FActive = false;
  bool FIndexBased = false;
  int32_t FTableState = -1;
};

}  // namespace orv
