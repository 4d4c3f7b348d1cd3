// TOrvPage: one page of a table held in memory by the page cache (OrvPageManager.h): its number,
// its buffer (page size bytes, the page header in the first PageHeaderSize of them), a dirty flag,
// a use count and, per session, the table state the page was last checked against.
//
// The buffer is either the page's own block of the engine memory manager or one lent by storage
// (the memory engine lends its slot buffers, so that a change to the page is a change to storage).
// TOrvPageController is the base of classes that interpret a page's data.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvDiskPageHeader.h"

namespace orv {

class TOrvPageManager;
class TOrvSortedPageList;

// The table state a session last saw a page under, as a stamp of three parts: a stamp made for one
// table never validates a page of another, and the generation (the disk engine's count of the
// table's most-updated file as last loaded) keeps a table state that starts again from matching an
// old stamp.
struct TOrvPageTableStateInfo {
  int32_t TableID = -1;
  int32_t TableState = 0;
  int32_t Generation = 0;
  bool IsTableStateValueAssigned = false;

  // True when assigned and equal to the stamp of (tableID, tableState, generation).
  bool Matches(int32_t tableID, int32_t tableState, int32_t generation) const {
    return IsTableStateValueAssigned && TableID == tableID && TableState == tableState &&
           Generation == generation;
  }
};

// The sizes every page of one cache shares. The cache (OrvPageManager.h) holds them; its pages
// read them in place, so that they never go stale.
struct TOrvPageSizes {
  int32_t PageSize = 0;
  int32_t PageHeaderSize = 0;
  int32_t PageDataSize = 0;
};

class TOrvPage {
public:
  // Page number -1, no buffer, owning (the next buffer it gets), not dirty, use count 0, not
  // reloaded, encryption enabled. The cache gives the page size and header size.
  explicit TOrvPage(TOrvPageManager& pageManager);
  TOrvPage(const TOrvPage&) = delete;
  TOrvPage& operator=(const TOrvPage&) = delete;
  // Frees an owned buffer quietly.
  ~TOrvPage() = default;

  TOrvPageManager& GetPageManager() const { return *LPageManager; }
  int32_t GetPageNo() const { return FPageNo; }
  void SetPageNo(int32_t value) { FPageNo = value; }
  uint8_t* GetPageBuffer() const { return FPageBuffer; }
  int32_t GetPageSize() const { return LSizes->PageSize; }
  int32_t GetPageHeaderSize() const { return LSizes->PageHeaderSize; }
  uint8_t* GetPageData() const { return FPageBuffer + LSizes->PageHeaderSize; }
  int32_t GetPageDataSize() const { return LSizes->PageDataSize; }

  // A new zero-filled buffer of page size bytes, owned, with a fresh header (InitHeader). A buffer
  // held before is let go first.
  void AllocPageBuffer();
  // Lets go of the buffer (freed when owned); the page has none afterwards.
  void FreeAndNilPageBuffer();
  // Uses a buffer that storage keeps (not owned); a buffer held before is let go first.
  void BorrowPageBuffer(uint8_t* buffer);
  // Hands over the page's own buffer (nil when it borrows one or has none); the page has none
  // afterwards.
  TOrvMemoryBlock TakeOwnedBuffer();
  // Makes block, of at least page size bytes, the page's own buffer with the bytes it holds (a
  // buffer held before is let go first): whoever gives it writes every byte before use.
  void AdoptPageBuffer(TOrvMemoryBlock block);
  // Zero-fills page size bytes of the buffer.
  void ClearPageBuffer();
  // Grows the buffer to bufferSize bytes, keeping its content: an owned buffer is resized, a
  // borrowed one is copied (page size bytes) into a new owned buffer. No buffer raises 20038,
  // a size below the page size 20039.
  void EnlargePageBuffer(int32_t bufferSize);
  bool GetOwnBuffer() const { return FOwnBuffer; }
  // Setting false hands the owned block to whoever keeps the buffer from now on; setting true takes
  // over a borrowed buffer, which must then be a live block of the engine memory manager.
  void SetOwnBuffer(bool value);

  // The page header, read from and written to the buffer field by field; only for a cache whose
  // header size is 40.
  TOrvDiskPageHeader GetPageHeader() const { return TOrvDiskPageHeader::Load(FPageBuffer); }
  void SetPageHeader(const TOrvDiskPageHeader& header) { header.Store(FPageBuffer); }
  int32_t GetHeaderState() const;
  void SetHeaderState(int32_t value);
  uint16_t GetHeaderPageType() const;
  void SetHeaderPageType(uint16_t value);
  // Writes a fresh header (a default-built TOrvDiskPageHeader), leaving the reserved bytes as they
  // are; nothing when the cache's header size is 0.
  void InitHeader();

