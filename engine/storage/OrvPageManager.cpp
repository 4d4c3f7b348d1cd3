/*
 * Hands out pages to sessions, keeps clean ones in a shared list bounded by the capacity, and
 * holds each session's changes apart until they are applied or cancelled. GetPage looks in the
 * session's dirty list, then in the shared list, then in storage; PutPage moves a changed page
 * from the shared list to the session's dirty list at its last use. ApplyChanges gives removed
 * numbers back and writes the dirty pages, while CancelChanges frees those pages and returns the
 * added numbers. Pages are freed by hand once they have left their list, so the order of
 * unlinking, releasing and deleting matters throughout. A page must be put back before its session
 * applies or cancels.
 */
#include "engine/storage/OrvPageManager.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Random.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {

TOrvSessionPageInfo::TOrvSessionPageInfo(int32_t sessionID)
    : SessionID(sessionID), AddedPageNumbers(0, 10, 100), RemovedPageNumbers(0, 10, 100) {}

// With 1 GiB free and 16 GiB physical, the share is 16,384 pages and the ceiling 262,144, so the
// result is 16,384. With 4 GiB free and 1 GiB physical, the share of 65,536 is cut to the ceiling
// of 16,384. A negative amount of free memory ends at 0.
int32_t PageCacheCapacityFor(int64_t freeMemory, int64_t physicalMemory) {
  const int64_t smallest = std::min<int64_t>(freeMemory / 65536, 1000);
  const int64_t ceiling = std::max<int64_t>(
      physicalMemory / PageCacheMemoryShare / PageCacheNominalPageSize, PageCacheMinCeiling);
  const int64_t share = std::min<int64_t>(
      freeMemory / PageCacheMemoryShare / PageCacheNominalPageSize, ceiling);
  return static_cast<int32_t>(std::max<int64_t>(std::max<int64_t>(smallest, share), 0));
}

TOrvPageManager::TOrvPageManager()
    : FCacheCapacity(
          PageCacheCapacityFor(MemoryManager().GetFreeMemorySize(), GetPhysicalMemory())) {}

// Dirty pages are freed without being written, so work not applied by now is lost.
TOrvPageManager::~TOrvPageManager() {
  for (const auto& info : FSessions) {
    for (int32_t i = 0; i < info->DirtyPages.GetItemCount(); ++i) {
      delete info->DirtyPages.GetPage(i);
    }
  }
  for (int32_t i = 0; i < FSharedPages.GetItemCount(); ++i) delete FSharedPages.GetPage(i);
}

void TOrvPageManager::Close() {
  for (const auto& info : FSessions) {
    if (info->DirtyPages.GetItemCount() != 0) {
      throw EOrvException(20097, "Cannot free non-committed pages");
    }
  }
}

// With this base answer GetPage calls Synchronize at each permitted use of a shared page; outside
// multi-user mode that call returns at once.
bool TOrvPageManager::IsPageUpToDate(int32_t, TOrvPage&) { return false; }
void TOrvPageManager::MarkPageUpToDate(int32_t, TOrvPage&) {}
void TOrvPageManager::LoadFromStream(TStream&) {}
void TOrvPageManager::SaveToStream(TStream&) {}
int32_t TOrvPageManager::InternalReadPageState(TOrvPage&) { return OrvUnknownPageState; }

void TOrvPageManager::SetPageSizes(int32_t pageSize, int32_t pageHeaderSize) {
  // A spare buffer is one page of the size before.
  FSparePageBuffer.Reset();
  // Pages read these sizes in place, so changing them while pages are cached would leave buffers
  // of the old size behind the new numbers.
  FSizes = {pageSize, pageHeaderSize, pageSize - pageHeaderSize};
}

bool TOrvPageManager::HasCachedPages() const {
  if (FSharedPages.GetItemCount() != 0) return true;
  for (const auto& info : FSessions) {
    if (info->DirtyPages.GetItemCount() != 0) return true;
  }
  return false;
}

void TOrvPageManager::DropUnusedSharedPages() {
  ++FSettledChanges;
  // Walks from the end because each drop shortens the list and shifts the entries after it.
  for (int32_t i = FSharedPages.GetItemCount() - 1; i >= 0; --i) {
    TOrvPage* page = FSharedPages.GetPage(i);
    if (page->GetUseCount() == 0) DropSharedPage(page);
  }
}

TOrvSessionPageInfo* TOrvPageManager::SessionInfo(int32_t sessionID) const {
  for (const auto& info : FSessions) {
    if (info->SessionID == sessionID) return info.get();
  }
  return nullptr;
}

