#pragma once
// The maker's disk-format library "zel3fmt.DLL", built in. Its two entries stand for the
// format of a removable medium and the format dialog; here they never format anything: they
// only remember the last call, which a test can read. Found only where a file "zel3fmt.DLL"
// lies.

#include <cstdint>

#include "platform/rtl/Types.h"

inline constexpr char16_t Zel3FmtName[] = u"zel3fmt.DLL";

// A window handle and the drive number (0 = A).
using TSsFmtDisk = void(std::uintptr_t window, Integer drive);
using TSsFmtDlg = void(std::uintptr_t window);

struct TZel3FmtCall {
  const char* Entry = nullptr;  // "ssFmtDisk" or "ssFmtDlg"; nullptr when none was called
  std::uintptr_t Window = 0;
  Integer Drive = -1;           // -1 for the dialog
};

// The last call of either entry since the last reset.
TZel3FmtCall LastZel3FmtCall();
void ResetZel3FmtCalls();

void RegisterZel3Fmt();
