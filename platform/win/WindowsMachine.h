#pragma once
// Puts the Windows machine under the run-time library: the file streams of platform/rtl then
// open Windows paths through this layer, with share modes and Windows error codes.
//
// It is installed before main() by a static initialiser of this unit. The CMake target `win`
// links its archive whole into every program that uses it (LINK_LIBRARY:WHOLE_ARCHIVE), so the
// initialiser runs in every such program even when nothing names this unit. Calling
// InstallWindowsMachine() again is harmless.

#include <memory>

#include "platform/rtl/FileAccess.h"
#include "platform/rtl/Types.h"

void InstallWindowsMachine();

// The opener installed: the platform's mode word as the platform's file routines turn it into
// the system's open (fmCreate: read and write, create always; otherwise open existing with the
// access of the mode; share: exclusive for fmShareCompat and fmShareExclusive, read for
// fmShareDenyWrite, write for fmShareDenyRead, both for fmShareDenyNone). A failure raises
// EOSError with the Windows error code.
std::unique_ptr<TFileHandle> OpenWindowsFile(const String& fileName, Word mode);
