#include "engine/file/OrvFreeSpaceManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvFreeSpaceFile.h"
#include "engine/file/OrvLockWait.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvDiskPageHeader.h"
#include "engine/storage/OrvPage.h"
#include "engine/storage/OrvPageManager.h"

namespace orv {
namespace {

// pageNo mod divisor in 32-bit arithmetic, which is quicker; a divisor beyond 32 bits exceeds
// every page number.
uint32_t PageRemainder(uint32_t pageNo, int64_t divisor) {
  return divisor > UINT32_MAX ? pageNo : pageNo % static_cast<uint32_t>(divisor);
}

// The lowest clear bit of the first byte that is not 0xFF, as a bit number from the start of the
// data; -1 when every bit is set.
int64_t FirstClearBit(const uint8_t* data, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) continue;
    for (int32_t b = 0; b < 8; ++b)
      if ((data[i] & (1u << b)) == 0) return int64_t{8} * i + b;
  }
  return -1;
}

// Pages the first hold of a reserve takes.
constexpr int32_t kFirstReserveTake = 16;

}  // namespace

// One map page. Under the header lock the pages a hold reads are kept for the rest of the hold,
// read once and named to the journal, so that the pages it changes are saved together, and a
// change is written when the hold ends. Outside it a page is read into a page object of its own
// and written at once. While a reserve step is recorded, the bytes a change overwrites are kept so
// that the step can be undone.
class TOrvDatabaseFreeSpaceManager::TMapPage {
public:
  // Reads the page and checks its type (typeErrorCode when it is another).
  TMapPage(TOrvDatabaseFreeSpaceManager& owner, int64_t pageNo, uint16_t pageType,
           int32_t typeErrorCode)
      : FOwner(owner) {
    const auto number = static_cast<int32_t>(pageNo);
    if (owner.FInHold) {
      if (const auto held = owner.FHeldMaps.find(number); held != owner.FHeldMaps.end())
        FPage = held->second.Page.get();
    }
    if (!FPage) {
      auto page = std::make_unique<TOrvPage>(owner.LFile.GetMapPageManager());
      page->SetPageNo(number);
      page->AllocPageBuffer();
      if (owner.FInHold) owner.LFile.ExpectPageChange(number);
      if (!owner.LFile.InternalReadPage(*page))
        throw EOrvException(20299, "Error reading database file page. Page No: %d, type %d",
                            {number, pageType});
      FPage = Keep(std::move(page));
    }
    CheckPageType(FPage->GetHeaderPageType(), pageType, typeErrorCode);
  }
  // A new map page of the type with zeroed data.
  TMapPage(TOrvDatabaseFreeSpaceManager& owner, int64_t pageNo, uint16_t pageType)
      : FOwner(owner), FAdded(true) {
    auto page = std::make_unique<TOrvPage>(owner.LFile.GetMapPageManager());
    page->SetPageNo(static_cast<int32_t>(pageNo));
    page->AllocPageBuffer();
    page->SetHeaderPageType(pageType);
    FPage = Keep(std::move(page));
  }

