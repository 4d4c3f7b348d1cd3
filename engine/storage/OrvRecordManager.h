// TOrvBaseRecordManager: the records of one table in physical order, behind the table data. Each
// engine gives its own (memory, TEMP, disk); a record id means what the engine makes of it. Writes
// report failure by answering false; the table data turns that into its own results.
//
// TOrvNavigationInfo is the record passed by reference between the table data, an index and the
// record manager to read one record.
#pragma once

#include <cstdint>
#include <span>

#include "engine/storage/OrvPageItemID.h"
#include "engine/storage/OrvRecordTest.h"

namespace orv {

enum TOrvGetRecordMode : uint8_t { grmCurrent, grmNext, grmPrior };
enum TOrvGetRecordResult : uint8_t { grrOK, grrBOF, grrEOF, grrError };

struct TOrvNavigationInfo {
  TOrvGetRecordMode GetRecordMode = grmCurrent;  // what to read relative to RecordID
  int32_t IndexID = -1;                          // index to navigate by; -1 for physical order
  TOrvPageItemID RecordID;                       // in: the current record; out: the record read
  void* RecordBuffer = nullptr;  // the caller's buffer, filled with the record (memory form)
  bool FirstPosition = false;    // in: before the first record; cleared when a record is read
  bool LastPosition = false;     // in: after the last record; cleared when a record is read
  TOrvGetRecordResult GetRecordResult = grrOK;  // out
  // A step in physical order (grmNext, grmPrior, from either end too) may pass over the records
  // one of these tests rejects on their stored bytes, as if they were not there. Only a caller
  // that tests every record it is given in full may set them: a record manager is free to ignore
  // them (the disk tables' uses them, to spare converting the records passed over).
  std::span<const TOrvRecordTest> StoredTests;
};

// Every operation is abstract: called on the base it raises EAbstractError.
class TOrvBaseRecordManager {
public:
  explicit TOrvBaseRecordManager(int32_t recordBufferSize) : FRecordBufferSize(recordBufferSize) {}
  virtual ~TOrvBaseRecordManager() = default;
  TOrvBaseRecordManager(const TOrvBaseRecordManager&) = delete;
  TOrvBaseRecordManager& operator=(const TOrvBaseRecordManager&) = delete;

  // Removes all records; the count becomes 0.
  virtual void Empty(int32_t sessionID);
  // Stores a new record and gives its id; count and table state + 1; false on failure.
  virtual bool AddRecord(int32_t sessionID, const void* recordBuffer, TOrvPageItemID& recordID);
  // Overwrites the record; table state + 1; false when the id is no record.
  virtual bool UpdateRecord(int32_t sessionID, const void* recordBuffer,
                            const TOrvPageItemID& recordID);
  // Deletes; count - 1, table state + 1; false when there is nothing to delete.
  virtual bool DeleteRecord(int32_t sessionID, TOrvPageItemID& recordID);
  // Reads in physical order. An empty table gives grrEOF. Before the first record grmNext reads
  // the first, grmPrior gives grrBOF, grmCurrent grrError; after the last, grmPrior reads the
  // last, grmNext gives grrEOF, grmCurrent grrError; otherwise grmCurrent re-reads RecordID
  // (grrError when it is no live record) and grmNext / grmPrior move to the next or prior live
  // record (grrEOF / grrBOF at the ends). Reading a record clears the position flag that was set.
  virtual void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo);
  // -1, 0, 1 by physical order.
  virtual int32_t CompareRecordID(const TOrvPageItemID& recordID1, const TOrvPageItemID& recordID2);
  // An estimate of the record's 1-based position in physical order, -1 when unknown; for cost
  // estimates only.
  virtual int64_t GetApproximateRecNo(int32_t sessionID, const TOrvPageItemID& recordID);

  // Live records.
  int64_t GetRecordCount() const { return FRecordCount; }
  // Raised by one at every change of the records: record bitmaps and cached positions compare
  // against it to know they are outdated.
  int32_t GetTableState() const { return FTableState; }
  // Bytes of one record in memory form.
  int32_t GetRecordBufferSize() const { return FRecordBufferSize; }

protected:
  int64_t FRecordCount = 0;
  int32_t FTableState = 0;
  int32_t FRecordBufferSize;
};

}  // namespace orv
