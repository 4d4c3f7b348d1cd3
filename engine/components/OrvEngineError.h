// EOrvEngineError: the error a dataset raises when the engine cursor reports a failed record
// operation (add, update, delete, cancel). It carries the cursor's result code, the text chosen
// from it, and the message "Orvantis Engine Error # <code> <text>". It is a database error of the
// data-set framework, so the datasets' error events see it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/DatabaseError.h"

namespace orv {

class EOrvEngineError : public EDatabaseError {
public:
  // The text is used for code -8 (an error the cursor caught, passed on as its message) only;
  // every other code has its own text, empty for a code the cursor never gives.
  EOrvEngineError(int32_t errorCode, std::string_view errMessage);

  int32_t ErrorCode() const { return FErrorCode; }
  const std::string& ErrorMessage() const { return FErrorMessage; }

private:
  int32_t FErrorCode;
  std::string FErrorMessage;
};

// Raises EOrvEngineError built from the code and the text.
[[noreturn]] void RaiseEngineError(int32_t errorCode, std::string_view errMessage);
// Nothing for code 0; RaiseEngineError for any other.
void CheckEngineResult(int32_t errorCode, std::string_view errMessage);

}  // namespace orv
