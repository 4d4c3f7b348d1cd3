/*
 * Keeps a B-tree whose leaf entries pair a record's short key with its record id, and uses it to
 * step through a table in index order, number records and refuse duplicate keys. MakeKeyRef must
 * have built the key layout, through CreateIndex or OpenIndex, before records are searched or
 * changed. Operations fetch the root by the definition's page number, build a key from a record
 * buffer and let the page code search or change the tree. Reads turn a key path into a record id,
 * have the record manager load that record, and remember the path so the next step can skip the
 * search.
 */
#include "engine/storage/OrvBTreeRecordIndex.h"

#include <set>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvEngineCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvScanConditions.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

namespace {

// The session id under which CreateIndex adds the root page when it is given no cursor to take a
// session from.
constexpr int32_t EngineSessionID = -2;

// The message is the same for every caller; the code passed in tells which operation met the
// missing root.
[[noreturn]] void RaiseNoRoot(int32_t code) { throw EOrvException(code, "Invalid page number"); }

// The cast is unchecked, so positions handed to this index must be of the type CreateIndexPosition
// makes.
const TOrvKeyPath& PathOf(const TOrvIndexPosition& position) {
  return static_cast<const TOrvBTreeIndexPosition&>(position).Path;
}

}  // namespace

TOrvBTreeRecordIndex::TOrvBTreeRecordIndex(TOrvBaseIndexManager* indexManager)
    : TOrvIndex(indexManager) {}

TOrvBTreeRecordIndex::~TOrvBTreeRecordIndex() = default;

TOrvPageManager& TOrvBTreeRecordIndex::Pages() const {
  return FIndexManager->GetPageManager(*FIndexDef);
}

TOrvBTreePagePtr TOrvBTreeRecordIndex::Root(int32_t sessionID, int32_t noRootCode) const {
  if (FIndexDef->GetRootPageNo() == -1) RaiseNoRoot(noRootCode);
  return TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, FIndexDef->GetRootPageNo());
}

// An index without a root gives an empty list and no error. The page check runs over the tree
// first, and the second walk then collects the numbers.
std::vector<int32_t> TOrvBTreeRecordIndex::CheckIntegrity(int32_t sessionID) {
  std::vector<int32_t> pages;
  if (FIndexDef->GetRootPageNo() == -1) return pages;
  TOrvKeyPath keyPath;
  // The code 0 is never raised, because a missing root has already returned above.
  Root(sessionID, 0)->CheckIntegrity(sessionID, keyPath);
  // The check has bounded the depth and the links; a page met twice still ends the walk.
  std::set<int32_t> seen;
  // Taking from the back visits the last child first: a root 1 with leaf children 5 and 6 gives 1,
  // 6, 5.
  std::vector<int32_t> pending{FIndexDef->GetRootPageNo()};
  while (!pending.empty()) {
    const int32_t pageNo = pending.back();
    pending.pop_back();
    if (!seen.insert(pageNo).second) RaiseInvalidIndexPage(pageNo);
    pages.push_back(pageNo);
    TOrvBTreePagePtr page = TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, pageNo);
    if (page->IsLeaf()) continue;
    for (int32_t i = 0; i < page->GetEntryCount(); ++i) pending.push_back(page->GetChildPageNo(i));
  }
  return pages;
}

// The new layout replaces the old one only once it is complete, so an error in Assign leaves
// FKeyRef as it was. FReadKey is allocated anew from the same layout because its size must match
// the keys later built into it.
void TOrvBTreeRecordIndex::MakeKeyRef() {
  auto keyRef = std::make_unique<TOrvRecordKeyRef>();
  keyRef->Assign(*FIndexDef, FIndexManager->GetTableData());
  keyRef->SetReferenceSize(TOrvPageItemID::StoredSize);
  FKeyRef = std::move(keyRef);
  FReadKey = FKeyRef->AllocShortKeyBuffer();
}

