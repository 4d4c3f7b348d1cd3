#include "engine/sql/OrvBestRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orv {
namespace {

TEST(BestRows, KeepsTheFirstRowsOfTheOrderWhateverTheOrderTheyComeIn) {
  // Keys (K DESC, then bookmark order); the bookmark is the row's number.
  const std::vector<std::pair<int, int>> rows = {{3, 1}, {5, 2}, {3, 3}, {9, 4}, {5, 5},
                                                 {1, 6}, {9, 7}, {5, 8}, {0, 9}};
  const auto order = [](const TBookmark& a, const TBookmark& b) {
    return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
  };
  for (size_t capacity : {0u, 1u, 3u, 4u, 20u}) {
    SCOPED_TRACE(capacity);
    TOrvBestRows best(capacity, {true}, order);
    // Offered from the last row to the first, so ties arrive against their bookmark order.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      best.NextKey(0).SetAsInteger(row->first);
      best.Offer([&] { return TBookmark{static_cast<uint8_t>(row->second)}; });
    }
    std::vector<int> kept;
    for (const TBookmark& mark : best.TakeInOrder()) kept.push_back(mark[0]);
    const std::vector<int> sorted = {4, 7, 2, 5, 8, 1, 3, 6, 9};
    EXPECT_EQ(kept, std::vector<int>(sorted.begin(),
                                     sorted.begin() + std::min(capacity, sorted.size())));
  }
}

}  // namespace
}  // namespace orv
