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

int64_t TOrvRecordBitmap::BitOf(const TOrvPageItemID& recordID) {
  const int64_t bit = FTableData->GetBitmapRecNoByRecordID(recordID);
  return bit >= 0 && bit < INT32_MAX ? bit : -1;
}

int64_t TOrvRecordBitmap::GetRecNoByRecordID(const TOrvPageItemID& recordID) {
  const int64_t bit = BitOf(recordID);
  if (bit < 0 || bit >= GetSize()) return -1;
  return int64_t{FBitmap.GetBitPositionByBitNo(static_cast<int32_t>(bit))} + 1;
}

TOrvPageItemID TOrvRecordBitmap::GetRecordIDByRecNo(int64_t recNo) {
  const int64_t position = recNo - 1;
  // Positions beyond 32 bits are outside the set bits too; the bit array raises for them.
  const auto bounded = static_cast<int32_t>(std::clamp<int64_t>(position, -1, INT32_MAX));
  return FTableData->GetRecordIDByBitmapRecNo(FBitmap.GetBitNoByBitPosition(bounded));
}

bool TOrvRecordBitmap::IsRecordVisible(const TOrvPageItemID& recordID) {
  const int64_t bit = BitOf(recordID);
  return bit >= 0 && bit < GetSize() && FBitmap.GetBit(static_cast<int32_t>(bit));
}

void TOrvRecordBitmap::SetRecordBit(const TOrvPageItemID& recordID, bool visible) {
  if (FIndexBased) {
    Clear();
    return;
  }
  const int64_t bit = BitOf(recordID);
  if (bit < 0) throw ERangeError();
  if (bit >= GetSize()) SetSize(bit + 1);
  FBitmap.SetBit(static_cast<int32_t>(bit), visible);
}

void TOrvRecordBitmap::ShowRecord(const TOrvPageItemID& recordID) { SetRecordBit(recordID, true); }

void TOrvRecordBitmap::HideRecord(const TOrvPageItemID& recordID) { SetRecordBit(recordID, false); }

void TOrvRecordBitmap::Clear() {
  FActive = false;
  FBitmap.SetSize(0);
}

bool TOrvRecordBitmap::FindRecord(bool restart, bool goForward, const TOrvPageItemID& curRecordID,
                                  TOrvPageItemID& foundRecordID) {
  const int64_t bit = FTableData->GetBitmapRecNoByRecordID(curRecordID);
  const auto current = static_cast<int32_t>(std::clamp<int64_t>(bit, -1, INT32_MAX));
  int32_t found;
  if (!FBitmap.Find(restart, goForward, current, found)) return false;
  foundRecordID = FTableData->GetRecordIDByBitmapRecNo(found);
  return true;
}

void TOrvRecordBitmap::SetSize(int64_t value) {
  if (value < 0 || value > INT32_MAX) throw ERangeError();
  FBitmap.SetSize(static_cast<int32_t>(value));
}

bool TOrvRecordBitmap::GetOutdated() const {
  const TOrvBaseRecordManager* records = FTableData->GetRecordManager();
  return !records || FTableState != records->GetTableState();
}

}  // namespace orv