void TOrvBTreeRecordIndex::CreateIndex(TOrvCursor* cursor, TOrvIndexDef& indexDef) {
  TOrvIndex::CreateIndex(cursor, indexDef);
  MakeKeyRef();
  const int32_t sessionID = cursor ? cursor->GetSessionID() : EngineSessionID;
  // Comes before any page is added, so an error here leaves no root page behind.
  CheckIndexKeyFitsPage(*FKeyRef, Pages().GetPageDataSize(), true);
  {
    // The block drops this pointer to the root before the fill, whose inserts fetch the root again
    // by its number. That number must therefore be in FIndexDef before FillFromTable runs.
    TOrvBTreePagePtr root = TOrvBTreePage::AddIndexPage(Pages(), *FKeyRef, sessionID);
    root->InitAsRoot();
    root->MarkDirty();
    indexDef.SetRootPageNo(root->GetPageNo());
    FIndexDef->SetRootPageNo(root->GetPageNo());
  }
  // Without a cursor there is no table to read, and the index stays a valid empty tree.
  if (!cursor) return;
  try {
    FillFromTable(*cursor);
  } catch (...) {
    // A tree that could not be filled is no index: its pages go back. The fill's error is the
    // one reported, also when the pages cannot be freed.
    try {
      // Freeing needs the root number, so both definitions are set to -1 only afterwards.
      Root(sessionID, 20119)->FreeAllPages(sessionID, false);
    } catch (...) {
    }
    indexDef.SetRootPageNo(-1);
    FIndexDef->SetRootPageNo(-1);
    throw;
  }
}

namespace {

// The engine's own cursor on a table, with a record buffer of its own; the buffer and the cursor
// go when the scope ends, also after an error.
class TTableReader {
public:
  // The session and the table name are set before the table is opened, and the record buffer is
  // allocated from the opened cursor.
  TTableReader(TOrvCursor& cursor, TOrvTableData& tableData) : FCursor(CreateEngineCursor()) {
    FCursor->SetSession(cursor.GetSession());
    // The table's own name: opening a table under another spelling would rename it.
    FCursor->SetTableName(tableData.GetTableName());
    FCursor->OpenTable(tableData);
    FBuffer = FCursor->AllocateRecordBuffer();
    FCursor->SetCurrentRecordBuffer(FBuffer);
  }
  ~TTableReader() {
    try {
      FCursor->FreeRecordBuffer(FBuffer);
    } catch (...) {
      // Freeing reports nothing.
    }
    // FCursor is destroyed after this body has run, so it must not go on pointing to the freed
    // buffer.
    FCursor->SetCurrentRecordBuffer(nullptr);
  }
  TTableReader(const TTableReader&) = delete;
  TTableReader& operator=(const TTableReader&) = delete;

  TOrvCursor& Cursor() { return *FCursor; }

private:
  std::unique_ptr<TOrvCursor> FCursor;
  uint8_t* FBuffer = nullptr;
};

}  // namespace

// Every record of the table, read in storage order by an engine cursor of the given cursor's
// session, gets its entry. A unique or primary index takes no key twice: the records already
// there would break the promise every later insert is checked against.
void TOrvBTreeRecordIndex::FillFromTable(TOrvCursor& cursor) {
  TTableReader reader(cursor, *FIndexManager->GetTableData());
  TOrvCursor& records = reader.Cursor();
  const int32_t sessionID = records.GetSessionID();
  while (records.GetRecordBuffer(grmNext) == grrOK) {
    if (!CanInsertRecord(sessionID, records.GetCurrentRecordBuffer())) {
      throw EOrvException(20552, "Cannot create unique index '%s'. Duplicate key found",
                          {FIndexDef->GetName()});
    }
    InsertRecord(records);
  }
}

void TOrvBTreeRecordIndex::OpenIndex(const TOrvIndexDef& indexDef) {
  TOrvIndex::OpenIndex(indexDef);
  MakeKeyRef();
  CheckIndexKeyFitsPage(*FKeyRef, Pages().GetPageDataSize(), false);
}

// The false asks for the root to be freed as well, where EmptyIndex passes true to keep it. The
// number is cleared last because Root needs it.
void TOrvBTreeRecordIndex::DropIndex(int32_t sessionID) {
  Root(sessionID, 20119)->FreeAllPages(sessionID, false);
  FIndexDef->SetRootPageNo(-1);
}

