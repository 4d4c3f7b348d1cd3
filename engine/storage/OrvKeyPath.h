// TOrvKeyPath: a position in a B-tree, recorded as the path from the root to an entry: one item per
// level (item 0 the root) holding the page, the entry taken on it and the page's entry count when
// the item was recorded. Indexes hand key paths out as opaque index positions; record bitmaps
// number them (GetBitmapRecNoByIndexPosition) and turn numbers back into paths of entry numbers.
//
// A tree has at most MaxLevels levels: recording a deeper item raises 20341, so a damaged file
// cannot make a path run past its items.
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/OrvIndex.h"

namespace orv {

enum TOrvKeyPathPosition : uint8_t {
  kppUnknown,
  kppOnKey,      // an entry equal to the key
  kppBeforeKey,  // no equal entry: the position before which the key belongs
  kppAfterKey,
  kppBOF,
  kppEOF,        // the page has no entries
};

struct TOrvKeyPathItem {
  int32_t PageNo = 0;
  int32_t EntryNo = 0;
  int32_t EntryCount = 0;
};

// The index position the record index hands out.
class TOrvKeyPath : public TOrvIndexPosition {
public:
  static constexpr int32_t MaxLevels = 32;

  TOrvKeyPath() { Clear(); }
  TOrvKeyPath(const TOrvKeyPath&) = default;
  TOrvKeyPath& operator=(const TOrvKeyPath&) = default;

  // Count 0, ItemNo 0.
  void Clear();
  // Count, ItemNo, PositionType, IndexState and the first Count items.
  void Assign(const TOrvKeyPath& keyPath);
  // Writes item ItemNo, then ItemNo and Count each grow by 1; 20341 beyond MaxLevels.
  void AddItem(int32_t pageNo, int32_t entryNo, int32_t entryCount);
  // ItemNo and Count each fall by 1 (20341 on an empty path).
  void DeleteLastItem();
  // Move the level worked on (ItemNo only); 20341 when it would leave 0..MaxLevels-1.
  void IncLevel();
  void DecLevel();
  // The page of item ItemNo (20341 when ItemNo is not a recorded item).
  int32_t GetCurrentPageNo() const;
  void SetCurrentPageNo(int32_t pageNo);
  // Whether one of the recorded items is on that page.
  bool PageExists(int32_t pageNo) const;
  // Key order of two positions taken on the same state of one tree: -1, 0, 1. Paths of other
  // lengths raise 20051, paths through other pages at a level 20052.
  int Compare(const TOrvKeyPath& keyPath) const;
  // The fraction of the tree before the position, from 0 to 1.
  double GetApproxRecNoInPercents() const;
  // The position as a number with one digit per level in base MaxEntriesPerPage + 1, the digit
  // being the entry number plus 1, the root's the most significant. 20344 when the number or a
  // power of the base passes 64 bits, or the base is below 2.
  int64_t GetBitmapRecNoByIndexPosition(int32_t maxEntriesPerPage) const;
  // The inverse: a path of entry numbers (page numbers -1, entry counts 0) resolved later by a
  // descent from the root. RecordNo must be at least 1 (20344).
  void FillItemsByBitmapRecNo(int64_t recordNo, int32_t maxEntriesPerPage);

  const TOrvKeyPathItem& GetItem(int32_t index) const;
  TOrvKeyPathItem& GetItem(int32_t index);

  std::array<TOrvKeyPathItem, MaxLevels> Items{};
  int32_t Count = 0;
  int32_t ItemNo = 0;  // the level worked on: the next item to record, or the level a split or
                       // merge has moved to
  TOrvKeyPathPosition PositionType = kppUnknown;
  int32_t IndexState = 0;
};

// The error of a key path that would pass MaxLevels or leave its items.
[[noreturn]] void RaiseKeyPathTooDeep();

}  // namespace orv
