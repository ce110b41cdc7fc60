#pragma once
// Puts the Windows machine under the run-time library: the file streams of platform/rtl then
// open Windows paths through this layer, with share modes and Windows error codes.
// Programs install it at start (StartPlatform of platform/libs); installing it again is
// harmless.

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