// The root page stays in place, so the root number in the definition remains valid and is not
// written again. InitAsRoot turns the page into an empty leaf once its children are gone.
void TOrvBTreeRecordIndex::EmptyIndex(int32_t sessionID) {
  TOrvBTreePagePtr root = Root(sessionID, 20120);
  root->FreeAllPages(sessionID, true);
  root->InitAsRoot();
  root->MarkDirty();
}

// The tree gets a newly added root page, so its root number may change, unlike in RebuildIndex.
void TOrvBTreeRecordIndex::RebuildTemporaryIndex(TOrvCursor& cursor) {
  DropIndex(cursor.GetSessionID());
  CreateIndex(&cursor, *FIndexDef);
}

// Refills the tree under the same root page, so whatever holds the root number need not be told.
void TOrvBTreeRecordIndex::RebuildIndex(TOrvCursor& cursor) {
  EmptyIndex(cursor.GetSessionID());
  FillFromTable(cursor);
}

bool TOrvBTreeRecordIndex::Step(int32_t sessionID, TOrvKeyPath& position, bool forward) const {
  return StepKeyPath(Pages(), *FKeyRef, sessionID, position, forward, 20069,
                     forward ? 20070 : 20071);
}

bool TOrvBTreeRecordIndex::StepInOrder(int32_t sessionID, TOrvKeyPath& position, bool forward,
                                       TOrvBTreePagePtr* leaf) const {
  // The unchecked step leaves the caller's leaf empty, and EntryLeaf then fetches the page itself.
  // An empty path has no last item to compare from.
  if (FIndexDef->GetTemporary() || FKeyRef->HasCollatedParts() || position.Count == 0)
    return Step(sessionID, position, forward);
  // A copy, not a reference, because Step rewrites the position in place.
  const TOrvKeyPathItem from = position.GetItem(position.Count - 1);
  TOrvBTreePagePtr before = TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, from.PageNo);
  if (!Step(sessionID, position, forward)) return false;
  const TOrvKeyPathItem& to = position.GetItem(position.Count - 1);
  TOrvBTreePagePtr other;
  // Stays null when the step remained on the same leaf; the page already held then serves for both
  // entries.
  if (to.PageNo != from.PageNo)
    other = TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, to.PageNo);
  const TOrvBTreePage& after = other ? *other : *before;
  // A position whose entry its page no longer holds is refused where the entry is read.
  if (from.EntryNo < 0 || from.EntryNo >= before->GetEntryCount() || to.EntryNo < 0 ||
      to.EntryNo >= after.GetEntryCount())
    return true;
  const uint8_t* reference = after.GetPReference(to.EntryNo);
  int order = FKeyRef->CompareShortKeys(before->GetPKey(from.EntryNo), after.GetPKey(to.EntryNo),
                                        false, sessionID, nullptr, nullptr);
  // Equal short keys with a cut part may stand for different full keys, so record ids in any order
  // are acceptable here. The step counts as good, but the leaf is not handed over.
  if (order == 0 && FKeyRef->HasCutParts()) return true;
  if (order == 0) {
    order = TOrvBTreeKeyRef::CompareReferences(before->GetPReference(from.EntryNo), reference,
                                               TOrvPageItemID::StoredSize);
  }
  // The order must be strict, so meeting the same key and record id again also raises. Going
  // forward from key 5 with id 2, key 5 with id 3 passes, while key 4 with any id is refused.
  if (forward ? order >= 0 : order <= 0)
    RaiseIndexMismatch(FIndexDef->GetName(), TOrvPageItemID::Load(reference));
  // Comes last because reference points into the page that is moved out here.
  if (leaf) *leaf = other ? std::move(other) : std::move(before);
  return true;
}

TOrvBTreePagePtr TOrvBTreeRecordIndex::EntryLeaf(int32_t sessionID, const TOrvKeyPath& position,
                                                 TOrvBTreePagePtr fetched) const {
  if (position.Count == 0) throw EOrvException(20068, "Index error: invalid position");
  const TOrvKeyPathItem& leaf = position.GetItem(position.Count - 1);
  // A page handed in is not compared with leaf.PageNo, so the caller must pass the leaf that
  // belongs to this very position.
  TOrvBTreePagePtr page =
      fetched ? std::move(fetched)
              : TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, leaf.PageNo);
  if (leaf.EntryNo < 0 || leaf.EntryNo >= page->GetEntryCount()) {
    throw EOrvException(20068, "Index error: invalid position");
  }
  return page;
}

