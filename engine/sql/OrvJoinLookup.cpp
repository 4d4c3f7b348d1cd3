/*
 * Joins by binary search over an in-memory index of the scanned input. First() builds that index,
 * then FindRange sets FPos and FEnd to the entries matching the current driving row, and Step
 * walks them, seeking the scanned input to each so that the condition and the caller can read its
 * columns. Sorting touches only FOrder; keys, numbers and bookmarks stay in load order and are
 * reached through entry numbers. Every First() reads the scanned input again.
 */
#include "engine/sql/OrvJoinLookup.h"

#include <algorithm>
#include <utility>

#include "engine/foundations/OrvConverts.h"

namespace orv {

namespace {

// The number a whole value of type, an integer, date or time type, is ordered by (False for a
// value of another type, NULL or cut short).
bool ReadOrdinal(const TOrvVariant& value, TOrvBaseFieldType type, int64_t& number) {
  const int32_t size = OrdinalSize(type);
  // A negative data size passes; a stated size below the type's is refused, so that LoadOrdinal
  // does not read beyond a short value.
  if (size == 0 || value.IsNull() || value.GetDataType() != type || !value.GetPData() ||
      (value.GetDataSize() >= 0 && value.GetDataSize() < size)) {
    return false;
  }
  number = LoadOrdinal(value.GetPData(), type);
  return true;
}

// Compares instead of subtracting, because the difference of two int64_t values can overflow.
int CompareNumbers(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

TOrvJoinLookup::TOrvJoinLookup(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
                               bool drivingIsLeft, bool keepDriving,
                               std::function<bool()> condition)
    : TOrvJoinRows(driving, scanned, keyCount, drivingIsLeft, keepDriving, std::move(condition)),
      FDrivingKey(std::make_unique<TOrvVariant[]>(static_cast<size_t>(keyCount))),
      FDrivingIsOrdinal(static_cast<size_t>(keyCount), 0),
      FDrivingOrdinal(static_cast<size_t>(keyCount), 0) {}

void TOrvJoinLookup::LoadScanned() {
  FKeys.clear();
  FBookmarks.clear();
  // The leading 0 gives every entry both a start and an end: two bookmarks of 8 bytes make this 0,
  // 8, 16.
  FBookmarkStart.assign(1, 0);
  FOrder.clear();
  FOrderedNumbers.clear();
  const auto keyCount = static_cast<size_t>(FKeyCount);
  TOrvVariant value;
  for (FScanned.First(); !FScanned.Eof(); FScanned.Next()) {
    bool keyed = true;
    // All key columns are tested before any is stored; a NULL found in the second column after
    // storing the first would shift every later entry * keyCount index.
    for (int32_t k = 0; k < FKeyCount && keyed; ++k) {
      FScanned.GetKeyValue(k, value);
      keyed = !value.IsNull();
    }
    if (!keyed) continue;
    for (int32_t k = 0; k < FKeyCount; ++k) {
      FScanned.GetKeyValue(k, value);
      FKeys.emplace_back().Assign(value, true);
    }
    const TBookmark bookmark = FScanned.GetBookmark();
    FBookmarks.insert(FBookmarks.end(), bookmark.begin(), bookmark.end());
    FBookmarkStart.push_back(FBookmarks.size());
    FOrder.push_back(FOrder.size());
  }
  // The scanned input now stands at its end and entry numbers have new meanings, so GotoEntry must
  // not skip its first seek.
  FCurrentEntry = SIZE_MAX;
  // Has to come before the sort, since CompareEntries reads the column types and numbers set here.
  LoadOrdinals();
  // Without key columns CompareDriving gives 0 for every entry, so each driving row's range is the
  // whole of FOrder in input order.
  if (keyCount == 0) return;
  const auto less = [this](size_t a, size_t b) { return CompareEntries(a, b) < 0; };
  if (!std::is_sorted(FOrder.begin(), FOrder.end(), less)) {
    std::stable_sort(FOrder.begin(), FOrder.end(), less);
  }
  // Scanned keys 7, 3, 7 give FOrder 1, 0, 2 and FOrderedNumbers 3, 7, 7, so a position found in
  // the numbers is also a position in FOrder.
  if (keyCount == 1 && FOrdinalType[0] != bftUnknown) {
    for (size_t entry : FOrder) FOrderedNumbers.push_back(FOrdinals[entry]);
  }
}

void TOrvJoinLookup::LoadOrdinals() {
  const auto keyCount = static_cast<size_t>(FKeyCount);
  const size_t count = FOrder.size();
  FOrdinalType.assign(keyCount, bftUnknown);
  FOrdinals.assign(count * keyCount, 0);
  if (count == 0) return;
  for (size_t k = 0; k < keyCount; ++k) {
    // The first entry's type is the candidate. One value of another type leaves the column at
    // bftUnknown, and the numbers already written for it are then not read.
    const TOrvBaseFieldType type = FKeys[k].GetDataType();
    bool all = true;
    for (size_t i = 0; i < count && all; ++i) {
      all = ReadOrdinal(FKeys[i * keyCount + k], type, FOrdinals[i * keyCount + k]);
    }
    if (all) FOrdinalType[k] = type;
  }
}

int TOrvJoinLookup::CompareEntries(size_t a, size_t b) {
  const auto keyCount = static_cast<size_t>(FKeyCount);
  for (size_t k = 0; k < keyCount; ++k) {
    if (FOrdinalType[k] != bftUnknown) {
      const int order = CompareNumbers(FOrdinals[a * keyCount + k], FOrdinals[b * keyCount + k]);
      if (order != 0) return order;
      continue;
    }
    const int order = CompareKey(FScanned, static_cast<int32_t>(k), FKeys[a * keyCount + k],
                                 FKeys[b * keyCount + k]);
    if (order != 0) return order;
  }
  return 0;
}

int TOrvJoinLookup::CompareDriving(size_t entry) {
  const auto keyCount = static_cast<size_t>(FKeyCount);
  for (size_t k = 0; k < keyCount; ++k) {
    if (FDrivingIsOrdinal[k]) {
      const int order = CompareNumbers(FDrivingOrdinal[k], FOrdinals[entry * keyCount + k]);
      if (order != 0) return order;
      continue;
    }
    const int order = CompareKey(FDriving, static_cast<int32_t>(k), FDrivingKey[k],
                                 FKeys[entry * keyCount + k]);
    if (order != 0) return order;
  }
  return 0;
}

void TOrvJoinLookup::FindRange() {
  FMatches = 0;
  FAloneGiven = false;
  FPos = FEnd = 0;
  if (FDriving.Eof()) return;
  for (int32_t k = 0; k < FKeyCount; ++k) {
    TOrvVariant& value = FDrivingKey[static_cast<size_t>(k)];
    FDriving.GetKeyValue(k, value);
    // Leaves the range empty with no matches, so Step gives the row alone or passes over it.
    if (value.IsNull()) return;
    const auto column = static_cast<size_t>(k);
    FDrivingIsOrdinal[column] =
        FOrdinalType[column] != bftUnknown &&
        ReadOrdinal(value, FOrdinalType[column], FDrivingOrdinal[column]);
  }
  if (!FOrderedNumbers.empty() && FDrivingIsOrdinal[0]) {
    // A driving 7 against 3, 7, 7 gives FPos 1 and FEnd 3.
    const auto range =
        std::equal_range(FOrderedNumbers.begin(), FOrderedNumbers.end(), FDrivingOrdinal[0]);
    FPos = static_cast<size_t>(range.first - FOrderedNumbers.begin());
    FEnd = static_cast<size_t>(range.second - FOrderedNumbers.begin());
    return;
  }
  // Entries with keys below the driving one compare as positive and stand first in FOrder, so this
  // finds the first entry that is not below it.
  const auto begin = std::partition_point(FOrder.begin(), FOrder.end(),
                                          [this](size_t e) { return CompareDriving(e) > 0; });
  // The range is walked whole anyway, so its end is found by walking it: one comparison for a
  // unique key.
  FPos = static_cast<size_t>(begin - FOrder.begin());
  FEnd = FPos;
  while (FEnd < FOrder.size() && CompareDriving(FOrder[FEnd]) == 0) ++FEnd;
}

void TOrvJoinLookup::GotoEntry(size_t entry) {
  // Relies on nothing else moving the scanned input between steps; driving rows that share a
  // single partner then need no new seek.
  if (entry == FCurrentEntry) return;
  FBookmark.assign(FBookmarks.begin() + static_cast<std::ptrdiff_t>(FBookmarkStart[entry]),
                   FBookmarks.begin() + static_cast<std::ptrdiff_t>(FBookmarkStart[entry + 1]));
  FScanned.GotoBookmark(FBookmark);
  FCurrentEntry = entry;
}

bool TOrvJoinLookup::First() {
  LoadScanned();
  FDone = false;
  FDriving.First();
  FindRange();
  return Step();
}

// FDone starts as true, so a call before First() gives False without touching the inputs.
bool TOrvJoinLookup::Next() { return !FDone && Step(); }

bool TOrvJoinLookup::Step() {
  FScannedNull = false;
  while (!FDriving.Eof()) {
    while (FPos < FEnd) {
      // FPos moves on before the condition is tested, so the next Step resumes at the following
      // entry whether or not this pair was given.
      GotoEntry(FOrder[FPos++]);
      if (ConditionHolds()) {
        ++FMatches;
        return true;
      }
    }
    // The driving input stays on a row given alone until the next Step, where FMatches is still 0;
    // without FAloneGiven the same row would be given again without end.
    if (FMatches == 0 && FKeepDriving && !FAloneGiven) {
      FAloneGiven = true;
      FScannedNull = true;
      return true;
    }
    FDriving.Next();
    FindRange();
  }
  FDone = true;
  return false;
}

}  // namespace orv