  const uint8_t* Data() const { return FPage->GetPageData(); }
  int32_t DataSize() const { return FPage->GetPageDataSize(); }
  // The data to change; Write must follow. While a reserve step is recorded, the page's bytes are
  // kept first, for Write to find what the change overwrote (a page only read is never copied).
  uint8_t* MutableData() {
    if (FOwner.FStep && !FAdded && FBefore.empty()) FBefore = Bytes();
    return FPage->GetPageData();
  }
  void Write() {
    if (FOwner.FInHold) {
      FPage->SetHeaderState(NextPageState(FPage->GetHeaderState()));
      FOwner.FHeldMaps[FPage->GetPageNo()].Changed = true;
    } else {
      FOwner.LFile.InternalWritePage(*FPage);
    }
    if (TReserveStep* const step = FOwner.FStep) {
      const uint8_t* after = FPage->GetPageBuffer();
      TMapChange change{FPage->GetPageNo(), FAdded, {}};
      if (!FAdded) AppendChangedBytes(after, change.Bytes);
      step->Changes.push_back(std::move(change));
      FBefore.assign(after, after + FOwner.FPageSize);  // a further change starts from here
      FOwner.FReservedMaps[FPage->GetPageNo()].assign(after, after + FOwner.FPageSize);
    }
  }

private:
  TOrvPage* Keep(std::unique_ptr<TOrvPage> page) {
    if (!FOwner.FInHold) {
      FOwn = std::move(page);
      return FOwn.get();
    }
    THeldMap& held = FOwner.FHeldMaps[page->GetPageNo()];
    held.Page = std::move(page);
    held.Changed = false;
    return held.Page.get();
  }
  // Appends the offsets where the page's bytes after differ from FBefore (as many), with the bytes
  // FBefore held there, in the order of the offsets. A write changes a few bytes of the page, so
  // equal blocks are passed over whole and only a block that differs is read byte by byte.
  void AppendChangedBytes(const uint8_t* after, std::vector<TMapChange::TByte>& bytes) const {
    constexpr size_t kBlock = 64;
    const size_t size = FBefore.size();
    const uint8_t* before = FBefore.data();
    for (size_t block = 0; block < size; block += kBlock) {
      const size_t end = std::min(block + kBlock, size);
      if (std::memcmp(after + block, before + block, end - block) == 0) continue;
      for (size_t i = block; i < end; ++i)
        if (after[i] != before[i]) bytes.push_back({static_cast<uint32_t>(i), before[i]});
    }
  }
  std::vector<uint8_t> Bytes() const {
    const uint8_t* buffer = FPage->GetPageBuffer();
    return std::vector<uint8_t>(buffer, buffer + FOwner.FPageSize);
  }

  TOrvDatabaseFreeSpaceManager& FOwner;
  TOrvPage* FPage = nullptr;
  std::unique_ptr<TOrvPage> FOwn;  // outside a hold
  bool FAdded = false;             // a new page: nothing stood there before
  std::vector<uint8_t> FBefore;    // the bytes before the next change, while a step is recorded
};

TOrvDatabaseFreeSpaceManager::~TOrvDatabaseFreeSpaceManager() = default;

TOrvDatabaseFreeSpaceManager::TOrvDatabaseFreeSpaceManager(TOrvFreeSpaceFile& file)
    : LFile(file) {
  const TOrvDBHeader& header = file.GetDBHeader();
  const TOrvPageManager& pages = file.GetMapPageManager();
  const int64_t pageDataSize = pages.GetPageDataSize();
  FPageSize = pages.GetPageSize();
  FPageCountInExtent = header.PageCountInExtent;
  FPFSPage_PagesAddressed = pageDataSize * 8;
  FEAMPage_ExtentsAddressed = pageDataSize * 4;
  FEAMPage_PagesAddressed = FEAMPage_ExtentsAddressed * FPageCountInExtent;
  FLastUsedPageNo = header.LastUsedPageNo;
  FTotalPageCount = header.TotalPageCount;
}

int64_t TOrvDatabaseFreeSpaceManager::EAMPageNo(int64_t eamIndex) const {
  const int64_t pageNo = eamIndex * FEAMPage_PagesAddressed;
  return pageNo % FPFSPage_PagesAddressed == 0 ? pageNo + 1 : pageNo;
}

// A map page: the first of each PFS group or EAM group, and the page after one that begins both
// (page - 1 divisible by P and by E is a remainder of 1 for both, when neither divides the page).
// Asked twice for every record read, mostly of the page asked last, whose answer is kept.
bool TOrvDatabaseFreeSpaceManager::IsSystemPage(int32_t pageNo) const {
  if (pageNo < 0) return false;
  if (pageNo == FLastPageAsked) return FLastPageIsMapPage;
  const uint32_t p = PageRemainder(static_cast<uint32_t>(pageNo), FPFSPage_PagesAddressed);
  const uint32_t e = PageRemainder(static_cast<uint32_t>(pageNo), FEAMPage_PagesAddressed);
  FLastPageAsked = pageNo;
  FLastPageIsMapPage = p == 0 || e == 0 || (p == 1 && e == 1);
  return FLastPageIsMapPage;
}

void TOrvDatabaseFreeSpaceManager::CheckPageNoForSystemPages(int32_t pageNo) const {
  if (IsSystemPage(pageNo))
    throw EOrvException(30434, "Cannot delete PFS or EAM page. PageNo=%d", {pageNo});
}

int32_t TOrvDatabaseFreeSpaceManager::GetAddPagesStep() const {
  if (FTotalPageCount == 0) return 6;
  return std::max(FTotalPageCount / 10, FPageCountInExtent);
}

