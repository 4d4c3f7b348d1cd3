// A table for tests of searches and restricted views: the test index table with ID (INTEGER), N
// (INTEGER) and NAME (VARCHAR(20)) over a memory record manager that counts the records it reads,
// numbering record bitmaps and physical record numbers by slot as the tables in memory do; and a
// cursor with what a data set's cursor brings to a search: a record bitmap, a key buffer, filters,
// a range, DISTINCT and a data set with a record filter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvDataSetHandle.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "testing/TestIndexTable.h"

namespace orv::testing {

class TTestSearchTable : public TTestIndexTable {
public:
  TTestSearchTable();

  // A permanent index over the columns (";"-separated); answers its object id.
  int32_t AddIndex(const std::string& fields, bool unique = false);
  // Records read from the record manager since the count was last reset.
  int32_t Reads() const;
  void ResetReads();

  int64_t GetRecordBitmapSize(int32_t sessionID) override;
  int64_t GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) override;
  TOrvPageItemID GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) override;
  void InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) override;
  int64_t InternalGetRecNo(TOrvCursor& cursor) override;
  int64_t InternalGetRecordCount(TOrvCursor& cursor) override;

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

class TTestSearchCursor : public TTestCursor {
public:
  TTestSearchCursor(TTestSearchTable& table, int32_t sessionID);
  ~TTestSearchCursor() override;

  // The key searched for by FindKey: N = n over keyFieldCount leading columns.
  void SetKeyN(int32_t n, int32_t keyFieldCount = 1);
  // A filter parsed over the table's fields (replacing the one before; "" for none).
  void SetFilter(const std::string& text);
  TOrvExpression* Filter() const { return FFilter.get(); }
  // The current record's NAME.
  std::string GetName() const;
  // The current record's position: a record read into the buffer clears both flags.
  void Stand(const TOrvPageItemID& recordID);

private:
  std::unique_ptr<TOrvExpression> FFilter;
  TOrvRecordBitmap FBitmap;
};

}  // namespace orv::testing
