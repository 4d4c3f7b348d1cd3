// A B-tree for tests: a root page on a fake page cache whose pages have a chosen data size, with
// verbs to insert and delete entries, walk the leaf level both ways and count the pages in use.
// Everything runs as session 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/OrvBTreePage.h"
#include "testing/FakePageManager.h"

namespace orv::testing {

// One leaf entry as bytes: the short key and the reference.
struct TTestEntry {
  std::vector<uint8_t> Key;
  std::vector<uint8_t> Reference;
  friend bool operator==(const TTestEntry&, const TTestEntry&) = default;
  friend auto operator<=>(const TTestEntry&, const TTestEntry&) = default;
};

class TTestBTree {
public:
  static constexpr int32_t Session = 0;
  static constexpr int32_t HeaderSize = 40;

  // An empty tree (a leaf root) on pages of pageDataSize data bytes.
  TTestBTree(TOrvBTreeKeyRef& keyRef, int32_t pageDataSize);
  ~TTestBTree();

  TFakePageManager& Pages() { return *FPages; }
  TOrvBTreeKeyRef& KeyRef() { return FKeyRef; }
  int32_t RootPageNo() const { return FRootPageNo; }
  TOrvBTreePagePtr Root();
  TOrvBTreePagePtr Page(int32_t pageNo);

  void Insert(const void* key, const void* reference);
  bool Delete(const void* key, const void* reference);
  // The entries in tree order, stepping from the first or from the last position.
  std::vector<TTestEntry> WalkForward();
  std::vector<TTestEntry> WalkBackward();
  // Every position in tree order.
  std::vector<TOrvKeyPath> Positions();
  TTestEntry EntryAt(const TOrvKeyPath& position);
  void CheckIntegrity();
  // Makes the session's changes visible and answers the pages in use.
  int32_t ApplyAndCountPages();
  // Levels from the root to a leaf.
  int32_t Depth();
  // The largest entry count a page of the tree can have.
  int32_t MaxEntriesPerPage() const;

private:
  TOrvBTreeKeyRef& FKeyRef;
  std::unique_ptr<TFakePageManager> FPages;
  int32_t FRootPageNo = -1;
};

}  // namespace orv::testing
