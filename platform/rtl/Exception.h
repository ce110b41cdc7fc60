#pragma once
// The platform's exception classes. Every error of the system derives from Exception.

#include <exception>
#include <string>

#include "platform/rtl/Types.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message);
  ~Exception() override;

  const String& Message() const { return FMessage; }
  void SetMessage(String message);
  // UTF-8 form of the message, for diagnostics.
  const char* what() const noexcept override;

 private:
  String FMessage;
  std::string FWhat;
};

// An exception that carries a numeric code beside its message.
class ECodedException : public Exception {
 public:
  ECodedException(String message, Integer errorCode) : Exception(std::move(message)), FErrorCode(errorCode) {}
  Integer ErrorCode() const { return FErrorCode; }
  void SetErrorCode(Integer code) { FErrorCode = code; }

 private:
  Integer FErrorCode;
};

#define RTL_EXCEPTION(Name, Base)  \
  class Name : public Base {       \
   public:                         \
    using Base::Base;              \
  }

// Silent exception: stops an operation without a message reaching the user.
RTL_EXCEPTION(EAbort, Exception);
RTL_EXCEPTION(EConvertError, Exception);
RTL_EXCEPTION(EAbstractError, Exception);
// Raised by a virtual operation that a class declares but leaves to its descendants.
[[noreturn]] void AbstractError();
RTL_EXCEPTION(EInvalidCast, Exception);
RTL_EXCEPTION(EAssertionFailed, Exception);
RTL_EXCEPTION(EArgumentException, Exception);
RTL_EXCEPTION(EOutOfMemory, Exception);
RTL_EXCEPTION(EInvalidOperation, Exception);

RTL_EXCEPTION(EListError, Exception);
RTL_EXCEPTION(EStringListError, Exception);

// Integer and floating-point arithmetic errors.
RTL_EXCEPTION(EIntError, Exception);
RTL_EXCEPTION(ERangeError, EIntError);
RTL_EXCEPTION(EIntOverflow, EIntError);
RTL_EXCEPTION(EDivByZero, EIntError);
RTL_EXCEPTION(EMathError, Exception);
RTL_EXCEPTION(EZeroDivide, EMathError);
RTL_EXCEPTION(EInvalidOp, EMathError);
RTL_EXCEPTION(EOverflow, EMathError);

// Streams and files.
RTL_EXCEPTION(EStreamError, Exception);
RTL_EXCEPTION(EFileStreamError, EStreamError);
RTL_EXCEPTION(EFOpenError, EFileStreamError);
RTL_EXCEPTION(EFCreateError, EFileStreamError);
RTL_EXCEPTION(EReadError, EStreamError);
RTL_EXCEPTION(EWriteError, EStreamError);

// Input and output errors carry the operating system's error code.
RTL_EXCEPTION(EInOutError, ECodedException);
// A failed call of the operating system, with its error code.
RTL_EXCEPTION(EOSError, ECodedException);
