// The platform's exception hierarchy. Every failure of the system is an exception derived from
// `Exception`, whose `Message` is the text shown to the user. The engine adds `EOrvException`
// (native error code); the data-set framework adds `EDatabaseError`.
#pragma once

#include <exception>
#include <string>

namespace orv {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
};

// A text that is not a valid number, date or time, or a Format template that does not fit its
// arguments.
class EConvertError : public Exception { using Exception::Exception; };

// Integer arithmetic: an exact result that does not fit its type, a division by zero, an index out
// of range.
class EIntError : public Exception { using Exception::Exception; };
class EIntOverflow : public EIntError {
public:
  EIntOverflow() : EIntError("Integer overflow") {}
};
class EDivByZero : public EIntError {
public:
  EDivByZero() : EIntError("Division by zero") {}
};
class ERangeError : public EIntError {
public:
  ERangeError() : EIntError("Range check error") {}
};

// Floating-point arithmetic whose result would be an infinity or not a number.
class EMathError : public Exception { using Exception::Exception; };
class EInvalidOp : public EMathError {
public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};
class EZeroDivide : public EMathError {
public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EOverflow : public EMathError {
public:
  EOverflow() : EMathError("Floating point overflow") {}
};

// A call of an operation that a derived class was to give and did not: a fault of the program,
// never part of normal operation.
class EAbstractError : public Exception {
public:
  EAbstractError() : Exception("Abstract Error") {}
};

class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// A failed operating-system call: the system's error number and its text.
class EOSError : public Exception {
public:
  EOSError(int errorCode, std::string message)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  // "System Error.  Code: N.\n<strerror text>" for the given errno value.
  static EOSError FromErrno(int errorCode);

  int ErrorCode;
};

// The system's text for an error number (errno), as in "No such file or directory".
std::string SysErrorMessage(int errorCode);

class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError {
public:
  EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
public:
  EWriteError() : EStreamError("Stream write error") {}
};

}  // namespace orv