TOrvPageItemID TOrvBTreeRecordIndex::ReferenceAt(int32_t sessionID,
                                                 const TOrvKeyPath& position) const {
  const TOrvBTreePagePtr leaf = EntryLeaf(sessionID, position);
  return TOrvPageItemID::Load(leaf->GetPReference(position.GetItem(position.Count - 1).EntryNo));
}

// Rebuilds the short key from the record just read and compares it with the key in the entry.
// FReadKey is one buffer reused by every read, which relies on calls on an index not overlapping.
// Without a record buffer there is nothing to compare.
void TOrvBTreeRecordIndex::CheckEntryKey(int32_t sessionID, const uint8_t* entryKey,
                                         const TOrvNavigationInfo& read) {
  if (FIndexDef->GetTemporary() || !read.RecordBuffer) return;
  FKeyRef->MakeShortKeyFromRecordBuffer(static_cast<const uint8_t*>(read.RecordBuffer),
                                        FReadKey.Get());
  if (FKeyRef->CompareShortKeys(FReadKey.Get(), entryKey, false, sessionID, nullptr, nullptr) != 0)
    RaiseIndexMismatch(FIndexDef->GetName(), read.RecordID);
}

// Any mode other than grmNext counts as backwards. The flag set here makes a following
// GetRecordBuffer start from that end of the index instead of from a record.
void TOrvBTreeRecordIndex::SetEnd(TOrvNavigationInfo& navigationInfo) {
  const bool forward = navigationInfo.GetRecordMode == grmNext;
  navigationInfo.GetRecordResult = forward ? grrEOF : grrBOF;
  navigationInfo.LastPosition = forward;
  navigationInfo.FirstPosition = !forward;
}

void TOrvBTreeRecordIndex::ReadAtPosition(int32_t sessionID, const TOrvKeyPath& position,
                                          TOrvNavigationInfo& navigationInfo,
                                          TOrvIndexPositionCache* indexPositionCache,
                                          int32_t tableState, TOrvBTreePagePtr held) {
  navigationInfo.GetRecordResult = grrOK;
  navigationInfo.FirstPosition = false;
  navigationInfo.LastPosition = false;
  const TOrvBTreePagePtr leaf = EntryLeaf(sessionID, position, std::move(held));
  const int32_t entryNo = position.GetItem(position.Count - 1).EntryNo;
  navigationInfo.RecordID = TOrvPageItemID::Load(leaf->GetPReference(entryNo));
  const TOrvGetRecordMode mode = navigationInfo.GetRecordMode;
  // The record manager must read exactly the record named by RecordID, not step in its own order.
  // The caller's mode is put back on both ways out, since it carries the direction of the walk.
  navigationInfo.GetRecordMode = grmCurrent;
  try {
    FIndexManager->GetTableData()->GetRecordManager()->GetRecordBuffer(sessionID, navigationInfo);
  } catch (...) {
    navigationInfo.GetRecordMode = mode;
    throw;
  }
  navigationInfo.GetRecordMode = mode;
  // The key is compared only when a record was really read; for other results the buffer need not
  // hold this record. The leaf is still held, so the entry's key can be read in place.
  if (navigationInfo.GetRecordResult == grrOK)
    CheckEntryKey(sessionID, leaf->GetPKey(entryNo), navigationInfo);
  // These fields are what GetRecordBuffer compares before it reuses the position, so they must be
  // written together with the path.
  if (indexPositionCache) {
    indexPositionCache->IndexID = FIndexDef->GetObjectID();
    indexPositionCache->TableState = tableState;
    indexPositionCache->RecordID = navigationInfo.RecordID;
    indexPositionCache->Position.Assign(position);
  }
}

