// The table data's upkeep of record bitmaps: bit numbers of index positions, and resetting,
// refreshing and rebuilding a cursor's bitmap.
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

namespace {

const TOrvKeyPath& PathOf(const TOrvIndexPosition& position) {
  return static_cast<const TOrvBTreeIndexPosition&>(position).Path;
}

}  // namespace

int64_t TOrvTableData::GetBitmapRecNoByIndexPosition(int32_t indexID,
                                                     const TOrvIndexPosition& indexPosition) {
  const int32_t radix = FIndexManager->OpenIndex(indexID).GetMaxEntriesPerPage();
  return PathOf(indexPosition).GetBitmapRecNoByIndexPosition(radix);
}

void TOrvTableData::SetIndexPositionByBitmapRecNo(int32_t indexID,
                                                  TOrvIndexPosition& indexPosition,
                                                  int64_t bitmapRecNo) {
  const int32_t radix = FIndexManager->OpenIndex(indexID).GetMaxEntriesPerPage();
  static_cast<TOrvBTreeIndexPosition&>(indexPosition).Path.FillItemsByBitmapRecNo(bitmapRecNo,
                                                                                   radix);
}

}  // namespace orv
