/*
 * Builds each message completely in the initialiser list, because the base Exception receives it
 * as one finished string.
 */
#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {
constexpr std::string_view kNativeErrorText = " - Native error: ";
}

EOrvException::EOrvException(int32_t nativeErrorCode, std::string_view errorMsg)
    : Exception(std::string(errorMsg) + std::string(kNativeErrorText) +
                Format("%.5d", {nativeErrorCode})),
      NativeError(nativeErrorCode) {}

// Catches the formatter's own exception, so that arguments which do not fit cannot replace the
// engine error being raised; its native code still reaches the caller.
static std::string ComposeFormatted(std::string_view errorMsg, std::span<const TVarRec> args) {
  try {
    return Format(errorMsg, args);
  } catch (const Exception&) {
    return std::string(errorMsg) + " Arguments are invalid!";
  }
}

EOrvException::EOrvException(int32_t nativeErrorCode, std::string_view errorMsg,
                             std::span<const TVarRec> args)
    : Exception(ComposeFormatted(errorMsg, args) + std::string(kNativeErrorText) +
                Format("%5d", {nativeErrorCode})),
      NativeError(nativeErrorCode) {}

}  // namespace orv
