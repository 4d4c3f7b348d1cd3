// A MEMORY table for tests of searches and restricted views: ID (INTEGER), N (INTEGER) and NAME
// (VARCHAR(20)), a table data of the memory engine whose record manager counts the records it
// reads, in a memory database of its own; and a cursor with what a data set's cursor brings to a
// search: a record bitmap, a key buffer, a filter, a range, DISTINCT and a data set with a record
// filter. Writes go through the table data, as a data set's do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvDataSetHandle.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "testing/TableCursor.h"
#include "testing/TestSession.h"

namespace orv::testing {

// The database the search table lives in; made before the table and gone after it.
class TSearchDatabase {
protected:
  class TDatabase : public TOrvMemoryDatabaseData {
  public:
    void Adopt(TOrvTableData* tableData) { FTableDataList.push_back(tableData); }
  };
  TDatabase FDatabase;
  TTestSession FSession{0};
};

class TTestSearchTable : private TSearchDatabase, public TOrvMemoryTableData {
public:
  TTestSearchTable();
  ~TTestSearchTable() override;

  // Adds a permanent index over the columns (";"-separated); answers its object id.
  int32_t IndexOn(const std::string& fields, bool unique = false);
  // Records read from the record manager since the count was last reset.
  int32_t Reads() const;
  void ResetReads();
  int32_t RecordSize() const { return GetCheckedRecordBufferSize(); }
  TOrvBaseSession& Session() { return FSession; }

  void CreateRecordManager() override;

private:
  class TCountingRecordManager;
  TCountingRecordManager& Records() const;
};

// A data set as the row test sees it: its own cursor (a record buffer with the record's id at the
// bookmark offset behind the record) and a record filter given by the test.
class TTestDataSet : public TOrvDataSetHandle {
public:
  explicit TTestDataSet(TTestSearchTable& table);
  ~TTestDataSet() override;
  TOrvCursor& GetHandle() override;

  // The filter the cursor's FilterRecord calls with a buffer of the handle.
  std::function<bool(const uint8_t* recordBuffer)> Filter;
  static bool FilterRecord(const void* recordBuffer, void* dataset);

private:
  class THandle;
  std::unique_ptr<THandle> FHandle;
};

class TTestSearchCursor : public TTableCursor {
public:
  explicit TTestSearchCursor(TTestSearchTable& table);
  ~TTestSearchCursor() override;

  // Inserts the current record through the table data; answers its id.
  TOrvPageItemID Add();
  // Deletes the record through the table data (the cursor then stands on a neighbour).
  void Remove(const TOrvPageItemID& recordID);
  // Stands on the record with its values in the current buffer, kept as the edit buffer too.
  void Stand(const TOrvPageItemID& recordID);

  // The key searched for by FindKey: N = n over keyFieldCount leading columns.
  void SetKeyN(int32_t n, int32_t keyFieldCount = 1);
  // A filter parsed over the table's fields (replacing the one before; "" for none).
  void SetFilter(const std::string& text);
  TOrvExpression* Filter() const { return FFilter.get(); }

private:
  std::unique_ptr<TOrvExpression> FFilter;
  TOrvRecordBitmap FBitmap;
};

}  // namespace orv::testing
