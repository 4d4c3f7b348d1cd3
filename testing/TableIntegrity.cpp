/*
 * Collects the page numbers a table's trees occupy while walking those trees, then looks them up
 * in the free-space maps. The two functions work as a pair: the list CheckTableIndexes answers is
 * what CheckFreeSpace takes as pagesInUse.
 */
#include "testing/TableIntegrity.h"

#include "engine/file/OrvDiskBlobManager.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskRecordManager.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "testing/PageWorkload.h"

namespace orv::testing {

std::vector<int32_t> CheckTableIndexes(TOrvTableData& table, int32_t sessionID) {
  std::vector<int32_t> pages;
  TOrvBaseIndexManager& indexes = *table.GetIndexManager();
  for (int32_t i = 0; i < indexes.GetIndexDefs().GetCount(); ++i) {
    const TOrvIndexDef& def = *indexes.GetIndexDefs().GetIndexDef(i);
    auto& index = dynamic_cast<TOrvBTreeRecordIndex&>(indexes.OpenIndex(def.GetObjectID()));
    const std::vector<int32_t> treePages = index.CheckIntegrity(sessionID);
    // A temporary index is walked like the others, but its pages stay out of the list, so they are
    // not looked up in the database file's maps.
    if (!def.GetTemporary()) pages.insert(pages.end(), treePages.begin(), treePages.end());
  }
  // The cast gives null for a table that is not on disk, which then answers its index pages alone.
  if (auto* disk = dynamic_cast<TOrvDiskTableData*>(&table)) {
    auto& recordPages =
        dynamic_cast<TOrvDiskRecordManager&>(*disk->GetRecordManager()).GetRecordPageIndex();
    recordPages.CheckIntegrity(sessionID);
    pages.push_back(recordPages.GetRootPageNo());
    if (TOrvDiskBlobManager* blobs = disk->GetBlobManager()) {
      blobs->GetBlobPageIndex().CheckIntegrity(sessionID);
      pages.push_back(blobs->GetBlobPageIndex().GetRootPageNo());
    }
  }
  return pages;
}

std::string CheckFreeSpace(TOrvDiskPageManager& manager, const std::string& fileName,
                           const std::vector<int32_t>& pagesInUse) {
  std::string reason = CheckHeaderAndSize(manager, fileName);
  if (!reason.empty()) return reason;
  TOrvDatabaseFreeSpaceManager& space = manager.GetFreeSpaceManager();
  // Negative numbers are passed over, so a list may hold them without a lookup in the maps.
  for (const int32_t pageNo : pagesInUse)
    if (pageNo >= 0 && !space.GetPageUsageFromPFS(pageNo))
      return "page " + std::to_string(pageNo) + " is in use but free in the maps";
  return {};
}

}  // namespace orv::testing