const TOrvSessionPageInfo* TOrvPageManager::FindSessionInfo(int32_t sessionID) const {
  return SessionInfo(sessionID);
}

TOrvSessionPageInfo& TOrvPageManager::FindOrAddSessionInfo(int32_t sessionID) {
  if (TOrvSessionPageInfo* info = SessionInfo(sessionID)) return *info;
  // Entries are held by pointer, so a reference given out here stays valid when the vector grows
  // for another session.
  return *FSessions.emplace_back(std::make_unique<TOrvSessionPageInfo>(sessionID));
}

void TOrvPageManager::DropSharedPage(TOrvPage* page) {
  // The page leaves the list while it is still alive, since its place in the list's order is
  // stored in the page itself.
  FSharedPages.Delete(page->GetPageNo());
  delete page;
}

TOrvPage* TOrvPageManager::AddPage(int32_t sessionID, uint16_t pageType) {
  TOrvSessionPageInfo& info = FindOrAddSessionInfo(sessionID);
  auto page = std::make_unique<TOrvPage>(*this);
  InternalAddPage(*page);
  const int32_t pageNo = page->GetPageNo();
  if (pageNo == -1) throw EOrvException(20064, "Invalid page number");
  page->SetUseCount(1);
  page->SetIsDirty(true);
  page->SetReloaded(false);
  if (FSizes.PageHeaderSize > 0) {
    page->SetHeaderPageType(pageType);
    // Synchronize compares States for equality, so a random start makes a reused page number
    // unlikely to match a copy cached from its earlier use.
    page->SetHeaderState(Random(0x3FFFFFFF));
  }
  page->SetParentList(&info.DirtyPages);
  page->SetSessionID(sessionID);
  // A shared copy of a number storage hands out again is stale.
  if (TOrvPage* displaced = FSharedPages.Find(pageNo)) {
    if (displaced->GetUseCount() > 0) {
      // The number is not yet in the added list, so no later cancel would return it; it has to go
      // back to storage here.
      InternalRemovePage(pageNo);
      throw EOrvException(20090, "Page is used by other session");
    }
    DropSharedPage(displaced);
  }
  // The number is tracked first, so that a cancel gives it back whatever happens next.
  info.AddedPageNumbers.Append(pageNo);
  info.DirtyPages.Insert(page.get());
  return page.release();
}

TOrvPage* TOrvPageManager::GetPage(int32_t sessionID, int32_t pageNo, uint16_t pageType,
                                   bool synchronizeAllowed) {
  if (sessionID == -1) throw EOrvException(20186, "Invalid Session ID");
  TOrvSessionPageInfo& info = FindOrAddSessionInfo(sessionID);
  // The dirty copy comes first so that a session sees its own changes. Dirty lists of other
  // sessions are not searched.
  TOrvPage* page = info.DirtyPages.Find(pageNo);
  if (!page) {
    page = FSharedPages.Find(pageNo);
    if (!page) {
      page = ReadSharedPage(sessionID, pageNo, pageType);
    } else {
      // Checked before synchronizing, so that a holder's buffer is never read over.
      if (page->GetUseCount() > 0 && page->GetSessionID() != sessionID) {
        throw EOrvException(20090, "Page is used by other session");
      }
      if (synchronizeAllowed && !IsPageUpToDate(sessionID, *page)) {
        // If synchronizing or the check fails, the buffer may no longer match storage, so the page
        // is dropped. It stays when this same session already holds it, because that holder still
        // points to it.
        TScopeGuard dropPage([&] {
          if (page->GetUseCount() == 0) DropSharedPage(page);
        });
        if (page->Synchronize()) CheckReadPage(*page, pageType);
        MarkPageUpToDate(sessionID, *page);
        dropPage.Dismiss();
      }
    }
    // PutPage compares this pointer to tell a shared page from a dirty one.
    page->SetParentList(&FSharedPages);
  }
  // A page of the session's dirty list is the session's own: no other session can hold it.
  page->SetSessionID(sessionID);
  // The use is counted after everything that can raise, so a caller that gets an error has nothing
  // to put back.
  page->SetUseCount(page->GetUseCount() + 1);
  return page;
}

