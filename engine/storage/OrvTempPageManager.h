// TOrvTemporaryPageManager: the index pages of one TEMP table (and of the disk engine's temporary
// indexes), 4096 bytes each without a header.
//
// Page numbers below a budget of a tenth of the memory still obtainable when the manager is made
// (divided by the page size) live in a MEMORY page manager; numbers from the budget on live in a
// temporary file of the file system in force (unnamed, so it vanishes on close and on a crash),
// page n at byte n x 4096. The file is made when the first page needs it and released when the
// last page in it goes. With temporary files disabled every page lives in memory.
//
// A number given back is handed out again (lowest first, in memory or in the file alike), so
// rebuilding temporary indexes over and over reuses the same pages instead of growing the file.
// The file grows by half again whenever a page lies beyond its end.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvPageManager.h"

namespace orv {

class TOrvFileStream;
class TOrvMemoryPageManager;

class TOrvTemporaryPageManager : public TOrvPageManager {
public:
  static constexpr int32_t TempPageSize = 4096;

  // Page count 0, no file; the memory budget is read now and never again.
  explicit TOrvTemporaryPageManager(bool disableTempFiles);
  // Frees the pages, the map, the file and the memory pages quietly.
  ~TOrvTemporaryPageManager() override;

  // Page numbers kept in memory (fixed at creation).
  int32_t GetMaxMemoryPageCount() const { return FMaxMemoryPageCount; }
  // One above the highest page number ever handed out.
  int32_t GetAllocatedPageCount() const { return FAllocatedPageCount; }
  bool IsPageAllocated(int32_t pageNo) const;
  // The temporary file, nil while no page lives in one.
  TOrvFileStream* GetTempPageFile() const { return FTempPageFile.get(); }

protected:
  // The lowest free number; one in memory borrows the memory slot's buffer, one in the file gets
  // a buffer of its own (the file is made, or grown to 1.5 x the allocated numbers' bytes).
  void InternalAddPage(TOrvPage& page) override;
  // Frees the number (and the memory slot); a number not in use raises 20334. The file goes with
  // the last page in it.
  void InternalRemovePage(int32_t pageNo) override;
  // A number not in use raises 10396 "Page allocation not released". A file page is read from its
  // place (a short read raises EReadError; 30482 "Invalid pointer" when there is no file).
  bool InternalReadPage(TOrvPage& page) override;
  // A number not in use raises 10397 "Page allocation not released". A file page is written at
  // its place (a short write raises EWriteError).
  void InternalWritePage(TOrvPage& page) override;

private:
  class TMemoryTier;

  bool InMemory(int32_t pageNo) const;
  void CheckAllocated(int32_t pageNo, int32_t errorCode) const;
  // The page's byte offset in the file.
  static int64_t FilePosition(int32_t pageNo) { return int64_t{pageNo} * TempPageSize; }

  bool FDisableTempFiles;
  int32_t FMaxMemoryPageCount;
  TOrvBitsArray FAllocatedPageMap;  // one bit per number below FAllocatedPageCount; set = in use
  int32_t FAllocatedPageCount = 0;
  int32_t FFilePageCount = 0;  // numbers in use that live in the file
  std::unique_ptr<TMemoryTier> FMemoryPageManager;
  std::unique_ptr<TOrvFileStream> FTempPageFile;
};

}  // namespace orv