void TOrvBTreeRecordIndex::GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                                           TOrvIndexPositionCache* indexPositionCache,
                                           int32_t tableState) {
  if (navigationInfo.GetRecordMode == grmCurrent) {
    throw EOrvException(20053, "Invalid 'get record' mode for index: grmCurrent");
  }
  TOrvKeyPath position;
  TOrvBTreePagePtr leaf;  // the leaf a step ended on, kept for the read
  bool found = false;
  bool moved = true;
  // A set flag decides the start, whatever the mode and the cache say, and no step follows: the
  // first or last entry itself is read. Otherwise the position is that of the current record and
  // must be moved once.
  if (navigationInfo.FirstPosition) {
    found = Root(sessionID, 20123)->GetFirstPosition(sessionID, position);
  } else if (navigationInfo.LastPosition) {
    found = Root(sessionID, 20123)->GetLastPosition(sessionID, position);
  } else {
    // A step from a record starts at its remembered leaf entry, or searches for it from the
    // root; either way an index without a root has nothing to step through.
    if (FIndexDef->GetRootPageNo() == -1) RaiseNoRoot(20123);
    // The remembered path fits only while the index, the record and the table state are all the
    // same; a change in any of them forces a new search from the root.
    if (indexPositionCache && indexPositionCache->IndexID == FIndexDef->GetObjectID() &&
        indexPositionCache->RecordID == navigationInfo.RecordID &&
        indexPositionCache->TableState == tableState && indexPositionCache->Position.Count > 0) {
      position.Assign(indexPositionCache->Position);
      found = true;
    } else {
      TOrvBTreeIndexPosition searched;
      found = GetIndexPosition(sessionID, navigationInfo.RecordID, navigationInfo.RecordBuffer,
                               searched);
      position.Assign(searched.Path);
    }
    if (found)
      moved = StepInOrder(sessionID, position, navigationInfo.GetRecordMode == grmNext, &leaf);
  }
  // A start that cannot be found, as in an empty index or for a record that has no entry, gives
  // grrError. Only a step that runs off the end gives grrEOF or grrBOF.
  if (!found) {
    navigationInfo.GetRecordResult = grrError;
  } else if (!moved) {
    SetEnd(navigationInfo);
  } else {
    ReadAtPosition(sessionID, position, navigationInfo, indexPositionCache, tableState,
                   std::move(leaf));
  }
}

// The gone record has no entry to step from, so the search uses its key, still in RecordBuffer,
// and then passes over equal keys that lie on the wrong side of its record id. The entry reached
// is the answer itself, with no further step.
void TOrvBTreeRecordIndex::GetClosestRecordBuffer(int32_t sessionID,
                                                  TOrvNavigationInfo& navigationInfo,
                                                  TOrvIndexPositionCache* indexPositionCache,
                                                  int32_t tableState) {
  const bool forward = navigationInfo.GetRecordMode == grmNext;
  TOrvMemoryBlock key = FKeyRef->AllocShortKeyBuffer();
  FKeyRef->MakeShortKeyFromRecordBuffer(static_cast<const uint8_t*>(navigationInfo.RecordBuffer),
                                        key.Get());
  uint8_t gone[TOrvPageItemID::StoredSize];
  navigationInfo.RecordID.Store(gone);
  TOrvKeyPath position;
  // Forward this lands on the first entry whose key is not below the gone one, backward on the
  // last entry whose key is not above it.
  bool found = Root(sessionID, 20293)->FindByCondition(
      sessionID, forward, key.Get(), forward ? scGreaterEqual : scLowerEqual, position);
  // Entries with the gone record's key lie on the same side of it as their record ids do.
  while (found) {
    const TOrvKeyPathItem& leaf = position.GetItem(position.Count - 1);
    TOrvBTreePagePtr page = TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, leaf.PageNo);
    const uint8_t* entryKey = page->GetPKey(leaf.EntryNo);
    const uint8_t* entryRef = page->GetPReference(leaf.EntryNo);
    // A different key already lies beyond the gone record in the walk's direction, so its record
    // id does not matter.
    if (FKeyRef->CompareShortKeys(key.Get(), entryKey, true, sessionID, nullptr, entryRef) != 0) {
      break;
    }
    const int byReference =
        TOrvBTreeKeyRef::CompareReferences(entryRef, gone, TOrvPageItemID::StoredSize);
    // Forward with gone id 7 and equal keys under ids 3, 5 and 9, the loop passes 3 and 5 and
    // stops at 9. Backward it passes 9 and stops at 5.
    if (forward ? byReference > 0 : byReference < 0) break;
    // entryKey and entryRef point into this page, so they must not be used after it is released.
    page.reset();
    found = StepInOrder(sessionID, position, forward);
  }
  if (!found) {
    SetEnd(navigationInfo);
    return;
  }
  ReadAtPosition(sessionID, position, navigationInfo, indexPositionCache, tableState);
}