TOrvPage* TOrvPageManager::ReadSharedPage(int32_t sessionID, int32_t pageNo, uint16_t pageType) {
  auto owned = std::make_unique<TOrvPage>(*this);
  TOrvPage* page = owned.get();
  page->SetPageNo(pageNo);
  page->SetSessionID(sessionID);
  FSharedPages.Insert(page);
  // Until Insert succeeds the unique_ptr frees the page; from here on the list owns it and the
  // guard below takes over the cleanup.
  owned.release();
  // A page that could not be read, or is not what was asked for, leaves the cache again.
  TScopeGuard dropPage([&] { DropSharedPage(page); });
  if (!InternalReadPage(*page) || !page->GetPageBuffer()) {
    throw EOrvException(20299, "Error reading database file page. Page No: %d, type %d",
                        {pageNo, static_cast<int32_t>(pageType)});
  }
  CheckReadPage(*page, pageType);
  MarkPageUpToDate(sessionID, *page);
  dropPage.Dismiss();
  return page;
}

void TOrvPageManager::CheckReadPage(const TOrvPage& page, uint16_t pageType) const {
  if (FIgnoreCRCErrors || FSizes.PageHeaderSize == 0 || pageType == AnyPageType) return;
  // The type is checked before the freed State, so a freed page of another type is reported as
  // 20153.
  if (page.GetHeaderPageType() != pageType) {
    throw EOrvException(
        20153, "Invalid page type. Possible data corruption. Expecting type %d, but found %d",
        {static_cast<int32_t>(pageType), static_cast<int32_t>(page.GetHeaderPageType())});
  }
  if (page.GetHeaderState() == OrvRemovedPageState) {
    throw EOrvException(20556,
                        "Page %d is a freed page. Possible data corruption. Expecting type %d",
                        {page.GetPageNo(), static_cast<int32_t>(pageType)});
  }
}

// With two uses, the first put only lowers the count and the second settles where the page
// belongs. A page already in a dirty list stays there.
void TOrvPageManager::PutPage(TOrvPage* page) {
  if (page->GetUseCount() <= 0) {
    throw EOrvException(20332, "Page %d is not in use", {page->GetPageNo()});
  }
  page->SetUseCount(page->GetUseCount() - 1);
  if (page->GetUseCount() == 0) page->SetReloaded(false);
  if (page->GetUseCount() == 0 && page->GetParentList() == &FSharedPages) {
    if (page->GetIsDirty()) {
      TOrvSessionPageInfo& info = FindOrAddSessionInfo(page->GetSessionID());
      // Once the page is out of the shared list, another session asking for this number reads it
      // from storage instead of seeing uncommitted changes.
      FSharedPages.Delete(page->GetPageNo());
      // Out of every list for a moment: freed if it cannot enter the dirty list.
      std::unique_ptr<TOrvPage> owned(page);
      info.DirtyPages.Insert(page);
      owned.release();
      page->SetParentList(&info.DirtyPages);
    } else {
      FSharedPages.UpdateLRU(page);
    }
  }
  // A page just moved to a dirty list has a new parent by now, so it triggers no eviction.
  if (page->GetParentList() == &FSharedPages && FSharedPages.GetItemCount() > FCacheCapacity) {
    EvictSharedPages();
  }
}

// With a capacity of 100 and 102 shared pages, the two oldest unused pages go. When too many pages
// are in use the list stays above its capacity until a later put.
void TOrvPageManager::EvictSharedPages() {
  for (TOrvPage* candidate = FSharedPages.FirstByLRU();
       candidate && FSharedPages.GetItemCount() > FCacheCapacity;
       candidate = FSharedPages.NextByLRU()) {
    if (candidate->GetUseCount() != 0) continue;
    // Only the first evicted buffer is kept while no spare exists; a borrowed buffer gives an
    // empty block and leaves the spare unset.
    if (!FSparePageBuffer) FSparePageBuffer = candidate->TakeOwnedBuffer();
    DropSharedPage(candidate);
  }
}

// Storage is not touched yet, so a cancel only has to forget the number.
void TOrvPageManager::RemovePage(int32_t sessionID, int32_t pageNo) {
  FindOrAddSessionInfo(sessionID).RemovedPageNumbers.Append(pageNo);
}

