#pragma once
// The data-access layer's errors. Every one is an EDatabaseError, the platform's database
// error; a missing field has a class of its own so that readers of older database layouts can
// tell it apart from a real failure.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

RTL_EXCEPTION(EDatabaseError, Exception);
// A field name or position that the open dataset does not have.
RTL_EXCEPTION(EFieldNotFound, EDatabaseError);
// Misuse of the layer: a closed dataset, a dataset in the wrong state, an unknown parameter.
RTL_EXCEPTION(EFDException, EDatabaseError);

// An error reported by the database engine, with its message and its error code (the first
// engine code of the status, such as 335544665 for a unique-key violation).
class EFDDBEngineException : public EFDException {
 public:
  EFDDBEngineException(String message, Integer errorCode, Integer sqlCode)
      : EFDException(std::move(message)), FErrorCode(errorCode), FSQLCode(sqlCode) {}
  Integer ErrorCode() const { return FErrorCode; }
  // The SQLCODE of the status (negative for errors).
  Integer SQLCode() const { return FSQLCode; }

 private:
  Integer FErrorCode;
  Integer FSQLCode;
};
