#include "engine/file/OrvKeptMetadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace orv {
namespace {

// An entry is found only for its file, its session and the settled count it was read at; it goes
// when forgotten, and a full store starts again empty.
TEST(OrvKeptMetadataTest, AnEntryIsFoundOnlyUnderWhatItWasReadUnder) {
  TOrvKeptMetadata kept;
  kept.Keep(7, 0, 41, {1, 2, 3});
  ASSERT_NE(kept.Find(7, 0, 41), nullptr);
  EXPECT_EQ(*kept.Find(7, 0, 41), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(kept.Find(7, 0, 42), nullptr);  // a change settled since
  EXPECT_EQ(kept.Find(7, 1, 41), nullptr);  // another session
  EXPECT_EQ(kept.Find(8, 0, 41), nullptr);  // another table's file
  kept.Keep(7, 0, 42, {4});
  EXPECT_EQ(kept.Find(7, 0, 41), nullptr);
  EXPECT_EQ(*kept.Find(7, 0, 42), std::vector<uint8_t>{4});
  kept.Forget(7);
  EXPECT_EQ(kept.Find(7, 0, 42), nullptr);

  for (int32_t page = 0; page < static_cast<int32_t>(TOrvKeptMetadata::kMaxEntries); ++page) {
    kept.Keep(page, 0, 1, {static_cast<uint8_t>(page)});
  }
  kept.Keep(0, 0, 2, {9});  // a file already kept takes no room
  EXPECT_NE(kept.Find(1, 0, 1), nullptr);
  kept.Keep(100000, 0, 1, {5});
  EXPECT_EQ(kept.Find(1, 0, 1), nullptr);
  EXPECT_NE(kept.Find(100000, 0, 1), nullptr);
}

}  // namespace
}  // namespace orv
