/*
 * Turns the cursor's integer results into exceptions. CheckEngineResult lets 0 pass and hands any
 * other code to RaiseEngineError, whose exception takes its text from a table, or from the caller
 * for -8. A code outside -13 to -1 still raises, with an empty text after its number.
 */
#include "engine/components/OrvEngineError.h"

#include <array>

namespace orv {

namespace {

// The texts of the cursor's result codes -1 .. -13; -8 takes the caught error's text instead.
constexpr std::array<const char*, 13> RecordErrorTexts = {
    "Error adding record",
    "Error updating record",
    "Error deleting record",
    "Error updating record - record was modified by another process",
    "Error deleting record - record was modified by another process",
    "Error updating record - record was deleted by another process",
    "Error deleting record - record was deleted by another process",
    nullptr,
    "Cannot update record in temporary mode",
    "Cannot delete record in temporary mode",
    "Cannot cancel operation in temporary mode",
    "Record is locked",
    "Table is locked",
};

std::string ErrorText(int32_t errorCode, std::string_view errMessage) {
  if (errorCode == -8) return std::string(errMessage);
  // Code -1 reads entry 0 and -13 reads entry 12. The test for -8 must come first, since that
  // entry is null and a string cannot be made from it.
  if (errorCode >= -13 && errorCode <= -1) return RecordErrorTexts[-errorCode - 1];
  return {};
}

}  // namespace

EOrvEngineError::EOrvEngineError(int32_t errorCode, std::string_view errMessage)
    : EDatabaseError(""), FErrorCode(errorCode), FErrorMessage(ErrorText(errorCode, errMessage)) {
  Message = "Orvantis Engine Error # " + std::to_string(errorCode) + " " + FErrorMessage;
}

void RaiseEngineError(int32_t errorCode, std::string_view errMessage) {
  throw EOrvEngineError(errorCode, errMessage);
}

void CheckEngineResult(int32_t errorCode, std::string_view errMessage) {
  if (errorCode != 0) RaiseEngineError(errorCode, errMessage);
}

}  // namespace orv
