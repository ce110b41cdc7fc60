#pragma once
// The data-access layer's errors. Every one is an EDatabaseError, the platform's database
// error; a missing field has a class of its own so that readers of older database layouts can
// tell it apart from a real failure.

#include <algorithm>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

RTL_EXCEPTION(EDatabaseError, Exception);
// A field name or position that the open dataset does not have.
RTL_EXCEPTION(EFieldNotFound, EDatabaseError);
// Misuse of the layer: a closed dataset, a dataset in the wrong state, an unknown parameter.
RTL_EXCEPTION(EFDException, EDatabaseError);

// What kind of failure an engine error is, where the layer tells it apart.
enum class TFDCommandExceptionKind {
  ekOther,
  // The row is held or was changed by another transaction, of this program or another.
  ekRecordLocked
};

// An error reported by the database engine, with its message and its error code (the first
// engine code of the status, such as 335544665 for a unique-key violation). A locked row's
// message says so in plain words first; the engine's own text follows as its detail.
class EFDDBEngineException : public EFDException {
 public:
  EFDDBEngineException(String message, Integer errorCode, Integer sqlCode,
                       std::vector<Integer> codes = {},
                       TFDCommandExceptionKind kind = TFDCommandExceptionKind::ekOther)
      : EFDException(std::move(message)),
        FErrorCode(errorCode),
        FSQLCode(sqlCode),
        FCodes(std::move(codes)),
        FKind(kind) {}
  Integer ErrorCode() const { return FErrorCode; }
  // The SQLCODE of the status (negative for errors).
  Integer SQLCode() const { return FSQLCode; }
  // Every engine code of the status, the first one first.
  const std::vector<Integer>& Codes() const { return FCodes; }
  bool HasCode(Integer code) const {
    return std::find(FCodes.begin(), FCodes.end(), code) != FCodes.end();
  }
  TFDCommandExceptionKind Kind() const { return FKind; }

 private:
  Integer FErrorCode;
  Integer FSQLCode;
  std::vector<Integer> FCodes;
  TFDCommandExceptionKind FKind;
};

// A database that is more than its one file: its header names a continuation file, or it has
// a shadow (or another file of its own). The engine would open that file too and write into
// it; the system's databases are each one file.
class EFDDatabaseFilesError : public EFDDBEngineException {
 public:
  enum class TFileKind { fkContinuation, fkShadow };
  EFDDatabaseFilesError(String message, Integer errorCode, TFileKind kind, String otherFile)
      : EFDDBEngineException(std::move(message), errorCode, -902, {errorCode}),
        FFileKind(kind),
        FOtherFile(std::move(otherFile)) {}
  TFileKind FileKind() const { return FFileKind; }
  // The other file as the database names it.
  const String& OtherFile() const { return FOtherFile; }

 private:
  TFileKind FFileKind;
  String FOtherFile;
};