void TOrvPageManager::ApplyChanges(int32_t sessionID) {
  // Counted before any check can raise, because a failure part way may already have changed pages.
  ++FSettledChanges;
  // A changed page still in use sits in the shared list, not the dirty one, and would be missed by
  // the writes below, so this raises before any work starts.
  for (int32_t i = 0; i < FSharedPages.GetItemCount(); ++i) {
    const TOrvPage* page = FSharedPages.GetPage(i);
    if (page->GetSessionID() == sessionID && page->GetUseCount() > 0) {
      throw EOrvException(20152, "Some session pages not released");
    }
  }
  TOrvSessionPageInfo* info = SessionInfo(sessionID);
  if (!info) return;

  // Each number leaves the removed list (and the added list) as soon as storage has it back.
  while (info->RemovedPageNumbers.ItemCount > 0) {
    const int32_t pageNo = info->RemovedPageNumbers.Items[0];
    TOrvPage* dirty = info->DirtyPages.Find(pageNo);
    TOrvPage* shared = FSharedPages.Find(pageNo);
    if ((dirty && dirty->GetUseCount() > 0) || (shared && shared->GetUseCount() > 0)) {
      throw EOrvException(20331, "Cannot remove page %d: it is in use", {pageNo});
    }
    InternalRemovePage(pageNo);
    info->RemovedPageNumbers.Delete(0);
    if (const int32_t added = info->AddedPageNumbers.IndexOf(pageNo); added >= 0) {
      info->AddedPageNumbers.Delete(added);
    }
    if (dirty) {
      info->DirtyPages.Delete(pageNo);
      delete dirty;
    }
    if (shared) DropSharedPage(shared);
  }

  // Each page leaves the dirty list, and its number the added list, as soon as it is written: a
  // cancel after a failure here gives back only the numbers of added pages never written.
  while (info->DirtyPages.GetItemCount() > 0) {
    TOrvPage* page = info->DirtyPages.GetPage(0);
    if (!page->GetIsDirty()) throw EOrvException(20085, "Invalid page");
    if (page->GetUseCount() > 0) throw EOrvException(20086, "Cannot write used page");
    // An older copy arises when another session reads the page while this session's changed copy
    // waits in its dirty list. It is stale once the write is done.
    TOrvPage* older = FSharedPages.Find(page->GetPageNo());
    if (older && older->GetUseCount() > 0) {
      throw EOrvException(20090, "Page is used by other session");
    }
    // If the write raises, the page is still dirty and first in the list, so a retry starts with
    // it again.
    InternalWritePage(*page);
    page->SetIsDirty(false);
    info->DirtyPages.Delete(page->GetPageNo());
    // Frees the page at the end of the round unless the shared list takes it over below.
    std::unique_ptr<TOrvPage> owned(page);
    if (const int32_t added = info->AddedPageNumbers.IndexOf(page->GetPageNo()); added >= 0) {
      info->AddedPageNumbers.Delete(added);
    }
    // The old copy goes before the insert, since a list holds at most one page of a number.
    if (older) DropSharedPage(older);
    if (FSharedPages.GetItemCount() < FCacheCapacity) {
      FSharedPages.Insert(page);
      owned.release();
      page->SetParentList(&FSharedPages);
    }
  }
  info->AddedPageNumbers.SetSize(0);
}

// Dirty pages are freed before their numbers go back, so no cached copy remains in the session
// under a number that storage may hand out again. A changed page still in use is not in the dirty
// list yet; it would enter it at its last PutPage, after the cancel.
void TOrvPageManager::CancelChanges(int32_t sessionID) {
  ++FSettledChanges;
  TOrvSessionPageInfo* info = SessionInfo(sessionID);
  if (!info) return;
  while (info->DirtyPages.GetItemCount() > 0) {
    TOrvPage* page = info->DirtyPages.GetPage(0);
    if (!page->GetIsDirty()) throw EOrvException(20087, "Invalid index page");
    if (page->GetUseCount() > 0) throw EOrvException(20088, "Cannot remove used page");
    info->DirtyPages.Delete(page->GetPageNo());
    delete page;
  }
  while (info->AddedPageNumbers.ItemCount > 0) {
    // The number leaves the list only after storage has taken it, so a failure keeps it for the
    // next cancel.
    InternalRemovePage(info->AddedPageNumbers.Items[0]);
    info->AddedPageNumbers.Delete(0);
  }
  info->RemovedPageNumbers.SetSize(0);
}

TOrvPageGuard& TOrvPageGuard::operator=(TOrvPageGuard&& other) noexcept {
  // Assigning a guard to itself must not put back the use it still holds.
  if (this != &other) {
    PutQuietly();
    FPageManager = other.FPageManager;
    FPage = other.FPage;
    other.FPage = nullptr;
  }
  return *this;
}

TOrvPageGuard::~TOrvPageGuard() { PutQuietly(); }

void TOrvPageGuard::Put() {
  TOrvPage* page = FPage;
  // Cleared before PutPage, so that if it raises, the destructor does not give the same use back a
  // second time.
  FPage = nullptr;
  if (page) FPageManager->PutPage(page);
}

void TOrvPageGuard::PutQuietly() noexcept {
  try {
    Put();
  } catch (...) {
    // A guard ends with its scope, often while another error is on its way; Put reports.
  }
}

}  // namespace orv
