// TOrvTemporaryRecordManager: the records of one TEMP table, append-only, in insertion order.
//
// The first records live in a cache of engine memory blocks, up to a budget of a tenth of the
// memory still obtainable when the manager is made; the records after them go to a
// temporary file of the file system in force (unnamed, so it vanishes on close and on a crash),
// made at the first record that does not fit the cache and released by Empty. With temporary
// files disabled the cache grows without a budget and no file is ever made.
//
// A record id is the record's 0-based position in insertion order, kept as a 48-bit little-endian
// number in the id's 6 bytes (TempRecordNumber, TempRecordID); cursors see that number + 1.
// Records are never updated or deleted in place.
//
// Records bound for the file wait in a page buffer of RecordsPerPage records and are written out
// together when it is full; a record still waiting is read from the buffer. A walk in physical
// order reads the file a page of 64 KB at a time (records are never rewritten, so the page stays
// true); a record read out of order is read alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvFileStream;

// The record number a TEMP record id holds (its 6 bytes as a 48-bit unsigned number), and the id
// of a record number (its low 48 bits).
int64_t TempRecordNumber(const TOrvPageItemID& recordID);
TOrvPageItemID TempRecordID(int64_t recordNumber);

class TOrvTemporaryRecordManager : public TOrvBaseRecordManager {
public:
  // A record size of 0 or below raises 10124 "Invalid record size = %d"; recordsPerPage below 1
  // counts as 1, allocRecordsBy below 1 as 1. Takes the page buffer at once; the cache budget is
  // free memory / 10 / record size (at most INT32_MAX records), read now and never again.
  TOrvTemporaryRecordManager(int32_t recordBufferSize, int32_t recordsPerPage,
                             int32_t allocRecordsBy, bool disableTempFiles);
  ~TOrvTemporaryRecordManager() override;

  // Back to the state of a new manager: no records, no cache, no temporary file. The table state
  // moves on by one.
  void Empty(int32_t sessionID) override;
  // Appends the record (to the cache, else to the file) and gives its id; count and table state
  // + 1. Any failure answers false and leaves the records as they were.
  bool AddRecord(int32_t sessionID, const void* recordBuffer, TOrvPageItemID& recordID) override;
  // Records are never changed in place: false, nothing changes.
  bool UpdateRecord(int32_t sessionID, const void* recordBuffer,
                    const TOrvPageItemID& recordID) override;
  bool DeleteRecord(int32_t sessionID, TOrvPageItemID& recordID) override;
  // Physical order is insertion order. grmPrior from a number at or beyond the count reads the
  // last record; grmCurrent of such a number gives grrError. A failed read of the file raises
  // 10130, a nil record buffer 10127.
  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo) override;
  // By record number.
  int32_t CompareRecordID(const TOrvPageItemID& recordID1,
                          const TOrvPageItemID& recordID2) override;
  // Number + 1 while the number is below the count, else -1.
  int64_t GetApproximateRecNo(int32_t sessionID, const TOrvPageItemID& recordID) override;

  // Takes back the record added last, still in the cache or waiting for the file (the undo of an
  // append whose other work failed); the table state moves on. Nothing without records.
  void RemoveLastRecord();
  // Copies the record numbered recordNo (0-based) into buffer. A number outside 0..count-1 or a
  // nil buffer raises 10127 "Error retrieving record"; a short read of the file 10130.
  void ReadRecord(int64_t recordNo, void* buffer);

  // Records the cache may hold before the file is used (fixed at creation).
  int32_t GetMaxCachedRecordCount() const { return FMaxCachedRecordCount; }
  int32_t GetCachedRecordCount() const { return FCachedRecordCount; }
  // Records waiting in the page buffer for the file.
  int32_t GetTempPageRecordCount() const { return FTempPageRecordCount; }
  // The temporary file, nil until a record needs it and after Empty.
  TOrvFileStream* GetTempPageFile() const { return FTempPageFile.get(); }

private:
  // Writes the waiting records to the file at their places.
  void FlushTempPage();
  // Reads the page of the file that holds the record (written records only).
  void LoadReadPage(int64_t recordNo);
  // Reads count records of the file from recordNo into buffer; 10130 when they are not all there.
  void ReadFromFile(void* buffer, int64_t recordNo, int32_t count);
  // Appends to the cache, growing it by a block when full; false when the budget is spent.
  bool AddToCache(const void* recordBuffer);
  void AddToFile(const void* recordBuffer);
  void NextTableState();
  // Records per cache block: the growth step, or fewer when a block could not hold them.
  int32_t RecordsPerBlock() const;
  uint8_t* CachedRecord(int64_t recordNo) const;
  // Bytes of count records (64-bit).
  int64_t RecordBytes(int64_t count) const { return count * FRecordBufferSize; }

  int32_t FRecordsPerPage;
  int32_t FAllocRecordsBy;
  bool FDisableTempFiles;
  int32_t FMaxCachedRecordCount;
  // Records 0 .. FCachedRecordCount - 1, RecordsPerBlock() to a block: a block for each growth
  // step, so that growing never moves the records already cached.
  std::vector<TOrvMemoryBlock> FCache;
  int32_t FCachedRecordCount = 0;
  int32_t FAllocatedRecordCount = 0;  // records the cache has room for
  // FRecordsPerPage records bound for the file: the last FTempPageRecordCount records added.
  TOrvMemoryBlock FTempPage;
  int32_t FTempPageRecordCount = 0;
  // Record n (n >= FMaxCachedRecordCount) at byte (n - FMaxCachedRecordCount) x record size.
  std::unique_ptr<TOrvFileStream> FTempPageFile;
  // Records FReadPageFirst .. + FReadPageRecordCount - 1 of the file, as last read.
  TOrvMemoryBlock FReadPage;
  int32_t FReadPageCapacity = 1;
  int64_t FReadPageFirst = 0;
  int32_t FReadPageRecordCount = 0;
  int64_t FLastFileRecord = -2;  // the record of the file read last
};

}  // namespace orv
