// TOrvDatabaseData: one open database in the process (MEMORY, TEMP, or a database file shared by
// every session of the process that opens it): its sessions, its table data objects and its page
// changes. The MEMORY, TEMP and disk engines derive from it.
//
// The operations marked abstract raise EAbstractError when called on the base.
#pragma once

#include <cstdint>

namespace orv {

class TOrvCursor;
class TOrvTableData;

class TOrvDatabaseData {
public:
  TOrvDatabaseData() = default;
  virtual ~TOrvDatabaseData() = default;
  TOrvDatabaseData(const TOrvDatabaseData&) = delete;
  TOrvDatabaseData& operator=(const TOrvDatabaseData&) = delete;

  // Nothing at base level.
  virtual void CreateDatabase() {}
  // Abstract: new table data for the cursor's table, added to the table list.
  virtual TOrvTableData* CreateTableData(TOrvCursor& cursor);
  // Abstract: a new object id, unique within the database.
  virtual int32_t GetNewObjectId();
  // Nothing at base level.
  virtual void FlushBuffers() {}
};

}  // namespace orv