int64_t TOrvDatabaseFreeSpaceManager::LastPFSIndex() const {
  return std::max(FTotalPageCount - 1, 0) / FPFSPage_PagesAddressed;
}

int64_t TOrvDatabaseFreeSpaceManager::LastEAMIndex() const {
  return std::max(FTotalPageCount - 1, 0) / FEAMPage_PagesAddressed;
}

template <typename Body>
int32_t TOrvDatabaseFreeSpaceManager::UnderHeaderLock(int32_t lockedCode, Body body) {
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [this] { return LFile.LockDBHeader(); }))
    throw EOrvException(lockedCode, "Database is locked");
  const bool wasInHold = FInHold;
  FInHold = true;
  bool headerRead = false;
  try {
    ReadHeaderValues();
    headerRead = true;
    const int32_t result = body();
    WriteHeldMaps();
    WriteHeaderValues();
    FInHold = wasInHold;
    LFile.UnlockDBHeader();
    return result;
  } catch (...) {
    // The maps and the header carry what the manager changed, also after a failure; a header
    // that could not be read is never written back.
    try {
      WriteHeldMaps();
    } catch (...) {
      FHeldMaps.clear();
    }
    if (headerRead) {
      try {
        WriteHeaderValues();
      } catch (...) {
      }
    }
    FInHold = wasInHold;
    LFile.UnlockDBHeader();
    throw;
  }
}

void TOrvDatabaseFreeSpaceManager::SetReserveSize(int32_t value) {
  FReserveSize = std::max(value, 1);
  FReserveTake = std::min(FReserveSize, kFirstReserveTake);
}

int32_t TOrvDatabaseFreeSpaceManager::GetPage(int32_t) {
  if (FHandedOut < FReserved.size()) return FReserved[FHandedOut++];
  return UnderHeaderLock(20231, [this] {
    // Every page of the last reserve was handed out: a bulk of new pages is under way.
    if (!FReserved.empty()) FReserveTake = std::min(FReserveSize, 2 * FReserveTake);
    ForgetReserve();
    int32_t pageNo = FindFreePage();
    if (pageNo == -1) pageNo = GrowFile();
    FLastUsedPageNo = std::max(FLastUsedPageNo, pageNo);
    FillReserve();
    return pageNo;
  });
}

void TOrvDatabaseFreeSpaceManager::FillReserve() {
  try {
    while (FReserved.size() + 1 < static_cast<size_t>(FReserveTake)) {
      TReserveStep step{FLastUsedPageNo, FTotalPageCount, {}};
      FStep = &step;
      int32_t pageNo = FindFreePage();
      if (pageNo == -1) pageNo = GrowFile();
      FStep = nullptr;
      FLastUsedPageNo = std::max(FLastUsedPageNo, pageNo);
      FReserved.push_back(pageNo);
      FSteps.push_back(std::move(step));
    }
  } catch (...) {
    FStep = nullptr;
    ForgetReserve();
    throw;
  }
  FReservedTotalPageCount = FTotalPageCount;
  FReservedLastUsedPageNo = FLastUsedPageNo;
}

void TOrvDatabaseFreeSpaceManager::ReturnReserve() {
  if (FHandedOut == FReserved.size()) {
    ForgetReserve();
    return;
  }
  UnderHeaderLock(20232, [this] {
    GiveBackReserve();
    return 0;
  });
}