  // For a cache in multi-user mode with page headers: reads the page's stored State; the page is
  // kept only when that is a written State equal to the cached one. Otherwise (another program
  // wrote it, freed it, or its State cannot be read) the page is read again from storage, and
  // 20333 is raised when that fails. True when the page was read again.
  bool Synchronize();

  // False when the session has no slot; otherwise gives the slot and answers whether it holds a
  // stamp. Session ids below -2 have no slot.
  bool GetTableState(int32_t sessionID, TOrvPageTableStateInfo& info) const;
  // Stores the stamp for the session, growing the slots (new ones unassigned). A session id below
  // -2 raises 20330.
  void SetTableState(int32_t sessionID, int32_t tableID, int32_t tableState, int32_t generation);

  bool GetIsDirty() const { return FIsDirty; }
  void SetIsDirty(bool value) { FIsDirty = value; }
  int32_t GetUseCount() const { return FUseCount; }
  void SetUseCount(int32_t value) { FUseCount = value; }
  TOrvSortedPageList* GetParentList() const { return FParentList; }
  void SetParentList(TOrvSortedPageList* value) { FParentList = value; }
  int32_t GetSessionID() const { return FSessionID; }
  void SetSessionID(int32_t value) { FSessionID = value; }
  bool GetReloaded() const { return FReloaded; }
  void SetReloaded(bool value) { FReloaded = value; }
  bool GetEncryptionEnabled() const { return FEncryptionEnabled; }
  void SetEncryptionEnabled(bool value) { FEncryptionEnabled = value; }

private:
  // The sorted page list that holds the page keeps the page's place in its least-recently-used
  // order here (the list's stamp and the neighbours by stamp), so that giving a page a new stamp
  // or finding the oldest needs no search.
  friend class TOrvSortedPageList;
  struct TLRUPlace {
    const TOrvSortedPageList* List = nullptr;  // the list whose order the page is in, if any
    TOrvPage* Older = nullptr;
    TOrvPage* Newer = nullptr;
    int64_t LRUCount = 0;  // the page's stamp in that list
  };

  TOrvPageManager* LPageManager;
  const TOrvPageSizes* LSizes;  // the cache's
  TLRUPlace FLRU;
  int32_t FPageNo = -1;
  uint8_t* FPageBuffer = nullptr;
  TOrvMemoryBlock FOwnedBuffer;  // holds FPageBuffer when the page owns it
  bool FOwnBuffer = true;
  bool FIsDirty = false;
  int32_t FUseCount = 0;  // GetPage and AddPage calls not yet matched by PutPage
  TOrvSortedPageList* FParentList = nullptr;  // the shared list or one session's dirty list
  int32_t FSessionID = -1;                    // the session that last took the page
  bool FReloaded = false;                     // read from storage since the use count was last 0
  bool FEncryptionEnabled = true;
  std::vector<TOrvPageTableStateInfo> FTableStates;  // indexed by session id + 2
};

// The base of classes that interpret a page's data (a B-tree page): the page's properties,
// forwarded.
class TOrvPageController {
public:
  explicit TOrvPageController(TOrvPage* page = nullptr) : LPage(page) {}
  virtual ~TOrvPageController() = default;

  TOrvPage* GetPage() const { return LPage; }
  void SetPage(TOrvPage* page) { LPage = page; }

  int32_t GetPageNo() const { return LPage->GetPageNo(); }
  void SetPageNo(int32_t value) { LPage->SetPageNo(value); }
  uint8_t* GetPageBuffer() const { return LPage->GetPageBuffer(); }
  bool GetOwnBuffer() const { return LPage->GetOwnBuffer(); }
  void SetOwnBuffer(bool value) { LPage->SetOwnBuffer(value); }
  bool GetIsDirty() const { return LPage->GetIsDirty(); }
  void SetIsDirty(bool value) { LPage->SetIsDirty(value); }
  int32_t GetUseCount() const { return LPage->GetUseCount(); }
  void SetUseCount(int32_t value) { LPage->SetUseCount(value); }
  int32_t GetPageSize() const { return LPage->GetPageSize(); }
  TOrvPageManager& GetPageManager() const { return LPage->GetPageManager(); }
  uint8_t* GetPageData() const { return LPage->GetPageData(); }
  int32_t GetPageDataSize() const { return LPage->GetPageDataSize(); }
  void EnlargePageBuffer(int32_t bufferSize) { LPage->EnlargePageBuffer(bufferSize); }

protected:
  TOrvPage* LPage;
};

}  // namespace orv
