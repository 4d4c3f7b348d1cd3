// A cursor on a table of a database file for tests of the disk engine, standing in for the local
// cursor of the database components: it finds or creates the table data through its database
// data, creates, opens and closes the table, keeps a current and an edit record buffer, and posts
// and deletes as the local cursor does (in multi-user mode under the table's write lock, the shared
// state reloaded and the autoinc values applied first). Fields are reached by name: integers, ANSI
// text and BLOB values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/OrvDiskTableData.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv::testing {

class TDiskTableCursor : public TOrvCursor {
public:
  TDiskTableCursor(TOrvDatabaseData& database, TOrvBaseSession& session,
                   const std::string& tableName);
  // Closes the table when open.
  ~TDiskTableCursor() override;

  // Every field NULL, the rest zero; the fields' defaults when insertMode.
  void InternalInitRecord(void* recordBuffer, bool insertMode) override;

  // Creates the table; the cursor stays closed.
  void CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                   TOrvConstraintDefs& constraintDefs);
  // Opens the table (the table data's errors pass through, the cursor staying closed).
  void Open(bool exclusive = false);
  void Close();
  void EmptyTable();
  void DeleteTable();
  void RenameTable(const std::string& newTableName);
  TOrvDiskTableData& Table() const { return *FTableData; }

  // Reads in the cursor's order (SetIndexName chooses it).
  void First() { FirstPosition = true, LastPosition = false; }
  void Last() { FirstPosition = false, LastPosition = true; }
  TOrvGetRecordResult Next() { return Move(grmNext); }
  TOrvGetRecordResult Prior() { return Move(grmPrior); }
  TOrvGetRecordResult Move(TOrvGetRecordMode mode);
  int64_t RecordCount();
  // Every record in the cursor's order, each read by reader from the current record.
  template <class Reader>
  auto ReadAll(Reader reader) -> std::vector<decltype(reader())> {
    std::vector<decltype(reader())> rows;
    First();
    while (Next() == grrOK) rows.push_back(reader());
    return rows;
  }

  // The current record buffer becomes a new record.
  void NewRecord();
  void SetInt(const std::string& field, int32_t value);
  void SetText(const std::string& field, const std::string& value);
  void SetBlob(const std::string& field, const std::vector<uint8_t>& value);
  void SetNull(const std::string& field);
  bool IsNull(const std::string& field) const;
  int32_t GetInt(const std::string& field) const;
  std::string GetText(const std::string& field) const;
  std::vector<uint8_t> GetBlob(const std::string& field);

  // Inserts the current record; the table data's answer.
  bool Insert();
  // Keeps the current record as the edit buffer; Update stores the current buffer over it.
  void Edit();
  bool Update();
  bool Delete();

private:
  int32_t FieldNo(const std::string& field) const;
  uint8_t* FieldData(const std::string& field);
  // Multi-user: the write lock of a post or a delete (ltXIRW in a transaction, else ltRW), tried
  // as the local cursor does; released after the write outside a transaction.
  template <class Write>
  bool Locked(Write write);
  void FreeBuffers();

  TOrvDatabaseData& FDatabase;
  TOrvDiskTableData* FTableData = nullptr;  // while open
};

}  // namespace orv::testing
