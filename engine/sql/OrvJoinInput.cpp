/*
 * Stores the arguments common to the join strategies and turns a variant comparison into the sign
 * they order and match keys by.
 */
#include "engine/sql/OrvJoinInput.h"

#include <utility>

#include "engine/foundations/OrvExcept.h"

namespace orv {

TOrvJoinRows::TOrvJoinRows(TOrvJoinInput& driving, TOrvJoinInput& scanned, int32_t keyCount,
                           bool drivingIsLeft, bool keepDriving, std::function<bool()> condition)
    : FDriving(driving),
      FScanned(scanned),
      FKeyCount(keyCount),
      FDrivingIsLeft(drivingIsLeft),
      FKeepDriving(keepDriving),
      FCondition(std::move(condition)) {}

int TOrvJoinRows::CompareKey(TOrvJoinInput& input, int32_t keyNo, const TOrvVariant& value,
                             const TOrvVariant& scanned) {
  TOrvCompareResult result;
  try {
    result = value.Compare(scanned, true, false, false);
  } catch (const EOrvException& e) {
    std::string name = input.GetKeyName(keyNo);
    std::string scannedName = FScanned.GetKeyName(keyNo);
    // name comes from input and scannedName from FScanned, so they are swapped when the driving
    // input is the right one; for two scanned rows both are the same.
    if (!FDrivingIsLeft) std::swap(name, scannedName);
    throw EOrvException(10328, "Cannot compare values for fields: %s, %s. Error: %s",
                        {name, scannedName, e.Message});
  }
  switch (result) {
    case cmprEqual:
      return 0;
    case cmprGreater:
    case cmprRightNull:
      return 1;
    // Two NULLs give -1 whichever comes first, so a sort by this needs NULL keys left out
    // beforehand, as TOrvJoinLookup::LoadScanned does.
    default:  // lower, a NULL value, two NULLs
      return -1;
  }
}

}  // namespace orv
