// TOrvDatabaseFreeSpaceManager: which page of the database file a new page gets, and the return of
// freed pages, reaching the file through TOrvFreeSpaceFile (OrvFreeSpaceFile.h). The file grows in
// steps when no free page is left and shrinks when enough pages at its end are unused. Two kinds
// of map pages at computed page numbers hold the state:
//   - PFS page k, at page k x P (P = PageDataSize x 8), one bit per page of pages k x P .. (k+1) x
//     P - 1, bit b of data byte i for page k x P + 8i + b; 1 in use. The PFS bits are the truth.
//   - EAM page g, at page g x E (or g x E + 1 when a PFS page is there; E = X x C, X = PageDataSize
//     x 4 extents of C pages), two bits per extent: 3 every page in use, 1 room left, 0 not yet
//     computed. EAM values only guide the search.
// A page is a system page (a map page) when n mod P = 0, n mod E = 0, or n - 1 is a multiple of
// both. System pages are read and written around the cache, never encrypted.
//
// Invariants kept by every allocation and free: the file never ends on a system page (so every map
// page of the groups the file reaches exists), the header's TotalPageCount is the pages the file
// holds, and LastUsedPageNo is the highest page in use that is not a system page (-1 for none).
// Pages past the end of the file have clear PFS bits in the map pages that remain. A header whose
// TotalPageCount passes the file's end is mended at the hold that reads it (MendTotalPageCount).
//
// GetPage and FreePage run under the header lock byte, re-reading the counters from the file
// first, so programs sharing the file see each other's growth and shrinkage. Within one hold of
// the lock each map page is read once, and those changed are written, in page order, when the
// hold ends.
//
// Reserve: with a reserve size above one, the hold of the header lock that hands out a page also
// takes, one after another as later calls would (growing the file as they would), further pages,
// and later calls hand them out in that order without taking the lock. A hold takes 16 pages at
// first, twice as many each time its reserve was spent, at most the reserve size, and 16 again
// after a reserve went back unspent. The pages not handed out go back under the next hold that
// frees or cuts pages, under the commit's hold (ReturnReserve) and at the close. When no one else
// changed the maps and the counters meanwhile, the maps, the counters and the file's size are put
// back as they were before the first page not handed out was taken, so the file holds the bytes it
// would hold had every page been taken by a hold of its own; else the pages are marked free one by
// one, and the file is not cut for them. A crash leaves at most the reserve's pages marked in use,
// lost to the maps but harmless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orv {

class TOrvFreeSpaceFile;
class TOrvPage;

class TOrvDatabaseFreeSpaceManager {
public:
  // Takes the sizes and counters from the file's in-memory header.
  explicit TOrvDatabaseFreeSpaceManager(TOrvFreeSpaceFile& file);
  ~TOrvDatabaseFreeSpaceManager();

  // A page number now marked in use (growing the file when none is free): the next page of the
  // reserve, else one taken under the header lock (20231 when it stays held), which also fills the
  // reserve. desiredStartPageNo is not used.
  int32_t GetPage(int32_t desiredStartPageNo = -1);
  // Gives the reserve back, then marks the page free and cuts whole steps of unused pages off the
  // end of the file. 20232 when the header lock stays held, 30427 for a page already free, 30430
  // for one outside the file.
  void FreePage(int32_t pageNo);
  // Gives the reserve back, then cuts every page past LastUsedPageNo off the end of the file,
  // under the header lock (20232 when it stays held); the maps stay as after a shrink. 20560, and
  // nothing cut, when the maps mark a page past LastUsedPageNo in use (a damaged header).
  void TruncateUnusedPages();
  // Gives back the reserve's pages not handed out, under the header lock (20232 when it stays
  // held); nothing, and no lock, when there are none. The reserve is forgotten also when this
  // fails: its pages then stay marked in use.
  void ReturnReserve();
  // Pages a hold of the header lock takes at most (1, the default: no reserve). Pages already
  // reserved stay until given back.
  int32_t GetReserveSize() const { return FReserveSize; }
  void SetReserveSize(int32_t value);
  // True when the page's PFS bit is set (False without reading past LastUsedPageNo's PFS page).
  bool GetPageUsageFromPFS(int32_t pageNo);
  // 30434 for the number of a PFS or EAM page.
  void CheckPageNoForSystemPages(int32_t pageNo) const;
  bool IsSystemPage(int32_t pageNo) const;

  // Pages added or cut at once: 6 for an empty file, else max(TotalPageCount div 10, C).
  int32_t GetAddPagesStep() const;
  int32_t GetDelPagesStep() const { return GetAddPagesStep(); }
  bool GetSuppressDBHeaderErrors() const { return FSuppressDBHeaderErrors; }
  void SetSuppressDBHeaderErrors(bool value) { FSuppressDBHeaderErrors = value; }

