// Integrity checks of a table and of its database file, for tests that damage, crash or refuse
// writes: every B-tree of the table walks clean, and the free-space maps of the file keep every
// page the table's trees use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {
class TOrvDiskPageManager;
class TOrvTableData;
}  // namespace orv

namespace orv::testing {

// Walks the tree of every index of the table (temporary ones of the session too) and, on a disk
// table, its record page index and BLOB page index; raises at the first fault. Answers the pages
// of the record indexes' trees and the roots of the page indexes.
std::vector<int32_t> CheckTableIndexes(TOrvTableData& table, int32_t sessionID);

// The free-space invariants of the file (CheckHeaderAndSize of testing/PageWorkload.h) and the
// PFS bit of every page of pagesInUse. Empty when they hold, else the reason.
std::string CheckFreeSpace(TOrvDiskPageManager& manager, const std::string& fileName,
                           const std::vector<int32_t>& pagesInUse);

}  // namespace orv::testing
