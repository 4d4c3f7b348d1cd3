/*
 * Wraps the engine's page-level B-tree calls so that a test can work with whole entries.
 * Operations on keys start from the root, which is fetched by number each time, and run the
 * engine's own code on the fake pages. Changes belong to session 0 until ApplyAndCountPages
 * applies them; the destructor cancels what is still pending.
 */
#include "testing/TestBTree.h"

#include <algorithm>

namespace orv::testing {

namespace {

constexpr int32_t NoItems = 1;
constexpr int32_t NoNeighbour = 2;

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

}  // namespace

TTestBTree::TTestBTree(TOrvBTreeKeyRef& keyRef, int32_t pageDataSize)
    : FKeyRef(keyRef),
      FPages(std::make_unique<TFakePageManager>(pageDataSize + HeaderSize, HeaderSize)) {
  TOrvBTreePagePtr root = TOrvBTreePage::AddIndexPage(*FPages, FKeyRef, Session);
  root->InitAsRoot();
  root->MarkDirty();
  FRootPageNo = root->GetPageNo();
}

TTestBTree::~TTestBTree() { FPages->CancelChanges(Session); }

// The number is set once in the constructor, so the root must keep its page number through splits
// and merges.
TOrvBTreePagePtr TTestBTree::Root() { return Page(FRootPageNo); }

TOrvBTreePagePtr TTestBTree::Page(int32_t pageNo) {
  return TOrvBTreePage::GetIndexPage(*FPages, FKeyRef, Session, pageNo);
}

void TTestBTree::Insert(const void* key, const void* reference) {
  TOrvKeyPath keyPath;
  Root()->InsertLeafEntry(Session, Bytes(key), Bytes(reference), keyPath);
}

bool TTestBTree::Delete(const void* key, const void* reference) {
  TOrvKeyPath keyPath;
  return Root()->DeleteLeafEntry(Session, Bytes(key), Bytes(reference), keyPath);
}

TTestEntry TTestBTree::EntryAt(const TOrvKeyPath& position) {
  // The last item of the path is the leaf entry, so the path must hold at least one item. The
  // bytes are copied out while leaf still holds the page.
  const TOrvKeyPathItem& item = position.Items[position.Count - 1];
  TOrvBTreePagePtr leaf = Page(item.PageNo);
  const uint8_t* key = leaf->GetPKey(item.EntryNo);
  const uint8_t* reference = leaf->GetPReference(item.EntryNo);
  return {{key, key + leaf->GetKeyPrefixSize()},
          {reference, reference + leaf->GetReferenceSize()}};
}

std::vector<TOrvKeyPath> TTestBTree::Positions() {
  std::vector<TOrvKeyPath> positions;
  TOrvKeyPath position;
  for (bool more = Root()->GetFirstPosition(Session, position); more;
       more = StepKeyPath(*FPages, FKeyRef, Session, position, true, NoItems, NoNeighbour))
    positions.push_back(position);
  return positions;
}

std::vector<TTestEntry> TTestBTree::WalkForward() {
  std::vector<TTestEntry> entries;
  for (const TOrvKeyPath& position : Positions()) entries.push_back(EntryAt(position));
  return entries;
}

std::vector<TTestEntry> TTestBTree::WalkBackward() {
  std::vector<TTestEntry> entries;
  TOrvKeyPath position;
  for (bool more = Root()->GetLastPosition(Session, position); more;
       more = StepKeyPath(*FPages, FKeyRef, Session, position, false, NoItems, NoNeighbour))
    entries.push_back(EntryAt(position));
  // Turned round so that the result can be compared directly with that of WalkForward.
  std::reverse(entries.begin(), entries.end());
  return entries;
}

void TTestBTree::CheckIntegrity() {
  TOrvKeyPath keyPath;
  Root()->CheckIntegrity(Session, keyPath);
}

int32_t TTestBTree::ApplyAndCountPages() {
  FPages->ApplyChanges(Session);
  return static_cast<int32_t>(FPages->InUse.size());
}

int32_t TTestBTree::Depth() {
  // Goes down the first children only, which is enough because the leaves of a B-tree lie at one
  // depth; a leaf root answers 1.
  int32_t depth = 1;
  for (TOrvBTreePagePtr page = Root(); !page->IsLeaf(); ++depth)
    page = Page(page->GetChildPageNo(0));
  return depth;
}

int32_t TTestBTree::MaxEntriesPerPage() const {
  // Takes the smaller of the two reference sizes, so the bound holds for leaf and inner pages
  // alike. With 12-byte entries and 100 bytes after the header it answers 100 / 12 + 1 = 9.
  const int32_t smallest =
      FKeyRef.GetShortKeySize() +
      std::min<int32_t>(FKeyRef.GetReferenceSize(), TOrvBTreePage::InnerReferenceSize);
  return (FPages->GetPageDataSize() - TOrvBTreePage::HeaderSize) / smallest + 1;
}

}  // namespace orv::testing