void TOrvDatabaseFreeSpaceManager::GiveBackReserve() {
  struct TForget {
    TOrvDatabaseFreeSpaceManager& Manager;
    ~TForget() { Manager.ForgetReserve(); }
  } forget{*this};
  if (FHandedOut == FReserved.size()) return;
  // Each map page as it was before the first step not handed out wrote it: the steps undone,
  // the last first, from the page as the reserve left it (no bytes: a page the steps added).
  std::map<int32_t, std::vector<uint8_t>> before;
  for (size_t i = FSteps.size(); i-- > FHandedOut;) {
    for (auto change = FSteps[i].Changes.rbegin(); change != FSteps[i].Changes.rend(); ++change) {
      auto page = before.find(change->PageNo);
      if (page == before.end())
        page = before.emplace(change->PageNo, FReservedMaps.at(change->PageNo)).first;
      if (change->Added) page->second.clear();
      for (const TMapChange::TByte& byte : change->Bytes) page->second.at(byte.Offset) = byte.Old;
    }
  }
  FReserveTake = std::min(FReserveSize, kFirstReserveTake);
  if (ReserveUntouched(before)) {
    // Written as stored, State included: the maps are as if the steps never happened. A map
    // page the steps added goes with the pages they added to the file.
    for (const auto& [pageNo, bytes] : before) {
      FHeldMaps.erase(pageNo);
      if (!bytes.empty())
        LFile.WritePageRegion(bytes.data(), pageNo, 0, static_cast<uint16_t>(FPageSize));
    }
    const TReserveStep& first = FSteps[FHandedOut];
    FLastUsedPageNo = first.LastUsedPageNo;
    if (first.TotalPageCount < FTotalPageCount) {
      LFile.GetDBHeader().LastUsedPageNo = FLastUsedPageNo;
      TruncateTo(first.TotalPageCount);
    }
    return;
  }
  // Another program changed the maps meanwhile: the pages go back as frees do, without a cut.
  for (size_t i = FHandedOut; i < FReserved.size(); ++i) SetPageUsage(FReserved[i], false);
  FLastUsedPageNo = FindLastUsedPage();
}

bool TOrvDatabaseFreeSpaceManager::ReserveUntouched(
    const std::map<int32_t, std::vector<uint8_t>>& pages) {
  if (FTotalPageCount != FReservedTotalPageCount || FLastUsedPageNo != FReservedLastUsedPageNo)
    return false;
  std::vector<uint8_t> stored(static_cast<size_t>(FPageSize));
  for (const auto& entry : pages) {
    const auto left = FReservedMaps.find(entry.first);
    if (left == FReservedMaps.end()) return false;
    LFile.ExpectPageChange(entry.first);
    LFile.ReadPageRegion(stored.data(), entry.first, 0, static_cast<uint16_t>(stored.size()));
    if (stored != left->second) return false;
  }
  return true;
}

void TOrvDatabaseFreeSpaceManager::ForgetReserve() {
  FReserved.clear();
  FSteps.clear();
  FHandedOut = 0;
  FReservedMaps.clear();
}

void TOrvDatabaseFreeSpaceManager::FreePage(int32_t pageNo) {
  CheckPageNoForSystemPages(pageNo);
  UnderHeaderLock(20232, [this, pageNo] {
    GiveBackReserve();
    SetPageUsage(pageNo, false);
    FLastUsedPageNo = FindLastUsedPage();
    ShrinkFile();
    return 0;
  });
}

int32_t TOrvDatabaseFreeSpaceManager::FindFreePage() {
  if (FLastUsedPageNo == -1) return -1;
  const int64_t lastEAM = LastEAMIndex();
  int32_t pageNo = FindFreePageInEAMPage(lastEAM);
  for (int64_t g = 0; pageNo == -1 && g < lastEAM; ++g) pageNo = FindFreePageInEAMPage(g);
  if (pageNo != -1) SetPageUsage(pageNo, true);
  return pageNo;
}

int32_t TOrvDatabaseFreeSpaceManager::FindFreePageInEAMPage(int64_t eamIndex) {
  int64_t extent = -1;
  {
    const TMapPage eam(*this, EAMPageNo(eamIndex), ptEAM, 30423);
    const uint8_t* data = eam.Data();
    for (int32_t i = 0; i < eam.DataSize() && extent == -1; ++i) {
      if (data[i] == 0xFF) continue;
      for (int32_t j = 0; j < 4; ++j) {
        if (((data[i] >> (2 * j)) & 3) < 2) {
          extent = eamIndex * FEAMPage_ExtentsAddressed + 4 * i + j;
          break;
        }
      }
    }
  }
  if (extent == -1) return -1;

  const int64_t c = FPageCountInExtent;
  const int64_t firstPFS = extent * c / FPFSPage_PagesAddressed;
  int64_t lastPFS = ((extent + 1) * c - 1) / FPFSPage_PagesAddressed;
  if (PFSPageNo(firstPFS) >= FTotalPageCount) return -1;
  while (PFSPageNo(lastPFS) >= FTotalPageCount) --lastPFS;

  // The lowest free page of the extent's PFS pages; a later PFS page's candidate wins.
  int64_t candidate = -1;
  for (int64_t k = firstPFS; k <= lastPFS; ++k) {
    const TMapPage pfs(*this, PFSPageNo(k), ptPFS, 30423);
    const int64_t bit = FirstClearBit(pfs.Data(), pfs.DataSize());
    if (bit != -1) candidate = PFSPageNo(k) + bit;
  }
  return candidate != -1 && candidate < FTotalPageCount ? static_cast<int32_t>(candidate) : -1;
}

