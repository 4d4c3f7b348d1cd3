/*
 * Stores records by insertion number in three places: the lowest numbers in cache blocks, the
 * newest in a page buffer, and those between them in a temporary file. AddRecord chooses the place
 * and ReadRecord finds it again from the same three counters, FCachedRecordCount,
 * FTempPageRecordCount and FRecordCount, so these must change together. FRecordCount goes up only
 * after a record is stored, and FlushTempPage relies on that when it works out file positions.
 * GetRecordBuffer turns a navigation request into a record number and leaves the copying to
 * ReadRecord.
 */
#include "engine/storage/OrvTempRecordManager.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <limits>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvTempFile.h"

namespace orv {

namespace {

// Also the highest number a record can get: AddRecord refuses once the count has passed it.
constexpr int64_t kRecordNumberMask = (int64_t{1} << 48) - 1;
// Records of the file are read this many bytes at a time (a page of RecordsPerPage records when
// that is more).
constexpr int64_t kReadPageBytes = 65536;

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

}  // namespace

// PageNo goes through uint32_t so that its sign does not spread into the upper bits: PageNo -1
// with PageItemNo 0 gives 0xFFFFFFFF, not -1.
int64_t TempRecordNumber(const TOrvPageItemID& recordID) {
  return int64_t{static_cast<uint32_t>(recordID.PageNo)} |
         (int64_t{recordID.PageItemNo} << 32);
}

// The low 32 bits become PageNo and the next 16 PageItemNo: number 0x100000002 gives PageNo 2,
// PageItemNo 1.
TOrvPageItemID TempRecordID(int64_t recordNumber) {
  const auto bits = static_cast<uint64_t>(recordNumber) & kRecordNumberMask;
  return {static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<uint16_t>(bits >> 32)};
}

TOrvTemporaryRecordManager::TOrvTemporaryRecordManager(int32_t recordBufferSize,
                                                       int32_t recordsPerPage,
                                                       int32_t allocRecordsBy,
                                                       bool disableTempFiles)
    : TOrvBaseRecordManager(recordBufferSize),
      FRecordsPerPage(std::max(recordsPerPage, 1)),
      FAllocRecordsBy(std::max(allocRecordsBy, 1)),
      FDisableTempFiles(disableTempFiles),
      FMaxCachedRecordCount(0) {
  // Must come before the divisions by the record size below.
  if (recordBufferSize <= 0) {
    throw EOrvException(10124, "Invalid record size = %d", {recordBufferSize});
  }
  // The page buffer is one block: a page that would not fit one holds fewer records.
  FRecordsPerPage = ClampToInt32(std::min<int64_t>(
      FRecordsPerPage, std::max<int64_t>(MaxMemoryBlockSize / recordBufferSize, 1)));
  // Whole-number division: 2500 free bytes and records of 100 bytes give 250, then 2 records. The
  // result may be 0, and then the first record already goes to the file. It is read before the
  // page buffer is taken, so that buffer does not lower it.
  FMaxCachedRecordCount =
      ClampToInt32(MemoryManager().GetFreeMemorySize() / 10 / recordBufferSize);
  FTempPage = TOrvMemoryBlock(RecordBytes(FRecordsPerPage));
  // Records of 100 bytes give 65536 / 100 = 655 to a read page. A record larger than 64 KB gives 0
  // there, and FRecordsPerPage, at least 1, takes over.
  FReadPageCapacity = ClampToInt32(std::max<int64_t>(
      std::max<int64_t>(FRecordsPerPage, kReadPageBytes / recordBufferSize), 1));
}

TOrvTemporaryRecordManager::~TOrvTemporaryRecordManager() = default;

// Starts again at 0 after the largest int32_t, since a signed overflow would be undefined.
void TOrvTemporaryRecordManager::NextTableState() {
  FTableState = FTableState == std::numeric_limits<int32_t>::max() ? 0 : FTableState + 1;
}

void TOrvTemporaryRecordManager::Empty(int32_t) {
  FRecordCount = 0;
  FTempPageRecordCount = 0;
  FCache.clear();
  FCachedRecordCount = 0;
  FAllocatedRecordCount = 0;
  FTempPageFile.reset();
  FReadPage.Reset();
  // Record numbers start again at 0, so a page left from before would answer for new records with
  // old bytes.
  FReadPageRecordCount = 0;
  // With -2 no valid number counts as a step from the last read; -1 would make record 0 look like
  // one.
  FLastFileRecord = -2;
  NextTableState();
}

int32_t TOrvTemporaryRecordManager::RecordsPerBlock() const {
  return ClampToInt32(std::max<int64_t>(
      std::min<int64_t>(FAllocRecordsBy, MaxMemoryBlockSize / FRecordBufferSize), 1));
}

// With 1000 records to a block, record 2499 is in block 2 at place 499. This holds only while
// RecordsPerBlock gives the same answer as when the blocks were made.
uint8_t* TOrvTemporaryRecordManager::CachedRecord(int64_t recordNo) const {
  const int32_t perBlock = RecordsPerBlock();
  return FCache[recordNo / perBlock].Get() + RecordBytes(recordNo % perBlock);
}

bool TOrvTemporaryRecordManager::AddToCache(const void* recordBuffer) {
  if (FCachedRecordCount == FAllocatedRecordCount) {
    // Without temporary files the cache has no budget; it still counts in 32 bits.
    const int64_t limit = FDisableTempFiles ? INT32_MAX : FMaxCachedRecordCount;
    if (FAllocatedRecordCount >= limit) return false;
    // A block of its own for each growth step, so growing never moves the records cached.
    const int32_t perBlock = RecordsPerBlock();
    // May throw; the allocated count is raised only afterwards, so it never covers a block that
    // was not obtained.
    FCache.emplace_back(RecordBytes(perBlock));
    // The last block may have more room than the budget allows: with a limit of 2 and 1000 records
    // to a block, the count stops at 2.
    FAllocatedRecordCount = ClampToInt32(std::min<int64_t>(
        int64_t{FAllocatedRecordCount} + perBlock, limit));
  }
  std::memcpy(CachedRecord(FCachedRecordCount), recordBuffer, FRecordBufferSize);
  ++FCachedRecordCount;
  return true;
}

void TOrvTemporaryRecordManager::AddToFile(const void* recordBuffer) {
  if (!FTempPageFile) FTempPageFile = TOrvFileStream::CreateTemporary();
  // A full page is written only when the next record arrives, before that record is copied. If the
  // write throws, the waiting records and their count are unchanged.
  if (FTempPageRecordCount == FRecordsPerPage) FlushTempPage();
  std::memcpy(FTempPage.Get() + RecordBytes(FTempPageRecordCount), recordBuffer,
              FRecordBufferSize);
  ++FTempPageRecordCount;
}

bool TOrvTemporaryRecordManager::AddRecord(int32_t, const void* recordBuffer,
                                           TOrvPageItemID& recordID) {
  if (!recordBuffer || FRecordCount > kRecordNumberMask) return false;
  try {
    // The cache holds exactly the records numbered below FCachedRecordCount: once a record went
    // to the file, every later one goes there too.
    const bool toCache = FCachedRecordCount == FRecordCount &&
                         (FDisableTempFiles || FCachedRecordCount < FMaxCachedRecordCount);
    if (!toCache || !AddToCache(recordBuffer)) {
      // Reached when the cache is at its 32-bit limit, as there is no file to fall back on.
      if (FDisableTempFiles) return false;
      AddToFile(recordBuffer);
    }
  } catch (const std::exception&) {
    return false;
  }
  // Set only once the record is stored, so a failed call leaves the caller's id as it was.
  recordID = TempRecordID(FRecordCount);
  ++FRecordCount;
  NextTableState();
  return true;
}

void TOrvTemporaryRecordManager::RemoveLastRecord() {
  if (FRecordCount == 0) return;
  // The record added last is never in the file: a record is written out only when a later one
  // needs its place in the page buffer.
  if (FTempPageRecordCount > 0) {
    --FTempPageRecordCount;
  } else {
    --FCachedRecordCount;
  }
  --FRecordCount;
  NextTableState();
}

void TOrvTemporaryRecordManager::FlushTempPage() {
  if (FTempPageRecordCount == 0) return;
  if (FTempPageRecordCount > FRecordsPerPage) {
    throw EOrvException(10126, "Invalid record count = %d. Limit is %d",
                        {FTempPageRecordCount, FRecordsPerPage});
  }
  // The waiting records are the last ones counted, and the file starts after the cached ones. With
  // 2 cached, 2 waiting and 6 in all, the write starts at file place 6 - 2 - 2 = 2, byte 200 for
  // 100-byte records.
  const int64_t position = RecordBytes(FRecordCount - FTempPageRecordCount - FCachedRecordCount);
  const auto bytes = static_cast<int32_t>(RecordBytes(FTempPageRecordCount));
  const int32_t written = WriteTempFileAt(*FTempPageFile, FTempPage.Get(), bytes, position);
  if (written != bytes) {
    throw EOrvException(10125,
                        "Error writing to stream. Position = %d, Stream size = %d, "
                        "Block size = %d, Bytes Write = %d",
                        {position, FTempPageFile->GetSize(), bytes, written});
  }
  // Cleared only after a complete write: after a failed one the records can still be read from the
  // buffer, and the next flush writes them to the same position.
  FTempPageRecordCount = 0;
}

void TOrvTemporaryRecordManager::ReadRecord(int64_t recordNo, void* buffer) {
  if (!buffer || recordNo < 0 || recordNo >= FRecordCount) {
    throw EOrvException(10127, "Error retrieving record");
  }
  if (recordNo < FCachedRecordCount) {
    std::memcpy(buffer, CachedRecord(recordNo), FRecordBufferSize);
    return;
  }
  // With 7 records and 1 waiting this is 6: record 6 comes from the buffer, and lower numbers
  // beyond the cache come from the file.
  const int64_t firstWaiting = FRecordCount - FTempPageRecordCount;
  if (recordNo >= firstWaiting) {
    std::memcpy(buffer, FTempPage.Get() + RecordBytes(recordNo - firstWaiting), FRecordBufferSize);
    return;
  }
  // A walk in physical order reads the file a page at a time; a record out of order (a walk in
  // index order) is read alone.
  const bool stepped = recordNo == FLastFileRecord + 1 || recordNo == FLastFileRecord - 1;
  // Only reads that get past the cache and the page buffer count here, including those the read
  // page answers.
  FLastFileRecord = recordNo;
  const int64_t inReadPage = recordNo - FReadPageFirst;
  // Out-of-order reads profit from a loaded page too. A page loaded when the file was shorter ends
  // at its own count, so a later record misses it and is read anew.
  if (inReadPage >= 0 && inReadPage < FReadPageRecordCount) {
    std::memcpy(buffer, FReadPage.Get() + RecordBytes(inReadPage), FRecordBufferSize);
  } else if (stepped) {
    LoadReadPage(recordNo);
    std::memcpy(buffer, FReadPage.Get() + RecordBytes(recordNo - FReadPageFirst),
                FRecordBufferSize);
  } else {
    ReadFromFile(buffer, recordNo, 1);
  }
}

// The caller must pass numbers that are already written; that also guarantees that the file
// exists.
void TOrvTemporaryRecordManager::ReadFromFile(void* buffer, int64_t recordNo, int32_t count) {
  const int64_t position = RecordBytes(recordNo - FCachedRecordCount);
  const auto bytes = static_cast<int32_t>(RecordBytes(count));
  const int32_t bytesRead = ReadTempFileAt(*FTempPageFile, buffer, bytes, position);
  if (bytesRead != bytes) {
    throw EOrvException(10130,
                        "Cannot read from stream. Position = %d, Stream size = %d, "
                        "Block size = %d, Bytes Read = %d",
                        {position, FTempPageFile->GetSize(), bytes, bytesRead});
  }
}

// With 2 cached records and a capacity of 655, record 2000 lies in the page that starts at 2 +
// 1998 / 655 * 655 = 1967. If 2003 records are cached or written, that page holds only 36.
void TOrvTemporaryRecordManager::LoadReadPage(int64_t recordNo) {
  if (!FReadPage) FReadPage = TOrvMemoryBlock(RecordBytes(FReadPageCapacity));
  // Pages of the file start at whole multiples of the page's capacity, so that a walk in either
  // direction reads each page once.
  const int64_t first =
      FCachedRecordCount + (recordNo - FCachedRecordCount) / FReadPageCapacity * FReadPageCapacity;
  const int64_t written = FRecordCount - FTempPageRecordCount;
  const auto count = static_cast<int32_t>(std::min<int64_t>(FReadPageCapacity, written - first));
  // The page counts as empty during the read, so a failed read that has overwritten part of the
  // buffer cannot be taken for valid records.
  FReadPageRecordCount = 0;
  ReadFromFile(FReadPage.Get(), first, count);
  FReadPageFirst = first;
  FReadPageRecordCount = count;
}

bool TOrvTemporaryRecordManager::UpdateRecord(int32_t, const void*, const TOrvPageItemID&) {
  return false;
}

bool TOrvTemporaryRecordManager::DeleteRecord(int32_t, TOrvPageItemID&) { return false; }

void TOrvTemporaryRecordManager::GetRecordBuffer(int32_t, TOrvNavigationInfo& info) {
  // An empty table answers grrEOF in every mode, even for grmPrior.
  if (FRecordCount == 0) {
    info.GetRecordResult = grrEOF;
    return;
  }
  int64_t found = -1;
  // Stays grrError for grmCurrent when there is no record to stand on: before the first, after the
  // last, or at a number beyond the count.
  TOrvGetRecordResult edge = grrError;
  if (info.FirstPosition) {
    if (info.GetRecordMode == grmNext) found = 0;
    if (info.GetRecordMode == grmPrior) edge = grrBOF;
  } else if (info.LastPosition) {
    if (info.GetRecordMode == grmPrior) found = FRecordCount - 1;
    if (info.GetRecordMode == grmNext) edge = grrEOF;
  } else {
    const int64_t n = TempRecordNumber(info.RecordID);
    switch (info.GetRecordMode) {
      case grmCurrent:
        if (n < FRecordCount) found = n;
        break;
      case grmNext:
        edge = grrEOF;
        if (n + 1 < FRecordCount) found = n + 1;
        break;
      case grmPrior:
        edge = grrBOF;
        // From number 1000 with 5 records, min(999, 4) gives 4, the last record.
        if (n > 0) found = std::min(n - 1, FRecordCount - 1);
        break;
    }
  }
  if (found < 0) {
    info.GetRecordResult = edge;
    return;
  }
  // Read first, move after: if this throws, the id and the position flags in info are unchanged.
  ReadRecord(found, info.RecordBuffer);
  info.RecordID = TempRecordID(found);
  info.FirstPosition = false;
  info.LastPosition = false;
  info.GetRecordResult = grrOK;
}

// Comparing PageNo directly would go wrong from 0x80000000 on, where it turns negative.
int32_t TOrvTemporaryRecordManager::CompareRecordID(const TOrvPageItemID& recordID1,
                                                    const TOrvPageItemID& recordID2) {
  const int64_t n1 = TempRecordNumber(recordID1);
  const int64_t n2 = TempRecordNumber(recordID2);
  return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

int64_t TOrvTemporaryRecordManager::GetApproximateRecNo(int32_t, const TOrvPageItemID& recordID) {
  const int64_t n = TempRecordNumber(recordID);
  return n < FRecordCount ? n + 1 : -1;
}

}  // namespace orv
