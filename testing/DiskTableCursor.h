// A cursor on a table of a database file for tests of the disk engine, standing in for the local
// cursor of the database components: the table cursor of testing/TableCursor.h, which finds or
// creates the disk table data through its database data and frees it again when the table closes,
// and which posts and deletes as the local cursor does (in multi-user mode under the table's write
// lock, the shared state reloaded and the autoinc values applied first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/OrvDiskTableData.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/TableCursor.h"

namespace orv::testing {

class TDiskTableCursor : public TTableCursor {
public:
  TDiskTableCursor(TOrvDatabaseData& database, TOrvBaseSession& session,
                   const std::string& tableName);
  // Closes the table when open.
  ~TDiskTableCursor() override;

  // Schema work on the closed table: the table data is made for it and freed afterwards.
  void CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs) override;
  void EmptyTable() override;
  void DeleteTable() override;
  void RenameTable(const std::string& newTableName) override;
  // Opens the table (the table data's errors pass through, the cursor staying closed).
  void Open(bool exclusive = false);
  void Close();
  TOrvDiskTableData& DiskTable() const { return static_cast<TOrvDiskTableData&>(Table()); }

  TOrvGetRecordResult Next() { return Move(grmNext); }
  TOrvGetRecordResult Prior() { return Move(grmPrior); }
  int64_t RecordCount();
  // Every record in the cursor's order, each read by reader from the current record.
  template <class Reader>
  auto ReadAll(Reader reader) -> std::vector<decltype(reader())> {
    std::vector<decltype(reader())> rows;
    First();
    while (Next() == grrOK) rows.push_back(reader());
    return rows;
  }

  // A new record; BLOB values written into the buffer before are let go.
  void NewRecord();
  void SetBlob(const std::string& field, const std::vector<uint8_t>& value);
  // The value read whole; its cache in the buffer is let go.
  std::vector<uint8_t> GetBlob(const std::string& field);

  bool Insert();
  bool Update();
  bool Delete();

  // Stands on the record whose integer field holds value, searching the index given (whose first
  // field it is); False, the cursor anywhere, when there is none.
  bool FindInt(const std::string& indexName, const std::string& field, int32_t value);

private:
  // Multi-user: the write lock of a post or a delete (ltXIRW in a transaction, else ltRW), tried
  // as the local cursor does; released after the write outside a transaction.
  template <class Write>
  bool Locked(Write write);

  TOrvDatabaseData& FDatabase;
  uint8_t* FKey = nullptr;  // the key buffer of FindInt, made at its first use
};

}  // namespace orv::testing
