// The data-set framework's error and the hook that reports an exception nobody else handles.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/os/Exception.h"
#include "platform/os/Format.h"

namespace orv {

class TComponent;

// A failure of a dataset, a field or a definition. Only this kind reaches a dataset's
// OnEditError, OnPostError and OnDeleteError events.
class EDatabaseError : public Exception { using Exception::Exception; };

// Raises EDatabaseError with `message`, preceded by "Name: " when the component has a name.
[[noreturn]] void DatabaseError(std::string_view message, const TComponent* component = nullptr);
// The same with the message formatted from `format` and `args`.
[[noreturn]] void DatabaseErrorFmt(std::string_view format, std::initializer_list<TVarRec> args,
                                   const TComponent* component = nullptr);

// The application's handler of exceptions that an operation reports instead of raising (a
// dataset closed by its destructor, an event handler that failed inside a scan). `sender` is the
// component that caught it.
using TExceptionHandler = std::function<void(TComponent* sender, const std::exception& error)>;

// Installs the handler and answers the one it replaces; an empty handler removes it.
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);

// Reports the exception being handled; call it only inside a catch block. EAbort is never
// reported. Without a handler the message goes to standard error. Never raises.
void HandleException(TComponent* sender) noexcept;

}  // namespace orv
