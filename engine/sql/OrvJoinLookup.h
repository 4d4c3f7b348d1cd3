// TOrvJoinLookup: a join's rows found by looking each driving row's key up among the scanned
// input's rows, for a join whose scanned side is not kept (inner, and the outer joins whose kept
// side drives). First reads the scanned input once, in whatever order it gives: the key values
// and bookmark of each row whose key holds no NULL (such a row never matches), ordered by key,
// stably (rows of one key keep the input's order; an input already in key order is not sorted).
// The driving input is then read once in its own order, unsorted: each driving row is paired with
// every scanned row of its key whose condition holds, in that order, and given alone (the scanned
// side NULL) when it has none and its side is kept. A NULL driving key has no partner.
//
// The rows are those of TOrvJoinMerge over the same inputs; the order differs: the driving
// input's order, then the scanned input's within a key, where the merge gives key order.
//
// A key column whose scanned values are all of one integer, date or time type is also held as
// numbers: a driving value of that type is compared with them directly, as the comparison of two
// such values orders them; any other value takes the general comparison.
//
// Memory: one entry per scanned row with a key (its key values, its bookmark, and at most two
// numbers per key column).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvJoinInput.h"

namespace orv {

class TOrvJoinLookup : public TOrvJoinRows {
public:
  // The arguments are TOrvJoinRows's.
  TOrvJoinLookup(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
                 bool drivingIsLeft, bool keepDriving, std::function<bool()> condition);

  // Two key values that cannot be compared raise 10328 "Cannot compare values for fields: %s,
  // %s. Error: %s".
  bool First() override;
  bool Next() override;
  bool DrivingNull() const override { return false; }
  bool ScannedNull() const override { return FScannedNull; }

private:
  // Reads the scanned input's keyed rows into the entries, in key order.
  void LoadScanned();
  // Entry a's key against entry b's: negative, zero or positive.
  int CompareEntries(size_t a, size_t b);
  // The driving row's key against the entry's: negative, zero or positive.
  int CompareDriving(size_t entry);
  // Marks the key columns whose entries all hold one integer, date or time type and keeps their
  // numbers.
  void LoadOrdinals();
  // The equal range of the current driving row's key, in FPos and FEnd.
  void FindRange();
  // Moves the scanned input to the entry's row (nothing when it stands there).
  void GotoEntry(size_t entry);
  bool Step();

  // The scanned rows with a key: entry i's keys are FKeys[i * FKeyCount ...], its bookmark
  // FBookmarks[FBookmarkStart[i] ... FBookmarkStart[i + 1]); FOrder lists the entries by key.
  std::deque<TOrvVariant> FKeys;
  // Per key column: the one integer, date or time type of every entry's value, else bftUnknown;
  // FOrdinals[i * FKeyCount + k] the number of entry i's value where column k has one.
  std::vector<TOrvBaseFieldType> FOrdinalType;
  std::vector<int64_t> FOrdinals;
  // For a key of one such column: its numbers in FOrder's order, searched directly.
  std::vector<int64_t> FOrderedNumbers;
  std::vector<uint8_t> FBookmarks;
  std::vector<size_t> FBookmarkStart;
  std::vector<size_t> FOrder;

  std::unique_ptr<TOrvVariant[]> FDrivingKey;  // the current driving row's key
  // Per key column: the driving value is of the column's ordinal type, and its number.
  std::vector<uint8_t> FDrivingIsOrdinal;
  std::vector<int64_t> FDrivingOrdinal;
  size_t FPos = 0;            // the next position of FOrder to try for the driving row
  size_t FEnd = 0;            // the end of its equal range
  int64_t FMatches = 0;       // partners given to the driving row
  bool FAloneGiven = false;   // the driving row was given without partner
  bool FScannedNull = false;
  bool FDone = true;
  size_t FCurrentEntry = SIZE_MAX;  // the entry the scanned input stands on
  TBookmark FBookmark;              // scratch
};

}  // namespace orv
