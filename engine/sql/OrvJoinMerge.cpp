/*
 * Joins two inputs that must both come in ascending key order, using a state machine that Step
 * runs until it has a row to give. Compare advances the side with the lower key until the keys
 * meet; Scan then walks the scanned rows of that key, the range, once for each driving row having
 * it. When the scanned side is kept, FlushRange gives the range's rows that no driving row
 * matched, and Drain gives the scanned rows left after the driving input ends.
 */
#include "engine/sql/OrvJoinMerge.h"

#include <utility>

namespace orv {

TOrvJoinMerge::TOrvJoinMerge(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
                             bool drivingIsLeft, bool keepDriving, bool keepScanned,
                             std::function<bool()> condition)
    : TOrvJoinRows(driving, scanned, keyCount, drivingIsLeft, keepDriving, std::move(condition)),
      FKeepScanned(keepScanned),
      FRangeKey(std::make_unique<TOrvVariant[]>(static_cast<size_t>(keyCount))) {}

bool TOrvJoinMerge::First() {
  FDriving.First();
  FScanned.First();
  FPhase = TPhase::Compare;
  FPendingMove = TMove::None;
  FRangeActive = false;
  FRangeMatched.clear();
  return Step();
}

bool TOrvJoinMerge::Next() { return Step(); }

TOrvJoinMerge::TOrder TOrvJoinMerge::Compare(int32_t keyNo, const TOrvVariant& driving,
                                             const TOrvVariant& scanned) {
  // A NULL on either side orders the driving row where it cannot meet the scanned one.
  const int order = CompareKey(FDriving, keyNo, driving, scanned);
  if (order == 0) return TOrder::Equal;
  return order > 0 ? TOrder::DrivingHigher : TOrder::DrivingLower;
}

TOrvJoinMerge::TOrder TOrvJoinMerge::CompareWithScanned() {
  for (int32_t k = 0; k < FKeyCount; ++k) {
    FDriving.GetKeyValue(k, FDrivingValue);
    FScanned.GetKeyValue(k, FScannedValue);
    const TOrder order = Compare(k, FDrivingValue, FScannedValue);
    if (order != TOrder::Equal) return order;
  }
  return TOrder::Equal;
}

TOrvJoinMerge::TOrder TOrvJoinMerge::CompareWithRange() {
  for (int32_t k = 0; k < FKeyCount; ++k) {
    FDriving.GetKeyValue(k, FDrivingValue);
    const TOrder order = Compare(k, FDrivingValue, FRangeKey[static_cast<size_t>(k)]);
    if (order != TOrder::Equal) return order;
  }
  return TOrder::Equal;
}

void TOrvJoinMerge::StartRange() {
  FRangeActive = true;
  // Both inputs stand on equal keys here, so this scanned row is the first of the range. Its key
  // is kept because the cursor will have left the range when the next driving row is compared with
  // it.
  FRangeBegin = FScanned.GetBookmark();
  for (int32_t k = 0; k < FKeyCount; ++k) {
    FScanned.GetKeyValue(k, FScannedValue);
    FRangeKey[static_cast<size_t>(k)].Assign(FScannedValue, true);
  }
  FRangeMatched.clear();
  FRangeLength = 0;
  FRangePos = 0;
  FDrivingMatches = 0;
  FPhase = TPhase::Scan;
}

// Records the move instead of making it, since the caller still has to read the row from both
// cursors; the next Step carries it out.
bool TOrvJoinMerge::Emit(bool drivingNull, bool scannedNull, TMove then) {
  FDrivingNull = drivingNull;
  FScannedNull = scannedNull;
  FPendingMove = then;
  return true;
}

bool TOrvJoinMerge::Step() {
  // The row given last stayed current until now.
  if (FPendingMove == TMove::Driving) FDriving.Next();
  if (FPendingMove == TMove::Scanned) FScanned.Next();
  FPendingMove = TMove::None;
  FDrivingNull = false;
  FScannedNull = false;

  const auto startFlush = [this] {
    FScanned.GotoBookmark(FRangeBegin);
    FRangePos = 0;
    FPhase = TPhase::FlushRange;
  };

  for (;;) {
    switch (FPhase) {
      case TPhase::Done:
        return false;

      case TPhase::Compare:
        if (FDriving.Eof()) {
          // The last driving key's range may still hold unmatched rows, which have to be given
          // before the scanned rows behind it.
          if (FRangeActive && FKeepScanned) {
            startFlush();
          } else {
            FPhase = TPhase::Drain;
          }
          break;
        }
        // Tested before the scanned input's end: with driving keys 5, 5 and scanned keys 5, 5 the
        // first walk reaches that end, yet the second driving row still has two partners.
        if (FRangeActive) {
          if (CompareWithRange() == TOrder::Equal) {
            // The same key again: the range is walked anew for this driving row.
            FScanned.GotoBookmark(FRangeBegin);
            FRangePos = 0;
            FDrivingMatches = 0;
            FPhase = TPhase::Scan;
            break;
          }
          if (FKeepScanned) {
            // The flush walks to just behind the range and clears FRangeActive, so this same
            // driving row is next compared with the scanned row that follows.
            startFlush();
            break;
          }
          // The last walk left the scanned input just behind the range.
          FRangeActive = false;
        }
        if (FScanned.Eof()) {
          if (!FKeepDriving) {
            FPhase = TPhase::Done;
            break;
          }
          return Emit(false, true, TMove::Driving);
        }
        switch (CompareWithScanned()) {
          case TOrder::Equal:
            StartRange();
            break;
          case TOrder::DrivingLower:
            // A driving row with a NULL key also comes here, as it orders lower, and so is given
            // alone or passed over.
            if (FKeepDriving) return Emit(false, true, TMove::Driving);
            FDriving.Next();
            break;
          case TOrder::DrivingHigher:
            if (FKeepScanned) return Emit(true, false, TMove::Scanned);
            FScanned.Next();
            break;
        }
        break;

      case TPhase::Scan: {
        if (FScanned.Eof() || CompareWithScanned() != TOrder::Equal) {
          // The range's length is known only once a walk has run past its last row; FlushRange
          // uses it to know where to stop.
          FRangeLength = FRangePos;
          // Set before the row is given, so the next Step moves the driving input and then tests
          // the new row against this range.
          FPhase = TPhase::Compare;
          if (FDrivingMatches == 0 && FKeepDriving) return Emit(false, true, TMove::Driving);
          FDriving.Next();
          break;
        }
        // Counts every row of the range, also those failing the condition, so that a row has the
        // same index in each walk and in the flush.
        const auto row = static_cast<size_t>(FRangePos++);
        if (ConditionHolds()) {
          ++FDrivingMatches;
          if (FKeepScanned) {
            if (FRangeMatched.size() <= row) FRangeMatched.resize(row + 1, false);
            FRangeMatched[row] = true;
          }
          return Emit(false, false, TMove::Scanned);
        }
        FScanned.Next();
        break;
      }

      case TPhase::FlushRange: {
        if (FRangePos >= FRangeLength) {
          FRangeActive = false;
          FRangeMatched.clear();
          FPhase = TPhase::Compare;
          break;
        }
        const auto row = static_cast<size_t>(FRangePos++);
        // The flags reach only as far as the last matched row. In a range of three where just the
        // second matched they are false, true, and rows 0 and 2 are given here.
        if (row >= FRangeMatched.size() || !FRangeMatched[row]) {
          return Emit(true, false, TMove::Scanned);
        }
        FScanned.Next();
        break;
      }

      case TPhase::Drain:
        // The cursor already stands on the first scanned row not yet dealt with, so draining goes
        // on from there without a seek.
        if (!FKeepScanned || FScanned.Eof()) {
          FPhase = TPhase::Done;
          break;
        }
        return Emit(true, false, TMove::Scanned);
    }
  }
}

}  // namespace orv
