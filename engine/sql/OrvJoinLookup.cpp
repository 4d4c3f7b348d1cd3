#include "engine/sql/OrvJoinLookup.h"

#include <algorithm>
#include <utility>

namespace orv {

TOrvJoinLookup::TOrvJoinLookup(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
                               bool drivingIsLeft, bool keepDriving,
                               std::function<bool()> condition)
    : TOrvJoinRows(driving, scanned, keyCount, drivingIsLeft, keepDriving, std::move(condition)),
      FDrivingKey(std::make_unique<TOrvVariant[]>(static_cast<size_t>(keyCount))) {}

void TOrvJoinLookup::LoadScanned() {
  FKeys.clear();
  FBookmarks.clear();
  FBookmarkStart.assign(1, 0);
  FOrder.clear();
  const auto keyCount = static_cast<size_t>(FKeyCount);
  TOrvVariant value;
  for (FScanned.First(); !FScanned.Eof(); FScanned.Next()) {
    bool keyed = true;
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
  FCurrentEntry = SIZE_MAX;
  if (keyCount == 0) return;
  const auto less = [this](size_t a, size_t b) { return CompareEntries(a, b) < 0; };
  if (!std::is_sorted(FOrder.begin(), FOrder.end(), less)) {
    std::stable_sort(FOrder.begin(), FOrder.end(), less);
  }
}

int TOrvJoinLookup::CompareEntries(size_t a, size_t b) {
  const auto keyCount = static_cast<size_t>(FKeyCount);
  for (size_t k = 0; k < keyCount; ++k) {
    const int order = CompareKey(FScanned, static_cast<int32_t>(k), FKeys[a * keyCount + k],
                                 FKeys[b * keyCount + k]);
    if (order != 0) return order;
  }
  return 0;
}

int TOrvJoinLookup::CompareDriving(size_t entry) {
  const auto keyCount = static_cast<size_t>(FKeyCount);
  for (size_t k = 0; k < keyCount; ++k) {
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
    if (value.IsNull()) return;
  }
  const auto begin = std::partition_point(FOrder.begin(), FOrder.end(),
                                          [this](size_t e) { return CompareDriving(e) > 0; });
  // The range is walked whole anyway, so its end is found by walking it: one comparison for a
  // unique key.
  FPos = static_cast<size_t>(begin - FOrder.begin());
  FEnd = FPos;
  while (FEnd < FOrder.size() && CompareDriving(FOrder[FEnd]) == 0) ++FEnd;
}

void TOrvJoinLookup::GotoEntry(size_t entry) {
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

bool TOrvJoinLookup::Next() { return !FDone && Step(); }

bool TOrvJoinLookup::Step() {
  FScannedNull = false;
  while (!FDriving.Eof()) {
    while (FPos < FEnd) {
      GotoEntry(FOrder[FPos++]);
      if (ConditionHolds()) {
        ++FMatches;
        return true;
      }
    }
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
