#include "engine/sql/OrvJoinInput.h"

#include <utility>

#include "engine/foundations/OrvExcept.h"

namespace orv {

TOrvCompareResult CompareJoinKey(TOrvJoinInput& drivingInput, TOrvJoinInput& scannedInput,
                                 bool drivingIsLeft, int32_t keyNo, const TOrvVariant& driving,
                                 const TOrvVariant& scanned) {
  try {
    return driving.Compare(scanned, true, false, false);
  } catch (const EOrvException& e) {
    std::string drivingName = drivingInput.GetKeyName(keyNo);
    std::string scannedName = scannedInput.GetKeyName(keyNo);
    if (!drivingIsLeft) std::swap(drivingName, scannedName);
    throw EOrvException(10328, "Cannot compare values for fields: %s, %s. Error: %s",
                        {drivingName, scannedName, e.Message});
  }
}

}  // namespace orv
