/*
 * Selects rows with a heap bounded by FCapacity, ordered by Before, so that Offer can judge a
 * newcomer against the front row alone. The caller fills the spare key array FNext through
 * NextKey, calls Offer for each row and finishes with TakeInOrder. Key arrays pass between FNext
 * and the heap without copying, so every key must be set again before each Offer.
 */
#include "engine/sql/OrvBestRows.h"

#include <algorithm>
#include <utility>

namespace orv {

// FNext must be initialised after FDescending, whose size NewKeys reads.
TOrvBestRows::TOrvBestRows(size_t capacity, std::vector<bool> descending,
                           TBookmarkOrder bookmarkOrder)
    : FCapacity(capacity),
      FDescending(std::move(descending)),
      FBookmarkOrder(std::move(bookmarkOrder)),
      FNext(NewKeys()) {}

int TOrvBestRows::CompareKeys(const TKeys& a, const TKeys& b) const {
  for (size_t i = 0; i < FDescending.size(); ++i) {
    // Outside three-valued logic NULL is lower than every value and equals NULL, as in an index.
    const TOrvCompareResult result = a[i].Compare(b[i], false, false, false);
    if (result == cmprEqual) continue;
    // With 5 offered against a kept 9 under a descending key, order is -1 and the result 1, so 5
    // comes after 9.
    const int order = result == cmprLower ? -1 : 1;
    return FDescending[i] ? -order : order;
  }
  return 0;
}

bool TOrvBestRows::Before(const TRow& a, const TRow& b) const {
  const int byKeys = CompareKeys(a.Keys, b.Keys);
  if (byKeys != 0) return byKeys < 0;
  return FBookmarkOrder(a.Bookmark, b.Bookmark) < 0;
}

void TOrvBestRows::Offer(const std::function<TBookmark()>& bookmark) {
  if (FCapacity == 0) return;
  const auto before = [this](const TRow& a, const TRow& b) { return Before(a, b); };
  if (FRows.size() < FCapacity) {
    FRows.push_back({std::exchange(FNext, NewKeys()), bookmark()});
    std::push_heap(FRows.begin(), FRows.end(), before);
    return;
  }
  const TRow& last = FRows.front();
  const int byKeys = CompareKeys(FNext, last.Keys);
  if (byKeys > 0) return;
  // Both comparisons with last must finish before pop_heap, which moves another row into the front
  // slot.
  TBookmark mark = bookmark();
  if (byKeys == 0 && FBookmarkOrder(mark, last.Bookmark) >= 0) return;
  std::pop_heap(FRows.begin(), FRows.end(), before);
  TRow& replaced = FRows.back();
  // The keys of the row that leaves are filled again for the next offer.
  std::swap(replaced.Keys, FNext);
  replaced.Bookmark = std::move(mark);
  std::push_heap(FRows.begin(), FRows.end(), before);
}

std::vector<TBookmark> TOrvBestRows::TakeInOrder() {
  // sort_heap needs the same ordering that built the heap.
  std::sort_heap(FRows.begin(), FRows.end(),
                 [this](const TRow& a, const TRow& b) { return Before(a, b); });
  std::vector<TBookmark> marks;
  marks.reserve(FRows.size());
  for (TRow& row : FRows) marks.push_back(std::move(row.Bookmark));
  FRows.clear();
  return marks;
}

}  // namespace orv
