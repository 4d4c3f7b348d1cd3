/*
 * Hands out page numbers from a bitmap and sends each page to memory slots or to the temporary
 * file by its number alone, so a number stays in one tier for the manager's whole life. Adding
 * sets the number's bit, removing clears it, and reading or writing first demands that it is set.
 * The map, the count of file pages and the base class's page count must change together, because
 * number reuse and the file's release depend on them.
 */
#include "engine/storage/OrvTempPageManager.h"

#include <algorithm>
#include <climits>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvMemoryPageManager.h"
#include "engine/storage/OrvTempFile.h"
#include "platform/os/Exception.h"

namespace orv {

// The memory pages, reached through their storage operations: the TEMP cache holds the page
// objects, the memory page manager only the slots behind them.
class TOrvTemporaryPageManager::TMemoryTier : public TOrvMemoryPageManager {
public:
  using TOrvMemoryPageManager::InternalAddPage;
  using TOrvMemoryPageManager::InternalReadPage;
  using TOrvMemoryPageManager::InternalRemovePage;
  using TOrvMemoryPageManager::InternalWritePage;
};

// The clamp to INT32_MAX comes before the narrowing cast, so a huge amount of free memory cannot
// wrap the budget. Both divisions round down: 130000 free bytes give 13000, then 3 pages.
TOrvTemporaryPageManager::TOrvTemporaryPageManager(bool disableTempFiles)
    : FDisableTempFiles(disableTempFiles),
      FMaxMemoryPageCount(static_cast<int32_t>(
          std::min<int64_t>(MemoryManager().GetFreeMemorySize() / 10 / TempPageSize, INT32_MAX))),
      FMemoryPageManager(std::make_unique<TMemoryTier>()) {
  SetPageSizes(TempPageSize, 0);
  SetPageCount(0);
}

TOrvTemporaryPageManager::~TOrvTemporaryPageManager() = default;

// The range tests come first, so -1 or a number past the map's end never reaches GetBit.
bool TOrvTemporaryPageManager::IsPageAllocated(int32_t pageNo) const {
  return pageNo >= 0 && pageNo < FAllocatedPageCount && FAllocatedPageMap.GetBit(pageNo);
}

bool TOrvTemporaryPageManager::InMemory(int32_t pageNo) const {
  return FDisableTempFiles || pageNo < FMaxMemoryPageCount;
}

void TOrvTemporaryPageManager::CheckAllocated(int32_t pageNo, int32_t errorCode) const {
  if (!IsPageAllocated(pageNo)) throw EOrvException(errorCode, "Page allocation not released");
}

// Storage is obtained before the map and page count change, so an exception while the file is made
// or grown leaves the number free.
void TOrvTemporaryPageManager::InternalAddPage(TOrvPage& page) {
  // Only a map with a clear bit is searched: while pages are only added, none is.
  int32_t pageNo = FAllocatedPageCount;
  if (FAllocatedPageMap.GetNonZeroBitCount() < FAllocatedPageCount) {
    FAllocatedPageMap.FindBit(false, pageNo);
  } else if (FAllocatedPageCount == INT32_MAX) {
    return;  // no number left: the page keeps -1, which the cache refuses
  }
  if (InMemory(pageNo)) {
    // The memory slots mirror the map below the budget, so their lowest free slot is this number.
    FMemoryPageManager->InternalAddPage(page);
    if (page.GetPageNo() != pageNo) {
      FMemoryPageManager->InternalRemovePage(page.GetPageNo());
      page.SetPageNo(-1);
      throw EOrvException(20037, "Page allocation not released");
    }
  } else {
    if (!FTempPageFile) FTempPageFile = TOrvFileStream::CreateTemporary();
    // Sizing uses the highest number handed out, not just this page. With 7 numbers allocated, a
    // new file made for reused number 3 gets 7 x 4096 x 3 / 2 = 43008 bytes at once.
    const int32_t allocated = std::max(FAllocatedPageCount, pageNo + 1);
    if (FTempPageFile->GetSize() < FilePosition(pageNo) + TempPageSize) {
      FTempPageFile->SetSize(FilePosition(allocated) * 3 / 2);
    }
    if (!page.GetPageBuffer()) page.AllocPageBuffer();
    page.SetPageNo(pageNo);
    ++FFilePageCount;
  }
  // Only a new number extends the map; a reused one already has its bit, and FAllocatedPageCount
  // does not shrink on removal.
  if (pageNo == FAllocatedPageCount) {
    FAllocatedPageMap.SetSize(pageNo + 1);
    FAllocatedPageCount = pageNo + 1;
  }
  FAllocatedPageMap.SetBit(pageNo, true);
  SetPageCount(GetPageCount() + 1);
}

void TOrvTemporaryPageManager::InternalRemovePage(int32_t pageNo) {
  if (!IsPageAllocated(pageNo)) {
    throw EOrvException(20334, "Page %d is not allocated", {pageNo});
  }
  if (InMemory(pageNo)) {
    FMemoryPageManager->InternalRemovePage(pageNo);
  } else if (--FFilePageCount == 0) {
    FTempPageFile.reset();
  }
  FAllocatedPageMap.SetBit(pageNo, false);
  SetPageCount(GetPageCount() - 1);
}

bool TOrvTemporaryPageManager::InternalReadPage(TOrvPage& page) {
  const int32_t pageNo = page.GetPageNo();
  CheckAllocated(pageNo, 10396);
  if (InMemory(pageNo)) return FMemoryPageManager->InternalReadPage(page);
  if (!FTempPageFile) throw EOrvException(30482, "Invalid pointer");
  if (!page.GetPageBuffer()) page.AllocPageBuffer();
  // A count of 0 from a caught system error fails this test just as a partial read does.
  if (ReadTempFileAt(*FTempPageFile, page.GetPageBuffer(), TempPageSize, FilePosition(pageNo)) !=
      TempPageSize) {
    throw EReadError();
  }
  return true;
}

void TOrvTemporaryPageManager::InternalWritePage(TOrvPage& page) {
  const int32_t pageNo = page.GetPageNo();
  CheckAllocated(pageNo, 10397);
  if (InMemory(pageNo)) {
    FMemoryPageManager->InternalWritePage(page);
    return;
  }
  if (!FTempPageFile) throw EOrvException(30482, "Invalid pointer");
  if (WriteTempFileAt(*FTempPageFile, page.GetPageBuffer(), TempPageSize, FilePosition(pageNo)) !=
      TempPageSize) {
    throw EWriteError();
  }
}

}  // namespace orv