  // Page numbers of the maps, by index.
  int64_t PFSPageNo(int64_t pfsIndex) const { return pfsIndex * FPFSPage_PagesAddressed; }
  int64_t EAMPageNo(int64_t eamIndex) const;

private:
  // A map page read into a page object of its own, written back when changed.
  class TMapPage;
  // One write of a map page: the bytes it changed, with what they held before.
  struct TMapChange {
    struct TByte {
      uint32_t Offset;
      uint8_t Old;
    };
    int32_t PageNo;
    bool Added;  // the write made the page: nothing stood there before
    std::vector<TByte> Bytes;
  };
  // What taking one reserved page changed: the counters before it and its writes of map pages,
  // in order.
  struct TReserveStep {
    int32_t LastUsedPageNo;
    int32_t TotalPageCount;
    std::vector<TMapChange> Changes;
  };

  // A map page read under the current hold of the header lock.
  struct THeldMap {
    std::unique_ptr<TOrvPage> Page;
    bool Changed = false;
  };

  // Runs body under the header lock (lockedCode when it stays held) between a read of the
  // counters from the file and their write back, with the map pages it changed, which happens
  // also when body fails.
  template <typename Body>
  int32_t UnderHeaderLock(int32_t lockedCode, Body body);
  // Takes FReserveTake - 1 further pages, recording each step.
  void FillReserve();
  // Under the header lock with the counters read: gives back the pages not handed out.
  void GiveBackReserve();
  // True when the maps the reserve wrote and the counters are still as the reserve left them.
  bool ReserveUntouched(const std::map<int32_t, std::vector<uint8_t>>& pages);
  void ForgetReserve();
  int32_t FindFreePage();
  int32_t FindFreePageInEAMPage(int64_t eamIndex);
  int32_t GrowFile();
  int32_t FindLastUsedPage();
  void ShrinkFile();
  // Cuts the file to totalPageCount pages, writing the header.
  void TruncateTo(int32_t totalPageCount);
  // Writes the map pages the hold changed, in page order, and forgets the hold's pages.
  void WriteHeldMaps();
  // Cuts pageCount pages off the end, leaving the maps that stay as a file of the new size has them.
  void CutFile(int32_t pageCount);
  // Clears the PFS bits of the map pages about to be cut whose map page stays, and recomputes
  // their extents' EAM values, so that regrowth finds the maps as a new file would.
  void ForgetCutMapPages(int64_t newTotalPageCount);
  // 20560 when the maps mark a page past LastUsedPageNo in use (map pages aside): a header
  // damaged so would have a truncation cut pages in use.
  void CheckNothingUsedPastLastUsedPage();
  void SetPageUsage(int32_t pageNo, bool used);
  void SetPageUsageInPFS(int32_t pageNo, bool used);
  void UpdateExtentUsageInEAM(int32_t pageNo);
  // Reads the counters from the file's header, mending a TotalPageCount past the file's end.
  void ReadHeaderValues();
  // A TotalPageCount past the file's end (a damaged header, or a cut whose header was never
  // written) would have the maps read pages the file does not hold: the count becomes the whole
  // pages the file holds, less any map pages at its end (which are cut), and the header carries
  // it from this hold on. A file that no longer holds its last used page is left as it is: its
  // reads tell that damage.
  void MendTotalPageCount();
  void WriteHeaderValues();
  int64_t LastPFSIndex() const;
  int64_t LastEAMIndex() const;

  TOrvFreeSpaceFile& LFile;
  int32_t FPageSize;  // bytes of a page, header included
  int32_t FPageCountInExtent;        // C
  int64_t FPFSPage_PagesAddressed;   // P
  int64_t FEAMPage_ExtentsAddressed; // X
  int64_t FEAMPage_PagesAddressed;   // E
  int32_t FLastUsedPageNo;
  int32_t FTotalPageCount;
  bool FTotalPageCountMended = false;  // the header's count was mended: written at the hold's end
  bool FSuppressDBHeaderErrors = false;  // kept for the disk record manager
  // IsSystemPage's last question and answer (P and E never change).
  mutable int32_t FLastPageAsked = -1;
  mutable bool FLastPageIsMapPage = false;
  bool FInHold = false;  // inside UnderHeaderLock: map pages read may be changed
  std::map<int32_t, THeldMap> FHeldMaps;  // by page number, while FInHold
  int32_t FReserveSize = 1;
  int32_t FReserveTake = 1;  // pages the next hold takes
  std::vector<int32_t> FReserved;     // taken in this order after the page handed out with them
  std::vector<TReserveStep> FSteps;   // FSteps[i] took FReserved[i]
  size_t FHandedOut = 0;              // FReserved[0 .. FHandedOut) are handed out
  std::map<int32_t, std::vector<uint8_t>> FReservedMaps;  // map pages as the reserve left them
  int32_t FReservedTotalPageCount = 0;  // the counters as the reserve left them
  int32_t FReservedLastUsedPageNo = -1;
  TReserveStep* FStep = nullptr;  // the step whose map writes are being recorded
};

}  // namespace orv
