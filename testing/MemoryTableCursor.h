// A local cursor on a MEMORY table for tests of the database components and of the storage
// engine beneath them, with the record verbs a data set would use: a current and an edit record
// buffer, new records, field values by name, post, edit, delete, cancel, and reads in an index's
// order. Every verb answers the cursor's result code where the cursor leaves one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"

namespace orv::testing {

// A session connected to the built-in MEMORY database (which must be started).
class TMemorySession : public TOrvLocalSession {
public:
  TMemorySession() {
    SetDatabaseName("MEMORY");
    SetConnected(true);
  }
};

class TMemoryTableCursor {
public:
  TMemoryTableCursor(TOrvLocalSession& session, const std::string& tableName);
  // Closes quietly.
  ~TMemoryTableCursor();
  TMemoryTableCursor(const TMemoryTableCursor&) = delete;
  TMemoryTableCursor& operator=(const TMemoryTableCursor&) = delete;

  TOrvLocalCursor& Cursor() { return FCursor; }
  TOrvLocalCursor* operator->() { return &FCursor; }

  // Opens the table as a data set does (open, field definitions, record buffers), before the
  // first record.
  void Open();
  // Frees the record buffers and closes the table.
  void Close();

  // The current record buffer becomes a new record with its defaults.
  void NewRecord();
  void SetInt(const std::string& field, int32_t value);
  void SetText(const std::string& field, const std::string& value);
  void SetNull(const std::string& field);
  // NULL as nullopt.
  std::optional<int32_t> GetInt(const std::string& field);
  std::optional<std::string> GetText(const std::string& field);
  // Replaces the whole value of a BLOB field (visible number) of the record being inserted or
  // edited through a new stream, marked modified as the data set's stream marks what it wrote,
  // and closes the field's BLOB.
  void WriteBlob(int32_t fieldNo, const std::string& data, bool toInsert);
  // The whole value of a BLOB field of the browsed record, read through a new stream; "<none>"
  // when the cursor gives no stream.
  std::string ReadBlob(int32_t fieldNo);

  // Post of a new record; the result code.
  int32_t Insert();
  // Keeps the current record as it was read and starts an edit; the result code.
  int32_t Edit();
  int32_t Post();
  int32_t Delete();
  void Cancel(bool toInsert);

  // Before the first record; then the next record in the order of the named index ("" for
  // storage order), true while there is one.
  void First(const std::string& indexName = "");
  bool Next();
  // Stands on the record whose integer field has the value; false when none.
  bool Find(const std::string& field, int32_t value);
  // The values of one integer field over the whole table in the order of an index.
  std::vector<int32_t> Column(const std::string& field, const std::string& indexName = "");
  std::vector<std::string> TextColumn(const std::string& field, const std::string& indexName = "");

  uint8_t* Current() const { return FCurrent; }
  uint8_t* EditBuffer() const { return FEdit; }
  int32_t FieldNo(const std::string& field) const;

private:
  TOrvLocalCursor FCursor;
  uint8_t* FCurrent = nullptr;
  uint8_t* FEdit = nullptr;
};

}  // namespace orv::testing
