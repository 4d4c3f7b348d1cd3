// TOrvPageManager: the page cache of one database (or of one memory table).
//
// One list of clean pages is shared by every session; each session has its own list of dirty pages
// and the numbers of the pages it added and removed, which the others see only after the session
// applies its changes (ApplyChanges) and which are thrown away by CancelChanges. Storage is reached
// through four operations that each engine gives (InternalAddPage, InternalRemovePage,
// InternalReadPage, InternalWritePage).
//
// Every GetPage and AddPage is matched by one PutPage (TOrvPageGuard does it); a holder that
// changes a page sets IsDirty before it puts it back. A shared page has one holder at a time.
// Released clean shared pages beyond the cache capacity are evicted oldest stamp first.
//
// The cache takes no lock of its own: its callers (table data and database data) hold the
// database's lock, so one thread at a time works on it.
//
// Invariants kept also when an operation fails:
//  - a page object is in at most one list, and a list holds at most one page of a number;
//  - a page in use is never freed (where the cache would have to, it raises first);
//  - the removed, added and dirty lists of a session describe only the work not yet done, so a
//    retry or a cancel after a failure never gives a page number back to storage twice.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvPage.h"
#include "engine/storage/OrvSortedPageList.h"

namespace orv {

class TStream;

// Page type argument of GetPage that accepts a page of any type.
constexpr uint16_t AnyPageType = 255;

struct TOrvSessionPageInfo {
  explicit TOrvSessionPageInfo(int32_t sessionID);

  int32_t SessionID;
  TOrvSortedPageList DirtyPages;
  TOrvIntegerArray AddedPageNumbers;
  TOrvIntegerArray RemovedPageNumbers;
};

// The cache's bound in pages for the free and the physical memory given in bytes: a sixteenth of
// the free memory in pages of 4 KiB, at most the ceiling, and never fewer than one page per 64 KiB
// of free memory up to 1,000 pages; 0 for no free memory. The ceiling is a sixteenth of the
// physical memory in pages of 4 KiB, and never below PageCacheMinCeiling pages (64 MiB).
constexpr int64_t PageCacheMemoryShare = 16;
constexpr int64_t PageCacheNominalPageSize = 4096;
constexpr int64_t PageCacheMinCeiling = 16384;
int32_t PageCacheCapacityFor(int64_t freeMemory, int64_t physicalMemory);

class TOrvPageManager {
public:
  // The cache capacity is PageCacheCapacityFor(the engine's free memory, the machine's physical
  // memory); not multi-user. The
  // engine's constructor sets the page sizes and the page count.
  TOrvPageManager();
  // Frees every page quietly; Close makes the checks first.
  virtual ~TOrvPageManager();
  TOrvPageManager(const TOrvPageManager&) = delete;
  TOrvPageManager& operator=(const TOrvPageManager&) = delete;

  // The end-of-life check: a session with dirty pages not applied or cancelled raises 20097.
  void Close();

  virtual int32_t GetPageCount() { return FPageCount; }
  // Multi-user hooks of the disk engine: whether a cached page is known to be current for the
  // session (base: false), and the note that it now is (base: nothing).
  virtual bool IsPageUpToDate(int32_t sessionID, TOrvPage& page);
  virtual void MarkPageUpToDate(int32_t sessionID, TOrvPage& page);
  // The engine's pages as a stream (base: nothing).
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);

  // A new page that the session owns: dirty, in use once. When the cache has page headers, the
  // header's PageType is pageType and its State a pseudo-random number below 0x3FFFFFFF. Storage
  // giving no number raises 20064. A shared page of the number the storage gave (an old copy) is
  // dropped; when that copy is in use the number goes back and 20090 is raised.
  TOrvPage* AddPage(int32_t sessionID, uint16_t pageType);
  // The page, its use count raised by one: the session's dirty copy, else the shared copy
  // (synchronized first when synchronizeAllowed and the engine does not know it current), else
  // read from storage into the shared list. Raises 20186 for session -1, 20090 when another
  // session holds the shared page, 20299 when storage cannot read it, and, for a page read from
  // storage (also again when synchronized), 20153 when its header has another type than pageType
  // and 20556 when it carries the State of a freed page (neither checked for AnyPageType, without
  // headers, or when CRC errors are ignored). A caller that gets an error holds no use of the page,
  // and a page that could not be read, or is not what was asked for, is no longer cached.
  virtual TOrvPage* GetPage(int32_t sessionID, int32_t pageNo, uint16_t pageType,
                            bool synchronizeAllowed);
  // Gives back one use. When the last use of a shared page goes, a dirty page moves to its
  // session's dirty list and a clean one gets the newest stamp; then, beyond the capacity, unused
  // shared pages are evicted oldest first. A page not in use raises 20332.
  void PutPage(TOrvPage* page);
  // Notes that the session frees the page; it happens at ApplyChanges.
  virtual void RemovePage(int32_t sessionID, int32_t pageNo);
  // Makes the session's work visible: gives removed numbers back to storage (20331 when a copy of
  // such a page is in use; the copies are freed), writes every dirty page in page-number order
  // (20085 for one not dirty, 20086 for one in use, 20090 when another session holds an older
  // shared copy) and moves it into the shared list while there is room, else frees it. 20152 when
  // a shared page the session took is still in use. A failure stops the work where it occurred;
  // what was done stays done and leaves the lists.
  virtual void ApplyChanges(int32_t sessionID);
  // Throws the session's work away: frees its dirty pages (20087 for one not dirty, 20088 for one
  // in use) and gives the numbers of the pages it added back to storage.
  void CancelChanges(int32_t sessionID);

