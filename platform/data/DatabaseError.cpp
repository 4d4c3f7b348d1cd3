/*
 * Raises the framework's errors and, where an exception must not travel on, sorts it by type:
 * EAbort is dropped, a standard exception goes to the installed handler or else to standard error.
 */
#include "platform/data/DatabaseError.h"

#include <cstdio>
#include <utility>

#include "platform/data/Component.h"
#include "platform/os/Abort.h"

namespace orv {

namespace {

// Built on first use, so a handler can be installed even while other files' static objects are
// being constructed.
TExceptionHandler& InstalledHandler() {
  static TExceptionHandler handler;
  return handler;
}

}  // namespace

void DatabaseError(std::string_view message, const TComponent* component) {
  if (component && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + std::string(message));
  throw EDatabaseError(std::string(message));
}

void DatabaseErrorFmt(std::string_view format, std::initializer_list<TVarRec> args,
                      const TComponent* component) {
  DatabaseError(Format(format, args), component);
}

TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
  return std::exchange(InstalledHandler(), std::move(handler));
}

void HandleException(TComponent* sender) noexcept {
  // With no exception in flight, the bare throw below would end the program.
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& error) {
    try {
      if (InstalledHandler()) {
        InstalledHandler()(sender, error);
        return;
      }
    } catch (...) {
      // A handler that fails has nothing left to report to; the message still goes out below.
    }
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown exception\n");
  }
}

}  // namespace orv