std::unique_ptr<TOrvIndexPosition> TOrvBTreeRecordIndex::CreateIndexPosition() {
  return std::make_unique<TOrvBTreeIndexPosition>();
}

// Searches for key and record id together, which picks the right entry among equal keys. The path
// is cleared first, so nothing from an earlier use of the position remains.
bool TOrvBTreeRecordIndex::GetIndexPosition(int32_t sessionID, const TOrvPageItemID& recordID,
                                            const void* recordBuffer,
                                            TOrvIndexPosition& indexPosition) {
  TOrvBTreePagePtr root = Root(sessionID, 20124);
  TOrvKeyPath& path = static_cast<TOrvBTreeIndexPosition&>(indexPosition).Path;
  path.Clear();
  TOrvMemoryBlock key = FKeyRef->AllocShortKeyBuffer();
  FKeyRef->MakeShortKeyFromRecordBuffer(static_cast<const uint8_t*>(recordBuffer), key.Get());
  uint8_t reference[TOrvPageItemID::StoredSize];
  recordID.Store(reference);
  return root->FindEntry(sessionID, key.Get(), reference, path);
}

int32_t TOrvBTreeRecordIndex::CompareRecordPositionsInIndex(
    const TOrvIndexPosition& recordPosition1, const TOrvIndexPosition& recordPosition2) {
  return PathOf(recordPosition1).Compare(PathOf(recordPosition2));
}

// Follows the sibling links from pageNo until a link of -1 or until visit returns false. The page
// is held while visit runs, so visit may read entries in place but must copy what it keeps.
template <typename Visit>
void TOrvBTreeRecordIndex::WalkLeaves(int32_t sessionID, int32_t pageNo, bool rightwards,
                                      Visit visit) const {
  std::set<int32_t> visited;
  while (pageNo != -1) {
    // A chain 4, 9, 4 raises at the second 4 instead of looping without end.
    if (!visited.insert(pageNo).second) {
      throw EOrvException(20350, "Index error: leaf chain returns to page %d", {pageNo});
    }
    TOrvBTreePagePtr leaf = TOrvBTreePage::GetIndexPage(Pages(), *FKeyRef, sessionID, pageNo);
    if (!visit(*leaf)) return;
    pageNo = rightwards ? leaf->GetRightPageNo() : leaf->GetLeftPageNo();
  }
}

// Counts the entries up to and including the record's own, then adds the full count of every leaf
// to its left, so the cost grows with the number of leaves. With entry 4 on its leaf and left
// neighbours of 7 and 10 entries, the result is 5 + 7 + 10 = 22.
int64_t TOrvBTreeRecordIndex::GetRecNoByRecordID(int32_t sessionID,
                                                 const TOrvPageItemID& recordID,
                                                 const void* recordBuffer) {
  TOrvBTreeIndexPosition position;
  if (!GetIndexPosition(sessionID, recordID, recordBuffer, position)) return -1;
  const TOrvKeyPathItem& own = position.Path.GetItem(position.Path.Count - 1);
  int64_t recNo = own.EntryNo + 1;
  bool onOwnLeaf = true;
  WalkLeaves(sessionID, own.PageNo, false, [&](TOrvBTreePage& leaf) {
    // The walk begins on the record's own leaf, whose share is already in recNo, so that leaf adds
    // nothing.
    if (!onOwnLeaf) recNo += leaf.GetEntryCount();
    onOwnLeaf = false;
    return true;
  });
  return recNo;
}

