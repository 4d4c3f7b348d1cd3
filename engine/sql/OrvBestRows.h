// TOrvBestRows: the first n rows of an order, chosen while the rows are read in any order, so
// that TOP n over an order no index serves reads the rows once and sorts only the n it keeps.
//
// Each row offered brings its sort keys (values compared as an index compares them: NULL lowest,
// a descending key reversed) and, when asked, its bookmark; rows of equal keys are ordered by
// their bookmarks through the caller's comparison (the table's record order, which is how an
// index orders equal keys). A row enters while fewer than n are kept, or when it comes before the
// last of them, which then leaves. The kept rows come out in order.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "platform/data/DataSet.h"

namespace orv {

class TOrvBestRows {
public:
  // -1, 0 or 1 as the first bookmark's row comes before, with or after the second's.
  using TBookmarkOrder = std::function<int(const TBookmark&, const TBookmark&)>;

  // Keeps at most capacity rows of keyCount sort keys; descending[i] reverses key i.
  TOrvBestRows(size_t capacity, std::vector<bool> descending, TBookmarkOrder bookmarkOrder);

  // Key i of the next row to offer, which the caller sets before Offer.
  TOrvVariant& NextKey(size_t i) { return FNext[i]; }
  // Offers the row whose keys were set; bookmark gives the row's bookmark, asked only when the
  // row is kept or ties with the last kept row.
  void Offer(const std::function<TBookmark()>& bookmark);
  // The bookmarks of the kept rows, first row first; nothing is kept afterwards.
  std::vector<TBookmark> TakeInOrder();

private:
  using TKeys = std::unique_ptr<TOrvVariant[]>;
  struct TRow {
    TKeys Keys;
    TBookmark Bookmark;
  };
  // -1, 0 or 1 as keys a come before, with or after keys b in the order.
  int CompareKeys(const TKeys& a, const TKeys& b) const;
  bool Before(const TRow& a, const TRow& b) const;
  TKeys NewKeys() const { return std::make_unique<TOrvVariant[]>(FDescending.size()); }

  size_t FCapacity;
  std::vector<bool> FDescending;
  TBookmarkOrder FBookmarkOrder;
  TKeys FNext;
  // A heap whose front is the last of the kept rows in the order.
  std::vector<TRow> FRows;
};

}  // namespace orv
