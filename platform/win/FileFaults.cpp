/*
 * Keeps one process-wide fault and the counters that decide when it strikes. Enter counts every
 * announced operation, armed or not, then matches it against the fault; EnterFileOperation turns
 * the answer into a bool and the last error for its callers.
 */
#include "platform/win/FileFaults.h"

#include "platform/win/WinError.h"

FileSystemFaults& FileSystemFaults::Instance() {
  static FileSystemFaults faults;
  return faults;
}

void FileSystemFaults::FailNth(int nth, Cardinal error, std::optional<TFileOperation> kind, bool persist) {
  ResetCounts();
  // A zero or negative nth leaves the fault disarmed, though the counts still restart.
  FNth = nth > 0 ? nth : 0;
  FError = error;
  FKind = kind;
  FPersist = persist;
  FInterrupt = nullptr;
}

void FileSystemFaults::InterruptNth(int nth, std::function<void()> action, std::optional<TFileOperation> kind) {
  // FailNth empties FInterrupt, so the action is stored only after it. ERROR_SUCCESS lets the call
  // go on once the action returns.
  FailNth(nth, ERROR_SUCCESS, kind);
  FInterrupt = std::move(action);
}

void FileSystemFaults::Clear() {
  ResetCounts();
  FNth = 0;
  FError = 0;
  FKind.reset();
  FPersist = false;
  FInterrupt = nullptr;
}

void FileSystemFaults::ResetCounts() {
  FTotal = 0;
  for (int& count : FCounts) count = 0;
  FMatched = 0;
}

int FileSystemFaults::Count(TFileOperation kind) const { return FCounts[static_cast<int>(kind)]; }

Cardinal FileSystemFaults::Enter(TFileOperation operation) {
  ++FTotal;
  ++FCounts[static_cast<int>(operation)];
  if (FNth == 0 || (FKind && *FKind != operation)) return ERROR_SUCCESS;
  ++FMatched;
  // With FNth 2, the first match passes and the second is hit; the third passes again unless
  // FPersist is set.
  const bool hit = FPersist ? FMatched >= FNth : FMatched == FNth;
  if (!hit) return ERROR_SUCCESS;
  if (FInterrupt) FInterrupt();
  return FError;
}

bool EnterFileOperation(TFileOperation operation) {
  const Cardinal error = FileSystemFaults::Instance().Enter(operation);
  if (error == ERROR_SUCCESS) return true;
  return FailWith(error);
}