TOrvPageItemID TOrvBTreeRecordIndex::GetRecordIDByRecNo(int32_t sessionID, int64_t recNo) {
  TOrvKeyPath first;
  if (!Root(sessionID, 20121)->GetFirstPosition(sessionID, first)) {
    throw EOrvException(20074, "Cannot retrieve record from empty index");
  }
  bool found = false;
  TOrvPageItemID recordID;
  int64_t sum = 0;
  // A number below 1 skips the walk and ends in the same 20075 as one that is too large. An empty
  // index has already raised 20074.
  if (recNo >= 1) {
    WalkLeaves(sessionID, first.GetItem(first.Count - 1).PageNo, true, [&](TOrvBTreePage& leaf) {
      // sum holds the entries of the leaves already passed. For recNo 13 over leaves of 10 and 7
      // entries, the first leaf is passed (10 < 13), and the second gives entry 13 - 10 - 1 = 2,
      // counted from 0.
      if (sum + leaf.GetEntryCount() < recNo) {
        sum += leaf.GetEntryCount();
        return true;
      }
      recordID = TOrvPageItemID::Load(leaf.GetPReference(static_cast<int32_t>(recNo - sum - 1)));
      found = true;
      return false;
    });
  }
  if (!found) throw EOrvException(20075, "Cannot set RecNo greater than RecordCount");
  return recordID;
}

// Compares full keys, so differences that a cut short key would lose still count. With
// indexFieldCount 1, records (A, 1) and (A, 2) compare as equal.
int32_t TOrvBTreeRecordIndex::CompareRecordBuffersByIndex(const void* buffer1, const void* buffer2,
                                                          int32_t indexFieldCount) {
  TOrvMemoryBlock key1 = FKeyRef->AllocFullKeyBuffer();
  TOrvMemoryBlock key2 = FKeyRef->AllocFullKeyBuffer();
  FKeyRef->MakeFullKeyFromRecordBuffer(static_cast<const uint8_t*>(buffer1), key1.Get());
  FKeyRef->MakeFullKeyFromRecordBuffer(static_cast<const uint8_t*>(buffer2), key2.Get());
  FKeyRef->SetCompareFieldCount(indexFieldCount);
  const int result = FKeyRef->CompareFullKeys(key1.Get(), key2.Get());
  // The field count is state of the shared key layout. Left reduced, it would make later
  // comparisons on this index ignore key parts.
  FKeyRef->SetCompareFieldCount(FKeyRef->GetPartCount());
  return result;
}

bool TOrvBTreeRecordIndex::CanInsertRecord(int32_t sessionID, const void* recordBuffer) {
  // Fetched before the uniqueness test, so a missing root raises for every kind of index.
  TOrvBTreePagePtr root = Root(sessionID, 20126);
  if (!FIndexDef->GetPrimary() && !FIndexDef->GetUnique()) return true;
  TOrvMemoryBlock key = FKeyRef->AllocShortKeyBuffer();
  FKeyRef->MakeShortKeyFromRecordBuffer(static_cast<const uint8_t*>(recordBuffer), key.Get());
  TOrvKeyPath position;
  return !root->FindByCondition(sessionID, true, key.Get(), scEqual, position);
}

// With an unchanged key the search would find the record's own old entry and refuse the update, so
// equal keys are allowed without a search.
bool TOrvBTreeRecordIndex::CanUpdateRecord(int32_t sessionID, const void* oldRecordBuffer,
                                           const void* newRecordBuffer) {
  if (CompareRecordBuffersByIndex(oldRecordBuffer, newRecordBuffer, FKeyRef->GetPartCount()) == 0) {
    return true;
  }
  return CanInsertRecord(sessionID, newRecordBuffer);
}

// The path is only working space for the insert. The root keeps its page number as the tree grows,
// so the definition needs no update afterwards.
void TOrvBTreeRecordIndex::InsertEntry(int32_t sessionID, const uint8_t* recordBuffer,
                                       const TOrvPageItemID& recordID) {
  TOrvBTreePagePtr root = Root(sessionID, 20127);
  TOrvMemoryBlock key = FKeyRef->AllocShortKeyBuffer();
  FKeyRef->MakeShortKeyFromRecordBuffer(recordBuffer, key.Get());
  uint8_t reference[TOrvPageItemID::StoredSize];
  recordID.Store(reference);
  TOrvKeyPath path;
  root->InsertLeafEntry(sessionID, key.Get(), reference, path);
}