  int32_t GetPageSize() const { return FSizes.PageSize; }
  int32_t GetPageHeaderSize() const { return FSizes.PageHeaderSize; }
  int32_t GetPageDataSize() const { return FSizes.PageDataSize; }
  const TOrvPageSizes& GetPageSizes() const { return FSizes; }
  int32_t GetCacheCapacity() const { return FCacheCapacity; }
  void SetCacheCapacity(int32_t value) { FCacheCapacity = value; }
  bool GetMultiUser() const { return FMultiUser; }
  void SetMultiUser(bool value) { FMultiUser = value; }
  bool GetIgnoreCRCErrors() const { return FIgnoreCRCErrors; }
  void SetIgnoreCRCErrors(bool value) { FIgnoreCRCErrors = value; }
  // Pages cached for every session, and the session's entry (nil before its first use).
  const TOrvSortedPageList& GetSharedPages() const { return FSharedPages; }
  const TOrvSessionPageInfo* FindSessionInfo(int32_t sessionID) const;
  // Moves at every ApplyChanges, CancelChanges and DropUnusedSharedPages: while it stands still, a
  // session's pages (its dirty copies and the shared ones) hold what they held when it was last
  // read, apart from the session's own changes and pages synchronized from storage; once it
  // moves, what was learnt from them before is to be found again.
  int64_t GetSettledChanges() const { return FSettledChanges; }

protected:
  // Storage. InternalAddPage gives the page a free page number and a buffer (a new one from
  // AllocPageBuffer, which writes a fresh header); InternalRemovePage gives a number back;
  // InternalReadPage fills the page's buffer from storage (false when it cannot);
  // InternalWritePage writes it.
  virtual void InternalAddPage(TOrvPage& page) = 0;
  virtual void InternalRemovePage(int32_t pageNo) = 0;
  virtual bool InternalReadPage(TOrvPage& page) = 0;
  virtual void InternalWritePage(TOrvPage& page) = 0;
  // The State stored for the page in storage, OrvUnknownPageState when it cannot be read (base:
  // always unknown).
  virtual int32_t InternalReadPageState(TOrvPage& page);

  void SetPageSizes(int32_t pageSize, int32_t pageHeaderSize);
  // True while any page is cached, shared or dirty.
  bool HasCachedPages() const;
  // Frees every shared page no one uses, so that each is read from storage at its next use.
  void DropUnusedSharedPages();
  void SetPageCount(int32_t value) { FPageCount = value; }

  // The buffer of the last page evicted, kept for the next page read from storage so that a
  // cache that is full does not free one buffer and take another for every page it reads (nil
  // when there is none). Its bytes are stale: the reader overwrites all of them.
  TOrvMemoryBlock TakeSparePageBuffer() { return std::move(FSparePageBuffer); }

  // The cache's critical section, for the engines; the cache itself never enters it.
  std::recursive_mutex FCSect;

private:
  friend class TOrvPage;  // Synchronize reads through the storage operations

  TOrvSessionPageInfo* SessionInfo(int32_t sessionID) const;
  TOrvSessionPageInfo& FindOrAddSessionInfo(int32_t sessionID);
  TOrvPage* ReadSharedPage(int32_t sessionID, int32_t pageNo, uint16_t pageType);
  // Raises 20153 or 20556 for a page just read from storage that is not what pageType asks for.
  void CheckReadPage(const TOrvPage& page, uint16_t pageType) const;
  // Takes the page out of the shared list and frees it.
  void DropSharedPage(TOrvPage* page);
  void EvictSharedPages();

  int32_t FCacheCapacity;
  TOrvSortedPageList FSharedPages;  // owns its pages
  // One entry per session that has touched the cache, in order of first use; never removed. Each
  // dirty list owns its pages.
  std::vector<std::unique_ptr<TOrvSessionPageInfo>> FSessions;
  TOrvPageSizes FSizes;
  int32_t FPageCount = 0;
  bool FMultiUser = false;
  bool FIgnoreCRCErrors = false;
  int64_t FSettledChanges = 0;
  TOrvMemoryBlock FSparePageBuffer;
};

// One use of a page of the cache, given back when the guard goes (quietly: a failure then is not
// reported) or earlier by Put (which raises what PutPage raises). Moves with its owner.
class TOrvPageGuard {
public:
  TOrvPageGuard() = default;
  TOrvPageGuard(TOrvPageManager& pageManager, TOrvPage* page)
      : FPageManager(&pageManager), FPage(page) {}
  static TOrvPageGuard Get(TOrvPageManager& pageManager, int32_t sessionID, int32_t pageNo,
                           uint16_t pageType, bool synchronizeAllowed = true) {
    return {pageManager, pageManager.GetPage(sessionID, pageNo, pageType, synchronizeAllowed)};
  }
  static TOrvPageGuard Add(TOrvPageManager& pageManager, int32_t sessionID, uint16_t pageType) {
    return {pageManager, pageManager.AddPage(sessionID, pageType)};
  }
  TOrvPageGuard(TOrvPageGuard&& other) noexcept
      : FPageManager(other.FPageManager), FPage(other.FPage) {
    other.FPage = nullptr;
  }
  TOrvPageGuard& operator=(TOrvPageGuard&& other) noexcept;
  ~TOrvPageGuard();

  TOrvPage* Get() const { return FPage; }
  TOrvPage* operator->() const { return FPage; }
  explicit operator bool() const { return FPage != nullptr; }
  // Gives the use back now.
  void Put();

private:
  void PutQuietly() noexcept;

  TOrvPageManager* FPageManager = nullptr;
  TOrvPage* FPage = nullptr;
};

}  // namespace orv
