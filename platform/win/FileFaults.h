#pragma once
// Fault injection under every file operation of the Windows-machine layer. Each operation
// announces itself through FileSystemFaults::Enter before touching the file system; a test
// arms a fault so that the Nth announced call (optionally of one kind only) fails with the
// error it chooses: ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_IO_DEVICE or any other.
//
//   FileSystemFaults::Instance().FailNth(2, ERROR_DISK_FULL, TFileOperation::foWrite);
//   ... the second write from now fails with 112; the first and later ones succeed.
//
// Calls are counted from the moment of arming (or of ResetCounts), so a test can first run
// an operation once with nothing armed, read Count(), and then fail each call in turn.

#include <functional>
#include <optional>

#include "platform/rtl/Types.h"

enum class TFileOperation {
  foCreate,      // an open that may create the file
  foOpen,        // an open of an existing file
  foRead,
  foWrite,
  foFlush,
  foTruncate,    // set end of file
  foRename,
  foDelete,
  foMkDir,
  foRmDir,
  foAttributes,  // setting attributes or times
  foCopy         // copying a file's contents (beside the opens, reads and writes it makes)
};

class FileSystemFaults {
 public:
  static FileSystemFaults& Instance();

  // The nth call from now (1 = the next one) of kind (or of any kind) fails with error;
  // with persist, that call and every matching one after it fail. Replaces any armed fault
  // and restarts the counts.
  void FailNth(int nth, Cardinal error, std::optional<TFileOperation> kind = std::nullopt,
               bool persist = false);
  // The nth call from now of kind (or of any kind) first runs action and then goes on: a test's
  // child process kills or stops itself there, at that very call. Replaces any armed fault and
  // restarts the counts.
  void InterruptNth(int nth, std::function<void()> action, std::optional<TFileOperation> kind = std::nullopt);
  // Disarms the fault and restarts the counts.
  void Clear();
  void ResetCounts();

  // Calls announced since the counts restarted, of one kind or of all kinds.
  int Count() const { return FTotal; }
  int Count(TFileOperation kind) const;

  // Announces an operation: ERROR_SUCCESS to go on, or the error it must fail with.
  Cardinal Enter(TFileOperation operation);

 private:
  FileSystemFaults() = default;

  static constexpr int kKinds = static_cast<int>(TFileOperation::foCopy) + 1;
  int FTotal = 0;
  int FCounts[kKinds] = {};
  int FMatched = 0;
  int FNth = 0;  // 0 when disarmed
  Cardinal FError = 0;
  std::optional<TFileOperation> FKind;
  bool FPersist = false;
  std::function<void()> FInterrupt;
};

// Announces an operation; when it is to fail, sets the last error and returns false.
bool EnterFileOperation(TFileOperation operation);

// Disarms the faults when it goes out of scope, so that a failing test leaves none behind.
class TFaultScope {
 public:
  TFaultScope() = default;
  ~TFaultScope() { FileSystemFaults::Instance().Clear(); }
  TFaultScope(const TFaultScope&) = delete;
  TFaultScope& operator=(const TFaultScope&) = delete;
};