void TOrvBTreeRecordIndex::InsertRecord(TOrvCursor& cursor) {
  InsertEntry(cursor.GetSessionID(), cursor.GetCurrentRecordBuffer(), cursor.CurrentRecordID);
}

namespace {

// Takes both the key and the record id, so that among equal keys only this record's entry goes.
// recordBuffer must hold the values the entry was made from; missingCode lets the caller tell a
// delete from an update.
void DeleteEntry(TOrvBTreePage& root, TOrvRecordKeyRef& keyRef, int32_t sessionID,
                 const uint8_t* recordBuffer, const TOrvPageItemID& recordID, int32_t missingCode) {
  TOrvMemoryBlock key = keyRef.AllocShortKeyBuffer();
  keyRef.MakeShortKeyFromRecordBuffer(recordBuffer, key.Get());
  uint8_t reference[TOrvPageItemID::StoredSize];
  recordID.Store(reference);
  TOrvKeyPath path;
  if (!root.DeleteLeafEntry(sessionID, key.Get(), reference, path)) {
    throw EOrvException(missingCode, "Index error: cannot delete entry. Entry not found");
  }
}

}  // namespace

void TOrvBTreeRecordIndex::DeleteRecord(TOrvCursor& cursor) {
  const int32_t sessionID = cursor.GetSessionID();
  DeleteEntry(*Root(sessionID, 20127), *FKeyRef, sessionID, cursor.GetCurrentRecordBuffer(),
              cursor.CurrentRecordID, 20027);
}

// The edit buffer holds the old values and the current buffer the new ones; full keys are
// compared, so changes outside the index's fields move nothing.
bool TOrvBTreeRecordIndex::UpdateMovesEntry(TOrvCursor& cursor) {
  return CompareRecordBuffersByIndex(cursor.GetEditRecordBuffer(), cursor.GetCurrentRecordBuffer(),
                                     FKeyRef->GetPartCount()) != 0;
}

// Meant to be called twice for one update, with true and then with false. When a key goes from 5
// to 8, the first call removes the entry for 5 and the second adds the one for 8. Each call
// compares the buffers again, so both must keep their contents in between, or only half of the
// move is done.
void TOrvBTreeRecordIndex::UpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored) {
  if (!UpdateMovesEntry(cursor)) return;
  const int32_t sessionID = cursor.GetSessionID();
  if (beforeNewRecordIsStored) {
    DeleteEntry(*Root(sessionID, 20127), *FKeyRef, sessionID, cursor.GetEditRecordBuffer(),
                cursor.CurrentRecordID, 20250);
  } else {
    InsertEntry(sessionID, cursor.GetCurrentRecordBuffer(), cursor.CurrentRecordID);
  }
}

int32_t TOrvBTreeRecordIndex::GetMaxEntriesPerPage() {
  return Pages().GetPageDataSize() / (FKeyRef->GetShortKeySize() + 4);
}

// A path with entry numbers 2, 0, 3 goes from the root to child 2, from there to child 0, and
// reads the record id of entry 3 on that page. Each number is checked against the page actually
// reached, since the tree may differ from the one the path was made on.
void TOrvBTreeRecordIndex::GetRecordIDByIndexPosition(int32_t sessionID,
                                                      const TOrvIndexPosition& indexPos,
                                                      TOrvPageItemID& recordID) {
  const TOrvKeyPath& path = PathOf(indexPos);
  if (path.Count == 0) throw EOrvException(20068, "Index error: invalid position");
  TOrvBTreePagePtr page = Root(sessionID, 20124);
  for (int32_t level = 0;; ++level) {
    const int32_t entryNo = path.GetItem(level).EntryNo;
    if (entryNo < 0 || entryNo >= page->GetEntryCount()) {
      throw EOrvException(20068, "Index error: invalid position");
    }
    if (level == path.Count - 1) {
      recordID = TOrvPageItemID::Load(page->GetPReference(entryNo));
      return;
    }
    // The path has more levels than the tree; a leaf has no child to go down to.
    if (page->IsLeaf()) throw EOrvException(20068, "Index error: invalid position");
    page = page->GetIndexPage(sessionID, page->GetChildPageNo(entryNo));
  }
}

}  // namespace orv