int32_t TOrvDatabaseFreeSpaceManager::GrowFile() {
  const bool empty = FLastUsedPageNo == -1;
  const int64_t oldPFS = empty ? -1 : LastPFSIndex();
  const int64_t oldEAM = empty ? -1 : LastEAMIndex();

  int64_t pageNo = FLastUsedPageNo;
  do ++pageNo;
  while (IsSystemPage(static_cast<int32_t>(pageNo)));

  int64_t step = GetAddPagesStep();
  if (FTotalPageCount + step <= pageNo) step = pageNo - FTotalPageCount + 1;
  // The file never ends on a map page.
  while (IsSystemPage(static_cast<int32_t>(FTotalPageCount + step - 1))) ++step;
  if (FTotalPageCount + step > std::numeric_limits<int32_t>::max())
    throw EOrvException(20405, "The database file cannot hold more than %d pages",
                        {std::numeric_limits<int32_t>::max()});
  LFile.ExtendFile(static_cast<int32_t>(step));
  FTotalPageCount = LFile.GetDBHeader().TotalPageCount;

  const int64_t newPFS = LastPFSIndex();
  const int64_t newEAM = LastEAMIndex();
  for (int64_t k = oldPFS + 1; k <= newPFS; ++k) {
    TMapPage pfs(*this, PFSPageNo(k), ptPFS);
    pfs.MutableData()[0] = 1;  // its own bit
    pfs.Write();
  }
  for (int64_t g = oldEAM + 1; g <= newEAM; ++g) {
    TMapPage eam(*this, EAMPageNo(g), ptEAM);
    eam.MutableData()[0] = 1;  // the first extent has room
    eam.Write();
  }
  FLastUsedPageNo = static_cast<int32_t>(pageNo);
  for (int64_t g = oldEAM + 1; g <= newEAM; ++g)
    SetPageUsageInPFS(static_cast<int32_t>(EAMPageNo(g)), true);
  for (int64_t k = oldPFS + 1; k <= newPFS; ++k)
    UpdateExtentUsageInEAM(static_cast<int32_t>(PFSPageNo(k)));
  SetPageUsage(static_cast<int32_t>(pageNo), true);
  return static_cast<int32_t>(pageNo);
}

int32_t TOrvDatabaseFreeSpaceManager::FindLastUsedPage() {
  if (FLastUsedPageNo == -1) return -1;
  for (int64_t k = LastPFSIndex(); k >= 0; --k) {
    const TMapPage pfs(*this, PFSPageNo(k), ptPFS, 30432);
    const uint8_t* data = pfs.Data();
    for (int32_t i = pfs.DataSize() - 1; i >= 0; --i) {
      if (data[i] == 0) continue;
      for (int32_t b = 7; b >= 0; --b) {
        const int64_t pageNo = PFSPageNo(k) + int64_t{8} * i + b;
        if ((data[i] & (1u << b)) != 0 && pageNo < FTotalPageCount &&
            !IsSystemPage(static_cast<int32_t>(pageNo)))
          return static_cast<int32_t>(pageNo);
      }
    }
  }
  return -1;
}

void TOrvDatabaseFreeSpaceManager::ShrinkFile() {
  const int32_t step = GetDelPagesStep();
  const int32_t unused = FTotalPageCount - FLastUsedPageNo - 1;
  if (unused < step) return;
  int32_t cut = unused / step * step;
  // Cut less rather than end the file on a map page, which would leave a PFS page without the
  // EAM page that follows it.
  while (cut > 0 && IsSystemPage(FTotalPageCount - cut - 1)) --cut;
  CutFile(cut);
}

void TOrvDatabaseFreeSpaceManager::TruncateUnusedPages() {
  UnderHeaderLock(20232, [this] {
    GiveBackReserve();
    CheckNothingUsedPastLastUsedPage();
    CutFile(FTotalPageCount - FLastUsedPageNo - 1);
    return 0;
  });
}

