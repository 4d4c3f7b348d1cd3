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
#include "testing/DiskTableCursor.h"
#include "testing/TestSession.h"

namespace orv::testing {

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

// A database object on the file with one session connected and a cursor open on the sample
// table; closed again, quietly, at the end of its scope.
class TOpenSampleTable {
public:
  explicit TOpenSampleTable(const std::string& fileName, bool multiUser = false,
                            const TOrvPassword& password = {});
  ~TOpenSampleTable();
  TOpenSampleTable(const TOpenSampleTable&) = delete;
  TOpenSampleTable& operator=(const TOpenSampleTable&) = delete;

  TOrvDiskDatabaseData& Database() { return *FDatabase; }
  TTestSession& Session() { return FSession; }
  TDiskTableCursor& Cursor() { return *FCursor; }

private:
  std::unique_ptr<TOrvDiskDatabaseData> FDatabase;
  TTestSession FSession;
  std::unique_ptr<TDiskTableCursor> FCursor;
};

}  // namespace orv::testing
