/*
 * Checks the arithmetic and the refusals of key paths on made-up page numbers, with no tree behind
 * them: key order, approximate position, conversion to bitmap numbers and back, and the limit on
 * levels.
 */
#include "engine/storage/OrvKeyPath.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

TOrvKeyPath Path(std::initializer_list<TOrvKeyPathItem> items) {
  TOrvKeyPath path;
  for (const TOrvKeyPathItem& item : items)
    path.AddItem(item.PageNo, item.EntryNo, item.EntryCount);
  return path;
}

TEST(KeyPathTest, ComparesPositionsOfOneTreeInKeyOrder) {
  const TOrvKeyPath a = Path({{0, 1, 4}, {7, 3, 40}});
  EXPECT_EQ(a.Compare(Path({{0, 1, 4}, {7, 3, 40}})), 0);
  EXPECT_EQ(a.Compare(Path({{0, 1, 4}, {7, 9, 40}})), -1);
  // The root entries differ (1 against 0), which settles the order before the pages 7 and 5 one
  // level down could raise 20052.
  EXPECT_EQ(a.Compare(Path({{0, 0, 4}, {5, 30, 40}})), 1);
  EXPECT_EQ(NativeErrorOf([&] { a.Compare(Path({{0, 1, 4}, {7, 3, 40}, {9, 0, 2}})); }), 20051);
  EXPECT_EQ(NativeErrorOf([&] { a.Compare(Path({{0, 1, 4}, {8, 3, 40}})); }), 20052);
}

TEST(KeyPathTest, ApproximatePositionIsTheFractionBefore) {
  // A quarter of the tree lies before root entry 1 of 4, and 10 of the 40 entries on the next page
  // add a quarter of a quarter: 0.25 + 0.0625 = 0.3125.
  EXPECT_DOUBLE_EQ(Path({{0, 1, 4}, {7, 10, 40}}).GetApproxRecNoInPercents(), 0.3125);
  EXPECT_DOUBLE_EQ(TOrvKeyPath().GetApproxRecNoInPercents(), 0);
}

TEST(KeyPathTest, BitmapNumbersHaveOneDigitPerLevel) {
  // The base is 99 + 1 = 100 and the digits are 2 + 1 and 5 + 1, so the number is 3 * 100 + 6 =
  // 306.
  EXPECT_EQ(Path({{0, 2, 10}, {3, 5, 10}}).GetBitmapRecNoByIndexPosition(99), 306);
  TOrvKeyPath back;
  back.FillItemsByBitmapRecNo(306, 99);
  ASSERT_EQ(back.Count, 2);
  EXPECT_EQ(back.ItemNo, 0);
  EXPECT_EQ(back.Items[0].EntryNo, 2);
  EXPECT_EQ(back.Items[1].EntryNo, 5);
  EXPECT_EQ(back.Items[0].PageNo, -1);
  EXPECT_EQ(back.Items[1].PageNo, -1);
}

TEST(KeyPathTest, BitmapNumbersBeyondSixtyFourBitsAreRefused) {
  // Base 65536: three levels of large digits fit, a fourth passes 2^63.
  TOrvKeyPath deep;
  for (int level = 0; level < 3; ++level) deep.AddItem(level, 65534, 65535);
  // Each digit is 65534 + 1 = 65535, the largest in base 65536, so three of them fill 48 bits with
  // ones.
  EXPECT_EQ(deep.GetBitmapRecNoByIndexPosition(65535), (int64_t{1} << 48) - 1);
  deep.AddItem(3, 65534, 65535);
  EXPECT_EQ(NativeErrorOf([&] { deep.GetBitmapRecNoByIndexPosition(65535); }), 20344);
  EXPECT_EQ(NativeErrorOf([&] { deep.GetBitmapRecNoByIndexPosition(0); }), 20344);
  EXPECT_EQ(NativeErrorOf([&] { deep.FillItemsByBitmapRecNo(0, 99); }), 20344);
  // Base 2 needs 63 digits for the largest number: more levels than a tree has.
  EXPECT_EQ(NativeErrorOf([&] { deep.FillItemsByBitmapRecNo(INT64_MAX, 1); }), 20341);
}

TEST(KeyPathTest, PathsStopAtThirtyTwoLevels) {
  TOrvKeyPath path;
  for (int level = 0; level < TOrvKeyPath::MaxLevels; ++level) path.AddItem(level, 0, 1);
  // Items 0 to 31 are taken, so this would be the 33rd.
  EXPECT_EQ(NativeErrorOf([&] { path.AddItem(99, 0, 1); }), 20341);
  EXPECT_TRUE(path.PageExists(31));
  EXPECT_FALSE(path.PageExists(32));
  TOrvKeyPath empty;
  EXPECT_EQ(NativeErrorOf([&] { empty.DeleteLastItem(); }), 20341);
  EXPECT_EQ(NativeErrorOf([&] { empty.DecLevel(); }), 20341);
  EXPECT_EQ(NativeErrorOf([&] { empty.GetCurrentPageNo(); }), 20341);
}

}  // namespace
}  // namespace orv
