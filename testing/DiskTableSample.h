// The sample table of the disk engine's tests: an AUTOINC key ID with a primary index PK_ID, a text
// column NAME with an index IX_NAME of its own, and a zlib-compressed BLOB column DATA; row i holds
// NameOf(i), BlobOf(i) and gets the key i when the rows are inserted in order into an empty table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv::testing {

class TDiskTableCursor;

void DefineTable(TOrvFieldDefs& fields, TOrvIndexDefs& indexes);
// Names in an order of their own; BLOBs of every size class (NULL, small, larger than a page).
std::string NameOf(int32_t i);
std::vector<uint8_t> BlobOf(int32_t i);
// Inserts row i through the cursor; false when the table data refused it.
bool InsertRow(TDiskTableCursor& cursor, int32_t i);

// A database object on the file with the settings a session gives it (8 sessions, pages of
// pageSize bytes for a new file).
std::unique_ptr<TOrvDiskDatabaseData> NewDatabase(const std::string& fileName,
                                                  const TOrvPassword& password = {},
                                                  int32_t pageSize = 4096);
// A new database file holding the sample table "Rows", closed again.
void CreateDatabaseWithTable(const std::string& fileName, const TOrvPassword& password = {},
                             int32_t pageSize = 4096);

}  // namespace orv::testing
