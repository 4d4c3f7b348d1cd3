// The two sides of a join as its row-pairing strategies read them (TOrvJoinMerge,
// TOrvJoinLookup): TOrvJoinInput is one executed input with the join's key columns, and
// TOrvJoinRows the stream of joined rows a strategy gives, with what every strategy is given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundations/OrvVariant.h"
#include "platform/data/DataSet.h"

namespace orv {

// One input as a strategy reads it: a cursor over its rows (in ascending key order where the
// strategy asks for it). The strategy keeps the cursor where the row it gives is, until the next
// step.
class TOrvJoinInput {
public:
  virtual ~TOrvJoinInput() = default;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() = 0;
  virtual TBookmark GetBookmark() = 0;
  virtual void GotoBookmark(const TBookmark& bookmark) = 0;
  // The current row's value of key column keyNo, and that column's name (for errors).
  virtual void GetKeyValue(int32_t keyNo, TOrvVariant& value) = 0;
  virtual std::string GetKeyName(int32_t keyNo) = 0;
};

// The joined rows: both inputs stand on the current row's sides, and a side without a partner
// reads NULL.
class TOrvJoinRows {
public:
  virtual ~TOrvJoinRows() = default;
  // Moves to the first row (False when there is none) and to the next one.
  virtual bool First() = 0;
  virtual bool Next() = 0;
  // The current row has no partner on that side: its columns read NULL.
  virtual bool DrivingNull() const = 0;
  virtual bool ScannedNull() const = 0;

protected:
  // drivingIsLeft says which input the driving one is (it orders the names of 10328).
  // keepDriving gives the driving rows without partner. condition, when set, must hold for a
  // pair; it reads the inputs' current rows. The inputs must outlive the rows.
  TOrvJoinRows(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
               bool drivingIsLeft, bool keepDriving, std::function<bool()> condition);

  // Key keyNo of a row of input (the driving input, or the scanned one when two scanned rows are
  // ordered) against a scanned row's: negative, zero or positive. A NULL never equals: a NULL
  // value orders lower, a NULL scanned value alone higher. Two values that cannot be compared
  // raise 10328 "Cannot compare values for fields: %s, %s. Error: %s", the left input's column
  // named first.
  int CompareKey(TOrvJoinInput& input, int32_t keyNo, const TOrvVariant& value,
                 const TOrvVariant& scanned);
  // The pair the inputs stand on passes the join condition (any pair, without one).
  bool ConditionHolds() const { return !FCondition || FCondition(); }

  TOrvJoinInput& FDriving;
  TOrvJoinInput& FScanned;
  int32_t FKeyCount;
  bool FDrivingIsLeft;
  bool FKeepDriving;

private:
  std::function<bool()> FCondition;
};

}  // namespace orv
