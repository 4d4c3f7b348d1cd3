/*
 * Gives typed access to a B-tree page held in the page manager's buffer: a header, a page prefix,
 * then entries of one fixed size made of key, reference and optional suffix pointer. Entry
 * addresses are computed from the header on each call, so header fields must be right before
 * entries are touched. Fetched pages are validated before use, and tree operations go to a leaf or
 * node controller chosen by the leaf flag. The handles return their page objects to a list kept
 * per thread. Free functions check key sizes against the page size and move a key path to the next
 * or previous entry.
 */
#include "engine/storage/OrvBTreePage.h"

#include <cstring>
#include <set>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreeController.h"

namespace orv {

namespace {

// Offsets of the header fields in the page data.
constexpr int32_t IsRootOffset = 0;
constexpr int32_t IsLeafOffset = 1;
// Fields are packed without padding: the links take four bytes each, so the right one fills bytes
// 6 to 9, and the sizes and the count from 12 on take two bytes each.
constexpr int32_t LeftPageNoOffset = 2;
constexpr int32_t RightPageNoOffset = 6;
constexpr int32_t HasKeysOffset = 10;
constexpr int32_t HasSuffixesOffset = 11;
constexpr int32_t KeyPrefixSizeOffset = 12;
constexpr int32_t EntryCountOffset = 14;
constexpr int32_t PagePrefixSizeOffset = 16;

constexpr int32_t InvalidPageCode = 20342;
constexpr int32_t KeyTooLongCode = 20340;

// The size of an entry on the page whose data starts at data, read from its header.
int32_t EntrySizeOf(const uint8_t* data, int32_t leafReferenceSize) {
  // A 20-byte key with an 8-byte leaf reference and no suffixes makes 28. Inner pages use
  // InnerReferenceSize in place of leafReferenceSize, as their reference is a child page number.
  return LoadValue<uint16_t>(data + KeyPrefixSizeOffset) +
         (data[IsLeafOffset] != 0 ? leafReferenceSize : TOrvBTreePage::InnerReferenceSize) +
         (data[HasSuffixesOffset] != 0 ? TOrvBTreePage::SuffixPtrSize : 0);
}

// The entry at a position of the page whose data starts at data.
uint8_t* EntryOf(uint8_t* data, int32_t position, int32_t leafReferenceSize) {
  // The position is not checked. Passing the entry count gives the first free place, which
  // AppendFrom relies on.
  const int32_t entriesOffset =
      TOrvBTreePage::HeaderSize + LoadValue<uint16_t>(data + PagePrefixSizeOffset);
  return data + entriesOffset + position * EntrySizeOf(data, leafReferenceSize);
}

}  // namespace

void RaiseInvalidIndexPage(int32_t pageNo) {
  throw EOrvException(InvalidPageCode, "Index integrity error. Invalid page. PageNo=%d", {pageNo});
}

// Page objects let go by this thread, ready for its next fetch. A B-tree operation holds a few
// pages at a time (a path, a neighbour, a new page), so a handful covers it.
constexpr size_t SparePageObjectCount = 16;
// Being per thread, the list needs no lock; an object joins the list of the thread that lets it
// go.
thread_local std::vector<std::unique_ptr<TOrvBTreePage>> SparePageObjects;

TOrvBTreePage::TOrvBTreePage() = default;

TOrvBTreePage::~TOrvBTreePage() = default;

// Reuses a spare object if there is one. Its controllers stay with it and refer to the object, not
// to a page, so they must not keep page data from one use to the next. keyRef is held by pointer
// and must outlive the handle.
TOrvBTreePagePtr TOrvBTreePage::Make(TOrvBTreeKeyRef& keyRef, TOrvPageGuard page) {
  std::unique_ptr<TOrvBTreePage> object;
  if (!SparePageObjects.empty()) {
    object = std::move(SparePageObjects.back());
    SparePageObjects.pop_back();
  } else {
    object.reset(new TOrvBTreePage());
  }
  // The page is read from the guard before the guard is moved away and left empty.
  object->SetPage(page.Get());
  object->FPageGuard = std::move(page);
  object->LKeyRef = &keyRef;
  return TOrvBTreePagePtr(object.release());
}

// Drops the guard first, so that a spare object does not keep a page in use. If the list is full
// or cannot grow, the object is deleted; a failed emplace_back has not taken ownership, so it is
// deleted once.
void TOrvBTreePageRecycler::operator()(TOrvBTreePage* page) const noexcept {
  page->FPageGuard = TOrvPageGuard();
  page->SetPage(nullptr);
  page->LKeyRef = nullptr;
  if (SparePageObjects.size() < SparePageObjectCount) {
    try {
      SparePageObjects.emplace_back(page);
      return;
    } catch (...) {
    }
  }
  delete page;
}

TOrvBTreePagePtr TOrvBTreePage::AddIndexPage(TOrvPageManager& pageManager,
                                             TOrvBTreeKeyRef& keyRef, int32_t sessionID) {
  TOrvBTreePagePtr page = Make(keyRef, TOrvPageGuard::Add(pageManager, sessionID, IndexPageType));
  // Init leaves a key size of 0, and the page is not validated here. The key size must be set
  // before the next fetch, because Validate demands the key's short size.
  page->Init();
  return page;
}

TOrvBTreePagePtr TOrvBTreePage::GetIndexPage(TOrvPageManager& pageManager,
                                             TOrvBTreeKeyRef& keyRef, int32_t sessionID,
                                             int32_t pageNo) {
  TOrvBTreePagePtr page =
      Make(keyRef, TOrvPageGuard::Get(pageManager, sessionID, pageNo, IndexPageType, true));
  // If this throws, the handle is destroyed on the way out and the page is let go.
  page->Validate();
  return page;
}

TOrvBTreePagePtr TOrvBTreePage::AddIndexPage(int32_t sessionID) const {
  return AddIndexPage(GetPageManager(), *LKeyRef, sessionID);
}

TOrvBTreePagePtr TOrvBTreePage::GetIndexPage(int32_t sessionID, int32_t pageNo) const {
  return GetIndexPage(GetPageManager(), *LKeyRef, sessionID, pageNo);
}

void TOrvBTreePage::RemoveIndexPage(int32_t sessionID, int32_t pageNo) const {
  GetPageManager().RemovePage(sessionID, pageNo);
}

uint8_t TOrvBTreePage::GetIsRoot() const { return GetPageData()[IsRootOffset]; }
void TOrvBTreePage::SetIsRoot(uint8_t value) { GetPageData()[IsRootOffset] = value; }
uint8_t TOrvBTreePage::GetIsLeaf() const { return GetPageData()[IsLeafOffset]; }
void TOrvBTreePage::SetIsLeaf(uint8_t value) { GetPageData()[IsLeafOffset] = value; }
int32_t TOrvBTreePage::GetLeftPageNo() const {
  return LoadValue<int32_t>(GetPageData() + LeftPageNoOffset);
}
void TOrvBTreePage::SetLeftPageNo(int32_t value) {
  StoreValue(GetPageData() + LeftPageNoOffset, value);
}
int32_t TOrvBTreePage::GetRightPageNo() const {
  return LoadValue<int32_t>(GetPageData() + RightPageNoOffset);
}
void TOrvBTreePage::SetRightPageNo(int32_t value) {
  StoreValue(GetPageData() + RightPageNoOffset, value);
}
uint8_t TOrvBTreePage::GetHasKeys() const { return GetPageData()[HasKeysOffset]; }
void TOrvBTreePage::SetHasKeys(uint8_t value) { GetPageData()[HasKeysOffset] = value; }
uint8_t TOrvBTreePage::GetHasSuffixes() const { return GetPageData()[HasSuffixesOffset]; }
void TOrvBTreePage::SetHasSuffixes(uint8_t value) { GetPageData()[HasSuffixesOffset] = value; }
int32_t TOrvBTreePage::GetKeyPrefixSize() const {
  return LoadValue<uint16_t>(GetPageData() + KeyPrefixSizeOffset);
}
// Stored in 16 bits, so 65536 would become 0; CheckIndexKeyFitsPage refuses keys that long.
void TOrvBTreePage::SetKeyPrefixSize(int32_t value) {
  StoreValue(GetPageData() + KeyPrefixSizeOffset, static_cast<uint16_t>(value));
}
int32_t TOrvBTreePage::GetEntryCount() const {
  return LoadValue<uint16_t>(GetPageData() + EntryCountOffset);
}
void TOrvBTreePage::SetEntryCount(int32_t value) {
  StoreValue(GetPageData() + EntryCountOffset, static_cast<uint16_t>(value));
}
int32_t TOrvBTreePage::GetPagePrefixSize() const {
  return LoadValue<uint16_t>(GetPageData() + PagePrefixSizeOffset);
}
void TOrvBTreePage::SetPagePrefixSize(int32_t value) {
  StoreValue(GetPageData() + PagePrefixSizeOffset, static_cast<uint16_t>(value));
}

int32_t TOrvBTreePage::GetReferenceSize() const {
  return IsLeaf() ? LKeyRef->GetReferenceSize() : InnerReferenceSize;
}

int32_t TOrvBTreePage::GetEntrySize() const {
  return EntrySizeOf(GetPageData(), LKeyRef->GetReferenceSize());
}

void TOrvBTreePage::Init() {
  SetIsRoot(0);
  SetIsLeaf(0);
  SetLeftPageNo(-1);
  SetRightPageNo(-1);
  SetHasKeys(0);
  SetHasSuffixes(0);
  SetKeyPrefixSize(0);
  SetEntryCount(0);
  SetPagePrefixSize(0);
}

// An empty tree is a single page that is both root and leaf. Init has to run first, as it clears
// the flags set here.
void TOrvBTreePage::InitAsRoot() {
  Init();
  SetIsRoot(1);
  SetIsLeaf(1);
  SetHasKeys(1);
  SetKeyPrefixSize(LKeyRef->GetShortKeySize());
}

// Replaces this page with a run of the source's entries: startNo 3 and count 2 make entries 3 and
// 4 the new 0 and 1. The header must be copied first, since GetPKey(0) depends on it. Root flag,
// leaf flag and links come along, so the caller has to correct those that differ.
void TOrvBTreePage::CopyFrom(const TOrvBTreePage& source, int32_t startNo, int32_t count) {
  std::memcpy(GetPageData(), source.GetPageData(), source.GetEntriesOffset());
  std::memcpy(GetPKey(0), source.GetPKey(startNo), count * source.GetEntrySize());
  SetEntryCount(count);
}

// Both pages must have the same entry layout, and the caller must make sure that the entries fit.
void TOrvBTreePage::AppendFrom(const TOrvBTreePage& source, int32_t startNo, int32_t count) {
  std::memcpy(GetPKey(GetEntryCount()), source.GetPKey(startNo), count * source.GetEntrySize());
  SetEntryCount(GetEntryCount() + count);
}

// Puts entries in front. With 5 present and a count of 2, entries 0 to 4 first move to 2 to 6,
// then 0 and 1 are filled. Copying before the move would overwrite entries still needed.
void TOrvBTreePage::InsertFrom(const TOrvBTreePage& source, int32_t startNo, int32_t count) {
  const int32_t entrySize = GetEntrySize();
  MoveOverlapped(GetPKey(0), GetPKey(count), GetEntryCount() * entrySize);
  std::memcpy(GetPKey(0), source.GetPKey(startNo), count * entrySize);
  SetEntryCount(GetEntryCount() + count);
}

TOrvBTreeEntryLayout TOrvBTreePage::GetEntryLayout() const {
  uint8_t* data = GetPageData();
  return {EntryOf(data, 0, LKeyRef->GetReferenceSize()),
          EntrySizeOf(data, LKeyRef->GetReferenceSize()),
          LoadValue<uint16_t>(data + KeyPrefixSizeOffset), data[IsLeafOffset] != 0};
}

uint8_t* TOrvBTreePage::GetPKey(int32_t keyPosition) const {
  return EntryOf(GetPageData(), keyPosition, LKeyRef->GetReferenceSize());
}

uint8_t* TOrvBTreePage::GetPReference(int32_t refPosition) const {
  uint8_t* data = GetPageData();
  return EntryOf(data, refPosition, LKeyRef->GetReferenceSize()) +
         LoadValue<uint16_t>(data + KeyPrefixSizeOffset);
}

// Reads as many bytes from key as the page's key size. The page is not marked dirty here; that is
// left to the caller.
void TOrvBTreePage::UpdateKey(int32_t position, const uint8_t* key) {
  std::memcpy(GetPKey(position), key, GetKeyPrefixSize());
}

void TOrvBTreePage::UpdateReference(int32_t position, const uint8_t* reference) {
  std::memcpy(GetPReference(position), reference, GetReferenceSize());
}

int32_t TOrvBTreePage::GetChildPageNo(int32_t position) const {
  return LoadValue<int32_t>(GetPReference(position));
}

void TOrvBTreePage::Validate() const {
  const uint8_t* data = GetPageData();
  const bool flagsValid =
      data[IsRootOffset] <= 1 && data[IsLeafOffset] <= 1 && data[HasSuffixesOffset] <= 1;
  const int32_t keyPrefixSize = LoadValue<uint16_t>(data + KeyPrefixSizeOffset);
  const int32_t entryCount = LoadValue<uint16_t>(data + EntryCountOffset);
  // The room a page of this layout has for entries must take one leaf entry and two inner
  // entries (a root may become an inner page), or splits could never end.
  const int64_t room = int64_t{GetPageDataSize()} - HeaderSize -
                       LoadValue<uint16_t>(data + PagePrefixSizeOffset);
  const int64_t suffix = data[HasSuffixesOffset] ? SuffixPtrSize : 0;
  const int64_t leafEntry = keyPrefixSize + LKeyRef->GetReferenceSize() + suffix;
  const int64_t innerEntry = keyPrefixSize + InnerReferenceSize + suffix;
  // With room for 100 bytes and entries of 28, a count of 3 passes and 4, needing 112, raises. The
  // sums are 64-bit because two 16-bit values from a damaged header can multiply past 32 bits, and
  // an oversized page prefix makes the room negative, which fails too.
  if (!flagsValid || keyPrefixSize != LKeyRef->GetShortKeySize() || room < leafEntry ||
      room < 2 * innerEntry ||
      int64_t{entryCount} * EntrySizeOf(data, LKeyRef->GetReferenceSize()) > room)
    RaiseInvalidIndexPage(GetPageNo());
}

// The flag is read on each call, because a root can change between leaf and inner page and a
// recycled object gets other pages. One object may therefore own both controllers.
TOrvBTreePageController& TOrvBTreePage::Controller() {
  if (IsLeaf()) {
    if (!FLeafController) FLeafController = std::make_unique<TOrvBTreeLeafController>(*this);
    return *FLeafController;
  }
  return NodeController();
}

TOrvBTreeNodeController& TOrvBTreePage::NodeController() {
  if (!FNodeController) FNodeController = std::make_unique<TOrvBTreeNodeController>(*this);
  return *FNodeController;
}

void TOrvBTreePage::InsertLeafEntry(int32_t sessionID, const uint8_t* key,
                                    const uint8_t* reference, TOrvKeyPath& keyPath) {
  Controller().InsertLeafEntry(sessionID, key, reference, keyPath);
}

void TOrvBTreePage::InsertNodeEntry(int32_t sessionID, const uint8_t* key,
                                    const uint8_t* reference, TOrvKeyPath& keyPath) {
  // Only inner pages hold child entries, and NodeController itself does not look at the leaf flag.
  if (IsLeaf()) throw EOrvException(20020, "Internal index error");
  NodeController().InsertNodeEntry(sessionID, key, reference, keyPath);
}

bool TOrvBTreePage::DeleteLeafEntry(int32_t sessionID, const uint8_t* key,
                                    const uint8_t* reference, TOrvKeyPath& keyPath) {
  return Controller().DeleteLeafEntry(sessionID, key, reference, keyPath);
}

void TOrvBTreePage::DeleteNodeEntry(int32_t sessionID, TOrvKeyPath& keyPath, bool mergeWithLeft,
                                    const uint8_t* mendKey) {
  if (IsLeaf()) throw EOrvException(20024, "Internal index error");
  NodeController().DeleteNodeEntry(sessionID, keyPath, mergeWithLeft, mendKey);
}

bool TOrvBTreePage::FindEntry(int32_t sessionID, const uint8_t* key, const uint8_t* reference,
                              TOrvKeyPath& position) {
  return Controller().FindEntry(sessionID, key, reference, position);
}

bool TOrvBTreePage::GetFirstPosition(int32_t sessionID, TOrvKeyPath& position) {
  return Controller().GetFirstPosition(sessionID, position);
}

bool TOrvBTreePage::GetLastPosition(int32_t sessionID, TOrvKeyPath& position) {
  return Controller().GetLastPosition(sessionID, position);
}

bool TOrvBTreePage::FindByCondition(int32_t sessionID, bool first, const uint8_t* key,
                                    TOrvSearchCondition condition, TOrvKeyPath& position) {
  if (GetEntryCount() == 0) return false;
  return Controller().FindByCondition(sessionID, first, key, condition, position);
}

void TOrvBTreePage::FreeAllPages(int32_t sessionID, bool keepRootPage) {
  TOrvKeyPath keyPath;
  // Starting with this page's own number lets the walk catch a link that leads back to it.
  std::set<int32_t> visited{GetPageNo()};
  Controller().FreeAllPages(sessionID, keepRootPage, keyPath, visited);
}

void TOrvBTreePage::CheckIntegrity(int32_t sessionID, TOrvKeyPath& keyPath) {
  Controller().CheckIntegrity(sessionID, keyPath);
}

void TOrvBTreePage::GetFirstKey(int32_t sessionID, uint8_t* key) {
  GetEdgeEntry(sessionID, false, key, nullptr);
}

void TOrvBTreePage::GetLastKey(int32_t sessionID, uint8_t* key) {
  GetEdgeEntry(sessionID, true, key, nullptr);
}

void TOrvBTreePage::GetFirstEntry(int32_t sessionID, uint8_t* key, uint8_t* reference) {
  GetEdgeEntry(sessionID, false, key, reference);
}

void TOrvBTreePage::GetLastEntry(int32_t sessionID, uint8_t* key, uint8_t* reference) {
  GetEdgeEntry(sessionID, true, key, reference);
}

// Goes down along the first or last child to a leaf and copies the entry at that edge. The key
// buffer must take the short key size; a null reference skips that copy, as GetFirstKey and
// GetLastKey do.
void TOrvBTreePage::GetEdgeEntry(int32_t sessionID, bool last, uint8_t* key,
                                 uint8_t* reference) {
  TOrvBTreePage* page = this;
  TOrvBTreePagePtr child;
  for (int32_t level = 0;; ++level) {
    const int32_t count = page->GetEntryCount();
    // An empty leaf leaves the caller's buffers untouched and reports nothing, while an empty
    // inner page is an error.
    if (count == 0) {
      if (page->IsLeaf()) return;  // an empty tree has no first or last entry
      RaiseInvalidIndexPage(page->GetPageNo());
    }
    const int32_t position = last ? count - 1 : 0;
    if (page->IsLeaf()) {
      std::memcpy(key, page->GetPKey(position), page->GetKeyPrefixSize());
      if (reference)
        std::memcpy(reference, page->GetPReference(position), LKeyRef->GetReferenceSize());
      return;
    }
    // Child links that form a loop would keep this going forever, so the depth is limited.
    if (level + 1 >= TOrvKeyPath::MaxLevels) RaiseKeyPathTooDeep();
    // The next page is fetched through the old one before the assignment lets the old one go, so
    // page must be set anew right after it.
    child = page->GetIndexPage(sessionID, page->GetChildPageNo(position));
    page = child.get();
  }
}

void CheckIndexKeyFitsPage(const TOrvBTreeKeyRef& keyRef, int32_t pageDataSize, bool creating) {
  // With 1000 bytes of room, creating allows leaf entries up to 500 and inner entries up to 250
  // bytes. Otherwise the limits are 1000 and 500, the same floors that Validate applies to a page.
  const int64_t room = int64_t{pageDataSize} - TOrvBTreePage::HeaderSize;
  const int64_t leafEntry = int64_t{keyRef.GetShortKeySize()} + keyRef.GetReferenceSize();
  const int64_t innerEntry =
      int64_t{keyRef.GetShortKeySize()} + TOrvBTreePage::InnerReferenceSize;
  const int64_t leafFloor = creating ? 2 : 1;
  const int64_t innerFloor = creating ? 4 : 2;
  if (room < leafEntry * leafFloor || room < innerEntry * innerFloor ||
      keyRef.GetShortKeySize() > 0xFFFF)
    throw EOrvException(KeyTooLongCode, "Index key too long for page size");
}

// Moves a position by one entry. The deepest level that can step within its page does so, and each
// level below goes to its page's neighbour. Going forward from root entry 1 of 3 and leaf entry 4
// of 5 gives root entry 2 and entry 0 of the right leaf. At the end of the index it returns false
// and changes nothing.
bool StepKeyPath(TOrvPageManager& pageManager, TOrvBTreeKeyRef& keyRef, int32_t sessionID,
                 TOrvKeyPath& position, bool forward, int32_t noItemsCode,
                 int32_t noNeighbourCode) {
  if (position.Count <= 0) throw EOrvException(noItemsCode, "Index error: invalid position");
  int32_t level = position.Count - 1;
  for (; level >= 0; --level) {
    const TOrvKeyPathItem& item = position.Items[level];
    // The counts are those recorded in the path, so the path must still match the pages.
    if (forward ? item.EntryNo < item.EntryCount - 1 : item.EntryNo >= 1) break;
  }
  if (level < 0) return false;
  // Work on a copy, so that a failure leaves the position as it was.
  TOrvKeyPath moved;
  moved.Assign(position);
  moved.Items[level].EntryNo += forward ? 1 : -1;
  for (int32_t below = level + 1; below < moved.Count; ++below) {
    TOrvKeyPathItem& item = moved.Items[below];
    // The old page is let go at the end of the block, before its neighbour is fetched.
    int32_t neighbour = -1;
    {
      TOrvBTreePagePtr page =
          TOrvBTreePage::GetIndexPage(pageManager, keyRef, sessionID, item.PageNo);
      neighbour = forward ? page->GetRightPageNo() : page->GetLeftPageNo();
    }
    // A level above still had an entry to step to, so a missing neighbour here means that links
    // and parents disagree.
    if (neighbour == -1)
      throw EOrvException(noNeighbourCode, "Index error: invalid page number");
    TOrvBTreePagePtr page = TOrvBTreePage::GetIndexPage(pageManager, keyRef, sessionID, neighbour);
    const int32_t count = page->GetEntryCount();
    if (count == 0) RaiseInvalidIndexPage(neighbour);
    item = {neighbour, forward ? 0 : count - 1, count};
  }
  position.Assign(moved);
  return true;
}

}  // namespace orv
