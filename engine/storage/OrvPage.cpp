/*
 * Keeps a page's raw buffer pointer and the block that owns its memory in step while buffers are
 * allocated, borrowed, adopted, handed over or grown. The header methods work straight on that
 * buffer, so a page needs one before its State or type is touched. Synchronize goes back through
 * the page manager to compare the stored State with the cached one, and the per-session stamps are
 * kept in a vector that grows on demand.
 */
#include "engine/storage/OrvPage.h"

#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPageManager.h"

namespace orv {

TOrvPage::TOrvPage(TOrvPageManager& pageManager)
    : LPageManager(&pageManager), LSizes(&pageManager.GetPageSizes()) {}

void TOrvPage::AllocPageBuffer() {
  // The new block is taken before the old buffer is let go, so a failed allocation leaves the page
  // as it was.
  TOrvMemoryBlock block(GetPageSize(), true);
  FreeAndNilPageBuffer();
  FPageBuffer = block.Get();
  FOwnedBuffer = std::move(block);
  FOwnBuffer = true;
  InitHeader();
}

void TOrvPage::FreeAndNilPageBuffer() {
  FOwnedBuffer.Reset();
  FPageBuffer = nullptr;
}

void TOrvPage::BorrowPageBuffer(uint8_t* buffer) {
  FreeAndNilPageBuffer();
  FPageBuffer = buffer;
  FOwnBuffer = false;
}

// A borrowed buffer stays with the page and the result is empty. FOwnBuffer stays true after a
// handover, so the page merely has no buffer.
TOrvMemoryBlock TOrvPage::TakeOwnedBuffer() {
  if (!FOwnBuffer) return {};
  FPageBuffer = nullptr;
  return std::move(FOwnedBuffer);
}

void TOrvPage::AdoptPageBuffer(TOrvMemoryBlock block) {
  FreeAndNilPageBuffer();
  FPageBuffer = block.Get();
  FOwnedBuffer = std::move(block);
  FOwnBuffer = true;
}

void TOrvPage::ClearPageBuffer() { std::memset(FPageBuffer, 0, GetPageSize()); }

void TOrvPage::EnlargePageBuffer(int32_t bufferSize) {
  if (!FPageBuffer) throw EOrvException(20038, "Invalid page buffer. Buffer is Nil");
  if (bufferSize < GetPageSize()) throw EOrvException(20039, "Invalid page modification");
  if (FOwnBuffer) {
    // ReallocMem may move the block and updates the pointer, so the owner lets go first and takes
    // whatever comes back, on success or failure.
    void* block = FOwnedBuffer.Release();
    try {
      MemoryManager().ReallocMem(block, bufferSize);
    } catch (...) {
      // The manager keeps the old block on failure, or has released a damaged one (nil).
      FOwnedBuffer.Reset(block);
      FPageBuffer = static_cast<uint8_t*>(block);
      throw;
    }
    FOwnedBuffer.Reset(block);
    FPageBuffer = static_cast<uint8_t*>(block);
  } else {
    TOrvMemoryBlock block(bufferSize);
    // Only page size bytes are copied, as storage lends no more than that. From here on changes to
    // the page no longer reach the lent buffer.
    std::memcpy(block.Get(), FPageBuffer, GetPageSize());
    FPageBuffer = block.Get();
    FOwnedBuffer = std::move(block);
    FOwnBuffer = true;
  }
}

void TOrvPage::SetOwnBuffer(bool value) {
  if (value == FOwnBuffer) return;
  if (value) {
    FOwnedBuffer.Reset(FPageBuffer);
  } else {
    FOwnedBuffer.Release();
  }
  FOwnBuffer = value;
}

int32_t TOrvPage::GetHeaderState() const { return GetPageHeader().State; }

// The whole header is loaded and stored again so that its other fields keep their values.
void TOrvPage::SetHeaderState(int32_t value) {
  TOrvDiskPageHeader header = GetPageHeader();
  header.State = value;
  SetPageHeader(header);
}

uint16_t TOrvPage::GetHeaderPageType() const { return GetPageHeader().PageType; }

void TOrvPage::SetHeaderPageType(uint16_t value) {
  TOrvDiskPageHeader header = GetPageHeader();
  header.PageType = value;
  SetPageHeader(header);
}

void TOrvPage::InitHeader() {
  if (GetPageHeaderSize() == 0) return;
  TOrvDiskPageHeader fresh;
  fresh.Reserved = GetPageHeader().Reserved;
  SetPageHeader(fresh);
}

bool TOrvPage::Synchronize() {
  TOrvPageManager& manager = *LPageManager;
  if (!manager.GetMultiUser() || GetPageHeaderSize() == 0) return false;
  // A freed page keeps its bytes, so only the State read tells it from the page as cached.
  const int32_t stored = manager.InternalReadPageState(*this);
  if (IsWrittenPageState(stored) && stored == GetHeaderState()) return false;
  if (!manager.InternalReadPage(*this)) {
    throw EOrvException(20333, "Error reading database file page. Page No: %d, type %d",
                        {FPageNo, static_cast<int32_t>(GetHeaderPageType())});
  }
  return true;
}

bool TOrvPage::GetTableState(int32_t sessionID, TOrvPageTableStateInfo& info) const {
  // Session -2 maps to slot 0 and session 5 to slot 7. The sum is made in 64 bits so that a very
  // large id cannot overflow.
  const int64_t slot = int64_t{sessionID} + 2;
  if (slot < 0 || slot >= static_cast<int64_t>(FTableStates.size())) return false;
  info = FTableStates[slot];
  return info.IsTableStateValueAssigned;
}

void TOrvPage::SetTableState(int32_t sessionID, int32_t tableID, int32_t tableState,
                             int32_t generation) {
  const int64_t slot = int64_t{sessionID} + 2;
  if (slot < 0) throw EOrvException(20330, "Invalid Session ID %d", {sessionID});
  // A first stamp for session 5 grows an empty vector to 8 slots, of which 0 to 6 stay unassigned.
  if (slot >= static_cast<int64_t>(FTableStates.size())) FTableStates.resize(slot + 1);
  FTableStates[slot] = {tableID, tableState, generation, true};
}

}  // namespace orv
