// A MEMORY table for tests of indexes, built field by field: real field definitions in a field
// manager, a memory record manager, the table's memory pages (which also hold its temporary
// indexes) and an index manager; with a cursor per session that holds a current and an edit record
// buffer and drives the record and index managers directly. Its writes follow the table data's
// order: a record is stored, then indexed; an update asks the indexes before and after storing; a
// delete unindexes first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "engine/storage/OrvMemoryPageManager.h"
#include "testing/TestSession.h"

namespace orv::testing {

class TTestIndexTable : public TOrvMemoryTableData {
public:
  TTestIndexTable();
  ~TTestIndexTable() override;

  // Appends a field; Open then fixes the layout.
  void AddField(const std::string& name, TOrvBaseFieldType type, int32_t size = 0);
  // Creates the record manager and the index manager over the fields added.
  void Open();

  TOrvBaseIndexManager& Indexes() { return *FIndexManager; }
  TOrvMemoryPageManager& Pages() { return static_cast<TOrvMemoryPageManager&>(*FPageManager); }
  int32_t RecordSize() const;
  // Makes a session's page changes visible.
  void Apply(int32_t sessionID) { FPageManager->ApplyChanges(sessionID); }

private:
  // Gives the object ids; the table is not in its list.
  TOrvMemoryDatabaseData FDatabase;
};

// A cursor of one session on a test table, with record verbs over its current record buffer.
class TTestCursor : public TOrvCursor {
public:
  TTestCursor(TTestIndexTable& table, int32_t sessionID);
  ~TTestCursor() override;

  void InternalInitRecord(void*, bool) override {}

  // The current record buffer becomes a new record with every field NULL.
  void NewRecord();
  void SetInt(const std::string& field, int32_t value);
  void SetText(const std::string& field, const std::string& value);
  void SetNull(const std::string& field);
  int32_t GetInt(const std::string& field) const;

  // Stores the current record and indexes it; answers its id.
  TOrvPageItemID Insert();
  // Reads the record into the current buffer and keeps it as the edit buffer.
  void Edit(const TOrvPageItemID& recordID);
  // Stores the current record over the edited one, asking the indexes around the store.
  void Post();
  void Delete(const TOrvPageItemID& recordID);
  // Reads the next or prior record by index from the cursor's position; answers the result and
  // moves the position as a data set does.
  TOrvGetRecordResult Move(int32_t indexID, TOrvGetRecordMode mode);
  void First() { FirstPosition = true, LastPosition = false; }
  void Last() { FirstPosition = false, LastPosition = true; }

  TTestSession& Session() { return FSessionObject; }

private:
  TTestIndexTable& FTable;
  TTestSession FSessionObject;
};

}  // namespace orv::testing
