// TOrvJoinMerge: the row-by-row merge of a join's two inputs, each read in ascending key order
// (NULL lowest). One input drives (the left one; the right one of a right outer join), the other
// is scanned. For each driving row the run of scanned rows whose key equals the driving key (the
// equal range, remembered by a bookmark at its first row) is walked and every row of it that
// passes the join condition is paired with the driving row; the next driving row with the same
// key walks the range again. A range begins at the first scanned row of the key, whatever the
// condition says, so every driving row sees every partner.
//
// The rows given are those of the nested loop: each pair of equal non-NULL keys whose condition
// holds, and, when a side is kept (outer joins), each row of that side without such a pair, once,
// with the other side NULL. A NULL key never matches. Without key columns every scanned row is in
// the range of every driving row (a nested loop, a cross join without a condition).
//
// Memory: one flag per row of the current equal range, only when the scanned side is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvJoinInput.h"
#include "platform/data/DataSet.h"

namespace orv {

class TOrvJoinMerge : public TOrvJoinRows {
public:
  // The arguments are TOrvJoinRows's; keepScanned gives the scanned rows without partner too.
  TOrvJoinMerge(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
                bool drivingIsLeft, bool keepDriving, bool keepScanned,
                std::function<bool()> condition);

  // Moves to the first row (False when there is none) and to the next one. Two key values that
  // cannot be compared raise 10328 "Cannot compare values for fields: %s, %s. Error: %s".
  bool First() override;
  bool Next() override;
  bool Eof() const { return FPhase == TPhase::Done; }
  bool DrivingNull() const override { return FDrivingNull; }
  bool ScannedNull() const override { return FScannedNull; }

private:
  enum class TPhase : uint8_t {
    Compare,     // the driving row meets the scanned row (or the remembered range)
    Scan,        // the driving row walks its equal range
    FlushRange,  // the scanned rows of the finished range that found no partner are given
    Drain,       // the driving input is done: the scanned rows left are given
    Done
  };
  enum class TOrder : uint8_t { DrivingLower, Equal, DrivingHigher };
  enum class TMove : uint8_t { None, Driving, Scanned };

  // The driving key against the scanned row's key; NULLs order lowest and never equal.
  TOrder CompareWithScanned();
  // The driving key against the first key of the remembered range.
  TOrder CompareWithRange();
  TOrder Compare(int32_t keyNo, const TOrvVariant& driving, const TOrvVariant& scanned);
  void StartRange();
  bool Emit(bool drivingNull, bool scannedNull, TMove then);
  bool Step();

  bool FKeepScanned;

  TPhase FPhase = TPhase::Done;
  TMove FPendingMove = TMove::None;  // done at the next step, once the row has been read
  bool FDrivingNull = false;
  bool FScannedNull = false;

  bool FRangeActive = false;       // a range is remembered
  TBookmark FRangeBegin;           // its first scanned row
  std::unique_ptr<TOrvVariant[]> FRangeKey;  // the scanned key of that row
  int64_t FRangeLength = 0;        // its rows, known once a driving row has walked it
  int64_t FRangePos = 0;           // the row of the range being scanned (or flushed)
  std::vector<bool> FRangeMatched;  // per range row: a partner was found (kept scanned side)
  int64_t FDrivingMatches = 0;     // partners of the current driving row
  TOrvVariant FDrivingValue, FScannedValue;  // scratch
};

}  // namespace orv
