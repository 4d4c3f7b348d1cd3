// The table operations that empty or rename a table, rename a field and drop indexes, and the
// open in repair mode. Each works through a cursor of its own (or the open one), refuses to run
// inside a transaction where the table's definition changes, and frees the cursor at the end.
#include <memory>

#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvTable.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

void TOrvTable::EmptyTable() {
  CheckInactive();
  TOrvDBFlagScope flag(*this, DBFlagTable);
  std::unique_ptr<TOrvLocalCursor> cursor = MakeOperationCursor();
  cursor->SetExclusive(true);
  cursor->EmptyTable();
}

void TOrvTable::RenameTable(const std::string& newTableName) {
  CheckInactive();
  CheckTableName();
  TOrvDBFlagScope flag(*this, DBFlagTable);
  CheckNotInTransaction("RenameTable", 20181);
  std::unique_ptr<TOrvLocalCursor> cursor = MakeOperationCursor();
  cursor->SetExclusive(true);
  cursor->RenameTable(newTableName);
  FTableName = newTableName;
}

void TOrvTable::RenameField(const std::string& fieldName, const std::string& newFieldName) {
  CheckInactive();
  const bool exclusive = FExclusive;
  FExclusive = true;
  try {
    Open();
    CheckNotInTransaction("RenameField", 20179);
    Handle()->RenameField(fieldName, newFieldName);
  } catch (...) {
    Close();
    FExclusive = exclusive;
    throw;
  }
  Close();
  FExclusive = exclusive;
}

void TOrvTable::DeleteIndex(const std::string& name) {
  DropIndexes("DeleteIndex", 20177, [&](TOrvCursor& cursor) { cursor.DeleteIndex(name); });
}

void TOrvTable::DeleteAllIndexes() {
  DropIndexes("DeleteAllIndexes", 20178, [](TOrvCursor& cursor) { cursor.DeleteAllIndexes(); });
}

template <typename Drop>
void TOrvTable::DropIndexes(const std::string& operation, int32_t code, Drop drop) {
  TOrvDBFlagScope flag(*this, DBFlagIndexes);
  std::unique_ptr<TOrvLocalCursor> temporary;
  TOrvCursor* cursor = Handle();
  if (cursor) {
    CheckBrowseMode();
  } else {
    temporary = OpenTableCursor();
    cursor = temporary.get();
    temporary->InternalInitFieldDefs();
  }
  CheckNotInTransaction(operation, code);
  drop(*cursor);
  IndexDefs().SetUpdated(false);
}

int64_t TOrvTable::OpenForRepair() {
  TOrvDBFlagScope flag(*this, DBFlagRepair);
  FIsRepairing = true;
  std::unique_ptr<TOrvLocalCursor> cursor;
  try {
    cursor = OpenTableCursor();
  } catch (...) {
    FIsRepairing = false;
    throw;
  }
  FIsRepairing = false;
  const auto* disk = dynamic_cast<const TOrvDiskTableData*>(cursor->GetTableData());
  return disk ? disk->GetRecordCountBeforeRepair() : -1;
}

}  // namespace orv
