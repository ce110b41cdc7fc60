/*
 * Each entry overwrites one shared static record through LastCall, so a read gives just the newest
 * call of either kind until a reset restores the defaults; registration hands the loader both
 * functions under their export names.
 */
#include "platform/libs/Zel3Fmt.h"

#include "platform/win/Library.h"

namespace {

TZel3FmtCall& LastCall() {
  static TZel3FmtCall call;
  return call;
}

void FormatDisk(std::uintptr_t window, Integer drive) { LastCall() = TZel3FmtCall{"ssFmtDisk", window, drive}; }

void FormatDialog(std::uintptr_t window) { LastCall() = TZel3FmtCall{"ssFmtDlg", window, -1}; }

}  // namespace

TZel3FmtCall LastZel3FmtCall() { return LastCall(); }

void ResetZel3FmtCalls() { LastCall() = TZel3FmtCall{}; }

void RegisterZel3Fmt() {
  RegisterBuiltinModule(TBuiltinModule{Zel3FmtName,
                                       false,
                                       {BuiltinEntry<TSsFmtDisk>("ssFmtDisk", FormatDisk),
                                        BuiltinEntry<TSsFmtDlg>("ssFmtDlg", FormatDialog)}});
}
