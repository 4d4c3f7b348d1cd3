#include "engine/file/OrvKnownDamage.h"

namespace orv {

bool TOrvKnownDamage::IsDamage(const EOrvException& error) {
  switch (error.NativeError) {
    case 20140:  // a record page whose records cannot fit it
    case 20153:  // a page of another type than the structure leading to it expects
    case 20155:  // a page of a system file of another type than the file's
    case 20171:  // a small BLOB the page does not hold
    case 20189:  // a table's stored state that does not decompress
    case 20341:  // a tree deeper than a tree can be
    case 20342:  // a tree page that is no valid page of the tree
    case 20321:  // a table's stored block of autoinc counters that does not fit its fields
    case 20350:  // a leaf chain that returns to a page
    case 20412:  // a system file whose stored size is negative
    case 20423:  // a small BLOB page that says it holds more values than it can
    case 20424:  // a BLOB whose size does not match its page list
    case 20425:  // a BLOB page list that does not end or start where it must
    case 20554:  // an index that does not match its table
    case 20555:  // record pages that do not match the table
    case 20556:  // a page of the table found freed
      return true;
    default:
      return false;
  }
}

void TOrvKnownDamage::Note(int32_t tableID, const EOrvException& error) {
  if (!IsDamage(error) || !FTables.emplace(tableID, error).second) return;
  if (FFirstTableID == -1) FFirstTableID = tableID;
}

void TOrvKnownDamage::CheckTable(int32_t tableID) const {
  const auto found = FTables.find(tableID);
  if (found != FTables.end()) throw found->second;
}

void TOrvKnownDamage::CheckFile() const {
  if (FFirstTableID != -1) CheckTable(FFirstTableID);
}

}  // namespace orv