void TOrvDatabaseFreeSpaceManager::CheckNothingUsedPastLastUsedPage() {
  // The header's LastUsedPageNo is not checked against the maps at open; a damaged one below the
  // true last page would have the cut take pages in use. The PFS pages of the range are read
  // whatever LastUsedPageNo says (GetPageUsageFromPFS trusts it), each once.
  const int64_t first = static_cast<int64_t>(FLastUsedPageNo) + 1;
  for (int64_t pfsIndex = first / FPFSPage_PagesAddressed;
       pfsIndex <= LastPFSIndex() && PFSPageNo(pfsIndex) < FTotalPageCount; ++pfsIndex) {
    const TMapPage pfs(*this, PFSPageNo(pfsIndex), ptPFS, 30430);
    const int64_t end = std::min<int64_t>(PFSPageNo(pfsIndex + 1), FTotalPageCount);
    for (int64_t pageNo = std::max(first, PFSPageNo(pfsIndex)); pageNo < end; ++pageNo) {
      if (IsSystemPage(static_cast<int32_t>(pageNo))) continue;
      const int64_t bit = pageNo % FPFSPage_PagesAddressed;
      if ((pfs.Data()[bit / 8] & (1u << (bit % 8))) != 0)
        throw EOrvException(20560,
                            "Cannot truncate the database: page %d past LastUsedPageNo=%d is in "
                            "use. TotalPageCount=%d",
                            {pageNo, FLastUsedPageNo, FTotalPageCount});
    }
  }
}

void TOrvDatabaseFreeSpaceManager::TruncateTo(int32_t totalPageCount) {
  LFile.TruncateFile(FTotalPageCount - totalPageCount);
  FTotalPageCount = LFile.GetDBHeader().TotalPageCount;
  FHeldMaps.erase(FHeldMaps.lower_bound(FTotalPageCount), FHeldMaps.end());
}

void TOrvDatabaseFreeSpaceManager::WriteHeldMaps() {
  for (const auto& [pageNo, held] : FHeldMaps)
    if (held.Changed)
      LFile.WritePageRegion(held.Page->GetPageBuffer(), pageNo, 0,
                            static_cast<uint16_t>(FPageSize));
  FHeldMaps.clear();
}

void TOrvDatabaseFreeSpaceManager::CutFile(int32_t pageCount) {
  if (pageCount < 1) return;
  ForgetCutMapPages(FTotalPageCount - pageCount);
  LFile.GetDBHeader().LastUsedPageNo = FLastUsedPageNo;
  TruncateTo(FTotalPageCount - pageCount);
  // The extent that now straddles the end no longer counts its cut pages as in use.
  if (FTotalPageCount > 0) UpdateExtentUsageInEAM(FTotalPageCount - 1);
}

void TOrvDatabaseFreeSpaceManager::ForgetCutMapPages(int64_t newTotalPageCount) {
  // Every page past LastUsedPageNo but the map pages is free already, and a PFS page's own bit is
  // in itself; what stays behind is the bit of a cut EAM page in a PFS page that is kept.
  for (int64_t g = LastEAMIndex(); g >= 0; --g) {
    const int64_t eamPageNo = EAMPageNo(g);
    if (eamPageNo < newTotalPageCount) break;
    if (eamPageNo >= FTotalPageCount) continue;
    if (PFSPageNo(eamPageNo / FPFSPage_PagesAddressed) < newTotalPageCount)
      SetPageUsageInPFS(static_cast<int32_t>(eamPageNo), false);
  }
}

void TOrvDatabaseFreeSpaceManager::SetPageUsage(int32_t pageNo, bool used) {
  SetPageUsageInPFS(pageNo, used);
  UpdateExtentUsageInEAM(pageNo);
}

