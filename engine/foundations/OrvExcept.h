// EOrvException: every failure the engine detects itself. It carries the native error code of the
// place that detected it, and the composed message ends with that code:
//   text + " - Native error: " + code.
// Codes lie in three bands: 10000-10999 argument and state checks and the engine's stream I/O;
// 20000-20999 integrity and concurrency of stored data; 30000-30999 memory, values, types,
// constraints and operating-system file calls. Every raise site has its own code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/Exception.h"
#include "platform/os/Format.h"

namespace orv {

class EOrvException : public Exception {
public:
  // The text is taken as it stands (a "%" in it is not a directive); the code is written with
  // at least five digits, zero-padded ("%.5d").
  EOrvException(int32_t nativeErrorCode, std::string_view errorMsg);
  // The text is a Format template filled with the arguments; when they do not fit, the template
  // is kept unformatted followed by " Arguments are invalid!". The code is written in a field of
  // five, blank-padded ("%5d").
  EOrvException(int32_t nativeErrorCode, std::string_view errorMsg, std::span<const TVarRec> args);
  EOrvException(int32_t nativeErrorCode, std::string_view errorMsg,
                std::initializer_list<TVarRec> args)
      : EOrvException(nativeErrorCode, errorMsg,
                      std::span<const TVarRec>(args.begin(), args.size())) {}

  int32_t NativeError;
};

}  // namespace orv
