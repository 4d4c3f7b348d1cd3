// A cursor for tests of table data, standing in for the local cursor of the database components:
// it creates or opens a table through its table data, holds a current and an edit record buffer
// of the table's record size, and drives the table data's reads and writes the way a data set
// does (insert, edit and post, delete, move, record numbers, BLOB streams). It checks no
// constraints; tests that need them ask the table's constraint manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {
class TOrvDatabaseData;
class TOrvTableData;
}  // namespace orv

namespace orv::testing {

class TTableCursor : public TOrvCursor {
public:
  // session may be nil (the engine's own work, session -2).
  TTableCursor(TOrvBaseSession* session, const std::string& tableName);
  ~TTableCursor() override;

  // Every field NULL and zero.
  void InternalInitRecord(void* recordBuffer, bool insertMode) override;

  // Finds or makes the table data in the database data, creates the table and opens it.
  TOrvTableData& Create(TOrvDatabaseData& databaseData, TOrvFieldDefs& fieldDefs,
                        TOrvIndexDefs& indexDefs, TOrvConstraintDefs& constraintDefs);
  // Opens a table whose managers exist: takes its field and index definitions and record size,
  // allocates the record buffers and stands before the first record.
  void Open(TOrvTableData& tableData);
  // Closes the table (nothing when it is not open); frees the record buffers.
  void Close();
  TOrvTableData& Table() const { return *FTableData; }

  // Field values of the current record buffer, by field name.
  void NewRecord() { InternalInitRecord(FCurrentRecordBuffer, true); }
  void SetInt(const std::string& field, int32_t value);
  void SetText(const std::string& field, const std::string& value);
  void SetNull(const std::string& field);
  int32_t GetInt(const std::string& field) const;
  std::string GetText(const std::string& field) const;
  bool IsNull(const std::string& field) const;

  // The table data's writes of the current record; Edit keeps the record read as it was.
  bool Insert();
  void Edit();
  bool Post();
  bool Delete();
  // Cancelling an edit or insert: the BLOB values written into the buffer are let go.
  void Cancel();

  // Reads through the table data in the cursor's order; First / Last stand before / after.
  TOrvGetRecordResult Move(TOrvGetRecordMode mode);
  void First();
  void Last();
  // The cursor's order: an index by name (its definitions refreshed from the table), or physical
  // order for "".
  void UseIndex(const std::string& indexName);
  // One field of every record, from the first on, in the cursor's order.
  std::vector<int32_t> ReadInts(const std::string& field);

  // A BLOB field of the current record: written through a stream opened for writing (and marked
  // modified, as a data set's BLOB stream does) and stored into the buffer; read whole.
  void WriteBlob(const std::string& field, const std::string& bytes);
  std::string ReadBlob(const std::string& field);

  int32_t FieldNo(const std::string& field) const;

private:
  uint8_t* FieldData(const std::string& field);

  TOrvTableData* FTableData = nullptr;
};

}  // namespace orv::testing