void TOrvDatabaseFreeSpaceManager::SetPageUsageInPFS(int32_t pageNo, bool used) {
  if (pageNo < 0 || pageNo >= FTotalPageCount)
    throw EOrvException(30430, "Page: %d cannot be addressed. TotalPageCount=%d",
                        {pageNo, FTotalPageCount});
  TMapPage pfs(*this, PFSPageNo(pageNo / FPFSPage_PagesAddressed), ptPFS, 30424);
  const int64_t bit = pageNo % FPFSPage_PagesAddressed;
  const uint8_t byte = pfs.Data()[bit / 8];
  const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
  if (used && (byte & mask) != 0) throw EOrvException(30425, "Page: %d already used", {pageNo});
  if (!used && (byte & mask) == 0) throw EOrvException(30427, "Page: %d already free", {pageNo});
  pfs.MutableData()[bit / 8] = static_cast<uint8_t>(used ? byte | mask : byte & ~mask);
  pfs.Write();
}

void TOrvDatabaseFreeSpaceManager::UpdateExtentUsageInEAM(int32_t pageNo) {
  if (pageNo < 0 || pageNo >= FTotalPageCount)
    throw EOrvException(30431, "Page: %d cannot be addressed. TotalPageCount=%d",
                        {pageNo, FTotalPageCount});
  const int64_t extent = pageNo / FPageCountInExtent;
  const int64_t slot = extent % FEAMPage_ExtentsAddressed;
  TMapPage eam(*this, EAMPageNo(pageNo / FEAMPage_PagesAddressed), ptEAM, 30428);

  int32_t usedCount = 0;
  int32_t freeCount = 0;
  const int64_t first = extent * FPageCountInExtent;
  for (int64_t p = first; p < first + FPageCountInExtent && (usedCount == 0 || freeCount == 0);
       ++p) {
    const bool used = p <= std::numeric_limits<int32_t>::max() &&
                      GetPageUsageFromPFS(static_cast<int32_t>(p));
    ++(used ? usedCount : freeCount);
  }
  const uint8_t value = usedCount > 0 && freeCount == 0 ? 3 : usedCount == 0 && freeCount == 0 ? 0
                                                                                                : 1;
  const uint8_t byte = eam.Data()[slot / 4];
  const int32_t shift = static_cast<int32_t>(2 * (slot % 4));
  const uint8_t updated = static_cast<uint8_t>((byte & ~(3u << shift)) | (value << shift));
  if (updated == byte) return;
  eam.MutableData()[slot / 4] = updated;
  eam.Write();
}

bool TOrvDatabaseFreeSpaceManager::GetPageUsageFromPFS(int32_t pageNo) {
  const int64_t pfsPageNo = PFSPageNo(pageNo / FPFSPage_PagesAddressed);
  if (FLastUsedPageNo < pfsPageNo || pfsPageNo >= FTotalPageCount) return false;
  const TMapPage pfs(*this, pfsPageNo, ptPFS, 30430);
  const int64_t bit = pageNo % FPFSPage_PagesAddressed;
  return (pfs.Data()[bit / 8] & (1u << (bit % 8))) != 0;
}

void TOrvDatabaseFreeSpaceManager::ReadHeaderValues() {
  LFile.ReadDBHeader();
  const TOrvDBHeader& header = LFile.GetDBHeader();
  if (header.TotalPageCount < 0 || header.LastUsedPageNo < -1 ||
      header.LastUsedPageNo >= std::max(header.TotalPageCount, 0))
    throw EOrvException(20237, "Invalid database format");
  FLastUsedPageNo = header.LastUsedPageNo;
  FTotalPageCount = header.TotalPageCount;
  MendTotalPageCount();
}

void TOrvDatabaseFreeSpaceManager::MendTotalPageCount() {
  const int32_t held = LFile.FilePageCount();
  if (held >= FTotalPageCount || held <= FLastUsedPageNo) return;
  FTotalPageCount = held;
  LFile.GetDBHeader().TotalPageCount = held;
  FTotalPageCountMended = true;
  // Map pages at the file's end are cut, as a shrink would cut them.
  int32_t total = held;
  while (total > FLastUsedPageNo + 1 && IsSystemPage(total - 1)) --total;
  CutFile(held - total);
}

void TOrvDatabaseFreeSpaceManager::WriteHeaderValues() {
  TOrvDBHeader& header = LFile.GetDBHeader();
  if (header.LastUsedPageNo == FLastUsedPageNo && header.TotalPageCount == FTotalPageCount &&
      !FTotalPageCountMended)
    return;
  FTotalPageCountMended = false;
  header.LastUsedPageNo = FLastUsedPageNo;
  header.TotalPageCount = FTotalPageCount;
  LFile.WriteDBHeader(true);
}

}  // namespace orv
